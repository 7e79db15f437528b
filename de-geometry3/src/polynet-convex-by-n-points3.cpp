// polynet_convex_by_n_points3: the convex hull of points, segments,
// polygons and polyhedra, picked one by one until a pick repeats an earlier
// one or the Return key ends the list.
#include <ovxbase/DEHelpers.h>

#include <algorithm>
#include <string>

#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SolidConstructions.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// The corners a segment gives: its two ends; null when it is no segment.
sMKPoint3** segmentEnds(sDEObject* object) {
    DESubline3Info info{};
    if (DEProcessMessage(object, DE_ID_GET_SUBLINE3_INFO, &info) < 0 || info.type != DE_SUBLINE3_SEGMENT ||
        info.vertices == nullptr || info.vertexCount != 2)
        return nullptr;
    return info.vertices;
}

// The distinct corners of a polyhedron's net (at least three), or -1.
int solidCornerCount(const MKFunctionTable* mk, sDEObject* object, sMKNet3** net) {
    DEPolynet3Info info{};
    if (!polynetRecord(object, info) || info.type < 1 || info.type > 5) return -1;
    const int n = MK(mk, MKGetNetUniqueVertices)(info.net, 0, nullptr);
    if (n < 3) return -1;
    *net = info.net;
    return n;
}

// The points an element contributes, in the hull's order: the points and
// the segments' ends as listed, then the polygons' corners, then the
// polyhedra's corners. False when an element is of no accepted kind.
bool hullPoints(const MKFunctionTable* mk, const std::vector<sDEObject*>& elements, ScratchPoints& made,
                std::vector<sMKPoint3*>& points) {
    std::vector<sDEObject*> polygons;
    std::vector<sMKNet3*> solids;
    std::vector<int> solidCounts;
    for (sDEObject* element : elements) {
        sMKNet3* net = nullptr;
        if (DEIsA(element, DE_ID_POINT3) == 1) {
            auto* p = static_cast<sMKPoint3*>(handleOf(element));
            if (p == nullptr) return false;
            points.push_back(p);
        } else if (DEIsA(element, DE_ID_SUBLINE3) == 1) {
            sMKPoint3** ends = segmentEnds(element);
            if (ends == nullptr) return false;
            points.insert(points.end(), ends, ends + 2);
        } else if (DEIsA(element, DE_ID_SUBPLANE3) == 1) {
            polygons.push_back(element);
        } else if (const int n = solidCornerCount(mk, element, &net); n >= 3) {
            solids.push_back(net);
            solidCounts.push_back(n);
        } else {
            return false;
        }
    }
    for (sDEObject* polygon : polygons) {
        const int first = made.size();
        if (!polygonCorners(mk, polygon, made, nullptr)) return false;
        points.insert(points.end(), made.data() + first, made.data() + made.size());
    }
    for (std::size_t i = 0; i < solids.size(); ++i) {
        const int first = made.size();
        if (!made.add(solidCounts[i]) ||
            MK(mk, MKGetNetUniqueVertices)(solids[i], solidCounts[i], made.data() + first) != solidCounts[i])
            return false;
        points.insert(points.end(), made.data() + first, made.data() + made.size());
    }
    return true;
}

Computed compute(ConstructionInputs& in) {
    ScratchPoints made(in.mk);
    std::vector<sMKPoint3*> points;
    sMKNet3* net = outputNet(in);
    if (net == nullptr || !hullPoints(in.mk, in.list, made, points)) return Computed::Undefined;
    return storedSolid(in.output,
                       MK(in.mk, MKGetConvexHullByNPoints3)(static_cast<int>(points.size()), points.data(), net),
                       {2, 4, 1});
}

bool fitsElement(const PickState&, sDEObject* object) {
    return DEIsA(object, DE_ID_POINT3) == 1 || DEIsA(object, DE_ID_SUBLINE3) == 1 ||
           DEIsA(object, DE_ID_SUBPLANE3) == 1 || DEIsA(object, DE_ID_POLYNET3) == 1;
}

// The points a pick adds, as picking estimates them (a polyhedron counts
// 3 when flat, else 4); -1 refuses it.
int openWeight(const PickState& picks, sDEObject* object) {
    if (DEIsA(object, DE_ID_POINT3) == 1) return 1;
    if (DEIsA(object, DE_ID_SUBLINE3) == 1) {
        DESubline3Info info{};
        return DEProcessMessage(object, DE_ID_GET_SUBLINE3_INFO, &info) >= 0 && info.type == DE_SUBLINE3_SEGMENT
                   ? 2
                   : -1;
    }
    if (DEIsA(object, DE_ID_SUBPLANE3) == 1) return polygonCornerCount(object);
    DEPolynet3Info info{};
    if (picks.mk != nullptr && polynetRecord(object, info) && info.type >= 1 && info.type <= 5)
        return info.type == 1 ? 3 : 4;
    return -1;
}

// A repeated pick closes the list once it holds four points or more;
// before, it is kept as an input. The Return key ends a list of more than
// two points.
OpenStep openStep(const PickState& picks, OpenListState& state) {
    int total = state.total;
    if (state.closing) {
        const int w = openWeight(picks, picks.last());
        if (w < 0) return OpenStep::Refuse;
        total += w;
        if (total < 4 || state.picks < 2) state.closing = false;
    }
    if (total <= 2) return OpenStep::Wait;
    return state.closing || state.validation ? OpenStep::Complete : OpenStep::Preview;
}

// The first two points show their segment while the list is too short.
void feedback(const PickState& picks) {
    if (picks.count() >= 2 && DEIsA(picks.objects[0], DE_ID_POINT3) == 1 &&
        DEIsA(picks.objects[1], DE_ID_POINT3) == 1)
        makePreview(picks.pci, Preview::SegmentByTwoPoints, {picks.entries[0], picks.entries[1]});
}

const DEWChar* promptFor(const PickState& picks) {
    return picks.count() == 1 ? u"pcbnp3_convex_by_x_string" : u"pcbnp3_convex_and_by_x_string";
}

// The elements, all defined points (else -1 in *answer).
bool pointElements(sDEObject* relation, std::vector<sDEObject*>& out, int* answer) {
    const int n = DEGetAttributeSize(relation, DE_ID_IN_OBJECTS);
    for (int i = 0; i < n; ++i) {
        sDEObject* element = DEDereference(DEGetAttributeElement(relation, DE_ID_IN_OBJECTS, i));
        if (element != nullptr && DEIsA(element, DE_ID_POINT3) != 1) {
            *answer = 0;
            return false;
        }
        if (element == nullptr || !isDefined(element)) {
            *answer = -1;
            return false;
        }
        out.push_back(element);
    }
    return true;
}

// The same hull: the other's relation is a hull of as many points, each of
// this one's among them.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    if (DEIsA(other, DE_ID_POLYNET3) != 1) return 0;
    sDEObject* controller = DEGetControllingRelation(other);
    if (DEIsA(controller, DE_ID_POLYNET_CONVEX_BY_N_POINTS3) != 1 ||
        DEGetAttributeSize(controller, DE_ID_IN_OBJECTS) != DEGetAttributeSize(relation, DE_ID_IN_OBJECTS))
        return 0;
    std::vector<sDEObject*> mine, theirs;
    int answer = 1;
    if (!pointElements(relation, mine, &answer) || !pointElements(controller, theirs, &answer)) return answer;
    for (sDEObject* p : mine)
        if (std::find(theirs.begin(), theirs.end(), p) == theirs.end()) return 0;
    return 1;
}

int objectsOn(sDEObject*, DEGetObjectsOnInfo*) {
    return 0;
}

// The points move the hull; the other elements pass the question on.
int roots(sDEObject* relation, DEGetFreeTranslateRootsInfo* ftr) {
    const int n = DEGetAttributeSize(relation, DE_ID_IN_OBJECTS);
    for (int i = 0; i < n; ++i) {
        sDEObject* element = input(relation, DE_ID_IN_OBJECTS, i, false);
        if (element == nullptr) return -1;
        if (DEIsA(element, DE_ID_POINT3) == 1) {
            report(ftr->roots, element);
            continue;
        }
        sDEObject* controller = DEGetControllingRelation(element);
        if (controller == nullptr) return -1;
        DEProcessMessage(controller, DE_ID_GET_FREE_TRANSLATE_ROOTS, ftr);
    }
    return 1;
}

int describe(sDEObject* relation, DEGetTextFacetInfo* gtf) {
    std::u16string text;
    appendListDescription(relation, DE_ID_IN_OBJECTS, u"pcbnp3_description_string",
                          input(relation, DE_ID_OUT_POLYNET, 0, false), text);
    writeToOutStream(gtf->out, text.c_str());
    return 1;
}

int messages(sDEObject* relation, int message, void* argument, DEMessageProc) {
    return listFacets(relation, message, argument, DE_ID_IN_OBJECTS, &describe);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POLYNET_CONVEX_BY_N_POINTS3);
    InputRole& elements = r.input(DE_ID_IN_OBJECTS, 1, InputKind::Any);
    elements.shape = RoleShape::OpenEnded;
    elements.fits = &fitsElement;
    r.output(DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    r.promptFor = &promptFor;
    r.endPrompt = u"pcbnp3_polynet_end_string";
    r.acceptedEvents = 10113;
    r.openWeight = &openWeight;
    r.openStep = &openStep;
    r.feedback = &feedback;
    r.messages = &messages;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    r.getFreeTranslateRoots = &roots;
    r.keys({u"pcbnp3_convex_by_x_string", u"pcbnp3_convex_and_by_x_string", u"pcbnp3_description_string"});
    return r;
}();

}  // namespace

bool register_polynet_convex_by_n_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

// polygon_by_n_coplanar_points3: the polygon through three or more coplanar
// points in the order picked. The picks grow the polygon until one repeats
// an earlier point or the Return key validates it.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>

#include <string>

#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

Computed compute(ConstructionInputs& in) {
    DESubplane3Info region{};
    if (!outputRegion(in, region)) return Computed::Undefined;
    std::vector<sMKPoint3*> points;
    points.reserve(in.list.size());
    for (sDEObject* vertex : in.list) {
        auto* point = static_cast<sMKPoint3*>(handleOf(vertex));
        if (point == nullptr) return Computed::Undefined;
        points.push_back(point);
    }
    int symbol[2] = {0, 0};
    return storedRegion(in.output,
                        MK(in.mk, MKGetPolygonByNPoints3)(static_cast<int>(points.size()), points.data(),
                                                          region.plane, region.subset, symbol),
                        symbol);
}

// The vertices, each a point3 looked up defined or not, as the attribute
// holds them; false when one is missing.
bool verticesOf(sDEObject* relation, std::vector<sDEObject*>& vertices, bool requireDefined) {
    const int n = DEGetAttributeSize(relation, DE_ID_IN_POINTS);
    for (int i = 0; i < n; ++i) {
        sDEObject* vertex = input(relation, DE_ID_IN_POINTS, i, requireDefined, DE_ID_POINT3);
        if (vertex == nullptr) return false;
        vertices.push_back(vertex);
    }
    return n >= 0;
}

// The first two points show the first side, also on clicks.
void feedback(const PickState& picks) {
    if (picks.count() == 2)
        makePreview(picks.pci, Preview::SegmentByTwoPoints, {picks.entries[0], picks.entries[1]});
}

// Beyond three picks the points must stay in one plane.
OpenStep openStep(const PickState& picks, OpenListState& state) {
    if (state.picks > 3) {
        std::vector<sMKPoint3*> points;
        for (sDEObject* object : picks.objects) {
            auto* point = static_cast<sMKPoint3*>(handleOf(object));
            if (point == nullptr) return OpenStep::Refuse;
            points.push_back(point);
        }
        if (picks.mk == nullptr ||
            MK(picks.mk, MKGetPointSystemRank3)(static_cast<int>(points.size()), points.data()) > 3)
            return OpenStep::Refuse;
    }
    return defaultOpenStep(state);
}

// The same closed polygon: the other's vertices met in order walking this
// list cyclically, forwards or backwards, from the other's first vertex.
bool sameCycle(const std::vector<sDEObject*>& mine, const std::vector<sDEObject*>& theirs) {
    const int n = static_cast<int>(mine.size());
    int h = 0;
    while (h < n && mine[h] != theirs[0]) ++h;
    if (h == n) return false;
    const int step = n > 1 && mine[(h + 1) % n] == theirs[1] ? 1 : n - 1;
    for (int k = 0; k < n; ++k)
        if (mine[(h + k * step) % n] != theirs[k]) return false;
    return true;
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    std::vector<sDEObject*> mine;
    if (DEIsA(other, DE_ID_PLANE3) == 1) {
        if (!verticesOf(relation, mine, true)) return -1;
        return belongsThroughCommonObjects(other, input(relation, DE_ID_OUT_SUBPLANE, 0, true), mine,
                                           static_cast<int>(mine.size()));
    }
    sDEObject* controller = DEGetControllingRelation(other);
    if (DEIsA(other, DE_ID_SUBPLANE3) != 1 || DEIsA(controller, DE_ID_POLYGON_BY_N_COPLANAR_POINTS3) != 1)
        return 0;
    const int n = DEGetAttributeSize(relation, DE_ID_IN_POINTS);
    const int m = DEGetAttributeSize(controller, DE_ID_IN_POINTS);
    if (n < 0 || m < 0) return -1;
    if (n != m || n == 0) return 0;
    for (int i = 0; i < n; ++i) {
        mine.push_back(input(relation, DE_ID_IN_POINTS, i, false));
    }
    std::vector<sDEObject*> theirs;
    for (int i = 0; i < n; ++i) theirs.push_back(input(controller, DE_ID_IN_POINTS, i, false));
    return sameCycle(mine, theirs) ? 1 : 0;
}

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    std::vector<sDEObject*> vertices;
    if (!verticesOf(relation, vertices, true)) return -1;
    for (sDEObject* vertex : vertices) report(os, vertex);
    return 0;
}

// "desc": a triangle's text for three vertices, else the count of vertices
// and an anchor the display expands into their list ("parents").
int describe(sDEObject* relation, DEGetTextFacetInfo* gtf) {
    const int n = DEGetAttributeSize(relation, DE_ID_IN_POINTS);
    std::u16string text;
    if (n == 3) {
        appendStringValue(relation, u"tbtp3_description_string", text);
        for (int i = 0; i < 3; ++i) {
            sDEObject* vertex = input(relation, DE_ID_IN_POINTS, i, false);
            if (vertex != nullptr) setDescriptionStringArg(text, i, vertex);
        }
    } else {
        appendListDescription(relation, DE_ID_IN_POINTS, u"pbncp3_description_string",
                              input(relation, DE_ID_OUT_SUBPLANE, 0, false), text);
    }
    writeToOutStream(gtf->out, text.c_str());
    return 1;
}

int messages(sDEObject* relation, int message, void* argument, DEMessageProc) {
    return listFacets(relation, message, argument, DE_ID_IN_POINTS, &describe);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POLYGON_BY_N_COPLANAR_POINTS3);
    r.input(DE_ID_IN_POINTS, 3, InputKind::Point).shape = RoleShape::OpenEnded;
    r.output(DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    r.prompts(u"pbncp3_polygon_by_x_string", u"pbncp3_and_by_x_string");
    r.endPrompt = u"pbncp3_polygon_end_string";
    r.acceptedEvents = 10113;
    r.feedback = &feedback;
    r.openStep = &openStep;
    r.messages = &messages;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    r.roots.roles = kAllRoles;
    return r;
}();

}  // namespace

bool register_polygon_by_n_coplanar_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

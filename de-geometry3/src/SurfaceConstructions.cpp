/*
 * Reads the kernel handles and records that plane, region and quadric constructions work on,
 * stores a computed region's type, and answers messages for relations on open lists and for
 * half-planes. The readers report failure as false, null or -1, so a caller tests the answer
 * before it uses a handle or record. For a list, the description holds an anchor naming the
 * "parents" facet, and a later request for that facet writes the elements. For half-planes, either
 * kind of relation is first read into one common record, and two such records are then compared
 * object by object.
 */
#include "SurfaceConstructions.h"

#include <ovxbase/DEHelpers.h>

#include "Geometry3Utils.h"
#include "Incidence.h"

namespace de::construction {

// out needs room for n handles and is complete only on true. With 3 inputs, first 1 and n 3,
// inputs 1 and 2 are read, index 3 is past the end, so out[2] becomes null and the answer is
// false.
bool pointHandlesOf(const ConstructionInputs& in, int first, int n, sMKPoint3** out) {
    for (int i = 0; i < n; ++i) {
        out[i] = first + i < in.count ? static_cast<sMKPoint3*>(handleOf(in.objects[first + i])) : nullptr;
        if (out[i] == nullptr) return false;
    }
    return true;
}

sMKPlane3* outputPlane(const ConstructionInputs& in) {
    return static_cast<sMKPlane3*>(handleOf(in.output));
}

// An answer of 0 is accepted too, unlike in isQuadricBase, which wants exactly 1. What counts here
// is that both the plane and the subset are there for the computation to write into.
bool outputRegion(const ConstructionInputs& in, DESubplane3Info& region) {
    region = DESubplane3Info{};
    return DEProcessMessage(in.output, DE_ID_GET_SUBPLANE3_INFO, &region) >= 0 && region.plane != nullptr &&
           region.subset != nullptr;
}

bool outputQuadric(const ConstructionInputs& in, DEQuadric3Info& quadric) {
    quadric = DEQuadric3Info{};
    return DEProcessMessage(in.output, DE_ID_GET_QUADRIC3_INFO, &quadric) >= 0 && quadric.quadric != nullptr;
}

// A symbol, when given, must hold two ints; without one, 0 and 0 are stored. When t is 0 or less
// the output's stored type is left as it was.
Computed storedRegion(sDEObject* output, int t, const int* symbol) {
    if (t <= 0) return Computed::Undefined;
    storeSubplaneType(output, t, symbol != nullptr ? symbol[0] : 0, symbol != nullptr ? symbol[1] : 0);
    return Computed::Defined;
}

bool isQuadricBase(sDEObject* conic, DEConic3Info* info) {
    DEConic3Info c{};
    if (DEIsA(conic, DE_ID_CONIC3) != 1 || DEProcessMessage(conic, DE_ID_GET_CONIC3_INFO, &c) != 1 ||
        c.conic == nullptr)
        return false;
    // The record is handed over before the type is tested, so a caller may get a filled record
    // together with the answer false. When the object does not answer, *info is left untouched.
    if (info != nullptr) *info = c;
    return c.type == 1 || c.type == 2 || c.type == 7;
}

bool fitsQuadricBase(const PickState&, sDEObject* conic) {
    return isQuadricBase(conic);
}

bool isSegment(sDEObject* object) {
    return acceptsKind(InputKind::SegmentLike, object);
}

int regionType(sDEObject* subplane) {
    DESubplane3Info info{};
    return DEProcessMessage(subplane, DE_ID_GET_SUBPLANE3_INFO, &info) >= 0 ? info.type : -1;
}

void appendListDescription(sDEObject* relation, int listAttribute, const DEWChar* key, sDEObject* output,
                           std::u16string& text) {
    appendStringValue(relation, key, text);
    const std::string count = std::to_string(DEGetAttributeSize(relation, listAttribute));
    // The count goes in before the anchor is added, so the substitution does not run over the
    // anchor. The digits are ASCII, which is why widening them char by char gives valid UTF-16.
    setStringArg(text, 0, std::u16string(count.begin(), count.end()).c_str());
    const std::string id = std::to_string(DEGetID(output));
    text += u"<zkanchor index=" + std::u16string(id.begin(), id.end()) + u" facet=parents>[...]</zkanchor>";
}

int listFacets(sDEObject* relation, int message, void* argument, int listAttribute,
               int (*describe)(sDEObject* relation, DEGetTextFacetInfo* gtf)) {
    if (message != DE_ID_GET_TEXT_FACET) return kUnhandled;
    auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
    if (G3_FAILS(gtf != 0)) return -1;
    // A null facet name has to be replaced first, because building a std::u16string from a null
    // pointer is undefined.
    const std::u16string facet = gtf->facet != nullptr ? gtf->facet : u"";
    if (facet == u"desc") return describe(relation, gtf);
    if (facet != u"parents") return kUnhandled;
    std::u16string text;
    const int n = DEGetAttributeSize(relation, listAttribute);
    // Elements with ids 12 and 15 give ${12} and ${15}, each followed by a line break. An empty
    // list writes an empty text and still answers 1.
    for (int i = 0; i < n; ++i) {
        const std::string id = std::to_string(DEGetID(DEGetAttributeElement(relation, listAttribute, i)));
        text += u"${" + std::u16string(id.begin(), id.end()) + u"}<br>";
    }
    writeToOutStream(gtf->out, text.c_str());
    return 1;
}

namespace {

// The defining objects of a half-plane: bounded by a line on the side of a
// point, or by the line of the first two points on the side of the third.
struct HalfPlane {
    // Chooses the fields in use: line and point when true, points when false. The unused ones stay
    // null.
    bool byLine = false;
    sDEObject* line = nullptr;
    sDEObject* point = nullptr;
    sDEObject* points[3] = {};
};

// False when the relation is no half-plane relation; -1 in `complete` when
// an input is missing.
bool halfPlaneOf(sDEObject* relation, HalfPlane& h, bool& complete) {
    h.byLine = DEIsA(relation, DE_ID_HALF_PLANE_BY_LINE_AND_POINT3) == 1;
    if (!h.byLine && DEIsA(relation, DE_ID_HALF_PLANE_BY_THREE_POINTS3) != 1) return false;
    // Written only for a half-plane relation; a false return leaves the caller's value as it was.
    complete = true;
    if (h.byLine) {
        h.line = input(relation, DE_ID_IN_LINE, 0, false);
        h.point = input(relation, DE_ID_IN_POINT, 0, false);
        complete = h.line != nullptr && h.point != nullptr;
    } else {
        for (int i = 0; i < 3; ++i) {
            h.points[i] = input(relation, DE_ID_IN_POINTS, i, false);
            complete = complete && h.points[i] != nullptr;
        }
    }
    return true;
}

// Both 1: 1; a failure: -1; else 0.
int both(int a, int b) {
    // A failure outweighs a plain no: 0 and -1 give -1, not 0.
    if (a < 0 || b < 0) return -1;
    return a == 1 && b == 1 ? 1 : 0;
}

// A half-plane by a line against one by three points: the point coincides
// with the third point (pointFirst: the line's point is asked first), and
// the first two points lie on the line.
int lineAgainstPoints(const HalfPlane& byLine, const HalfPlane& byPoints, bool pointFirst) {
    // The order of the arguments keeps the receiving relation's point first, whichever of the two
    // is given by a line.
    const int side = pointFirst ? coincides(byLine.point, byPoints.points[2])
                                : coincides(byPoints.points[2], byLine.point);
    if (side != 1) return side;
    return bothLieOn(byPoints.points[0], byPoints.points[1], byLine.line);
}

int sameHalfPlane(const HalfPlane& mine, const HalfPlane& theirs) {
    if (mine.byLine && theirs.byLine)
        return both(coincides(mine.point, theirs.point), coincides(mine.line, theirs.line));
    if (mine.byLine) return lineAgainstPoints(mine, theirs, true);
    if (theirs.byLine) return lineAgainstPoints(theirs, mine, false);
    const int third = coincides(mine.points[2], theirs.points[2]);
    if (third != 1) return third;
    const int straight = both(coincides(mine.points[0], theirs.points[0]), coincides(mine.points[1], theirs.points[1]));
    // Only a plain 0 leads to the swapped comparison; a match or a failure ends here. For A, B, C
    // against B, A, C with A and B apart, the third points match, the straight order gives 0 and
    // the swapped order gives 1.
    if (straight != 0) return straight;
    return both(coincides(mine.points[0], theirs.points[1]), coincides(mine.points[1], theirs.points[0]));
}

}  // namespace

int halfPlaneBelongsTo(sDEObject* relation, sDEObject* other) {
    HalfPlane mine;
    bool complete = false;
    if (!halfPlaneOf(relation, mine, complete)) return -1;
    if (!complete) return -1;
    if (DEIsA(other, DE_ID_PLANE3) == 1) {
        std::vector<sDEObject*> defining =
            mine.byLine ? std::vector<sDEObject*>{mine.point, mine.line}
                        : std::vector<sDEObject*>{mine.points[0], mine.points[1], mine.points[2]};
        return belongsThroughCommonObjects(other, input(relation, DE_ID_OUT_SUBPLANE, 0, true), defining, 3);
    }
    if (DEIsA(other, DE_ID_SUBPLANE3) != 1) return 0;
    HalfPlane theirs;
    if (!halfPlaneOf(DEGetControllingRelation(other), theirs, complete)) return 0;
    // The second halfPlaneOf call has overwritten complete, so this test is about the other
    // half-plane's inputs.
    if (!complete) return -1;
    return sameHalfPlane(mine, theirs);
}

}  // namespace de::construction

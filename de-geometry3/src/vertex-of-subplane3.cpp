// vertex_of_subplane3: a point on one corner of a polygon or other plane
// region, made where a pick falls on the corner.
#include <ovxinterface/DEPicking.h>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PlacedElement.h"

namespace de {

namespace {

using namespace construction;

// Tells MKPickSubplaneElement3 which kind of element to pick; its single result is stored as the
// vertex index.
constexpr int kVertexMode = 1;

// Looks the corner up anew from the region's plane and subset at each computation, so a stored
// index may have outlived its corner. That case is Undefined, not Failed.
Computed compute(ConstructionInputs& in) {
    auto* rep = static_cast<OnePosition*>(in.data());
    if (G3_FAILS(rep != 0)) return Computed::Failed;
    DESubplane3Info region{};
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    // Filled inside the condition below, whose order matters: the region must be known before its
    // vertices are counted, and the count before the index is compared. With 4 vertices, indices 0
    // to 3 pass and 4 is undefined.
    int count = 0;
    // The kernel counts vertices round the region: only real indices reach it.
    if (point == nullptr || !getSubplane3Info(&region, in.objects[0]) ||
        MK(in.mk, MKGetNumberOfSubplaneVertices3)(region.plane, region.subset, &count) < 0 ||
        rep->index < 0 || rep->index >= count)
        return Computed::Undefined;
    return definedIf(MK(in.mk, MKGetSubplaneVertex3)(region.plane, region.subset, rep->index, point) >= 1);
}

// The position changes only once the kernel has answered without failure: to the index on a hit,
// to -1 on a miss.
int pick(const PlacedContext& c, MKPickRay& ray) {
    DESubplane3Info region{};
    if (G3_FAILS(DEProcessMessage(c.input, DE_ID_GET_SUBPLANE3_INFO, &region) >= 0)) return -1;
    int found = -1;
    const int status =
        MK(c.mk, MKPickSubplaneElement3)(region.plane, region.subset, kVertexMode, &ray, &found);
    if (G3_FAILS(status >= 0)) return -1;
    // Both parts are needed: an element found at a negative depth along the ray is treated as a
    // miss.
    const bool hit = status > 0 && ray.depth >= 0;
    c.position[0] = hit ? found : -1;
    return hit ? 1 : 0;
}

int fromCoordinates(const PlacedContext& c, const double* place) {
    DESubplane3Info region{};
    if (G3_FAILS(DEProcessMessage(c.input, DE_ID_GET_SUBPLANE3_INFO, &region) >= 0)) return -1;
    int found = -1;
    // The lambda gets the kernel point for the one place given and leaves the vertex index in
    // found; its status comes back through atPoints.
    const int status = atPoints(c.mk, place, 1, [&](sMKPoint3* const* p) {
        return MK(c.mk, MKGetNearestSubplaneVertex3)(region.plane, region.subset, p[0], &found);
    });
    // Only exactly 1 is accepted, so a status of 0 also answers -1 and the position is kept.
    if (status != 1) return -1;
    c.position[0] = found;
    return 1;
}

// The single described index is the one position that compute reads through OnePosition.
constexpr PlacedRules kRules = [] {
    PlacedRules r;
    r.classId = DE_ID_VERTEX_OF_SUBPLANE3;
    r.inputAttribute = DE_ID_IN_SUBPLANE;
    r.inputClass = DE_ID_SUBPLANE3;
    r.outputClass = DE_ID_POINT3;
    r.typeName = u"vertex_of_subplane3";
    r.descriptionKey = u"vosp3_description_string";
    r.describedIndices = 1;
    r.delegatesDrag = true;
    r.pick = &pick;
    r.fromCoordinates = &fromCoordinates;
    return r;
}();

constexpr ConstructionRow kRow = [] {
    ConstructionRow r =
        placedRow<kRules>(InputKind::Subplane, DE_ID_OUT_POINT, codec::indexInParentheses, &compute);
    return r;
}();

}  // namespace

bool register_vertex_of_subplane3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

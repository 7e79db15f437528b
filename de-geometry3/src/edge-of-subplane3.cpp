// edge_of_subplane3: one side of a polygon or other plane region as a
// segment of its own, from vertex index to index + 1.
#include <ovxinterface/DEPicking.h>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PlacedElement.h"

namespace de {

namespace {

using namespace construction;

// Keeps a segment on one side of a plane region, identified by a single index. pick finds that
// index from a ray and fromCoordinates from two end points; compute checks it against the region's
// present vertex count and lets writeEdge produce the segment. The index outlives changes of the
// region, so the check is repeated at each computation. kRules and kRow connect these functions to
// the shared code for placed elements.
constexpr int kEdgeMode = 2;

// The region's vertex count; -1 when it cannot be read.
int vertexCount(const MKFunctionTable* mk, const DESubplane3Info& region) {
    int count = 0;
    // Returning -1 on failure makes every index from 0 up too large in compute, so an unreadable
    // region gives an undefined edge.
    return MK(mk, MKGetNumberOfSubplaneVertices3)(region.plane, region.subset, &count) >= 0 ? count : -1;
}

Computed compute(ConstructionInputs& in) {
    auto* rep = static_cast<OnePosition*>(in.data());
    if (G3_FAILS(rep != 0)) return Computed::Failed;
    DESubplane3Info region{};
    // The index may be -1 after a missed pick, or too large once the region has lost vertices:
    // side 4 of a pentagon is undefined when 4 vertices remain.
    const int index = rep->index;
    // The kernel counts vertices round the region: only real indices reach it.
    if (!getSubplane3Info(&region, in.objects[0]) || index < 0 || index >= vertexCount(in.mk, region))
        return Computed::Undefined;
    return writeEdge(
        in,
        [&](sMKLine3* line, sMKLineSubset3* subset) {
            return MK(in.mk, MKGetSubplaneEdge3)(region.plane, region.subset, index, line, subset);
        },
        [&](sMKPoint3* a, sMKPoint3* b) {
            // For the last side, index + 1 equals the vertex count and relies on the kernel
            // counting round: in a triangle, side 2 runs from vertex 2 to vertex 3, which is
            // vertex 0 again.
            return MK(in.mk, MKGetSubplaneVertex3)(region.plane, region.subset, index, a) > 0 &&
                   MK(in.mk, MKGetSubplaneVertex3)(region.plane, region.subset, index + 1, b) > 0;
        });
}

int pick(const PlacedContext& c, MKPickRay& ray) {
    DESubplane3Info region{};
    if (G3_FAILS(DEProcessMessage(c.input, DE_ID_GET_SUBPLANE3_INFO, &region) >= 0)) return -1;
    int found = -1;
    const int status = MK(c.mk, MKPickSubplaneElement3)(region.plane, region.subset, kEdgeMode, &ray, &found);
    if (G3_FAILS(status >= 0)) return -1;
    // A miss stores -1, which compute turns into an undefined segment.
    c.position[0] = status > 0 ? found : -1;
    return status > 0 ? 1 : 0;
}

int fromCoordinates(const PlacedContext& c, const double* ends) {
    DESubplane3Info region{};
    if (G3_FAILS(DEProcessMessage(c.input, DE_ID_GET_SUBPLANE3_INFO, &region) >= 0)) return -1;
    int found = 0;
    // The search takes both end points, since one corner alone belongs to two sides.
    const int status = atPoints(c.mk, ends, 2, [&](sMKPoint3* const* p) {
        return MK(c.mk, MKGetNearestSubplaneEdge3)(region.plane, region.subset, p[0], p[1], &found);
    });
    // Nothing is stored on failure or when no side is found, so the earlier index stays.
    if (status <= 0) return status < 0 ? -1 : 0;
    c.position[0] = found;
    // Recomputes the segment from the new index.
    DEScheduleOperate(c.relation);
    return 1;
}

constexpr PlacedRules kRules = [] {
    PlacedRules r;
    r.classId = DE_ID_EDGE_OF_SUBPLANE3;
    r.inputAttribute = DE_ID_IN_SUBPLANE;
    r.inputClass = DE_ID_SUBPLANE3;
    r.outputClass = DE_ID_SUBLINE3;
    r.typeName = u"edge_of_subplane3";
    r.descriptionKey = u"eosp3_description_string";
    // One index is described here, against two for a polyhedron's edge, which also needs its face.
    r.describedIndices = 1;
    r.acceptedEvents = 1025;
    r.pick = &pick;
    r.fromCoordinates = &fromCoordinates;
    return r;
}();

constexpr ConstructionRow kRow = [] {
    ConstructionRow r =
        placedRow<kRules>(InputKind::Subplane, DE_ID_OUT_SUBLINE, codec::indexOrNone, &compute);
    return r;
}();

}  // namespace

bool register_edge_of_subplane3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

// edge_of_polynet3: one edge of a polyhedron as a segment of its own, made
// where a pick falls on the edge; it follows the edge (a face index and an
// edge index within the face) while the polyhedron changes.
#include <ovxinterface/DEPicking.h>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PlacedElement.h"

namespace de {

namespace {

using namespace construction;

// Keeps a segment on one edge of a polyhedron, identified by a face index and an edge index within
// that face. The pair is set by pick, from a ray, or by fromCoordinates, from two end points;
// compute reads it back and has writeEdge produce the segment from the current net. Because
// indices are stored and not coordinates, the segment moves with the polyhedron. kRules and kRow
// connect these functions to the shared code for placed elements.
constexpr int kEdgeMode = 2;

sMKNet3* netOf(sDEObject* object) {
    DEPolynet3Info info{};
    return DEProcessMessage(object, DE_ID_GET_POLYNET3_INFO, &info) >= 0 ? info.net : nullptr;
}

Computed compute(ConstructionInputs& in) {
    auto* rep = static_cast<TwoPositions*>(in.data());
    if (G3_FAILS(rep != 0)) return Computed::Failed;
    sMKNet3* net = netOf(in.objects[0]);
    const int face = rep->index[0], edge = rep->index[1];
    // A missed pick stores -1 for both indices, so it ends here as undefined and the kernel is
    // never asked for edge -1.
    if (net == nullptr || face < 0 || edge < 0) return Computed::Undefined;
    // writeEdge gets two ways to read the same edge: as a line with its subset, and as two end
    // points. Both must use the same face and edge.
    return writeEdge(
        in,
        [&](sMKLine3* line, sMKLineSubset3* subset) {
            return MK(in.mk, MKGetNetEdge3)(net, face, edge, line, subset);
        },
        [&](sMKPoint3* a, sMKPoint3* b) {
            return MK(in.mk, MKGetNetEdgeVertices3)(net, face, edge, a, b) > 0;
        });
}

int pick(const PlacedContext& c, MKPickRay& ray) {
    DEPolynet3Info info{};
    if (G3_FAILS(DEProcessMessage(c.input, DE_ID_GET_POLYNET3_INFO, &info) >= 0)) return -1;
    int found[2] = {-1, -1};
    const int status = MK(c.mk, MKPickNetElement3)(info.net, kEdgeMode, &ray, found);
    if (G3_FAILS(status >= 0)) return -1;
    // A miss overwrites the earlier position, so an old edge does not linger after a pick that
    // found nothing.
    c.position[0] = status > 0 ? found[0] : -1;
    c.position[1] = status > 0 ? found[1] : -1;
    return status > 0 ? 1 : 0;
}

// The edge nearest to two end points (as older documents stored edges).
int fromCoordinates(const PlacedContext& c, const double* ends) {
    DEPolynet3Info info{};
    if (G3_FAILS(DEProcessMessage(c.input, DE_ID_GET_POLYNET3_INFO, &info) >= 0)) return -1;
    int found[2] = {0, 0};
    // ends holds the coordinates of two points, which the callback receives as kernel points p[0]
    // and p[1].
    const int status = atPoints(c.mk, ends, 2, [&](sMKPoint3* const* p) {
        return MK(c.mk, MKGetNearestNetEdge3)(info.net, p[0], p[1], found);
    });
    // Unlike in pick, a failure or a miss leaves the stored position as it was.
    if (status <= 0) return status < 0 ? -1 : 0;
    c.position[0] = found[0];
    c.position[1] = found[1];
    // The indices have changed, so the relation has to be computed again.
    DEScheduleOperate(c.relation);
    return 1;
}

constexpr PlacedRules kRules = [] {
    PlacedRules r;
    r.classId = DE_ID_EDGE_OF_POLYNET3;
    r.inputAttribute = DE_ID_IN_POLYNET;
    r.inputClass = DE_ID_POLYNET3;
    r.outputClass = DE_ID_SUBLINE3;
    // Two positions match the TwoPositions data that compute reads and the pair codec in kRow.
    r.positions = 2;
    r.typeName = u"edge_of_polynet3";
    r.descriptionKey = u"eopn3_description_string";
    r.describedIndices = 2;
    r.acceptedEvents = 1025;
    r.pick = &pick;
    r.fromCoordinates = &fromCoordinates;
    return r;
}();

constexpr ConstructionRow kRow = [] {
    ConstructionRow r =
        placedRow<kRules>(InputKind::Polynet, DE_ID_OUT_SUBLINE, codec::pairInParentheses, &compute);
    return r;
}();

}  // namespace

bool register_edge_of_polynet3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

// vertex_of_polynet3: a point on one corner of a polyhedron (the net's two
// vertex indices), made where a pick falls on the corner.
#include <ovxinterface/DEPicking.h>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PlacedElement.h"

namespace de {

namespace {

using namespace construction;

// Goes to MKPickNetElement3 as the kind of element to look for; pick then reads its two results as
// the index pair that compute hands to MKGetNetVertex3.
constexpr int kVertexMode = 1;

// Has the kernel write the corner straight into the output's point handle, using the index pair
// that pick or fromCoordinates found. Missing data is Failed, while a missing handle, a net that
// cannot be had or a negative index is only Undefined.
Computed compute(ConstructionInputs& in) {
    auto* rep = static_cast<TwoPositions*>(in.data());
    if (G3_FAILS(rep != 0)) return Computed::Failed;
    DEPolynet3Info info{};
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    // Negative indices name no corner and reach no kernel call.
    if (point == nullptr || rep->index[0] < 0 || rep->index[1] < 0 ||
        DEProcessMessage(in.objects[0], DE_ID_GET_POLYNET3_INFO, &info) < 0 || info.net == nullptr)
        return Computed::Undefined;
    // An answer of 0 leaves the point undefined just as a negative one does.
    return definedIf(MK(in.mk, MKGetNetVertex3)(info.net, rep->index[0], rep->index[1], point) >= 1);
}

// Answers 1 for a hit, 0 for a miss and -1 for a failure. A miss resets both positions to -1,
// while a failure returns before they are touched.
int pick(const PlacedContext& c, MKPickRay& ray) {
    DEPolynet3Info info{};
    if (G3_FAILS(DEProcessMessage(c.input, DE_ID_GET_POLYNET3_INFO, &info) >= 0)) return -1;
    int found[2] = {-1, -1};
    const int status = MK(c.mk, MKPickNetElement3)(info.net, kVertexMode, &ray, found);
    if (G3_FAILS(status >= 0)) return -1;
    // The depth is tested after the kernel call, which got the ray by pointer. Status 1 with a
    // depth of -0.5 counts as a miss: both positions become -1 and the answer is 0.
    const bool hit = status > 0 && ray.depth >= 0;
    c.position[0] = hit ? found[0] : -1;
    c.position[1] = hit ? found[1] : -1;
    return hit ? 1 : 0;
}

int fromCoordinates(const PlacedContext& c, const double* place) {
    DEPolynet3Info info{};
    if (G3_FAILS(DEProcessMessage(c.input, DE_ID_GET_POLYNET3_INFO, &info) >= 0)) return -1;
    int found[2] = {-1, -1};
    const int status = atPoints(c.mk, place, 1, [&](sMKPoint3* const* p) {
        return MK(c.mk, MKGetNearestNetVertex3)(info.net, p[0], found);
    });
    if (status < 0) return -1;
    // Status 0 is passed on with the positions left as they were, unlike a miss in pick, which
    // overwrites them.
    if (status > 0) {
        c.position[0] = found[0];
        c.position[1] = found[1];
    }
    return status;
}

// Serves as a template argument of placedRow, so it must be a constant expression; hence the
// lambda called on the spot. The two positions have to agree with the TwoPositions record compute
// reads.
constexpr PlacedRules kRules = [] {
    PlacedRules r;
    r.classId = DE_ID_VERTEX_OF_POLYNET3;
    r.inputAttribute = DE_ID_IN_POLYNET;
    r.inputClass = DE_ID_POLYNET3;
    r.outputClass = DE_ID_POINT3;
    r.positions = 2;
    r.typeName = u"vertex_of_polynet3";
    r.descriptionKey = u"vop3_description_string";
    r.describedIndices = 2;
    r.delegatesDrag = true;
    r.pick = &pick;
    r.fromCoordinates = &fromCoordinates;
    return r;
}();

constexpr ConstructionRow kRow = [] {
    ConstructionRow r =
        placedRow<kRules>(InputKind::Polynet, DE_ID_OUT_POINT, codec::pairInParentheses, &compute);
    return r;
}();

}  // namespace

bool register_vertex_of_polynet3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

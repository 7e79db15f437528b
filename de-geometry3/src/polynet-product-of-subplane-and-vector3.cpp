// polynet_product_of_subplane_and_vector3: the prism a polygon sweeps
// moving along a vector.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SolidConstructions.h"

namespace de {

namespace {

using namespace construction;

// These numbers are the positions of the input calls in kRow. byRole, filled, roleBit and
// linkInOrder all index by them, so the constants and the calls must change together.
constexpr int kBase = 0;
constexpr int kVector = 1;

// The corners come from solidOnBase, which gets the base, and the kernel builds the prism on them
// along vector.vec. Without a readable vector the result is undefined and the base is not looked
// at.
Computed compute(ConstructionInputs& in) {
    DEVector3Info vector{};
    if (DEProcessMessage(in.byRole(kVector), DE_ID_GET_VECTOR3_INFO, &vector) < 0 || vector.vec == nullptr)
        return Computed::Undefined;
    return solidOnBase(
        in, in.byRole(kBase),
        [&](int n, sMKPoint3** corners, int convex, sMKNet3* net) {
            return MK(in.mk, MKGetPrismByPolygonAndVector3Ex)(n, corners, vector.vec, convex, net);
        },
        {1, 4, 5});
}

// A base picked first must be a polygon; after the vector any region is
// taken (a prism on it stays undefined).
bool fitsBase(const PickState& picks, sDEObject* subplane) {
    // The pick order matters: fitsPolygonBase is asked only while no vector is filled in.
    return picks.filled[kVector] > 0 || fitsPolygonBase(picks, subplane);
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return solidOnBaseBelongsTo(relation, other, DE_ID_IN_VECTOR);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POLYNET_PRODUCT_OF_SUBPLANE_AND_VECTOR3);
    r.input(DE_ID_IN_SUBPLANE, 1, InputKind::Subplane, u"pposav_prism_of_x_string", u"pposav_of_x_string").fits =
        &fitsBase;
    r.input(DE_ID_IN_VECTOR, 1, InputKind::Vector, u"pposav_prism_by_x_string", u"pposav_by_x_string");
    r.output(DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    // The vector is linked before the base, the reverse of their role numbers.
    r.linkInOrder({kVector, kBase});
    r.descriptionKey = u"pposav_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    // Only the base counts here; the vector role is left out of the mask.
    r.objectsOn = {roleBit(kBase), kBase, false, false};
    r.roots = {0, kBase, false, false};
    return r;
}();

}  // namespace

bool register_polynet_product_of_subplane_and_vector3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

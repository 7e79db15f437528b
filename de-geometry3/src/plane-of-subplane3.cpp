// plane_of_subplane3: the plane carrying a region, made as an implicit
// object where a plane is wanted.
#include <algorithm>

#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Copies the plane that carries a region into the output plane. The region stays the only input,
// so the result depends on it alone, and kRow links this step with the membership test below.
// Without a region plane to copy, the output is not defined.
Computed compute(ConstructionInputs& in) {
    sMKPlane3* plane = outputPlane(in);
    DESubplane3Info region{};
    // The region's info must be read before its plane is tested and copied. The copy succeeds from
    // 0 upwards.
    return definedIf(plane != nullptr && getSubplane3Info(&region, in.objects[0]) && region.plane != nullptr &&
                     MK(in.mk, MKCopyPlane3)(region.plane, plane) >= 0);
}

int doesBelongTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_PLANE_OF_SUBPLANE3);
    r.input(DE_ID_IN_SUBPLANE, 1, InputKind::Subplane);
    r.output(DE_ID_OUT_PLANE, DE_ID_PLANE3);
    r.descriptionKey = u"posp3_description_string";
    r.prefixedDescription = true;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn = {roleBit(0), 0, false, false};
    return r;
}();

// The plane of the same region, or a plane holding the region.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    if (DEIsA(other, DE_ID_PLANE3) != 1) return 0;
    // The cheap answer comes first: a plane made by the same construction from the same region
    // needs no search.
    if (isSameConstruction(kRow, relation, other, SameInputs::InOrder) == 1) return 1;
    sDEObject* region = input(relation, DE_ID_IN_SUBPLANE, 0, false);
    std::vector<sDEObject*> common;
    // Collects what the other plane and this output have in common; a failed search gives -1, not
    // a plain no.
    if (region == nullptr || findObjectsOnBoth(common, other, input(relation, DE_ID_OUT_PLANE, 0, true)) < 0)
        return -1;
    // The other plane belongs only if the region itself is among the common objects; sharing other
    // objects is not enough.
    return std::find(common.begin(), common.end(), region) != common.end() ? 1 : 0;
}

}  // namespace

bool register_plane_of_subplane3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

// cylinder_product_of_conic_and_vector3: the cylinder an ellipse or circle
// sweeps moving along a vector, bounded when the vector's line is.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Sweeps a conic along a vector into a cylinder. compute reads the vector's line, subset and
// kernel vector in one message and passes them to conicCylinder with the kernel function that
// takes a vector; kRow ties this to the picking and the description.
constexpr int kVector = 0;
constexpr int kBase = 1;

Computed compute(ConstructionInputs& in) {
    DEVector3Info vector{};
    if (DEProcessMessage(in.byRole(kVector), DE_ID_GET_VECTOR3_INFO, &vector) < 0) return Computed::Undefined;
    // Unlike a plain line, a vector has a subset to pass on, which can bound the cylinder, and the
    // direction comes from the vector itself instead of its line.
    return conicCylinder(in, in.byRole(kBase), vector.line, vector.subset, vector.vec,
                         MK(in.mk, MKGetCylinderProductOfConicByVector3));
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CYLINDER_PRODUCT_OF_CONIC_AND_VECTOR3);
    r.input(DE_ID_IN_VECTOR, 1, InputKind::Vector);
    r.input(DE_ID_IN_CONIC, 1, InputKind::Conic).fits = &fitsQuadricBase;
    r.output(DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    r.prompts(u"cpocav3_cylinder_product_of_x_string", u"cpocav3_and_x_string");
    r.describeInOrder({kBase, kVector});
    r.descriptionKey = u"cpocav3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.sameConstruction = SameInputs::InOrder;
    // The conic lies on the cylinder; the vector may be anywhere in space.
    r.objectsOn = {roleBit(kBase), kBase, false, false};
    r.roots = {0, kBase, false, false};
    return r;
}();

}  // namespace

bool register_cylinder_product_of_conic_and_vector3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

// cylinder_product_of_conic_and_line3: the cylinder an ellipse or circle
// sweeps moving along a line.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Sweeps a conic along a line into a cylinder. compute reads the line and leaves the work to
// conicCylinder, passing it the kernel function to call; kRow declares the inputs in the order of
// the role numbers.
constexpr int kLine = 0;
constexpr int kBase = 1;

Computed compute(ConstructionInputs& in) {
    DESubline3Info line{};
    if (DEProcessMessage(in.byRole(kLine), DE_ID_GET_SUBLINE3_INFO, &line) < 0) return Computed::Undefined;
    // The line serves twice, as the axis line and as the direction of the sweep. The null stands
    // where the vector construction passes a subset: a whole line sets no bounds.
    return conicCylinder(in, in.byRole(kBase), line.line, nullptr, line.line,
                         MK(in.mk, MKGetCylinderProductOfConicByLine3));
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CYLINDER_PRODUCT_OF_CONIC_AND_LINE3);
    r.input(DE_ID_IN_LINE, 1, InputKind::Line);
    r.input(DE_ID_IN_CONIC, 1, InputKind::Conic).fits = &fitsQuadricBase;
    r.output(DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    r.prompts(u"cpocal3_cylinder_product_of_x_string", u"cpocal3_and_x_string");
    r.describeInOrder({kBase, kLine});
    r.descriptionKey = u"cpocal3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.sameConstruction = SameInputs::InOrder;
    // The conic lies on the cylinder, while the line gives just a direction and need not touch it.
    r.objectsOn = {roleBit(kBase), kBase, false, false};
    r.roots = {0, kBase, false, false};
    return r;
}();

}  // namespace

bool register_cylinder_product_of_conic_and_line3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

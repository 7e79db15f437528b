// conic_of_subconic3: the whole conic that carries an arc, made when an
// arc is picked where a conic is wanted.
#include "ConicConstructions.h"
#include "Geometry3Classes.h"

namespace de {

namespace {

using namespace construction;

Computed compute(ConstructionInputs& in) {
    DESubconic3Info arc{};
    if (DEProcessMessage(in.objects[0], DE_ID_GET_SUBCONIC3_INFO, &arc) < 0) return Computed::Undefined;
    // The conic of a circle arc is a circle.
    const bool typed = storeConicType(in.output, arc.arcType == 1 ? 7 : arc.conicType) >= 0;
    DEConic3Info out{};
    if (!typed || arc.conic == nullptr || DEProcessMessage(in.output, DE_ID_GET_CONIC3_INFO, &out) < 0 ||
        out.conic == nullptr || out.plane == nullptr)
        return Computed::Undefined;
    return definedIf(MK(in.mk, MKCopyConic3)(arc.conic, out.conic) >= 0 &&
                     MK(in.mk, MKGetPlaneOfConic3)(out.conic, out.plane) > 0);
}

int noObjectsOn(sDEObject*, DEGetObjectsOnInfo*) {
    return 0;
}

int belongsToNothing(sDEObject*, sDEObject*) {
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CONIC_OF_SUBCONIC3);
    r.input(DE_ID_IN_SUBCONIC, 1, InputKind::Subconic);
    r.output(DE_ID_OUT_CONIC, DE_ID_CONIC3);
    r.descriptionKey = u"cosc3_description_string";
    r.prefixedDescription = true;
    r.compute = &compute;
    r.doesBelongTo = &belongsToNothing;
    r.getObjectsOn = &noObjectsOn;
    r.keys({u"cosc3_description_string"});
    return r;
}();

}  // namespace

bool register_conic_of_subconic3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

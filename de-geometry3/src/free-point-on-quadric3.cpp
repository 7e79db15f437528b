// free_point_on_quadric3: a point the user slides on a sphere, a cylinder, a
// cone or another quadric, kept as a quadric parameter.
#include <ovxmk/MKQuadrics.h>

#include "CarrierPoint.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace carrier;
using QuadricParameter =
    KernelParameter<sMKQuadricParameter3, MK_SLOT_MKCreateQuadricParameter3,
                    MK_SLOT_MKDestroyQuadricParameter3, MK_SLOT_MKCopyQuadricParameter3,
                    MK_SLOT_MKSerializeQuadricParameter3, MK_SLOT_MKParseQuadricParameter3>;

auto* quadricParameter(void* p) {
    return static_cast<sMKQuadricParameter3*>(p);
}

bool read(sDEObject* object, Carrier& c) {
    return DEIsA(object, DE_ID_QUADRIC3) == 1 &&
           DEProcessMessage(object, DE_ID_GET_QUADRIC3_INFO, &c.quadric) >= 0 && c.quadric.quadric != nullptr;
}

bool slides(const Carrier&) {
    return true;
}

bool accepts(sDEObject* candidate) {
    return DEIsA(candidate, DE_ID_QUADRIC3) == 1;
}

// Every kind of quadric starts its parameters at their defaults; the pick
// keeps its first hit.
bool pointOf(const MKFunctionTable* mk, const Carrier& c, const Position& at, sMKPoint3* point) {
    return MK(mk, MKGetPointFromQuadricParameter3)(quadricParameter(at.pos), c.quadric.quadric, point) > 0;
}

int pick(const MKFunctionTable* mk, const Carrier& c, MKPickRay* ray, void* pos) {
    return MK(mk, MKPickPointOnQuadric3)(c.quadric.quadric, ray, quadricParameter(pos));
}

constexpr CarrierTable kTable = [] {
    CarrierTable t{};
    t.classId = DE_ID_FREE_POINT_ON_QUADRIC3;
    t.carrierAttribute = DE_ID_IN_QUADRIC;
    t.prompt = u"fpoq3_point_on_x_string";
    t.pos = &QuadricParameter::kind;
    t.read = &read;
    t.slides = &slides;
    t.accepts = &accepts;
    t.pointOf = &pointOf;
    t.pick = &pick;
    t.scheduleAlways = true;
    t.ownTypeFacet = true;
    t.belongsWithoutCarrier = true;
    return t;
}();

Computed compute(ConstructionInputs& in) {
    return carrier::compute(kTable, in);
}

int constructorInput(sDEObject* prototype, DEProcessConstructorInputInfo* pci) {
    return carrier::constructorInput(kTable, prototype, pci);
}

int messages(sDEObject* object, int message, void* argument, DEMessageProc) {
    return carrier::process(kTable, object, message, argument);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_FREE_POINT_ON_QUADRIC3);
    r.input(DE_ID_IN_QUADRIC, 1, InputKind::Any);
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.descriptionKey = u"fpox3_description_string";
    r.acceptedEvents = 1025;
    r.constructorInput = &constructorInput;
    r.compute = &compute;
    r.messages = &messages;
    r.dataSize(sizeof(Position));
    r.element(DE_ID_POSITION, offsetof(Position, pos), sizeof(void*), ParameterCodecs<kTable>::position);
    r.keys({u"fpoq3_point_on_x_string"});
    return r;
}();

}  // namespace

bool register_free_point_on_quadric3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

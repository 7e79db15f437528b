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

constexpr ConstructionRow kRow = CarrierRow<kTable>::row();

}  // namespace

bool register_free_point_on_quadric3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

// line_of_vector3: the supporting line of a vector, made as an implicit
// object where a line is wanted.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "LineOfCarrier.h"

namespace de {

namespace {

using namespace construction;

bool compute(ConstructionInputs& in) {
    DEVector3Info vector{};
    DESubline3Info info{};
    auto* line = static_cast<sMKLine3*>(handleOf(in.output));
    return DEProcessMessage(in.objects[0], DE_ID_GET_VECTOR3_INFO, &vector) >= 0 &&
           DEProcessMessage(in.objects[0], DE_ID_GET_SUBLINE3_INFO, &info) >= 1 &&
           vector.type != DE_SUBLINE3_NULL_VECTOR && line != nullptr && vector.pt != nullptr &&
           vector.vec != nullptr && MK(in.mk, MKGetLineByPointAndVector3)(vector.pt, vector.vec, line) >= 0;
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return supportingLineBelongsTo(relation, DE_ID_IN_VECTOR, 0, other);
}

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    return supportingLineObjectsOn(relation, DE_ID_IN_VECTOR, os);
}

const ConstructionRow kRow{
    DE_ID_LINE_OF_VECTOR3,
    {{DE_ID_IN_VECTOR, 1, InputKind::Vector, nullptr, nullptr}},
    1,
    DE_ID_OUT_LINE,
    DE_ID_LINE3,
    DE_ID_LINE3,
    {},
    u"lov3_description_string",
    true,
    0,
    ToolFlagRule::None,
    0,
    &compute,
    nullptr,
    &doesBelongTo,
    &objectsOn,
    nullptr,
    nullptr,
};

}  // namespace

bool register_line_of_vector3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

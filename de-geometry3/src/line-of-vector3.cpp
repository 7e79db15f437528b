// line_of_vector3: the supporting line of a vector, made as an implicit
// object where a line is wanted.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "LineOfCarrier.h"

namespace de {

namespace {

using namespace construction;

// Builds the supporting line of a vector from the vector's start point and direction, writing it
// into the output's kernel handle. As with other carriers, the incidence questions are passed to
// shared helpers together with the input role.
Computed compute(ConstructionInputs& in) {
    DEVector3Info vector{};
    DESubline3Info info{};
    auto* line = static_cast<sMKLine3*>(handleOf(in.output));
    // The subline info serves only as a check: its status must be at least 1, but its contents are
    // not used. A null vector has no direction and so no line, and both kernel handles must be
    // present before the last call reads them.
    return definedIf(DEProcessMessage(in.objects[0], DE_ID_GET_VECTOR3_INFO, &vector) >= 0 &&
                     DEProcessMessage(in.objects[0], DE_ID_GET_SUBLINE3_INFO, &info) >= 1 &&
                     vector.type != DE_SUBLINE3_NULL_VECTOR && line != nullptr && vector.pt != nullptr &&
                     vector.vec != nullptr &&
                     MK(in.mk, MKGetLineByPointAndVector3)(vector.pt, vector.vec, line) >= 0);
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    // The third argument is 0, so no class id is named here.
    return supportingLineBelongsTo(relation, DE_ID_IN_VECTOR, 0, other);
}

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    return supportingLineObjectsOn(relation, DE_ID_IN_VECTOR, os);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_LINE_OF_VECTOR3);
    r.input(DE_ID_IN_VECTOR, 1, InputKind::Vector);
    r.output(DE_ID_OUT_LINE, DE_ID_LINE3);
    r.descriptionKey = u"lov3_description_string";
    r.prefixedDescription = true;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    return r;
}();

}  // namespace

bool register_line_of_vector3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

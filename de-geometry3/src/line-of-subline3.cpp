// line_of_subline3: the supporting line of a segment or ray, made as an
// implicit object where a line is wanted.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "LineOfCarrier.h"

namespace de {

namespace {

using namespace construction;

bool compute(ConstructionInputs& in) {
    DESubline3Info info{};
    auto* line = static_cast<sMKLine3*>(handleOf(in.output));
    return DEProcessMessage(in.objects[0], DE_ID_GET_SUBLINE3_INFO, &info) > 0 &&
           info.type != DE_SUBLINE3_POINT && line != nullptr && MK(in.mk, MKCopyLine3)(info.line, line) >= 0;
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return supportingLineBelongsTo(relation, DE_ID_IN_SUBLINE, DE_ID_LINE_OF_SUBLINE3, other);
}

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    return supportingLineObjectsOn(relation, DE_ID_IN_SUBLINE, os);
}

const ConstructionRow kRow{
    DE_ID_LINE_OF_SUBLINE3,
    {{DE_ID_IN_SUBLINE, 1, InputKind::Subline, nullptr, nullptr}},
    1,
    DE_ID_OUT_LINE,
    DE_ID_LINE3,
    DE_ID_LINE3,
    {},
    u"losl3_description_string",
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

bool register_line_of_subline3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

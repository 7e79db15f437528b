// line_of_subline3: the supporting line of a segment or ray, made as an
// implicit object where a line is wanted.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "LineOfCarrier.h"

namespace de {

namespace {

using namespace construction;

// Gives a segment or ray its supporting line by copying the kernel line of the input into the
// output's handle. The incidence questions go to helpers shared with other carriers, which get the
// role of the input to look up.
Computed compute(ConstructionInputs& in) {
    DESubline3Info info{};
    auto* line = static_cast<sMKLine3*>(handleOf(in.output));
    // A subline that has shrunk to a point has no direction, so it yields no line. The info must
    // be fetched first, since its type and line are read afterwards.
    return definedIf(DEProcessMessage(in.objects[0], DE_ID_GET_SUBLINE3_INFO, &info) > 0 &&
                     info.type != DE_SUBLINE3_POINT && line != nullptr &&
                     MK(in.mk, MKCopyLine3)(info.line, line) >= 0);
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return supportingLineBelongsTo(relation, DE_ID_IN_SUBLINE, DE_ID_LINE_OF_SUBLINE3, other);
}

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    return supportingLineObjectsOn(relation, DE_ID_IN_SUBLINE, os);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_LINE_OF_SUBLINE3);
    r.input(DE_ID_IN_SUBLINE, 1, InputKind::Subline);
    r.output(DE_ID_OUT_LINE, DE_ID_LINE3);
    r.descriptionKey = u"losl3_description_string";
    r.prefixedDescription = true;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    return r;
}();

}  // namespace

bool register_line_of_subline3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

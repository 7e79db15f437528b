// point_middle_of_segment3: the middle of a segment or of a vector.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

// Finds the middle of a segment or vector by choosing a kernel call from the input's type. A
// proper segment or vector goes through the isobarycenter call, while a degenerate one is its own
// middle and is simply copied. Rays and whole lines give an undefined result. doesBelongTo passes
// incidence questions on to the input and then recognises another middle of the same object.
Computed compute(ConstructionInputs& in) {
    DESubline3Info info{};
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    if (point == nullptr || !getSubline3Info(&info, in.objects[0])) return Computed::Undefined;
    switch (info.type) {
        case DE_SUBLINE3_POINT:
            return definedIf(info.vertexCount > 0 && MK(in.mk, MKCopyPoint3)(info.vertices[0], point) >= 0);
        case DE_SUBLINE3_SEGMENT:
        case DE_SUBLINE3_VECTOR:
            // Only a positive answer counts here, unlike the copies in the other cases, which also
            // accept 0.
            return definedIf(MK(in.mk, MKGetIsobarycenterOfSubline3)(info.line, info.subset, point) > 0);
        case DE_SUBLINE3_NULL_VECTOR: {
            DEVector3Info vector{};
            return definedIf(DEProcessMessage(in.objects[0], DE_ID_GET_VECTOR3_INFO, &vector) >= 0 &&
                             vector.pt != nullptr && MK(in.mk, MKCopyPoint3)(vector.pt, point) >= 0);
        }
        default:
            return Computed::Undefined;  // a ray or a whole line has no middle
    }
}

int doesBelongTo(sDEObject* relation, sDEObject* y) {
    sDEObject* segment = input(relation, DE_ID_IN_SUBLINE, 0, false);
    if (segment == nullptr) return -1;
    if (y == segment) return 1;
    // The middle lies on its segment, so anything that contains the segment contains the middle
    // too.
    const int answer = DEProcessMessage(segment, DE_ID_DOES_BELONG_TO, y);
    if (answer < 0) return answer;
    if (answer == 1) return 1;
    if (DEIsA(y, DE_ID_POINT3) == 1) {
        // The inputs are compared as objects, not by position: a middle built on another segment
        // object with the same ends is not recognised by this test.
        sDEObject* controller = DEGetControllingRelation(y);
        if (DEIsA(controller, DE_ID_POINT_MIDDLE_OF_SEGMENT3) == 1 &&
            input(controller, DE_ID_IN_SUBLINE, 0, false) == segment)
            return 1;
    }
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POINT_MIDDLE_OF_SEGMENT3);
    r.input(DE_ID_IN_SUBLINE, 1, InputKind::SegmentLike);
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.prompts(u"pmos3_middle_of_x_string");
    r.descriptionKey = u"pmos3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    return r;
}();

}  // namespace

bool register_point_middle_of_segment3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

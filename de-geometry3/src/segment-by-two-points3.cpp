// segment_by_two_points3: the segment between two points.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

Computed compute(ConstructionInputs& in) {
    DESubline3Info output{};
    sMKPoint3* ends[2] = {getPointHandle(in.objects[0]), getPointHandle(in.objects[1])};
    // If either point has no handle or the output won't give its info, this returns before the
    // kernel call, and nothing is stored in the output.
    if (ends[0] == nullptr || ends[1] == nullptr ||
        DEProcessMessage(in.output, DE_ID_GET_SUBLINE3_INFO, &output) < 0)
        return Computed::Undefined;
    // Coinciding points make a segment of type 1, reduced to its first end.
    const int type = MK(in.mk, MKGetSegmentByTwoPoints3)(ends[0], ends[1], output.line, output.subset);
    // This runs even when the kernel fails: the type is then stored as -1, so a result of 0 is
    // recorded as -1 too. The two ends are passed along in input order.
    storeSublineInfo(in.output, type > 0 ? type : -1, 2, ends);
    return definedIf(type > 0);
}

// On a convex carrier through both ends.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    const int convex = isConvexCarrier(other);
    // Both 0 and a negative answer go back to the caller unchanged; only a positive one leads to
    // the comparison of common points.
    if (convex <= 0) return convex;
    return belongsThroughCommonObjects(
        other, input(relation, DE_ID_OUT_SUBLINE, 0, false),
        {input(relation, DE_ID_IN_POINTS, 0, false), input(relation, DE_ID_IN_POINTS, 1, false)}, 2);
}

// The row is a compile-time constant because ConstructionClass takes it as a template argument.
constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_SEGMENT_BY_TWO_POINTS3);
    r.input(DE_ID_IN_POINTS, 2, InputKind::Point);
    r.output(DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3);
    r.prompts(u"sbtp3_segment_by_x_string", u"sbtp3_and_x_string");
    r.descriptionKey = u"sbtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    return r;
}();

}  // namespace

bool register_segment_by_two_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

// point_by_three_planes3: the common point of three planes.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PointConstructions.h"

namespace de {

namespace {

using namespace construction;

// Intersects three planes in one point and answers what that point lies on. compute reads all
// three planes before calling the kernel, then tests the found point against each plane's subset,
// since a point on the full planes can still fall outside an input. pickTest turns down a repeated
// plane during picking, and doesBelongTo works from the relation's inputs, without coordinates.
// The row ties these callbacks to the construction class.
Computed compute(ConstructionInputs& in) {
    DESubplane3Info planes[3] = {};
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    for (int i = 0; i < 3; ++i)
        if (!getSubplane3Info(&planes[i], in.objects[i])) return Computed::Undefined;
    if (point == nullptr ||
        MK(in.mk, MKGetPointByThreePlanes3)(planes[0].plane, planes[1].plane, planes[2].plane, point) <= 0)
        return Computed::Undefined;
    for (const DESubplane3Info& plane : planes)
        if (!passesPlaneSubset(in.mk, point, plane)) return Computed::Undefined;
    return Computed::Defined;
}

// Every new plane differs from the earlier ones: neither lies on the other
// and the kernel does not find them equal.
bool pickTest(const PickState& in) {
    sDEObject* last = in.last();
    // Compares only the newest pick with those before it, so pairs among the earlier picks are not
    // tested again. With a single pick the loop does not run and the plane is accepted.
    for (int j = 0; j < in.count() - 1; ++j) {
        sDEObject* earlier = in.objects[j];
        // A negative answer also differs from 0, so a failed incidence question refuses the pick
        // just as a positive one does.
        if (DEProcessMessage(earlier, DE_ID_DOES_BELONG_TO, last) != 0 ||
            DEProcessMessage(last, DE_ID_DOES_BELONG_TO, earlier) != 0)
            return false;
        sMKPlane3* a = getPlaneHandle(earlier);
        sMKPlane3* b = getPlaneHandle(last);
        if (a == nullptr || b == nullptr || in.mk == nullptr || MK(in.mk, MKArePlanesEqual3)(a, b) != 0)
            return false;
    }
    return true;
}

// Declared ahead because the row stores its address while its body reads the row.
int doesBelongTo(sDEObject* relation, sDEObject* y);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POINT_BY_THREE_PLANES3);
    r.input(DE_ID_IN_PLANES, 3, InputKind::PlaneLike);
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.prompts(u"pbtp3_intersection_of_x_string", u"pbtp3_with_x_string", u"pbtp3_and_x_string");
    r.descriptionKey = u"pbxxx3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.pickTest = &pickTest;
    r.doesBelongTo = &doesBelongTo;
    return r;
}();

int doesBelongTo(sDEObject* relation, sDEObject* y) {
    std::vector<sDEObject*> planes;
    if (!inputsOf(relation, kRow, kAllRoles, planes)) return -1;
    if (isOneOf(y, {planes[0], planes[1], planes[2]})) return 1;
    for (sDEObject* plane : planes) {
        // If an input plane lies on y, so does the point. The first nonzero answer ends the
        // search: a failure from one plane returns -1 even if a later plane would have said yes.
        const int answer = DEProcessMessage(plane, DE_ID_DOES_BELONG_TO, y);
        if (answer < 0) return -1;
        if (answer > 0) return 1;
    }
    if (DEIsA(y, DE_ID_POINT3) != 1) return 0;
    if (isSameConstruction(kRow, relation, y, SameInputs::AnyOrder) == 1) return 1;
    // Two pairs cover all three planes: 1 with 0, then 2 with 1. The second question is asked only
    // when the first answers 1, and a failure in either counts as no.
    const int first = isOnBoth(y, planes[1], planes[0]);
    const int second = first == 1 ? isOnBoth(y, planes[2], planes[1]) : 0;
    return first == 1 && second == 1 ? 1 : 0;
}

}  // namespace

bool register_point_by_three_planes3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

// circle_by_two_spheres3: the circle where two spheres meet.
#include <ovxmk/MKQuadrics.h>

#include "CircleConstructions.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

// Finds the circle shared by two spheres and answers what lies on it and what it lies on. compute
// gets both handles through sphereOf, which yields null for any quadric whose type is not 4, and
// writeCircle then runs the kernel call on the output conic. doesBelongTo and objectsOn work from
// the relation's two inputs instead of the computed circle. kRow binds these functions to the
// inputs and the output for ConstructionClass.
sMKQuadric3* sphereOf(sDEObject* object) {
    DEQuadric3Info info{};
    return DEProcessMessage(object, DE_ID_GET_QUADRIC3_INFO, &info) >= 0 && info.type == 4 ? info.quadric
                                                                                           : nullptr;
}

Computed compute(ConstructionInputs& in) {
    sMKQuadric3* a = sphereOf(in.objects[0]);
    sMKQuadric3* b = sphereOf(in.objects[1]);
    if (a == nullptr || b == nullptr) return Computed::Undefined;
    return writeCircle(in, [&](sMKConic3* c) { return MK(in.mk, MKGetCircleByTwoSpheres3)(a, b, c); });
}

// On either sphere, and on whatever a circle of both lies on.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    sDEObject* spheres[2] = {input(relation, DE_ID_IN_SPHERES, 0, true),
                             input(relation, DE_ID_IN_SPHERES, 1, true)};
    if (spheres[0] == nullptr || spheres[1] == nullptr) return -1;
    if (isOneOf(other, {spheres[0], spheres[1]})) return 1;
    // Another conic is judged through the relation that controls it, which must place it on both
    // spheres. A conic without such a relation gets 0, and a negative answer is passed on as -1
    // instead of being read as a no.
    sDEObject* controller = DEIsA(other, DE_ID_CONIC3) == 1 ? DEGetControllingRelation(other) : nullptr;
    if (controller == nullptr) return 0;
    for (sDEObject* sphere : spheres) {
        const int answer = DEProcessMessage(controller, DE_ID_DOES_BELONG_TO, sphere);
        if (answer < 0) return -1;
        if (answer == 0) return 0;
    }
    return 1;
}

// An object on both spheres is on their circle, so the common objects are the answer. If the
// search fails, nothing is reported.
int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    std::vector<sDEObject*> common;
    if (findObjectsOnBoth(common, input(relation, DE_ID_IN_SPHERES, 0, false),
                          input(relation, DE_ID_IN_SPHERES, 1, false)) < 0)
        return -1;
    for (sDEObject* object : common) report(os, object);
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CIRCLE_BY_TWO_SPHERES3);
    r.input(DE_ID_IN_SPHERES, 2, InputKind::Sphere);
    r.output(DE_ID_OUT_CONIC, DE_ID_CONIC3);
    r.prompts(u"cbts3_circle_intersection_of_x_string", u"cbts3_and_of_x_string");
    r.descriptionKey = u"cbts3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    return r;
}();

}  // namespace

bool register_circle_by_two_spheres3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

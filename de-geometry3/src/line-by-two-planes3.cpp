// line_by_two_planes3: the common line of two planes.
#include <algorithm>
#include <cmath>

#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

// Parallel planes meet only at infinity: the kernel's line at infinity (no
// direction) is no line here.
bool isFinite(const MKFunctionTable* mk, sMKLine3* line) {
    // The first three coordinates are taken as the direction and compared with the largest of all
    // six, so the test does not depend on how the line is scaled. If the largest is 8, the
    // direction must exceed 8 * 2^-39, about 1.5e-11. Six zeros are refused as well.
    double c[6];
    if (MK(mk, MKGetLineDoubleCoordinates3)(line, c) < 0) return false;
    double all = 0.0, direction = 0.0;
    for (int i = 0; i < 6; ++i) all = std::max(all, std::fabs(c[i]));
    for (int i = 0; i < 3; ++i) direction = std::max(direction, std::fabs(c[i]));
    return all > 0.0 && direction > std::ldexp(all, -39);
}

Computed compute(ConstructionInputs& in) {
    if (DEIsA(in.output, DE_ID_LINE3) != 1 && DEIsA(in.output, DE_ID_SUBLINE3) != 1)
        return Computed::Undefined;
    DESubplane3Info a{}, b{};
    DESubline3Info line{};
    for (int i = 0; i < 2; ++i)
        if (DEIsA(in.objects[i], DE_ID_PLANE3) != 1 && DEIsA(in.objects[i], DE_ID_SUBPLANE3) != 1)
            return Computed::Undefined;
    // The order matters: the infos supply the handles, the kernel then writes into the output's
    // own line, and isFinite looks at that result last. Parallel planes can therefore leave a line
    // in the handle while the output is reported as undefined.
    return definedIf(
        DEProcessMessage(in.objects[0], DE_ID_GET_SUBPLANE3_INFO, &a) > 0 &&
        DEProcessMessage(in.objects[1], DE_ID_GET_SUBPLANE3_INFO, &b) > 0 &&
        DEProcessMessage(in.output, DE_ID_GET_SUBLINE3_INFO, &line) > 0 && line.line != nullptr &&
        MK(in.mk, MKGetLineByTwoPlanes3)(a.plane, b.plane, line.line) > 0 && isFinite(in.mk, line.line));
}

// What contains one of the planes also contains their common line, so the planes are asked first.
// Another line counts only if it is known to lie on both planes. A missing plane or a failed
// search gives -1.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    sDEObject* p = input(relation, DE_ID_IN_PLANES, 0, true);
    sDEObject* q = input(relation, DE_ID_IN_PLANES, 1, true);
    if (p == nullptr || q == nullptr) return -1;
    if (other == p || other == q) return 1;
    if (DEProcessMessage(p, DE_ID_DOES_BELONG_TO, other) == 1 ||
        DEProcessMessage(q, DE_ID_DOES_BELONG_TO, other) == 1)
        return 1;
    if (DEIsA(other, DE_ID_LINE3) != 1) return 0;
    std::vector<sDEObject*> common;
    if (findObjectsOnBoth(common, p, q) < 0) return -1;
    for (sDEObject* c : common)
        if (c == other) return 1;
    return 0;
}

// An object on both planes is on their common line, so the shared objects are reported as they are
// found.
int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    std::vector<sDEObject*> common;
    findObjectsOnBoth(common, input(relation, DE_ID_IN_PLANES, 0, false),
                      input(relation, DE_ID_IN_PLANES, 1, false));
    for (sDEObject* c : common) report(os, c);
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_LINE_BY_TWO_PLANES3);
    r.input(DE_ID_IN_PLANES, 2, InputKind::Plane);
    r.output(DE_ID_OUT_LINE, 0, DE_ID_LINE3);
    r.prompts(u"lbtpl3_line_by_x_string", u"lbtpl3_and_x_string");
    r.descriptionKey = u"lbtpl3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    return r;
}();

}  // namespace

bool register_line_by_two_planes3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

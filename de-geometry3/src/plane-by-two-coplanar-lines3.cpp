// plane_by_two_coplanar_lines3: the plane holding two lines that meet or are
// parallel.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Incidence.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Asks the kernel for the plane holding two input lines and writes it into the output's handle.
// The row kRow joins this with objectsOn, which lists what lies on the plane, and doesBelongTo,
// which answers membership. A missing handle or a kernel result of 0 or less leaves the plane not
// defined.
Computed compute(ConstructionInputs& in) {
    sMKPlane3* plane = outputPlane(in);
    sMKLine3* first = getLineHandle(in.objects[0]);
    sMKLine3* second = getLineHandle(in.objects[1]);
    return definedIf(plane != nullptr && first != nullptr && second != nullptr &&
                     MK(in.mk, MKGetPlaneByTwoCoplanarLines3)(first, second, plane) > 0);
}

// Both lines, then what lies on each of them.
int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    sDEObject* lines[2] = {input(relation, DE_ID_IN_LINES, 0, false), input(relation, DE_ID_IN_LINES, 1, false)};
    // Checked before the first report, so a relation lacking a line fails with nothing added to
    // os.
    if (lines[0] == nullptr || lines[1] == nullptr) return -1;
    for (sDEObject* line : lines) report(os, line);
    // Each line adds its own objects to the same os. A negative answer ends the walk with -1, and
    // what was reported before it is not taken back.
    for (sDEObject* line : lines)
        if (DEProcessMessage(line, DE_ID_GET_OBJECTS_ON, os) < 0) return -1;
    return 0;
}

// Needed before kRow, which takes its address; the body in turn needs kRow.
int doesBelongTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_PLANE_BY_TWO_COPLANAR_LINES3);
    r.input(DE_ID_IN_LINES, 2, InputKind::LineLike);
    r.output(DE_ID_OUT_PLANE, DE_ID_PLANE3);
    r.prompts(u"plbtcl3_plane_containing_x_string", u"plbtcl3_and_x_string");
    r.descriptionKey = u"plbtcl3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    return r;
}();

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return inPlaneThroughInputs(kRow, kAllRoles, relation, other, 2);
}

}  // namespace

bool register_plane_by_two_coplanar_lines3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

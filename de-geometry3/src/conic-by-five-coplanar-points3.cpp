// conic_by_five_coplanar_points3: the conic through five points of one
// plane.
#include "ConicConstructions.h"
#include "Geometry3Classes.h"

namespace de {

namespace {

using namespace construction;

// Finds the conic through five points of a plane. step checks the points as they are picked, so
// that a point off the common plane is refused before compute hands two kernel functions to
// writeConicOfFive. objectsOn and doesBelongTo rest on the five input points, which the conic
// carries by construction.
Computed compute(ConstructionInputs& in) {
    return writeConicOfFive<sMKPoint3>(in, MK(in.mk, MKGetConicByFiveCoplanarPointsSP3),
                                       MK(in.mk, MKGetConicByFiveCoplanarPoints3));
}

// From the fourth pick on, the points must stay in one plane.
Step step(PickState& picks) {
    // Up to three points always share a plane, so there is nothing to check yet.
    if (picks.count() < 4) return Step::Continue;
    if (G3_FAILS(picks.mk != 0)) return Step::Fail;
    std::vector<sMKPoint3*> handles;
    for (sDEObject* object : picks.objects) {
        handles.push_back(static_cast<sMKPoint3*>(handleOf(object)));
        if (handles.back() == nullptr) return Step::Fail;
    }
    // The rank of points in one plane is at most 3. A fourth point outside the plane of the first
    // three raises it to 4, and the pick is refused.
    if (MK(picks.mk, MKGetPointSystemRank3)(picks.count(), handles.data()) > 3) return refusePick(picks);
    return Step::Continue;
}

// Declared first because kRow stores its address while its body passes kRow on.
int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os);
int doesBelongTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CONIC_BY_FIVE_COPLANAR_POINTS3);
    r.input(DE_ID_IN_POINTS, 5, InputKind::Point);
    r.output(DE_ID_OUT_CONIC, DE_ID_CONIC3);
    r.prompts(u"cbfcp3_conic_by_x_string", u"cbfcp3_by_x_string", u"cbfcp3_by_x_string",
              u"cbfcp3_by_x_string", u"cbfcp3_and_x_string");
    r.descriptionKey = u"cbfcp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.tooManyAnswer = -1;
    r.step = &step;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    r.roots.roles = kAllRoles;
    return r;
}();

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    // Any answer that is not negative becomes 1, even when no object was reported.
    return reportObjectsOn(kRow, ReportRule{kAllRoles}, relation, os) < 0 ? -1 : 1;
}

// A plane or a conic that carries the five points carries the conic.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    // Other classes get 0 before any input is read.
    if (DEIsA(other, DE_ID_PLANE3) != 1 && DEIsA(other, DE_ID_CONIC3) != 1) return 0;
    std::vector<sDEObject*> points;
    for (int i = 0; i < 5; ++i) points.push_back(input(relation, DE_ID_IN_POINTS, i, true));
    return belongsThroughCommonObjects(other, input(relation, DE_ID_OUT_CONIC, 0, true, DE_ID_CONIC3), points,
                                       5);
}

}  // namespace

bool register_conic_by_five_coplanar_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

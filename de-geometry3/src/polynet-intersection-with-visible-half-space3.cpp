// polynet_intersection_with_visible_half_space3: the part of a solid on one
// side of a plane, chosen at construction as the side beyond the plane seen
// from the viewer (Control: the near side), so that the section faces the
// viewer. The side is kept as the sign the plane's equation takes there
// (`orientation`); a hidden point of the relation's own marks it.
#include <ovxde/DEValueText.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SolidConstructions.h"

namespace de {

namespace {

using namespace construction;

constexpr int kPoint = 0;
constexpr int kPlane = 1;
constexpr int kSolid = 2;

struct VisibleCutRep {
    int orientation;  // +1 or -1; 0 until set
};

// The sign of the number read: "0" keeps the value and answers 0; no
// number answers -1.
int parseSign(const ElementContext& c, const DEWChar* text) {
    if (text == nullptr) return -1;
    const DEWChar* p = text;
    DESkipSpaces(text, &p);
    int value = 0;
    if (DEParseInt(p != nullptr ? p : text, nullptr, &value) != 1) return -1;
    if (value == 0) return 0;
    const int sign = value > 0 ? 1 : -1;
    std::memcpy(c.field, &sign, sizeof sign);
    return 1;
}

// Written as the integer codec writes.
const ElementCodec kSignCodec{nullptr, nullptr, nullptr, &parseSign, codec::integer.write};

const ConstructionRow& row();

int orientationOf(sDEObject* relation) {
    const auto* rep = static_cast<const VisibleCutRep*>(dataOf(relation, row()));
    return rep != nullptr ? rep->orientation : 0;
}

// The hidden point goes to the kept side, one unit off the plane along its
// normal from the plane's point nearest the origin: never on the plane.
Computed compute(ConstructionInputs& in) {
    const int orientation = static_cast<const VisibleCutRep*>(in.data())->orientation;
    sMKPlane3* plane = getPlaneHandle(in.byRole(kPlane));
    auto* point = static_cast<sMKPoint3*>(handleOf(in.byRole(kPoint)));
    double abcd[4] = {};
    if (orientation == 0 || plane == nullptr || point == nullptr ||
        MK(in.mk, MKGetPlaneDoubleCoordinates3)(plane, abcd) < 0)
        return Computed::Undefined;
    const double norm2 = abcd[0] * abcd[0] + abcd[1] * abcd[1] + abcd[2] * abcd[2];
    if (!(norm2 > 0) || !std::isfinite(norm2)) return Computed::Undefined;
    const double toPlane = -abcd[3] / norm2;
    const double off = orientation / std::sqrt(norm2);
    const double place[4] = {(toPlane + off) * abcd[0], (toPlane + off) * abcd[1], (toPlane + off) * abcd[2], 1};
    if (MK(in.mk, MKSetPointDoubleCoordinates3)(place, point) < 0) return Computed::Undefined;
    return cutSolid(in, in.byRole(kSolid), plane, point);
}

bool fitsSolid(const PickState&, sDEObject* object) {
    return isCuttableSolid(object);
}

// The user picks the plane and the solid; the point is the relation's own.
int roleOfPick(const PickState& picks, sDEObject* object) {
    if (acceptsKind(InputKind::PlaneLike, object)) return picks.filled[kPlane] == 0 ? kPlane : -1;
    if (DEIsA(object, DE_ID_POLYNET3) == 1 && picks.filled[kSolid] == 0 && isCuttableSolid(object)) return kSolid;
    return -1;
}

Step step(PickState& picks) {
    return picks.filled[kPlane] == 1 && picks.filled[kSolid] == 1 ? Step::Complete : Step::Continue;
}

// The side the pick ray enters beyond the plane, or the other with Control.
int place(Placement& placement) {
    const PickState& picks = placement.picks;
    DEProcessConstructorInputInfo* pci = picks.pci;
    sMKPlane3* plane = getPlaneHandle(picks.byRole(kPlane));
    double abcd[4] = {};
    if (G3_FAILS(pci->event != 0) || G3_FAILS(pci->event->picks != 0) || plane == nullptr ||
        !pci->event->picks->hasRay || MK(picks.mk, MKGetPlaneDoubleCoordinates3)(plane, abcd) < 0)
        return 0;
    const double* d = pci->event->picks->rayDirection;
    int orientation = abcd[0] * d[0] + abcd[1] * d[1] + abcd[2] * d[2] < 0 ? -1 : 1;
    if (picks.control()) orientation = -orientation;
    auto* rep = static_cast<VisibleCutRep*>(dataOf(placement.relation, row()));
    if (rep == nullptr) return 0;
    rep->orientation = orientation;
    sDEObject* hidden = DECreateObject(DE_ID_POINT3, pci->owner, nullptr);
    if (G3_FAILS(hidden != 0)) return 0;
    DESetObjectStateBits(hidden, DE_STATE_DEFINED | DE_STATE_NO_DISPLAY, DE_STATE_DEFINED | DE_STATE_NO_DISPLAY);
    DESetAttribute(placement.relation, DE_ID_IN_POINT, 1, &hidden);
    report(pci->adder, hidden);
    return 1;
}

// Twin cuts: the same plane object, the same solid, the same side.
int areOutputsEqual(sDEObject* const* pair) {
    if (G3_FAILS(pair != 0)) return -1;
    sDEObject* relations[2];
    for (int i = 0; i < 2; ++i) {
        relations[i] = DEGetControllingRelation(pair[i]);
        if (DEIsA(relations[i], DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3) != 1) return 0;
        if (dataOf(relations[i], row()) == nullptr) return -1;
        if (input(relations[i], DE_ID_IN_PLANE, 0, true) == nullptr ||
            input(relations[i], DE_ID_IN_POLYNET, 0, true) == nullptr)
            return 0;
    }
    return input(relations[0], DE_ID_IN_PLANE, 0, true) == input(relations[1], DE_ID_IN_PLANE, 0, true) &&
                   input(relations[0], DE_ID_IN_POLYNET, 0, true) ==
                       input(relations[1], DE_ID_IN_POLYNET, 0, true) &&
                   orientationOf(relations[0]) == orientationOf(relations[1])
               ? 1
               : 0;
}

int messages(sDEObject*, int message, void* argument, DEMessageProc) {
    if (message != DE_ID_ARE_OUTPUTS_EQUAL) return kUnhandled;
    return areOutputsEqual(static_cast<sDEObject* const*>(argument));
}

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    return cutObjectsOn(relation, os, false);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3);
    r.input(DE_ID_IN_POINT, 1, InputKind::Point).shape = RoleShape::Optional;
    r.input(DE_ID_IN_PLANE, 1, InputKind::PlaneLike, u"piwvhs3_cut_by_half_space_defined_by_x_string",
            u"piwvhs3_defined_by_x_string");
    r.input(DE_ID_IN_POLYNET, 1, InputKind::Polynet, u"piwvhs3_cut_x_string", u"piwvhs3_x_string").fits =
        &fitsSolid;
    r.output(DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    r.dataSize(sizeof(VisibleCutRep));
    r.element(DE_ID_ORIENTATION, offsetof(VisibleCutRep, orientation), sizeof(int), kSignCodec);
    r.describeInOrder({kSolid, kPlane});
    r.descriptionKey = u"piwvhs3_cut_description_string";
    r.acceptedEvents = 1921;
    r.roleOfPick = &roleOfPick;
    r.step = &step;
    r.place = &place;
    r.messages = &messages;
    r.compute = &compute;
    r.getObjectsOn = &objectsOn;
    return r;
}();

const ConstructionRow& row() {
    return kRow;
}

}  // namespace

bool register_polynet_intersection_with_visible_half_space3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

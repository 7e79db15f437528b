// circle_arc_by_three_points3: the arc of a circle from a first point
// through a second to a third.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>

#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

Computed compute(ConstructionInputs& in) {
    DESubconic3Info out{};
    sMKPoint3* p[3] = {getPointHandle(in.objects[0]), getPointHandle(in.objects[1]),
                       getPointHandle(in.objects[2])};
    if (p[0] == nullptr || p[1] == nullptr || p[2] == nullptr ||
        DEProcessMessage(in.output, DE_ID_GET_SUBCONIC3_INFO, &out) < 0)
        return Computed::Undefined;
    // The kernel takes the ends first and the point passed through last.
    const int made =
        MK(in.mk, MKGetCircleArcByThreePoints3)(p[0], p[2], p[1], nullptr, out.conic, out.subset);
    storeSubconicInfo(in.output, 7, 1, 3, p);
    // Collinear points give the kernel a double line, which is no arc of a
    // circle: the arc is undefined until they move apart.
    return definedIf(made > 0 && MK(in.mk, MKGetAffineKindOfConic3)(out.conic) == 7);
}

// A circle or a plane through the three points carries it.
int doesBelongTo(sDEObject* relation, sDEObject* other);
const DEWChar* prompt(const PickState& picks);

// The tooltip of the last pick when the arc it makes is not drawn: it lies
// wholly outside the view box of the view under the pointer.
constexpr const DEWChar* kOutsideBoxPrompt = u"cabtp3_to_x_outside_box_string";

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3);
    r.input(DE_ID_IN_POINTS, 3, InputKind::Point);
    r.output(DE_ID_OUT_SUBCONIC, DE_ID_SUBCONIC3);
    r.prompts(u"cabtp3_circle_arc_from_x_string", u"cabtp3_through_x_string", u"cabtp3_to_x_string");
    r.descriptionKey = u"cabtp3_description_string";
    r.promptFor = &prompt;
    r.keys({kOutsideBoxPrompt});
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    return r;
}();

// Whether the arc through the three picks, clipped to the view box of the
// event's view (its clipping transformation), keeps nothing to draw. False
// without a view, for collinear points and when a step fails.
bool isArcOutsideViewBox(const PickState& picks) {
    const DEProcessInputEventInfo* event = picks.pci->event;
    const MKFunctionTable* mk = picks.mk;
    if (event == nullptr || event->box == nullptr || mk == nullptr || picks.count() != 3) return false;
    // The view's clipping attribute, named as the interface module names it.
    const int clipping = DEGetStringIndex(u"clipping", 0);
    if (clipping <= 0) return false;
    auto* clip = static_cast<sMKTransfo3*>(
        handleOf(DELookupAttributeElement(event->box->object, clipping, 0, 1, DE_ID_TRANSFO3)));
    sMKPoint3* p[3] = {getPointHandle(picks.objects[0]), getPointHandle(picks.objects[1]),
                       getPointHandle(picks.objects[2])};
    if (clip == nullptr || p[0] == nullptr || p[1] == nullptr || p[2] == nullptr) return false;
    sMKConic3* conic = MK(mk, MKCreateConic3)();
    sMKConicSubset3* arc = MK(mk, MKCreateConicSubset3)();
    sMKReal* length = MK(mk, MKCreateReal)();
    double drawn = 0;
    const bool outside = conic != nullptr && arc != nullptr && length != nullptr &&
                         MK(mk, MKGetCircleArcByThreePoints3)(p[0], p[2], p[1], nullptr, conic, arc) > 0 &&
                         MK(mk, MKGetAffineKindOfConic3)(conic) == 7 &&
                         MK(mk, MKClipConicSubset3)(arc, conic, clip) >= 0 &&
                         MK(mk, MKGetLengthOfConicArc3)(conic, arc, length) > 0 &&
                         MK(mk, MKGetRealDoubleValue)(length, &drawn) >= 0 && drawn == 0;
    if (length != nullptr) MK(mk, MKDestroyReal)(length);
    if (arc != nullptr) MK(mk, MKDestroyConicSubset3)(arc);
    if (conic != nullptr) MK(mk, MKDestroyConic3)(conic);
    return outside;
}

const DEWChar* prompt(const PickState& picks) {
    const int n = picks.count();
    if (n < 1 || n > 3) return nullptr;
    return n == 3 && isArcOutsideViewBox(picks) ? kOutsideBoxPrompt : kRow.countPrompts[n - 1];
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    if (DEIsA(other, DE_ID_CONIC3) == 1 || DEIsA(other, DE_ID_SUBCONIC3) == 1) {
        DESubconic3Info info{};
        if (DEProcessMessage(other, DE_ID_GET_SUBCONIC3_INFO, &info) < 0) return -1;
        if (info.conicType != 7 && info.conicType != 1) return 0;
    } else if (DEIsA(other, DE_ID_PLANE3) != 1) {
        return 0;
    }
    std::vector<sDEObject*> points;
    inputsOf(relation, kRow, kAllRoles, points);
    return belongsThroughCommonObjects(other, input(relation, DE_ID_OUT_SUBCONIC, 0, true), points, 2);
}

}  // namespace

bool register_circle_arc_by_three_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

// angle_by_circle_arc3: the angle of a circle arc, in degrees.
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "MeasureConstructions.h"

namespace de {

namespace {

using namespace construction;

// Serves as the fit test of the arc input, so that other subconics are turned down while picking.
bool isCircleArc(const PickState&, sDEObject* arc) {
    DESubconic3Info info{};
    return DEProcessMessage(arc, DE_ID_GET_SUBCONIC3_INFO, &info) == 1 && info.arcType == 1;
}

// The null tests come first, so neither the message nor the kernel call sees a missing arc or
// real. A failure at any step still goes through measured, as kRealUndefined.
Computed compute(ConstructionInputs& in) {
    sDEObject* arc = in.objects[0];
    auto* real = static_cast<sMKReal*>(handleOf(in.output));
    DESubconic3Info info{};
    const bool ok = arc != nullptr && real != nullptr && DEProcessMessage(arc, DE_ID_GET_SUBCONIC3_INFO, &info) >= 0 &&
                    MK(in.mk, MKGetAngleByCircleArc3)(info.conic, info.subset, 1, real) >= 1;
    return measured(in, ok ? kRealExists : kRealUndefined, {1, 0, 0});
}

// The label is anchored at the picked arc, the row's only input.
int place(Placement& placement) {
    return placeValueLabel(placement, placement.picks.byRole(0), u"angle_by_circle_arc_label_string");
}

// Declared ahead because kRow stores its address while its body reads kRow.
int belongsTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_ANGLE_BY_CIRCLE_ARC3);
    // The input is declared first, then the test is attached to what that call returns.
    r.input(DE_ID_IN_ARC, 1, InputKind::Subconic).fits = &isCircleArc;
    r.output(DE_ID_OUT_REAL, DE_ID_REAL);
    r.prompts(u"abca3_angle_by_x_string");
    r.descriptionKey = u"abca3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.computeIncomplete = true;
    r.place = &place;
    r.doesBelongTo = &belongsTo;
    r.messages = &angleMessages;
    return r;
}();

int belongsTo(sDEObject* relation, sDEObject* other) {
    return isSameMeasure(kRow, relation, other);
}

}  // namespace

bool register_angle_by_circle_arc3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

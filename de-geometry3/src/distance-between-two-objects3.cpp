// distance_between_two_objects3: the distance between two objects, which
// they compute themselves with the points where it is reached, and its
// dimension line.
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "MeasureConstructions.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Asks the first object for the distance to the second, then the second
// with the roles swapped, so that anchor0 always lies on the first: the
// last answer (above 0 measured, 0 infinite, below 0 not measured).
int measureBetween(sDEObject* first, sDEObject* second, sMKPoint3* anchor0, sMKPoint3* anchor1, sMKReal* real) {
    DEComputeDistance3Info asked{second, anchor0, anchor1, real};
    const int answer = DEProcessMessage(first, DE_ID_COMPUTE_DISTANCE3, &asked);
    if (answer >= 0) return answer;
    DEComputeDistance3Info swapped{first, anchor1, anchor0, real};
    return DEProcessMessage(second, DE_ID_COMPUTE_DISTANCE3, &swapped);
}

Computed compute(ConstructionInputs& in) {
    auto* real = static_cast<sMKReal*>(handleOf(in.output));
    ScratchPoint anchor0(in.mk), anchor1(in.mk);
    if (G3_FAILS(anchor0) || G3_FAILS(anchor1)) return Computed::Failed;
    const bool asked = in.objects[0] != nullptr && in.objects[1] != nullptr && real != nullptr;
    const int answer = asked ? measureBetween(in.objects[0], in.objects[1], anchor0.get(), anchor1.get(), real) : -1;
    const Computed result =
        measured(in, answer > 0 ? kRealExists : answer == 0 ? kRealInfinite : kRealUndefined, {0, 1, 0});
    DEDistanceMark3Info mark{};
    in.defined[1] = in.defined[0] && in.outputs[1] != nullptr && affinePoint(in.mk, anchor0.get(), mark.end0) &&
                    affinePoint(in.mk, anchor1.get(), mark.end1);
    if (in.defined[1]) DEProcessMessage(in.outputs[1], DE_ID_SET_DISTANCE_MARK3_INFO, &mark);
    return result;
}

// A candidate that is not a point stands for itself in its pick; the first
// measures distances, the second can be measured to from one of them.
bool measurablePicks(const PickState& picks) {
    const bool candidate = picks.count() == picks.pci->nInput;
    if (candidate && DEIsA(picks.last(), DE_ID_POINT3) != 1 && pickEntryObjectsDiffer(picks.pci)) return false;
    sDEObject* first = picks.objects[0];
    if (picks.count() == 1) return DEProcessMessage(first, DE_ID_QUERY_DISTANCE3_SOURCE, nullptr) == 1;
    sDEObject* second = picks.objects[1];
    return first != nullptr && second != nullptr &&
           (DEProcessMessage(first, DE_ID_QUERY_DISTANCE3_TARGET, second) == 1 ||
            DEProcessMessage(second, DE_ID_QUERY_DISTANCE3_TARGET, first) == 1);
}

int place(Placement& placement) {
    return placeValueLabel(placement, placement.outputs[1], u"distance_between_two_objects_label_string");
}

int messages(sDEObject*, int message, void* argument, DEMessageProc) {
    return answerTypeFacet(message, argument, u"distance3");
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3);
    r.input(DE_ID_IN_OBJECTS, 2, InputKind::Any);
    realAndMarkOutputs(r, DE_ID_OUT_DISTANCE_MARK, DE_ID_DISTANCE_MARK3);
    r.prompts(u"dbto3_distance_between_x_string", u"dbto3_and_x_string");
    r.descriptionKey = u"dbto3_description_string";
    r.acceptedEvents = 1921;
    r.pickTest = &measurablePicks;
    r.compute = &compute;
    r.computeIncomplete = true;
    r.place = &place;
    r.messages = &messages;
    return r;
}();

}  // namespace

bool register_distance_between_two_objects3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

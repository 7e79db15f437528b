// polynet_free_folding_from_polynet3: a solid's net hinged at its glued
// edges and opened by a folding state the user changes by dragging faces.
// Hovering a hinge shows its axis and circle, Shift-click lays it flat, a
// face drag folds every hinge alike (Shift: the grabbed hinge alone;
// Control: 15-degree steps); a drag on the fixed face goes to the source
// solid's own manipulator.
#include <ovxbase/DELabels.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <new>

#include "Construction.h"
#include "Folding.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

// Holds an unfolded solid as a folding context in the relation's data and lays a copy of the
// source net out by it. place fills the context once, and compute reads it on each run without
// changing it. Dragging and Shift-clicking write only to the context and then schedule a compute,
// so the output net follows from source and state together. The foldingState codec creates,
// copies, reads, writes and destroys the context. A drag keeps its own record in the manipulator's
// data slot, which it shares in turns with the source solid's manipulator.
constexpr double kPi = 3.14159265358979323846;
constexpr double kFirstFactor = 0.1;  // a new folding is nearly closed

// The relation's data block, whose size and field offset are registered in kRow. It owns the
// context: initContext creates it and releaseContext destroys it.
struct Rep {
    sMKNetFoldingContext3* context;
};

// The drag record kept from drag start to drag end.
struct FoldingDrag {
    // Picked once at drag start and reused for each move; foldByDrag stores the latest angle in
    // it. Its `picked` is null when only the delegate took the drag.
    FoldingHinge hinge;
    sDEObject* delegate;  // the relation that took the drag over
    void* delegateData;   // its own drag record
};

// Returns a reference to the pointer, so that initContext and releaseContext can assign the field
// itself.
sMKNetFoldingContext3*& contextOf(const ElementContext& c) {
    return static_cast<Rep*>(c.rep)->context;
}

int initContext(const ElementContext& c, void*) {
    contextOf(c) = MK(c.mk, MKCreateNetFoldingContext3)();
    return G3_FAILS(contextOf(c) != 0) ? -1 : 0;
}

void releaseContext(const ElementContext& c) {
    if (contextOf(c) != nullptr) {
        const int s = MK(c.mk, MKDestroyNetFoldingContext3)(contextOf(c));
        static_cast<void>(G3_FAILS(s >= 0));
    }
    // Cleared so that a second release finds null and destroys nothing.
    contextOf(c) = nullptr;
}

int copyContext(const ElementContext& c, const void* source) {
    // The source is the address of the other relation's field, hence the extra level of pointer.
    // Only the content goes over: this relation keeps its own context object, which must already
    // exist.
    auto* from = *static_cast<sMKNetFoldingContext3* const*>(source);
    if (from == nullptr || contextOf(c) == nullptr) return -1;
    return MK(c.mk, MKCopyNetFoldingContext3)(from, contextOf(c)) >= 0 ? 0 : -1;
}

int parseContext(const ElementContext& c, const DEWChar* text) {
    if (text == nullptr || contextOf(c) == nullptr) return 0;
    return MK(c.mk, MKParseNetFoldingContext3)(contextOf(c), text, nullptr) >= 0 ? 1 : 0;
}

int writeContext(const ElementContext& c, std::u16string& text) {
    if (contextOf(c) == nullptr) return -1;
    MKTextSink sink{&appendTextCallback, &text};
    return MK(c.mk, MKSerializeNetFoldingContext3)(contextOf(c), &sink) >= 0 ? 1 : -1;
}

// The entries are positional: init, release, copy, parse, write.
constexpr ElementCodec foldingState{&initContext, &releaseContext, &copyContext, &parseContext, &writeContext};

Rep* repOf(sDEObject* relation) {
    return static_cast<Rep*>(DEGetRep(relation, DE_ID_POLYNET_FREE_FOLDING_FROM_POLYNET3));
}

// A tetrahedron, a box or a convex solid.
bool isFoldable(const DEPolynet3Info& info) {
    // compute marks its own output as type 6, outside this range, so a folding is not accepted as
    // the source of another.
    return info.type >= 2 && info.type <= 4 && info.net != nullptr;
}

// Lays the copy of the source net out by the context: above 0 done, 0 the
// context does not fit the net, below 0 failed.
int layOut(const MKFunctionTable* mk, sMKNetFoldingContext3* context, sMKNet3* source, sMKNet3* output) {
    // The copy comes first because both later calls work on the output net in place; the source
    // net is only read.
    if (MK(mk, MKCopyNet3)(source, output) < 0 ||
        MK(mk, MKSetNetFoldingContextMappingFromFaceMapping3)(output, -1, context) < 1)
        return -1;
    // The answer is passed on unchanged, since repair treats 0 (rebuild and try again) differently
    // from a negative value.
    return MK(mk, MKOperateNetFoldingContext3)(context, output);
}

Computed compute(ConstructionInputs& in) {
    Rep* rep = static_cast<Rep*>(in.data());
    if (G3_FAILS(rep != 0) || G3_FAILS(rep->context != 0)) return Computed::Failed;
    DEPolynet3Info out{}, source{};
    // The output's record is fetched first because its net is the one layOut writes into; the same
    // record then goes back with only its type changed.
    if (DEProcessMessage(in.output, DE_ID_GET_POLYNET3_INFO, &out) < 1) return Computed::NoOutput;
    if (!getPolynet3Info(&source, in.objects[0]) || !isFoldable(source)) return Computed::Undefined;
    if (layOut(in.mk, rep->context, source.net, out.net) < 1) return Computed::Undefined;
    out.type = 6;
    return definedIf(DEProcessMessage(in.output, DE_ID_SET_POLYNET3_INFO, &out) >= 1);
}

bool isFoldableSolid(const PickState&, sDEObject* object) {
    DEPolynet3Info info{};
    return getPolynet3Info(&info, object) && isFoldable(info);
}

// Every hinge of the new folding starts at the first factor.
int place(Placement& placement) {
    // The context must exist already; this only fills it, so that the first compute has a state to
    // lay out.
    Rep* rep = repOf(placement.relation);
    DEPolynet3Info source{};
    if (G3_FAILS(rep != 0) || rep->context == nullptr || G3_FAILS(placement.picks.mk != 0)) return -1;
    if (getPolynet3Info(&source, placement.picks.objects[0]))
        MK(placement.picks.mk, MKGetNetFoldingContextFromFace3)(source.net, -1, kFirstFactor, rep->context);
    return 1;
}

// The context rebuilt from the source's reference face with the first
// hinge's factor (0.1 without hinges).
int reset(sDEObject* relation) {
    Rep* rep = repOf(relation);
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    DEPolynet3Info source{};
    if (rep == nullptr || rep->context == nullptr || mk == nullptr ||
        DEProcessMessage(input(relation, DE_ID_IN_POLYNET, 0, false), DE_ID_GET_POLYNET3_INFO, &source) < 0 ||
        source.net == nullptr)
        return -1;
    double factor = kFirstFactor;
    // The old factor has to be read before the next call overwrites the same context. On failure
    // it is set back to 0.1, whatever the call left in it.
    if (MK(mk, MKGetNetFoldingContextFirstFixedFace3)(rep->context, &factor) < 0) factor = kFirstFactor;
    return MK(mk, MKGetNetFoldingContextFromFace3)(source.net, -1, factor, rep->context) >= 1 ? 1 : -1;
}

// After a document is read: a state that no longer fits the source is
// rebuilt, and the folding computed again.
int repair(sDEObject* relation) {
    Rep* rep = repOf(relation);
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(rep != 0) || G3_FAILS(rep->context != 0) || G3_FAILS(mk != 0)) return -1;
    sDEObject* output = input(relation, DE_ID_OUT_POLYNET, 0, false);
    DEPolynet3Info out{}, source{};
    if (output == nullptr || DEProcessMessage(output, DE_ID_GET_POLYNET3_INFO, &out) < 1) return 0;
    bool fine = false;
    if (DEProcessMessage(input(relation, DE_ID_IN_POLYNET, 0, false), DE_ID_GET_POLYNET3_INFO, &source) >= 0 &&
        source.net != nullptr) {
        // A trial run on the real output net, only to learn whether the stored state fits.
        const int r = layOut(mk, rep->context, source.net, out.net);
        // Only an answer of 0 leads to a reset and a second trial here. If that succeeds, the
        // reset below is skipped; a negative first answer goes straight to it.
        fine = r > 0 || (r == 0 && reset(relation) == 1 && layOut(mk, rep->context, source.net, out.net) > 0);
    }
    if (!fine) reset(relation);
    // The trial does not set the output's type, so a full compute must follow even when the state
    // was fine.
    DEScheduleOperate(relation);
    return 1;
}

void scheduleFolding(const FoldingHinge& hinge) {
    // Schedules the relation found with the hinge, as that is the one whose context was changed.
    if (hinge.folding.relation != nullptr) DEScheduleOperate(hinge.folding.relation);
}

// The grabbed hinge takes the dragged angle; alone, or every hinge by the
// same fraction of its way to flat.
void foldByDrag(FoldingHinge& hinge, const DEPickList* picks, int flags) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    // A reference into the drag record, so the angle set here is still there at the next move.
    MKNetFoldingEdgeInfo& edge = hinge.edge;
    const bool alone = (flags & DE_EVENT_FLAG_SHIFT) != 0;
    const bool fine = (flags & DE_EVENT_FLAG_CONTROL) != 0;
    // Folding all hinges divides by pi minus the folded angle, which is nearly zero for a hinge
    // that is already flat in the solid. Moving one hinge alone needs no division and may go on.
    if (!alone && std::fabs(kPi - edge.foldedAngle) < 1e-5) return;
    // If the ray gives no angle, the last one is kept and applied again.
    if (computeHingeAngle(edge, picks->rayOrigin, picks->rayDirection))
        edge.currentAngle = snapFoldingAngle(edge.currentAngle, fine);
    // The fraction is 0 at the folded angle and 1 when flat. For a box edge folded at pi/2 and
    // dragged to 3pi/4 it is (pi/4) / (pi/2) = 0.5, so every hinge goes halfway to flat.
    if (alone)
        MK(mk, MKUpdateNetFoldingContextEdge3)(hinge.folding.net, &edge, hinge.folding.context);
    else
        MK(mk, MKUpdateNetFoldingContextGlobal3)(
            hinge.folding.net, (edge.currentAngle - edge.foldedAngle) / (kPi - edge.foldedAngle),
            hinge.folding.context);
    scheduleFolding(hinge);
}

// Answers 1 when the drag is taken, 0 when nothing was grabbed and -1 on failure. Only an answer
// of 1 leaves a record behind for manipulate to free.
int dragStart(sDEObject* relation, DEProcessManipulatorInputInfo* pmi, const DEPickList* picks) {
    sDEObject* output = input(relation, DE_ID_OUT_POLYNET, 0, false);
    if (output == nullptr) return 0;
    DEPolynet3Info out{};
    const int status = DEProcessMessage(output, DE_ID_GET_POLYNET3_INFO, &out);
    if (G3_FAILS(status > 0)) return -1;
    // The empty braces set the delegate to null, which the test at the end relies on.
    auto* drag = new (std::nothrow) FoldingDrag{};
    if (drag == nullptr) return -1;
    pickFoldingHinge(picks, drag->hinge);
    MKPickRay ray{};
    // Without a pick ray io[0] stays -1 and is compared as such with the hinge's face below.
    int io[2] = {-1, -1};
    if (pickRayOf(picks, ray) && MK(DEGetMathKernelInstance(), MKPickNetFaceElement3)(out.net, 1, &ray, io) == 1) {
        // A corner of the fixed face: the source solid's own manipulator may take the drag.
        sDEObject* owner = DEGetControllingRelation(input(relation, DE_ID_IN_POLYNET, 0, false));
        if (owner != nullptr) {
            // The slot is lent to the owner empty, so that it can store a record of its own. That
            // record moves to delegateData, and the old value returns whether or not the owner
            // accepts.
            void* own = pmi->manipulationData;
            pmi->manipulationData = nullptr;
            if (DEProcessMessage(owner, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi) > 0) {
                drag->delegate = owner;
                drag->delegateData = pmi->manipulationData;
            }
            pmi->manipulationData = own;
        }
    }
    // Both can hold at once, a delegate and a hinge; Shift then decides at each move which of them
    // gets it.
    if (drag->delegate != nullptr || (drag->hinge.picked != nullptr && drag->hinge.edge.face != io[0])) {
        pmi->manipulationData = drag;
        return 1;
    }
    // The record was never put into the slot, so it has to be freed here.
    delete drag;
    return 0;
}

// Sends the event to the delegate with its own record in place.
int toDelegate(FoldingDrag* drag, DEProcessManipulatorInputInfo* pmi) {
    pmi->manipulationData = drag->delegateData;
    const int answer = DEProcessMessage(drag->delegate, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    // Read back after the call because the delegate may have replaced its record. Our own record
    // then returns to the slot, where the next event looks for it.
    drag->delegateData = pmi->manipulationData;
    pmi->manipulationData = drag;
    return answer;
}

int manipulate(sDEObject* relation, DEProcessManipulatorInputInfo* pmi) {
    if (G3_FAILS(pmi != 0) || G3_FAILS(repOf(relation) != 0)) return -1;
    DEProcessInputEventInfo* event = pmi->event;
    const DEPickList* picks = event != nullptr ? event->picks : nullptr;
    if (picks == nullptr || !picks->hasRay) return 0;
    auto* drag = static_cast<FoldingDrag*>(pmi->manipulationData);
    switch (event->type) {
        case DE_EVENT_MOVE: {
            FoldingHinge hinge{};
            if (pickFoldingHinge(picks, hinge) == nullptr) return 0;
            createFoldingHints(pmi->owner, hinge.edge, pmi->feedbackAdder);
            event->cursor = 13;
            pmi->object = hinge.picked;
            pmi->helpString = DEGetStringIndex(u"arrow_hover_manipulation_string", 0);
            return 1;
        }
        case DE_EVENT_CLICK: {
            FoldingHinge hinge{};
            // A click without Shift is left unhandled, as is one that hits no hinge.
            if (pickFoldingHinge(picks, hinge) == nullptr || (event->flags & DE_EVENT_FLAG_SHIFT) == 0) return 0;
            hinge.edge.currentAngle = kPi;
            MK(DEGetMathKernelInstance(), MKUpdateNetFoldingContextEdge3)(hinge.folding.net, &hinge.edge,
                                                                          hinge.folding.context);
            scheduleFolding(hinge);
            return 1;
        }
        case DE_EVENT_DRAG_START:
            return dragStart(relation, pmi, picks);
        case DE_EVENT_DRAG_MOVE:
            if (drag == nullptr) return 0;
            // While Shift is held the delegate is passed over and the grabbed hinge folds alone;
            // with no hinge grabbed the move is unhandled.
            if ((event->flags & DE_EVENT_FLAG_SHIFT) == 0 && drag->delegate != nullptr) return toDelegate(drag, pmi);
            if (drag->hinge.picked == nullptr) return 0;
            foldByDrag(drag->hinge, picks, event->flags);
            pmi->object = drag->hinge.picked;
            event->cursor = 17;
            return 1;
        case DE_EVENT_DRAG_END:
            if (drag == nullptr) return 0;
            // The delegate hears of the end even with Shift held, so that it can finish its own
            // drag. This must come before the delete, because toDelegate uses the record and puts
            // it back into the slot.
            if (drag->delegate != nullptr) toDelegate(drag, pmi);
            pmi->object = drag->hinge.picked;
            event->cursor = 17;
            delete drag;
            // Cleared last, or the slot would still point to the deleted record.
            pmi->manipulationData = nullptr;
            return 1;
        default:
            return 0;
    }
}

int messages(sDEObject* relation, int message, void* argument, DEMessageProc) {
    switch (message) {
        case DE_ID_GET_FOLDING_CONTEXT: {
            Rep* rep = repOf(relation);
            // The caller gets the relation's own context, not a copy, and must not destroy it.
            if (argument == nullptr || G3_FAILS(rep != 0)) return -1;
            *static_cast<sMKNetFoldingContext3**>(argument) = rep->context;
            return 1;
        }
        case DE_ID_RESET_FOLDING_CONTEXT:
            return reset(relation);
        case DE_ID_COMPATIBILITY_REPAIR_FOLDING_CONTEXT:
            return repair(relation);
        case DE_ID_PROCESS_MANIPULATOR_INPUT:
            return manipulate(relation, static_cast<DEProcessManipulatorInputInfo*>(argument));
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return 1027;
        default:
            return kUnhandled;
    }
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POLYNET_FREE_FOLDING_FROM_POLYNET3);
    r.input(DE_ID_IN_POLYNET, 1, InputKind::Polynet).fits = &isFoldableSolid;
    r.output(DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    r.acceptedEvents = 1025;
    r.prompts(u"pfffp_net_of_x_string");
    r.place = &place;
    r.descriptionKey = u"pfffp_description_string";
    r.compute = &compute;
    r.roots = {0, 0, false, false};
    r.messages = &messages;
    r.dataSize(sizeof(Rep));
    // The offset tells the codec where the pointer lies in Rep; initContext and the others reach
    // it through the same struct.
    r.element(DE_ID_FOLDING_STATE, offsetof(Rep, context), sizeof(void*), foldingState);
    return r;
}();

}  // namespace

bool register_polynet_free_folding_from_polynet3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

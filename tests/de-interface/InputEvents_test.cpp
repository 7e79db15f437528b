// Input events of a document: event bits, the order in which receivers are
// asked, the synthesized drag end, feedback objects, the fast hover and the
// undo steps and dirty flag that result codes bring.
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DESettings.h>

#include <string>
#include <vector>

#include "Document.h"
#include "InterfaceFixture.h"

namespace inputevents_test {

namespace {

// A manipulator class whose objects log what they receive and answer as told.
constexpr int kProbeClass = 9100;

// All probes share this one record, which holds both what they are to do and what they received.
// They are told apart by the object stored with each event.
struct ProbeLog {
    std::vector<std::pair<sDEObject*, int>> events;  // receiver, event type
    // A probe is only handed events whose bits overlap this mask. 0x1 covers types 1 and 3; a test
    // that starts a drag with type 4 needs 0x2 as well.
    int mask = 0x1;
    int answer = 1;
    bool setTarget = false;
    bool startDrag = false;
    bool makeFeedback = false;
    int primitiveDimension = 0;
};

// A message procedure is a plain function without a user pointer, so it reaches its settings
// through this static. SetUp replaces the contents, so nothing carries over between tests.
ProbeLog& probeLog() {
    static ProbeLog log;
    return log;
}

int probeProc(sDEObject* object, int message, void* argument) {
    ProbeLog& log = probeLog();
    switch (message) {
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return log.mask;
        case DE_ID_GET_PRIMITIVE_DIMENSION:
            return log.primitiveDimension;
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            log.events.push_back({object, pmi->event->type});
            if (log.setTarget) pmi->object = object;
            // Leaving a non-null manipulationData after type 4 is what starts a drag; the document
            // then keeps the probe as its dragObject until type 6 clears it.
            if (pmi->event->type == 4 && log.startDrag) pmi->manipulationData = object;
            if (pmi->event->type == 6) pmi->manipulationData = nullptr;
            if (log.makeFeedback && pmi->feedbackAdder != nullptr) {
                // The hint belongs to the owner named in the event, and the adder's callback is
                // what tells the document that it is feedback.
                sDEObject* hint = DECreateObject(DE_ID_REAL, pmi->owner, nullptr);
                pmi->feedbackAdder->callback(pmi->feedbackAdder->user, hint);
            }
            return log.answer;
        }
        // Everything else goes to the base class procedure, so probes behave like ordinary
        // objects.
        default:
            return object_proc(object, message, argument);
    }
}

class InputEvents : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        probeLog() = ProbeLog{};
        ASSERT_GT(DERegisterClass(kProbeClass, DE_ID_OBJECT, 0, &probeProc), 0);
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        state = de::documentOf(document);
        ASSERT_EQ(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 1);
    }
    // The event is a member that lives through the whole test, and only these three fields are set
    // anew. The box, speed and cursor stay as the last call or the test left them.
    int send(int type, int flags = 0, int keyKind = -1) {
        event.type = type;
        event.flags = flags;
        event.keyKind = keyKind;
        return DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event);
    }
    sDEObject* probe() { return DECreateObject(kProbeClass, document, nullptr); }

    sDEObject* document = nullptr;
    de::Document* state = nullptr;
    DEProcessInputEventInfo event{};
};

TEST(EventBits, ByTypeFlagAndKey) {
    struct Case {
        int type, flags, keyKind, bits;
    };
    // Flag 2 moves the pointer bits up by three places: 0x1 becomes 0x8, 0x2 becomes 0x10 and 0x4
    // becomes 0x20. Keys have 0x40, and kinds 2 and 3 add the click bit, so kind 3 with flag 2
    // gives 0x40 + 0x8 = 0x48. Types without an entry, negative ones included, give 0.
    const Case cases[] = {
        {0, 0, -1, 0},       {1, 0, -1, 0x1},     {2, 2, -1, 0x8},        {3, 0, -1, 0x1},
        {4, 0, -1, 0x2},     {6, 2, -1, 0x10},    {7, 0, -1, 0x4},        {8, 2, -1, 0x20},
        {9, 0, 0, 0x40},     {9, 0, 1, 0x2040},   {9, 0, 2, 0x41},        {9, 2, 3, 0x48},
        {9, 0, -1, 0x40},    {10, 0, -1, 0x1000}, {11, 2, -1, 0x1000},    {12, 0, -1, 0},
        {13, 0, -1, 0},      {-4, 0, -1, 0},
    };
    for (const Case& c : cases) {
        DEProcessInputEventInfo e{};
        e.type = c.type;
        e.flags = c.flags;
        e.keyKind = c.keyKind;
        EXPECT_EQ(de::eventBits(e), c.bits) << c.type << " " << c.flags << " " << c.keyKind;
    }
}

TEST_F(InputEvents, CountsEventsAndReachesNoReceiverForCancel) {
    state->activeTool = probe();
    EXPECT_EQ(send(0), 0);
    EXPECT_EQ(event.eventCount, 1u);
    // Type 12 has no event bits, so no mask can match it, yet it is still counted.
    EXPECT_EQ(send(12), 0);
    EXPECT_EQ(event.eventCount, 2u);
    EXPECT_TRUE(probeLog().events.empty());
    // Backspace reaches a tool that takes clicks; a character does not.
    EXPECT_EQ(send(9, 0, 3), 1);
    EXPECT_EQ(probeLog().events.size(), 1u);
    // Kind 0 gives 0x40, which does not overlap the tool's mask 0x1; kind 3 above gave 0x41, which
    // does.
    EXPECT_EQ(send(9, 0, 0), 0);
    EXPECT_EQ(probeLog().events.size(), 1u);
}

TEST_F(InputEvents, ThePageIsAskedBeforeTheToolAndTheToolBeforeTheView) {
    sDEObject* tool = probe();
    sDEObject* pageLike = probe();
    state->activeTool = tool;
    DEBoxHierarchy* pageBox = DECreateBoxHierarchy(0, 0, 100, 100, pageLike, nullptr);
    event.box = pageBox;
    EXPECT_EQ(send(1), 1);
    // Both probes would take the event, but the first one to answer ends the search, so only one
    // entry is logged.
    ASSERT_EQ(probeLog().events.size(), 1u);
    EXPECT_EQ(probeLog().events[0].first, pageLike);
    // Over a view the active tool is asked first.
    sDEObject* view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
    DEBoxHierarchy* viewBox = DECreateBoxHierarchy(0, 0, 10, 10, view, nullptr);
    event.box = viewBox;
    EXPECT_EQ(send(1), 1);
    // The log still holds the page's event from before, hence back().
    EXPECT_EQ(probeLog().events.back().first, tool);
    // The click made the view active.
    EXPECT_EQ(DEGetAttributeElement(document, DE_ID_ACTIVE_VIEW, 0), view);
    // The event outlives the boxes, so its pointer is cleared before they are destroyed.
    event.box = nullptr;
    DEDestroyBoxHierarchy(pageBox);
    DEDestroyBoxHierarchy(viewBox);
}

TEST_F(InputEvents, ANewReceiverEndsTheDragOfThePreviousOne) {
    sDEObject* first = probe();
    sDEObject* second = probe();
    // Type 4 needs bit 0x2 and type 1 needs bit 0x1, and both probes must accept the click.
    probeLog().mask = 0x3;
    probeLog().startDrag = true;
    state->activeTool = first;
    EXPECT_EQ(send(4), 1);
    EXPECT_EQ(state->dragObject, first);
    state->activeTool = second;
    EXPECT_EQ(send(1), 1);
    // Two events were sent but three arrived: the document itself sent type 6 to the first tool
    // before it gave the click to the second.
    ASSERT_EQ(probeLog().events.size(), 3u);
    EXPECT_EQ(probeLog().events[1], std::make_pair(first, 6));
    EXPECT_EQ(probeLog().events[2], std::make_pair(second, 1));
    EXPECT_EQ(state->dragObject, nullptr);
    // A drag move for another receiver than the previous one is dropped.
    state->activeTool = first;
    EXPECT_EQ(send(5), 0);
    EXPECT_EQ(probeLog().events.size(), 3u);
}

TEST_F(InputEvents, FeedbackLastsOneEventAndAFastHoverAsksAgainIn200ms) {
    sDEObject* tool = probe();
    state->activeTool = tool;
    probeLog().makeFeedback = true;
    probeLog().setTarget = true;
    EXPECT_EQ(send(3), 1);
    ASSERT_EQ(state->temporaries.size(), 1u);
    sDEObject* hint = state->temporaries[0];
    EXPECT_EQ(DECheckObjectStateBits(hint, 0x610, 0x610), 1);
    // With setTarget the probe names itself as the object hit, and that object is highlighted.
    EXPECT_EQ(DECheckObjectStateBits(tool, DE_STATE_HIGHLIGHTED, DE_STATE_HIGHLIGHTED), 1);
    EXPECT_EQ(event.nextEventDelay, 0);
    EXPECT_EQ(event.cursor, 13);
    probeLog().makeFeedback = false;
    event.speedX = 3;
    event.speedY = 4;  // 5 > 4 cm/s
    event.cursor = 0;
    EXPECT_EQ(send(3), 1);
    // The probe adds no new hint this time, and the one from the previous event is already gone.
    EXPECT_TRUE(state->temporaries.empty());
    EXPECT_EQ(event.nextEventDelay, 200);
    // The speed is still 5, the length of (3, 4). A threshold of 6 puts it below the limit, so no
    // delay is asked for.
    DESettingsDoubleValueInfo threshold{u"app_settings/arrow_tool_mouse_speed_threshold", 6.0};
    DEProcessMessage(application, DE_ID_SET_SETTINGS_DOUBLE_VALUE, &threshold);
    EXPECT_EQ(send(3), 1);
    EXPECT_EQ(event.nextEventDelay, 0);
    probeLog().primitiveDimension = 3;
    EXPECT_EQ(send(3), 1);
    // For a target of dimension 3 the same speed of 5 brings the delay back, although the
    // threshold is still 6.
    EXPECT_EQ(event.nextEventDelay, 200);
}

TEST_F(InputEvents, ResultCodesRecordUndoAndDirty) {
    state->activeTool = probe();
    struct Case {
        int code, steps;
        bool dirty;
    };
    // Each code after a model change: 1 records nothing, 4 keeps the document clean.
    const Case cases[] = {{1, 0, false}, {4, 1, false}, {2, 1, true}};
    for (const Case& c : cases) {
        // The null argument clears the flag, so each case starts from a clean document.
        DEProcessMessage(document, DE_ID_SET_DOCUMENT_DIRTY, nullptr);
        DEOperateDocumentStackInfo size{1, 0};
        const int before = DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &size);
        // The change gives the undo stack something to record; the step count then depends on the
        // answer code alone.
        DECreateObject(DE_ID_REAL, document, nullptr);
        probeLog().answer = c.code;
        EXPECT_EQ(send(1), c.code);
        EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &size) - before, c.steps) << c.code;
        EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), c.dirty ? 1 : 0) << c.code;
        // Code 1 leaves its change unrecorded. Marking the state here keeps that change from being
        // counted in the next case.
        DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    }
    probeLog().answer = -3;
    // A negative answer is not passed on as it is: -3 comes back as -1.
    EXPECT_EQ(send(1), -1);
}

}  // namespace

}  // namespace inputevents_test

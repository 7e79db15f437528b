// The text tool and the free-expression tool over a text kit that records
// the editors it opens and closes: a label edited in place and erased goes
// with its relation, unreadable labels and missing texts are answered as
// such, a text view opens on its whole text in its background colour (also
// from the arrow tool); a free formula dropped into a view leaves no trace
// when cancelled and its five objects get ids in order when committed.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxbase/DETextKit.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DETools.h>
#include <ovxinterface/DEViews.h>

#include <map>
#include <string>
#include <vector>

#include "BaseObjects.h"
#include "Document.h"
#include "FakeTextKit.h"
#include "FigureBuilders.h"
#include "InterfaceFixture.h"
#include "PickEvents.h"
#include "ToolClicks.h"
#include "ToolSupport.h"

namespace texttools_test {

namespace {

// Replaces the text interface class with a recording one and runs the text tool, the
// free-expression tool and the arrow tool against it. A test acts through messages or input
// events; the tool then asks the kit for an editor, and editorKitProc writes the request into the
// one shared EditorLog, which also holds the answers and the typed text the test has prepared.
// Requests that do not concern editors go on to the fake kit. The order matters: refusals must be
// set before the event that opens an editor, and typed text before the event that ends it.
constexpr int kUnreadableLabel = 9611;
constexpr int kPickLabel = 20;

// What the editors were asked, and what the kit answers.
struct EditorLog {
    std::vector<DETkEditLabelInfo> labels;  // editors opened on labels
    std::vector<DETkEditTextInfo> texts;    // editors opened on texts
    // Copied out of the request, because the entry in texts keeps just the pointers to colour and
    // font, which need not outlive the message.
    unsigned char color[3] = {0, 0, 0};     // the colour of the last text editor
    std::u16string family;                  // the font family of the last text editor
    std::vector<bool> ends;                 // commit flags of the ends of open editors
    // Set when an editor is accepted and cleared when it ends; an end for another handle is not
    // recorded.
    sTKHandle* open = nullptr;              // the handle whose editor is open
    // Used up from the front: {0} refuses the first label editor and accepts the second, {0, 0}
    // refuses two in a row.
    std::vector<int> labelAnswers;          // answers to the next label editors, then 1
    // While this is false a commit still answers 1 but stores nothing, so the text stays as it
    // was.
    bool typed = false;                     // the editor's text is stored at a commit
    bool formula = false;                   // ... as the facet "expr" of the text's object
    std::u16string typing;
    // Filled when a text is created; storeTyped needs it to get from a handle to the object that
    // takes the formula.
    std::map<sTKHandle*, sDEObject*> owners;  // the object of each text
};

EditorLog& editorLog() {
    // A static, since the message procedures are plain functions with no pointer to the fixture.
    // It outlives a test, so registerBeforeGeometry has to reset it.
    static EditorLog log;
    return log;
}

// As the real kit stores a committed text: a label's own text as its
// markup, a formula anchor's text as the facet of the object it shows (the
// answer of the text's object to set_text_facet decides).
int storeTyped(sDEObject* object, sTKHandle* handle) {
    EditorLog& log = editorLog();
    if (!log.formula) {
        DETkParseTextInfo parse{handle, log.typing.c_str()};
        // Calls the fake kit directly with the text as markup. The answer is 1 for an empty text
        // too, so the tool must find out by itself that a label was erased.
        iftest::fakeTextInterfaceProc(object, DE_ID_TK_SET_LABEL_TEXT, &parse);
        return 1;
    }
    DESetTextFacetInfo facet{};
    facet.facet = u"expr";
    facet.text = log.typing.c_str();
    // The object decides here: if it does not accept the text, the commit as a whole answers 0.
    if (DEProcessMessage(log.owners[handle], DE_ID_SET_TEXT_FACET, &facet) != 1) return 0;
    // Accepted "2+3" gives 1, an accepted empty text gives 2, and a refused text has already left
    // with 0.
    return log.typing.empty() ? 2 : 1;  // an emptied text is told apart
}

int editorKitProc(sDEObject* object, int message, void* argument) {
    EditorLog& log = editorLog();
    switch (message) {
        case DE_ID_TK_CREATE_TEXT: {
            auto* info = static_cast<DETkCreateTextInfo*>(argument);
            const int answer = iftest::fakeTextInterfaceProc(object, message, argument);
            // The handle is read after the fake kit has dealt with the creation, so the map is
            // keyed by the handle as the kit leaves it.
            log.owners[info->handle] = info->object;
            return answer;
        }
        case DE_ID_TK_EDIT_LABEL: {
            auto* info = static_cast<DETkEditLabelInfo*>(argument);
            // Recorded before the answer is chosen, so refused attempts count too; the tests on
            // refused anchors rely on that.
            log.labels.push_back(*info);
            int answer = 1;
            if (!log.labelAnswers.empty()) {
                answer = log.labelAnswers.front();
                log.labelAnswers.erase(log.labelAnswers.begin());
            }
            // A refused editor must not become the open one, or a later end would be logged for an
            // editor that never opened.
            if (answer == 1) log.open = info->handle;
            return answer;
        }
        case DE_ID_TK_EDIT_TEXT: {
            auto* info = static_cast<DETkEditTextInfo*>(argument);
            log.texts.push_back(*info);
            // Without a colour in the request the previous one stays in the log, while the family
            // below is emptied when no font is given.
            if (info->color != nullptr) std::copy(info->color, info->color + 3, log.color);
            log.family = info->font != nullptr && info->font->family != nullptr ? info->font->family : u"";
            log.open = info->handle;
            return 1;
        }
        case DE_ID_TK_END_EDIT: {
            auto* info = static_cast<DETkEndEditInfo*>(argument);
            // Ending nothing, or a handle that is not the open one, answers 0 and adds no entry to
            // ends.
            if (info->handle == nullptr || info->handle != log.open) return 0;
            // Cleared before anything is stored, so a second end for the same handle finds no open
            // editor.
            log.open = nullptr;
            log.ends.push_back(info->commit);
            // A cancelled edit is logged as false and leaves without reaching storeTyped, whatever
            // text was prepared.
            if (!info->commit) return 0;
            return log.typed ? storeTyped(object, info->handle) : 1;
        }
        default:
            return iftest::fakeTextInterfaceProc(object, message, argument);
    }
}

int unreadableLabelProc(sDEObject* object, int message, void* argument) {
    // Only the reading of the label's own attribute values fails; every other message gets the
    // ordinary label's answer, so a refusal by the tool can be traced to this one.
    if (message == DE_ID_GET_GRAPHIC_ATTRIBUTES_LOCAL_VALUES) return -1;
    return DEGetClassMessageProc(DE_ID_GLABEL)(object, message, argument);
}

class TextToolsTest : public iftest::ToolClickTest {
protected:
    bool registerBeforeGeometry() override {
        // Starts each test with no open editor, no prepared answers and no typed text left from
        // the test before.
        editorLog() = EditorLog{};
        // The fake kit's texts, with this test's editors.
        iftest::FakeTextKitState& kit = iftest::fakeTextKit();
        // The kit's state holds its texts by raw pointer; they are freed first because the
        // assignment below drops the pointers.
        for (std::u16string* text : kit.texts) delete text;
        kit = iftest::FakeTextKitState{};
        return DERegisterClass(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT, 0, &editorKitProc) > 0;
    }
    void SetUp() override {
        iftest::ToolClickTest::SetUp();
        // Comes after the base set-up because the class builds on DE_ID_GLABEL, whose procedure it
        // also calls.
        ASSERT_GT(DERegisterClass(kUnreadableLabel, DE_ID_GLABEL, 0, &unreadableLabelProc), 0);
        view = viewBox.object;
        // The default tool the tools hand back to.
        arrow = DECreateObject(DE_ID_ARROW_TOOL, application, nullptr);
        // The default is reached through a reference named default_document_tool whose target is
        // the arrow tool, so the reference and the tool each need a name of their own.
        sDEObject* ref = DECreateObject(DE_ID_REF, application, nullptr);
        ASSERT_GT(DEAssignSpecificID(arrow, DEGetStringIndex(u"arrow_tool", 1)), 0);
        ASSERT_GT(DEAssignSpecificID(ref, DEGetStringIndex(u"default_document_tool", 1)), 0);
        ASSERT_GT(DESetAttribute(ref, DE_ID_TARGET, 1, &arrow), 0);
    }
    void TearDown() override {
        // The document must not keep pointing at a tool while the base class takes the objects
        // down. The check covers a set-up that stopped before the document was made.
        if (state != nullptr) state->activeTool = nullptr;
        iftest::ToolClickTest::TearDown();
    }

    // The tool belongs to the application and not to the document, so it appears neither among the
    // document's members nor in its undo steps. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    sDEObject* makeTool(int classId, const char16_t* name) {
        sDEObject* tool = DECreateObject(classId, application, nullptr);
        EXPECT_NE(tool, nullptr);
        EXPECT_GT(DEAssignSpecificID(tool, DEGetStringIndex(name, 1)), 0);
        return tool;
    }
    // The tool made the document's active tool.
    void use(sDEObject* tool) { EXPECT_EQ(DEProcessMessage(document, DE_ID_NOTIFY_TOOL_ACTIVATED, tool), 0); }

    int send(int type, DEPickInfo pick, int keyKind = -1) {
        return iftest::sendPickEvent(document, type, pick, 0, 0, keyKind, 0, &viewBox);
    }
    int key(int kind) { return iftest::sendPickEvent(document, iftest::kKeyEvent, {}, 0, 0, kind); }
    // facetValue is the character anchor under the pointer: 5 puts the cursor at anchor 5, while 0
    // means no character was hit.
    static DEPickInfo pickOf(sDEObject* label, int facetValue = 0) {
        DEPickInfo pick = iftest::pickOfNothing();
        pick.kind = kPickLabel;
        pick.object = label;
        pick.facetValue = facetValue;
        return pick;
    }
    // A click at (boxX, boxY) in the view's box, picking nothing.
    int clickAt(int boxX, int boxY) {
        // The event is built by hand because the position in the box matters here. The ray does
        // not follow that position: it starts at (0, 0, 10) and goes straight down. The pick list
        // points at locals, which is enough as the message is handled before the function returns.
        DEPickInfo nothing = iftest::pickOfNothing();
        DEPickList picks{};
        picks.count = picks.capacity = 1;
        picks.items = &nothing;
        picks.hasRay = true;
        picks.rayOrigin[2] = 10;
        picks.rayDirection[2] = -1;
        DEProcessInputEventInfo event{};
        event.type = DE_EVENT_CLICK;
        event.keyKind = -1;
        event.box = &viewBox;
        event.boxX = boxX;
        event.boxY = boxY;
        event.pixelSize = 0.01;
        event.picks = &picks;
        return DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event);
    }
    std::vector<sDEObject*> selection() { return de::documentSetMembers(document, 1); }
    // The five objects of the free formula whose label is label: expression,
    // instance, real, label relation, label.
    static std::vector<sDEObject*> formulaObjects(sDEObject* label) {
        // Walks back from the label: its relation names the expression as target, the instance is
        // found among the observers of the expression's value, and the real is the instance's
        // output. The tests depend on the order of the result, such as objects[2] for the real.
        sDEObject* relation = DEGetControllingRelation(label);
        sDEObject* expression = DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0);
        std::vector<sDEObject*> instances;
        DEObjectEnumerator collect{[](void* user, void* item) {
                                       static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                           static_cast<sDEObject*>(item));
                                   },
                                   &instances};
        DEGetMatchingObservers(expression, DE_EVENT_VALUE_CHANGED, DE_ID_EXPRESSION_INSTANCE, &collect);
        // With no observer found this is null, which the checks on the collected objects would
        // report.
        sDEObject* instance = instances.empty() ? nullptr : instances.front();
        sDEObject* real = DEGetAttributeElement(instance, DE_ID_OUT_REAL, 0);
        return {expression, instance, real, relation, label};
    }
    // How many objects of the classes a free formula makes the document holds.
    std::vector<std::size_t> formulaCounts() {
        // The order of the classes fixes the indexes: before[4] is the number of labels. Comparing
        // whole vectors shows that none of the five kinds was left behind.
        std::vector<std::size_t> counts;
        for (int classId : {DE_ID_EXPRESSION, DE_ID_EXPRESSION_INSTANCE, DE_ID_REAL, DE_ID_FREE_LABEL, DE_ID_GLABEL})
            counts.push_back(members(classId).size());
        return counts;
    }
    static bool alive(const std::vector<sDEObject*>& among, sDEObject* object) {
        // Compares pointers without following them, so it may be asked about an object that has
        // already been destroyed.
        return std::find(among.begin(), among.end(), object) != among.end();
    }
    // A text view showing a text, with a red background.
    sDEObject* textView() {
        sDEObject* tview = DECreateObject(DE_ID_TVIEW, document, nullptr);
        sDEObject* text = DECreateObject(DE_ID_TEXT, document, nullptr);
        DESetAttribute(tview, DE_ID_IN_TEXT, 1, &text);
        // Three different components, so channels passed in the wrong order would show in the
        // logged colour.
        sDEObject* red = ovxtest::makeColor(document, 200, 10, 20);
        DESetAttribute(tview, DE_ID_BACKGROUND_COLOR, 1, &red);
        char16_t family[] = u"Serif";
        DEFontInfo font{family, 12, 0};
        DEProcessMessage(tview, DE_ID_SET_DEFAULT_FONT, &font);
        return tview;
    }

    sDEObject* view = nullptr;
    sDEObject* arrow = nullptr;
};

TEST_F(TextToolsTest, AnErasedLabelGoesWithItsRelationAndAnEditedOneStays) {
    sDEObject* tool = makeTool(DE_ID_TEXT_TOOL, u"text_tool");
    EXPECT_EQ(DECheckObjectStateBits(tool, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE), 1);
    sDEObject* point = iftest::freePoint(document, 1, 2, 3);
    // Each round makes a label and a relation of its own; "P" must keep both and the empty text
    // must remove both.
    for (const char16_t* typed : {u"P", u""}) {
        sDEObject* label = iftest::labelOf(document, point, u"A");
        sDEObject* relation = DEGetControllingRelation(label);
        // Closes the making of the label as a state of its own, so that the edit below adds
        // exactly one undo step.
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
        use(tool);
        DEOpenTextEditorInfo open{view, 3, label, 10, 20};
        ASSERT_EQ(DEProcessMessage(tool, DE_ID_OPEN_TEXT_EDITOR, &open), 1);
        ASSERT_FALSE(editorLog().labels.empty());
        EXPECT_EQ(editorLog().labels.back().anchor, 3);
        EXPECT_EQ(editorLog().labels.back().x, 10);
        EXPECT_EQ(editorLog().labels.back().y, 20);
        DEObjectResultInfo target{nullptr};
        EXPECT_EQ(DEProcessMessage(tool, DE_ID_GET_TEXT_EDITOR_TARGET, &target), 1);
        EXPECT_EQ(target.object, label);

        // The kit looks at these only when the edit ends, so setting them after the editor has
        // opened is early enough.
        editorLog().typed = true;
        editorLog().typing = typed;
        const int steps = undoSteps();
        // Leaving the tool commits the edit: 1 says that one was ended, and the repeated message
        // further down answers 0 because none is left.
        EXPECT_EQ(DEProcessMessage(tool, DE_ID_NOTIFY_TOOL_DEACTIVATED, nullptr), 1);
        EXPECT_EQ(editorLog().ends.back(), true);
        EXPECT_EQ(undoSteps(), steps + 1);
        const bool erased = std::u16string(typed).empty();
        EXPECT_EQ(alive(members(DE_ID_GLABEL), label), !erased);
        EXPECT_EQ(alive(members(DE_ID_LABEL_RELATION), relation), !erased);
        if (!erased) {
            EXPECT_EQ(iftest::markupOf(label), u"P");
        }
        // Nothing is edited any more.
        EXPECT_EQ(DEProcessMessage(tool, DE_ID_NOTIFY_TOOL_DEACTIVATED, nullptr), 0);
        // target still holds the label from the first query, so a null here proves that the tool
        // wrote the field.
        EXPECT_EQ(DEProcessMessage(tool, DE_ID_GET_TEXT_EDITOR_TARGET, &target), 1);
        EXPECT_EQ(target.object, nullptr);
    }
}

TEST_F(TextToolsTest, OpeningAnswersForUnreadableLabelsMissingTextsAndRefusedCursors) {
    sDEObject* tool = makeTool(DE_ID_TEXT_TOOL, u"text_tool");
    sDEObject* unreadable = DECreateObject(kUnreadableLabel, document, nullptr);
    sDEObject* point = iftest::freePoint(document, 0, 0, 0);
    sDEObject* label = iftest::labelOf(document, point, u"A");
    sDEObject* empty = DECreateObject(DE_ID_TVIEW, document, nullptr);
    struct Case {
        const char* what;
        DEOpenTextEditorInfo info;
        // Requests that name nothing editable answer -1; a text view that merely has no text
        // answers 0.
        int answer;
    } cases[] = {
        {"unreadable label", {view, 0, unreadable, 0, 0}, -1},
        {"no label on a 3D view", {view, 0, nullptr, 0, 0}, -1},
        {"no target", {nullptr, -1, nullptr, 0, 0}, -1},
        {"text view without text", {empty, -1, nullptr, 0, 0}, 0},
    };
    for (Case& c : cases) {
        EXPECT_EQ(DEProcessMessage(tool, DE_ID_OPEN_TEXT_EDITOR, &c.info), c.answer) << c.what;
        DEObjectResultInfo target{nullptr};
        DEProcessMessage(tool, DE_ID_GET_TEXT_EDITOR_TARGET, &target);
        EXPECT_EQ(target.object, nullptr) << c.what;
    }
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_OPEN_TEXT_EDITOR, nullptr), -1);
    // None of the requests above may have reached the kit, not even as a refused attempt.
    EXPECT_TRUE(editorLog().labels.empty());
    EXPECT_TRUE(editorLog().texts.empty());

    // An anchor the kit refuses is tried again at the end of the label.
    editorLog().labelAnswers = {0};
    DEOpenTextEditorInfo open{view, 7, label, 0, 0};
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_OPEN_TEXT_EDITOR, &open), 1);
    ASSERT_EQ(editorLog().labels.size(), 2u);
    EXPECT_EQ(editorLog().labels[0].anchor, 7);
    EXPECT_EQ(editorLog().labels[1].anchor, -2);
    // Refused both times, the edit is given up.
    DEProcessMessage(tool, DE_ID_NOTIFY_TOOL_DEACTIVATED, nullptr);
    editorLog().labelAnswers = {0, 0};
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_OPEN_TEXT_EDITOR, &open), 0);
    // Starts out as the label, so that the null expected below must come from the tool.
    DEObjectResultInfo target{label};
    DEProcessMessage(tool, DE_ID_GET_TEXT_EDITOR_TARGET, &target);
    EXPECT_EQ(target.object, nullptr);
}

TEST_F(TextToolsTest, ATextViewOpensItsTextInItsBackgroundColourAndTheKitTakesOnlyAnchorsOrTheWhole) {
    sDEObject* tool = makeTool(DE_ID_TEXT_TOOL, u"text_tool");
    sDEObject* tview = textView();
    sDEObject* text = DEGetAttributeElement(tview, DE_ID_IN_TEXT, 0);
    // Pairs of the cursor asked for and the one the kit must receive: -1, -2 and -7 all become -1,
    // the whole text, while the anchor 4 is passed on unchanged.
    const int cursors[][2] = {{-1, -1}, {-2, -1}, {-7, -1}, {4, 4}};
    for (const auto& cursor : cursors) {
        DEOpenTextEditorInfo open{tview, cursor[0], nullptr, 0, 0};
        ASSERT_EQ(DEProcessMessage(tool, DE_ID_OPEN_TEXT_EDITOR, &open), 1);
        EXPECT_EQ(editorLog().texts.back().qvid, cursor[1]) << cursor[0];
        EXPECT_EQ(editorLog().texts.back().view, tview);
        EXPECT_EQ(editorLog().texts.back().handle, de::getTextHandle(text));
        DEObjectResultInfo target{nullptr};
        DEProcessMessage(tool, DE_ID_GET_TEXT_EDITOR_TARGET, &target);
        EXPECT_EQ(target.object, text);
        // Ends the edit in each round, so every cursor is tried on a fresh opening.
        EXPECT_EQ(DEProcessMessage(tool, DE_ID_NOTIFY_TOOL_DEACTIVATED, nullptr), 1);
    }
    EXPECT_EQ(editorLog().color[0], 200);
    EXPECT_EQ(editorLog().color[1], 10);
    EXPECT_EQ(editorLog().color[2], 20);
    EXPECT_EQ(editorLog().family, u"Serif");
}

TEST_F(TextToolsTest, TheArrowToolOpensATextViewOnItsWholeText) {
    sDEObject* tool = makeTool(DE_ID_TEXT_TOOL, u"text_tool");
    sDEObject* tview = textView();
    use(arrow);
    DEBoxHierarchy box = viewBox;
    // Only a copy of the box is pointed at the text view; the pick list stays empty, so the box
    // alone tells the arrow tool what was clicked.
    box.object = tview;
    DEPickList picks{};
    DEProcessInputEventInfo event{};
    event.type = DE_EVENT_CLICK;
    event.box = &box;
    event.keyKind = -1;
    event.picks = &picks;
    DEProcessManipulatorInputInfo pmi{&event, nullptr, document, nullptr, 0, nullptr, 0, 0};
    EXPECT_EQ(DEProcessMessage(arrow, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi), 1);
    // The click also changes the active tool: the arrow tool hands over to the text tool, which
    // then holds the edit.
    EXPECT_EQ(state->activeTool, tool);
    ASSERT_EQ(editorLog().texts.size(), 1u);
    EXPECT_EQ(editorLog().texts.back().qvid, -1);
    EXPECT_EQ(editorLog().color[0], 200);
    EXPECT_EQ(editorLog().color[2], 20);
}

TEST_F(TextToolsTest, AClickOnTheEditedLabelMovesTheCursorAndElsewhereOrAKeyEndsTheEdit) {
    sDEObject* tool = makeTool(DE_ID_TEXT_TOOL, u"text_tool");
    sDEObject* point = iftest::freePoint(document, 0, 0, 0);
    sDEObject* label = iftest::labelOf(document, point, u"A");
    use(tool);
    DEOpenTextEditorInfo open{view, -2, label, 0, 0};
    ASSERT_EQ(DEProcessMessage(tool, DE_ID_OPEN_TEXT_EDITOR, &open), 1);
    // A click on the label being edited asks the kit for an editor again with the new anchor,
    // hence the second entry in labels.
    EXPECT_EQ(send(DE_EVENT_CLICK, pickOf(label, 5)), 1);
    ASSERT_EQ(editorLog().labels.size(), 2u);
    EXPECT_EQ(editorLog().labels.back().anchor, 5);
    EXPECT_EQ(editorLog().labels.back().view, view);
    // A pick on no character puts the cursor at the end.
    EXPECT_EQ(send(DE_EVENT_CLICK, pickOf(label, 0)), 1);
    EXPECT_EQ(editorLog().labels.back().anchor, -2);
    DEObjectResultInfo target{nullptr};
    DEProcessMessage(tool, DE_ID_GET_TEXT_EDITOR_TARGET, &target);
    EXPECT_EQ(target.object, label);
    // The pointer over the label is a text cursor.
    DEPickInfo over = pickOf(label);
    DEPickList picks{};
    picks.count = picks.capacity = 1;
    picks.items = &over;
    DEProcessInputEventInfo move{};
    move.type = DE_EVENT_MOVE;
    move.box = &viewBox;
    move.keyKind = -1;
    move.picks = &picks;
    DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &move);
    // The tool answers through the event itself: the cursor field, zero when sent, comes back as
    // 4.
    EXPECT_EQ(move.cursor, 4);

    // A click elsewhere ends the edit; so do Return and Escape.
    const std::size_t ends = editorLog().ends.size();
    EXPECT_EQ(send(DE_EVENT_CLICK, iftest::pickOfNothing()), 1);
    EXPECT_EQ(editorLog().ends.size(), ends + 1);
    for (int kind : {DE_KEY_RETURN, DE_KEY_ESCAPE}) {
        // Opened again in each round, because the click or key before it has ended the edit.
        ASSERT_EQ(DEProcessMessage(tool, DE_ID_OPEN_TEXT_EDITOR, &open), 1);
        const std::size_t before = editorLog().ends.size();
        EXPECT_EQ(key(kind), 1);
        EXPECT_EQ(editorLog().ends.size(), before + 1) << kind;
        DEProcessMessage(tool, DE_ID_GET_TEXT_EDITOR_TARGET, &target);
        EXPECT_EQ(target.object, nullptr);
    }
}

TEST_F(TextToolsTest, ObjectsDestroyedMidEditAreForgotten) {
    sDEObject* text = makeTool(DE_ID_TEXT_TOOL, u"text_tool");
    sDEObject* point = iftest::freePoint(document, 0, 0, 0);
    sDEObject* label = iftest::labelOf(document, point, u"A");
    DEOpenTextEditorInfo open{view, -2, label, 0, 0};
    ASSERT_EQ(DEProcessMessage(text, DE_ID_OPEN_TEXT_EDITOR, &open), 1);
    DEDestroyObject(label);
    // Starts as the view, so the null below shows that the tool dropped the destroyed label and
    // did not just leave the field alone.
    DEObjectResultInfo target{view};
    EXPECT_EQ(DEProcessMessage(text, DE_ID_GET_TEXT_EDITOR_TARGET, &target), 1);
    EXPECT_EQ(target.object, nullptr);
    // With its label gone the tool has no edit to end, so it answers 0 and does not commit.
    EXPECT_EQ(DEProcessMessage(text, DE_ID_NOTIFY_TOOL_DEACTIVATED, nullptr), 0);

    // A formula whose label goes while it is typed: the rest goes at Escape.
    sDEObject* free = makeTool(DE_ID_FREE_EXPRESSION_TOOL, u"free_expression_tool");
    use(free);
    const std::vector<std::size_t> before = formulaCounts();
    ASSERT_EQ(clickAt(100, 100), 1);
    // The newest label is the last member, so back() is the one the click has just made.
    sDEObject* formulaLabel = members(DE_ID_GLABEL).back();
    DEDestroyObject(formulaLabel);
    // The label was destroyed by the test; Escape has to remove the other four objects, and the
    // counts over all five classes confirm it.
    EXPECT_EQ(key(DE_KEY_ESCAPE), 1);
    EXPECT_EQ(formulaCounts(), before);
}

TEST_F(TextToolsTest, AFreeFormulaDroppedInTheViewLeavesNoTraceWhenCancelled) {
    sDEObject* tool = makeTool(DE_ID_FREE_EXPRESSION_TOOL, u"free_expression_tool");
    EXPECT_EQ(DECheckObjectStateBits(tool, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE), 1);
    const std::vector<std::size_t> before = formulaCounts();
    const int steps = undoSteps();
    enum { kEscape, kOtherTool };
    // Both ways of giving up must end the same: editor ended without commit, counts and undo steps
    // as before, nothing selected.
    for (int cancel : {kEscape, kOtherTool}) {
        use(tool);
        EXPECT_EQ(clickAt(300, 50), 1);
        const std::vector<sDEObject*> labels = members(DE_ID_GLABEL);
        ASSERT_EQ(labels.size(), before[4] + 1);
        sDEObject* label = labels.back();
        EXPECT_EQ(selection(), std::vector<sDEObject*>{label});
        // The label holds no formula text, only a reference to the expr facet of its first object;
        // what is typed belongs to the expression.
        EXPECT_EQ(iftest::markupOf(label), u"<zkobject index=0 facet=expr></zkobject>");
        // A view without lens cannot place the pointer: the label starts at
        // its centre (placement under the pointer: PinnedLabelPlacement).
        DELabelOffsetInfo offset{-1, -1};
        DEProcessMessage(label, DE_ID_GET_LABEL_OFFSET, &offset);
        EXPECT_DOUBLE_EQ(offset.dx, 0.0);
        EXPECT_DOUBLE_EQ(offset.dy, 0.0);
        ASSERT_FALSE(editorLog().labels.empty());
        EXPECT_EQ(editorLog().labels.back().handle, de::getTextHandle(label));
        EXPECT_EQ(editorLog().labels.back().view, view);
        EXPECT_EQ(editorLog().labels.back().anchor, 1) << "the formula, the label's first anchor";
        // Until the commit the five objects are provisional: kept out of serialization and without
        // an id.
        for (sDEObject* object : formulaObjects(label)) {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(DECheckObjectStateBits(object, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE), 1);
            EXPECT_EQ(DEGetID(object), 0);
        }
        if (cancel == kEscape) {
            EXPECT_EQ(key(DE_KEY_ESCAPE), 1);
        } else {
            use(arrow);
        }
        EXPECT_EQ(editorLog().ends.back(), false);
        EXPECT_EQ(formulaCounts(), before) << cancel;
        EXPECT_TRUE(selection().empty());
        EXPECT_EQ(undoSteps(), steps);
    }
}

TEST_F(TextToolsTest, ACommittedFreeFormulaIdsItsObjectsInOrderInOneUndoStep) {
    sDEObject* tool = makeTool(DE_ID_FREE_EXPRESSION_TOOL, u"free_expression_tool");
    enum { kReturn, kClick };
    for (int commit : {kReturn, kClick}) {
        use(tool);
        // Taken anew in each round, just before the click that places the formula.
        const std::vector<std::size_t> before = formulaCounts();
        const int steps = undoSteps();
        EXPECT_EQ(clickAt(200, 150), 1);
        sDEObject* label = members(DE_ID_GLABEL).back();
        // Collected while the formula is still open, so the checks after the commit look at the
        // very same five objects.
        const std::vector<sDEObject*> objects = formulaObjects(label);
        if (commit == kReturn) {
            EXPECT_EQ(key(DE_KEY_RETURN), 1);
        } else {
            // A click elsewhere while a formula is open commits it; it does not drop a second one,
            // as the single undo step shows.
            EXPECT_EQ(clickAt(10, 10), 1);
        }
        EXPECT_EQ(editorLog().ends.back(), true);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_TRUE(selection().empty());
        // Local ids count down as they are given.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // Mask and expected value differ here: the bit must now be clear, where the cancelled
            // case expects it set.
            EXPECT_EQ(DECheckObjectStateBits(objects[i], DE_STATE_NO_SERIALIZE, 0), 1) << i;
            EXPECT_NE(DEGetID(objects[i]), 0) << i;
            if (i > 0) {
                // In the order expression, instance, real, relation, label each id is lower than
                // the one before, so the expression has the highest and the label the lowest.
                EXPECT_LT(DEGetID(objects[i]), DEGetID(objects[i - 1])) << i;
            }
        }
        DEOperateDocumentStackInfo undo{1, 1};
        ASSERT_EQ(DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo), 1);
        // One undo takes back all five objects together; a formula split over several steps would
        // leave some of them.
        EXPECT_EQ(formulaCounts(), before) << commit;
    }
}

// The editor's text, committed, is the formula: the expression takes it
// when it parses and the real its value, all in one undo step; a formula
// the parser refuses, or none, leaves nothing behind.
TEST_F(TextToolsTest, ATypedFormulaIsCommittedOnlyWhenItParses) {
    sDEObject* tool = makeTool(DE_ID_FREE_EXPRESSION_TOOL, u"free_expression_tool");
    const struct {
        const char16_t* typed;
        bool kept;
        double value;
    } cases[] = {{u"2+3", true, 5}, {u"sqrt(16)", true, 4}, {u"2*(", false, 0}, {u"", false, 0}};
    for (const auto& c : cases) {
        // A narrow copy for the failure messages; copying character by character is enough because
        // the formulas are plain ASCII.
        const std::string what(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
        use(tool);
        const std::vector<std::size_t> before = formulaCounts();
        const int steps = undoSteps();
        ASSERT_EQ(clickAt(200, 150), 1);
        const std::vector<sDEObject*> objects = formulaObjects(members(DE_ID_GLABEL).back());
        // Both flags are needed: typed makes the commit store the text, and formula sends it to
        // the expr facet instead of the label's markup.
        editorLog().typed = editorLog().formula = true;
        editorLog().typing = c.typed;
        // The key is answered with 1 for refused formulas as well; whether the formula was kept
        // shows only in the counts and undo steps.
        EXPECT_EQ(key(DE_KEY_RETURN), 1) << what;
        // Runs pending tasks first, so that values and counts are checked in their settled state.
        DEProcessTasks(0);
        EXPECT_TRUE(selection().empty()) << what;
        if (!c.kept) {
            EXPECT_EQ(formulaCounts(), before) << what;
            EXPECT_EQ(undoSteps(), steps) << what;
            continue;
        }
        EXPECT_EQ(undoSteps(), steps + 1) << what;
        std::u16string formula;
        de::appendTextFacet(objects[0], u"expr", formula);
        // The facet comes back as markup, so the typed text is looked for between two tags, as in
        // >2+3<.
        EXPECT_NE(formula.find(std::u16string(u">") + c.typed + u"<"), std::u16string::npos) << what;
        double value = 0;
        EXPECT_EQ(DEProcessMessage(objects[2], DE_ID_GET_REAL_DOUBLE_VALUE, &value), 1) << what;
        EXPECT_DOUBLE_EQ(value, c.value) << what;
        for (sDEObject* object : objects) EXPECT_NE(DEGetID(object), 0) << what;
        // The label still holds just the reference, which shows that the typed text went to the
        // expression and not into the label.
        EXPECT_EQ(iftest::markupOf(objects[4]), u"<zkobject index=0 facet=expr></zkobject>") << what;
    }
}

// When the kit cannot open the editor, nothing could be typed: the formula
// goes at once and the next click places a new one.
TEST_F(TextToolsTest, AFormulaWhoseEditorDoesNotOpenGoesAtOnce) {
    sDEObject* tool = makeTool(DE_ID_FREE_EXPRESSION_TOOL, u"free_expression_tool");
    use(tool);
    const std::vector<std::size_t> before = formulaCounts();
    // A single refusal is enough: a second attempt would get the default 1 and the formula would
    // stay. So the anchor is not tried again here, unlike with the text tool.
    editorLog().labelAnswers = {0};
    EXPECT_EQ(clickAt(200, 150), 1);
    EXPECT_EQ(formulaCounts(), before);
    EXPECT_TRUE(selection().empty());
    // The list of answers is used up, so this editor opens and the formula stays until Escape.
    EXPECT_EQ(clickAt(200, 150), 1);
    EXPECT_EQ(members(DE_ID_GLABEL).size(), before[4] + 1);
    EXPECT_EQ(key(DE_KEY_ESCAPE), 1);
    EXPECT_EQ(formulaCounts(), before);
}

}  // namespace

}  // namespace texttools_test

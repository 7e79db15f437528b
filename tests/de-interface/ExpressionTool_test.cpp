// The expression tool through the document's input path: clicked numbers
// become letters of the formula, the palette is told the text and the value,
// Return makes the computed number and its label in one undo step, a double
// click on a result edits its formula.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DETools.h>

#include <string>
#include <utility>
#include <vector>

#include "Document.h"
#include "ExpressionPaletteStandIn.h"
#include "FakeTextKit.h"
#include "FigureBuilders.h"
#include "InterfaceFixture.h"
#include "InterfaceSupport.h"
#include "PickEvents.h"

namespace expressiontool_test {

namespace {

constexpr int kToolHolderClass = 9501;
constexpr int kPaletteClass = 9502;
constexpr int kDragDataClass = 9503;
constexpr int kPickObjectItself = 1;
constexpr int kPickLabel = 20;

using iftest::holderProc;
using iftest::palette;
using iftest::paletteProc;
using iftest::paletteRecord;
using iftest::PaletteRecord;

// Data dragged over a view: the object-id format's text.
const char*& dragText() {
    // The pointer is borrowed: the string behind it must live until the drag that reads it is
    // over. Null means that no data is offered.
    static const char* text = nullptr;
    return text;
}

// Answers 1 with the text for the object-id format alone, and 0 for another format or while no
// text is set. Other messages go on to object_proc, so the object otherwise behaves as a plain
// one.
int dragDataProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_GET_CLIPBOARD_DATA) {
        auto* data = static_cast<DEClipboardData*>(argument);
        if (data->format != DE_CLIPBOARD_INTEROBJ || dragText() == nullptr) return 0;
        data->data = dragText();
        return 1;
    }
    return object_proc(object, message, argument);
}


class ExpressionToolTest : public iftest::InterfaceTest {
protected:
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        // The record is static, so the counts and text of the test before would otherwise still be
        // in it.
        paletteRecord() = PaletteRecord{};
        // The three classes must be registered before the objects of these classes are created
        // further down. A failed ASSERT leaves SetUp at once, and TearDown still runs, which is
        // why it tests its pointers for null.
        ASSERT_GT(DERegisterClass(kToolHolderClass, DE_ID_OBJECT, 0, &holderProc), 0);
        ASSERT_GT(DERegisterClass(kPaletteClass, DE_ID_OBJECT, 0, &paletteProc), 0);
        ASSERT_GT(DERegisterClass(kDragDataClass, DE_ID_OBJECT, 0, &dragDataProc), 0);
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        state = de::documentOf(document);
        ASSERT_NE(DECreateObject(DE_ID_PAGE, document, nullptr), nullptr);
        view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
        ASSERT_NE(view, nullptr);
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
        // The box is 400 by 300 pixels, so its centre is at (200, 150); the drop test measures its
        // pointer position from there.
        viewBox.object = view;
        viewBox.width = 400;
        viewBox.height = 300;
        // holderProc hands out whatever palette() holds at that moment, so the palette is made
        // before the tool that asks for it.
        palette() = DECreateObject(kPaletteClass, application, nullptr);
        holder = DECreateObject(kToolHolderClass, application, nullptr);
        tool = DECreateObject(DE_ID_EXPRESSION_TOOL, holder, nullptr);
        ASSERT_NE(tool, nullptr);
        // The document state keeps a plain pointer to the tool, so whoever destroys the tool has
        // to clear it here as well.
        state->activeTool = tool;
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
    }
    void TearDown() override {
        // Cleared before the holder and its tool are destroyed, so the document is not left
        // pointing at a tool that is gone.
        if (state != nullptr) state->activeTool = nullptr;
        if (holder != nullptr) DEDestroyObject(holder);
        palette() = nullptr;
        dragText() = nullptr;
        iftest::InterfaceTest::TearDown();
    }

    // Makes a number that no relation computes, so its value and its defined bit are both set by
    // hand.
    sDEObject* number(double value) {
        sDEObject* real = DECreateObject(DE_ID_REAL, document, nullptr);
        DEProcessMessage(real, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
        DESetObjectStateBits(real, DE_STATE_DEFINED, DE_STATE_DEFINED);
        DEAssignID(real);
        return real;
    }
    // A label showing a point, picked on the facet named facet.
    sDEObject* pointLabel(sDEObject* point) {
        sDEObject* relation = DECreateObject(DE_ID_FREE_LABEL, document, nullptr);
        sDEObject* label = DECreateObject(DE_ID_GLABEL, document, nullptr);
        // Target, view and label have to be in place before the links are created and the relation
        // is operated, since both steps work on these attributes.
        DESetAttribute(relation, DE_ID_IN_TARGET, 1, &point);
        DESetAttribute(relation, DE_ID_IN_VIEW, 1, &view);
        DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        DEAssignID(relation);
        DEAssignID(label);
        return label;
    }
    // Without a picked object the event carries an empty pick, and kind and facet are ignored. A
    // facet is passed as a string index, which DEGetStringIndex looks up from its name. The result
    // is the document's answer to the event.
    int send(int type, sDEObject* picked, int kind = kPickObjectItself, const DEWChar* facet = nullptr) {
        DEPickInfo pick = iftest::pickOfNothing();
        if (picked != nullptr) {
            pick.kind = kind;
            pick.object = picked;
            if (facet != nullptr) pick.facet = DEGetStringIndex(facet, 1);
        }
        return iftest::sendPickEvent(document, type, pick, 0, 0, -1, 0, &viewBox);
    }
    int click(sDEObject* picked, int kind = kPickObjectItself, const DEWChar* facet = nullptr) {
        return send(DE_EVENT_CLICK, picked, kind, facet);
    }
    // The tests expect 2 when the formula made or rewrote a number, and 0 when nothing was
    // created.
    int pressReturn() { return iftest::sendPickEvent(document, iftest::kKeyEvent, {}, 0, 0, DE_KEY_RETURN); }
    // Replaces the whole formula text instead of adding to it: after a click has given "a", a test
    // types "a+" and not "+". The text is borrowed for the length of the call.
    int type(const std::u16string& text) {
        DEProcessExpressionWindowInputInfo info{0, text.c_str(), static_cast<int>(text.size())};
        return DEProcessMessage(tool, DE_ID_PROCESS_EXPRESSION_WINDOW_INPUT, &info);
    }
    std::vector<sDEObject*> members(int classId) { return de::membersOfClass(document, classId); }
    // Tests compare this count before and after a step rather than with a fixed number, because
    // SetUp has already marked a state.
    int undoSteps() {
        DEOperateDocumentStackInfo info{1, 0};
        return DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &info);
    }
    static double valueOf(sDEObject* real) {
        double value = 0;
        DEProcessMessage(real, DE_ID_GET_REAL_DOUBLE_VALUE, &value);
        return value;
    }
    // Gives "-" when the document does not answer 1, that is, when the object has no letter in the
    // current formula. No input can have that name, so the two cases stay apart.
    std::u16string letterOf(sDEObject* object) {
        de::TextSink name;
        DEGetExpressionInputVarNameInfo info{object, name.stream()};
        return DEProcessMessage(document, DE_ID_GET_EXPRESSION_INPUT_VAR_NAME, &info) == 1 ? name.text : u"-";
    }
    // Return makes a number of that value over those inputs: the number, or
    // null when it did not.
    sDEObject* returnMakes(double value, const std::vector<sDEObject*>& inputs) {
        // The checks in here are not fatal, so the caller must still test the returned number for
        // null before using it.
        EXPECT_EQ(pressReturn(), 2);
        sDEObject* result = lastResult();
        if (result == nullptr) return nullptr;
        EXPECT_DOUBLE_EQ(valueOf(result), value);
        sDEObject* instance = DEGetControllingRelation(result);
        std::vector<sDEObject*> used;
        for (int i = 0; i < DEGetAttributeSize(instance, DE_ID_IN_OBJECTS); ++i)
            used.push_back(DEGetAttributeElement(instance, DE_ID_IN_OBJECTS, i));
        // Comparing the vectors checks the order too: the position in the list is the number of
        // the variable, so the first input is $0 and the second $1.
        EXPECT_EQ(used, inputs);
        return result;
    }
    // The number made by the last Return.
    sDEObject* lastResult() {
        // Takes the last member of the class as the newest instance. Rewriting a result adds no
        // instance, so after an edit this need not be the number that was edited.
        std::vector<sDEObject*> made = members(DE_ID_EXPRESSION_INSTANCE);
        return made.empty() ? nullptr : DEGetAttributeElement(made.back(), DE_ID_OUT_REAL, 0);
    }

    // Events carry the address of this box, so it is a member and lives as long as the test.
    DEBoxHierarchy viewBox{};
    sDEObject* document = nullptr;
    sDEObject* view = nullptr;
    sDEObject* holder = nullptr;
    sDEObject* tool = nullptr;
    de::Document* state = nullptr;
};

TEST_F(ExpressionToolTest, TypedFormulasAreEvaluatedAndALoneLetterWithoutInputsIsAName) {
    struct Case {
        const char16_t* text;
        bool valid;
    } cases[] = {{u"2*3", true}, {u"a", false}, {u"1/", false}, {u"", false}};
    for (const Case& c : cases) {
        // The answer 1 says that the text was taken, not that it is a formula: "1/" and the empty
        // text get it too, and only the valid flag tells them apart.
        EXPECT_EQ(type(c.text), 1);
        EXPECT_EQ(paletteRecord().text, c.text);
        EXPECT_EQ(paletteRecord().valid, c.valid) << std::string(c.text, c.text + paletteRecord().text.size());
    }
    // The loop ends with the empty text, so a valid formula is typed again before its result is
    // read. Searching for "6" leaves the format of the number open.
    type(u"2*3");
    EXPECT_NE(paletteRecord().result.find(u"6"), std::u16string::npos);
    // An input kind the tool does not handle is answered with 0, a missing argument with -1.
    const DEProcessExpressionWindowInputInfo bad{7, nullptr, 0};
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_PROCESS_EXPRESSION_WINDOW_INPUT, const_cast<DEProcessExpressionWindowInputInfo*>(&bad)), 0);
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_PROCESS_EXPRESSION_WINDOW_INPUT, nullptr), -1);
}

TEST_F(ExpressionToolTest, ANumberAndALabelFacetBecomeLettersTheKernelReadsAsVariables) {
    sDEObject* n = number(2);
    sDEObject* point = iftest::freePoint(document, 3, 4, 5);
    DEAssignID(point);
    sDEObject* label = pointLabel(point);
    EXPECT_EQ(click(n), 1);
    EXPECT_EQ(paletteRecord().text, u"a");
    // Typing "a+" leaves the cursor behind the plus, where the next picked input is inserted.
    type(u"a+");
    // A label without a picked facet is refused.
    EXPECT_EQ(click(label, kPickLabel), 0);
    EXPECT_EQ(click(label, kPickLabel, u"y"), 1);
    EXPECT_EQ(paletteRecord().text, u"a+b_y");
    // The cursor stands behind the inserted "b_y": "a+b_y" has five characters. The value is 2 + 4
    // = 6, as y of the point (3, 4, 5) is 4.
    EXPECT_EQ(paletteRecord().cursor, 5);
    EXPECT_TRUE(paletteRecord().valid);
    EXPECT_NE(paletteRecord().result.find(u"6"), std::u16string::npos) << std::string(paletteRecord().result.begin(), paletteRecord().result.end());
    EXPECT_EQ(letterOf(n), u"a");
    EXPECT_EQ(letterOf(point), u"b");
    EXPECT_EQ(letterOf(view), u"-");

    // Closes off the number, the point and the label made by hand, so that the single undo at the
    // end takes back only what Return made.
    ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
    const int steps = undoSteps();
    const std::size_t labels = members(DE_ID_FREE_LABEL).size();
    sDEObject* result = returnMakes(6.0, {n, point});
    ASSERT_NE(result, nullptr);
    sDEObject* instance = DEGetControllingRelation(result);
    sDEObject* expression = DEGetAttributeElement(instance, DE_ID_IN_EXPRESSION, 0);
    std::u16string formula;
    de::appendTextFacet(expression, u"expr", formula);
    // The stored formula uses variables, not letters: "a+b_y" is kept as $0 and $1.y.
    EXPECT_NE(formula.find(u"$0"), std::u16string::npos);
    EXPECT_NE(formula.find(u"$1.y"), std::u16string::npos);
    // The label of the new number, and every new object has an id.
    sDEObject* relation = nullptr;
    // The new label is found through its relation, the one whose target is the new number; the
    // point's label is a free label as well.
    for (sDEObject* r : members(DE_ID_FREE_LABEL))
        if (DEGetAttributeElement(r, DE_ID_IN_TARGET, 0) == result) relation = r;
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(members(DE_ID_FREE_LABEL).size(), labels + 1);
    sDEObject* made = DEGetAttributeElement(relation, DE_ID_OUT_LABEL, 0);
    EXPECT_NE(iftest::markupOf(made).find(u"facet=x precision=2 approx=1"), std::u16string::npos);
    for (sDEObject* object : {instance, result, expression, relation, made}) EXPECT_NE(DEGetID(object), 0);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(paletteRecord().text.empty());
    EXPECT_EQ(DEGetOwner(result), document);

    // One undo has to remove both the number and its label, which brings the label count back to
    // the one taken before Return.
    DEOperateDocumentStackInfo undo{1, 1};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo), 1);
    EXPECT_EQ(members(DE_ID_FREE_LABEL).size(), labels);
    EXPECT_TRUE(members(DE_ID_EXPRESSION_INSTANCE).empty());
}

TEST_F(ExpressionToolTest, DroppedInputsAreRenumberedAtReturn) {
    sDEObject* first = number(2);
    sDEObject* second = number(5);
    click(first);
    type(u"a+");
    click(second);
    EXPECT_EQ(paletteRecord().text, u"a+b");
    type(u"b*2");  // the first input's letter is gone
    // Only the second number is left in "b*2", so it becomes the sole input and its variable goes
    // from $1 to $0. The value is 5 * 2 = 10.
    sDEObject* result = returnMakes(10.0, {second});
    ASSERT_NE(result, nullptr);
    // Edited again, the remaining input is lettered a.
    EXPECT_EQ(send(DE_EVENT_DOUBLE_CLICK, result), 1);
    EXPECT_TRUE(paletteRecord().editing);
    EXPECT_EQ(paletteRecord().text.find(u'b'), std::u16string::npos);
    EXPECT_NE(paletteRecord().text.find(u'a'), std::u16string::npos);
}

TEST_F(ExpressionToolTest, ATwentySeventhInputIsRefused) {
    std::vector<sDEObject*> numbers;
    for (int i = 0; i < 27; ++i) numbers.push_back(number(i));
    for (int i = 0; i < 26; ++i) {
        ASSERT_EQ(click(numbers[static_cast<std::size_t>(i)]), 1) << i;
        // The plus keeps the letters apart, since "ab" would be read as one name. After 26 rounds
        // the text runs from "a+" to "z+", and each letter is in use.
        type(paletteRecord().text + u"+");
    }
    const std::u16string before = paletteRecord().text;
    // The letters end at z, so a new input gets none: the click is answered with 0 and the text
    // stays as it was.
    EXPECT_EQ(click(numbers[26]), 0);
    EXPECT_EQ(paletteRecord().text, before);
    // An input already there is lettered again.
    EXPECT_EQ(click(numbers[25]), 1);
    EXPECT_EQ(paletteRecord().text, before + u"z");
}

TEST_F(ExpressionToolTest, ReturnOnAnUndefinedFormulaCreatesNothing) {
    // Taken before typing, so the last check also shows that a refused Return leaves no undo step
    // behind.
    const int steps = undoSteps();
    type(u"1/");
    EXPECT_EQ(pressReturn(), 0);
    type(u"");
    EXPECT_EQ(pressReturn(), 0);
    EXPECT_TRUE(members(DE_ID_EXPRESSION_INSTANCE).empty());
    EXPECT_TRUE(members(DE_ID_FREE_LABEL).empty());
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(ExpressionToolTest, ADoubleClickEditsAResultAndReturnRewritesIt) {
    sDEObject* n = number(3);
    click(n);
    type(u"a*2");
    ASSERT_EQ(pressReturn(), 2);
    sDEObject* doubled = lastResult();
    ASSERT_NE(doubled, nullptr);
    EXPECT_DOUBLE_EQ(valueOf(doubled), 6.0);
    // A number that depends on the doubled one.
    click(doubled);
    // Return has emptied the formula, so lettering starts again and "a" now stands for the doubled
    // number: 6 + 1 = 7.
    type(u"a+1");
    ASSERT_EQ(pressReturn(), 2);
    sDEObject* dependent = lastResult();
    ASSERT_NE(dependent, nullptr);
    ASSERT_NE(dependent, doubled);

    EXPECT_EQ(send(DE_EVENT_DOUBLE_CLICK, doubled), 1);
    EXPECT_TRUE(paletteRecord().editing);
    // The stored formula comes back in letters, so no $ variable may reach the palette.
    EXPECT_EQ(paletteRecord().text.find(u'$'), std::u16string::npos);
    // Neither the edited number nor one depending on it can enter its formula.
    EXPECT_EQ(click(dependent), 0);
    // Either one would make the number depend on itself, because the dependent number is computed
    // from the doubled one.
    EXPECT_EQ(click(doubled), 0);
    const std::size_t instances = members(DE_ID_EXPRESSION_INSTANCE).size();
    // While editing, "a" is still the input of the edited formula, the number 3, so the new value
    // is 3 * 3 = 9.
    type(u"a*3");
    EXPECT_EQ(pressReturn(), 2);
    // Lets pending tasks run before the value is read.
    DEProcessTasks(0);
    // An unchanged count shows that the instance was rewritten in place, so numbers built on the
    // result keep their input.
    EXPECT_EQ(members(DE_ID_EXPRESSION_INSTANCE).size(), instances);
    EXPECT_DOUBLE_EQ(valueOf(doubled), 9.0);
    EXPECT_FALSE(paletteRecord().editing);
}

TEST_F(ExpressionToolTest, ActivationShowsThePaletteAndAnInputThatGoesClearsTheFormula) {
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_NOTIFY_TOOL_ACTIVATED, nullptr), 0);
    EXPECT_EQ(paletteRecord().shows, 1);
    sDEObject* n = number(4);
    click(n);
    // The same input may occur more than once under its one letter.
    type(u"a*a");
    EXPECT_TRUE(paletteRecord().valid);
    DEDestroyObject(n);  // as undo would
    EXPECT_TRUE(paletteRecord().text.empty());
    EXPECT_FALSE(paletteRecord().valid);
    EXPECT_EQ(letterOf(n), u"-");
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_NOTIFY_TOOL_DEACTIVATED, nullptr), 0);
    EXPECT_EQ(paletteRecord().hides, 1);
    // A tool destroyed in the middle of a formula leaves nothing behind.
    click(number(1));
    type(u"a+1");
    DEDestroyObject(tool);
    // Both pointers to the destroyed tool are dropped here, so that nothing later in the test or
    // in TearDown reaches it.
    tool = nullptr;
    state->activeTool = nullptr;
}

TEST_F(ExpressionToolTest, TheFormulaDroppedOnTheViewPlacesItsLabelThere) {
    // The drag data names the tool by its id written as text, so the tool needs an id before the
    // first drag.
    DEAssignSpecificID(tool, DEGetStringIndex(u"expression_tool", 1));
    sDEObject* data = DECreateObject(kDragDataClass, application, nullptr);
    type(u"2*3");
    // Sends one drag event and returns the document's answer together with whether the drag was
    // taken. A taken drag shows in the event's dragObject being null afterwards; the event is
    // built anew each time, so every call starts with the data in place.
    auto drag = [&](int type, const char* text) {
        dragText() = text;
        DEPickInfo nothing = iftest::pickOfNothing();
        DEPickList picks{};
        picks.count = 1;
        picks.capacity = 1;
        picks.items = &nothing;
        DEProcessInputEventInfo event{};
        event.type = type;
        event.box = &viewBox;
        event.boxX = 300;  // 100 pixels right of the centre, 50 above
        event.boxY = 100;
        event.pixelSize = 0.01;
        event.picks = &picks;
        event.dragObject = data;
        const int answer = DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event);
        return std::pair<int, bool>{answer, event.dragObject == nullptr};
    };
    // Another object's id, or data that is no integer or overflows, go on.
    const std::string id = std::to_string(DEGetID(tool));
    // An id one higher is a well-formed number that names something other than the tool.
    const std::string another = std::to_string(DEGetID(tool) + 1);
    // "12x" starts with digits but is no integer as a whole, and twenty nines exceed even 64 bits.
    for (const char* other : {another.c_str(), "abc", "99999999999999999999", "", "12x"}) {
        EXPECT_FALSE(drag(DE_EVENT_DRAG_OVER, other).second) << other;
    }
    EXPECT_TRUE(drag(DE_EVENT_DRAG_OVER, id.c_str()).second);
    EXPECT_TRUE(drag(DE_EVENT_DROP, id.c_str()).second);
    EXPECT_TRUE(members(DE_ID_EXPRESSION_INSTANCE).empty()) << "the drop itself creates nothing";
    // Counted after the drop, so the single step found at the end belongs to Return alone.
    const int steps = undoSteps();
    EXPECT_EQ(pressReturn(), 2);
    sDEObject* result = lastResult();
    ASSERT_NE(result, nullptr);
    sDEObject* label = nullptr;
    for (sDEObject* r : members(DE_ID_FREE_LABEL))
        if (DEGetAttributeElement(r, DE_ID_IN_TARGET, 0) == result) label = DEGetAttributeElement(r, DE_ID_OUT_LABEL, 0);
    ASSERT_NE(label, nullptr);
    DELabelOffsetInfo offset{};
    ASSERT_GE(DEProcessMessage(label, DE_ID_GET_LABEL_OFFSET, &offset), 0);
    // A view without lens cannot place the pointer: the label goes to its
    // centre (placement under the pointer: PinnedLabelPlacement).
    EXPECT_NEAR(offset.dx, 0.0, 1e-9);
    EXPECT_NEAR(offset.dy, 0.0, 1e-9);
    EXPECT_EQ(undoSteps(), steps + 1);
    DEOperateDocumentStackInfo undo{1, 1};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo), 1);
    EXPECT_TRUE(members(DE_ID_EXPRESSION_INSTANCE).empty()) << "one undo takes the number and its label";
}

}  // namespace

}  // namespace expressiontool_test

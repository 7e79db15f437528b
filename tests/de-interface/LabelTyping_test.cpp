// Label typing over a 3D view: a point made by a click is named by the keys
// typed next, its label placed where the click was; names are edited, their
// blanks tidied, a live coordinates part toggled, and an emptied name
// removes the label. Bad keys leave the label as it was.
#include <gtest/gtest.h>
#include <ovxbase/DELabels.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "FakeTextKit.h"
#include "LabelStandIns.h"
#include "LabelTyping.h"
#include "PointerScene.h"

namespace labeltyping_test {

namespace {

// A key typed into a label: its answer and the name after it.
struct KeyStep {
    int kind;
    char16_t character;
    const char16_t* text;
    int answer;
    const char16_t* name;
};

class LabelTyping : public iftest::PointerSceneTest {
protected:
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }
    void SetUp() override {
        iftest::PointerSceneTest::SetUp();
        ASSERT_TRUE(iftest::registerRefusingLabels());
        // The point tool: a construction tool making free points in space.
        tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
        ASSERT_NE(DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, tool, nullptr), nullptr);
        state->activeTool = tool;
        settle();
    }
    // The point a click at (x, y) makes.
    sDEObject* clickAPoint(double x, double y) {
        EXPECT_EQ(send(DE_EVENT_CLICK, x, y), 2);
        return state->labelTarget;
    }
    std::u16string nameOf(sDEObject* object) {
        sDEObject* label = de::getNameLabel(object);
        return label != nullptr ? iftest::markupOf(label) : u"(no label)";
    }
    int labelKey(sDEObject* object, int kind, char16_t character = 0, const char16_t* text = nullptr) {
        DEProcessInputEventInfo key{};
        key.keyKind = kind;
        key.keyChar = character;
        key.keyText = text;
        DEProcessLabelInputEventInfo info{object, &key};
        return DEProcessMessage(document, DE_ID_PROCESS_LABEL_INPUT_EVENT, &info);
    }
    // Types the keys in turn, checking each answer and the name after it.
    void typeKeys(sDEObject* object, std::initializer_list<KeyStep> steps) {
        int index = 0;
        for (const KeyStep& step : steps) {
            SCOPED_TRACE(index++);
            EXPECT_EQ(labelKey(object, step.kind, step.character, step.text), step.answer);
            EXPECT_EQ(nameOf(object), step.name);
        }
    }
    sDEObject* tool = nullptr;
};

TEST_F(LabelTyping, KeysAfterAClickNameTheNewPointWithALabelWhereTheClickWas) {
    sDEObject* point = clickAPoint(1, 2);
    ASSERT_NE(point, nullptr);
    ASSERT_TRUE(DEIsA(point, DE_ID_POINT3) > 0);
    const int steps = undoSteps();
    EXPECT_EQ(key(DE_KEY_CHARACTER, u'A'), 2);
    EXPECT_EQ(nameOf(point), u"A");
    // The label is anchored at the point the click made.
    sDEObject* label = de::getNameLabel(point);
    DELabelAnchorInfo anchor{0, 0, 0, 0};
    ASSERT_EQ(DEProcessMessage(DEGetControllingRelation(label), DE_ID_GET_LABEL_ANCHOR, &anchor), 1);
    const std::array<double, 3> at = position(point);
    EXPECT_NEAR(anchor.x / anchor.w, at[0], 1e-9);
    EXPECT_NEAR(anchor.y / anchor.w, at[1], 1e-9);
    EXPECT_NEAR(anchor.z / anchor.w, at[2], 1e-9);
    EXPECT_EQ(DECheckObjectStateBits(label, DE_STATE_NO_PICKING, 0), 1);
    EXPECT_EQ(DEGetAttributeElement(label, DE_ID_GRAPHIC_LAYERS, 0), layer);
    EXPECT_NE(DEGetID(label), 0);
    EXPECT_EQ(key(DE_KEY_CHARACTER, u'B'), 2);
    EXPECT_EQ(nameOf(point), u"AB");
    EXPECT_EQ(de::getNameLabel(point), label);
    // Each key is a change of the document.
    EXPECT_EQ(undoSteps(), steps + 2);
}

TEST_F(LabelTyping, EditingKeysMoveTheCursorAndTidyTheBlanks) {
    sDEObject* point = clickAPoint(1, 2);
    typeKeys(point, {
        {DE_KEY_CHARACTER, u' ', nullptr, 0, u"(no label)"},  // a leading blank goes: nothing to write
        {DE_KEY_CHARACTER, u'A', nullptr, 1, u"A"},
        {DE_KEY_CHARACTER, u' ', nullptr, 1, u"A "},
        {DE_KEY_CHARACTER, u' ', nullptr, 1, u"A "},          // two blanks make one
        {DE_KEY_CHARACTER, u'\t', nullptr, 1, u"A "},
        {DE_KEY_CHARACTER, u'B', nullptr, 1, u"A B"},
        {DE_KEY_LEFT, 0, nullptr, 1, u"A B"},
        {DE_KEY_BACKSPACE, 0, nullptr, 1, u"AB"},
        {DE_KEY_CHARACTER, u'x', nullptr, 1, u"AxB"},
        {DE_KEY_DELETE, 0, nullptr, 1, u"Ax"},
        {DE_KEY_RIGHT, 0, nullptr, 0, u"Ax"},                 // the cursor is at the end
        {DE_KEY_COMPOSITION_START, 0, nullptr, 1, u"Ax"},
        {DE_KEY_COMPOSITION, 0, u" k  y ", 1, u"Axk y"},
        {DE_KEY_LEFT, 0, nullptr, 0, u"Axk y"},               // no arrows while composing
        {DE_KEY_COMPOSITION_END, 0, u"ky  ", 1, u"Axky "},    // taken as it is, then tidied
    });
}

TEST_F(LabelTyping, AKeyThatEditsTheNameEndsARunningComposition) {
    sDEObject* point = clickAPoint(1, 2);
    typeKeys(point, {
        {DE_KEY_CHARACTER, u'P', nullptr, 1, u"P"},
        {DE_KEY_COMPOSITION_START, 0, nullptr, 1, u"P"},
        {DE_KEY_COMPOSITION, 0, u"ab", 1, u"Pab"},
        {DE_KEY_BACKSPACE, 0, nullptr, 1, u"Pa"},       // the composition ends, keeping "a"
        {DE_KEY_COMPOSITION, 0, u"c", 0, u"Pa"},        // none runs: "Pa" is not replaced
        {DE_KEY_COMPOSITION_START, 0, nullptr, 1, u"Pa"},
        {DE_KEY_COMPOSITION, 0, u"c", 1, u"Pac"},
        {DE_KEY_CHARACTER, u'\t', nullptr, 1, u"Pac "},  // ended again; the blank is tidied
        {DE_KEY_CHARACTER, u' ', nullptr, 1, u"Pac "},
        {DE_KEY_COMPOSITION_START, 0, nullptr, 1, u"Pac "},
        {DE_KEY_COMPOSITION, 0, u"d", 1, u"Pac d"},
        {DE_KEY_DELETE, 0, nullptr, 1, u"Pac d"},       // nothing after the cursor; the composition ends
        {DE_KEY_COMPOSITION, 0, u"e", 0, u"Pac d"},     // no composition runs: refused
    });
    // A blank typed in front of the name while a composition runs: the
    // composition ends and the leading blank goes, as without one.
    sDEObject* other = clickAPoint(3, 4);
    ASSERT_EQ(labelKey(other, DE_KEY_CHARACTER, u'Q'), 1);
    ASSERT_EQ(labelKey(other, DE_KEY_LEFT), 1);
    ASSERT_EQ(labelKey(other, DE_KEY_COMPOSITION_START), 1);
    labelKey(other, DE_KEY_CHARACTER, u'\t');
    EXPECT_EQ(nameOf(other), u"Q");
    EXPECT_EQ(state->labelIMLength, -1);
}

TEST_F(LabelTyping, ControlSpaceTogglesTheLiveCoordinatesAfterTheName) {
    sDEObject* point = clickAPoint(1, 2);
    ASSERT_EQ(labelKey(point, DE_KEY_CHARACTER, u'P'), 1);
    EXPECT_EQ(labelKey(point, DE_KEY_CONTROL_SPACE), 1);
    EXPECT_EQ(nameOf(point), u"P<zkobject index=0 facet=coords precision=1 approx=1></zkobject>");
    // Editing keys act on the name in front of the live part.
    EXPECT_EQ(labelKey(point, DE_KEY_CHARACTER, u'Q'), 1);
    EXPECT_EQ(nameOf(point), u"PQ<zkobject index=0 facet=coords precision=1 approx=1></zkobject>");
    EXPECT_EQ(labelKey(point, DE_KEY_CONTROL_SPACE), 1);
    EXPECT_EQ(nameOf(point), u"PQ");
}

TEST_F(LabelTyping, AnEmptiedNameRemovesTheLabelButNotDuringAConstruction) {
    sDEObject* point = clickAPoint(1, 2);
    ASSERT_EQ(labelKey(point, DE_KEY_CHARACTER, u'A'), 1);
    sDEObject* label = de::getNameLabel(point);
    ASSERT_NE(label, nullptr);
    // During a construction the last character stays.
    DEProcessInputEventInfo backspace{};
    backspace.keyKind = DE_KEY_BACKSPACE;
    EXPECT_FALSE(de::processLabelInputEvent(point, *state, &backspace, true));
    EXPECT_EQ(nameOf(point), u"A");
    const int relations = count(DE_ID_LABEL_RELATION);
    EXPECT_EQ(labelKey(point, DE_KEY_BACKSPACE), 1);
    EXPECT_EQ(de::getNameLabel(point), nullptr);
    EXPECT_EQ(count(DE_ID_GLABEL), 0);
    EXPECT_EQ(count(DE_ID_LABEL_RELATION), relations - 1);
    EXPECT_GT(DEIsA(point, DE_ID_POINT3), 0);
}

TEST_F(LabelTyping, BackspaceOrDeleteNeverStartsNamingAnObject) {
    sDEObject* first = clickAPoint(1, 2);
    ASSERT_EQ(labelKey(first, DE_KEY_CHARACTER, u'A'), 1);
    sDEObject* second = clickAPoint(-2, -1);
    state->labelTarget = first;
    for (int kind : {DE_KEY_BACKSPACE, DE_KEY_DELETE}) {
        EXPECT_EQ(labelKey(second, kind), 0);
        EXPECT_EQ(state->labelTarget, first);
    }
    EXPECT_EQ(nameOf(first), u"A");
}

TEST_F(LabelTyping, WithoutAFreePlaceNoLabelIsMade) {
    const double place[4] = {1, 1, 0, 1};
    sDEObject* point = DECreateObject(iftest::kUnlabelablePointClass, document, nullptr);
    sDEObject* relation = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, document, const_cast<double*>(place));
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_EQ(labelKey(point, DE_KEY_CHARACTER, u'A'), 0);
    EXPECT_EQ(iftest::labelPlacement().tries, 5000);
    EXPECT_EQ(count(DE_ID_GLABEL), 0);
    EXPECT_EQ(count(iftest::kRefusingLabelClass), 0);
}

TEST_F(LabelTyping, BadKeysLeaveTheLabelAsItWas) {
    sDEObject* point = clickAPoint(1, 2);
    ASSERT_EQ(labelKey(point, DE_KEY_CHARACTER, u'A'), 1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_PROCESS_LABEL_INPUT_EVENT, nullptr), -1);
    EXPECT_EQ(labelKey(nullptr, DE_KEY_CHARACTER, u'B'), 0);
    const std::u16string huge(100000, u'z');
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    struct Bad {
        const char* what;
        int kind;
        char16_t character;
        const char16_t* text;
    };
    const Bad bad[] = {
        {"unknown kind", 42, 0, nullptr},         {"character 0", DE_KEY_CHARACTER, 0, nullptr},
        {"lone high surrogate", DE_KEY_CHARACTER, 0xD83D, nullptr},
        {"lone low surrogate", DE_KEY_CHARACTER, 0xDC00, nullptr},
        {"composition without start", DE_KEY_COMPOSITION, 0, u"x"},
        {"null composition", DE_KEY_COMPOSITION, 0, nullptr},
        {"huge composition", DE_KEY_COMPOSITION, 0, huge.c_str()},
        {"lone surrogate in a composition", DE_KEY_COMPOSITION_END, 0, lone},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        if (b.kind == DE_KEY_COMPOSITION && b.text != nullptr && b.text[0] == u'x') {
            state->labelIMLength = -1;
        } else if (b.kind >= DE_KEY_COMPOSITION) {
            ASSERT_EQ(labelKey(point, DE_KEY_COMPOSITION_START), 1);
        }
        EXPECT_EQ(labelKey(point, b.kind, b.character, b.text), 0);
        EXPECT_EQ(nameOf(point), u"A");
        state->labelIMLength = -1;
    }
}

}  // namespace

}  // namespace labeltyping_test

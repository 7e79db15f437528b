// The construction history's sentences over a figure of the active page:
// the synthetic filter, numbering and automatic names, struck-through and
// hidden entries, short descriptions, the German keys, the replay, and
// placeholders the document cannot resolve.
#include <gtest/gtest.h>
#include <ovxbase/DEAnimationData.h>
#include <ovxbase/DETextKit.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEHistory.h>
#include <ovxinterface/DESettings.h>

#include <string>

#include "FakeTextKit.h"
#include "PointerScene.h"
#include "WideText.h"

namespace historytext_test {

namespace {

// Tests build points and segments with the helpers below, call settle(), and then read the
// history's markup through update(). SetUp gives every key used here a fixed English text, so
// expected sentences can be written out in full.
class HistoryTextTest : public iftest::PointerSceneTest {
protected:
    // InterfaceTest::SetUp calls this hook just before it loads geometry3 and asserts the result,
    // so the fake text kit is in place by the time the module starts.
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }

    void SetUp() override {
        iftest::PointerSceneTest::SetUp();
        history = DECreateObject(DE_ID_HISTORY, document, nullptr);
        ASSERT_NE(history, nullptr);
        DEAssignID(history);
        // The first pair spells out its type so that the element type of the list can be deduced;
        // the bare braces after it convert to that type.
        for (const auto& [key, value] : {
                 std::pair<const char16_t*, const char16_t*>{u"point3_string", u"Point"},
                 {u"the_point3_string", u"the point"},
                 {u"the_end_point3_string", u"the end point"},
                 {u"auto_label_point3_string", u"P"},
                 {u"segment3_string", u"Segment"},
                 {u"auto_label_segment3_string", u"s"},
                 {u"fpis3_description_string", u"free point"},
                 {u"sbtp3_description_string", u"from ${0} to ${1}"},
             })
            text(key, value);
    }

    // Sets the text of a key of the application's table.
    void text(const char16_t* key, const char16_t* value) {
        // The key's index doubles as the ID of its string object. A second call with the same key
        // therefore finds the existing string and overwrites it, which lets a test replace a text
        // from SetUp.
        const int id = DEGetStringIndex(key, 1);
        sDEObject* string = DEGetMemberByID(application, id);
        if (string == nullptr) {
            string = DECreateObject(DE_ID_STRING, application, nullptr);
            ASSERT_NE(string, nullptr);
            ASSERT_GT(DEAssignSpecificID(string, id), 0);
        }
        DEProcessMessage(string, DE_ID_SET_STRING_VALUE, const_cast<char16_t*>(value));
    }

    // A free point or a segment of the figure, on a layer (the page's
    // default one unless given).
    sDEObject* point(double x, sDEObject* onLayer = nullptr) {
        sDEObject* p = freePoint(x, 0, 0);
        place(p, onLayer);
        return p;
    }
    // A segment from the point at x to the point at x + 2.
    sDEObject* segmentFrom(double x) {
        // The start point is made in a statement of its own. As two arguments of one call the
        // points could be made in either order, and the expected automatic numbers rely on the
        // start coming first.
        sDEObject* from = point(x);
        return segment(from, point(x + 2));
    }
    sDEObject* segment(sDEObject* from, sDEObject* to) {
        sDEObject* s = iftest::segmentThrough(document, from, to);
        place(s, nullptr);
        return s;
    }
    void place(sDEObject* object, sDEObject* onLayer) {
        sDEObject* target = onLayer != nullptr ? onLayer : layer;
        DESetAttribute(object, DE_ID_GRAPHIC_LAYERS, 1, &target);
    }
    // A name label of the object reading markup.
    void nameLabel(sDEObject* object, const char16_t* markup) {
        sDEObject* relation = DECreateObject(DE_ID_LABEL_RELATION, document, nullptr);
        sDEObject* label = DECreateObject(DE_ID_GLABEL, document, nullptr);
        // Both ends of the relation are set before create_links, which works on the relation as
        // filled in here.
        DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &object);
        DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        // The label sits on the page's layer like the figure's objects, so a count of entries also
        // shows whether labels are wrongly listed.
        place(label, nullptr);
        TKTextParse(de::getTextHandle(label), markup);
    }

    // The history text with these options (the figure settled).
    std::string update(int synthetic = 0, int hidden = 0, int shortDesc = 0) {
        // With synthetic 1 the filter is applied, with hidden 1 hidden objects are left out
        // instead of shown in grey, and with shortDesc 1 the descriptions are dropped. The
        // remaining values are the same in every call.
        DEHistoryValuesInfo values{synthetic, hidden, shortDesc, {nullptr, 10, 0}, 1};
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a string.
        EXPECT_EQ(DEProcessMessage(history, DE_ID_SET_HISTORY_VALUES, &values), 1);
        EXPECT_GE(DEProcessMessage(history, DE_ID_UPDATE_HISTORY_DATA, nullptr), 0);
        return ovxtest::u8(iftest::markupOf(history));
    }
    static int entries(const std::string& text) {
        int count = 0;
        // Only opening tags match, as the slash in "</rxmli>" breaks the pattern. Two entries such
        // as "<rxmli>a</rxmli><rxmli>b</rxmli>" give 2, and an empty text gives 0.
        for (size_t at = text.find("<rxmli>"); at != std::string::npos; at = text.find("<rxmli>", at + 1)) ++count;
        return count;
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    sDEObject* history = nullptr;
};

TEST_F(HistoryTextTest, TheSyntheticFilterKeepsALonePointAndASegmentWithoutItsClicks) {
    sDEObject* lone = point(-4);
    settle();
    EXPECT_EQ(entries(update(1)), 1);

    sDEObject* s = segmentFrom(0);
    settle();
    const std::string all = update(0);
    EXPECT_EQ(entries(all), 4) << all;
    // Points and segments are numbered separately. The lone point already holds P1, so the ends of
    // the segment are P2 and P3, while the segment starts its own count with s1.
    EXPECT_TRUE(has(all, "facet=desc>Segment <i>s<rxmind>1</rxmind></i></zkanchor>, from <zkanchor index=")) << all;
    EXPECT_TRUE(has(all, "facet=parent>the point <i>P<rxmind>2</rxmind></i></zkanchor> to <zkanchor")) << all;
    EXPECT_TRUE(has(all, "facet=parent>the point <i>P<rxmind>3</rxmind></i></zkanchor></rxmli>")) << all;

    // The segment made by two clicks in empty space is listed alone, and
    // without a description; the lone point stays.
    const std::string synthetic = update(1);
    EXPECT_EQ(entries(synthetic), 2) << synthetic;
    EXPECT_TRUE(has(synthetic, "index=" + std::to_string(DEGetID(s)) + " facet=desc")) << synthetic;
    EXPECT_TRUE(has(synthetic, "index=" + std::to_string(DEGetID(lone)) + " facet=desc")) << synthetic;
    // Among the texts from SetUp only the segment's description contains "from", so its absence
    // shows that the description was dropped.
    EXPECT_FALSE(has(synthetic, "from")) << synthetic;
}

TEST_F(HistoryTextTest, UnnamedPointsAreNumberedAndAClashingNameGetsAMark) {
    point(0);
    sDEObject* second = point(1);
    settle();
    std::string text = update();
    EXPECT_TRUE(has(text, "Point <i>P<rxmind>1</rxmind></i>")) << text;
    EXPECT_TRUE(has(text, "Point <i>P<rxmind>2</rxmind></i>")) << text;

    // The second point's name reads like the first one's automatic name.
    nameLabel(second, u"P<rxmind>1</rxmind>");
    settle();
    text = update();
    // The unlabelled first point has to give way: its automatic P1 gets a trailing underscore.
    // Automatic names are in italics, names taken from a label in bold.
    EXPECT_TRUE(has(text, "Point <i>P<rxmind>1</rxmind>_</i>")) << text;
    EXPECT_TRUE(has(text, "Point <b>P<rxmind>1</rxmind></b>")) << text;
    EXPECT_EQ(entries(text), 2) << text;  // the label is no entry

    // Names only.
    text = update(0, 0, 1);
    EXPECT_FALSE(has(text, "free point")) << text;
    // The option acts on one update only; the next one with shortDesc 0 brings the description
    // back.
    EXPECT_TRUE(has(update(), ", free point")) << text;
}

TEST_F(HistoryTextTest, UndefinedEntriesAreStruckAndHiddenOnesGreyOrLeftOut) {
    sDEObject* hiddenLayer = ovxtest::makeInt(document, 0);
    // The hidden layer is recognised by its ID, the index of the key hidden_layer, so a plain
    // integer object can play the part.
    ASSERT_EQ(DEAssignSpecificID(hiddenLayer, DEGetStringIndex(u"hidden_layer", 1)), 1);
    sDEObject* undefined = point(0);
    point(1, hiddenLayer);
    // Off the page's layers: not listed at all.
    point(2, ovxtest::makeInt(document, 1));
    settle();
    // The first argument after the object is the mask and the second the new value, so this clears
    // the defined bit while the point stays in the document.
    DESetObjectStateBits(undefined, DE_STATE_DEFINED, 0);
    std::string text = update();
    EXPECT_EQ(entries(text), 2) << text;
    EXPECT_TRUE(has(text, "<s><zkanchor index=" + std::to_string(DEGetID(undefined)))) << text;
    EXPECT_TRUE(has(text, "<font color=#A0A0A0>")) << text;
    text = update(0, 1);
    // Of the three points only the undefined one is left: being struck through does not count as
    // hidden.
    EXPECT_EQ(entries(text), 1) << text;
    EXPECT_FALSE(has(text, "#A0A0A0")) << text;
}

TEST_F(HistoryTextTest, NoActivePageGivesAnEmptyText) {
    point(0);
    settle();
    // One entry is listed first, so the empty text below can only come from the missing page.
    // update() also checks that the message does not answer with a negative code.
    EXPECT_EQ(entries(update()), 1);
    DEClearAttribute(document, DE_ID_ACTIVE_PAGE);
    EXPECT_EQ(update(), "");
}

TEST_F(HistoryTextTest, GermanKeysHaveNoArticleOrRole) {
    text(u"sbtp3_description_string", u"from ${0:end} to ${1}");
    segmentFrom(0);
    settle();
    std::string text = update();
    // The role after the colon picks the text: ${0:end} reads the_end_point3_string, while a plain
    // ${1} would read the_point3_string.
    EXPECT_TRUE(has(text, "facet=parent>the end point <i>P<rxmind>1")) << text;
    DESettingsStringValueInfo language{u"app_settings/language", u"de_de"};
    ASSERT_EQ(DEProcessMessage(application, DE_ID_SET_SETTINGS_STRING_VALUE, &language), 1);
    text = update();
    // In German both parents use the bare point3_string, so the role in ${0:end} leaves no trace
    // either.
    EXPECT_TRUE(has(text, "facet=parent>Point <i>P<rxmind>1</rxmind></i>")) << text;
    EXPECT_TRUE(has(text, "facet=parent>Point <i>P<rxmind>2</rxmind></i>")) << text;
    EXPECT_FALSE(has(text, "the ")) << text;
}

TEST_F(HistoryTextTest, DuringAReplayOnlyTheObjectsReachedAreListed) {
    segmentFrom(0);
    settle();
    EXPECT_EQ(entries(update()), 3);
    ASSERT_EQ(DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_ENTER, nullptr), 1);
    EXPECT_EQ(entries(update()), 0);
    DEReplayConstructionActionInfo next{2, 0};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_PROCESS_ACTION, &next), 1);
    // One action takes the list from 0 to 1 of the 3 entries, so the text follows the position of
    // the replay and not the contents of the document.
    EXPECT_EQ(entries(update()), 1);
}

TEST_F(HistoryTextTest, PlaceholdersTheDocumentCannotResolveRead) {
    // Three ways to fail: an ID that no object has, a number beyond 2147483647, the largest 32-bit
    // int, and a word that is no number. Each reads (?) and the sentence around it stays whole.
    text(u"fpis3_description_string", u"near ${987654}, ${99999999999} and ${x}");
    point(0);
    settle();
    const std::string text = update();
    EXPECT_TRUE(has(text, ", near (?), (?) and (?)")) << text;
}

TEST_F(HistoryTextTest, AnAnimatedPointHasItsOwnBullet) {
    segmentFrom(-2);
    settle();
    sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
    ASSERT_NE(DECreateObject(DE_ID_FREE_POINT_ON_LINE3, tool, nullptr), nullptr);
    state->activeTool = tool;
    // The segment runs from x = -2 to x = 0, so a click at (-1, 0) hits its middle and the tool
    // puts a point on it.
    ASSERT_EQ(send(DE_EVENT_CLICK, -1, 0), 2);
    state->activeTool = arrow;
    settle();
    EXPECT_FALSE(has(update(), "&#x25B6;"));
    sDEObject* moving = nullptr;
    // A lambda without captures converts to the plain function pointer the enumerator takes, so
    // the address of the result travels through the user pointer. The callback gets the relation
    // and reads the point from its output.
    DEObjectEnumerator find{[](void* user, void* relation) {
                                *static_cast<sDEObject**>(user) = DEGetAttributeElement(
                                    static_cast<sDEObject*>(relation), DE_ID_OUT_POINT, 0);
                            },
                            &moving};
    DEGetMembersMatchingClass(document, DE_ID_FREE_POINT_ON_LINE3, &find);
    ASSERT_NE(moving, nullptr);
    // The animation message below works on the selection, so the point must be selected first.
    select({moving});
    DEAnimationDataInfo animation{true, 1.0, 0, false, 0.0, false};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_SET_SELECTION_ANIMATION_DATA, &animation), 1);
    const std::string text = update();
    // The moving point's entry (the last one) starts with it; the others do not.
    const size_t bullet = text.find("<rxmnor>&#x25B6; </rxmnor>");
    // This has to stop the test, since the searches below start from the position found.
    ASSERT_NE(bullet, std::string::npos) << text;
    // "<rxmnor>" and "&#x25B6;" have 8 characters each, so bullet + 16 is just past the first
    // triangle and a hit there would be a second one.
    EXPECT_EQ(text.find("&#x25B6;", bullet + 16), std::string::npos) << text;
    // No further entry opens after the bullet, which places it in the last one.
    EXPECT_EQ(text.find("<rxmli>", bullet), std::string::npos) << text;
    EXPECT_NE(text.find("index=" + std::to_string(DEGetID(moving)) + " facet=desc", bullet), std::string::npos)
        << text;
    // The two ends, the segment and the moving point.
    EXPECT_EQ(entries(text), 4) << text;
}

}  // namespace

}  // namespace historytext_test

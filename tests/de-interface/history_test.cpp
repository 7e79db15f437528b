// The history class: its stored options and font, the history text rebuilt
// from a document made by two clicks of the line constructor (two free points
// and their line), and the parents of an object.
#include <ovxbase/DETextKit.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEHistory.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <set>
#include <string>
#include <vector>

#include "BaseObjects.h"
#include "Document.h"
#include "InterfaceFixture.h"
#include "PickEvents.h"
#include "WideText.h"

namespace history_test {

namespace {

// Runs a history object inside a test document and checks its stored values, the text it builds
// and its answer to the parents facet. The text interface below keeps each text as a heap string
// whose address is the handle, so tests read the history's markup by casting the handle back. This
// set holds the strings still alive: creating adds one, destroying removes it, and the fixture
// expects an empty set after teardown. Figures come from buildLine, which puts page, view, layer
// and tool in place before it clicks.
std::set<std::u16string*>& kitTexts() {
    static std::set<std::u16string*> texts;
    return texts;
}

// A text kit that keeps the markup: parsing answers 1 when it changed.
int markupTextInterface(sDEObject*, int message, void* argument) {
    switch (message) {
        case DE_ID_TK_CREATE_TEXT: {
            auto* text = new std::u16string();
            kitTexts().insert(text);
            static_cast<DETkCreateTextInfo*>(argument)->handle = reinterpret_cast<sTKHandle*>(text);
            return 1;
        }
        case DE_ID_TK_DESTROY_TEXT:
            // Here the argument is the handle itself, not an info record as in the other two
            // messages. The entry leaves the set before the string is freed.
            kitTexts().erase(reinterpret_cast<std::u16string*>(argument));
            delete reinterpret_cast<std::u16string*>(argument);
            return 1;
        case DE_ID_TK_PARSE_TEXT: {
            auto* info = static_cast<DETkParseTextInfo*>(argument);
            auto* text = reinterpret_cast<std::u16string*>(info->handle);
            // Null markup counts as empty text, so parsing it into a fresh text changes nothing
            // and answers 0.
            const std::u16string markup = info->markup != nullptr ? info->markup : u"";
            if (*text == markup) return 0;
            *text = markup;
            return 1;
        }
        default:
            return 0;
    }
}

class HistoryTest : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        // Registered before the document and the history exist, so that no text is asked for while
        // the class is missing.
        ASSERT_EQ(DERegisterClass(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT, 0, &markupTextInterface), 1);
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        history = DECreateObject(DE_ID_HISTORY, document, nullptr);
        ASSERT_NE(history, nullptr);
        // The history needs an id of its own because the last test asks for the parents of exactly
        // that id.
        DEAssignID(history);
    }
    void TearDown() override {
        iftest::InterfaceTest::TearDown();
        // Checked after the base teardown, since texts still in use before it would count as left
        // over.
        EXPECT_TRUE(kitTexts().empty());
    }

    // Two clicks of the line constructor: two free points and their line.
    void buildLine() {
        // A failed ASSERT leaves only this helper, not the test that called it; the caller
        // therefore checks for the line itself.
        sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
        ASSERT_NE(page, nullptr);
        sDEObject* view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
        ASSERT_NE(view, nullptr);
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
        // The history lists the active page's layers: the view shows the
        // page's default layer, where new objects go.
        DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &page);
        sDEObject* layer = ovxtest::makeInt(document, 1);
        ASSERT_NE(layer, nullptr);
        // The layer takes the id that belongs to the string default_layer instead of just a free
        // one, so it can be found by that name.
        ASSERT_EQ(DEAssignSpecificID(layer, DEGetStringIndex(u"default_layer", 1)), 1);
        DESetAttribute(view, DE_ID_LAYERS, 1, &layer);
        sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, tool, nullptr), nullptr);
        // The tool owns the line constructor and must be active before the first click, or the
        // clicks would have no constructor to feed.
        de::documentOf(document)->activeTool = tool;
        // Both clicks pick nothing and lie at different places, so each one makes a free point of
        // its own.
        click(0, 0);
        click(5, 0);
    }
    void click(double x, double y) {
        iftest::sendPickEvent(document, DE_EVENT_CLICK, iftest::pickOfNothing(), x, y);
    }
    std::string text() {
        // The cast holds only for handles made by the text interface above. A missing handle reads
        // as an empty string, just like an empty text.
        sTKHandle* handle = de::getTextHandle(history);
        return handle != nullptr ? ovxtest::u8(*reinterpret_cast<std::u16string*>(handle)) : std::string();
    }
    sDEObject* memberOf(int classId) {
        std::vector<sDEObject*> found;
        DEObjectEnumerator collect{
            [](void* user, void* item) {
                static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
            },
            &found};
        DEGetMembersMatchingClass(document, classId, &collect);
        // The class is compared once more so that only an object of exactly this class is
        // returned, the first one found, or null if there is none.
        for (sDEObject* object : found)
            if (DEGetClass(object) == classId) return object;
        return nullptr;
    }
    // The object's id travels in the index field. The answer's pieces are appended to out, which
    // is not cleared here, so a caller that reuses the string must empty it first.
    int parentsOf(int id, std::u16string& out) {
        sDEOutStream stream{[](void* user, const DEWChar* chars, int count) {
                                static_cast<std::u16string*>(user)->append(chars, chars + count);
                            },
                            &out};
        DEGetTextFacetInfo info{};
        info.index = id;
        info.facet = u"parents";
        info.out = &stream;
        return DEProcessMessage(history, DE_ID_GET_TEXT_FACET, &info);
    }

    sDEObject* document = nullptr;
    sDEObject* history = nullptr;
};

TEST_F(HistoryTest, ValuesKeepTheirOwnFamilyAndAreStored) {
    DEHistoryValuesInfo values{};
    // A value other than the expected 0 shows that the call really writes the field.
    values.wordwrap = 7;
    ASSERT_EQ(DEProcessMessage(history, DE_ID_GET_HISTORY_VALUES, &values), 1);
    EXPECT_EQ(values.syntheticFilter, 0);
    EXPECT_EQ(values.wordwrap, 0);
    EXPECT_EQ(values.font.family, nullptr);
    EXPECT_EQ(DEProcessMessage(history, DE_ID_GET_HISTORY_VALUES, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(history, DE_ID_SET_HISTORY_VALUES, nullptr), -1);

    char16_t family[] = u"Helvetica";
    DEHistoryValuesInfo set{1, 0, 1, {family, 10, DE_FONT_BOLD}, 1};
    ASSERT_EQ(DEProcessMessage(history, DE_ID_SET_HISTORY_VALUES, &set), 1);
    // Changes the caller's buffer after the set: a history that kept the pointer would now answer
    // Xelvetica.
    family[0] = u'X';
    ASSERT_EQ(DEProcessMessage(history, DE_ID_GET_HISTORY_VALUES, &values), 1);
    EXPECT_EQ(values.syntheticFilter, 1);
    EXPECT_EQ(values.shortDesc, 1);
    EXPECT_EQ(values.wordwrap, 1);
    ASSERT_NE(values.font.family, nullptr);
    EXPECT_EQ(std::u16string(values.font.family), u"Helvetica");
    EXPECT_NE(values.font.family, family);
    EXPECT_EQ(values.font.pointSize, 10);
    // A null family keeps the stored one.
    set.font.family = nullptr;
    set.font.pointSize = 12;
    ASSERT_EQ(DEProcessMessage(history, DE_ID_SET_HISTORY_VALUES, &set), 1);
    ASSERT_EQ(DEProcessMessage(history, DE_ID_GET_HISTORY_VALUES, &values), 1);
    EXPECT_EQ(std::u16string(values.font.family), u"Helvetica");
    EXPECT_EQ(values.font.pointSize, 12);

    sDETreeRep* tree = DESerializeObject(history);
    std::string xml;
    // The XML arrives in pieces with a length, so each piece is cut by its count and appended to
    // the rest.
    sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                         *static_cast<std::string*>(user) +=
                             ovxtest::u8(std::u16string(chars, chars + count));
                     },
                     &xml};
    DESerializeTreeRep(tree, &out);
    for (const char* element : {"<synthetic_filter>1</synthetic_filter>", "<hidden_filter>0</hidden_filter>",
                                "<short_desc>1</short_desc>", "<wordwrap>1</wordwrap>",
                                "<font_family>Helvetica</font_family>", "<font_point>12</font_point>"})
        EXPECT_NE(xml.find(element), std::string::npos) << element << " in " << xml;
    EXPECT_EQ(xml.find("<value>"), std::string::npos) << xml;  // the text itself is not stored

    // Read back into a new history.
    sDEObject* copy = DECreateObject(DE_ID_HISTORY, document, nullptr);
    // Only value elements are handed over. The loop walks the tree's own nodes, so the tree is
    // destroyed after it.
    for (sDETreeRep* element = tree->child; element != nullptr; element = element->next)
        if (element->kind == DE_TREEREP_VALUE) DEProcessMessage(copy, DE_ID_PARSE_VALUE_ELEMENT, element);
    DEDestroyTreeRep(tree);
    // Read once the tree is gone, so the family has to come from the copy's own storage.
    DEHistoryValuesInfo read{};
    ASSERT_EQ(DEProcessMessage(copy, DE_ID_GET_HISTORY_VALUES, &read), 1);
    EXPECT_EQ(read.syntheticFilter, 1);
    EXPECT_EQ(read.shortDesc, 1);
    EXPECT_EQ(read.font.pointSize, 12);
    ASSERT_NE(read.font.family, nullptr);
    EXPECT_EQ(std::u16string(read.font.family), u"Helvetica");
}

TEST_F(HistoryTest, TextListsObjectsAfterWhatTheyAreBuiltFrom) {
    // Both filters are off, the family is null and the last field, wordwrap, is 1; with it on, the
    // entries carry no <nobr> until it is switched off below.
    DEHistoryValuesInfo values{0, 0, 0, {nullptr, 10, 0}, 1};
    ASSERT_EQ(DEProcessMessage(history, DE_ID_SET_HISTORY_VALUES, &values), 1);
    // An empty document has an empty history.
    EXPECT_EQ(DEProcessMessage(history, DE_ID_UPDATE_HISTORY_DATA, nullptr), 0);
    EXPECT_EQ(text(), "");

    buildLine();
    sDEObject* line = memberOf(DE_ID_LINE3);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(DEGetID(line), 0);
    EXPECT_EQ(DEProcessMessage(history, DE_ID_UPDATE_HISTORY_DATA, nullptr), 1);
    const std::string first = text();
    // Each entry: its bullet, then its name anchored on the object.
    std::vector<int> ids;
    const std::string bullet = "<rxmnor>&#x25CF; </rxmnor>";
    const std::string anchor = "<zkanchor index=";
    // Each search starts at the entry's own tag, so the ids are collected in the order of the
    // list.
    for (size_t at = first.find("<rxmli>"); at != std::string::npos; at = first.find("<rxmli>", at + 1)) {
        const size_t mark = first.find(bullet, at);
        const size_t name = first.find(anchor, at);
        ASSERT_NE(mark, std::string::npos) << first;
        ASSERT_NE(name, std::string::npos) << first;
        EXPECT_LT(mark, name) << first;
        // stoi stops at the first character that is not a digit, so the markup after the id need
        // not be cut off.
        ids.push_back(std::stoi(first.substr(name + anchor.size())));
    }
    // Two points and one line. With the line last, ids[0] and ids[1] are the points, which the
    // parents check below relies on.
    ASSERT_EQ(ids.size(), 3u) << first;
    EXPECT_EQ(ids.back(), DEGetID(line)) << first;  // the line after its two points
    EXPECT_EQ(first.find("<nobr>"), std::string::npos);
    // Unchanged figure: unchanged text.
    EXPECT_EQ(DEProcessMessage(history, DE_ID_UPDATE_HISTORY_DATA, nullptr), 0);

    // Only the wrapping changes, not the figure, yet the update must answer 1 because the markup
    // now differs.
    values.wordwrap = 0;
    ASSERT_EQ(DEProcessMessage(history, DE_ID_SET_HISTORY_VALUES, &values), 1);
    EXPECT_EQ(DEProcessMessage(history, DE_ID_UPDATE_HISTORY_DATA, nullptr), 1);
    EXPECT_NE(text().find("<rxmli><nobr>"), std::string::npos);

    // The parents of the line are its two points, one a line.
    std::u16string parents;
    ASSERT_EQ(parentsOf(DEGetID(line), parents), 1);
    const std::string p = ovxtest::u8(parents);
    EXPECT_NE(p.find("<zkanchor index=" + std::to_string(ids[0])), std::string::npos) << p;
    EXPECT_NE(p.find("<zkanchor index=" + std::to_string(ids[1])), std::string::npos) << p;
    EXPECT_NE(p.find("<br>"), std::string::npos) << p;
    // An id the document does not hold, and the history's own id: it is
    // no object of the history (asking it would ask the history again).
    for (const int id : {987654, DEGetID(history)}) {
        // Removes the line's parents from the first round; otherwise the check for an empty answer
        // would fail on old text.
        parents.clear();
        EXPECT_EQ(parentsOf(id, parents), 0) << id;
        EXPECT_TRUE(parents.empty()) << id;
    }
}

}  // namespace

}  // namespace history_test

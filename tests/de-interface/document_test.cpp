// The document object: its value elements, special members, document sets,
// values, the dirty flag and the window title, and its message protocol.
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>

#include <string>

#include "CommaLocale.h"
#include "InterfaceFixture.h"
#include "WideText.h"

namespace document_test {

using ovxtest::u8;

namespace {

class DocumentTest : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        document = makeDocument();
        ASSERT_NE(document, nullptr);
    }

    // The document's element as XML text.
    std::string documentText() {
        sDETreeRep* tree = DESerializeObject(document);
        std::string text;
        sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                             *static_cast<std::string*>(user) += u8(std::u16string(chars, chars + count));
                         },
                         &text};
        DESerializeTreeRep(tree, &out);
        DEDestroyTreeRep(tree);
        return text;
    }

    int setCall(int message, int set, std::vector<sDEObject*> objects) {
        DEDocumentSetInfo info{set, static_cast<int>(objects.size()), objects.data(), nullptr};
        return DEProcessMessage(document, message, &info);
    }
    int setSize(int set) {
        DEDocumentSetInfo info{set, 0, nullptr, nullptr};
        return DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET_SIZE, &info);
    }

    sDEObject* document = nullptr;
};

TEST_F(DocumentTest, ValueElementsInOrderUnderAnyLocale) {
    for (bool comma : {false, true}) {
        ovxtest::ScopedCommaLocale locale;
        if (comma && !locale.active()) continue;
        if (!comma) std::setlocale(LC_ALL, "C");
        const std::string text = documentText();
        const auto version = text.find("<orvelml_version>2.1.2 (318,Windows NT)</orvelml_version>");
        const auto animation = text.find("<animation_state>stopped</animation_state>");
        const auto cycling = text.find("<replay_construction_cycling_mode>off</replay_construction_cycling_mode>");
        const auto scale = text.find("<display_scale>1.000</display_scale>");
        ASSERT_NE(version, std::string::npos) << text;
        ASSERT_NE(animation, std::string::npos) << text;
        ASSERT_NE(cycling, std::string::npos) << text;
        ASSERT_NE(scale, std::string::npos) << text;
        EXPECT_LT(version, animation);
        EXPECT_LT(animation, cycling);
        EXPECT_LT(cycling, scale);
    }
}

TEST_F(DocumentTest, ValueElementsReadBack) {
    const std::string xml =
        "<document><orvelml_version>1.0 (7,Other)</orvelml_version><animation_state>running</animation_state>"
        "<replay_construction_cycling_mode>on</replay_construction_cycling_mode>"
        "<display_scale>1.5</display_scale></document>";
    sDETreeRep* tree = DEParseTreeRepFromString(xml.c_str(), static_cast<int>(xml.size()));
    ASSERT_NE(tree, nullptr);
    for (sDETreeRep* child = tree->child; child != nullptr; child = child->next)
        EXPECT_EQ(DEProcessMessage(document, DE_ID_PARSE_VALUE_ELEMENT, child), 1) << child->elementId;
    DEDestroyTreeRep(tree);
    DEDocumentValuesInfo values{};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &values), 1);
    EXPECT_EQ(values.displayScale, 1.5);
    ASSERT_NE(values.version, nullptr);
    EXPECT_EQ(std::u16string(values.version), u"1.0 (7,Other)");
    const std::string text = documentText();
    // "running" reads as starting; the program's own version is written.
    EXPECT_NE(text.find("<animation_state>starting</animation_state>"), std::string::npos) << text;
    EXPECT_NE(text.find("<replay_construction_cycling_mode>on<"), std::string::npos) << text;
    EXPECT_NE(text.find("2.1.2 (318,Windows NT)"), std::string::npos) << text;
    EXPECT_NE(text.find("<display_scale>1.500</display_scale>"), std::string::npos) << text;
}

TEST_F(DocumentTest, SetValuesCopiesTheVersionText) {
    DEDocumentValuesInfo values{};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &values), 1);
    EXPECT_EQ(values.displayScale, 1.0);
    EXPECT_EQ(values.version, nullptr);
    {
        std::u16string transient = u"3.0 (1,Test)";
        values.version = transient.c_str();
        values.flags = 8;
        ASSERT_EQ(DEProcessMessage(document, DE_ID_SET_DOCUMENT_VALUES, &values), 1);
        transient.assign(12, u'x');
    }
    DEDocumentValuesInfo read{};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &read);
    ASSERT_NE(read.version, nullptr);
    EXPECT_EQ(std::u16string(read.version), u"3.0 (1,Test)");
    EXPECT_EQ(read.flags, 8);
    read.version = nullptr;
    DEProcessMessage(document, DE_ID_SET_DOCUMENT_VALUES, &read);
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &values);
    EXPECT_EQ(values.version, nullptr);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SET_DOCUMENT_VALUES, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, nullptr), -1);
}

TEST_F(DocumentTest, APageOrViewShownAloneIsForgottenWhenItGoes) {
    sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
    sDEObject* view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(view, nullptr);
    DEDocumentValuesInfo values{0.0, page, view, 7, nullptr};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_SET_DOCUMENT_VALUES, &values), 1);
    DEDestroyObject(view);
    DEDocumentValuesInfo read{};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &read);
    EXPECT_EQ(read.page, page);
    EXPECT_EQ(read.view, nullptr);
    DEDestroyObject(page);
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &read);
    EXPECT_EQ(read.page, nullptr);
    EXPECT_EQ(read.flags, 7);
}

TEST_F(DocumentTest, RefusesASecondWindowOrToolbarAndEveryBitmap) {
    EXPECT_EQ(DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr), nullptr);
    sDEObject* toolbar = DECreateObject(DE_ID_TOOLBAR, document, nullptr);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(DECheckObjectStateBits(toolbar, DE_STATE_NO_UNDO, DE_STATE_NO_UNDO), 1);
    EXPECT_EQ(DECreateObject(DE_ID_TOOLBAR, document, nullptr), nullptr);
    EXPECT_EQ(DECreateObject(DE_ID_BITMAP, document, nullptr), nullptr);
    sDEObject* toolset = DECreateObject(DE_ID_TOOLSET, document, nullptr);
    ASSERT_NE(toolset, nullptr);
    EXPECT_EQ(DECheckObjectStateBits(toolset, DE_STATE_NO_UNDO, DE_STATE_NO_UNDO), 1);
    // Once the tool bar is gone, another one is accepted.
    DEDestroyObject(toolbar);
    EXPECT_NE(DECreateObject(DE_ID_TOOLBAR, document, nullptr), nullptr);
}

TEST_F(DocumentTest, SetsCarryTheirBitsAndNotifyOnce) {
    sDEObject* a = DECreateObject(DE_ID_REAL, document, nullptr);
    sDEObject* b = DECreateObject(DE_ID_REAL, document, nullptr);
    EXPECT_EQ(setCall(DE_ID_INSERT_IN_DOCUMENT_SET, 1, {a}), 1);
    EXPECT_EQ(iftest::windowLog().selectionChanges, 1);
    EXPECT_EQ(DECheckObjectStateBits(a, DE_STATE_SELECTED, DE_STATE_SELECTED), 1);
    // Already selected: no notification.
    EXPECT_EQ(setCall(DE_ID_INSERT_IN_DOCUMENT_SET, 1, {a}), 1);
    EXPECT_EQ(iftest::windowLog().selectionChanges, 1);
    EXPECT_EQ(setCall(DE_ID_INSERT_IN_DOCUMENT_SET, 1, {}), 0);
    EXPECT_EQ(setCall(DE_ID_REMOVE_OR_INSERT_IN_DOCUMENT_SET, 1, {}), 0);
    EXPECT_EQ(setCall(DE_ID_REMOVE_OR_INSERT_IN_DOCUMENT_SET, 1, {a, b}), 1);
    EXPECT_EQ(DECheckObjectStateBits(a, DE_STATE_SELECTED, 0), 1);
    EXPECT_EQ(DECheckObjectStateBits(b, DE_STATE_SELECTED, DE_STATE_SELECTED), 1);
    EXPECT_EQ(setSize(1), 1);
    EXPECT_EQ(iftest::windowLog().selectionChanges, 2);
    // Destroying the only selected object notifies once.
    DEDestroyObject(b);
    EXPECT_EQ(setSize(1), 0);
    EXPECT_EQ(iftest::windowLog().selectionChanges, 3);
    // Temporaries are grayed and left out of files and picking.
    EXPECT_EQ(setCall(DE_ID_INSERT_IN_DOCUMENT_SET, 2, {a}), 1);
    EXPECT_EQ(DECheckObjectStateBits(a, 0x610, 0x610), 1);
    EXPECT_EQ(setCall(DE_ID_CLEAR_DOCUMENT_SET, 2, {}), 1);
    EXPECT_EQ(DECheckObjectStateBits(a, 0x610, 0), 1);
    // Selected views relayout the workspace.
    const int updates = iftest::windowLog().layoutUpdates;
    EXPECT_EQ(setCall(DE_ID_INSERT_IN_DOCUMENT_SET, 3, {a}), 1);
    EXPECT_EQ(iftest::windowLog().layoutUpdates, updates + 1);
    // Bad records and set numbers change nothing.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, nullptr), -1);
    EXPECT_EQ(setCall(DE_ID_INSERT_IN_DOCUMENT_SET, 5, {a}), -1);
    EXPECT_EQ(setCall(DE_ID_CLEAR_DOCUMENT_SET, -1, {}), -1);
    DEDocumentSetInfo noObjects{1, 2, nullptr, nullptr};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &noObjects), -1);
}

TEST_F(DocumentTest, DirtyFlagRetitlesTheWindow) {
    DEProcessMessage(document, DE_ID_SET_OBJECT_LABEL, (void*)u"Figure ${0}");
    sDEObject* key = DECreateObject(DE_ID_STRING, application, nullptr);
    ASSERT_NE(key, nullptr);
    ASSERT_GT(DEAssignSpecificID(key, DEGetStringIndex(u"document_string", 1)), 0);
    DEProcessMessage(key, DE_ID_SET_STRING_VALUE, (void*)u"Doc");
    EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 0);
    DEProcessMessage(document, DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
    EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
    ASSERT_EQ(iftest::windowLog().titles.size(), 1u);
    EXPECT_EQ(iftest::windowLog().titles[0], u"Figure Doc");
    EXPECT_TRUE(iftest::windowLog().dirty[0]);
    // The same value again does nothing.
    DEProcessMessage(document, DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
    EXPECT_EQ(iftest::windowLog().titles.size(), 1u);
    DEProcessMessage(document, DE_ID_SET_DOCUMENT_DIRTY, nullptr);
    EXPECT_EQ(iftest::windowLog().titles.size(), 2u);
    EXPECT_FALSE(iftest::windowLog().dirty[1]);
}

TEST_F(DocumentTest, WindowRequestsWithoutAWindow) {
    sDEObject* bare = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(DEProcessMessage(bare, DE_ID_SHOW_WINDOW, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(bare, DE_ID_GET_SCREEN_WINDOW, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(bare, DE_ID_SET_WINDOW_TITLE, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(bare, DE_ID_SAVE_WINDOW_INFO, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(bare, DE_ID_PROCESS_INPUT_EVENT, nullptr), -1);
    // activate_tool without a default tool fails after its report.
    EXPECT_EQ(DEProcessMessage(bare, DE_ID_ACTIVATE_TOOL, nullptr), -1);
    // Without an object the class answers 0, and 1 to the context release.
    EXPECT_EQ(DEProcessClassMessage(DE_ID_DOCUMENT, DE_ID_GLRELEASE_CONTEXT_DATA, nullptr), 1);
    EXPECT_EQ(DEProcessClassMessage(DE_ID_DOCUMENT, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 0);
}

TEST_F(DocumentTest, ToolActivationGoesThroughTheWindow) {
    sDEObject* tool = DECreateObject(DE_ID_ARROW_TOOL, application, nullptr);
    ASSERT_NE(tool, nullptr);
    sDEObject* ref = DECreateObject(DE_ID_REF, document, nullptr);
    ASSERT_NE(ref, nullptr);
    ASSERT_GT(DEAssignSpecificID(ref, DEGetStringIndex(u"default_document_tool", 1)), 0);
    ASSERT_GT(DESetAttribute(ref, DE_ID_TARGET, 1, &tool), 0);
    sDEObject* selected = DECreateObject(DE_ID_REAL, document, nullptr);
    setCall(DE_ID_INSERT_IN_DOCUMENT_SET, 1, {selected});
    EXPECT_EQ(DEProcessMessage(document, DE_ID_ACTIVATE_TOOL, nullptr), 0);
    EXPECT_EQ(iftest::windowLog().toolActivations, 1);
    DEObjectResultInfo active{nullptr};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_ACTIVE_TOOL, &active), 1);
    EXPECT_EQ(active.object, tool);
    EXPECT_EQ(setSize(1), 0);
    // Highlighting shows a tool to the owner without making it active.
    sDEObject* other = DECreateObject(DE_ID_CONSTRUCTION_TOOL, application, nullptr);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_NOTIFY_TOOL_HIGHLIGHTED, other), 1);
    DEProcessMessage(document, DE_ID_GET_ACTIVE_TOOL, &active);
    EXPECT_EQ(active.object, tool);
}

}  // namespace

}  // namespace document_test

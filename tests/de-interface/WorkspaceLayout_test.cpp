// The workspace of a document: pages in rows, centring, fitting, views on
// pages with their size handles, resizing and moving views.
#include "WorkspaceLayout.h"

#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/DEViews.h>

#include <cmath>
#include <string>
#include <vector>

#include "SizeHandles.h"
#include "WideText.h"
#include "WorkspaceFixture.h"

namespace workspacelayout_test {

using ovxtest::u8;

namespace {

using iftest::Box;
using iftest::Workspace;

TEST_F(Workspace, OnePageCentredInTheWindow) {
    page(20, 30);
    ASSERT_EQ(lay(0, 400, 320), 0);
    EXPECT_EQ(layout.width, 220);
    EXPECT_EQ(layout.height, 320);
    EXPECT_EQ(layout.xOffset, -90);
    EXPECT_EQ(layout.yOffset, 0);
    ASSERT_NE(layout.root, nullptr);
    EXPECT_EQ(layout.root->object, document);
    EXPECT_EQ(children(layout.root), (std::vector<Box>{{10, 10, 200, 300}}));
    // Fitting the width of the page in a window of 220 pixels gives zoom 1.
    sDEObject* only = nullptr;
    DEObjectEnumerator first{[](void* user, void* item) { *static_cast<void**>(user) = item; }, &only};
    DEGetMembersMatchingClass(document, DE_ID_PAGE, &first);
    ASSERT_EQ(lay(DE_LAYOUT_FIT_WIDTH, 220, 1000, 3.0, only), 0);
    EXPECT_DOUBLE_EQ(layout.zoom, 1.0);
    // Fitting both ways takes the smaller zoom.
    ASSERT_EQ(lay(DE_LAYOUT_FIT_WIDTH | DE_LAYOUT_FIT_HEIGHT, 420, 320, 3.0, only), 0);
    EXPECT_DOUBLE_EQ(layout.zoom, 1.0);
    // Nothing to fit: the whole content is fitted, never an endless zoom.
    ASSERT_EQ(lay(DE_LAYOUT_FIT_WIDTH, 420, 320, 3.0), 0);
    EXPECT_DOUBLE_EQ(layout.zoom, 2.0);
    // Sizes beyond pixels fail.
    EXPECT_EQ(lay(0, 400, 320, 1e300), -1);
}

TEST_F(Workspace, PagesInRowsByFlags) {
    page(20, 30, 3);
    page(10, 10, 1);
    page(20, 20, 2);
    // One column: the pages by number, each centred in its column.
    ASSERT_EQ(lay(0, 100, 100), 0);
    EXPECT_EQ(children(layout.root), (std::vector<Box>{{60, 10, 100, 100}, {10, 120, 200, 200}, {10, 330, 200, 300}}));
    EXPECT_EQ(layout.width, 220);
    EXPECT_EQ(layout.height, 640);
    EXPECT_EQ(layout.xOffset, 0);
    // One row, as high as the tallest page.
    ASSERT_EQ(lay(DE_LAYOUT_HORIZONTAL, 100, 100), 0);
    EXPECT_EQ(children(layout.root), (std::vector<Box>{{10, 110, 100, 100}, {120, 60, 200, 200}, {330, 10, 200, 300}}));
    EXPECT_EQ(layout.width, 540);
    EXPECT_EQ(layout.height, 320);
    // Two per row: two rows, the second holding one page; each column as
    // wide as its widest page.
    ASSERT_EQ(lay(DE_LAYOUT_TWO_PAGES, 100, 100), 0);
    EXPECT_EQ(children(layout.root), (std::vector<Box>{{60, 60, 100, 100}, {220, 10, 200, 200}, {10, 220, 200, 300}}));
    EXPECT_EQ(layout.width, 430);
    EXPECT_EQ(layout.height, 530);
}

TEST_F(Workspace, NoPageNoLayout) {
    EXPECT_EQ(lay(0, 100, 100), -1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT, nullptr), -1);
}

TEST_F(Workspace, ViewsAndTheirHandles) {
    sDEObject* p = page(20, 30);
    sDEObject* v = view(p, 2, 3, 10, 5);
    ASSERT_EQ(lay(0, 220, 320), 0);
    ASSERT_EQ(children(layout.root).size(), 1u);
    EXPECT_EQ(children(layout.root->children), (std::vector<Box>{{20, 30, 100, 50}}));
    EXPECT_EQ(children(layout.root->children->children).size(), 0u);
    // A selected view gets its eight handles, side 4 by default.
    DESetObjectStateBits(v, DE_STATE_SELECTED, DE_STATE_SELECTED);
    ASSERT_EQ(lay(0, 220, 320), 0);
    const std::vector<Box> handles = children(layout.root->children->children);
    EXPECT_EQ(handles, (std::vector<Box>{{0, 0, 4, 4}, {48, 0, 4, 4}, {96, 0, 4, 4}, {96, 23, 4, 4},
                                          {96, 46, 4, 4}, {48, 46, 4, 4}, {0, 46, 4, 4}, {0, 23, 4, 4}}));
    // Handles are never written.
    sDETreeRep* tree = DESerializeObject(v);
    std::string text;
    sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                         *static_cast<std::string*>(user) += u8(std::u16string(chars, chars + count));
                     },
                     &text};
    DESerializeTreeRep(tree, &out);
    DEDestroyTreeRep(tree);
    EXPECT_EQ(text.find("size_handle"), std::string::npos) << text;
    EXPECT_NE(text.find("<width>10.000</width>"), std::string::npos) << text;
    EXPECT_LT(text.find("<width>"), text.find("<show_locked>false</show_locked>"));
    // The active view is the first pickable view of the active page.
    DEObjectResultInfo active{nullptr};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_ACTIVE_VIEW, &active), 1);
    EXPECT_EQ(active.object, v);
}

TEST_F(Workspace, ViewInfoLayersAndWhite) {
    sDEObject* v = view(nullptr, 0, 0, 1, 1);
    std::vector<sDEObject*> layers;
    for (int i = 0; i < 12; ++i) {
        sDEObject* layer = DECreateObject(DE_ID_INT, document, nullptr);
        DEProcessMessage(layer, DE_ID_SET_INT_VALUE, &i);
        DESetObjectStateBits(layer, DE_STATE_DEFINED, DE_STATE_DEFINED);
        layers.push_back(layer);
    }
    ASSERT_GT(DESetAttribute(v, DE_ID_LAYERS, 12, layers.data()), 0);
    DEViewInfo info{};
    ASSERT_EQ(DEProcessMessage(v, DE_ID_GET_VIEW_INFO, &info), 1);
    EXPECT_EQ(info.attributes.nLayers, 10);
    EXPECT_EQ(info.attrValues.nLayers, 10);
    EXPECT_EQ(info.attrValues.layers[9], 9);
    EXPECT_EQ(info.attributes.background_color, nullptr);
    for (unsigned char channel : info.attrValues.background_color) EXPECT_EQ(channel, 255);
    sDEObject* white = DECreateObject(DE_ID_COLOR, application, nullptr);
    ASSERT_GT(DEAssignSpecificID(white, DEGetStringIndex(u"white", 1)), 0);
    DEProcessMessage(v, DE_ID_GET_VIEW_INFO, &info);
    EXPECT_EQ(info.attributes.background_color, white);
    // The same values again change nothing.
    DEViewValuesInfo same = valuesOf(v);
    EXPECT_EQ(DEProcessMessage(v, DE_ID_SET_VIEW_VALUES, &same), 0);
    same.x = 0.25;
    EXPECT_EQ(DEProcessMessage(v, DE_ID_SET_VIEW_VALUES, &same), 1);
}

TEST_F(Workspace, ANewPageWritesNoNumber) {
    sDEObject* p = DECreateObject(DE_ID_PAGE, document, nullptr);
    DEPageInfo info{};
    ASSERT_EQ(DEProcessMessage(p, DE_ID_GET_PAGE_INFO, &info), 1);
    EXPECT_EQ(info.width, 21.0);
    EXPECT_EQ(info.height, 29.7);
    EXPECT_EQ(info.number, -1);
    sDETreeRep* tree = DESerializeObject(p);
    std::string text;
    sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                         *static_cast<std::string*>(user) += u8(std::u16string(chars, chars + count));
                     },
                     &text};
    DESerializeTreeRep(tree, &out);
    DEDestroyTreeRep(tree);
    EXPECT_NE(text.find("<width>21.000</width>"), std::string::npos) << text;
    EXPECT_NE(text.find("<height>29.700</height>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<number>"), std::string::npos) << text;
}

TEST(SizeHandleResize, EdgesStayOnThePageAndOnTheGrid) {
    struct Case {
        int index;
        double a, b, grid;
        DEViewValuesInfo expected;
    };
    const DEViewValuesInfo start{4, 3, 2, 2, false};  // x 2..6, y 2..5 on a 20 x 30 page
    const Case cases[] = {
        // Top left past the bottom right corner: 0.5 at the far edges.
        {0, 9, 9, 0, {0.5, 0.5, 5.5, 4.5, false}},
        // The same on a grid: the snapped edge would leave less than 0.5.
        {0, 9, 9, 0.5, {0.5, 0.5, 5.5, 4.5, false}},
        {3, 7.74, 0, 0.5, {5.5, 3, 2, 2, false}},
        {3, 7.74, 0, 0, {5.74, 3, 2, 2, false}},
        {4, 25, 40, 0, {18, 28, 2, 2, false}},
        {1, 0, -3, 0, {4, 5, 2, 0, false}},
        {7, 1.2, 0, 1, {5, 3, 1, 2, false}},
        {5, 0, 5.2, 0.5, {4, 3, 2, 2, false}},
    };
    for (const Case& c : cases) {
        DEViewValuesInfo v = start;
        de::resizeViewValues(v, c.index, c.a, c.b, 20, 30, c.grid);
        EXPECT_NEAR(v.width, c.expected.width, 1e-12) << c.index;
        EXPECT_NEAR(v.height, c.expected.height, 1e-12) << c.index;
        EXPECT_NEAR(v.x, c.expected.x, 1e-12) << c.index;
        EXPECT_NEAR(v.y, c.expected.y, 1e-12) << c.index;
    }
    const int cursors[] = {8, 5, 7, 6, 8, 5, 7, 6};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(de::sizeHandleCursor(i), cursors[i]);
}

TEST_F(Workspace, MovingAViewSnapsUnlessControlIsHeld) {
    DESettingsDoubleValueInfo grid{u"app_settings/layout_grid_size", 0.5};
    ASSERT_EQ(DEProcessMessage(application, DE_ID_SET_SETTINGS_DOUBLE_VALUE, &grid), 1);
    sDEObject* first = page(20, 30);
    sDEObject* second = page(20, 30);
    sDEObject* v = view(first, 0, 0, 4, 3);
    EXPECT_TRUE(de::moveViewToPage(document, v, second, true, 1.26, 1.26));
    EXPECT_EQ(valuesOf(v).x, 1.0);
    EXPECT_EQ(valuesOf(v).y, 1.0);
    EXPECT_EQ(DEGetAttributeSize(first, DE_ID_VIEWS), 0);
    ASSERT_EQ(DEGetAttributeSize(second, DE_ID_VIEWS), 1);
    EXPECT_EQ(DEGetAttributeElement(second, DE_ID_VIEWS, 0), v);
    EXPECT_TRUE(de::moveViewToPage(document, v, second, false, 1.26, 1.26));
    EXPECT_EQ(valuesOf(v).x, 1.26);
    // Kept on the page.
    EXPECT_TRUE(de::moveViewToPage(document, v, second, false, 19, -2));
    EXPECT_EQ(valuesOf(v).x, 16);
    EXPECT_EQ(valuesOf(v).y, 0);
}

TEST_F(Workspace, DraggingAHandleResizesTheView) {
    sDEObject* p = page(20, 30);
    sDEObject* v = view(p, 2, 2, 4, 3);
    DESetObjectStateBits(v, DE_STATE_SELECTED, DE_STATE_SELECTED);
    ASSERT_EQ(lay(0, 220, 320), 0);
    DEBoxHierarchy* pageBox = layout.root->children;
    DEBoxHierarchy* viewBox = pageBox->children;
    DEBoxHierarchy* handleBox = viewBox->children;
    for (int i = 0; i < 3; ++i) handleBox = handleBox->next;  // middle right
    DEProcessInputEventInfo event{};
    event.box = handleBox;
    event.pixelSize = 0.1;
    event.boxX = 20;  // 2 cm to the right of the handle
    event.type = 5;
    DEProcessManipulatorInputInfo pmi{};
    pmi.event = &event;
    pmi.owner = document;
    ASSERT_EQ(DEProcessMessage(handleBox->object, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi), 1);
    EXPECT_EQ(event.cursor, 6);
    EXPECT_NEAR(valuesOf(v).width, 5.6, 1e-9);
    event.type = 6;
    EXPECT_EQ(DEProcessMessage(handleBox->object, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi), 2);
    EXPECT_EQ(DEProcessMessage(handleBox->object, DE_ID_PROCESS_MANIPULATOR_INPUT, nullptr), -1);
}

// Deleting a view takes it off its page with what only it uses; a layer
// other views or drawn objects still use stays.
TEST_F(Workspace, DeletingViewsAndPages) {
    sDEObject* first = page(20, 30);
    sDEObject* second = page(20, 30);
    sDEObject* a = view(first, 0, 0, 4, 3);
    sDEObject* b = view(first, 5, 0, 4, 3);
    sDEObject* c = view(second, 0, 0, 4, 3);
    sDEObject* shared = DECreateObject(DE_ID_INT, document, nullptr);
    sDEObject* ownLayer = DECreateObject(DE_ID_INT, document, nullptr);
    sDEObject* aLayers[2] = {shared, ownLayer};
    ASSERT_GT(DESetAttribute(a, DE_ID_LAYERS, 2, aLayers), 0);
    ASSERT_GT(DESetAttribute(b, DE_ID_LAYERS, 1, &shared), 0);
    for (sDEObject* v : {a, b, c}) DEProcessMessage(v, DE_ID_CREATE_LINKS, nullptr);
    ASSERT_GT(DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &first), 0);

    de::deleteView(document, a);
    ASSERT_EQ(DEGetAttributeSize(first, DE_ID_VIEWS), 1);
    EXPECT_EQ(DEGetAttributeElement(first, DE_ID_VIEWS, 0), b);
    EXPECT_EQ(DEGetAttributeElement(b, DE_ID_LAYERS, 0), shared);
    const auto members = [&](int classId) {
        int n = 0;
        DEObjectEnumerator count{[](void* user, void*) { ++*static_cast<int*>(user); }, &n};
        DEGetMembersMatchingClass(document, classId, &count);
        return n;
    };
    EXPECT_EQ(members(DE_ID_VIEW), 2);
    EXPECT_EQ(members(DE_ID_INT), 1);  // the layer only the deleted view used went

    de::deletePage(document, first);
    EXPECT_EQ(DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0), nullptr);
    EXPECT_EQ(members(DE_ID_PAGE), 1);
    EXPECT_EQ(members(DE_ID_VIEW), 1);
    EXPECT_EQ(DEGetAttributeElement(second, DE_ID_VIEWS, 0), c);
    EXPECT_EQ(de::getActivePage(document), second);
}

// Without an active page the first page by number becomes active, whatever
// the order the pages were made in (the members are kept by address).
TEST_F(Workspace, WithoutAnActivePageTheFirstByNumberBecomesActive) {
    std::vector<sDEObject*> made;
    for (int number : {3, 5, 1, 4, 2}) made.push_back(page(21, 29.7, number));
    DESetObjectStateBits(made[2], DE_STATE_NO_PICKING, DE_STATE_NO_PICKING);  // page 1 cannot be picked
    EXPECT_EQ(de::getActivePage(document), made[4]);
    EXPECT_EQ(DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0), made[4]);
    DEDestroyObject(made[4]);
    EXPECT_EQ(de::getActivePage(document), made[0]);
}

}  // namespace

}  // namespace workspacelayout_test

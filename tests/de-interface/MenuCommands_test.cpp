// The document's menu commands with their undo steps, the states of the
// items that depend on the document, the previews of style items and the
// document's tool bar.
#include <ovxbase/DEGraphicObject.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxinterface/DEDocuments.h>

#include <fstream>
#include <string>
#include <vector>

#include "ClipboardScene.h"

namespace menucommands_test {

namespace {

using cliptest::ClipboardScene;
using cliptest::membersOf;
using cliptest::sceneLog;

// Free points A and B with the line through them and a free point C on
// the hidden layer, on a page with a 3D view; a text view beside.
const std::string kFigure = R"(
  <page><id>%900</id><width>21</width><height>29.7</height><number>1</number><views>%901 %21</views></page>
  <gview3><id>%901</id><width>18</width><height>15</height><x>1.5</x><y>1.5</y><layers>default_layer</layers></gview3>
  <point3><id>%1</id><graphic_layers>default_layer</graphic_layers></point3>
  <point3><id>%2</id><graphic_layers>default_layer</graphic_layers></point3>
  <point3><id>%4</id><graphic_layers>hidden_layer</graphic_layers></point3>
  <free_point_in_space3><id>%11</id><position>(1,0,0,1)</position><out_point>%1</out_point></free_point_in_space3>
  <free_point_in_space3><id>%12</id><position>(0,1,0,1)</position><out_point>%2</out_point></free_point_in_space3>
  <free_point_in_space3><id>%14</id><position>(0,0,1,1)</position><out_point>%4</out_point></free_point_in_space3>
  <line3><id>%3</id><graphic_layers>default_layer</graphic_layers></line3>
  <line_by_two_points3><id>%13</id><in_points>%1 %2</in_points><out_line>%3</out_line></line_by_two_points3>
  <tview><id>%21</id><width>5</width><height>2</height></tview>)";

class MenuCommands : public ClipboardScene {
protected:
    void SetUp() override {
        ClipboardScene::SetUp();
        document = openDocument(kFigure);
        ASSERT_NE(document, nullptr);
        a = member(document, -1);
        b = member(document, -2);
        c = member(document, -4);
        line = member(document, -3);
        view = member(document, -901);
        textView = member(document, -21);
        steps = undoSteps(document);
    }
    sDEObject* layerOf(sDEObject* object) { return DEGetAttributeElement(object, DE_ID_GRAPHIC_LAYERS, 0); }
    int newSteps() { return undoSteps(document) - steps; }
    void setClipboardText(int format, const char* text) {
        DEClipboardData data{format, text};
        ASSERT_EQ(DEProcessMessage(clipboard, DE_ID_SET_CLIPBOARD_DATA, &data), 1);
    }

    sDEObject* document = nullptr;
    sDEObject *a = nullptr, *b = nullptr, *c = nullptr, *line = nullptr;
    sDEObject *view = nullptr, *textView = nullptr;
    int steps = 0;
};

TEST_F(MenuCommands, DeleteTakesTheSelectedViewsFirstElseTheObjectsWithWhatDependsOnThem) {
    select(document, {a, c});
    select(document, {textView}, 3);
    EXPECT_EQ(activate(document, u"edit_delete_menu"), 1);
    EXPECT_EQ(membersOf(document, DE_ID_TVIEW).size(), 0u);
    EXPECT_EQ(membersOf(document, DE_ID_POINT3).size(), 3u);
    EXPECT_EQ(newSteps(), 1);

    select(document, {a});
    EXPECT_EQ(activate(document, u"edit_delete_menu"), 1);
    // The point, its relation, the line through it and the line's relation.
    EXPECT_EQ(membersOf(document, DE_ID_POINT3).size(), 2u);
    EXPECT_TRUE(membersOf(document, DE_ID_LINE3).empty());
    EXPECT_EQ(membersOf(document, DE_ID_FREE_POINT_IN_SPACE3).size(), 2u);
    EXPECT_EQ(newSteps(), 2);
}

TEST_F(MenuCommands, CutCopiesThenDeletesAndWithNothingSelectedDoesNothing) {
    setClipboardText(DE_CLIPBOARD_LAYOUT, "<document/>");
    item(u"edit_copy_menu");
    item(u"edit_delete_menu");
    const std::string before = documentText(document);
    EXPECT_EQ(activate(document, u"edit_cut_menu"), 0);
    EXPECT_EQ(documentText(document), before);
    EXPECT_EQ(clipboardText(DE_CLIPBOARD_LAYOUT), "<document/>");
    EXPECT_EQ(newSteps(), 0);

    select(document, {line});
    item(u"edit_copy_menu");
    item(u"edit_delete_menu");
    EXPECT_EQ(activate(document, u"edit_cut_menu"), 1);
    EXPECT_TRUE(membersOf(document, DE_ID_LINE3).empty());
    EXPECT_NE(clipboardText(DE_CLIPBOARD_INTERNAL).find("<line3>"), std::string::npos);
    EXPECT_EQ(clipboardText(DE_CLIPBOARD_LAYOUT), "");  // the copy cleared the clipboard
    EXPECT_EQ(newSteps(), 1);
}

TEST_F(MenuCommands, CopyingAViewPutsItsLayoutTheDocumentAndAPictureAtOneHundredDotsPerInch) {
    select(document, {view}, 3);
    EXPECT_EQ(activate(document, u"edit_copy_menu"), 1);
    ASSERT_EQ(sceneLog().pictures.size(), 1u);
    EXPECT_EQ(sceneLog().pictures[0].view, view);
    EXPECT_EQ(sceneLog().pictures[0].resolution, 100);
    EXPECT_EQ(sceneLog().pictures[0].oversampling, 2);
    EXPECT_NE(clipboardText(DE_CLIPBOARD_LAYOUT).find("<gview3>"), std::string::npos);
    EXPECT_NE(clipboardText(DE_CLIPBOARD_DOCUMENT).find("<gview3>"), std::string::npos);
    EXPECT_EQ(clipboardText(DE_CLIPBOARD_DOCUMENT).find("<tview>"), std::string::npos);
    EXPECT_FALSE(clipboardText(DE_CLIPBOARD_PNG).empty());

    // Without a picture the other formats are there.
    sceneLog().pictureAnswer = -1;
    EXPECT_EQ(activate(document, u"edit_copy_menu"), 1);
    EXPECT_EQ(clipboardText(DE_CLIPBOARD_PNG), "");
    EXPECT_FALSE(clipboardText(DE_CLIPBOARD_DOCUMENT).empty());
    // A text view brings no picture and no document.
    select(document, {textView}, 3);
    EXPECT_EQ(activate(document, u"edit_copy_menu"), 1);
    EXPECT_NE(clipboardText(DE_CLIPBOARD_LAYOUT).find("<tview>"), std::string::npos);
    EXPECT_EQ(clipboardText(DE_CLIPBOARD_DOCUMENT), "");
    EXPECT_EQ(sceneLog().pictures.size(), 2u);
    EXPECT_EQ(newSteps(), 0);
}

TEST_F(MenuCommands, CopyingThePageKeepsWhatTheClipboardHeld) {
    select(document, {a});
    ASSERT_EQ(activate(document, u"edit_copy_menu"), 1);
    ASSERT_FALSE(clipboardText(DE_CLIPBOARD_INTERNAL).empty());
    DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, std::vector<sDEObject*>{member(document, -900)}.data());
    EXPECT_EQ(activate(document, u"document_copy_page_menu"), 1);
    EXPECT_NE(clipboardText(DE_CLIPBOARD_LAYOUT).find("<page>"), std::string::npos);
    EXPECT_FALSE(clipboardText(DE_CLIPBOARD_INTERNAL).empty());

    // Pasted, the page comes after the active page with its view.
    EXPECT_EQ(activate(document, u"edit_paste_menu"), 1);
    const std::vector<sDEObject*> pages = membersOf(document, DE_ID_PAGE);
    ASSERT_EQ(pages.size(), 2u);
    sDEObject* pasted = DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0);
    ASSERT_NE(pasted, member(document, -900));
    DEPageInfo info{};
    DEProcessMessage(pasted, DE_ID_GET_PAGE_INFO, &info);
    EXPECT_EQ(info.number, 2);
    EXPECT_EQ(DEGetAttributeSize(pasted, DE_ID_VIEWS), 2);
    EXPECT_EQ(newSteps(), 1);
}

TEST_F(MenuCommands, PastingObjectsSelectsThemInOneStep) {
    select(document, {line});
    ASSERT_EQ(activate(document, u"edit_copy_menu"), 1);
    EXPECT_EQ(activate(document, u"edit_paste_menu"), 1);
    EXPECT_EQ(membersOf(document, DE_ID_LINE3).size(), 2u);
    EXPECT_EQ(selection(document).size(), 3u);
    EXPECT_EQ(newSteps(), 1);
    DEOperateDocumentStackInfo undo{1, 1};
    DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo);
    EXPECT_EQ(membersOf(document, DE_ID_LINE3).size(), 1u);
}

// What the document's own objects are: each point's place and relation,
// the line's relation.
struct OwnObjects {
    std::vector<double> a, b;
    sDEObject *aRelation, *bRelation, *lineRelation;
    bool operator==(const OwnObjects& o) const {
        return a == o.a && b == o.b && aRelation == o.aRelation && bRelation == o.bRelation &&
               lineRelation == o.lineRelation;
    }
};

TEST_F(MenuCommands, APasteNeverDrivesTheDocumentsOwnObjectsAndItsUndoGivesTheDocumentBack) {
    auto own = [&] {
        return OwnObjects{position(a), position(b), DEGetControllingRelation(a), DEGetControllingRelation(b),
                          DEGetControllingRelation(line)};
    };
    struct Case {
        int format;
        const char* text;
        std::size_t selected;  // pasted objects left to select
    };
    const Case cases[] = {
        // A free relation of the document's point A.
        {DE_CLIPBOARD_INTERNAL,
         "<document><free_point_in_space3><id>%5</id><position>(2,0,0,1)</position>"
         "<out_point>%1</out_point></free_point_in_space3></document>",
         0},
        {DE_CLIPBOARD_LAYOUT,
         "<document><free_point_in_space3><id>%5</id><position>(3,0,0,1)</position>"
         "<out_point>%2</out_point></free_point_in_space3></document>",
         0},
        // Pasted points with a line relation through them whose line is the
        // document's: the points stay, the relation does not.
        {DE_CLIPBOARD_INTERNAL,
         "<document><point3><id>%1</id><graphic_layers>default_layer</graphic_layers></point3>"
         "<point3><id>%2</id><graphic_layers>default_layer</graphic_layers></point3>"
         "<free_point_in_space3><id>%11</id><position>(5,0,0,1)</position><out_point>%1</out_point></free_point_in_space3>"
         "<free_point_in_space3><id>%12</id><position>(0,5,0,1)</position><out_point>%2</out_point></free_point_in_space3>"
         "<line_by_two_points3><id>%13</id><in_points>%1 %2</in_points><out_line>%3</out_line></line_by_two_points3>"
         "</document>",
         2},
        // A relation inside a pasted point reaches the document's point
        // through its owners.
        {DE_CLIPBOARD_LAYOUT,
         "<document><point3><id>%7</id><free_point_in_space3><position>(2,0,0,1)</position>"
         "<out_point>%2</out_point></free_point_in_space3></point3></document>",
         0},
    };
    // The page and the view the paste goes to, as the window sets them.
    DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, std::vector<sDEObject*>{member(document, -900)}.data());
    DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
    DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    for (const Case& k : cases) {
        ASSERT_EQ(DEProcessMessage(clipboard, DE_ID_CLEAR_CLIPBOARD, nullptr), 1);
        setClipboardText(k.format, k.text);
        const std::string before = documentText(document);
        const OwnObjects was = own();
        const int stepsBefore = undoSteps(document);
        EXPECT_EQ(activate(document, u"edit_paste_menu"), 1);
        DEProcessTasks(0);
        EXPECT_TRUE(own() == was) << k.text;
        EXPECT_EQ(selection(document).size(), k.selected) << k.text;
        const int made = undoSteps(document) - stepsBefore;
        ASSERT_LE(made, 1) << k.text;
        if (made == 1) {
            DEOperateDocumentStackInfo undo{1, 1};
            DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo);
            DEProcessTasks(0);
        }
        EXPECT_EQ(documentText(document), before) << k.text;
        EXPECT_TRUE(own() == was) << k.text;
    }
}

TEST_F(MenuCommands, APastedConstructionMayBuildOnTheDocumentsOwnObjects) {
    // The midpoint of the document's points A and B.
    setClipboardText(DE_CLIPBOARD_INTERNAL,
                     "<document><point3><id>%5</id><graphic_layers>default_layer</graphic_layers></point3>"
                     "<point_middle_of_two_points3><id>%15</id><in_points>%1 %2</in_points><out_point>%5</out_point>"
                     "</point_middle_of_two_points3></document>");
    const std::string before = documentText(document);
    EXPECT_EQ(activate(document, u"edit_paste_menu"), 1);
    EXPECT_EQ(newSteps(), 1);
    const std::vector<sDEObject*> pasted = selection(document);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(position(pasted.front()), (std::vector<double>{0.5, 0.5, 0}));
    sDEObject* relation = DEGetControllingRelation(pasted.front());
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(DEGetAttributeElement(relation, DE_ID_IN_POINTS, 0), a);
    EXPECT_EQ(DEGetAttributeElement(relation, DE_ID_IN_POINTS, 1), b);
    DEOperateDocumentStackInfo undo{1, 1};
    DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo);
    DEProcessTasks(0);
    EXPECT_EQ(documentText(document), before);
}

TEST_F(MenuCommands, HideShowSwapsEachObjectByItself) {
    // Without a layer of its own an object is drawn on the view's first one
    // (so are the objects of the shipped examples): it is a shown one.
    DESetAttribute(b, DE_ID_GRAPHIC_LAYERS, 0, nullptr);
    select(document, {a, b, c});
    EXPECT_EQ(activate(document, u"edit_hide_show_menu"), 1);
    EXPECT_EQ(layerOf(a), named(u"hidden_layer"));
    EXPECT_EQ(layerOf(b), named(u"hidden_layer"));
    EXPECT_EQ(layerOf(c), named(u"default_layer"));
    EXPECT_EQ(layerOf(line), named(u"default_layer"));
    EXPECT_TRUE(selection(document).empty());
    EXPECT_EQ(newSteps(), 1);
}

TEST_F(MenuCommands, SelectAllTakesTheDrawnObjectsOfTheViewsLayers) {
    DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
    // Without a layer an object is drawn on the view's first one (so are the
    // objects of the shipped examples): it is taken as well.
    DESetAttribute(b, DE_ID_GRAPHIC_LAYERS, 0, nullptr);
    ASSERT_EQ(layerOf(b), nullptr);
    EXPECT_EQ(activate(document, u"select_all_menu"), 1);
    std::vector<sDEObject*> chosen = selection(document);
    std::sort(chosen.begin(), chosen.end());
    std::vector<sDEObject*> expected{a, b, line};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(chosen, expected);
    select(document, {view}, 3);
    EXPECT_EQ(activate(document, u"select_none_menu"), 1);
    EXPECT_TRUE(selection(document).empty());
    EXPECT_TRUE(selection(document, 3).empty());
}

TEST_F(MenuCommands, LockItemsFollowTheSelectionAndLockingRecordsOneStep) {
    struct Case {
        std::vector<sDEObject*> selected;
        int lock, unlock;
    };
    DESetObjectStateBits(c, DE_STATE_LOCKED, DE_STATE_LOCKED);
    const Case cases[] = {
        {{}, DE_MENU_DISABLED, DE_MENU_HIDDEN},
        {{line}, DE_MENU_DISABLED, DE_MENU_HIDDEN},  // nothing lockable
        {{c}, DE_MENU_HIDDEN, 0},                    // only locked ones
        {{a, c}, 0, DE_MENU_HIDDEN},                 // mixed
    };
    for (const Case& k : cases) {
        select(document, k.selected);
        EXPECT_EQ(stateOf(document, u"context_lock_menu"), k.lock);
        EXPECT_EQ(stateOf(document, u"context_unlock_menu"), k.unlock);
    }
    EXPECT_EQ(activate(document, u"context_lock_menu"), 1);
    EXPECT_EQ(DEGetObjectStateBits(a, DE_STATE_LOCKED), static_cast<int>(DE_STATE_LOCKED));
    EXPECT_EQ(newSteps(), 1);
    EXPECT_EQ(activate(document, u"context_lock_menu"), 1);  // nothing changes
    EXPECT_EQ(newSteps(), 1);
    EXPECT_EQ(activate(document, u"context_unlock_menu"), 1);
    EXPECT_EQ(DEGetObjectStateBits(a, DE_STATE_LOCKED), 0);
    EXPECT_EQ(DEGetObjectStateBits(c, DE_STATE_LOCKED), 0);
    EXPECT_EQ(newSteps(), 2);
}

TEST_F(MenuCommands, ViewItemsFollowTheActiveView) {
    // Without a view the view items are grayed; over a text view the
    // picture item too.
    sDEObject* empty = openDocument("");
    for (const char16_t* name : {u"edit_copy_bitmap_menu", u"document_scale_fit_view_menu",
                                 u"context_show_hidden_menu", u"context_show_locked_menu",
                                 u"document_history_window_menu"})
        EXPECT_EQ(stateOf(empty, name), DE_MENU_DISABLED) << std::string(name, name + 5);
    sceneLog().activeDocument = document;
    DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &textView);
    EXPECT_EQ(stateOf(document, u"edit_copy_bitmap_menu"), DE_MENU_DISABLED);
    EXPECT_EQ(stateOf(document, u"context_show_hidden_menu"), DE_MENU_DISABLED);
    EXPECT_EQ(stateOf(document, u"context_show_locked_menu"), DE_MENU_DISABLED);
    DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
    EXPECT_EQ(stateOf(document, u"edit_copy_bitmap_menu", 4), 4);  // left as it was
    EXPECT_EQ(stateOf(document, u"context_show_hidden_menu"), 0);
    EXPECT_EQ(stateOf(document, u"context_show_locked_menu"), 0);

    // Showing the hidden layer, and back; showing the locked objects.
    EXPECT_EQ(activate(document, u"context_show_hidden_menu"), 1);
    DEViewInfo info{};
    DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &info);
    EXPECT_EQ(info.attributes.nLayers, 2);
    EXPECT_EQ(stateOf(document, u"context_show_hidden_menu"), DE_MENU_CHECKED);
    EXPECT_EQ(activate(document, u"context_show_hidden_menu"), 1);
    info = DEViewInfo{};
    DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &info);
    EXPECT_EQ(info.attributes.nLayers, 1);
    EXPECT_EQ(activate(document, u"context_show_locked_menu"), 1);
    EXPECT_EQ(stateOf(document, u"context_show_locked_menu"), DE_MENU_CHECKED);
    EXPECT_EQ(newSteps(), 3);

    // The background colour item carries the view's colour.
    DEMenuValueInfo color{item(u"document_view_background_color_menu"), 0, 0};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_MENU_VALUE, &color), 1);
    EXPECT_EQ(color.value, reinterpret_cast<std::intptr_t>(named(u"white")));
    EXPECT_EQ(color.state, 0);
    EXPECT_EQ(activate(document, u"document_view_background_color_menu", named(u"red_color")), 1);
    info = DEViewInfo{};
    DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &info);
    EXPECT_EQ(info.attributes.background_color, named(u"red_color"));
    EXPECT_EQ(activate(document, u"document_view_background_color_menu"), 0);  // no colour: ignored
    EXPECT_EQ(newSteps(), 4);

    // The history pane: checked while shown.
    EXPECT_EQ(stateOf(document, u"document_history_window_menu"), 0);
    EXPECT_EQ(activate(document, u"document_history_window_menu"), 1);
    EXPECT_EQ(stateOf(document, u"document_history_window_menu"), DE_MENU_CHECKED);
    sceneLog().historyAnswer = 0;
    EXPECT_EQ(stateOf(document, u"document_history_window_menu"), DE_MENU_DISABLED);

    // Any other item answers for itself.
    DEMenuValueInfo own{item(u"file_open_menu"), 0, 0};
    DEMenuValueInfo stored{own.item, 0, DE_MENU_CHECKED};
    DEProcessMessage(own.item, DE_ID_SET_MENU_VALUE, &stored);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_MENU_VALUE, &own), 1);
    EXPECT_EQ(own.state, DE_MENU_CHECKED);
}

TEST_F(MenuCommands, RestingOnAPointColourRecoloursTheSelectionUntilLeft) {
    select(document, {a, b});
    const std::string before = documentText(document);
    DEMenuActivationInfo red{item(u"style_point_color_menu"), reinterpret_cast<std::intptr_t>(named(u"red_color"))};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_NOTIFY_MENU_HIGHLIGHTED, &red), 1);
    for (sDEObject* point : {a, b}) {
        DEGraphicAttributesInfo attributes{};
        DEProcessMessage(point, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &attributes);
        EXPECT_EQ(attributes.pointColor, named(u"red_color"));
    }
    EXPECT_EQ(DEProcessMessage(document, DE_ID_NOTIFY_MENU_DEHIGHLIGHTED, &red), 1);
    EXPECT_EQ(documentText(document), before);
    EXPECT_EQ(newSteps(), 0);
    // Other items show nothing.
    DEMenuActivationInfo other{item(u"edit_copy_menu"), 0};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_NOTIFY_MENU_HIGHLIGHTED, &other), 0);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_NOTIFY_MENU_HIGHLIGHTED, nullptr), -1);
}

TEST_F(MenuCommands, TemplateViewsPagesOfAFileAndTheDialogsThatChooseThem) {
    ASSERT_GT(cliptest::parseInto(program, R"(<application>
      <gview3><id>document_insert_default_view</id><width>10</width><height>8</height><layers>default_layer</layers></gview3>
      <string><id>tsd_page_caption_string</id><value>Insert the pages of a document</value></string>
    </application>)"),
              0);
    DEProcessTasks(0);
    const std::size_t views = membersOf(document, DE_ID_GVIEW3).size();
    EXPECT_EQ(activate(document, u"document_insert_default_view_menu"), 1);
    ASSERT_EQ(membersOf(document, DE_ID_GVIEW3).size(), views + 1);
    sDEObject* inserted = DEGetAttributeElement(document, DE_ID_ACTIVE_VIEW, 0);
    DEViewValuesInfo values{};
    DEProcessMessage(inserted, DE_ID_GET_VIEW_VALUES, &values);
    EXPECT_DOUBLE_EQ(values.x, 5.5);  // centred on the 21 cm page
    EXPECT_EQ(newSteps(), 1);

    // The view dialog names the template; cancelled, nothing happens.
    sceneLog().dialogAnswer = DEGetStringIndex(u"document_insert_default_view", 0);
    EXPECT_EQ(activate(document, u"document_insert_view_menu"), 1);
    EXPECT_EQ(membersOf(document, DE_ID_GVIEW3).size(), views + 2);
    sceneLog().dialogAnswer = 0;
    EXPECT_EQ(activate(document, u"document_insert_view_menu"), 0);
    sceneLog().dialogAnswer = -1;
    EXPECT_EQ(activate(document, u"document_insert_view_menu"), -1);
    EXPECT_EQ(newSteps(), 2);

    // The template dialog names a file whose pages follow.
    const std::string path = ::testing::TempDir() + "menu-commands-pages.ovx";
    {
        std::ofstream file(path);
        file << "<document><page><id>%1</id><number>1</number></page></document>";
    }
    sceneLog().dialogAnswer = 1;
    sceneLog().chosenFile = std::u16string(path.begin(), path.end());
    EXPECT_EQ(activate(document, u"document_insert_page_menu"), 1);
    EXPECT_EQ(sceneLog().dialogTitle, u"Insert the pages of a document");
    EXPECT_EQ(membersOf(document, DE_ID_PAGE).size(), 2u);
    EXPECT_EQ(newSteps(), 3);
    sceneLog().chosenFile = u"/nonexistent.ovx";
    EXPECT_EQ(activate(document, u"document_insert_page_menu"), 0);
    EXPECT_EQ(newSteps(), 3);
    std::remove(path.c_str());

    // Removing the active page; a net page needs a net.
    EXPECT_EQ(activate(document, u"document_remove_page_menu"), 1);
    EXPECT_EQ(membersOf(document, DE_ID_PAGE).size(), 1u);
    EXPECT_EQ(activate(document, u"document_insert_net_page_menu"), 0);
    EXPECT_EQ(newSteps(), 4);
}

// The net of a cube.
const std::string kFoldedCube = R"(
  <polynet3><id>%50</id><value>(
    F(R(4,5),X(0,0,0),Q(1,0,0,0),D1),
    F(R(4,5),X(1.7677669529663684,-1.7677669529663684,-2.5000000000000009),Q(0.49999999999999989,0.70710678118654757,0,0.49999999999999989),D1.0000000000000002),
    F(R(4,5),X(1.7677669529663693,1.7677669529663682,-2.4999999999999996),Q(-0.49999999999999989,0.70710678118654757,0,0.49999999999999989),D0.99999999999999978),
    F(R(4,5),X(-1.7677669529663689,1.7677669529663691,-2.5000000000000004),Q(0,-0.5,0.50000000000000011,0.70710678118654746),D1),
    F(R(4,5),X(8.8817841970012523e-16,-6.5502263304277788e-16,-4.9999999999999991),Q(-1.2847196375283804e-17,5.5511151231257827e-17,1,-7.9855083458007095e-17),D0.99999999999999978),
    F(R(4,5),X(-1.7677669529663687,-1.7677669529663691,-2.5000000000000004),Q(0,-0.50000000000000011,-0.49999999999999989,0.70710678118654757),D1),
    L(0,0,2,3,90), L(0,1,3,1,90), L(0,2,5,2,90), L(0,3,1,0,90), L(1,1,5,1,90), L(1,2,4,2,90),
    L(1,3,2,0,90), L(2,1,4,1,90), L(2,2,3,2,90), L(3,0,5,3,90), L(3,3,4,0,90), L(4,3,5,0,90))</value></polynet3>
  <page><id>%902</id><width>21</width><height>29.7</height><number>2</number></page>)";

TEST_F(MenuCommands, ANetPageFollowsTheActivePageWithAViewOfTheTargetNet) {
    sDEObject* d = openDocument(kFigure + kFoldedCube);
    ASSERT_NE(d, nullptr);
    sDEObject* first = member(d, -900);
    sDEObject* second = member(d, -902);
    sDEObject* cube = member(d, -50);
    DESetAttribute(d, DE_ID_ACTIVE_PAGE, 1, &first);
    // The relation that folds a net gives it its type; none is read here.
    DEPolynet3Info folded{6, nullptr, 0};
    ASSERT_EQ(DEProcessMessage(cube, DE_ID_SET_POLYNET3_INFO, &folded), 1);
    const auto pageInfo = [](sDEObject* page) {
        DEPageInfo info{};
        EXPECT_EQ(DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &info), 1);
        return info;
    };
    const int before = undoSteps(d);
    EXPECT_EQ(activate(d, u"context_insert_net_page_menu"), 1);
    EXPECT_EQ(undoSteps(d), before + 1);

    // The new page comes second and is active with its net view.
    sDEObject* page = DEGetAttributeElement(d, DE_ID_ACTIVE_PAGE, 0);
    sDEObject* view = DEGetAttributeElement(d, DE_ID_ACTIVE_VIEW, 0);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(membersOf(d, DE_ID_PAGE).size(), 3u);
    EXPECT_EQ(pageInfo(first).number, 1);
    EXPECT_EQ(pageInfo(page).number, 2);
    EXPECT_EQ(pageInfo(second).number, 3);
    EXPECT_GT(DEIsA(view, DE_ID_GNETVIEW3), 0);
    EXPECT_EQ(DEGetAttributeElement(page, DE_ID_VIEWS, 0), view);
    EXPECT_EQ(DEGetAttributeElement(view, DE_ID_TARGET_POLYNET, 0), cube);
    // 3 cm smaller than the page, 1.5 cm in from its edges.
    DEViewValuesInfo values{};
    ASSERT_EQ(DEProcessMessage(view, DE_ID_GET_VIEW_VALUES, &values), 1);
    EXPECT_DOUBLE_EQ(values.width, pageInfo(page).width - 3);
    EXPECT_DOUBLE_EQ(values.height, pageInfo(page).height - 3);
    EXPECT_DOUBLE_EQ(values.x, 1.5);
    EXPECT_DOUBLE_EQ(values.y, 1.5);

    // The document saves the page and the view it brought.
    const std::string text = documentText(d);
    EXPECT_NE(text.find("<gnetview3>"), std::string::npos);
    EXPECT_NE(text.find("<target_polynet>"), std::string::npos);
}

TEST_F(MenuCommands, ItemsNamingMembersOfOtherKindsAndUnknownItemsRunNothing) {
    ASSERT_GT(cliptest::parseInto(program, "<application><real><id>odd_view</id></real></application>"), 0);
    const std::string before = documentText(document);
    for (const char16_t* name : {u"odd_view_menu", u"_view_menu", u"missing_auto_rotate_menu", u"file_open_menu"})
        EXPECT_EQ(activate(document, name), 0);
    DEMenuActivationInfo noItem{nullptr, 0};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_NOTIFY_MENU_ACTIVATED, &noItem), 0);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_NOTIFY_MENU_ACTIVATED, nullptr), -1);
    EXPECT_EQ(documentText(document), before);
}

// The document's tool bar: a copy of the one its reference names.
class DocumentToolbar : public ClipboardScene {
protected:
    void SetUp() override {
        ClipboardScene::SetUp();
        ASSERT_GT(cliptest::parseInto(program, R"(<application>
          <toolbar><id>3d_geometry_toolbar</id></toolbar>
          <ref><id>default_document_toolbar</id><target>3d_geometry_toolbar</target></ref>
        </application>)"),
                  0);
    }
    static sDEObject* toolbarOf(sDEObject* document) {
        for (sDEObject* bar : membersOf(document, DE_ID_TOOLBAR))
            if (DECheckObjectStateBits(bar, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE) > 0) return bar;
        return nullptr;
    }
};

TEST_F(DocumentToolbar, FullAndCustomBarsFollowTheReferenceAndTheStoredBarStays) {
    sDEObject* document = openDocument(R"(<toolbar><id>embedded_toolbar</id></toolbar>
      <ref><id>document_toolbar</id><target>embedded_toolbar</target></ref>)");
    sDEObject* embedded = member(document, DEGetStringIndex(u"embedded_toolbar", 0));
    ASSERT_NE(embedded, nullptr);
    // A stored bar is the document's own.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SET_DOCUMENT_TOOLBAR, nullptr), 1);
    DEToolbarsInfo info{};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_TOOLBARS_INFO, &info), 1);
    EXPECT_EQ(info.defaultToolbar, named(u"3d_geometry_toolbar"));
    EXPECT_EQ(info.embeddedToolbar, embedded);
    EXPECT_EQ(info.documentToolbar, embedded);

    // Full: the reference names the default one, a ref itself.
    sDEObject* reference = member(document, DEGetStringIndex(u"document_toolbar", 0));
    sDEObject* full = named(u"default_document_toolbar");
    DESetAttribute(reference, DE_ID_TARGET, 1, &full);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_RELOAD_DOCUMENT_TOOLBAR, nullptr), 1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_TOOLBARS_INFO, &info), 1);
    EXPECT_EQ(info.documentToolbar, info.defaultToolbar);
    ASSERT_NE(toolbarOf(document), nullptr);
    EXPECT_NE(documentText(document).find("embedded_toolbar</id>"), std::string::npos);

    // Custom again; the stored bar is still written.
    DESetAttribute(reference, DE_ID_TARGET, 1, &embedded);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_RELOAD_DOCUMENT_TOOLBAR, nullptr), 1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_TOOLBARS_INFO, &info), 1);
    EXPECT_EQ(info.documentToolbar, embedded);
    const std::string saved = documentText(document);
    EXPECT_NE(saved.find("<id>embedded_toolbar</id>"), std::string::npos);
    EXPECT_NE(saved.find("<target>embedded_toolbar</target>"), std::string::npos);
}

TEST_F(DocumentToolbar, WithoutPrototypeTheOldBarStays) {
    sDEObject* document = openDocument("");
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SET_DOCUMENT_TOOLBAR, nullptr), 1);
    sDEObject* bar = toolbarOf(document);
    ASSERT_NE(bar, nullptr);
    DEDestroyObject(named(u"default_document_toolbar"));
    EXPECT_EQ(DEProcessMessage(document, DE_ID_RELOAD_DOCUMENT_TOOLBAR, nullptr), 0);
    EXPECT_EQ(toolbarOf(document), bar);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SET_DOCUMENT_TOOLBAR, nullptr), 1);
    // A prototype that is no reference, or names no tool bar, is refused.
    sDEObject* other = openDocument(R"(<real><id>document_toolbar</id></real>)");
    EXPECT_EQ(DEProcessMessage(other, DE_ID_SET_DOCUMENT_TOOLBAR, nullptr), -1);
    sDEObject* third = openDocument(R"(<real><id>%1</id></real><ref><id>document_toolbar</id><target>%1</target></ref>)");
    EXPECT_EQ(DEProcessMessage(third, DE_ID_SET_DOCUMENT_TOOLBAR, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(third, DE_ID_GET_TOOLBARS_INFO, nullptr), -1);
}

}  // namespace

}  // namespace menucommands_test

// A page as the paper under the pointer: clicks, its context menu, the data
// of a view dragged out of a window coming back as a move, and layout
// dropped on it.
#include <string>

#include "WorkspaceFixture.h"

namespace page_test {

namespace {

using iftest::windowLog;
using iftest::Workspace;

class PageInput : public Workspace {
protected:
    void SetUp() override {
        Workspace::SetUp();
        sheet = page(20, 30);
        other = page(20, 30);
        onSheet = view(sheet, 2, 3, 4, 3);
        dragged = view(other, 1, 1, 2, 2);
        DEAssignID(dragged);
        data = DECreateObject(iftest::kDragDataClass, nullptr, nullptr);
        ASSERT_EQ(lay(0, 220, 640), 0);
        sheetBox = layout.root->children;
        ASSERT_EQ(sheetBox->object, sheet);
    }
    void TearDown() override {
        if (data != nullptr) DEDestroyObject(data);
        Workspace::TearDown();
    }
    // A drop or a drag over the sheet at (boxX, boxY) pixels, 0.1 cm each.
    int dropOnSheet(Manipulation& m, int type, sDEObject* source, int boxX = 30, int boxY = 40) {
        prepare(m, document, type, sheetBox);
        m.event.dragObject = data;
        m.event.dragSource = source;
        m.event.pixelSize = 0.1;
        m.event.boxX = boxX;
        m.event.boxY = boxY;
        m.event.flags = 8;
        return DEProcessMessage(sheet, DE_ID_PROCESS_MANIPULATOR_INPUT, &m.pmi);
    }
    std::string idOf(sDEObject* object) { return std::to_string(DEGetID(object)); }

    sDEObject* sheet = nullptr;
    sDEObject* other = nullptr;
    sDEObject* onSheet = nullptr;
    sDEObject* dragged = nullptr;
    sDEObject* data = nullptr;
    DEBoxHierarchy* sheetBox = nullptr;
};

TEST_F(PageInput, AViewDroppedBackMovesWithItsGrabPointUnderThePointer) {
    for (int type : {10, 11}) {
        iftest::dragDataFormats()[DE_CLIPBOARD_INTEROBJ] = idOf(dragged) + " 0.5 1e-1\n";
        Manipulation m;
        EXPECT_EQ(dropOnSheet(m, type, dragged, 30 + type, 40), 1) << type;
        EXPECT_EQ(m.event.cursor, 9);
        EXPECT_EQ(m.event.dragObject, nullptr);
        EXPECT_DOUBLE_EQ(valuesOf(dragged).x, 0.1 * (30 + type) - 0.5);
        EXPECT_DOUBLE_EQ(valuesOf(dragged).y, 3.9);
        EXPECT_EQ(DEGetAttributeSize(other, DE_ID_VIEWS), 0);
        ASSERT_EQ(DEGetAttributeSize(sheet, DE_ID_VIEWS), 2);
        EXPECT_EQ(DEGetAttributeElement(sheet, DE_ID_VIEWS, 1), dragged);
    }
}

TEST_F(PageInput, ATextThatNamesNoViewOfTheDocumentIsRefused) {
    sDEObject* foreignDocument = makeDocument();
    sDEObject* foreignView = DECreateObject(DE_ID_GVIEW3, foreignDocument, nullptr);
    DEAssignID(foreignView);
    sDEObject* notAView = DECreateObject(DE_ID_REAL, document, nullptr);
    DEAssignID(notAView);
    struct Case {
        std::string text;
        sDEObject* source;
    };
    const std::string id = idOf(dragged);
    const Case cases[] = {{"", dragged},
                          {"   ", dragged},
                          {id, dragged},
                          {id + " 0.5", dragged},
                          {id + " 0.5 x", dragged},
                          {id + "0.5 0.5", dragged},
                          {id + " 0.5 0.5 9", dragged},
                          {id + " nan 0.5", dragged},
                          {id + " 1e999 0.5", dragged},
                          {"x 0.5 0.5", dragged},
                          {"-" + id + " 0.5 0.5", dragged},
                          {"+" + id + " 0.5 0.5", dragged},
                          {"99999999999999 0.5 0.5", dragged},
                          {"0 0.5 0.5", dragged},
                          {idOf(notAView) + " 0.5 0.5", notAView},
                          // Another document's view of the same local id.
                          {idOf(foreignView) + " 0.5 0.5", foreignView},
                          {id + " 0.5 0.5", onSheet}};
    const DEViewValuesInfo before = valuesOf(dragged);
    for (const Case& c : cases) {
        iftest::dragDataFormats()[DE_CLIPBOARD_INTEROBJ] = c.text;
        for (int type : {10, 11}) {
            Manipulation m;
            EXPECT_EQ(dropOnSheet(m, type, c.source), 0) << "\"" << c.text << "\" " << type;
            EXPECT_EQ(m.event.dragObject, data);
        }
    }
    EXPECT_EQ(valuesOf(dragged).x, before.x);
    EXPECT_EQ(DEGetAttributeElement(other, DE_ID_VIEWS, 0), dragged);
    DEDestroyObject(foreignDocument);
}

TEST_F(PageInput, LayoutDraggedOverIsAcceptedExceptOnThePageOfItsView) {
    Manipulation m;
    EXPECT_EQ(dropOnSheet(m, 10, dragged), 0);  // no layout data
    iftest::dragDataFormats()[DE_CLIPBOARD_LAYOUT] = "<layout/>";
    EXPECT_EQ(dropOnSheet(m, 10, onSheet), 0);
    EXPECT_EQ(m.event.dragObject, data);
    EXPECT_EQ(dropOnSheet(m, 10, nullptr), 1);
    EXPECT_EQ(m.event.dragObject, nullptr);
    EXPECT_EQ(dropOnSheet(m, 10, dragged), 1);
    // Dropped data that are no layout are not pasted.
    EXPECT_EQ(dropOnSheet(m, 11, nullptr), 0);
    EXPECT_EQ(m.event.dragObject, data);
}

TEST_F(PageInput, DroppedLayoutIsPastedWhereItWasDropped) {
    iftest::dragDataFormats()[DE_CLIPBOARD_LAYOUT] =
        "<document><gview3><id>%1</id><width>4</width><height>3</height></gview3></document>";
    const int views = DEGetAttributeSize(sheet, DE_ID_VIEWS);
    Manipulation m;
    EXPECT_EQ(dropOnSheet(m, 11, nullptr, 30, 40), 2);
    EXPECT_EQ(m.event.dragObject, nullptr);
    ASSERT_EQ(DEGetAttributeSize(sheet, DE_ID_VIEWS), views + 1);
    sDEObject* pasted = DEGetAttributeElement(sheet, DE_ID_VIEWS, views);
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, onSheet);
    // 20 by 30 cm on a box of 200 by 300 pixels.
    EXPECT_DOUBLE_EQ(valuesOf(pasted).x, 3.0);
    EXPECT_DOUBLE_EQ(valuesOf(pasted).y, 4.0);
}

TEST_F(PageInput, AClickClearsTheSelectedViewsAndARightClickOpensTheMenu) {
    DEDocumentSetInfo select{3, 1, &onSheet, nullptr};
    DEDocumentSetInfo size{3, 0, nullptr, nullptr};
    int lastAnswer = -2;
    const auto click = [&](int flags) {
        ASSERT_EQ(DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &select), 1);
        Manipulation m;
        prepare(m, document, 1, sheetBox);
        m.event.flags = flags;
        m.event.x = 12;
        m.event.y = 34;
        lastAnswer = DEProcessMessage(sheet, DE_ID_PROCESS_MANIPULATOR_INPUT, &m.pmi);
        EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET_SIZE, &size), 0);
    };
    windowLog().popups.clear();
    click(0);
    click(2);
    EXPECT_EQ(lastAnswer, 0);
    EXPECT_TRUE(windowLog().popups.empty());
    sDEObject* menu = named(DE_ID_MENU, u"page_context_menu");
    click(2);
    EXPECT_EQ(lastAnswer, 1);
    ASSERT_EQ(windowLog().popups.size(), 1u);
    EXPECT_EQ(windowLog().popups[0].menu, menu);
    EXPECT_EQ(windowLog().popups[0].x, 12);
    EXPECT_EQ(windowLog().popups[0].y, 34);

    Manipulation none;
    prepare(none, document, 1, nullptr);
    EXPECT_EQ(DEProcessMessage(sheet, DE_ID_PROCESS_MANIPULATOR_INPUT, &none.pmi), 0);
    EXPECT_EQ(DEProcessMessage(sheet, DE_ID_PROCESS_MANIPULATOR_INPUT, nullptr), -1);
}

}  // namespace

}  // namespace page_test

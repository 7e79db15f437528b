// The document window driven by a stand-in document, inside the real
// application window's workspace or on its own.
#include "document-window.h"

#include <ovxinterface/DEDocuments.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <vector>

#include "SpyDocument.h"
#include "application-window.h"
#include "document-rendering-area.h"

namespace document_window_test {

namespace {

using ovxtest::SpyDocument;

// Sends a DocumentWindow the messages the program sends it and checks the answers against the Qt
// widgets behind it. SetUp makes a spy document; each test creates its window on that document,
// either alone or inside the MDI area that shownMainWindow prepares, and reaches the widget
// through widgetOf. What the window asks of its surroundings goes through two shared singletons:
// SpyDocument holds the page, the view and the recorded renders, StandIns the application's
// answers and settings. Layout, drawing and closing need the event loop, so the tests pump it
// before they look.
class DocumentWindowTest : public ovxtest::QtShellTest {
protected:
    void SetUp() override {
        QtShellTest::SetUp();
        document = ovxtest::createSpyDocument(application);
    }
    // The object's rep is a slot that holds the widget pointer, hence the extra dereference; an
    // object with no rep under this class gives null.
    deqt::DocumentWindow* widgetOf(sDEObject* window) {
        auto* rep = static_cast<deqt::DocumentWindow**>(DEGetRep(window, DE_ID_DOCUMENT_WINDOW));
        return rep ? *rep : nullptr;
    }
    // A main window of 900×700, shown; answers its MDI area (null on failure).
    QMdiArea* shownMainWindow(sDEObject*& mainWindow) {
        // The MDI area is found by asking the new main window for its child-creation data,
        // answered with 0 on success, and casting the parent it names. mainWindow is set even when
        // the result is null, so callers assert on the area first.
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
        DEChildWindowCreationData data{};
        if (mainWindow == nullptr ||
            DEProcessMessage(mainWindow, DE_ID_GET_CHILD_WINDOW_CREATION_DATA, &data) != 0)
            return nullptr;
        auto* mdi = qobject_cast<QMdiArea*>(data.parent);
        if (mdi == nullptr) return nullptr;
        mdi->window()->resize(900, 700);
        mdi->window()->show();
        return mdi;
    }
    sDEObject* document = nullptr;
};

TEST_F(DocumentWindowTest, TitleIsTheFileNameWithADirtyMark) {
    sDEObject* window = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr);
    deqt::DocumentWindow* w = widgetOf(window);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->document(), document);
    EXPECT_NE(DECheckObjectStateBits(window, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE), 0);
    struct Case {
        const char16_t* title;
        bool dirty;
        const char* shown;
    };
    // The part after the last separator is shown, and both kinds count even when mixed: the third
    // path is cut at its backslash, not at the earlier slash, which leaves c.ovx, and dirty adds
    // the star.
    const Case cases[] = {{u"C:\\docs\\fig.ovx", true, "fig.ovx*"},
                          {u"/home/me/figures/fig.ovx", false, "fig.ovx"},
                          {u"a/b\\c.ovx", true, "c.ovx*"},
                          {u"plain", false, "plain"}};
    for (const Case& c : cases) {
        DESetWindowTitleInfo info{c.title, c.dirty};
        EXPECT_EQ(DEProcessMessage(window, DE_ID_SET_WINDOW_TITLE, &info), 0);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(DEProcessMessage(window, DE_ID_SET_WINDOW_TITLE, nullptr), -1);
    EXPECT_EQ(w->historyDock()->objectName(), QStringLiteral("histo-dock"));
    int visible = 1;
    EXPECT_EQ(DEProcessMessage(window, DE_ID_GET_HISTORY_WINDOW_VISIBILITY, &visible), 1);
    EXPECT_EQ(visible, 0);
}

TEST_F(DocumentWindowTest, ScrollBarsFollowTheWorkspaceSize) {
    sDEObject* window = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr);
    deqt::DocumentWindow* w = widgetOf(window);
    w->resize(500, 450);
    w->show();
    ovxtest::pump(100);
    DEUpdateWorkspaceLayoutInfo update{true, false, 0, 0};
    ASSERT_EQ(DEProcessMessage(window, DE_ID_UPDATE_WORKSPACE_LAYOUT, &update), 0);
    ASSERT_TRUE(w->horizontalBar()->isVisible());
    ASSERT_TRUE(w->verticalBar()->isVisible());
    // A bar's range is the part of the 600 by 800 workspace that does not fit: an area 480 wide
    // would leave a maximum of 120. The area is measured after the bars appear, as they take room
    // from it.
    EXPECT_EQ(w->horizontalBar()->maximum(), 600 - w->area()->width());
    EXPECT_EQ(w->verticalBar()->maximum(), 800 - w->area()->height());

    // With the second field true, the record's 30 and 70 become the scroll offsets; the coordinate
    // checks that follow rest on them.
    update = {true, true, 30, 70};
    DEProcessMessage(window, DE_ID_UPDATE_WORKSPACE_LAYOUT, &update);
    EXPECT_EQ(w->area()->xOffset(), 30);
    EXPECT_EQ(w->area()->yOffset(), 70);
    // The point is rewritten in place with the scroll offsets taken off: 130 - 30 = 100 and 170 -
    // 70 = 100.
    int point[2] = {130, 170};
    EXPECT_EQ(DEProcessMessage(window, DE_ID_MAP_PICKED_COORD_IN_WINDOW, point), 1);
    EXPECT_EQ(point[0], 100);
    EXPECT_EQ(point[1], 100);
    DEObjectLayoutInWindowInfo layout{SpyDocument::get().viewObject, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(DEProcessMessage(window, DE_ID_GET_OBJECT_LAYOUT_IN_WINDOW, &layout), 1);
    // The view's rectangle is relative to the scrolled area: 20 + 30 = 50 and -10 + 70 = 60 give
    // its place in the workspace, and the negative y means its top has scrolled out of sight.
    EXPECT_EQ(QRect(layout.x, layout.y, layout.width, layout.height), QRect(20, -10, 400, 300));
    DEChildWindowCreationData screen{};
    EXPECT_EQ(DEProcessMessage(window, DE_ID_GET_SCREEN_WINDOW, &screen), 1);
    EXPECT_EQ(screen.parent, w->area());

    // The offsets travel with the document's settings.
    ASSERT_EQ(DEProcessMessage(window, DE_ID_SAVE_WINDOW_INFO, application), 1);
    double x = 0;
    ASSERT_TRUE(setting(u"doc_settings/window_x_offset", &x));
    EXPECT_EQ(x, 30);

    // A workspace smaller than the area hides both bars.
    SpyDocument::get().page = QRect(0, 0, 100, 120);
    SpyDocument::get().view = QRect(10, 10, 50, 50);
    update = {true, false, 0, 0};
    DEProcessMessage(window, DE_ID_UPDATE_WORKSPACE_LAYOUT, &update);
    EXPECT_FALSE(w->horizontalBar()->isVisible());
    EXPECT_FALSE(w->verticalBar()->isVisible());
    // Hidden bars must give their room back, so the area fills the central widget's contents.
    EXPECT_EQ(w->area()->geometry().size(), w->centralWidget()->contentsRect().size());
}

TEST_F(DocumentWindowTest, ARefusedCloseKeepsTheWindowAndAnAcceptedOneFreesIt) {
    sDEObject* mainWindow = nullptr;
    QMdiArea* mdi = shownMainWindow(mainWindow);
    ASSERT_NE(mdi, nullptr);

    sDEObject* window = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, mainWindow);
    // QPointer turns null when the widget is deleted, so the test can ask whether it is gone
    // without touching freed memory.
    QPointer<deqt::DocumentWindow> w = widgetOf(window);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(mdi->subWindowList().size(), 1);
    DEShowWindowInfo show{1, false};
    EXPECT_EQ(DEProcessMessage(window, DE_ID_SHOW_WINDOW, &show), 1);
    ovxtest::pump(50);

    int answer = 1;
    int asked = 0;
    // Plays the application's part in a close: 1 refuses and leaves the document alone, 0 accepts
    // and destroys it. answer is captured by reference, so one handler serves both closes, and
    // asked shows that each close puts the question once.
    ovxtest::StandIns::get().applicationAnswers[DE_ID_CLOSE_DOCUMENT] = [&](sDEObject*, void* argument) {
        ++asked;
        EXPECT_EQ(argument, document);
        if (answer == 0) DEDestroyObject(static_cast<sDEObject*>(argument));
        return answer;
    };
    mdi->subWindowList().first()->close();
    ovxtest::pump(50);
    EXPECT_EQ(asked, 1);
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(mdi->subWindowList().size(), 1);

    answer = 0;
    mdi->subWindowList().first()->close();
    ovxtest::pump(50);
    // An object given to deleteLater goes when its DeferredDelete event is delivered, and plain
    // event processing outside a running loop can hold that back, so it is delivered here by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ovxtest::pump(50);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(mdi->subWindowList().isEmpty());
    // The handler has destroyed the document, so the fixture must not keep a pointer to it.
    document = nullptr;
}

// Shown maximised as a new document is (shown, resized, maximised), the
// area draws its document once, at its final size, before the first frame
// is composed on screen; later updates draw one frame each.
TEST_F(DocumentWindowTest, AWindowShownMaximisedDrawsOnceBeforeItsFirstFrame) {
    sDEObject* mainWindow = nullptr;
    QMdiArea* mdi = shownMainWindow(mainWindow);
    ASSERT_NE(mdi, nullptr);
    ovxtest::pump(50);

    sDEObject* window = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, mainWindow);
    deqt::DocumentWindow* widget = widgetOf(window);
    ASSERT_NE(widget, nullptr);
    deqt::DocumentRenderingArea* area = widget->area();
    // Renders with a pick capacity are left out, because they look for what lies under a point and
    // draw no picture.
    auto drawings = [] {
        int n = 0;
        for (const SpyDocument::Render& r : SpyDocument::get().renders) n += r.pickCapacity == 0 ? 1 : 0;
        return n;
    };
    // What each composed frame followed: the drawing passes the document
    // saw, the area's own count, the area's size and the last pass's clip.
    struct Frame {
        int drawings;
        int drawnFrames;
        QSize size;
        QSize clip;
    };
    std::vector<Frame> frames;
    // frameSwapped comes after a frame has been composed, so each entry records what had been
    // drawn by then. A second drawing before the first frame would show as drawings equal to 2 in
    // frames[0].
    QObject::connect(area, &deqt::DocumentRenderingArea::frameSwapped, [&] {
        const std::vector<SpyDocument::Render>& renders = SpyDocument::get().renders;
        const QSize clip = renders.empty()
                               ? QSize()
                               : QSize(renders.back().record.clipWidth, renders.back().record.clipHeight);
        frames.push_back({drawings(), area->drawnFrames(), area->size(), clip});
    });
    DEShowWindowInfo show{2, true};
    ASSERT_EQ(DEProcessMessage(window, DE_ID_SHOW_WINDOW, &show), 1);
    // Waits for the first frame but gives up after 500 rounds, so a window that never swaps fails
    // the assertion instead of hanging the test.
    for (int i = 0; i < 500 && frames.empty(); ++i) ovxtest::pump(10);
    ASSERT_FALSE(frames.empty());
    // Lets a late resize or redraw happen before the comparison; frames[0].size against the
    // settled area then shows that the first frame already had the final size.
    ovxtest::pump(200);
    EXPECT_EQ(frames[0].drawings, 1);
    EXPECT_EQ(frames[0].drawnFrames, 1);
    EXPECT_TRUE(widget->parentWidget()->isMaximized());
    EXPECT_EQ(frames[0].size, area->size());
    EXPECT_EQ(frames[0].clip, area->size());
    const QSize maximised = area->size();

    // Shown normal again: drawn once more, at the new size, before the
    // next frame.
    const int before = area->drawnFrames();
    // Emptied so that the loop waits for a new frame and frames[0] is the first one after the
    // restore.
    frames.clear();
    widget->parentWidget()->showNormal();
    for (int i = 0; i < 500 && frames.empty(); ++i) ovxtest::pump(10);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].drawnFrames - before, 1);
    EXPECT_EQ(frames[0].size, area->size());
    EXPECT_EQ(frames[0].clip, area->size());
    // Without a real change of size, the two checks above would prove nothing about redrawing.
    EXPECT_NE(area->size(), maximised);
}

TEST_F(DocumentWindowTest, SizesInTheWorkspaceSurviveSaveLoadSave) {
    sDEObject* mainWindow = nullptr;
    QMdiArea* mdi = shownMainWindow(mainWindow);
    ASSERT_NE(mdi, nullptr);
    sDEObject* window = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, mainWindow);
    deqt::DocumentWindow* widget = widgetOf(window);
    QMdiSubWindow* frame = mdi->subWindowList().first();
    frame->show();
    frame->setGeometry(30, 40, 400, 300);
    ovxtest::pump(50);

    ASSERT_EQ(DEProcessMessage(window, DE_ID_SAVE_WINDOW_INFO, application), 1);
    double first[4];
    const char16_t* keys[4] = {u"app_settings/document_window/x", u"app_settings/document_window/y",
                               u"app_settings/document_window/width", u"app_settings/document_window/height"};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(setting(keys[i], &first[i]));
    // Width and height are stored for the document widget, not for the subwindow frame around it,
    // while loading has to bring back the frame's own 400 by 300. Mixing the two would change the
    // window by the frame's borders on each round, which the comparison after the second save
    // would show.
    EXPECT_EQ(first[2], widget->width());
    EXPECT_EQ(first[3], widget->height());
    frame->setGeometry(0, 0, 200, 250);
    ASSERT_EQ(DEProcessMessage(window, DE_ID_LOAD_WINDOW_INFO, application), 1);
    ovxtest::pump(50);
    EXPECT_EQ(frame->geometry(), QRect(30, 40, 400, 300));
    ASSERT_EQ(DEProcessMessage(window, DE_ID_SAVE_WINDOW_INFO, application), 1);
    for (int i = 0; i < 4; ++i) {
        double again = 0;
        ASSERT_TRUE(setting(keys[i], &again));
        EXPECT_EQ(again, first[i]) << i;
    }

    // Maximised without an earlier geometry: 0, 0, 600 x 800, state 2.
    ovxtest::StandIns::get().settings[application].clear();
    frame->showMaximized();
    ovxtest::pump(50);
    ASSERT_EQ(DEProcessMessage(window, DE_ID_SAVE_WINDOW_INFO, application), 1);
    double values[4], state = 0;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(setting(keys[i], &values[i]));
    ASSERT_TRUE(setting(u"app_settings/document_window/state", &state));
    EXPECT_EQ(QRect(values[0], values[1], values[2], values[3]), QRect(0, 0, 600, 800));
    EXPECT_EQ(state, 2);
}

TEST_F(DocumentWindowTest, MissingRecordsAndUnbuildableMenusAreRefused) {
    sDEObject* window = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr);
    // These messages need a record to read or fill, so a null one has to be refused with -1. The
    // number printed on failure tells which message it was.
    for (int message :
         {DE_ID_GET_CHILD_WINDOW_CREATION_DATA, DE_ID_GET_OBJECT_LAYOUT_IN_WINDOW,
          DE_ID_GET_SCREEN_COORDINATES, DE_ID_MAP_PICKED_COORD_IN_WINDOW, DE_ID_POPUP_CONTEXT_MENU,
          DE_ID_PRINT_TO_BITMAP, DE_ID_SCROLL_TO_LAYOUT_OBJECT, DE_ID_SHOW_WINDOW,
          DE_ID_UPDATE_WORKSPACE_LAYOUT, DE_ID_LOAD_WINDOW_INFO, DE_ID_SAVE_WINDOW_INFO}) {
        EXPECT_EQ(DEProcessMessage(window, message, nullptr), -1) << message;
    }
    sDEObject* menu = DECreateObject(DE_ID_MENU, application, nullptr);  // no menu info
    DEPopupContextMenuInfo info{10, 10, menu};
    EXPECT_EQ(DEProcessMessage(window, DE_ID_POPUP_CONTEXT_MENU, &info), -1);
    // Without the print object there is nothing to render with.
    DEPrintDocumentToBitmapInfo print{document, nullptr, nullptr, 100, 100, 96, 1, nullptr, false};
    EXPECT_EQ(DEProcessMessage(window, DE_ID_PRINT_TO_BITMAP, &print), -1);
}

}  // namespace

}  // namespace document_window_test

// The document commands of the program as a user meets them, each scenario
// in a program of its own driven with the real menus, keys and clicks: views
// inserted from the menus, Hide/Show on the selection, the net page of a
// folding, clearing a trace selected by a click, copying an arc with the
// keys and pasting it where the pointer takes it; the program's console and
// the About box.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEDialogs.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "AppUtils.h"
#include "ProgramChild.h"
#include "RedBlobs.h"
#include "Startup.h"
#include "application.h"
#include "tav-registry.h"

namespace documentcommands_test {

namespace {

using apptest::userFolders;

// The program runs once per process: each scenario runs it in a child.
class DocumentCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { apptest::prepareProgramEnvironment(); }
    // Runs the program on the file in a child, runs the checks once its loop
    // turns, then closes it (answering No to a save question); the child
    // must end normally. before runs in the child ahead of the program.
    void runAndQuit(const QString& file, void (*checks)(sDEObject*), void (*before)() = nullptr) {
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(inChild(file, checks, before), ::testing::ExitedWithCode(0), "");
    }
    [[noreturn]] static void inChild(const QString& file, void (*checks)(sDEObject*), void (*before)()) {
        if (before != nullptr) before();
        apptest::runChecksAndClose({file}, checks);
    }
    void TearDown() override {
        app::setStartedHook({});
        app::setMessageBoxRunner({});
    }
};

QString example(const char* name) { return QStringLiteral(OVX_BUILD_DIR "/examples/") + QLatin1String(name); }

// A copy of an example with more objects before its end, in the test's folder.
QString exampleWith(const char* name, const char* more) {
    QFile in(example(name));
    if (!in.open(QIODevice::ReadOnly)) return QString();
    QByteArray text = in.readAll();
    text.replace("</document>", QByteArray(more) + "</document>");
    const QString path = userFolders().filePath(QLatin1String(name));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return QString();
    out.write(text);
    return path;
}

// Waits until the condition holds (the bound only ends a test that would hang).
bool eventually(const std::function<bool()>& condition) {
    QDeadlineTimer bound(60000);
    while (!condition() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

void settleEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    DEProcessTasks(0);
}

// The document's rendering area.
struct Window {
    QWidget* area = nullptr;

    Window() {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->inherits("deqt::DocumentRenderingArea") && widget->isVisible()) area = widget;
        if (area == nullptr) return;
        apptest::waitUntilActive(area);
        apptest::waitForSteadySize(area);
        frame();
        settleEvents();
    }
    QImage frame() const { return apptest::viewFrame(area); }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QMouseEvent event(type, QPointF(at), QPointF(area->mapToGlobal(at)), button, held, modifiers);
        QApplication::sendEvent(area, &event);
        QCoreApplication::processEvents();
        DEProcessTasks(0);
    }
    void hover(QPoint at) const { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) const {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(area->mapToGlobal(at)), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(area, &press);
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
};

std::vector<sDEObject*> collected(sDEObject* owner, int classId) {
    std::vector<sDEObject*> members;
    DEObjectEnumerator collect{
        [](void* user, void* item) { static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item)); },
        &members};
    DEGetMembersMatchingClass(owner, classId, &collect);
    return members;
}

std::vector<sDEObject*> setOf(sDEObject* document, int set) {
    std::vector<sDEObject*> objects;
    DEObjectEnumerator collect{
        [](void* user, void* item) { static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item)); },
        &objects};
    DEDocumentSetInfo info{set, 0, nullptr, &collect};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET, &info);
    return objects;
}

std::vector<sDEObject*> selectionOf(sDEObject* document) { return setOf(document, 1); }
sDEObject* hovered(sDEObject* document) {
    const std::vector<sDEObject*> set = setOf(document, 0);
    return set.empty() ? nullptr : set.front();
}

int undoSteps(sDEObject* document) {
    DEOperateDocumentStackInfo size{1, 0};
    return DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &size);
}

bool dirty(sDEObject* document) { return DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr) == 1; }

sDEObject* activeDocument(sDEObject* application) { return app::applicationOf(application)->activeDocument(); }

QMainWindow* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("deqt::ApplicationWindow")) return qobject_cast<QMainWindow*>(w);
    return nullptr;
}

// The action of the main window's menus that shows the item's text, and the
// menu that holds it.
QAction* menuAction(sDEObject* application, const char* item, QMenu** holder = nullptr) {
    const QString text = app::lookupString(application, QString::fromLatin1(item) + QStringLiteral("_string"));
    QMainWindow* main = mainWindow();
    if (main == nullptr || text.isEmpty()) return nullptr;
    std::vector<QMenu*> work;
    for (QAction* top : main->menuBar()->actions())
        if (top->menu() != nullptr) work.push_back(top->menu());
    while (!work.empty()) {
        QMenu* menu = work.back();
        work.pop_back();
        for (QAction* action : menu->actions()) {
            if (action->menu() != nullptr) {
                work.push_back(action->menu());
            } else if (action->text() == text) {
                if (holder != nullptr) *holder = menu;
                return action;
            }
        }
    }
    return nullptr;
}

// Opens the menu that holds the item as a user does and tells whether the
// item shows enabled there; with choose, clicks it when it does, else closes
// the menu.
bool menuItem(sDEObject* application, const char* item, bool choose) {
    QMenu* menu = nullptr;
    QAction* action = menuAction(application, item, &menu);
    EXPECT_NE(action, nullptr) << item;
    if (action == nullptr) return false;
    menu->popup(mainWindow()->mapToGlobal(QPoint(20, 40)));
    EXPECT_TRUE(eventually([menu] { return menu->isVisible(); })) << item;
    const bool enabled = action->isVisible() && action->isEnabled();
    if (choose && enabled) {
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    } else {
        menu->close();
    }
    settleEvents();
    return enabled;
}
bool choose(sDEObject* application, const char* item) { return menuItem(application, item, true); }
bool shownEnabled(sDEObject* application, const char* item) { return menuItem(application, item, false); }

using apptest::answerNextDialog;

// Right-clicks there and clicks the item of the context menu that shows the
// item's text; false when the menu did not offer it enabled.
bool chooseFromContextMenu(sDEObject* application, const Window& window, QPoint at, const char* item) {
    const QString text = app::lookupString(application, QString::fromLatin1(item) + QStringLiteral("_string"));
    bool offered = false;
    QObject guard;  // the timer goes with the call
    QTimer::singleShot(300, &guard, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (QAction* action : menu->actions())
            if (action->text() == text && action->isVisible() && action->isEnabled()) {
                offered = true;
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                return;
            }
        menu->close();
    });
    window.click(at, Qt::RightButton);
    settleEvents();
    return offered;
}

int viewsOf(sDEObject* page) { return DEGetAttributeSize(page, DE_ID_VIEWS); }

std::string saved(sDEObject* object) {
    std::u16string text;
    sDETreeRep* tree = DESerializeObject(object);
    if (tree == nullptr) return {};
    sDEOutStream out{[](void* user, const DEWChar* t, int n) { static_cast<std::u16string*>(user)->append(t, n); },
                     &text};
    DESerializeTreeRep(tree, &out);
    DEDestroyTreeRep(tree);
    return QString::fromStdU16String(text).toStdString();
}

// The pixels that differ between two frames of the same size.
int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The centres of the red blobs of a frame (points and traced copies).
std::vector<QPoint> redBlobs(const QImage& image) { return ovxtest::redBlobs(image, 12); }

// Where a click on the window picks an object of the class: found by
// hovering each red blob, else by hovering a grid over the area.
QPoint placeOf(const Window& window, sDEObject* document, int classId) {
    for (QPoint blob : redBlobs(window.frame())) {
        window.hover(blob);
        if (sDEObject* object = hovered(document); object != nullptr && DEIsA(object, classId) > 0) return blob;
    }
    for (int y = 4; y < window.area->height(); y += 4)
        for (int x = 4; x < window.area->width(); x += 4) {
            window.hover(QPoint(x, y));
            if (sDEObject* object = hovered(document); object != nullptr && DEIsA(object, classId) > 0)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

// Document > Insert a 3D view, Insert a view… (Isometric, OK) and Insert a
// text view from the menu bar, and Insert a 3D view from the view's context
// menu: each adds its view to the active page in one undo step and marks
// the document modified; undo takes it back.
TEST_F(DocumentCommands, TheInsertViewItemsAddTheirViewToTheActivePage) {
    runAndQuit(example("points-and-line.ovx"), [](sDEObject* application) {
        sDEObject* document = activeDocument(application);
        ASSERT_NE(document, nullptr);
        const Window window;
        ASSERT_NE(window.area, nullptr);
        sDEObject* page = DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0);
        ASSERT_NE(page, nullptr);
        ASSERT_FALSE(dirty(document));
        int views = viewsOf(page);
        int steps = undoSteps(document);
        const auto inserted = [&](int classId, const char* how) {
            EXPECT_EQ(viewsOf(page), views + 1) << how;
            EXPECT_EQ(undoSteps(document), steps + 1) << how;
            EXPECT_TRUE(dirty(document)) << how;
            sDEObject* view = DEGetAttributeElement(page, DE_ID_VIEWS, viewsOf(page) - 1);
            EXPECT_GT(DEIsA(view, classId), 0) << how;
            views = viewsOf(page);
            steps = undoSteps(document);
        };

        ASSERT_TRUE(choose(application, "document_insert_default_view_menu"));
        inserted(DE_ID_GVIEW3, "Insert a 3D view");
        // The new view lies centred on the page.
        DEViewValuesInfo values{};
        DEProcessMessage(DEGetAttributeElement(page, DE_ID_VIEWS, views - 1), DE_ID_GET_VIEW_VALUES, &values);
        DEPageInfo pageInfo{};
        DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &pageInfo);
        EXPECT_NEAR(values.x + values.width / 2, pageInfo.width / 2, 1e-6);

        ASSERT_TRUE(choose(application, "normal_text_view_menu"));
        inserted(DE_ID_TVIEW, "Insert a text view");

        answerNextDialog([](QWidget* dialog) {
            auto* isometric = dialog->findChild<QToolButton*>(QStringLiteral("parallel_isometric_30_view_menu"));
            ASSERT_NE(isometric, nullptr);
            isometric->click();
            for (auto* button : dialog->findChildren<QPushButton*>())
                if (button->text().remove(QLatin1Char('&')) == QLatin1String("OK") ||
                    button->text().remove(QLatin1Char('&')) == QLatin1String("Ok")) {
                    button->click();
                    return;
                }
            ADD_FAILURE() << "no OK button";
        });
        ASSERT_TRUE(choose(application, "document_insert_view_menu"));
        inserted(DE_ID_GVIEW3, "Insert a view…");

        // The view's own context menu, on the example's view.
        const QPoint inTheView(window.area->width() / 2, window.area->height() / 4);
        window.click(inTheView);
        ASSERT_TRUE(chooseFromContextMenu(application, window, inTheView, "document_insert_default_view_menu"));
        inserted(DE_ID_GVIEW3, "the context menu's Insert a 3D view");

        ASSERT_TRUE(choose(application, "edit_undo_menu"));
        EXPECT_EQ(viewsOf(page), views - 1);
    });
}

// Edit > Hide/Show after Select all moves every selected object of the
// cube's figure to the hidden layer: the cube leaves the view, the selection
// is cleared, one undo step; a second Hide/Show on the hidden cube brings it
// back.
TEST_F(DocumentCommands, HideShowMovesTheSelectionBetweenTheShownAndTheHiddenLayer) {
    runAndQuit(example("polyhedron.ovx"), [](sDEObject* application) {
        sDEObject* document = activeDocument(application);
        ASSERT_NE(document, nullptr);
        const Window window;
        ASSERT_NE(window.area, nullptr);
        const QImage shown = window.frame();
        ASSERT_TRUE(choose(application, "select_all_menu"));
        const std::vector<sDEObject*> selected = selectionOf(document);
        ASSERT_FALSE(selected.empty());
        const int steps = undoSteps(document);
        ASSERT_TRUE(choose(application, "edit_hide_show_menu"));
        EXPECT_TRUE(selectionOf(document).empty());
        EXPECT_EQ(undoSteps(document), steps + 1);
        EXPECT_TRUE(dirty(document));
        sDEObject* hiddenLayer = DEGetMemberByID(document, DEGetStringIndex(u"hidden_layer", 0));
        int hiddenValue = 0;
        ASSERT_EQ(DEProcessMessage(hiddenLayer, DE_ID_GET_INT_VALUE, &hiddenValue), 1);
        for (sDEObject* object : selected) {
            DEGraphicAttributesValuesInfo values{};
            DEProcessMessage(object, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &values);
            EXPECT_EQ(values.layers, hiddenValue) << DEGetClass(object);
        }
        EXPECT_NE(saved(document).find("hidden_layer"), std::string::npos);
        EXPECT_GT(differing(shown, window.frame()), 2000) << "the cube still shows";

        ASSERT_TRUE(choose(application, "edit_undo_menu"));
        EXPECT_LT(differing(shown, window.frame()), 100);
        // Hidden again, the same objects come back with a second Hide/Show.
        ASSERT_TRUE(choose(application, "select_all_menu"));
        ASSERT_TRUE(choose(application, "edit_hide_show_menu"));
        EXPECT_GT(differing(shown, window.frame()), 2000);
        DEDocumentSetInfo select{1, static_cast<int>(selected.size()), const_cast<sDEObject**>(selected.data()), nullptr};
        DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &select);
        ASSERT_TRUE(choose(application, "edit_hide_show_menu"));
        EXPECT_LT(differing(shown, window.frame()), 100);
    });
}

// Document > Insert a net page: disabled for a plain box, offered once the
// folding tool has folded it (the folding is then the
// document's only one); the page follows the active one and the window
// scrolls to show it.
TEST_F(DocumentCommands, TheNetPageItemIsOfferedForTheFoldingAndTheWindowShowsTheNewPage) {
    const QString file = exampleWith("points-and-line.ovx", R"(
      <polynet3><id>%70</id></polynet3>
      <box_by_two_points3><id>%71</id><in_points>%1 %2</in_points><out_polynet>%70</out_polynet></box_by_two_points3>)");
    runAndQuit(file, [](sDEObject* application) {
        sDEObject* document = activeDocument(application);
        ASSERT_NE(document, nullptr);
        const Window window;
        ASSERT_NE(window.area, nullptr);
        EXPECT_FALSE(shownEnabled(application, "document_insert_net_page_menu")) << "a plain box";
        const QPoint atCube = placeOf(window, document, DE_ID_POLYNET3);
        ASSERT_GE(atCube.x(), 0);
        sDEObject* tool = DEGetMemberByID(application, DEGetStringIndex(u"polynet_free_folding_from_polynet3_tool", 0));
        ASSERT_NE(tool, nullptr);
        DEProcessMessage(document, DE_ID_ACTIVATE_TOOL, tool);
        window.hover(atCube + QPoint(1, 0));
        window.click(atCube);
        DEProcessMessage(document, DE_ID_ACTIVATE_TOOL, nullptr);
        ASSERT_EQ(collected(document, DE_ID_POLYNET3).size(), 2u) << "the cube was not folded";
        EXPECT_TRUE(shownEnabled(application, "document_insert_net_page_menu")) << "the document's only folding";
        const int pages = static_cast<int>(collected(document, DE_ID_PAGE).size());
        ASSERT_TRUE(choose(application, "document_insert_net_page_menu"));
        EXPECT_EQ(static_cast<int>(collected(document, DE_ID_PAGE).size()), pages + 1);
        sDEObject* netView = DEGetAttributeElement(document, DE_ID_ACTIVE_VIEW, 0);
        EXPECT_GT(DEIsA(netView, DE_ID_GNETVIEW3), 0);
        // The document window's bar has moved down to the new page.
        QWidget* documentWindow = window.area;
        while (documentWindow != nullptr && !documentWindow->inherits("deqt::DocumentWindow"))
            documentWindow = documentWindow->parentWidget();
        ASSERT_NE(documentWindow, nullptr);
        QScrollBar* bar = nullptr;
        for (QScrollBar* each : documentWindow->findChildren<QScrollBar*>())
            if (each->orientation() == Qt::Vertical && each->isVisible()) bar = each;
        ASSERT_NE(bar, nullptr) << "the two pages fit the window";
        EXPECT_GT(bar->value(), 0) << "the window stays on the first page";
    });
}

// A traced point's copies: a click on one selects the trace, Edit > Clear
// trace then shows and empties it in one undo step.
TEST_F(DocumentCommands, ATraceSelectedByAClickIsClearedFromTheEditMenu) {
    const QString file = exampleWith("points-and-line.ovx", R"(
      <trace3><id>%60</id><class_name>point3</class_name><size>250</size>
        <value>(3,3,0,1)(3,0,0,1)(3,-3,0,1)</value></trace3>
      <trace_of_object3><id>%61</id><in_object>%3</in_object><out_trace>%60</out_trace></trace_of_object3>)");
    runAndQuit(file, [](sDEObject* application) {
        sDEObject* document = activeDocument(application);
        ASSERT_NE(document, nullptr);
        const Window window;
        ASSERT_NE(window.area, nullptr);
        EXPECT_FALSE(shownEnabled(application, "edit_clear_trace_menu"));
        const QPoint atTrace = placeOf(window, document, DE_ID_TRACE3);
        ASSERT_GE(atTrace.x(), 0) << "no traced copy is under the pointer anywhere";
        window.click(atTrace);
        const std::vector<sDEObject*> selected = selectionOf(document);
        ASSERT_EQ(selected.size(), 1u);
        sDEObject* trace = selected.front();
        ASSERT_GT(DEIsA(trace, DE_ID_TRACE3), 0);
        const int steps = undoSteps(document);
        ASSERT_TRUE(choose(application, "edit_clear_trace_menu"));
        EXPECT_EQ(saved(trace).find("<value>("), std::string::npos) << saved(trace);
        EXPECT_EQ(undoSteps(document), steps + 1);
    });
}

// The defining points written in an object's value element, (x,y,z,w) each.
std::vector<std::array<double, 3>> valuePoints(sDEObject* object) {
    std::vector<std::array<double, 3>> points;
    const QString text = QString::fromStdString(saved(object));
    const QRegularExpression value(QStringLiteral("<value>([^<]*)</value>"));
    const QRegularExpression point(QStringLiteral("\\(([^,()]+),([^,()]+),([^,()]+),([^,()]+)\\)"));
    const QRegularExpressionMatch found = value.match(text);
    if (!found.hasMatch()) return points;
    for (auto it = point.globalMatch(found.captured(1)); it.hasNext();) {
        const QRegularExpressionMatch p = it.next();
        const double w = p.captured(4).toDouble();
        points.push_back({p.captured(1).toDouble() / w, p.captured(2).toDouble() / w, p.captured(3).toDouble() / w});
    }
    return points;
}

// Presses the key with Control where the keyboard is (the view after a click).
void pressControlKey(const Window& window, Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : window.area, key, Qt::ControlModifier);
    settleEvents();
}

// The hint the document shows under the pointer, as the text kit keeps it
// (the objects it names left as their elements).
std::string hintMarkup(sDEObject* document) {
    sDEObject* tooltip = DEGetMemberByID(document, DEGetStringIndex(u"tooltip_view", 0));
    sDEObject* text = tooltip != nullptr ? DEGetAttributeElement(tooltip, DE_ID_IN_TEXT, 0) : nullptr;
    sTKHandle* handle = text != nullptr ? de::getTextHandle(text) : nullptr;
    std::u16string markup;
    sDEOutStream out{[](void* user, const DEWChar* t, int n) { static_cast<std::u16string*>(user)->append(t, n); },
                     &markup};
    if (handle != nullptr) TKTextSerialize(handle, &out);
    return QString::fromStdU16String(markup).toStdString();
}

// The hint over an object offers a drag only where a drag moves it: over a
// free point of the example, not over its arc, which has no construction
// and which the arrow tool leaves where it is.
TEST_F(DocumentCommands, TheHintOffersADragOverAFreePointAndAClickOverTheArc) {
    runAndQuit(example("vectors-and-arcs.ovx"), [](sDEObject* application) {
        sDEObject* document = activeDocument(application);
        ASSERT_NE(document, nullptr);
        const Window window;
        ASSERT_NE(window.area, nullptr);
        const QPoint atPoint = placeOf(window, document, DE_ID_POINT3);
        ASSERT_GE(atPoint.x(), 0) << "no point under the pointer";
        window.hover(atPoint);
        const std::string overPoint = hintMarkup(document);
        EXPECT_NE(overPoint.find("Drag to move"), std::string::npos) << overPoint;

        const QPoint atArc = placeOf(window, document, DE_ID_SUBCONIC3);
        ASSERT_GE(atArc.x(), 0) << "the arc is under the pointer nowhere";
        window.hover(atArc);
        const std::string overArc = hintMarkup(document);
        EXPECT_NE(overArc.find("Click to select"), std::string::npos) << overArc;
        EXPECT_EQ(overArc.find("Drag"), std::string::npos) << overArc;
        // A drag from there leaves the arc where it was.
        sDEObject* arc = hovered(document);
        ASSERT_NE(arc, nullptr);
        const std::string before = saved(arc);
        window.mouse(QEvent::MouseButtonPress, atArc, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 8; ++step)
            window.mouse(QEvent::MouseMove, atArc + QPoint(5 * step, 4 * step), Qt::NoButton, Qt::LeftButton);
        window.mouse(QEvent::MouseButtonRelease, atArc + QPoint(40, 32), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(saved(arc), before);
    });
}

// The arc of the example, which has no construction: Ctrl+C copies it
// (Edit > Paste offers it then), Ctrl+V pastes a copy that follows the
// pointer, moved as a whole, and a click puts it down in one undo step;
// undo takes it away again.
TEST_F(DocumentCommands, ACopiedArcIsPastedWithTheKeysAndFollowsThePointer) {
    runAndQuit(example("vectors-and-arcs.ovx"), [](sDEObject* application) {
        sDEObject* document = activeDocument(application);
        ASSERT_NE(document, nullptr);
        const Window window;
        ASSERT_NE(window.area, nullptr);
        const QPoint atArc = placeOf(window, document, DE_ID_SUBCONIC3);
        ASSERT_GE(atArc.x(), 0) << "the arc is under the pointer nowhere";
        window.click(atArc);
        ASSERT_EQ(selectionOf(document).size(), 1u);
        sDEObject* arc = selectionOf(document).front();
        ASSERT_GT(DEIsA(arc, DE_ID_SUBCONIC3), 0);
        const std::vector<std::array<double, 3>> original = valuePoints(arc);
        ASSERT_EQ(original.size(), 3u) << saved(arc);

        EXPECT_FALSE(shownEnabled(application, "edit_paste_menu"));
        pressControlKey(window, Qt::Key_C);
        EXPECT_TRUE(shownEnabled(application, "edit_paste_menu")) << "Ctrl+C copied nothing";
        window.hover(atArc);
        const std::size_t blobsBefore = redBlobs(window.frame()).size();
        const int steps = undoSteps(document);
        pressControlKey(window, Qt::Key_V);
        const std::vector<sDEObject*> pasted = selectionOf(document);
        ASSERT_EQ(pasted.size(), 1u);
        sDEObject* copy = pasted.front();
        ASSERT_NE(copy, arc);
        ASSERT_GT(DEIsA(copy, DE_ID_SUBCONIC3), 0);
        // The pointer goes down and to the right by steps, as a hand moves it.
        const QPoint away = atArc + QPoint(window.area->width() / 8, window.area->height() / 8);
        for (int i = 1; i <= 4; ++i) window.hover(atArc + (away - atArc) * i / 4);
        const std::vector<std::array<double, 3>> following = valuePoints(copy);
        ASSERT_EQ(following.size(), 3u) << saved(copy);
        const std::array<double, 3> shift{following[0][0] - original[0][0], following[0][1] - original[0][1],
                                          following[0][2] - original[0][2]};
        EXPECT_GT(std::hypot(shift[0], shift[1], shift[2]), 0.5) << "the copy stays on the original";
        for (std::size_t i = 1; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(following[i][k] - original[i][k], shift[k], 1e-9) << "the arc is moved as a whole";

        window.click(away);
        window.hover(atArc);
        EXPECT_EQ(redBlobs(window.frame()).size(), blobsBefore + 2) << "the view shows no second arc";
        EXPECT_EQ(undoSteps(document), steps + 1);
        EXPECT_EQ(selectionOf(document), std::vector<sDEObject*>{copy});
        const std::vector<std::array<double, 3>> put = valuePoints(copy);
        ASSERT_EQ(put.size(), 3u);
        EXPECT_NEAR(put[0][0] - original[0][0], shift[0], 1e-9) << "the click moved it again";
        EXPECT_TRUE(dirty(document));
        EXPECT_EQ(valuePoints(arc), original) << "the original moved";
        pressControlKey(window, Qt::Key_Z);
        EXPECT_EQ(collected(document, DE_ID_SUBCONIC3).size(), 1u) << "undo leaves the pasted arc";
    });
}

// The program's standard error gets warnings and errors with their prefix,
// never debug messages.
TEST_F(DocumentCommands, StandardErrorShowsWarningsAndErrorsButNoDebugMessages) {
    const QString log = userFolders().filePath(QStringLiteral("stderr.log"));
    static QByteArray logPath;
    logPath = QFile::encodeName(log);
    runAndQuit(
        example("points-and-line.ovx"),
        [](sDEObject*) {
            app::consoleMessage(DEDebug, QStringLiteral("Redirect attributes to [object (test)]"));
            app::consoleMessage(DEWarning, QStringLiteral("a warning"));
            app::consoleMessage(DEError, QStringLiteral("an error"));
            std::fflush(stderr);
            QFile file(QString::fromLocal8Bit(logPath));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            EXPECT_FALSE(text.contains("Redirect attributes")) << text.toStdString();
            EXPECT_TRUE(text.contains("WARNING: a warning\n")) << text.toStdString();
            EXPECT_TRUE(text.contains("ERROR: an error\n")) << text.toStdString();
        },
        [] {
            if (std::freopen(logPath.constData(), "w", stderr) == nullptr) std::_Exit(120);
        });
}

// The About box names the version of the embedded-document component the
// registry store holds.
TEST_F(DocumentCommands, TheAboutBoxNamesTheInstalledPlugInVersion) {
    runAndQuit(
        example("points-and-line.ovx"),
        [](sDEObject* application) {
            QString shown;
            app::setMessageBoxRunner([&shown](const DEMessageBoxDialogInfo& info) {
                shown = QString::fromUtf16(reinterpret_cast<const char16_t*>(info.text));
                return 1u;
            });
            ASSERT_TRUE(choose(application, "help_about_menu"));
            EXPECT_TRUE(shown.contains(QStringLiteral("Plug-in 3.1.7"))) << shown.toStdString();
        },
        [] {
            ASSERT_TRUE(app::createRegistryValue(app::RegistryRoot::Classes,
                                                 QStringLiteral("CLSID\\") + QLatin1String(app::kEmbeddedDocumentClassId) +
                                                     QStringLiteral("\\Version\\"),
                                                 QStringLiteral("3.1.7")));
        });
}

// The ways a save can fail on the user's disk: how each is made once the
// program has read the file, how it is undone, and the reason the box names.
struct SaveFailure {
    const char* what;
    // false when this system cannot make the failure (the case is skipped)
    bool (*make)(const QString& folder, const QString& file);
    void (*undo)(const QString& folder, const QString& file);
    const char* reason;
    bool fileStays;
};

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool shell(const QString& command) { return std::system(command.toLocal8Bit().constData()) == 0; }

const SaveFailure kSaveFailures[] = {
    {"the folder removed while the program runs",
     [](const QString& folder, const QString&) { return QDir(folder).removeRecursively(); },
     [](const QString&, const QString&) {}, "the folder does not exist.", false},
    {"an immutable file",
     [](const QString&, const QString& file) { return shell("chattr +i '" + file + "' 2>/dev/null"); },
     [](const QString&, const QString& file) { shell("chattr -i '" + file + "'"); },
     "permission to write there is refused.", true},
    // Permissions do not hold back root: an immutable folder stands in.
    {"a read-only folder",
     [](const QString& folder, const QString&) {
         QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         return ::geteuid() != 0 || shell("chattr +i '" + folder + "' 2>/dev/null");
     },
     [](const QString& folder, const QString&) {
         if (::geteuid() == 0) shell("chattr -i '" + folder + "'");
         QFile::setPermissions(folder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
     },
     "permission to write there is refused.", true},
};
const SaveFailure* currentSaveFailure = nullptr;

QString failingFolder() { return userFolders().filePath(QStringLiteral("failing")); }
QString failingFile() { return failingFolder() + QStringLiteral("/figure.ovx"); }

// File > Save of a moved point where the file cannot be written: the box
// names the document and the reason and offers another name; Cancel keeps
// the file as it was and the document with its change, still modified.
TEST_F(DocumentCommands, AFailedSaveNamesItsReasonAndKeepsTheFileAndTheChanges) {
    for (const SaveFailure& failure : kSaveFailures) {
        SCOPED_TRACE(failure.what);
        ASSERT_TRUE(QDir().mkpath(failingFolder()));
        QFile::remove(failingFile());
        ASSERT_TRUE(QFile::copy(example("points-and-line.ovx"), failingFile()));
        currentSaveFailure = &failure;
        runAndQuit(failingFile(), [](sDEObject* application) {
            const SaveFailure& failure = *currentSaveFailure;
            const QByteArray before = bytesOf(failingFile());
            app::Application* a = app::applicationOf(application);
            sDEObject* document = a->activeDocument();
            ASSERT_NE(document, nullptr);
            const std::vector<sDEObject*> free = collected(document, DE_ID_FREE_POINT_IN_SPACE3);
            ASSERT_FALSE(free.empty());
            double moved[3] = {0.5, 0.25, 3};
            ASSERT_EQ(DEProcessMessage(free[0], DE_ID_SET_AFFINE_DOUBLE_COORDINATES, moved), 1);
            DEProcessMessage(document, DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
            settleEvents();
            if (!failure.make(failingFolder(), failingFile())) {
                std::printf("%s cannot be made here: skipped\n", failure.what);
                return;
            }
            std::vector<QString> asked;
            app::setMessageBoxRunner([&asked](const DEMessageBoxDialogInfo& info) {
                asked.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(info.text)));
                return 8u;  // Cancel
            });
            EXPECT_TRUE(choose(application, "file_save_menu"));
            EXPECT_TRUE(eventually([&asked] { return !asked.empty(); }));
            ASSERT_EQ(asked.size(), 1u);
            const QString sentence = QStringLiteral("\"") + failingFile() + QStringLiteral("\" could not be saved: ") +
                                     QLatin1String(failure.reason) + QStringLiteral(" Save it under another name?");
            EXPECT_TRUE(asked[0].contains(sentence)) << asked[0].toStdString();
            EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
            EXPECT_EQ(app::objectLabel(document), failingFile());
            EXPECT_EQ(saved(free[0]).find("<position>(0.5,0.25,3,1)</position>") != std::string::npos, true)
                << saved(free[0]);
            if (failure.fileStays) {
                EXPECT_EQ(bytesOf(failingFile()), before);
                EXPECT_EQ(QDir(failingFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary file
            } else {
                EXPECT_FALSE(QFileInfo::exists(failingFolder()));
            }
            failure.undo(failingFolder(), failingFile());
        });
        failure.undo(failingFolder(), failingFile());
        QDir(failingFolder()).removeRecursively();
    }
}

QString sessionCopy() { return userFolders().filePath(QStringLiteral("made-in-a-session.ovx")); }
QString reopenedCopy() { return userFolders().filePath(QStringLiteral("reopened.ovx")); }

// File > Save as... with the name the file dialog is given.
void saveAs(sDEObject* application, const QString& path) {
    app::setFileDialogRunner([path](int mode, const QString&) { return mode == 2 ? path : QString(); });
    EXPECT_TRUE(choose(application, "file_saveas_menu"));
    EXPECT_TRUE(QFileInfo::exists(path));
    app::setFileDialogRunner({});
}

// In a program that started without a file: the example opened as a
// template (an untitled figure), a point of its line dragged across with the
// mouse and then up with Shift, and the figure saved.
void makeDragAndSave(sDEObject* application) {
    app::Application* a = app::applicationOf(application);
    sDEObject* first = a->activeDocument();
    ASSERT_TRUE(a->openDocument(example("points-and-line.ovx"), true, nullptr));
    ASSERT_EQ(a->documents().size(), 2u);
    sDEObject* document = a->documents()[0] == first ? a->documents()[1] : a->documents()[0];
    ASSERT_TRUE(app::formatDocumentString(nullptr, document));
    EXPECT_EQ(a->closeDocument(first), 0);  // its view would stand beside the figure's
    settleEvents();
    ASSERT_EQ(a->activeDocument(), document);
    const Window window;
    ASSERT_NE(window.area, nullptr);
    // The point A (-2, 2, 0), which the line goes through.
    QPoint at;
    sDEObject* point = nullptr;
    for (QPoint blob : redBlobs(window.frame())) {
        window.hover(blob);
        sDEObject* p = hovered(document);
        if (p != nullptr && saved(p).find("<value>(-2,2,0,1)</value>") != std::string::npos) point = p, at = blob;
    }
    ASSERT_NE(point, nullptr);
    const std::string before = saved(point);
    window.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 8; ++step)
        window.mouse(QEvent::MouseMove, at + QPoint(7 * step, 5 * step), Qt::NoButton, Qt::LeftButton);
    const std::string across = saved(point);
    EXPECT_NE(across, before);
    for (int step = 1; step <= 8; ++step)
        window.mouse(QEvent::MouseMove, at + QPoint(56, 40 - 9 * step), Qt::NoButton, Qt::LeftButton,
                     Qt::ShiftModifier);
    window.mouse(QEvent::MouseButtonRelease, at + QPoint(56, -32), Qt::LeftButton, Qt::NoButton,
                 Qt::ShiftModifier);
    EXPECT_NE(saved(point), across);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
    saveAs(application, sessionCopy());
}

// A figure made and dragged in a session and saved; opened in a new program
// and saved under another name: the same bytes.
TEST_F(DocumentCommands, AFigureMadeInASessionSavesTheSameBytesWhenReopenedAndSavedAgain) {
    QFile::remove(sessionCopy());
    QFile::remove(reopenedCopy());
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(apptest::runChecksAndClose({}, &makeDragAndSave), ::testing::ExitedWithCode(0), "");
    const QByteArray made = bytesOf(sessionCopy());
    ASSERT_FALSE(made.isEmpty());
    runAndQuit(sessionCopy(), [](sDEObject* application) { saveAs(application, reopenedCopy()); });
    EXPECT_EQ(bytesOf(reopenedCopy()).toStdString(), made.toStdString());
}

}  // namespace

}  // namespace documentcommands_test

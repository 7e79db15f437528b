// The whole program run in-process, driven from its start-up hook: a start
// without arguments, closing with a modified document, saving and reading
// back (also under a comma-decimal locale), the question after a crash, and
// the example dragged and turned with the mouse in its window.
#include <gtest/gtest.h>
#include <ovxmk/MKLinear.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxbase/DEAnimationData.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QSlider>
#include <QToolButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>
#include <QtTest/QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDropEvent>
#include <QDragEnterEvent>
#include <QTextEdit>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <csignal>
#include <map>
#include <set>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

#include "AppUtils.h"
#include "BadFiles.h"
#include "DocumentMembers.h"
#include "MainApplication.h"
#include "ProgramChild.h"
#include "RedBlobs.h"
#include "ViewPlaces.h"
#include "Startup.h"
#include "application.h"

namespace startup_test {

namespace {

class Program : public ::testing::Test {
protected:
    static void SetUpTestSuite() { apptest::prepareProgramEnvironment(); }
    void TearDown() override {
        app::setStartedHook({});
        app::setMessageBoxRunner({});
        app::setFileDialogRunner({});
    }
    // Runs the program with the arguments; the hook runs once its event loop
    // turns. Answers the exit code.
    int run(QStringList arguments, std::function<void(sDEObject*)> inLoop) {
        return apptest::runProgram(std::move(arguments), std::move(inLoop));
    }
    // The program runs once per process: each scenario runs in a child of
    // its own, which ends with the program's exit code, or 100 when a check
    // failed there.
    static void inChild(const std::function<int()>& scenario, int expected) {
        GTEST_FLAG_SET(death_test_style, "fast");  // nothing runs in the parent but gtest
        EXPECT_EXIT(
            {
                apptest::endChild(scenario());
            },
            ::testing::ExitedWithCode(expected), "");
    }
    // Runs the program in a child with the arguments, runs the checks once
    // its loop turns, then closes it; the child must end normally.
    void runAndQuit(const QStringList& arguments, void (*checks)(sDEObject*)) {
        inChild([&]() -> int { apptest::runChecksAndClose(arguments, checks); }, 0);
    }
    // Closes the program as its close box would, answering No to a save question.
    static void quit(sDEObject* application) { apptest::closeProgram(application); }
};

TEST_F(Program, WithoutArgumentsOneUntitledDocumentOpensAndCancelKeepsItModified) {
    inChild([this] {
    bool ran = false;
    const int code = run({}, [&](sDEObject* application) {
        ran = true;
        app::Application* a = app::applicationOf(application);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->documents().size(), 1u);
        sDEObject* document = a->documents().front();
        EXPECT_TRUE(app::formatDocumentString(nullptr, document));
        EXPECT_EQ(a->activeDocument(), document);
        EXPECT_TRUE(app::checkCrashFlag());  // set while running
        DEProcessMessage(document, DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
        std::vector<unsigned> asked;
        app::setMessageBoxRunner([&](const DEMessageBoxDialogInfo& info) {
            asked.push_back(info.buttons);
            return 8u;
        });
        EXPECT_EQ(DEProcessMessage(application, DE_ID_CLOSE_APPLICATION, nullptr), 1);
        EXPECT_EQ(asked, (std::vector<unsigned>{14}));
        ASSERT_EQ(a->documents().size(), 1u);
        EXPECT_EQ(DEProcessMessage(a->documents().front(), DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
        EXPECT_NE(a->mainWindow(), nullptr);
        quit(application);
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(app::checkCrashFlag());
    return code;
    }, 0);
}

// Saves the example under one name, reads it back and saves it under
// another: both files hold the same bytes.
TEST_F(Program, SavingReadingBackAndSavingAgainGivesTheSameBytes) {
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (std::string(locale) != "C") {
            if (setlocale(LC_ALL, locale) == nullptr) {
                std::printf("locale %s is not installed: skipped\n", locale);
                continue;
            }
            setlocale(LC_ALL, "C");
        }
        setenv("LC_ALL", locale, 1);
        QTemporaryDir dir;
        inChild([&] {
        const QString first = dir.filePath(QStringLiteral("first.ovx")), second = dir.filePath(QStringLiteral("second.ovx"));
        QStringList names{first, second};
        app::setFileDialogRunner([&names](int mode, const QString&) {
            return mode == 2 && !names.isEmpty() ? names.takeFirst() : QString();
        });
        const int code = run({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [&](sDEObject* application) {
            app::Application* a = app::applicationOf(application);
            ASSERT_EQ(a->documents().size(), 1u);  // the example replaced the untitled document
            EXPECT_EQ(a->saveDocument(a->activeDocument(), true), 1);
            EXPECT_EQ(app::objectLabel(a->activeDocument()), first);
            EXPECT_EQ(a->closeDocument(a->activeDocument()), 0);
            const std::u16string path = first.toStdU16String();
            EXPECT_EQ(DEProcessMessage(application, DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(path.c_str())), 1);
            ASSERT_NE(a->activeDocument(), nullptr);
            EXPECT_EQ(a->saveDocument(a->activeDocument(), true), 1);
            // The recent files list the saved files, newest first, with "/".
            EXPECT_TRUE(app::settingsString(application, QStringLiteral("app_settings/recent_files")).startsWith(second + ";" + first));
            quit(application);
        });
        unsetenv("LC_ALL");
        return code;
        }, 0);
        const QString first = dir.filePath(QStringLiteral("first.ovx")), second = dir.filePath(QStringLiteral("second.ovx"));
        QFile a(first), b(second);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly)) << locale;
        ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << locale;
        const QByteArray bytes = a.readAll();
        EXPECT_EQ(bytes, b.readAll()) << locale;
        EXPECT_TRUE(bytes.contains("<free_point_in_space3>")) << locale;
        EXPECT_FALSE(bytes.contains("toolbar")) << locale;  // the document's tool bar copy is not written
    }
}

TEST_F(Program, NoToTheCrashQuestionEndsWithThreeAndKeepsTheFlag) {
    app::setCrashFlag();
    inChild([this] {
    std::vector<int> kinds;
    app::setMessageBoxRunner([&](const DEMessageBoxDialogInfo& info) {
        kinds.push_back(info.kind);
        return 4u;
    });
    bool ran = false;
    const int code = run({}, [&](sDEObject* application) {
        ran = true;
        quit(application);
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(kinds, (std::vector<int>{6}));
    EXPECT_TRUE(app::checkCrashFlag());
    return code;
    }, 3);
    EXPECT_TRUE(app::checkCrashFlag());
    app::clearCrashFlag();
}

using apptest::activateItem;
using apptest::applicationMember;
using apptest::ExamplePoints;
using apptest::findExamplePoints;
using apptest::isLineGreen;
using apptest::near;
using apptest::position;
using apptest::ShownExample;
using apptest::waitUntilReady;
using apptest::Window;
using ovxtest::redBlobs;

// Whether the line runs through both places (its direction is theirs).
bool runsThrough(sDEObject* line, const std::array<double, 3>& p, const std::array<double, 3>& q) {
    sMKLine3* handle = nullptr;
    if (DEProcessMessage(line, DE_ID_GET_MK_HANDLE, &handle) != 1) return false;
    double c[6] = {0, 0, 0, 0, 0, 0};
    DEMathKernelFunction<decltype(&::MKGetLineDoubleCoordinates3)>(DEGetMathKernelInstance(),
                                                                    MK_SLOT_MKGetLineDoubleCoordinates3)(handle, c);
    const std::array<double, 3> d{q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double cross = std::hypot(c[1] * d[2] - c[2] * d[1], c[2] * d[0] - c[0] * d[2], c[0] * d[1] - c[1] * d[0]);
    return cross / (std::hypot(c[0], c[1], c[2]) * std::hypot(d[0], d[1], d[2])) < 1e-9;
}

using apptest::hovered;

void dropOnTheMainWindow(sDEObject* application);
// Files dragged over the main window are taken only when every one is a
// document; dropping them opens each, the first replacing the untouched
// untitled document.
TEST_F(Program, DocumentsDroppedOnTheMainWindowOpenAndOtherFilesAreRefused) {
    runAndQuit({}, dropOnTheMainWindow);
}

void dropOnTheMainWindow(sDEObject* application) {
    app::Application* a = app::applicationOf(application);
    QWidget* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("deqt::ApplicationWindow")) main = w;
    ASSERT_NE(main, nullptr);
    const QString example = QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx");
    const auto files = [](const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return std::unique_ptr<QMimeData>(data);
    };
    const QPoint middle = main->rect().center();
    struct Over {
        QStringList paths;
        bool taken;
    };
    const Over overs[] = {{{example}, true}, {{example, QStringLiteral("/tmp/picture.png")}, false}, {{}, false}};
    // Qt hands moves and the drop to the widget that took the drag's entry.
    for (const Over& over : overs) {
        const auto data = files(over.paths);
        QDragEnterEvent enter(middle, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(main, &enter);
        EXPECT_EQ(enter.isAccepted(), over.taken) << over.paths.join(QLatin1Char(';')).toStdString();
    }
    ASSERT_EQ(a->documents().size(), 1u);
    const auto data = files({example});
    QDragEnterEvent enter(middle, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main, &enter);
    QDragMoveEvent move(middle + QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    move.ignore();
    QApplication::sendEvent(main, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(middle), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(main, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(a->documents().size(), 1u);  // the example replaced the untitled document
    EXPECT_EQ(app::objectLabel(a->documents().front()), example);
}

void dragAndTurnTheExample(sDEObject* application);

// The example opens with the pointer chosen: dragging one of the line's
// points in the window moves it, the line follows and the frame shows both
// at the new place; a drag with the right button on empty space turns the
// figure without moving any point.
TEST_F(Program, TheExampleOpensWithThePointerADraggedPointTakesItsLineAndTheRightButtonTurnsTheView) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, dragAndTurnTheExample);
}

void dragAndTurnTheExample(sDEObject* application) {
        app::Application* a = app::applicationOf(application);
        sDEObject* document = a->activeDocument();
        ASSERT_NE(document, nullptr);
        DEObjectResultInfo tool{nullptr};
        EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_ACTIVE_TOOL, &tool), 1);
        ASSERT_NE(tool.object, nullptr);
        EXPECT_GT(DEIsA(tool.object, DE_ID_ARROW_TOOL), 0);

        const Window window;
        ASSERT_NE(window.area, nullptr);
        ASSERT_TRUE(window.activate());
        const std::vector<QPoint> blobs = redBlobs(window.frame());
        ASSERT_EQ(blobs.size(), 3u);
        const std::vector<sDEObject*> lines = ovxtest::membersOf(document, DE_ID_LINE3);
        ASSERT_EQ(lines.size(), 1u);
        // Find the point A (-2, 2, 0) by hovering over each blob.
        sDEObject* pointA = nullptr;
        sDEObject* pointB = nullptr;
        QPoint at;
        for (QPoint blob : blobs) {
            window.hover(blob);
            sDEObject* point = hovered(document);
            if (point == nullptr) continue;
            const std::array<double, 3> xyz = position(point);
            if (near(xyz, {-2, 2, 0})) pointA = point, at = blob;
            if (near(xyz, {2, -2, 1})) pointB = point;
        }
        ASSERT_NE(pointA, nullptr);
        ASSERT_NE(pointB, nullptr);

        const QPoint to = at + QPoint(60, -70);
        window.drag(at, to, Qt::LeftButton);
        const std::array<double, 3> moved = position(pointA);
        EXPECT_NE(moved, (std::array<double, 3>{-2, 2, 0}));
        EXPECT_EQ(position(pointB), (std::array<double, 3>{2, -2, 1}));
        EXPECT_TRUE(runsThrough(lines[0], moved, position(pointB)));
        EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
        // The frame shows the point where it was dropped, on its line.
        const QImage dragged = window.frame();
        bool pointThere = false;
        for (QPoint blob : redBlobs(dragged)) pointThere = pointThere || (blob - to).manhattanLength() <= 12;
        EXPECT_TRUE(pointThere);
        int lineNear = 0;
        for (int dy = -30; dy <= 30; ++dy)
            for (int dx = -30; dx <= 30; ++dx) {
                const QPoint p = to + QPoint(dx, dy);
                const QRgb c = dragged.pixel(p);
                if (dragged.rect().contains(p) && qGreen(c) > qRed(c) + 15 && qGreen(c) > qBlue(c) + 15) ++lineNear;
            }
        EXPECT_GT(lineNear, 20);

        // Turning: empty space in the view's lower part, dragged sideways.
        const QPoint empty(window.area->width() / 3, window.area->height() * 2 / 3);
        ASSERT_EQ(window.frame().pixel(empty), qRgb(255, 255, 255));
        window.drag(empty, empty + QPoint(80, 0), Qt::RightButton);
        std::vector<QPoint> turned = redBlobs(window.frame());
        std::vector<QPoint> before = redBlobs(dragged);
        ASSERT_EQ(turned.size(), 3u);
        int unchanged = 0;
        for (QPoint p : turned)
            for (QPoint q : before) unchanged += (p - q).manhattanLength() <= 2 ? 1 : 0;
        EXPECT_EQ(unchanged, 0);
        EXPECT_EQ(position(pointA), moved);
        EXPECT_EQ(position(pointB), (std::array<double, 3>{2, -2, 1}));
}

// Keeps a picture of the test under the name when OVX_SCREENSHOT_DIR names
// a folder (for looking at what the test saw).
void keepScreenshot(const QImage& image, const char* name) {
    const char* folder = std::getenv("OVX_SCREENSHOT_DIR");
    if (folder != nullptr) image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + ".png");
}

std::vector<sDEObject*> selectionOf(sDEObject* document) {
    std::vector<sDEObject*> objects;
    DEObjectEnumerator collect{
        [](void* user, void* item) { static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item)); },
        &objects};
    DEDocumentSetInfo info{1, 0, nullptr, &collect};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET, &info);
    return objects;
}

int undoSteps(sDEObject* document) {
    DEOperateDocumentStackInfo size{1, 0};
    return DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &size);
}

void selectDragBuildAndOpenTheMenu(sDEObject* application);
// The example in its window: two points Control-clicked and one of them
// dragged move together in one undo step; a construction tool hovering over
// a point shows its tooltip; a right-click on a point opens the context
// menu of objects with the point selected only while it is open; a key
// typed with a point selected names it.
TEST_F(Program, ControlClickedPointsDragTogetherABuildShowsItsTooltipARightClickItsMenuAndAKeyNamesAPoint) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, selectDragBuildAndOpenTheMenu);
}

void selectDragBuildAndOpenTheMenu(sDEObject* application) {
    app::Application* a = app::applicationOf(application);
    sDEObject* document = a->activeDocument();
    ASSERT_NE(document, nullptr);
    const Window window;
    ASSERT_NE(window.area, nullptr);
    ASSERT_TRUE(window.activate());
    // The three points, known by hovering over their blobs.
    std::vector<std::pair<sDEObject*, QPoint>> points;
    for (QPoint blob : redBlobs(window.frame())) {
        window.hover(blob);
        if (sDEObject* point = hovered(document); point != nullptr && DEIsA(point, DE_ID_POINT3) > 0)
            points.emplace_back(point, blob);
    }
    ASSERT_EQ(points.size(), 3u);
    const auto [pointA, atA] = points[0];
    const auto [pointB, atB] = points[1];
    const auto [pointC, atC] = points[2];
    const std::array<double, 3> a0 = position(pointA), b0 = position(pointB), c0 = position(pointC);

    window.click(atA);
    window.click(atB, Qt::LeftButton, Qt::ControlModifier);
    std::vector<sDEObject*> selected = selectionOf(document);
    std::sort(selected.begin(), selected.end());
    std::vector<sDEObject*> both{pointA, pointB};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(selected, both);
    const int steps = undoSteps(document);
    const QPoint to = atA + QPoint(50, 40);
    window.drag(atA, to, Qt::LeftButton);
    const std::array<double, 3> a1 = position(pointA), b1 = position(pointB);
    EXPECT_NE(a1, a0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a1[i] - a0[i], b1[i] - b0[i], 1e-9) << i;
    EXPECT_EQ(position(pointC), c0);
    EXPECT_EQ(undoSteps(document), steps + 1);
    keepScreenshot(window.frame(), "selection-group-drag");

    // The line tool hovering over a point explains what a click does.
    for (auto [key, text] : {std::pair{u"lbtp3_line_by_x_string", u"Line through ${0}"},
                             std::pair{u"lbtp3_and_x_string", u"Line through ${0} and ${-1}"}}) {
        sDEObject* string = DECreateObject(DE_ID_STRING, application, nullptr);
        DEAssignSpecificID(string, DEGetStringIndex(key, 1));
        DEProcessMessage(string, DE_ID_SET_STRING_VALUE, const_cast<char16_t*>(text));
    }
    sDEObject* lineTool = DEGetMemberByID(application, DEGetStringIndex(u"line_by_two_points3_tool", 0));
    ASSERT_NE(lineTool, nullptr);
    DEProcessMessage(document, DE_ID_ACTIVATE_TOOL, lineTool);
    window.hover(atC + QPoint(1, 0));
    window.hover(atC);
    sDEObject* tooltip = DEGetMemberByID(document, DEGetStringIndex(u"tooltip_view", 0));
    ASSERT_NE(tooltip, nullptr);
    DEViewValuesInfo shown{};
    DEProcessMessage(tooltip, DE_ID_GET_VIEW_VALUES, &shown);
    EXPECT_GT(shown.width, 0);
    EXPECT_GT(shown.height, 0);
    const QImage building = window.frame();
    int tooltipPixels = 0;
    for (int y = std::max(0, atC.y() - 80); y < std::min(building.height(), atC.y()); ++y)
        for (int x = atC.x(); x < std::min(building.width(), atC.x() + 300); ++x)
            tooltipPixels += building.pixel(x, y) == qRgb(0xFF, 0xFF, 0xE1);
    EXPECT_GT(tooltipPixels, 200);
    keepScreenshot(building, "selection-tooltip");
    // Escape ends the construction and gives the arrow back.
    window.key(Qt::Key_Escape);
    DEObjectResultInfo active{nullptr};
    DEProcessMessage(document, DE_ID_GET_ACTIVE_TOOL, &active);
    EXPECT_GT(DEIsA(active.object, DE_ID_ARROW_TOOL), 0);

    // A right-click on the unselected point C opens the context menu.
    window.click(atC + QPoint(40, 40));
    ASSERT_TRUE(selectionOf(document).empty());
    QStringList items;
    int selectedWhileOpen = -1;
    QTimer::singleShot(400, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator()) items << action->text().remove(QLatin1Char('&'));
        selectedWhileOpen = static_cast<int>(selectionOf(document).size());
        keepScreenshot(window.area->screen()->grabWindow(0).toImage(), "selection-context-menu");
        menu->close();
    });
    window.click(atC, Qt::RightButton);
    EXPECT_EQ(selectedWhileOpen, 1);
    EXPECT_TRUE(items.contains(QStringLiteral("Delete"))) << items.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("Point colour"))) << items.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(items.contains(QStringLiteral("Unlock")));
    EXPECT_TRUE(selectionOf(document).empty());

    // "A" typed with the point C alone selected names it: a label shows
    // beside the point, in one undo step. (The pointer moves first, as a
    // hand would after the menu: the click that closes a menu is not taken.)
    window.hover(atC);
    window.click(atC);
    ASSERT_EQ(selectionOf(document), std::vector<sDEObject*>{pointC});
    const QImage unnamed = window.frame();
    const int beforeNaming = undoSteps(document);
    window.key(Qt::Key_A, QStringLiteral("A"));
    EXPECT_NE(de::getNameLabel(pointC), nullptr);
    EXPECT_EQ(undoSteps(document), beforeNaming + 1);
    const QImage named = window.frame();
    int labelPixels = 0;
    for (int y = std::max(0, atC.y() - 60); y < std::min(named.height(), atC.y() + 60); ++y)
        for (int x = std::max(0, atC.x() - 60); x < std::min(named.width(), atC.x() + 60); ++x)
            labelPixels += named.pixel(x, y) != unnamed.pixel(x, y);
    EXPECT_GT(labelPixels, 10);
    keepScreenshot(named, "selection-label");
}

}  // namespace


namespace {






void hoverTheLineWithAConstructionTool(sDEObject* application);

// A construction tool that takes the line under the pointer as its input
// shows it as the pointer tool shows a hovered line: the same pixels along
// it, not a line washed out to the background (with bitten points).
TEST_F(Program, AConstructionToolShowsTheLineItHoversAsThePointerToolDoes) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, hoverTheLineWithAConstructionTool);
}

void hoverTheLineWithAConstructionTool(sDEObject* application) {
    const ShownExample example(application);
    sDEObject* document = example.document;
    const Window& window = example.window;
    const ExamplePoints& p = example.points;
    ASSERT_NE(p.pointC, nullptr);
    const QPoint onLine = (p.a + p.b) / 2;  // the projection of the midpoint lies on the drawn line
    // Samples along the line between the points, away from them.
    std::vector<QPoint> samples;
    for (int k = 2; k <= 18; ++k)
        if (k < 9 || k > 11) samples.push_back(p.a + (p.b - p.a) * k / 20);

    window.rest(onLine);
    sDEObject* line = hovered(document);
    ASSERT_NE(line, nullptr);
    ASSERT_GT(DEIsA(line, DE_ID_LINE3), 0);
    const QImage pointer = window.frame();

    sDEObject* parallel = applicationMember(application, u"line_parallel_to_line_by_point3_tool");
    ASSERT_NE(parallel, nullptr);
    DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, parallel);
    window.click(p.c);
    window.rest(onLine);
    EXPECT_EQ(DECheckObjectStateBits(line, DE_STATE_CONST_INPUT | DE_STATE_HIGHLIGHTED,
                                     DE_STATE_CONST_INPUT | DE_STATE_HIGHLIGHTED),
              1);  // the hovered line is the construction's candidate
    // Along the line both frames show the same look, up to the pulse of the
    // highlight (taken at other moments, its light differs by up to 0.4 of
    // ambient), and its tube shows its green across each sample (its middle
    // is the palest): not washed out to the background's white. At the top
    // of its pulse a sample or two may pale: the frame is taken again over a
    // period of the pulse until one shows the line whole.
    auto greenSamples = [&](const QImage& frame) {
        int shown = 0;
        for (QPoint s : samples) {
            bool green = false;
            for (int dy = -5; dy <= 5; ++dy) green = green || isLineGreen(frame.pixel(s + QPoint(0, dy)));
            shown += green ? 1 : 0;
        }
        return shown;
    };
    QImage construction = window.frame();
    for (int again = 0; again < 12 && greenSamples(construction) < static_cast<int>(samples.size()); ++again) {
        window.rest(onLine);
        construction = window.frame();
    }
    for (QPoint s : samples)
        for (int dy = -5; dy <= 5; ++dy) {
            const QPoint q = s + QPoint(0, dy);
            const QRgb a = pointer.pixel(q), b = construction.pixel(q);
            EXPECT_LE(std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))}),
                      64)
                << "at " << q.x() << "," << q.y();
        }
    EXPECT_EQ(greenSamples(construction), static_cast<int>(samples.size()));
}

// The program's main window.
QMainWindow* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("deqt::ApplicationWindow")) return qobject_cast<QMainWindow*>(w);
    return nullptr;
}

// The action of the main window's menus that shows the item's text.
QAction* menuAction(sDEObject* application, const char* item) {
    const QString text = app::lookupString(application, QString::fromLatin1(item) + QStringLiteral("_string"));
    QMainWindow* main = mainWindow();
    if (main == nullptr || text.isEmpty()) return nullptr;
    const QList<QAction*> bar = main->menuBar()->actions();
    std::vector<QAction*> work(bar.begin(), bar.end());
    while (!work.empty()) {
        QAction* action = work.back();
        work.pop_back();
        if (QMenu* menu = action->menu()) {
            for (QAction* inner : menu->actions()) work.push_back(inner);
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

QString socketPath() { return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/Orvel3D.app"); }

// Ends the child when the program did not end by itself in time.
void watchdog(int seconds) {
    QTimer::singleShot(seconds * 1000, [] {
        std::fprintf(stderr, "the program is still running\n");
        std::fflush(nullptr);
        std::_Exit(101);
    });
}

// Notes, when the main window hides, whether later starts could still reach
// this instance.
class HideWatcher : public QObject {
public:
    bool listeningAtHide = false;
    bool hidden = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && !hidden) {
            hidden = true;
            listeningAtHide = QFile::exists(socketPath());
        }
        return false;
    }
};

// File > Exit, Ctrl+Q and the close box end the program (its event loop,
// and with it the process) after the questions; the session's crash flag
// is cleared, and the single-instance socket is gone before the main
// window is.
TEST_F(Program, ExitCtrlQAndTheCloseBoxEndTheProgram) {
    const struct {
        const char* way;
        void (*end)(sDEObject* application);
    } ways[] = {
        {"File > Exit", [](sDEObject* application) { menuAction(application, "file_exit_menu")->trigger(); }},
        {"Ctrl+Q",
         [](sDEObject*) {
             // The keys of a window's menus reach it while it is the active one.
             // (A loaded machine can take longer than QTest's 5 s to activate it.)
             EXPECT_TRUE(QTest::qWaitForWindowActive(mainWindow(), 30000));
             QTest::keyClick(mainWindow(), Qt::Key_Q, Qt::ControlModifier);
         }},
        {"the close box", [](sDEObject*) { mainWindow()->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        inChild([this, &way] {
            HideWatcher watcher;
            bool asked = false;
            const int code = run({}, [&](sDEObject* application) {
                app::Application* a = app::applicationOf(application);
                ASSERT_NE(mainWindow(), nullptr);
                ASSERT_NE(menuAction(application, "file_exit_menu"), nullptr);
                EXPECT_TRUE(QFile::exists(socketPath()));
                mainWindow()->installEventFilter(&watcher);
                DEProcessMessage(a->activeDocument(), DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
                app::setMessageBoxRunner([&asked](const DEMessageBoxDialogInfo&) {
                    asked = true;
                    return 4u;  // No: the changes go
                });
                watchdog(60);
                way.end(application);
            });
            EXPECT_TRUE(asked);
            EXPECT_TRUE(watcher.hidden);
            EXPECT_FALSE(watcher.listeningAtHide);
            EXPECT_FALSE(app::checkCrashFlag());
            return code;
        }, 0);
    }
}

// SIGTERM and SIGINT end the program in order and without questions, also
// while a question is on the screen (its loop ends as well).
TEST_F(Program, SignalsEndTheProgramInOrderAlsoInsideAQuestion) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        inChild([this, signal] {
            static int sent;
            sent = signal;
            const int code = run({}, [](sDEObject* application) {
                app::Application* a = app::applicationOf(application);
                DEProcessMessage(a->activeDocument(), DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
                watchdog(60);
                // Once the save question is up, the signal comes.
                auto* poll = new QTimer(qApp);
                QObject::connect(poll, &QTimer::timeout, [poll] {
                    if (QApplication::activeModalWidget() == nullptr) return;
                    poll->stop();
                    raise(sent);
                });
                poll->start(20);
                menuAction(application, "file_exit_menu")->trigger();
            });
            EXPECT_FALSE(app::checkCrashFlag());
            return code;
        }, 0);
    }
}

// Every key sequence of the main window belongs to one action, and Ctrl+W
// closes the active document.
TEST_F(Program, EachKeyBelongsToOneActionAndCtrlWClosesTheDocument) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [](sDEObject* application) {
        QMainWindow* main = mainWindow();
        ASSERT_NE(main, nullptr);
        std::set<QAction*> actions;
        for (QAction* action : main->findChildren<QAction*>()) actions.insert(action);
        for (QAction* action : main->actions()) actions.insert(action);
        const QList<QAction*> bar = main->menuBar()->actions();
    std::vector<QAction*> work(bar.begin(), bar.end());
        while (!work.empty()) {
            QAction* action = work.back();
            work.pop_back();
            actions.insert(action);
            if (action->menu())
                for (QAction* inner : action->menu()->actions()) work.push_back(inner);
        }
        std::map<QString, QStringList> owners;
        for (QAction* action : actions)
            for (const QKeySequence& key : action->shortcuts())
                owners[key.toString()] << action->text();
        for (QShortcut* shortcut : main->findChildren<QShortcut*>())
            owners[shortcut->key().toString()] << QStringLiteral("(shortcut)");
        EXPECT_FALSE(owners.count(QStringLiteral("Ctrl+W")) == 0);
        for (const auto& [key, names] : owners)
            EXPECT_EQ(names.size(), 1) << key.toStdString() << ": " << names.join(QStringLiteral(", ")).toStdString();

        app::Application* a = app::applicationOf(application);
        ASSERT_EQ(a->documents().size(), 1u);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, 30000));
        QTest::keyClick(main, Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(a->documents().empty());
    });
}

// The menus' items with the state they show (as the menu handler asks it),
// from the application menu and the context menus down.
std::vector<std::pair<QString, sDEObject*>> enabledMenuItems(sDEObject* application) {
    std::vector<std::pair<QString, sDEObject*>> enabled;
    std::set<sDEObject*> seen;
    std::vector<sDEObject*> work;
    for (const char16_t* root : {u"application_menu", u"document_context_menu", u"page_context_menu",
                                 u"view_context_menu", u"toolbar_context_menu"})
        if (sDEObject* item = applicationMember(application, root)) work.push_back(item);
    while (!work.empty()) {
        sDEObject* item = work.back();
        work.pop_back();
        if (!seen.insert(item).second) continue;
        DEMenuInfo info{};
        DEProcessMessage(item, DE_ID_GET_MENU_INFO, &info);
        if (info.state & DE_MENU_SEPARATOR) continue;
        DEMenuValueInfo value{item, 0, 1};
        const bool answered = DEProcessMessage(application, DE_ID_GET_MENU_VALUE, &value) > 0;
        const int state = answered ? value.state : info.state;
        if (state & (DE_MENU_DISABLED | DE_MENU_HIDDEN)) continue;
        const int count = DEGetAttributeSize(item, DE_ID_SUBMENUS);
        for (int i = 0; i < count; ++i) work.push_back(DEGetAttributeElement(item, DE_ID_SUBMENUS, i));
        const DEWChar* name = DEGetString(DEGetID(item));
        if (count == 0) enabled.emplace_back(name != nullptr ? QString::fromUtf16(name) : QString(), item);
    }
    return enabled;
}

// Whether the document runs the item: the document's own commands, named
// exactly or by the kind of choice the item names (styles, precisions,
// template views), and the colour picker the menu shows in place.
bool documentRunsMenuItem(const QString& name) {
    static const QStringList exact{
        "edit_delete_menu", "edit_copy_menu", "edit_copy_bitmap_low_menu", "edit_copy_bitmap_medium_menu",
        "edit_copy_bitmap_high_menu", "edit_cut_menu", "edit_hide_show_menu", "select_all_menu", "select_none_menu",
        "style_label_font_menu", "style_render_hidden_parts_menu", "document_view_background_color_menu",
        "document_insert_view_menu", "document_insert_page_menu", "document_insert_net_page_menu",
        "context_insert_net_page_menu", "context_show_hidden_menu", "context_show_locked_menu",
        "document_remove_page_menu", "document_copy_page_menu", "context_lock_menu", "context_unlock_menu",
        "context_center_current_view_on_selection_menu", "document_history_window_menu", "color_popup_menu",
        "edit_clear_trace_menu", "trace_size_smallest_menu", "trace_size_small_menu", "trace_size_normal_menu",
        "trace_size_big_menu", "trace_size_biggest_menu", "context_allow_approx_menu"};
    static const QRegularExpression choice(QStringLiteral(
        "_(point_style|point_size|curve_style|curve_radius|border_style|border_radius|surface_style|"
        "surface_thickness|numerical_precision|view|auto_rotate)_menu$"));
    return exact.contains(name) || choice.match(name).hasMatch();
}

// Every item of the shipped menus that is enabled, with a document open
// and a point selected, runs a command the program or its document has;
// the commands not built yet (traces, preferences) are disabled.
TEST_F(Program, EveryEnabledMenuItemRunsACommandTheProgramHas) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [](sDEObject* application) {
        app::Application* a = app::applicationOf(application);
        const ShownExample example(application);
        sDEObject* document = example.document;
        const Window& window = example.window;
        const ExamplePoints& p = example.points;
        window.click(p.c);
        DEDocumentSetInfo selection{1, 0, nullptr, nullptr};
        ASSERT_GT(DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET_SIZE, &selection), 0);

        const auto enabled = enabledMenuItems(application);
        QStringList names;
        for (const auto& [name, item] : enabled) {
            names << name;
            EXPECT_TRUE(a->runsMenuCommand(name, item) || documentRunsMenuItem(name))
                << name.toStdString() << " is enabled but nothing runs it";
        }
        EXPECT_GT(enabled.size(), 20u);
        for (const char* open : {"file_exit_menu", "file_save_menu", "help_about_menu", "document_scale_1_2_menu",
                                 "edit_delete_menu", "edit_cut_menu", "edit_copy_menu", "select_all_menu",
                                 "edit_preferences_menu"})
            EXPECT_TRUE(names.contains(QLatin1String(open))) << open;
        for (const char* closed : {"edit_clear_trace_menu", "context_trace_size_menu"})
            EXPECT_FALSE(names.contains(QLatin1String(closed))) << closed;
    });
}

using apptest::answerNextDialog;

// Waits until the condition holds. The bound is time, not rounds of the
// event loop: a round ends at the next event, and the engine's timer alone
// brings one every few milliseconds, so a count of rounds gave a loaded
// machine well under a second. The bound only ends a test that would
// otherwise hang.
bool eventually(const std::function<bool()>& condition) {
    QDeadlineTimer bound(60000);
    while (!condition() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

// The About box's Credits link shows the credits; after every dialog the
// program opens (the About box, a message, Save As, Open, the print, print
// preview and page set-up dialogs, the dialogs that insert pages and views
// and the label font's) the keyboard works in the document again.
TEST_F(Program, TheCreditsShowAndTheKeyboardComesBackToTheDocumentAfterEachDialog) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [](sDEObject* application) {
        const Window window;
        waitUntilReady(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow(), 30000));
        const auto documentHasTheKeyboard = [&window] {
            return mainWindow()->isActiveWindow() && QApplication::focusWidget() == window.area;
        };
        ASSERT_TRUE(eventually(documentHasTheKeyboard));

        QString credits;
        answerNextDialog([&credits](QWidget* about) {
            auto* text = about->findChild<QTextBrowser*>();
            if (text == nullptr) {
                about->close();
                return;
            }
            QTextCursor link = text->document()->find(QStringLiteral("Credits"));
            const QRect end = text->cursorRect(link);  // the caret after the word
            QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, end.center() - QPoint(8, 0));
            credits = text->toPlainText();
            QMetaObject::invokeMethod(about, "accept");
        });
        menuAction(application, "help_about_menu")->trigger();
        EXPECT_TRUE(credits.contains(app::lookupString(application, QStringLiteral("about_credits_string"))
                                         .remove(QRegularExpression(QStringLiteral("<[^>]*>")))))
            << credits.toStdString();
        EXPECT_TRUE(eventually(documentHasTheKeyboard)) << "after the About box";

        const auto close = [](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "reject"); };
        answerNextDialog(close);
        const std::u16string missing = u"/nonexistent/figure.ovx";
        DEProcessMessage(application, DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(missing.c_str()));
        EXPECT_TRUE(eventually(documentHasTheKeyboard)) << "after a message";
        for (const char* item : {"file_saveas_menu", "file_open_menu", "file_print_menu", "file_print_preview_menu",
                                 "file_page_setup_menu", "document_insert_page_menu", "document_insert_view_menu"}) {
            answerNextDialog(close);
            menuAction(application, item)->trigger();
            EXPECT_TRUE(eventually(documentHasTheKeyboard)) << "after " << item;
        }
        // The label font is an item of the context menu.
        answerNextDialog(close);
        DEMenuActivationInfo font{DEGetMemberByID(application, DEGetStringIndex(u"style_label_font_menu", 0)), 0};
        DEProcessMessage(application, DE_ID_NOTIFY_MENU_ACTIVATED, &font);
        EXPECT_TRUE(eventually(documentHasTheKeyboard)) << "after the label font";
    });
}

int drawnFrames(const Window& window) { return window.area->property("drawnFrames").toInt(); }

// Runs the event loop until no frame has been drawn for 300 ms (or five
// seconds passed): what the last input asked for is shown.
void waitUntilDrawn(const Window& window) {
    QElapsedTimer total, quiet;
    total.start();
    quiet.start();
    for (int frames = drawnFrames(window); quiet.elapsed() < 300 && total.elapsed() < 5000;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        if (drawnFrames(window) != frames) {
            frames = drawnFrames(window);
            quiet.restart();
        }
    }
}

// Processor time of this process so far, in seconds.
double processorSeconds() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime
    // are the 12th and 13th of them.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}


// The view draws when what it shows changes and while something in it moves
// by itself, and only then: a pointer that rests on empty space costs no
// frame and no processor time over two seconds; one resting on a point or
// on the line highlights it, and a selected point stays selected, and the
// view keeps drawing them pulsing at the pulse's pace (25 frames a second); Ctrl+Z typed
// right after an engine run (the pump has just run for the Ctrl key)
// repaints the view at once.
TEST_F(Program, TheViewDrawsWhenWhatItShowsChangesAndOnlyThen) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [](sDEObject* application) {
        const ShownExample example(application);
        const Window& window = example.window;
        const ExamplePoints& p = example.points;
        const QPoint empty = p.c + QPoint(0, 120);
        // Frames drawn over two seconds of rest.
        const auto restingFrames = [&window](double* processor) {
            const int frames = drawnFrames(window);
            const double before = processorSeconds();
            QEventLoop idle;
            QTimer::singleShot(2000, &idle, &QEventLoop::quit);
            idle.exec();
            if (processor != nullptr) *processor = processorSeconds() - before;
            return drawnFrames(window) - frames;
        };
        window.rest(empty);
        waitUntilDrawn(window);
        double processor = 0;
        EXPECT_EQ(restingFrames(&processor), 0) << "resting on empty space";
        EXPECT_LT(processor, 0.2) << "resting on empty space";
        // Twenty frames a second at the least; a few spared for a loaded
        // machine.
        const struct {
            const char* where;
            QPoint at;
        } places[] = {{"a point", p.a}, {"the line", (p.a + p.b) / 2}};
        for (const auto& place : places) {
            window.rest(place.at);
            EXPECT_GE(restingFrames(nullptr), 10) << "resting on " << place.where;
        }
        window.click(p.c);
        ASSERT_EQ(selectionOf(example.document).size(), 1u);
        window.rest(empty);
        EXPECT_GE(restingFrames(nullptr), 10) << "a point selected";
        activateItem(application, u"select_none_menu");
        window.rest(empty);
        waitUntilDrawn(window);
        EXPECT_EQ(restingFrames(nullptr), 0) << "nothing selected again";

        sDEObject* pointA = nullptr;
        window.rest(p.a);
        pointA = hovered(example.document);
        ASSERT_NE(pointA, nullptr);
        window.drag(p.a, p.a + QPoint(50, -60), Qt::LeftButton);
        ASSERT_FALSE(near(position(pointA), {-2, 2, 0}));
        window.rest(p.c + QPoint(0, 120));
        waitUntilDrawn(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow(), 30000));
        QTest::keyPress(window.area, Qt::Key_Control);
        QCoreApplication::processEvents();  // the engine runs for the Ctrl key
        const int frames = drawnFrames(window);
        QTest::keyClick(window.area, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyRelease(window.area, Qt::Key_Control);
        EXPECT_TRUE(eventually([&] { return drawnFrames(window) > frames && near(position(pointA), {-2, 2, 0}); }));
    });
}

// A point resting under the pointer pulses in pulse frames: they redraw a
// small rectangle around the point, the rest of the view kept; the frame
// after a change of what is highlighted is drawn whole.
TEST_F(Program, AHoveredPointPulsesInSmallFramesAroundIt) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [](sDEObject* application) {
        const ShownExample example(application);
        const Window& window = example.window;
        const ExamplePoints& p = example.points;
        const auto pulseFrames = [&window] { return window.area->property("pulseFrames").toInt(); };
        window.rest(p.c);
        ASSERT_NE(hovered(example.document), nullptr);
        const int frames = drawnFrames(window), pulses = pulseFrames();
        QEventLoop idle;
        QTimer::singleShot(1000, &idle, &QEventLoop::quit);
        idle.exec();
        EXPECT_GE(pulseFrames() - pulses, 10);
        // At most the frame that showed the highlight (the window draws it
        // at its next frame, which may come after the move was handled) and
        // the one that shows the tooltip at the end of the hover delay were
        // drawn whole.
        EXPECT_LE((drawnFrames(window) - frames) - (pulseFrames() - pulses), 2);
        const QRect rect = window.area->property("pulseRect").toRect();
        const QPoint c = p.c;
        EXPECT_TRUE(rect.contains(c)) << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
        EXPECT_LT(rect.width() * rect.height(), window.area->width() * window.area->height() / 16);
        // Another point highlighted: its first frame is drawn whole.
        const int before = pulseFrames(), drawn = drawnFrames(window);
        window.rest(p.a);
        EXPECT_TRUE(eventually([&] { return window.area->property("pulseRect").toRect().contains(p.a); }));
        EXPECT_FALSE(window.area->property("pulseRect").toRect().contains(c));
        EXPECT_GE(drawnFrames(window) - drawn, pulseFrames() - before + 1);
    });
}

// Clicking the same point twice with the line tool creates nothing: the
// second click is refused and no new point next to it takes its place.
TEST_F(Program, ClickingAPointTwiceWithTheLineToolCreatesNothing) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [](sDEObject* application) {
        const ShownExample example(application);
        sDEObject* document = example.document;
        const Window& window = example.window;
        const ExamplePoints& p = example.points;
        const auto kept = [document](int classId) {
            int count = 0;
            for (sDEObject* object : ovxtest::membersOf(document, classId))
                count += DEGetObjectStateBits(object, DE_STATE_NO_SERIALIZE) == 0 ? 1 : 0;
            return count;
        };
        const auto undoSteps = [document] {
            DEOperateDocumentStackInfo undo{1, 0};
            DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &undo);
            return undo.count;
        };
        const int lines = kept(DE_ID_LINE3), points = kept(DE_ID_POINT3), steps = undoSteps();
        DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, applicationMember(application, u"line_by_two_points3_tool"));
        for (int click = 0; click < 2; ++click) {
            window.click(p.c);
        }
        window.hover(p.c + QPoint(0, 120));
        EXPECT_EQ(kept(DE_ID_LINE3), lines);
        EXPECT_EQ(kept(DE_ID_POINT3), points);
        EXPECT_EQ(undoSteps(), steps);
    });
}

// The page of a document is shown where the first change puts it (a scale
// change or an undo): it does not jump, also after the document was saved
// and opened again.
TEST_F(Program, ThePageStaysWhereItOpenedAlsoAfterReopening) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [](sDEObject* application) {
        app::Application* a = app::applicationOf(application);
        const auto shown = [] {
            const Window window;
            waitUntilReady(window);
            return window.frame();
        };
        const auto differing = [](const QImage& x, const QImage& y) {
            if (x.size() != y.size()) return x.width() * x.height();
            int count = 0;
            for (int row = 0; row < x.height(); ++row)
                for (int column = 0; column < x.width(); ++column) count += x.pixel(column, row) != y.pixel(column, row);
            return count;
        };
        const QImage opened = shown();
        DEMenuActivationInfo scale{applicationMember(application, u"document_scale_1_1_menu"), 0};
        DEProcessMessage(application, DE_ID_NOTIFY_MENU_ACTIVATED, &scale);
        EXPECT_LT(differing(opened, shown()), opened.width() * opened.height() / 100) << "after a scale change";

        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.ovx"));
        app::setFileDialogRunner([copy](int, const QString&) { return copy; });
        ASSERT_EQ(a->saveDocument(a->activeDocument(), true), 1);
        ASSERT_EQ(a->closeDocument(a->activeDocument()), 0);
        const std::u16string path = copy.toStdU16String();
        ASSERT_EQ(DEProcessMessage(application, DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(path.c_str())), 1);
        EXPECT_LT(differing(opened, shown()), opened.width() * opened.height() / 100) << "after reopening";
    });
}

// Bad files on the command line, from a second start and dropped on the
// window each give a message with the reason; the program goes on with a
// new document and ends normally.
TEST_F(Program, BadFilesSayWhyWhereverTheyComeFrom) {
    const apptest::BadFiles files;
    const auto file = [&files](const char* name, const QByteArray& bytes) { return files.write(name, bytes); };
    const QStringList commandLine{files.path("missing.ovx"), file("empty.ovx", ""),
                                  file("truncated.ovx", "<?xml version=\"1.0\"?>\n<document>\n  <page>\n"),
                                  file("noise.ovx", apptest::BadFiles::noise(4096)), files.huge("huge.ovx")};
    const QString secondStart = file("second.ovx", "plain text");
    const QString dropped = file("dropped.ovx", "<?xml version=\"1.0\"?>\n<a>\xC3\xC3</a>\n");
    inChild([&] {
        std::vector<QString> asked;
        app::setMessageBoxRunner([&asked](const DEMessageBoxDialogInfo& info) {
            asked.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(info.text)));
            return 1u;
        });
        const int code = run(commandLine, [&](sDEObject* application) {
            app::Application* a = app::applicationOf(application);
            EXPECT_EQ(asked.size(), static_cast<size_t>(commandLine.size()));
            EXPECT_EQ(a->documents().size(), 1u);  // the new document of a start that opened nothing
            qobject_cast<MainApplication*>(qApp)->handleArguments({QStringLiteral("Orvel3D"), secondStart});
            EXPECT_TRUE(eventually([&] { return asked.size() == static_cast<size_t>(commandLine.size()) + 1; }));
            auto* data = new QMimeData;
            data->setUrls({QUrl::fromLocalFile(dropped)});
            const std::unique_ptr<QMimeData> owned(data);
            const QPoint middle = mainWindow()->rect().center();
            QDragEnterEvent enter(middle, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(mainWindow(), &enter);
            QDropEvent drop(QPointF(middle), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(mainWindow(), &drop);
            EXPECT_TRUE(eventually([&] { return asked.size() == static_cast<size_t>(commandLine.size()) + 2; }));
            EXPECT_EQ(a->documents().size(), 1u);
            quit(application);
        });
        const char* reasons[] = {"the file does not exist.", "the file is empty.", "it is not a document (line 4",
                                 "it is not a document (line ", "the file is too large",
                                 "it is not a document (line 1, column 1",
                                 "it is not a document (line 2, column 4: invalid byte 0xC3 in UTF-8 text)."};
        EXPECT_EQ(asked.size(), std::size(reasons));
        for (size_t i = 0; i < asked.size() && i < std::size(reasons); ++i)
            EXPECT_TRUE(asked[i].contains(QString::fromUtf8(reasons[i]))) << asked[i].toStdString();
        return code;
    }, 0);
}

// What a box on screen shows: whether its own background fills most of it
// and text is drawn on it (a box left unpainted is black or blank).
struct BoxOnScreen {
    bool shown = false;
    bool readable = false;
    bool overDrawnWindow = false;
};

BoxOnScreen lookAt(QWidget* box) {
    BoxOnScreen seen;
    seen.shown = box->windowHandle() != nullptr && box->windowHandle()->isExposed();
    if (!seen.shown) return seen;
    const QPoint at = box->mapToGlobal(QPoint(0, 0));
    const QImage shot = box->screen()
                            ->grabWindow(0, at.x(), at.y(), box->width(), box->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const QRgb background = box->palette().color(QPalette::Window).rgb();
    long plain = 0, dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            plain += std::abs(qGray(c) - qGray(background)) < 8 ? 1 : 0;
            dark += qGray(c) < 100 ? 1 : 0;
        }
    const long all = static_cast<long>(shot.width()) * shot.height();
    seen.readable = all > 0 && plain > all / 2 && dark > 100;
    QWidget* parent = box->parentWidget() != nullptr ? box->parentWidget()->window() : nullptr;
    seen.overDrawnWindow =
        parent != nullptr && parent->windowHandle() != nullptr && parent->windowHandle()->isExposed();
    return seen;
}

// The boxes of a start (the question after a session that did not end,
// then the reason a file on the command line did not open) are drawn and
// readable on screen over the shown main window; Return answers each with
// its default button (start anyway, OK).
TEST_F(Program, TheBoxesOfAStartAreDrawnOverTheMainWindow) {
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.ovx"));
    QFile(empty).open(QIODevice::WriteOnly);
    app::setCrashFlag();
    inChild([&] {
        std::vector<BoxOnScreen> boxes;
        // Watches the screen from the first turn of any event loop, a
        // box's own included: each box is looked at until it reads or two
        // seconds after it showed, then answered.
        static std::function<void()> watch;
        watch = [&boxes] {
            auto* timer = new QTimer(qApp);
            auto since = std::make_shared<QElapsedTimer>();
            QObject::connect(timer, &QTimer::timeout, [&boxes, since] {
                QWidget* box = QApplication::activeModalWidget();
                if (box == nullptr) return;
                const BoxOnScreen seen = lookAt(box);
                if (!seen.shown) return;
                if (!since->isValid()) since->start();
                if (!seen.readable && since->elapsed() < 2000) return;
                boxes.push_back(seen);
                since->invalidate();
                QTest::keyClick(box, Qt::Key_Return);
            });
            timer->start(20);
        };
        qAddPreRoutine([] { watch(); });
        bool ran = false;
        const int code = run({empty}, [&](sDEObject* application) {
            ran = true;
            quit(application);
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(boxes.size(), 2u);
        for (const BoxOnScreen& box : boxes) {
            EXPECT_TRUE(box.readable);
            EXPECT_TRUE(box.overDrawnWindow);
        }
        return code;
    }, 0);
    EXPECT_FALSE(app::checkCrashFlag());
}


// The widget of that class and name inside the main window's dock.
template <class W>
W* paletteWidget(const char* dock, const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(top))
            if (QWidget* d = main->findChild<QWidget*>(QLatin1String(dock))) return d->findChild<W*>(QLatin1String(name));
    return nullptr;
}


DEGraphicAttributesInfo selectionStyle(sDEObject* document) {
    DEGraphicAttributesInfo info{};
    DEProcessMessage(document, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &info);
    return info;
}

void undo(sDEObject* application) { activateItem(application, u"edit_undo_menu"); }

void openThePalettesAndTheViewDialogs(sDEObject* application);
// Under the virtual display the style box, the view palette and the view
// selection dialog open from their menu items, change the document, and undo
// takes the change back; the style box shows beside the recoloured point.
TEST_F(Program, ThePalettesAndTheViewDialogOpenFromTheirMenusAndUndoTakesTheirChangesBack) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, openThePalettesAndTheViewDialogs);
}

void openThePalettesAndTheViewDialogs(sDEObject* application) {
    app::Application* a = app::applicationOf(application);
    const ShownExample example(application);
    sDEObject* document = example.document;
    const Window& window = example.window;
    window.click(example.points.c);
    ASSERT_EQ(selectionOf(document).size(), 1u);
    const DEGraphicAttributesInfo before = selectionStyle(document);

    // The style box: a point style chosen in its list, then a colour from its popup.
    ASSERT_EQ(activateItem(application, u"view_style_palette_menu"), 1);
    ASSERT_EQ(DEProcessMessage(a->windowOfClass(DE_ID_STYLE_BOX), DE_ID_IS_WINDOW_SHOWN, nullptr), 1);
    auto* styles = paletteWidget<QComboBox>("Styles", "comboBoxPointStyle");
    ASSERT_NE(styles, nullptr);
    ASSERT_GT(styles->count(), 1);
    // A point no style describes shows the look it is drawn with.
    auto* sizes = paletteWidget<QComboBox>("Styles", "comboBoxPointSize");
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(styles->currentIndex(), 2) << "cube";
    EXPECT_EQ(sizes->currentIndex(), 1) << "normal";
    const int steps = undoSteps(document);
    const int other = styles->currentIndex() == 1 ? 2 : 1;
    styles->setCurrentIndex(other);
    emit styles->activated(other);
    EXPECT_NE(selectionStyle(document).pointStyle, before.pointStyle);
    EXPECT_NE(DEGetAttributeElement(example.points.pointC, DE_ID_POINT_STYLE, 0), nullptr);
    EXPECT_EQ(undoSteps(document), steps + 1);
    undo(application);
    EXPECT_EQ(DEGetAttributeElement(example.points.pointC, DE_ID_POINT_STYLE, 0), nullptr);
    EXPECT_EQ(styles->currentIndex() == other, false) << "the box shows the document again";

    // Undo takes the selection with it: the point is clicked again, and has
    // its style back.
    window.click(example.points.c);
    EXPECT_EQ(selectionStyle(document).pointStyle, before.pointStyle);
    auto* colour = paletteWidget<QToolButton>("Styles", "buttonPointColor");
    ASSERT_NE(colour, nullptr);
    ASSERT_TRUE(colour->isEnabled());
    QWidget* form = colour->parentWidget();
    EXPECT_GE(form->parentWidget()->width(), form->minimumSizeHint().width()) << "the dock clips the style box";
    QTimer::singleShot(300, [] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QWidget* cells = nullptr;
        for (QWidget* child : popup->findChildren<QWidget*>())
            if (child->inherits("deqt::ColorBox")) cells = child;
        ASSERT_NE(cells, nullptr);
        const QPoint cell(cells->width() / 2 + 12, cells->height() / 2);
        QTest::mousePress(cells, Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseRelease(cells, Qt::LeftButton, Qt::NoModifier, cell);
    });
    emit colour->pressed();
    EXPECT_NE(selectionStyle(document).pointColor, before.pointColor);
    EXPECT_TRUE(eventually([&] { return window.frame().pixel(example.points.c) != qRgb(255, 0, 0); }));
    if (QScreen* screen = QGuiApplication::primaryScreen()) keepScreenshot(screen->grabWindow(0).toImage(), "style-box-docked");
    // The whole form shows in its dock, filled lists and floating frame included.
    EXPECT_TRUE(form->parentWidget()->rect().contains(form->geometry()))
        << form->width() << " wide in " << form->parentWidget()->width();
    undo(application);
    EXPECT_EQ(DEGetAttributeElement(example.points.pointC, DE_ID_POINT_COLOR, 0), nullptr);
    // Once the colour popup has gone, a click selects the point again.
    EXPECT_TRUE(eventually([&] {
        window.click(example.points.c);
        return selectionOf(document).size() == 1;
    }));
    EXPECT_EQ(selectionStyle(document).pointColor, before.pointColor);

    // The view palette: the hidden layer shown, then hidden again by undo.
    ASSERT_EQ(activateItem(application, u"view_view_palette_menu"), 1);
    auto* showHidden = paletteWidget<QCheckBox>("ViewPaletteDock", "checkBoxShowHidden");
    ASSERT_NE(showHidden, nullptr);
    EXPECT_NE(DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0), nullptr);
    EXPECT_NE(DEGetAttributeElement(document, DE_ID_ACTIVE_VIEW, 0), nullptr);
    EXPECT_TRUE(showHidden->window()->isEnabled());
    ASSERT_TRUE(showHidden->isEnabled());
    sDEObject* view = DEGetAttributeElement(document, DE_ID_ACTIVE_VIEW, 0);
    DEViewInfo shown{};
    ASSERT_EQ(DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &shown), 1);
    const int layers = shown.attributes.nLayers;
    showHidden->click();
    shown = DEViewInfo{};
    DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &shown);
    EXPECT_EQ(shown.attributes.nLayers, layers + 1);
    undo(application);
    shown = DEViewInfo{};
    DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &shown);
    EXPECT_EQ(shown.attributes.nLayers, layers);
    EXPECT_FALSE(showHidden->isChecked());

    // The view selection dialog: a double click inserts the top view.
    sDEObject* page = DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0);
    const int views = DEGetAttributeSize(page, DE_ID_VIEWS);
    answerNextDialog([](QWidget* dialog) {
        auto* top = dialog->findChild<QToolButton*>(QStringLiteral("parallel_top_view_menu"));
        ASSERT_NE(top, nullptr);
        EXPECT_FALSE(top->icon().isNull());
        QTest::mouseDClick(top, Qt::LeftButton);
    });
    const int viewSteps = undoSteps(document);
    EXPECT_EQ(activateItem(application, u"document_insert_view_menu"), 1);
    EXPECT_EQ(undoSteps(document), viewSteps + 1);
    EXPECT_EQ(app::settingsString(application, QStringLiteral("app_settings/default_view")), QStringLiteral("parallel_top_view_menu"));
    undo(application);
    EXPECT_EQ(undoSteps(document), viewSteps);
    EXPECT_EQ(DEGetAttributeSize(page, DE_ID_VIEWS), views);
}

void helpAndTemplates(sDEObject* application);

// The help window shows by default and follows the tool while shown; the
// template dialog opens a new untitled document from the template chosen.
TEST_F(Program, TheHelpWindowFollowsTheToolAndATemplateOpensAsANewDocument) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, helpAndTemplates);
}

void helpAndTemplates(sDEObject* application) {
    app::Application* a = app::applicationOf(application);
    const ShownExample example(application);
    auto* help = paletteWidget<QTextBrowser>("HelpDock", "textBrowser1");
    ASSERT_NE(help, nullptr);
    sDEObject* helpWindow = a->windowOfClass(DE_ID_HELP_WINDOW);
    ASSERT_NE(helpWindow, nullptr);
    EXPECT_TRUE(eventually([&] { return help->isVisible(); })) << "the help window shows by default";
    sDEObject* line = applicationMember(application, u"line_by_two_points3_tool");
    sDEObject* plane = applicationMember(application, u"plane_tool");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(plane, nullptr);
    DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, line);
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Click two points: the line through them."))) << help->toPlainText().toStdString();
    QCoreApplication::processEvents();
    if (QScreen* screen = QGuiApplication::primaryScreen()) keepScreenshot(screen->grabWindow(0).toImage(), "help-window-line-tool");

    // Hidden, it keeps its text; shown again, it shows the current tool's.
    ASSERT_EQ(activateItem(application, u"view_help_palette_menu"), 1);
    EXPECT_EQ(DEProcessMessage(helpWindow, DE_ID_IS_WINDOW_SHOWN, nullptr), 0);
    DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, plane);
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("the line through them")));
    ASSERT_EQ(activateItem(application, u"view_help_palette_menu"), 1);
    EXPECT_TRUE(eventually([&] { return help->toPlainText().contains(QStringLiteral("the plane through them")); }));

    // File → New from template: the shipped template with its framed
    // preview, chosen by Return.
    const size_t documents = a->documents().size();
    QSize preview;
    QStringList texts;
    answerNextDialog([&](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listTemplates"));
        auto* picture = dialog->findChild<QLabel*>(QStringLiteral("pixmapLabel"));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(picture, nullptr);
        for (int i = 0; i < list->count(); ++i) texts.append(list->item(i)->text());
        preview = picture->pixmap().size();
        ASSERT_NE(list->currentItem(), nullptr);
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_EQ(activateItem(application, u"file_new_template_menu"), 1);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Empty figure")});
    EXPECT_EQ(preview, QSize(98, 138));
    ASSERT_EQ(a->documents().size(), documents + 1);
    sDEObject* made = nullptr;
    for (sDEObject* document : a->documents())
        if (document != example.document) made = document;
    EXPECT_TRUE(eventually([&] { return a->activeDocument() == made; }));
    EXPECT_TRUE(app::formatDocumentString(nullptr, made)) << "the template opens untitled";
    EXPECT_EQ(DEProcessMessage(made, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 0);

    // Cancel opens nothing.
    answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click(); });
    EXPECT_EQ(activateItem(application, u"file_new_template_menu"), 0);
    EXPECT_EQ(a->documents().size(), documents + 1);

    // Closing every document clears the help.
    for (sDEObject* document : std::vector<sDEObject*>(a->documents())) {
        DEProcessMessage(document, DE_ID_SET_DOCUMENT_DIRTY, nullptr);
        DEProcessMessage(application, DE_ID_CLOSE_DOCUMENT, document);
    }
    EXPECT_TRUE(a->documents().empty());
    EXPECT_TRUE(help->toPlainText().isEmpty());
}

void followTheManualAndOpenTheBook(sDEObject* application);

// The line tool's help ends with a link: clicked, the help window shows the
// manual's page of the line tools, with the tools' pictures, until the next
// tool brings its help back. The two help items hand the printable manual
// and the tutorial beside the program to the desktop's viewer.
TEST_F(Program, AHelpLinkShowsItsManualPageAndTheHelpItemsOpenTheBookAndTheTutorial) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, followTheManualAndOpenTheBook);
}

void followTheManualAndOpenTheBook(sDEObject* application) {
    const ShownExample example(application);
    auto* help = paletteWidget<QTextBrowser>("HelpDock", "textBrowser1");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(eventually([&] { return help->isVisible(); }));
    DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, applicationMember(application, u"line_by_two_points3_tool"));
    ASSERT_TRUE(help->toPlainText().endsWith(QStringLiteral("Manual: Lines"))) << help->toPlainText().toStdString();

    // A click in the middle of the link, where it is drawn.
    const QTextCursor link = help->document()->find(QStringLiteral("Manual: Lines"));
    ASSERT_FALSE(link.isNull());
    QTextCursor middle(help->document());
    middle.setPosition((link.selectionStart() + link.selectionEnd()) / 2);
    QTest::mouseClick(help->viewport(), Qt::LeftButton, Qt::NoModifier, help->cursorRect(middle).center());
    EXPECT_TRUE(eventually([&] { return help->toPlainText().startsWith(QStringLiteral("Lines")); })) << help->toPlainText().toStdString();
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Perpendicular line")));
    EXPECT_FALSE(
        help->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("line_by_two_points3_tool_bitmap"))).value<QImage>().isNull());
    QCoreApplication::processEvents();
    if (QScreen* screen = QGuiApplication::primaryScreen()) keepScreenshot(screen->grabWindow(0).toImage(), "help-window-manual-page");
    keepScreenshot(help->window()->grab().toImage(), "help-window-manual-page-dock");

    DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, applicationMember(application, u"plane_tool"));
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("the plane through them"))) << "the next tool brings its help back";

    // The help items: the book and the tutorial, both made by the build.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("urls.log"));
    qputenv("OVX_OPEN_URL_LOG", log.toLocal8Bit());
    EXPECT_EQ(activateItem(application, u"help_quick_start_menu"), 1);
    EXPECT_EQ(activateItem(application, u"help_tutorial_menu"), 1);
    qunsetenv("OVX_OPEN_URL_LOG");
    QFile opened(log);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    const QStringList urls = QString::fromUtf8(opened.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(urls.size(), 2);
    const char* const files[] = {"/docs/user_manual.pdf", "/tutorials/index.html"};
    for (int i = 0; i < 2; ++i) {
        const QUrl url(urls[i]);
        EXPECT_EQ(url.scheme(), QStringLiteral("file"));
        const QString expected = QFileInfo(QStringLiteral(OVX_BUILD_DIR) + QLatin1String(files[i])).canonicalFilePath();
        EXPECT_FALSE(expected.isEmpty()) << files[i] << " is made by the build";
        EXPECT_EQ(QFileInfo(url.toLocalFile()).canonicalFilePath(), expected) << urls[i].toStdString();
    }
}

void backFromTheExpressionPalette(sDEObject* application);
// The expressions palette floats beside the main window. Return in its line
// starts the same drag as its Drag button, and the number is made where the
// formula is dropped; coming back to the view from the palette, the first
// click on the number inserts its letter and the first drag moves a point:
// nothing is lost while the palette, not the main window, is active.
TEST_F(Program, NoClickOrDragIsLostComingBackFromTheExpressionsPalette) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, backFromTheExpressionPalette);
}

void backFromTheExpressionPalette(sDEObject* application) {
    const ShownExample example(application);
    sDEObject* document = example.document;
    const Window& window = example.window;
    ASSERT_TRUE(window.activate());
    ASSERT_NE(example.points.pointC, nullptr);
    DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, applicationMember(application, u"expression_tool"));
    auto* line = paletteWidget<QLineEdit>("ExpressionPaletteDock", "expressionEdit");
    auto* result = paletteWidget<QTextEdit>("ExpressionPaletteDock", "resultEdit");
    ASSERT_TRUE(line != nullptr && result != nullptr);
    ASSERT_TRUE(eventually([&] { return line->isVisible(); }));
    QWidget* palette = line->window();
    ASSERT_NE(palette, window.area->window()) << "the palette floats beside the main window";
    const auto typeInThePalette = [&](const QString& text) {
        palette->activateWindow();
        ASSERT_TRUE(eventually([&] { return QApplication::activeWindow() == palette; }));
        line->setFocus();
        QTest::keyClicks(line, text);
    };

    // Return in the line starts the drag: the formula is dropped right of
    // the point C, where the number is made.
    typeInThePalette(QStringLiteral("2*3"));
    ASSERT_TRUE(eventually([&] { return !result->toPlainText().isEmpty(); }));
    const QString shown = result->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("6.0000000000"))) << shown.toStdString();
    const QPoint drop = example.points.c + QPoint(120, 60);
    const QImage before = window.frame();
    bool dragged = false;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* drag = palette->findChild<QDrag*>();
        if (drag == nullptr) return;
        poll->stop();
        poll->deleteLater();
        dragged = true;
        QWidget* top = window.area->window();
        const QPoint at = window.area->mapTo(top, drop);
        QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(top->windowHandle(), &enter);
        QDragMoveEvent over(at, Qt::MoveAction, drag->mimeData(), Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(top->windowHandle(), &over);
        QDropEvent dropped(at, Qt::MoveAction, drag->mimeData(), Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(top->windowHandle(), &dropped);
        QDrag::cancel();
    });
    poll->start(20);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return dragged; })) << "Return starts the drag";
    // The platform's drag was cancelled here: the Return the palette sends
    // after a drag that moved, sent as it sends it.
    DEProcessInputEventInfo returnKey{};
    returnKey.type = DE_EVENT_KEY;
    returnKey.keyKind = DE_KEY_RETURN;
    DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &returnKey);
    ASSERT_EQ(ovxtest::membersOf(document, DE_ID_EXPRESSION_INSTANCE).size(), 1u);
    // The number's label: the pixels that changed near the drop.
    const QImage after = window.frame();
    long sx = 0, sy = 0, n = 0;
    for (int y = drop.y() - 40; y <= drop.y() + 40; ++y)
        for (int x = drop.x() - 60; x <= drop.x() + 60; ++x)
            if (after.valid(x, y) && after.pixel(x, y) != before.pixel(x, y)) sx += x, sy += y, ++n;
    ASSERT_GT(n, 10) << "the number shows near the drop";
    const QPoint number(static_cast<int>(sx / n), static_cast<int>(sy / n));

    // Back from the palette, the first click on the number inserts its letter.
    line->clear();
    typeInThePalette(QStringLiteral("1+"));
    ASSERT_EQ(line->text(), QStringLiteral("1+"));
    window.click(number);
    EXPECT_EQ(line->text(), QStringLiteral("1+a")) << "the first click reaches the view";

    // The palette's drag again, then the pointer tool: the first drag in the
    // view moves the point C.
    line->clear();
    typeInThePalette(QStringLiteral("5"));
    auto* cancel = new QTimer(qApp);
    QObject::connect(cancel, &QTimer::timeout, [&, cancel] {
        if (palette->findChild<QDrag*>() == nullptr) return;
        cancel->stop();
        cancel->deleteLater();
        QDrag::cancel();
    });
    cancel->start(20);
    QTest::keyClick(line, Qt::Key_Return);
    DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, applicationMember(application, u"arrow_tool"));
    const std::array<double, 3> c0 = position(example.points.pointC);
    window.drag(example.points.c, example.points.c + QPoint(40, 30), Qt::LeftButton);
    EXPECT_NE(position(example.points.pointC), c0) << "the first drag moves the point";
}

void helpItemsWithoutAViewer(sDEObject* application);

// When the desktop's opener finds no program for the manual or the
// tutorial, the help items say so in a box naming the file, and the help
// window keeps the tool's help; an opener that works opens them silently.
TEST_F(Program, AHelpItemTheDesktopCannotOpenNamesItsFileInABox) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, helpItemsWithoutAViewer);
}

void helpItemsWithoutAViewer(sDEObject* application) {
    const ShownExample example(application);
    ASSERT_TRUE(example.window.activate());
    auto* help = paletteWidget<QTextBrowser>("HelpDock", "textBrowser1");
    ASSERT_NE(help, nullptr);
    DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, applicationMember(application, u"line_by_two_points3_tool"));
    const QString toolHelp = help->toPlainText();
    ASSERT_TRUE(toolHelp.contains(QStringLiteral("the line through them")));

    // The desktop's opener, in front on the path: it notes the file and
    // answers as told (4: no program opens it).
    QTemporaryDir bin;
    const QString opened = bin.filePath(QStringLiteral("opened.log"));
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" >>'%1'\nexit \"$(cat '%1.answer')\"\n").arg(opened).toUtf8());
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    const auto answerWith = [&](const char* code) {
        QFile answer(opened + QStringLiteral(".answer"));
        ASSERT_TRUE(answer.open(QIODevice::WriteOnly | QIODevice::Truncate));
        answer.write(code);
    };
    QStringList boxes;
    app::setMessageBoxRunner([&](const DEMessageBoxDialogInfo& info) {
        boxes << QString::fromUtf16(reinterpret_cast<const char16_t*>(info.text));
        return static_cast<unsigned>(DE_MB_OK);
    });
    const QString manual = QFileInfo(QStringLiteral(OVX_BUILD_DIR "/docs/user_manual.pdf")).canonicalFilePath();
    const QString tutorial = QFileInfo(QStringLiteral(OVX_BUILD_DIR "/tutorials/index.html")).canonicalFilePath();
    ASSERT_FALSE(manual.isEmpty());
    ASSERT_FALSE(tutorial.isEmpty());
    QAction* manualItem = menuAction(application, "help_quick_start_menu");
    QAction* tutorialItem = menuAction(application, "help_tutorial_menu");
    ASSERT_TRUE(manualItem != nullptr && tutorialItem != nullptr);

    answerWith("4");
    QTest::keyClick(example.window.area, Qt::Key_F1);
    tutorialItem->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 2) << "each failure shows its box";
    EXPECT_TRUE(boxes[0].contains(QFileInfo(manual).fileName())) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(QFileInfo(tutorial).fileName())) << boxes[1].toStdString();
    EXPECT_EQ(help->toPlainText(), toolHelp) << "the help window keeps the tool's help";
    EXPECT_EQ(activateItem(application, u"help_quick_start_menu"), 0);
    boxes.clear();

    answerWith("0");
    manualItem->trigger();
    EXPECT_EQ(activateItem(application, u"help_tutorial_menu"), 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    qputenv("PATH", path);
    QFile log(opened);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList files = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList expected{manual, tutorial, manual, manual, tutorial};
    ASSERT_EQ(files.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(QFileInfo(QUrl(files[i]).toLocalFile()).canonicalFilePath(), expected[i]) << i;
}

void buildTheManualsFirstFigure(sDEObject* application);

// The manual's first figure, step by step as it tells: three points on the
// ground and a fourth raised with Shift, named A to D, the tetrahedron on
// them and its volume (a click on an edge), which grows as D is raised
// further.
// (The program started without a file opens a new figure, as File > New does.)
TEST_F(Program, TheManualsFirstFigureBuildsAsItTells) {
    runAndQuit({}, buildTheManualsFirstFigure);
}

double realValue(sDEObject* real) {
    double x = NAN;
    DEProcessMessage(real, DE_ID_GET_REAL_DOUBLE_VALUE, &x);
    return x;
}

void buildTheManualsFirstFigure(sDEObject* application) {
    sDEObject* document = app::applicationOf(application)->activeDocument();
    ASSERT_NE(document, nullptr);
    const Window window;
    ASSERT_NE(window.area, nullptr);
    ASSERT_TRUE(window.activate());
    const auto take = [&](const char16_t* tool) {
        sDEObject* member = applicationMember(application, tool);
        ASSERT_NE(member, nullptr);
        DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, member);
        DEObjectResultInfo active{nullptr};
        DEProcessMessage(document, DE_ID_GET_ACTIVE_TOOL, &active);
        ASSERT_EQ(active.object, member) << QString::fromUtf16(tool).toStdString();
    };
    // The hand moves to each place before it clicks.
    const auto clickAt = [&](QPoint p) {
        window.hover(p);
        window.click(p);
    };
    const QPoint centre = window.area->rect().center();
    QPoint at[4] = {centre + QPoint(-110, 70), centre + QPoint(110, 70), centre + QPoint(0, -30), centre + QPoint(20, 30)};

    // Four clicks with the point tool: four free points on the ground.
    take(u"point_tool");
    for (const QPoint& p : at) clickAt(p);
    take(u"arrow_tool");
    std::vector<sDEObject*> points;
    for (const QPoint& p : at) {
        window.rest(p);
        points.push_back(hovered(document));
        ASSERT_NE(points.back(), nullptr);
        ASSERT_GT(DEIsA(points.back(), DE_ID_POINT3), 0);
    }
    const double ground = position(points[0])[2];
    for (sDEObject* point : points) EXPECT_NEAR(position(point)[2], ground, 1e-9);

    // Shift and a drag upwards raise the fourth.
    const auto raise = [&](int pixels) {
        const QPoint from = at[3];
        at[3] -= QPoint(0, pixels);
        window.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        for (int step = 1; step <= 8; ++step)
            window.mouse(QEvent::MouseMove, from + (at[3] - from) * step / 8, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        window.mouse(QEvent::MouseButtonRelease, at[3], Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    };
    raise(60);
    EXPECT_GT(position(points[3])[2], ground + 1e-6) << "the fourth point leaves the ground";
    EXPECT_NEAR(position(points[2])[2], ground, 1e-9);

    // A click and a letter name each point.
    const QString names = QStringLiteral("ABCD");
    for (int i = 0; i < 4; ++i) {
        clickAt(at[i]);
        ASSERT_EQ(selectionOf(document), std::vector<sDEObject*>{points[i]}) << i;
        window.key(Qt::Key_A + i, names.mid(i, 1));
        EXPECT_NE(de::getNameLabel(points[i]), nullptr) << i;
    }

    // The tetrahedron on A, B, C and D, then its volume.
    take(u"tetrahedron_by_four_points3_tool");
    for (const QPoint& p : at) clickAt(p);
    ASSERT_EQ(ovxtest::membersOf(document, DE_ID_POLYNET3).size(), 1u);
    const std::vector<sDEObject*> realsBefore = ovxtest::membersOf(document, DE_ID_REAL);
    take(u"volume_of_object3_tool");
    clickAt((at[0] + at[1]) / 2);  // an edge of the tetrahedron
    keepScreenshot(window.frame(), "manual-first-figure");
    // The pointer resting on the edge may show the tool's preview of another
    // volume by now (a slow machine): the tool is left before counting, which
    // takes any preview away.
    take(u"arrow_tool");
    std::vector<sDEObject*> volumes = ovxtest::membersOf(document, DE_ID_REAL);
    for (sDEObject* real : realsBefore) volumes.erase(std::remove(volumes.begin(), volumes.end(), real), volumes.end());
    ASSERT_EQ(volumes.size(), 1u) << "the volume tool made one number";
    const double volume = realValue(volumes.front());
    EXPECT_GT(volume, 0.0);

    // D raised further: the volume grows.
    window.hover(at[3]);
    raise(40);
    EXPECT_GT(realValue(volumes.front()), volume * 1.05);
}

}  // namespace

namespace {

// Whether p lies on the segment from a to b.
bool between(const std::array<double, 3>& p, const std::array<double, 3>& a, const std::array<double, 3>& b) {
    const double ap = std::hypot(p[0] - a[0], p[1] - a[1], p[2] - a[2]);
    const double pb = std::hypot(b[0] - p[0], b[1] - p[1], b[2] - p[2]);
    const double ab = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    return ap + pb - ab < 1e-9 * ab;
}

DEAnimationDataInfo selectionAnimation(sDEObject* document, int* answer) {
    DEAnimationDataInfo record{};
    *answer = DEProcessMessage(document, DE_ID_GET_SELECTION_ANIMATION_DATA, &record);
    return record;
}

// The speed of the point's animation record; NaN without one.
double recordedSpeed(sDEObject* point) {
    DEAnimationDataInfo record{};
    for (sDEObject* data : ovxtest::membersOf(point, DE_ID_ANIMATION_DATA))
        if (DEProcessMessage(data, DE_ID_GET_ANIMATION_DATA, &record) == 1) return record.speed;
    return NAN;
}

int animationState(sDEObject* document) {
    DEDocumentAnimationDataInfo state{-1};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_ANIMATION_DATA, &state);
    return state.state;
}

void animateAPointOnASegment(sDEObject* application);
// A point put on a segment with the point tool runs along it from
// the animation palette (View menu): the speed set with the slider, start,
// the point moves and stays on its segment; stop, and undo takes the run,
// then the speed back.
TEST_F(Program, TheAnimationPaletteRunsAPointAlongItsSegmentAndUndoTakesItsSpeedBack) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, animateAPointOnASegment);
}

void animateAPointOnASegment(sDEObject* application) {
    app::Application* a = app::applicationOf(application);
    const ShownExample example(application);
    sDEObject* document = example.document;
    const Window& window = example.window;
    const ExamplePoints& p = example.points;
    const auto useTool = [application](const char16_t* name) {
        DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, applicationMember(application, name));
    };
    // Points run along segments: one from C to A, clicked with its tool.
    useTool(u"segment_by_two_points3_tool");
    window.click(p.c);
    window.click(p.a);
    useTool(u"arrow_tool");
    ASSERT_EQ(ovxtest::membersOf(document, DE_ID_SUBLINE3).size(), 1u);
    ASSERT_NE(p.pointC, nullptr);
    const std::array<double, 3> pointA{-2, 2, 0}, pointC = position(p.pointC);
    const std::vector<sDEObject*> before = ovxtest::membersOf(document, DE_ID_POINT3);
    const QPoint onSegment = (p.c + p.a) / 2;
    useTool(u"point_tool");
    window.click(onSegment);
    // The pointer again (the point tool's candidate under the pointer goes).
    useTool(u"arrow_tool");
    ASSERT_EQ(ovxtest::membersOf(document, DE_ID_POINT3).size(), before.size() + 1);
    sDEObject* point = nullptr;
    for (sDEObject* candidate : ovxtest::membersOf(document, DE_ID_POINT3))
        if (std::find(before.begin(), before.end(), candidate) == before.end()) point = candidate;
    window.rest(onSegment);
    window.click(onSegment);
    ASSERT_EQ(selectionOf(document), (std::vector<sDEObject*>{point}));
    const std::array<double, 3> start = position(point);
    ASSERT_TRUE(between(start, pointA, pointC));

    ASSERT_EQ(activateItem(application, u"view_animation_palette_menu"), 1);
    ASSERT_EQ(DEProcessMessage(a->windowOfClass(DE_ID_ANIMATION_PALETTE), DE_ID_IS_WINDOW_SHOWN, nullptr), 1);
    auto* slider = paletteWidget<QSlider>("AnimationPaletteDock", "sliderObjectAnimationSpeed");
    auto* startButton = paletteWidget<QPushButton>("AnimationPaletteDock", "pushButtonStartAnimation");
    auto* stopButton = paletteWidget<QPushButton>("AnimationPaletteDock", "pushButtonStopAnimation");
    auto* speedText = paletteWidget<QLabel>("AnimationPaletteDock", "labelSpeedValue");
    ASSERT_TRUE(slider != nullptr && startButton != nullptr && stopButton != nullptr && speedText != nullptr);
    ASSERT_TRUE(slider->isEnabled());
    ASSERT_TRUE(startButton->isEnabled());

    // The slider dragged to 2 cm/s records one undo step at its release.
    const int steps = undoSteps(document);
    slider->setSliderDown(true);
    slider->setValue(8);
    slider->setSliderDown(false);
    int answer = 0;
    EXPECT_EQ(selectionAnimation(document, &answer).speed, 2.0);
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(undoSteps(document), steps + 1);
    EXPECT_EQ(speedText->text(), QStringLiteral("2.00 cm/s"));

    startButton->click();
    EXPECT_NE(animationState(document), 0);
    EXPECT_TRUE(stopButton->isVisible());
    // The engine's timer moves it: it leaves its place, and stays on the line.
    std::vector<std::array<double, 3>> seen;
    EXPECT_TRUE(eventually([&] {
        const std::array<double, 3> now = position(point);
        if (now != (seen.empty() ? start : seen.back())) seen.push_back(now);
        return seen.size() >= 2;
    }));
    for (const std::array<double, 3>& at : seen) EXPECT_TRUE(between(at, pointA, pointC));
    stopButton->click();
    EXPECT_EQ(animationState(document), 0);
    EXPECT_TRUE(startButton->isVisible());
    EXPECT_EQ(recordedSpeed(point), 2.0);

    // Undo takes the run back first, then the speed.
    for (int more = undoSteps(document) - (steps + 1); more > 0; --more) undo(application);
    EXPECT_EQ(position(point), start);
    EXPECT_EQ(recordedSpeed(point), 2.0);
    undo(application);
    EXPECT_EQ(undoSteps(document), steps);
    EXPECT_TRUE(std::isnan(recordedSpeed(point))) << "the point was never animated again";
}

// Where the active view shows places of space, found from places whose
// pixels are known: the view's matrices give each place its share of the
// view's box, and two places far apart along each axis give the box.
struct ViewPixels {
    sDEObject* view = nullptr;
    double x0 = 0, xs = 0, y0 = 0, ys = 0;

    std::array<double, 2> share(const std::array<double, 3>& place) const { return ovxtest::viewShare(view, place); }
    void calibrate(const std::vector<std::pair<std::array<double, 3>, QPoint>>& known) {
        for (int axis = 0; axis < 2; ++axis) {
            double best = 0;
            for (const auto& [p, pp] : known)
                for (const auto& [q, qq] : known) {
                    const double dp = share(p)[axis] - share(q)[axis];
                    if (std::abs(dp) <= std::abs(best)) continue;
                    best = dp;
                    const double scale = axis == 0 ? (pp.x() - qq.x()) / dp : (pp.y() - qq.y()) / dp;
                    (axis == 0 ? xs : ys) = scale;
                    (axis == 0 ? x0 : y0) = (axis == 0 ? pp.x() : pp.y()) - scale * share(p)[axis];
                }
        }
    }
    QPoint at(const std::array<double, 3>& place) const {
        const std::array<double, 2> s = share(place);
        return QPoint(static_cast<int>(std::lround(x0 + xs * s[0])), static_cast<int>(std::lround(y0 + ys * s[1])));
    }
};

double distance(const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

void animateOnThreeCarriers(sDEObject* application);
// View > Animation runs points along a segment, a circle and a circle arc:
// each selected point takes its speed from the slider, Start runs them,
// a slower one goes less far, a frozen one stays, and each stays on its
// carrier; Stop ends the run.
TEST_F(Program, TheAnimationPaletteRunsPointsOnASegmentACircleAndAnArc) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/vectors-and-arcs.ovx")}, animateOnThreeCarriers);
}

void animateOnThreeCarriers(sDEObject* application) {
    sDEObject* document = app::applicationOf(application)->activeDocument();
    const Window window;
    waitUntilReady(window);
    ASSERT_TRUE(window.activate());
    const auto useTool = [application](const char16_t* name) {
        DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, applicationMember(application, name));
    };
    ViewPixels pixels;
    DEObjectResultInfo active{nullptr};
    DEProcessMessage(document, DE_ID_GET_ACTIVE_VIEW, &active);
    pixels.view = active.object;
    ASSERT_NE(pixels.view, nullptr);
    // The example's points A (-3, -2, 0), B (2, -2, 0) and C (-3, 1, 0).
    std::vector<std::pair<std::array<double, 3>, QPoint>> known;
    for (QPoint blob : redBlobs(window.frame())) {
        window.hover(blob);
        if (sDEObject* point = hovered(document); point != nullptr && DEIsA(point, DE_ID_POINT3) > 0)
            known.emplace_back(position(point), blob);
    }
    ASSERT_EQ(known.size(), 3u);
    pixels.calibrate(known);
    for (const auto& [place, blob] : known) ASSERT_LE((pixels.at(place) - blob).manhattanLength(), 3);
    const std::array<double, 3> a{-3, -2, 0}, b{2, -2, 0}, c{-3, 1, 0};

    // The circle through A, B and C: centre (-0.5, -0.5, 0).
    useTool(u"circle_by_three_points3_tool");
    for (const auto& place : {a, b, c}) window.click(pixels.at(place));
    useTool(u"arrow_tool");
    const std::array<double, 3> centre{-0.5, -0.5, 0}, arcCentre{2, 0.5, 0};
    const double radius = distance(centre, a);

    // A point on the segment s, on the circle and on the arc c (of centre
    // (2, 0.5, 0), radius 1.5, over y = 0.5), each clicked with the point tool.
    struct Carried {
        const char* carrier;
        std::array<double, 3> at;
        std::function<bool(const std::array<double, 3>&)> on;
        sDEObject* point = nullptr;
    };
    std::vector<Carried> carried{
        {"segment", {-0.5, -2, 0}, [&](const std::array<double, 3>& p) {
             return std::abs(p[1] + 2) < 1e-6 && std::abs(p[2]) < 1e-6 && p[0] >= -3 - 1e-6 && p[0] <= 2 + 1e-6;
         }},
        {"circle", {-0.5, -0.5 - radius, 0}, [&](const std::array<double, 3>& p) {
             return std::abs(distance(p, centre) - radius) < 1e-6 && std::abs(p[2]) < 1e-6;
         }},
        {"arc", {2, 2, 0}, [&](const std::array<double, 3>& p) {
             return std::abs(distance(p, arcCentre) - 1.5) < 1e-6 && std::abs(p[2]) < 1e-6 && p[1] >= 0.5 - 1e-6;
         }},
    };
    for (Carried& k : carried) {
        SCOPED_TRACE(k.carrier);
        const std::vector<sDEObject*> before = ovxtest::membersOf(document, DE_ID_POINT3);
        useTool(u"point_tool");
        window.rest(pixels.at(k.at));
        window.click(pixels.at(k.at));
        useTool(u"arrow_tool");
        for (sDEObject* candidate : ovxtest::membersOf(document, DE_ID_POINT3))
            if (std::find(before.begin(), before.end(), candidate) == before.end()) k.point = candidate;
        ASSERT_NE(k.point, nullptr);
        ASSERT_TRUE(k.on(position(k.point))) << position(k.point)[0] << " " << position(k.point)[1];
    }

    QAction* item = menuAction(application, "view_animation_palette_menu");
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* slider = paletteWidget<QSlider>("AnimationPaletteDock", "sliderObjectAnimationSpeed");
    auto* startButton = paletteWidget<QPushButton>("AnimationPaletteDock", "pushButtonStartAnimation");
    auto* stopButton = paletteWidget<QPushButton>("AnimationPaletteDock", "pushButtonStopAnimation");
    auto* frozen = paletteWidget<QCheckBox>("AnimationPaletteDock", "checkBoxObjectAnimationFrozenState");
    auto* speedText = paletteWidget<QLabel>("AnimationPaletteDock", "labelSpeedValue");
    ASSERT_TRUE(slider != nullptr && startButton != nullptr && stopButton != nullptr && frozen != nullptr &&
                speedText != nullptr);
    ASSERT_TRUE(eventually([&] { return startButton->isVisible(); }));

    // Each point, clicked, takes 2 cm/s from the slider.
    const auto select = [&](const Carried& k) {
        // The pointer rests on the point until the view hovers it: right
        // after a run, on a loaded machine, the view may not have drawn the
        // point at its last place yet.
        const QPoint at = pixels.at(position(k.point));
        EXPECT_TRUE(eventually([&] {
            window.rest(at);
            return hovered(document) == k.point;
        })) << k.carrier << " is not hovered";
        window.click(at);
        ASSERT_EQ(selectionOf(document), std::vector<sDEObject*>{k.point}) << k.carrier;
        ASSERT_TRUE(slider->isEnabled()) << k.carrier;
        ASSERT_TRUE(frozen->isEnabled()) << k.carrier;
    };
    const auto setSpeed = [&](int value) {
        slider->setSliderDown(true);
        slider->setValue(value);
        slider->setSliderDown(false);
    };
    for (const Carried& k : carried) {
        select(k);
        setSpeed(8);
        EXPECT_EQ(recordedSpeed(k.point), 2.0) << k.carrier;
    }
    EXPECT_EQ(speedText->text(), QStringLiteral("2.00 cm/s"));

    // Runs until the fastest has gone far enough, noting the path of each.
    const auto run = [&](double far) {
        std::vector<std::array<double, 3>> last;
        std::vector<double> path(carried.size(), 0.0);
        for (const Carried& k : carried) last.push_back(position(k.point));
        QTest::mouseClick(startButton, Qt::LeftButton);
        EXPECT_NE(animationState(document), 0);
        EXPECT_TRUE(eventually([&] {
            for (std::size_t i = 0; i < carried.size(); ++i) {
                const std::array<double, 3> now = position(carried[i].point);
                EXPECT_TRUE(carried[i].on(now)) << carried[i].carrier << " " << now[0] << " " << now[1];
                path[i] += distance(now, last[i]);
                last[i] = now;
            }
            return *std::max_element(path.begin(), path.end()) > far;
        }));
        EXPECT_TRUE(stopButton->isVisible());
        QTest::mouseClick(stopButton, Qt::LeftButton);
        EXPECT_EQ(animationState(document), 0);
        EXPECT_TRUE(startButton->isVisible());
        return path;
    };
    std::vector<double> path = run(1.0);
    for (std::size_t i = 0; i < carried.size(); ++i) EXPECT_GT(path[i], 0.3) << carried[i].carrier << " runs";

    // Slowed: the segment's point to 0.5 cm/s. Frozen: the circle's point.
    select(carried[0]);
    setSpeed(2);
    EXPECT_EQ(recordedSpeed(carried[0].point), 0.5);
    EXPECT_EQ(speedText->text(), QStringLiteral("0.50 cm/s"));
    select(carried[1]);
    ASSERT_FALSE(frozen->isChecked());
    QStyleOptionButton box;
    box.initFrom(frozen);
    QTest::mouseClick(frozen, Qt::LeftButton, Qt::NoModifier,
                      frozen->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, frozen).center());
    EXPECT_TRUE(frozen->isChecked());
    const std::array<double, 3> stays = position(carried[1].point);
    path = run(1.0);
    EXPECT_EQ(path[1], 0.0) << "the frozen point stays";
    EXPECT_EQ(position(carried[1].point), stays);
    EXPECT_GT(path[2], 1.0);
    EXPECT_GT(path[0], 0.0);
    EXPECT_LT(path[0], path[2] * 0.6) << "the slower point goes less far";
}

}  // namespace

namespace {

void chooseALabelFont(sDEObject* application);
// The label font item of the Style menu runs the font dialog on the
// selected point: the chosen size and weight reach its label, undo takes
// them back; cancelling changes nothing.
TEST_F(Program, TheLabelFontItemRunsTheFontDialogAndUndoTakesTheFontBack) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, chooseALabelFont);
}

void chooseALabelFont(sDEObject* application) {
    const ShownExample example(application);
    sDEObject* document = example.document;
    const Window& window = example.window;
    // The point C named by a key; its label alone is then selected (it
    // sits where the click was, on the point).
    window.click(example.points.c);
    ASSERT_EQ(selectionOf(document).size(), 1u);
    window.key(Qt::Key_K, QStringLiteral("K"));
    sDEObject* label = de::getNameLabel(example.points.pointC);
    ASSERT_NE(label, nullptr);
    const auto selectTheLabel = [document, label] {
        sDEObject* objects[] = {label};
        DEDocumentSetInfo selection{1, 1, objects, nullptr};
        DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &selection);
        DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &selection);
    };
    selectTheLabel();
    ASSERT_EQ(selectionOf(document), std::vector<sDEObject*>{label});
    const DEGraphicAttributesInfo before = selectionStyle(document);
    ASSERT_NE(before.mask & DE_GA_LABEL_FONT, 0u);
    const int steps = undoSteps(document);

    answerNextDialog([](QWidget* dialog) {
        auto* fonts = qobject_cast<QFontDialog*>(dialog);
        ASSERT_NE(fonts, nullptr);
        QTest::keyClick(fonts, Qt::Key_Escape);
    });
    EXPECT_EQ(activateItem(application, u"style_label_font_menu"), 1);
    EXPECT_EQ(undoSteps(document), steps) << "cancelled";

    const int size = before.labelFont.pointSize == 20 ? 22 : 20;
    answerNextDialog([size](QWidget* dialog) {
        auto* fonts = qobject_cast<QFontDialog*>(dialog);
        ASSERT_NE(fonts, nullptr);
        // An installed family with a bold face (an alias lists no faces).
        QString family;
        for (const QString& name : QFontDatabase::families())
            if (family.isEmpty() && QFontDatabase::styles(name).contains(QStringLiteral("Bold"))) family = name;
        ASSERT_FALSE(family.isEmpty());
        QFont font(family, size);
        font.setBold(true);
        fonts->setCurrentFont(font);
        fonts->accept();
    });
    EXPECT_EQ(activateItem(application, u"style_label_font_menu"), 1);
    const DEGraphicAttributesInfo chosen = selectionStyle(document);
    EXPECT_EQ(chosen.labelFont.pointSize, size);
    EXPECT_EQ(chosen.labelFont.style & DE_FONT_BOLD, DE_FONT_BOLD);
    EXPECT_EQ(undoSteps(document), steps + 1);
    undo(application);
    selectTheLabel();
    const DEGraphicAttributesInfo back = selectionStyle(document);
    EXPECT_EQ(back.labelFont.pointSize, before.labelFont.pointSize);
    EXPECT_EQ(back.labelFont.style, before.labelFont.style);
}

}  // namespace

namespace {

// A pointer event carrying the time the window system saw it (ms).
void stampedMouse(const Window& window, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                  quint64 stamp) {
    QMouseEvent event(type, QPointF(at), QPointF(window.area->mapToGlobal(at)), button, held, Qt::NoModifier);
    event.setTimestamp(stamp);
    QApplication::sendEvent(window.area, &event);
    QCoreApplication::processEvents();
    DEProcessTasks(0);
}

// A right-button drag along x from there, step pixels every interval ms,
// released one step further.
void stampedDrag(const Window& window, QPoint from, int step, int steps, quint64 start, quint64 interval) {
    stampedMouse(window, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton, start);
    for (int k = 1; k <= steps; ++k)
        stampedMouse(window, QEvent::MouseMove, from + QPoint(step * k, 0), Qt::NoButton, Qt::RightButton,
                     start + interval * k);
    stampedMouse(window, QEvent::MouseButtonRelease, from + QPoint(step * (steps + 1), 0), Qt::RightButton,
                 Qt::NoButton, start + interval * (steps + 1));
}

std::u16string autoRotationOf(sDEObject* view) {
    DEViewInfo info{};
    if (DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &info) != 1 || info.attributes.auto_rotate == nullptr) return {};
    const DEWChar* name = DEGetString(DEGetID(info.attributes.auto_rotate));
    return name != nullptr ? std::u16string(name) : std::u16string();
}

// The azimuth of the crystal ball turning the view, in degrees.
double azimuthOf(sDEObject* view) {
    sDEObject* ball = DEGetControllingRelation(DEGetAttributeElement(view, DE_ID_PROJECTION, 0));
    sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
    DEProcessMessage(ball, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
    double azimuth = NAN;
    for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
        if (c->text != nullptr && std::u16string(DEGetString(c->elementId)) == u"azimuth")
            azimuth = QString::fromUtf16(c->text).toDouble();
    DEDestroyTreeRep(root);
    return azimuth;
}

void flingTheView(sDEObject* application);
// A right-button drag on empty space released at 10 cm/s leftwards (the
// samples' times are the events' own) sets the view turning at the normal
// speed: the view palette's slider shows it, the azimuth grows while the
// engine's timer runs, and the next drag stops it.
TEST_F(Program, AViewFlungLeftwardsKeepsTurningUntilTheNextDrag) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, flingTheView);
}

void flingTheView(sDEObject* application) {
    const ShownExample example(application);
    sDEObject* document = example.document;
    const Window& window = example.window;
    DEObjectResultInfo active{nullptr};
    DEProcessMessage(document, DE_ID_GET_ACTIVE_VIEW, &active);
    sDEObject* view = active.object;
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(autoRotationOf(view), u"no_auto_rotate");
    ASSERT_EQ(activateItem(application, u"view_view_palette_menu"), 1);
    auto* slider = paletteWidget<QSlider>("ViewPaletteDock", "sliderAutorotate");
    ASSERT_NE(slider, nullptr);

    // 40 pixels every interval ms make 10 cm/s.
    const double perCm = window.area->property("pixelsPerCmX").toDouble();
    ASSERT_GT(perCm, 0.0);
    const auto interval = static_cast<quint64>(std::lround(40.0 / perCm / 10.0 * 1000.0));
    const QPoint from(window.area->width() * 3 / 4, window.area->height() * 2 / 3);
    ASSERT_EQ(window.frame().pixel(from), qRgb(255, 255, 255));
    stampedDrag(window, from, -40, 8, 100000, interval);
    EXPECT_EQ(autoRotationOf(view), u"normal_auto_rotate");
    EXPECT_EQ(slider->value(), 1) << "the choices run from fast forwards to fast backwards";

    const double azimuth = azimuthOf(view);
    double turned = 0;
    EXPECT_TRUE(eventually([&] {
        turned = std::fmod(azimuthOf(view) - azimuth + 360.0, 360.0);
        return turned > 0.5;
    }));
    EXPECT_LT(turned, 180.0) << "it turns the way the drag went";

    // A slow drag: the turning stops and stays stopped.
    stampedDrag(window, from, -40, 3, 200000, 1000);
    EXPECT_EQ(autoRotationOf(view), u"no_auto_rotate");
    EXPECT_EQ(slider->value(), 3);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_PERFORM_AUTO_ROTATE, nullptr), 0);
}

}  // namespace

namespace {

// The English texts stay until the user chooses French in the preferences:
// then the menus, the tool bar's tool tips, the tool help and the titles of
// the docks beside the view speak French, in this run and in the next one.
void expectFrench(sDEObject* application) {
    QMainWindow* main = mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(main->menuBar()->actions().isEmpty());
    EXPECT_EQ(main->menuBar()->actions().first()->text(), QStringLiteral("&Fichier"));
    QStringList tips;
    for (QToolButton* button : main->findChildren<QToolButton*>()) tips << button->toolTip();
    EXPECT_TRUE(tips.join(QLatin1Char('\n')).contains(QStringLiteral("Droite passant par deux points")))
        << tips.join(QLatin1Char('|')).toStdString();
    DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, applicationMember(application, u"line_by_two_points3_tool"));
    auto* help = paletteWidget<QTextBrowser>("HelpDock", "textBrowser1");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(eventually([&] { return help->toPlainText().contains(QStringLiteral("Cliquer deux points")); }))
        << help->toPlainText().toStdString();
    // The titles of the docks beside the view, the help window's first; a
    // title that reads the same in both languages is still checked for the
    // menu item's "&" left out.
    const struct {
        const char* dock;
        const char* title;
    } docks[] = {{"HelpDock", "Aide de l\xe2\x80\x99outil"},
                 {"Styles", "Styles"},
                 {"ViewPaletteDock", "R\xc3\xa9glages de la vue"},
                 {"AnimationPaletteDock", "Animation"},
                 {"ReplayConstructionPaletteDock", "Rejouer la construction"},
                 {"ExpressionPaletteDock", "Expressions"},
                 {"CoordinatesPaletteDock", "Coordonn\xc3\xa9" "es"},
                 {"histo-dock", "Historique"}};
    for (const auto& d : docks) {
        auto* dock = main->findChild<QDockWidget*>(QLatin1String(d.dock));
        ASSERT_NE(dock, nullptr) << d.dock;
        const QString title = QString::fromUtf8(d.title);
        EXPECT_TRUE(eventually([&] { return dock->windowTitle() == title; }))
            << d.dock << ": " << dock->windowTitle().toStdString();
    }
}

// Qt's own "Look in" label of the file dialog File > Open shows, which the
// dialog is closed after reading.
QString lookInLabelOfTheOpenDialog(sDEObject* application) {
    QString text = QStringLiteral("no file dialog");
    answerNextDialog([&text](QWidget* dialog) {
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))) text = label->text();
        QMetaObject::invokeMethod(dialog, "reject");
    });
    menuAction(application, "file_open_menu")->trigger();
    return text;
}

void chooseFrenchInThePreferences(sDEObject* application) {
    const ShownExample example(application);
    QMainWindow* main = mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(lookInLabelOfTheOpenDialog(application), QStringLiteral("Look in:"));
    const auto chooseFrench = [](QWidget* dialog, const char* button) {
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("comboLanguage"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findText(QString::fromUtf8("Fran\xc3\xa7" "ais")));
        dialog->findChild<QPushButton*>(QLatin1String(button))->click();
    };
    // Cancel changes nothing.
    answerNextDialog([&](QWidget* dialog) { chooseFrench(dialog, "buttonCancel"); });
    EXPECT_EQ(activateItem(application, u"edit_preferences_menu"), 1);
    EXPECT_EQ(main->menuBar()->actions().first()->text(), QStringLiteral("&File"));
    EXPECT_EQ(app::settingsString(application, QStringLiteral("app_settings/language")), QStringLiteral("en_us"));

    QStringList languages;
    answerNextDialog([&](QWidget* dialog) {
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("comboLanguage"));
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i) languages << combo->itemText(i);
        keepScreenshot(dialog->grab().toImage(), "settings-dialog");
        // The three pages; every drawn kind on both style pages.
        auto* pages = dialog->findChild<QListWidget*>(QStringLiteral("iconSettings"));
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->count(), 3);
        for (const char* view : {"mIconStyle", "mIconHiddenStyle"}) {
            auto* kinds = dialog->findChild<QListWidget*>(QLatin1String(view));
            ASSERT_NE(kinds, nullptr);
            EXPECT_EQ(kinds->count(), 10) << view;
        }
        pages->setCurrentRow(1);
        keepScreenshot(dialog->grab().toImage(), "settings-dialog-styles");
        if (QScreen* screen = QGuiApplication::primaryScreen())
            keepScreenshot(screen->grabWindow(0).toImage(), "settings-dialog-screen");
        pages->setCurrentRow(0);
        chooseFrench(dialog, "buttonOk");
    });
    EXPECT_EQ(activateItem(application, u"edit_preferences_menu"), 1);
    EXPECT_EQ(languages, (QStringList{QStringLiteral("English"), QString::fromUtf8("Fran\xc3\xa7" "ais")}));
    expectFrench(application);
    // Qt's own texts in the file dialogs speak French too.
    EXPECT_EQ(lookInLabelOfTheOpenDialog(application), QStringLiteral("Voir dans :"));
}

void stillFrenchAfterARestart(sDEObject* application) {
    const ShownExample example(application);
    expectFrench(application);
    EXPECT_EQ(lookInLabelOfTheOpenDialog(application), QStringLiteral("Voir dans :"));
    // Back to English: Qt's texts with the program's. The next test of this
    // folder starts in English again.
    app::setSettingsString(application, QStringLiteral("app_settings/language"), QStringLiteral("en_us"));
    EXPECT_EQ(DEProcessMessage(application, DE_ID_NOTIFY_LANGUAGE_CHANGED, nullptr), 1);
    EXPECT_EQ(mainWindow()->menuBar()->actions().first()->text(), QStringLiteral("&File"));
    EXPECT_EQ(lookInLabelOfTheOpenDialog(application), QStringLiteral("Look in:"));
    app::applicationOf(application)->ioSettingsFile(true);
}

TEST_F(Program, FrenchChosenInThePreferencesRelabelsTheProgramAndStaysAfterARestart) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, chooseFrenchInThePreferences);
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, stillFrenchAfterARestart);
}

// Two files of a temporary folder that the program's next two save dialogs
// answer in turn: a figure saved, read back and saved again.
struct SavedTwice {
    QTemporaryDir dir;
    QString first = dir.filePath(QStringLiteral("first.ovx"));
    QString second = dir.filePath(QStringLiteral("again.ovx"));

    // In the program's process: the save dialogs answer the two files.
    void answerSaveDialogs() const {
        auto names = std::make_shared<QStringList>(QStringList{first, second});
        app::setFileDialogRunner([names](int mode, const QString&) {
            return mode == 2 && !names->isEmpty() ? names->takeFirst() : QString();
        });
    }

    // Saves the document into the first file, closes it, reads the file
    // back, hands the document read to `check` and saves it into the second.
    void saveReadBackAndSave(sDEObject* application, sDEObject* document,
                             const std::function<void(sDEObject*)>& check = {}) const {
        app::Application* a = app::applicationOf(application);
        EXPECT_EQ(a->saveDocument(document, true), 1);
        EXPECT_EQ(a->closeDocument(a->activeDocument()), 0);
        const std::u16string path = first.toStdU16String();
        EXPECT_EQ(DEProcessMessage(application, DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(path.c_str())), 1);
        ASSERT_NE(a->activeDocument(), nullptr);
        if (check) check(a->activeDocument());
        EXPECT_EQ(a->saveDocument(a->activeDocument(), true), 1);
    }

    // The first file's bytes, once the second was found to hold the same.
    QByteArray sameBytes() const {
        QFile saved(first), again(second);
        EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(again.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        EXPECT_EQ(bytes, again.readAll());
        EXPECT_FALSE(bytes.isEmpty());
        return bytes;
    }
};

// The coordinates palette from the View menu on the example: the clicked
// free point's coordinates show in its fields; formulas typed there and
// Return move the point in one undo step, a place the document refuses
// leaves it, undo puts it back; saved after the move, read back and saved
// again, the figure gives the same bytes.
TEST_F(Program, TheCoordinatesPaletteMovesAPointAndTheSavedFigureReadsBackTheSame) {
    const SavedTwice files;
    inChild([&] {
        files.answerSaveDialogs();
        return run({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [&](sDEObject* application) {
            const ShownExample example(application);
            sDEObject* document = example.document;
            example.window.click(example.points.c);
            ASSERT_EQ(selectionOf(document).size(), 1u);
            sDEObject* point = selectionOf(document)[0];
            const std::array<double, 3> before = position(point);
            ASSERT_EQ(activateItem(application, u"view_coordinates_palette_menu"), 1);
            QLineEdit* fields[3] = {paletteWidget<QLineEdit>("CoordinatesPaletteDock", "coordinatesEditX"),
                                    paletteWidget<QLineEdit>("CoordinatesPaletteDock", "coordinatesEditY"),
                                    paletteWidget<QLineEdit>("CoordinatesPaletteDock", "coordinatesEditZ")};
            auto* commit = paletteWidget<QPushButton>("CoordinatesPaletteDock", "coordinatesButtonCommit");
            for (QLineEdit* field : fields) ASSERT_NE(field, nullptr);
            ASSERT_NE(commit, nullptr);
            for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(fields[i]->text().toDouble(), before[static_cast<std::size_t>(i)]);
            EXPECT_TRUE(commit->isEnabled());
            // A place beyond the figure's bounds is refused.
            const int steps = undoSteps(document);
            fields[2]->setText(QStringLiteral("1e9"));
            EXPECT_FALSE(commit->isEnabled());
            QTest::keyClick(fields[2], Qt::Key_Return);
            EXPECT_EQ(position(point), before);
            EXPECT_EQ(undoSteps(document), steps);
            fields[0]->setText(QStringLiteral("1/3"));
            fields[1]->setText(QStringLiteral("0.1"));
            fields[2]->setText(QStringLiteral("2*5"));
            QTest::keyClick(fields[2], Qt::Key_Return);
            EXPECT_TRUE(near(position(point), {1.0 / 3, 0.1, 10}));
            EXPECT_EQ(undoSteps(document), steps + 1);
            undo(application);
            EXPECT_TRUE(near(position(point), before));
            activateItem(application, u"edit_redo_menu");
            ASSERT_TRUE(near(position(point), {1.0 / 3, 0.1, 10}));
            files.saveReadBackAndSave(application, document);
            quit(application);
        });
    }, 0);
    EXPECT_TRUE(files.sameBytes().contains("<free_point_in_space3>"));
}

// The Move button of the coordinates palette, clicked as the user clicks
// it, moves the selected point and keeps it selected: the next place typed
// moves it again without a click in the view.
TEST_F(Program, TheCoordinatesPalettesMoveButtonKeepsThePointSelected) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [](sDEObject* application) {
        const ShownExample example(application);
        ASSERT_TRUE(example.window.activate());
        sDEObject* document = example.document;
        // Clicked as the window system hands a click over: the view takes
        // the keyboard too.
        example.window.rest(example.points.c);
        QTest::mouseClick(example.window.area, Qt::LeftButton, Qt::NoModifier, example.points.c);
        DEProcessTasks(0);
        ASSERT_EQ(selectionOf(document).size(), 1u);
        sDEObject* point = selectionOf(document)[0];
        QAction* item = menuAction(application, "view_coordinates_palette_menu");
        ASSERT_NE(item, nullptr);
        item->trigger();
        QLineEdit* fields[3] = {paletteWidget<QLineEdit>("CoordinatesPaletteDock", "coordinatesEditX"),
                                paletteWidget<QLineEdit>("CoordinatesPaletteDock", "coordinatesEditY"),
                                paletteWidget<QLineEdit>("CoordinatesPaletteDock", "coordinatesEditZ")};
        auto* move = paletteWidget<QPushButton>("CoordinatesPaletteDock", "coordinatesButtonCommit");
        for (QLineEdit* field : fields) ASSERT_NE(field, nullptr);
        ASSERT_NE(move, nullptr);
        ASSERT_TRUE(eventually([&] { return move->isVisible() && move->isEnabled(); }));
        const int steps = undoSteps(document);
        const std::array<std::array<const char*, 3>, 2> places{{{"1", "2", "3"}, {"-1", "0.5", "2"}}};
        for (std::size_t round = 0; round < places.size(); ++round) {
            SCOPED_TRACE(round);
            for (int i = 0; i < 3; ++i) {
                QTest::mouseClick(fields[i], Qt::LeftButton);
                fields[i]->selectAll();
                QTest::keyClicks(fields[i], QString::fromLatin1(places[round][static_cast<std::size_t>(i)]));
            }
            ASSERT_TRUE(move->isVisible() && move->isEnabled()) << move->text().toStdString();
            // The palette floats: a click on it makes its window the active one.
            QWidget* dock = move->window();
            if (dock == example.window.area->window()) {
                auto* own = mainWindow()->findChild<QDockWidget*>(QStringLiteral("CoordinatesPaletteDock"));
                ASSERT_NE(own, nullptr);
                own->setFloating(true);
                dock = move->window();
            }
            dock->activateWindow();
            ASSERT_TRUE(eventually([&] { return QApplication::activeWindow() == dock; }));
            QTest::mouseClick(move, Qt::LeftButton);
            QCoreApplication::processEvents();
            DEProcessTasks(0);
            const std::array<double, 3> wanted{std::atof(places[round][0]), std::atof(places[round][1]),
                                               std::atof(places[round][2])};
            EXPECT_TRUE(near(position(point), wanted));
            EXPECT_EQ(selectionOf(document), std::vector<sDEObject*>{point}) << "the point stays selected";
            EXPECT_TRUE(move->isVisible() && move->isEnabled()) << "Move stays offered";
            EXPECT_EQ(undoSteps(document), steps + static_cast<int>(round) + 1);
        }
    });
}

}  // namespace

namespace {

void customizeTheToolbar(sDEObject* application);
// Edit → Customize the tool bar: a tool dragged onto another tool set in
// the dialog, OK stores the document's own bar, which the document uses and
// which survives saving and reopening; Cancel changes nothing.
TEST_F(Program, TheToolbarDialogStoresTheDocumentsOwnBarWhichSurvivesSaveAndReopen) {
    runAndQuit({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, customizeTheToolbar);
}

DEToolbarsInfo toolbarsOf(sDEObject* document) {
    DEToolbarsInfo info{};
    DEProcessMessage(document, DE_ID_GET_TOOLBARS_INFO, &info);
    return info;
}

std::vector<sDEObject*> elementsOf(sDEObject* object, int attribute) {
    std::vector<sDEObject*> list;
    for (int i = 0; i < DEGetAttributeSize(object, attribute); ++i) list.push_back(DEGetAttributeElement(object, attribute, i));
    return list;
}

void customizeTheToolbar(sDEObject* application) {
    app::Application* a = app::applicationOf(application);
    const ShownExample example(application);
    sDEObject* document = example.document;
    sDEObject* full = toolbarsOf(document).defaultToolbar;
    ASSERT_NE(full, nullptr);
    const std::vector<sDEObject*> fullSets = elementsOf(full, DE_ID_TOOLSETS);
    ASSERT_GE(fullSets.size(), 2u);
    sDEObject* arrow = applicationMember(application, u"arrow_tool");
    EXPECT_EQ(toolbarsOf(document).embeddedToolbar, nullptr);

    // Cells are the bitmaps' size and 2 more wide, three quarters high; the
    // first column is 13 pixels in, its header 5 down, its cells below.
    const QString setting = app::settingsString(application, QStringLiteral("app_settings/bitmaps_size"));
    const int base = setting.toInt() > 0 ? setting.toInt() : 48;
    const int width = base + 2, height = base * 3 / 4 + 2;
    const QPoint arrowCell(13 + width / 2, 5 + height + 4 + height / 2);
    // The bottom edge of the second column's header, less the grab offsets.
    const QPoint secondHeader(13 + width + 12 + width / 2 + 2, 5 + height - 1 + 2);
    bool resetWasDisabled = false, resetEnabled = false;
    answerNextDialog([&](QWidget* dialog) {
        auto* area = dialog->findChild<QWidget*>(QStringLiteral("drawingArea"));
        auto* reset = dialog->findChild<QPushButton*>(QStringLiteral("buttonReset"));
        ASSERT_NE(area, nullptr);
        ASSERT_NE(reset, nullptr);
        resetWasDisabled = !reset->isEnabled();
        auto mouse = [area](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(at), area->mapToGlobal(QPointF(at)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(area, &event);
        };
        mouse(QEvent::MouseMove, arrowCell, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, arrowCell, Qt::LeftButton);
        mouse(QEvent::MouseMove, secondHeader, Qt::LeftButton);
        QCoreApplication::processEvents();
        keepScreenshot(dialog->grab().toImage(), "toolbar-configuration-drag");
        mouse(QEvent::MouseButtonRelease, secondHeader, Qt::NoButton);
        resetEnabled = reset->isEnabled();
        dialog->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();
    });
    EXPECT_EQ(activateItem(application, u"toolbar_customize_menu"), 1);
    EXPECT_TRUE(resetWasDisabled) << "the full bar cannot be reset";
    EXPECT_TRUE(resetEnabled);
    DEToolbarsInfo bars = toolbarsOf(document);
    ASSERT_NE(bars.embeddedToolbar, nullptr);
    EXPECT_EQ(bars.documentToolbar, bars.embeddedToolbar);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
    // The arrow heads what was the second tool set; the first is gone.
    const std::vector<sDEObject*> sets = elementsOf(bars.embeddedToolbar, DE_ID_TOOLSETS);
    ASSERT_EQ(sets.size(), fullSets.size() - 1);
    std::vector<sDEObject*> expected{arrow};
    for (sDEObject* tool : elementsOf(fullSets[1], DE_ID_TOOLS)) expected.push_back(tool);
    EXPECT_EQ(elementsOf(sets[0], DE_ID_TOOLS), expected);
    sDEObject* active = nullptr;
    DEProcessMessage(document, DE_ID_GET_ACTIVE_TOOL, &active);
    EXPECT_EQ(active, arrow);
    QCoreApplication::processEvents();
    if (QScreen* screen = QGuiApplication::primaryScreen()) keepScreenshot(screen->grabWindow(0).toImage(), "toolbar-customized");

    // Cancel leaves the bar as it is.
    answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click(); });
    EXPECT_EQ(activateItem(application, u"edit_toolbar_menu"), 1);
    EXPECT_EQ(toolbarsOf(document).embeddedToolbar, bars.embeddedToolbar);

    // Saved and read again, the document keeps its bar.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("custom.ovx"));
    app::setFileDialogRunner([path](int, const QString&) { return path; });
    EXPECT_EQ(a->saveDocument(document, true), 1);
    app::setFileDialogRunner({});
    EXPECT_EQ(a->closeDocument(document), 0);
    const std::u16string wide = path.toStdU16String();
    ASSERT_EQ(DEProcessMessage(application, DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(wide.c_str())), 1);
    sDEObject* reopened = a->activeDocument();
    ASSERT_NE(reopened, nullptr);
    bars = toolbarsOf(reopened);
    ASSERT_NE(bars.embeddedToolbar, nullptr);
    EXPECT_EQ(bars.documentToolbar, bars.embeddedToolbar);
    const std::vector<sDEObject*> again = elementsOf(bars.embeddedToolbar, DE_ID_TOOLSETS);
    ASSERT_EQ(again.size(), sets.size());
    EXPECT_EQ(elementsOf(again[0], DE_ID_TOOLS), expected);
}

// A virtual screen of its own, 1024 by 768, for the program run in this
// child: the display number comes from the server itself.
class NarrowScreen {
public:
    NarrowScreen() {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp")});
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(20000)) number += server_.readAllStandardOutput();
        display_ = number.trimmed();
        if (!display_.isEmpty()) qputenv("DISPLAY", ":" + display_);
    }
    ~NarrowScreen() {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    bool ready() const { return !display_.isEmpty(); }

private:
    QProcess server_;
    QByteArray display_;
};

void customizeOnANarrowScreen(sDEObject* application);
// Edit > Tool bar... on a screen 1024 pixels wide: the dialog keeps within
// 95 % of the screen with its buttons on it, each column's header shows the
// pop-up arrow, and a tool set dragged to another place inside the bar goes
// there.
TEST_F(Program, TheToolbarDialogFitsANarrowScreenShowsItsArrowsAndMovesAGroupInsideTheBar) {
    inChild([this] {
        NarrowScreen screen;
        EXPECT_TRUE(screen.ready());
        if (!screen.ready()) return 1;
        bool ran = false;
        const int code = run({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [&](sDEObject* application) {
            ran = true;
            customizeOnANarrowScreen(application);
            quit(application);
        });
        EXPECT_TRUE(ran);
        return code;
    }, 0);
}

void customizeOnANarrowScreen(sDEObject* application) {
    const ShownExample example(application);
    sDEObject* document = example.document;
    sDEObject* full = toolbarsOf(document).defaultToolbar;
    ASSERT_NE(full, nullptr);
    const std::vector<sDEObject*> fullSets = elementsOf(full, DE_ID_TOOLSETS);
    ASSERT_GE(fullSets.size(), 4u);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 1024);

    const QString setting = app::settingsString(application, QStringLiteral("app_settings/bitmaps_size"));
    const int base = setting.toInt() > 0 ? setting.toInt() : 48;
    const int width = base + 2, height = base * 3 / 4 + 2;
    const auto header = [&](int column) { return QRect(13 + column * (width + 12), 5, width, height); };
    // The second tool set's header, dragged by its middle to the right edge
    // of the third one's (the hit point is the cursor less the grab offsets).
    const QPoint from = header(1).center();
    const QPoint to(header(2).right() + 2 - 1, header(2).center().y() + 2);
    QRect frame, room, ok;
    bool inside = false;
    int arrowPixels[3] = {0, 0, 0};
    answerNextDialog([&](QWidget* dialog) {
        QCoreApplication::processEvents();
        room = dialog->screen()->availableGeometry();
        frame = dialog->frameGeometry();
        auto* okButton = dialog->findChild<QPushButton*>(QStringLiteral("buttonOk"));
        auto* area = dialog->findChild<QWidget*>(QStringLiteral("drawingArea"));
        ASSERT_TRUE(okButton != nullptr && area != nullptr);
        ok = QRect(okButton->mapToGlobal(QPoint(0, 0)), okButton->size());
        inside = dialog->rect().contains(area->geometry());
        const QImage picture = area->grab().toImage();
        keepScreenshot(dialog->grab().toImage(), "toolbar-configuration-narrow");
        // The arrow is dark grey (40, 40, 40).
        for (int column = 0; column < 3; ++column) {
            const QRect box = header(column);
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (qRed(picture.pixel(x, y)) < 80 && qRed(picture.pixel(x, y)) == qBlue(picture.pixel(x, y)))
                        ++arrowPixels[column];
        }
        auto mouse = [area](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(at), area->mapToGlobal(QPointF(at)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(area, &event);
            QCoreApplication::processEvents();
        };
        mouse(QEvent::MouseMove, from, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 8; ++step) mouse(QEvent::MouseMove, from + (to - from) * step / 8, Qt::LeftButton);
        keepScreenshot(dialog->grab().toImage(), "toolbar-configuration-narrow-drag");
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        okButton->click();
    });
    QAction* item = menuAction(application, "edit_toolbar_menu");
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_LE(frame.width(), room.width() * 95 / 100) << frame.width() << " of " << room.width();
    EXPECT_TRUE(room.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_TRUE(room.contains(ok));
    EXPECT_TRUE(inside) << "the drawing area with its pools lies inside the dialog";
    // The arrow shows whole, not a speck in the corner under the bevel.
    for (int column = 0; column < 3; ++column) EXPECT_GE(arrowPixels[column], 40) << "header " << column;

    // The second and third tool sets changed places; the others stay.
    const DEToolbarsInfo bars = toolbarsOf(document);
    ASSERT_NE(bars.embeddedToolbar, nullptr);
    std::vector<sDEObject*> expected = fullSets;
    std::swap(expected[1], expected[2]);
    const std::vector<sDEObject*> sets = elementsOf(bars.embeddedToolbar, DE_ID_TOOLSETS);
    ASSERT_EQ(sets.size(), expected.size());
    for (std::size_t i = 0; i < sets.size(); ++i)
        EXPECT_EQ(elementsOf(sets[i], DE_ID_TOOLS), elementsOf(expected[i], DE_ID_TOOLS)) << i;
}

}  // namespace

namespace {

// The committed formulas of a document: the text of each expression that a
// free label shows, with the value of its real.
std::vector<std::pair<std::u16string, double>> freeFormulas(sDEObject* document) {
    std::vector<std::pair<std::u16string, double>> found;
    for (sDEObject* relation : ovxtest::membersOf(document, DE_ID_FREE_LABEL)) {
        sDEObject* expression = DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0);
        if (expression == nullptr || DEIsA(expression, DE_ID_EXPRESSION) <= 0) continue;
        std::u16string text;
        de::appendTextFacet(expression, u"expr", text);
        double value = NAN;
        for (sDEObject* instance : ovxtest::membersOf(document, DE_ID_EXPRESSION_INSTANCE))
            if (DEGetAttributeElement(instance, DE_ID_IN_EXPRESSION, 0) == expression)
                DEProcessMessage(DEGetAttributeElement(instance, DE_ID_OUT_REAL, 0), DE_ID_GET_REAL_DOUBLE_VALUE, &value);
        found.emplace_back(text, value);
    }
    return found;
}

// The free-expression tool of the tool bar on the example: a click on empty
// space of the view opens a formula there, "2+3" typed on the keyboard shows
// in the view and Return keeps it as a number of the figure, in one undo
// step. Saved, read back and saved again, the figure gives the same bytes
// and still shows the formula with its value.
TEST_F(Program, AFormulaTypedWithTheFreeExpressionToolIsKeptAndReadsBackTheSame) {
    const SavedTwice files;
    inChild([&] {
        files.answerSaveDialogs();
        return run({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [&](sDEObject* application) {
            const ShownExample example(application);
            sDEObject* document = example.document;
            const Window& window = example.window;
            sDEObject* tool = applicationMember(application, u"free_expression_tool");
            ASSERT_NE(tool, nullptr);
            DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, tool);
            DEObjectResultInfo active{nullptr};
            DEProcessMessage(document, DE_ID_GET_ACTIVE_TOOL, &active);
            ASSERT_EQ(active.object, tool);

            const QPoint at = example.points.c + QPoint(0, 120);
            const int steps = undoSteps(document);
            window.hover(at);
            const QImage before = window.frame();
            window.click(at);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr) << "the formula's editor takes the keyboard";
            QTest::keyClicks(editor, QStringLiteral("2+3"));
            DEProcessTasks(0);
            const QImage typed = window.frame();
            int shown = 0;
            for (int y = 0; y < typed.height(); ++y)
                for (int x = 0; x < typed.width(); ++x) shown += typed.pixel(x, y) != before.pixel(x, y);
            EXPECT_GT(shown, 10) << "the typed formula shows in the view";
            keepScreenshot(typed, "free-expression-typed");
            // Return goes on to the view, whose tool keeps the formula.
            QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
            DEProcessTasks(0);
            using Formulas = std::vector<std::pair<std::u16string, double>>;
            const Formulas kept{{u"<zkanchor index=0 facet=expr edit=1>2+3</zkanchor>", 5.0}};
            EXPECT_EQ(freeFormulas(document), kept);
            EXPECT_EQ(undoSteps(document), steps + 1);
            // The kept label reads as dark text whose lower left corner (the
            // label's reference point) is where the view was clicked, though
            // the view's lens zooms.
            const QImage keptFrame = window.frame();
            keepScreenshot(keptFrame, "free-expression-kept");
            QRect text;
            int darkest = 255;
            for (int y = 0; y < keptFrame.height(); ++y)
                for (int x = 0; x < keptFrame.width(); ++x)
                    if (keptFrame.pixel(x, y) != before.pixel(x, y)) {
                        text |= QRect(x, y, 1, 1);
                        darkest = std::min(darkest, qGray(keptFrame.pixel(x, y)));
                    }
            ASSERT_FALSE(text.isEmpty()) << "the kept formula shows in the view";
            EXPECT_NEAR(text.left(), at.x(), 4) << "text from " << text.left() << "," << text.top() << " to "
                                                << text.right() << "," << text.bottom();
            EXPECT_NEAR(text.bottom(), at.y(), 6) << "text from " << text.left() << "," << text.top() << " to "
                                                  << text.right() << "," << text.bottom();
            EXPECT_LT(darkest, 100) << "the text is not drawn see-through";

            files.saveReadBackAndSave(application, document, [&kept](sDEObject* readBack) {
                DEProcessTasks(0);
                EXPECT_EQ(freeFormulas(readBack), kept);
            });
            quit(application);
        });
    }, 0);
    const QByteArray bytes = files.sameBytes();
    EXPECT_TRUE(bytes.contains("<value>2+3</value>")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("<free_label>")) << bytes.toStdString();
}

}  // namespace

}  // namespace startup_test

// The geometry of the program's windows on a screen of the test's own, with
// and without a window manager (twm frames every top-level window with a
// title bar and borders): the settings keep each window's frame (its outer
// size and its corner), a start shows each window with the frame the
// settings hold, and a start ended at once leaves the settings as they were,
// however often it is repeated. Every dialog shows its whole frame, title bar
// included, on the screen, also where its stored place or the main window it
// is centred on reaches past the screen's edges.
#include <gtest/gtest.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/InterfaceIds.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QXmlStreamReader>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ProgramChild.h"
#include "ScreenReader.h"
#include "application.h"

namespace window_geometry_test {

namespace {

// Window rectangles by the name the settings give the window.
using Frames = std::map<std::string, QRect>;

// The dialogs that keep their geometry in the settings, opened from their
// menu items.
struct Dialog {
    const char16_t* item;
    const char* name;
};
const Dialog kKeptDialogs[] = {
    {u"edit_preferences_menu", "settings_dialog"},
    {u"file_new_template_menu", "template_selection_dialog"},
    {u"edit_toolbar_menu", "toolbar_configuration_dialog"},
    {u"document_insert_view_menu", "view_selection_dialog"},
};

// The palettes, by their View menu item, the name of their dock and their
// name in the settings.
struct Palette {
    const char16_t* item;
    const char* dock;
    const char* name;
};
const Palette kPalettes[] = {
    {u"view_style_palette_menu", "Styles", "style_box"},
    {u"view_view_palette_menu", "ViewPaletteDock", "view_palette"},
    {u"view_animation_palette_menu", "AnimationPaletteDock", "animation_palette"},
    {u"view_replay_construction_palette_menu", "ReplayConstructionPaletteDock", "replay_construction_palette"},
    {u"view_help_palette_menu", "HelpDock", "help_window"},
    {u"view_coordinates_palette_menu", "CoordinatesPaletteDock", "coordinates_palette"},
};

QString configFolder() { return apptest::userFolders().filePath(QStringLiteral("config-of-window-geometry")); }
QString settingsPath() { return configFolder() + QStringLiteral("/Orvel3D-2.1/settings.ovx"); }
QString framesPath() { return apptest::userFolders().filePath(QStringLiteral("frames-seen.txt")); }

// The x, y, width and height of each window the settings file stores
// ("app_settings/<window>/x" and so on: a settings element named by its id
// element inside the application's settings).
Frames savedGeometries() {
    Frames frames;
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly)) return frames;
    std::map<std::string, std::map<std::string, int>> values;
    std::vector<std::string> path;
    std::vector<std::string> ids;  // the id of each settings element open
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            path.push_back(xml.name().toString().toStdString());
            if (path.back() == "settings") ids.emplace_back();
        } else if (xml.isEndElement()) {
            if (path.back() == "settings") ids.pop_back();
            path.pop_back();
        } else if (xml.isCharacters() && !xml.isWhitespace() && !ids.empty()) {
            const std::string& key = path.back();
            if (key == "id")
                ids.back() = xml.text().toString().toStdString();
            else if (key == "x" || key == "y" || key == "width" || key == "height")
                values[ids.back()][key] = xml.text().toInt();
        }
    }
    for (auto& [window, v] : values)
        if (v.size() == 4) frames[window] = QRect(v["x"], v["y"], v["width"], v["height"]);
    return frames;
}

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// What a child saw, handed to the parent through a file.
void recordSeen(const std::string& name, const QRect& frame) {
    QFile file(framesPath());
    ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text));
    QTextStream(&file) << QString::fromStdString(name) << ' ' << frame.x() << ' ' << frame.y() << ' '
                       << frame.width() << ' ' << frame.height() << '\n';
}

Frames seenFrames() {
    Frames frames;
    QFile file(framesPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return frames;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() == 5)
            frames[fields[0].toStdString()] =
                QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].trimmed().toInt());
    }
    return frames;
}

using apptest::eventually;
using apptest::exposed;
using apptest::mainWindow;

const ovxtest::ScreenReader& reader() {
    static ovxtest::ScreenReader screen;
    return screen;
}

// The window's frame as the X server has it once it has stood still for a
// while: the window manager frames a window after it shows, and the program
// may place it again then.
QRect steadyFrame(QWidget* window) {
    QRect last;
    int still = 0;
    QDeadlineTimer bound(10000);
    while (still < 10 && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
        reader().sync();
        const QRect now = reader().frameArea(window->winId());
        still = now == last && !now.isEmpty() ? still + 1 : 0;
        last = now;
    }
    return last;
}

int activateItem(sDEObject* application, const char16_t* name) {
    DEMenuActivationInfo info{DEGetMemberByID(application, DEGetStringIndex(name, 0)), 0};
    return DEProcessMessage(application, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
}

// Opens the dialog from its menu item; once it is on the screen, its frame is
// read, recorded under the name and checked to lie on the screen whole, then
// it is closed with Escape.
void lookAtDialog(sDEObject* application, const char16_t* item, const std::string& name) {
    bool seen = false;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, name, &seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!exposed(modal)) return;
        poll->stop();
        poll->deleteLater();
        seen = true;
        const QRect frame = steadyFrame(modal);
        recordSeen(name, frame);
        EXPECT_TRUE(reader().screenRect().contains(frame))
            << name << ": the frame " << text(frame) << " reaches past the screen";
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    poll->start(20);
    activateItem(application, item);
    EXPECT_TRUE(seen) << name << ": no dialog showed";
    for (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr; modal = QApplication::activeModalWidget())
        modal->close();
}

// Ends the program with Ctrl+Q, a shortcut of the active window.
void quitWithKeys(QMainWindow* main) {
    main->activateWindow();
    apptest::waitUntilActive(main);
    EXPECT_TRUE(main->isActiveWindow());
    QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier);
}

// In the child: the main window and the palettes shown at the start are
// read once they stand still, each kept dialog opened and read, then the
// program ended with Ctrl+Q.
void lookAtWindowsThenQuit(sDEObject* application) {
    QMainWindow* main = mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(eventually([main] { return exposed(main) && main->isActiveWindow(); }));
    recordSeen("application_window", steadyFrame(main));
    for (const Palette& palette : kPalettes) {
        auto* dock = main->findChild<QDockWidget*>(QString::fromLatin1(palette.dock));
        if (dock != nullptr && dock->isFloating() && dock->isVisible()) {
            ASSERT_TRUE(eventually([dock] { return exposed(dock); }));
            recordSeen(palette.name, steadyFrame(dock));
        }
    }
    for (const Dialog& dialog : kKeptDialogs) lookAtDialog(application, dialog.item, dialog.name);
    quitWithKeys(main);
}

// The first start: every palette shown from the View menu (so that later
// starts show it), then as any start.
void showPalettesThenQuit(sDEObject* application) {
    QMainWindow* main = mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(eventually([main] { return exposed(main) && main->isActiveWindow(); }));
    for (const Palette& palette : kPalettes) {
        auto* dock = main->findChild<QDockWidget*>(QString::fromLatin1(palette.dock));
        ASSERT_NE(dock, nullptr) << palette.dock;
        if (!dock->isVisible()) activateItem(application, palette.item);
        EXPECT_TRUE(eventually([dock] { return dock->isFloating() && exposed(dock); })) << palette.dock;
    }
    lookAtWindowsThenQuit(application);
}

// The running test's check results so far.
const ::testing::TestResult& results() {
    return *::testing::UnitTest::GetInstance()->current_test_info()->result();
}

// In a child: its own failures (those after the first `from` results) on
// its standard error, for the parent; true when there were any.
bool reportOwnFailures(int from) {
    bool failed = false;
    for (int i = from; i < results().total_part_count(); ++i) {
        const ::testing::TestPartResult& part = results().GetTestPartResult(i);
        if (!part.failed()) continue;
        failed = true;
        std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                     part.message());
    }
    std::fflush(nullptr);
    return failed;
}

class WindowGeometry : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        apptest::prepareProgramEnvironment(apptest::OpenGL::Software, apptest::Platform::Xcb);
    }

    // Starts the program on an example in a child process with the user
    // settings of this test; the child's windows are read and the program
    // ended there (the hook ends it). Answers what the child saw. The child
    // fails on its own failed checks only, not on the test's earlier ones.
    static Frames startAndQuit(const std::function<void(sDEObject*)>& inLoop) {
        QFile::remove(framesPath());
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(
            {
                const int before = results().total_part_count();
                setenv("XDG_CONFIG_HOME", qPrintable(configFolder()), 1);
                const int code = apptest::runProgram(
                    {QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [inLoop](sDEObject* application) {
                        inLoop(application);
                        QTimer::singleShot(20000, [] {
                            ADD_FAILURE() << "the program did not end";
                            QCoreApplication::exit(3);
                        });
                    });
                std::_Exit(reportOwnFailures(before) ? 100 : code);
            },
            ::testing::ExitedWithCode(0), "");
        return seenFrames();
    }

    // Runs the steps on a screen of the test's own with a window manager,
    // then on one without, each time from the settings of a first start.
    static void onScreensWithAndWithoutWindowManager(const std::function<void()>& steps) {
        for (const bool windowManager : {true, false}) {
            SCOPED_TRACE(windowManager ? "with a window manager" : "without a window manager");
            ovxtest::VirtualScreen screen(windowManager);
            ASSERT_TRUE(screen.ready());
            QDir(configFolder()).removeRecursively();
            QDir().mkpath(configFolder());
            steps();
        }
    }
};

// Start, look, quit, four times (the first start with every palette shown
// from the View menu): each window shows with the frame the settings held,
// the settings then hold the frame it showed, and nothing changes from one
// start to the next.
TEST_F(WindowGeometry, StartAndQuitKeepEveryFrame) {
    onScreensWithAndWithoutWindowManager([] {
        Frames stored;
        for (int start = 1; start <= 4; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            const Frames seen = startAndQuit(start == 1 ? showPalettesThenQuit : lookAtWindowsThenQuit);
            const Frames saved = savedGeometries();
            std::vector<std::string> kept{"application_window"};
            for (const Palette& palette : kPalettes) kept.push_back(palette.name);
            for (const Dialog& dialog : kKeptDialogs) kept.push_back(dialog.name);
            for (const std::string& name : kept) {
                const auto shown = seen.find(name);
                const auto after = saved.find(name);
                ASSERT_NE(shown, seen.end()) << name << " was not seen";
                ASSERT_NE(after, saved.end()) << name << " is not in the settings";
                EXPECT_EQ(text(after->second), text(shown->second)) << name << ": saved other than shown";
                if (start == 1) continue;
                EXPECT_EQ(text(shown->second), text(stored[name])) << name << ": shown other than stored";
                EXPECT_EQ(text(after->second), text(stored[name])) << name << ": the saved geometry changed";
            }
            stored = saved;
        }
    });
}

// Sets an int of the application's settings.
void setSetting(sDEObject* application, const std::u16string& key, int value) {
    DESettingsIntValueInfo info{key.c_str(), value};
    EXPECT_EQ(DEProcessMessage(application, DE_ID_SET_SETTINGS_INT_VALUE, &info), 1);
}

// In the child: the kept dialogs stored at places reaching past the screen's
// edges, the main window moved up and left past them; each dialog then
// opened from its menu shows its whole frame on the screen (lookAtDialog
// checks it), those centred on the main window too.
void openDialogsNearTheEdges(sDEObject* application) {
    QMainWindow* main = mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(eventually([main] { return exposed(main) && main->isActiveWindow(); }));
    const struct {
        const char16_t* name;
        QPoint corner;
    } places[] = {
        {u"settings_dialog", {-60, -80}},
        {u"template_selection_dialog", {1250, 1000}},
        {u"view_selection_dialog", {-30, -500}},
    };
    for (const auto& place : places) {
        const std::u16string prefix = u"app_settings/" + std::u16string(place.name);
        setSetting(application, prefix + u"/x", place.corner.x());
        setSetting(application, prefix + u"/y", place.corner.y());
        setSetting(application, prefix + u"/width", 400);
        setSetting(application, prefix + u"/height", 300);
        setSetting(application, prefix + u"/state", 1);
    }
    steadyFrame(main);
    main->move(-250, -150);
    const QRect mainFrame = steadyFrame(main);
    EXPECT_LT(mainFrame.top(), 0) << text(mainFrame);
    EXPECT_LT(mainFrame.left(), 0) << text(mainFrame);
    for (const Dialog& dialog : kKeptDialogs) lookAtDialog(application, dialog.item, dialog.name);
    lookAtDialog(application, u"help_about_menu", "about");
    lookAtDialog(application, u"file_open_menu", "open");
    quitWithKeys(main);
}

TEST_F(WindowGeometry, DialogsShowTheirWholeFrame) {
    onScreensWithAndWithoutWindowManager([] {
        const Frames seen = startAndQuit(openDialogsNearTheEdges);
        EXPECT_EQ(seen.size(), std::size(kKeptDialogs) + 2);
    });
}

}  // namespace

}  // namespace window_geometry_test

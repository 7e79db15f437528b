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
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QOpenGLWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

#include "AppUtils.h"
#include "Startup.h"
#include "application.h"

namespace {

QTemporaryDir& userFolders() {
    static QTemporaryDir dir;
    return dir;
}

class Program : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(userFolders().isValid());
        QDir(userFolders().path()).mkpath(QStringLiteral("config"));
        QDir(userFolders().path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(userFolders().filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                                  QFileDevice::ExeOwner);
        setenv("XDG_CONFIG_HOME", qPrintable(userFolders().filePath(QStringLiteral("config"))), 1);
        setenv("XDG_RUNTIME_DIR", qPrintable(userFolders().filePath(QStringLiteral("run"))), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        // A rendering area needs a real display; the suite runs in a virtual one.
        setenv("QT_QPA_PLATFORM", getenv("DISPLAY") != nullptr ? "xcb" : "offscreen", 1);
    }
    void TearDown() override {
        app::setStartedHook({});
        app::setMessageBoxRunner({});
        app::setFileDialogRunner({});
    }
    // Runs the program with the arguments; the hook runs once its event loop
    // turns. Answers the exit code.
    int run(QStringList arguments, std::function<void(sDEObject*)> inLoop) {
        app::setStartedHook([inLoop](sDEObject* application) {
            QTimer::singleShot(0, [inLoop, application] { inLoop(application); });
        });
        arguments.prepend(QStringLiteral("Orvel3D"));
        std::vector<QByteArray> bytes;
        for (const QString& a : arguments) bytes.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& b : bytes) argv.push_back(b.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(bytes.size());
        return app::runProgram(argc, argv.data());
    }
    // A child's failures reach the parent only through its standard error.
    static void reportFailuresOnStderr() {
        const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        for (int i = 0; i < result->total_part_count(); ++i) {
            const ::testing::TestPartResult& part = result->GetTestPartResult(i);
            if (part.failed())
                std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                             part.message());
        }
    }
    // The program runs once per process: each scenario runs in a child of
    // its own, which ends with the program's exit code, or 100 when a check
    // failed there.
    static void inChild(const std::function<int()>& scenario, int expected) {
        GTEST_FLAG_SET(death_test_style, "fast");  // nothing runs in the parent but gtest
        EXPECT_EXIT(
            {
                const int code = scenario();
                reportFailuresOnStderr();
                std::fflush(nullptr);
                std::_Exit(::testing::Test::HasFailure() ? 100 : code);
            },
            ::testing::ExitedWithCode(expected), "");
    }
    // Runs the program in a child with the arguments, runs the checks once
    // its loop turns, then closes it; the child must end normally.
    void runAndQuit(const QStringList& arguments, void (*checks)(sDEObject*)) {
        inChild([&] {
        bool ran = false;
        const int code = run(arguments, [&](sDEObject* application) {
            ran = true;
            checks(application);
            quit(application);
        });
        EXPECT_TRUE(ran);
        return code;
        }, 0);
    }
    // Closes the program as its close box would, answering No to a save question.
    static void quit(sDEObject* application) {
        app::setMessageBoxRunner([](const DEMessageBoxDialogInfo&) { return 4u; });
        DEProcessMessage(application, DE_ID_CLOSE_APPLICATION, nullptr);
        QCoreApplication::quit();
    }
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

// What the example's window shows and how the mouse reaches it.
struct Window {
    QOpenGLWidget* area = nullptr;

    Window() {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* gl = qobject_cast<QOpenGLWidget*>(widget); gl != nullptr && gl->isVisible()) area = gl;
    }
    // Waits until the window has taken its final size (it is shown, then
    // maximised, and a loaded machine may take a while) and has been drawn
    // at it, so that pixels found in a frame are where the mouse will go.
    void settle() const {
        QSize last;
        for (int stable = 0, i = 0; stable < 5 && i < 300; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            usleep(20000);
            stable = area->size() == last ? stable + 1 : 0;
            last = area->size();
        }
        frame();
        QCoreApplication::processEvents();
        DEProcessTasks(1000);
    }
    // The program's window becomes the active one (the areas take input only
    // there) and settles; false when it never becomes active.
    bool activate() const {
        for (int i = 0; i < 500 && !area->isActiveWindow(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            usleep(10000);
        }
        if (!area->isActiveWindow()) return false;
        settle();
        return true;
    }
    QImage frame() const {
        area->update();
        QCoreApplication::processEvents();
        return area->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QMouseEvent event(type, QPointF(at), QPointF(area->mapToGlobal(at)), button, held, modifiers);
        QApplication::sendEvent(area, &event);
        QCoreApplication::processEvents();
        DEProcessTasks(1000);
    }
    // A press, moves in steps far enough to start a drag, and the release.
    void drag(QPoint from, QPoint to, Qt::MouseButton button) const {
        mouse(QEvent::MouseButtonPress, from, button, button);
        for (int step = 1; step <= 8; ++step)
            mouse(QEvent::MouseMove, from + (to - from) * step / 8, Qt::NoButton, button);
        mouse(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }
    void hover(QPoint at) const { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    // A press and a release at the same place.
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        mouse(QEvent::MouseButtonPress, at, button, button, modifiers);
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
    }
    void key(int key, const QString& text = QString()) const {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(area, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(area, &release);
        QCoreApplication::processEvents();
        DEProcessTasks(1000);
    }
};

bool isPointRed(QRgb c) { return qRed(c) > 120 && qGreen(c) < 60 && qBlue(c) < 60; }

// The centres of the red blobs (the points) of a frame, found by flooding.
std::vector<QPoint> redBlobs(const QImage& image) {
    std::vector<QPoint> centres;
    std::vector<char> seen(static_cast<size_t>(image.width()) * image.height(), 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (seen[y * image.width() + x] || !isPointRed(image.pixel(x, y))) continue;
            std::vector<QPoint> stack{QPoint(x, y)};
            seen[y * image.width() + x] = 1;
            long sx = 0, sy = 0, n = 0;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                sx += p.x(), sy += p.y(), ++n;
                for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (!image.rect().contains(q) || seen[q.y() * image.width() + q.x()] || !isPointRed(image.pixel(q)))
                        continue;
                    seen[q.y() * image.width() + q.x()] = 1;
                    stack.push_back(q);
                }
            }
            if (n >= 20) centres.emplace_back(static_cast<int>(sx / n), static_cast<int>(sy / n));
        }
    return centres;
}

std::vector<sDEObject*> membersOfClass(sDEObject* owner, int classId) {
    std::vector<sDEObject*> members;
    DEObjectEnumerator collect{
        [](void* user, void* item) { static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item)); },
        &members};
    DEGetMembersMatchingClass(owner, classId, &collect);
    return members;
}

std::array<double, 3> position(sDEObject* point) {
    std::array<double, 3> xyz{NAN, NAN, NAN};
    DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz.data());
    return xyz;
}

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

bool near(const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]) < 1e-9;
}

sDEObject* hovered(sDEObject* document) {
    sDEObject* found = nullptr;
    DEObjectEnumerator first{[](void* user, void* item) {
                                 auto** slot = static_cast<sDEObject**>(user);
                                 if (*slot == nullptr) *slot = static_cast<sDEObject*>(item);
                             },
                             &found};
    DEDocumentSetInfo info{0, 0, nullptr, &first};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET, &info);
    return found;
}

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
        const std::vector<sDEObject*> lines = membersOfClass(document, DE_ID_LINE3);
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

// Pulse frames as the screen shows them: while a hovered or selected object
// pulses, the view redraws only the rectangle the animated objects can
// cover, over the frame kept from before, and puts only that rectangle on
// the screen. Right after each such frame was shown, before any other event,
// the screen must show the frame the view kept, and that frame must be the
// whole frame the view draws a few milliseconds later, up to the pulse's
// own growth at the animated objects' outlines (or, where objects pulse in
// colour and pattern too, up to the looks whole frames over a pulse's
// period show).
#include <gtest/gtest.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <QApplication>
#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BadFiles.h"
#include "ProgramChild.h"
#include "ScreenReader.h"

namespace pulse_frames_test {

namespace {

using apptest::ExamplePoints;
using apptest::hovered;
using apptest::isLineGreen;
using apptest::ShownExample;
using apptest::Window;

// What one pulse frame put on the screen, read right after it was shown:
// the screen's pixels of the view, the frame the view kept (the pulse frame
// itself) and a whole frame drawn right after it.
struct PulseShot {
    QImage screen;
    QImage kept;
    QImage full;
    QRect rect;  // where the pulse frame drew (the screen is read around it)
    QRegion covered;  // the view's part other windows of the program lie over
};

// The part of the view other shown windows of the program (palettes left
// floating) lie over, with room for the window manager's frames, in view
// pixels.
QRegion coveredByOtherWindows(QWidget* area) {
    QRegion covered;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != area->window() && top->isVisible())
            covered |= QRect(area->mapFromGlobal(top->frameGeometry().topLeft()), top->frameGeometry().size())
                           .adjusted(-30, -30, 30, 30);
    return covered;
}

// The image with the region painted black.
QImage withoutRegion(QImage image, const QRegion& region) {
    QPainter painter(&image);
    for (const QRect& rect : region) painter.fillRect(rect, Qt::black);
    return image;
}

// The view's frames, asked by name (the view's class lives in the interface
// module).
QImage keptFrame(QWidget* area) {
    QImage image;
    QMetaObject::invokeMethod(area, "keptFrame", Qt::DirectConnection, Q_RETURN_ARG(QImage, image));
    return image;
}
QImage wholeFrame(QWidget* area) {
    QImage image;
    QMetaObject::invokeMethod(area, "grabFramebuffer", Qt::DirectConnection, Q_RETURN_ARG(QImage, image));
    return image;
}
int counter(QWidget* area, const char* name) { return area->property(name).toInt(); }

// The native window the view shows its frames in: the input-transparent
// child window of the view's top-level window.
QWindow* surfaceOf(QWidget* area) {
    QWindow* top = area->window()->windowHandle();
    for (QWindow* window : QGuiApplication::allWindows())
        if (window != top && (window->flags() & Qt::WindowTransparentForInput) && window->parent() != nullptr)
            for (QWindow* up = window->parent(); up != nullptr; up = up->parent())
                if (up == top) return window;
    return nullptr;
}

// Makes every request the program sent the X server (its drawing through
// GLX included) reach it, and answers once the server has handled them.
void flushProgram() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr && x11->display() != nullptr) XSync(x11->display(), 0);
}

// Takes a shot of each pulse frame the view shows: the surface's frame
// requests are handled here, and the shot is taken right after a request
// that drew a pulse frame and put it on the screen, with no event between.
class PulseCatcher : public QObject {
public:
    explicit PulseCatcher(QWidget* area) : area_(area), surface_(surfaceOf(area)) {
        EXPECT_NE(surface_, nullptr);
        if (surface_ != nullptr) surface_->installEventFilter(this);
    }
    ~PulseCatcher() override {
        if (surface_ != nullptr) surface_->removeEventFilter(this);
    }
    PulseCatcher(const PulseCatcher&) = delete;
    PulseCatcher& operator=(const PulseCatcher&) = delete;

    // Runs events until `count` pulse frames were shown (or ten seconds
    // passed); answers their shots, taken with `take`.
    std::vector<PulseShot> shots(int count, std::function<PulseShot()> take = {}) {
        take_ = take ? std::move(take) : [this] { return standardShot(); };
        shots_.clear();
        wanted_ = count;
        QDeadlineTimer bound(10000);
        while (static_cast<int>(shots_.size()) < count && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        wanted_ = 0;
        return shots_;
    }

    // The kept frame, a whole frame drawn right after it (the screen still
    // shows the pulse frame: a whole frame drawn so reaches it only with the
    // next frame), and the screen around the pulse rectangle.
    PulseShot standardShot() const {
        PulseShot shot;
        shot.rect = area_->property("pulseRect").toRect();
        shot.kept = keptFrame(area_);
        shot.full = wholeFrame(area_);
        shot.screen = readScreen(shot.rect.adjusted(-4, -4, 4, 4) & area_->rect());
        shot.covered = coveredByOtherWindows(area_);
        return shot;
    }
    // What the screen shows of that part of the view now.
    QImage readScreen(const QRect& part) const {
        flushProgram();
        reader_.sync();
        return reader_.read(part.translated(reader_.widgetArea(area_).topLeft()));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest || wanted_ <= static_cast<int>(shots_.size())) return false;
        const int pulses = counter(area_, "pulseFrames"), shown = counter(area_, "shownFrames");
        watched->event(event);
        if (counter(area_, "pulseFrames") == pulses + 1 && counter(area_, "shownFrames") == shown + 1)
            shots_.push_back(take_());
        return true;
    }

private:
    QWidget* area_;
    QWindow* surface_;
    ovxtest::ScreenReader reader_;
    std::function<PulseShot()> take_;
    std::vector<PulseShot> shots_;
    int wanted_ = 0;
};

// Whether the colours are alike (each channel within the tolerance).
bool alike(QRgb a, QRgb b, int tolerance = 24) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Whether some pixel of the image within `reach` pixels of `at` matches.
bool matchNear(const QImage& image, QPoint at, const std::function<bool(QRgb)>& matches, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && matches(image.pixel(p))) return true;
        }
    return false;
}
// Whether a pixel within `reach` pixels of `at` has a like colour: the
// looser tolerance takes a shaded edge a pixel further in or out.
bool colourNear(const QImage& image, QPoint at, QRgb colour, int reach) {
    return matchNear(image, at, [colour](QRgb c) { return alike(c, colour, 40); }, reach);
}

// The pixels where two frames of an object pulsing at nearly the same phase
// differ by more than an outline grown or shrunk by up to two pixels
// explains: a pixel of one whose colour no pixel of the other shows within
// two pixels of it, either way. A pass left out, an object missed or drawn
// over, or a rectangle too small for the pulse leaves such pixels.
std::vector<QPoint> unexplained(const QImage& one, const QImage& other) {
    std::vector<QPoint> found;
    if (one.size() != other.size()) return {QPoint(-1, -1)};
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QPoint p(x, y);
            const QRgb a = one.pixel(p), b = other.pixel(p);
            if (alike(a, b)) continue;
            if (!colourNear(other, p, a, 2) || !colourNear(one, p, b, 2)) found.push_back(p);
        }
    return found;
}

// Whole frames drawn over a pulse's period (half a second), a frame every
// 40 ms: the looks an animated object takes.
std::vector<QImage> pulsePhases(QWidget* area) {
    std::vector<QImage> phases;
    for (int i = 0; i < 13; ++i) {
        phases.push_back(wholeFrame(area));
        QEventLoop pause;
        QTimer::singleShot(40, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return phases;
}

// The pixels of the frame whose colour no whole frame of the phases shows
// within two pixels of them: an object that pulses in size, colour and pattern
// explains any of its looks, but not a pass left out or an object missed
// or drawn over.
std::vector<QPoint> unlikeEveryPhase(const QImage& frame, const std::vector<QImage>& phases) {
    std::vector<QPoint> found;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QPoint p(x, y);
            const QRgb colour = frame.pixel(p);
            const bool seen = std::any_of(phases.begin(), phases.end(), [&](const QImage& phase) {
                return phase.size() == frame.size() &&
                       matchNear(phase, p, [colour](QRgb c) { return alike(c, colour); }, 2);
            });
            if (!seen) found.push_back(p);
        }
    return found;
}

// Keeps the shot's pictures when OVX_SCREEN_SHOTS names a folder.
void keep(const PulseShot& shot, const QString& name) {
    const char* folder = getenv("OVX_SCREEN_SHOTS");
    if (folder == nullptr) return;
    const QDir dir(QString::fromLocal8Bit(folder));
    shot.screen.save(dir.filePath(name + QStringLiteral("-screen.png")));
    shot.kept.save(dir.filePath(name + QStringLiteral("-kept.png")));
    shot.full.save(dir.filePath(name + QStringLiteral("-full.png")));
}

// The first few pixels with their colours in both frames.
std::string describe(const std::vector<QPoint>& pixels, const QImage& one, const QImage& other) {
    std::string text = std::to_string(pixels.size()) + " pixels";
    const auto colour = [](const QImage& image, QPoint p) {
        if (!image.rect().contains(p)) return std::string("-");
        return QColor(image.pixel(p)).name().toStdString();
    };
    for (size_t i = 0; i < pixels.size() && i < 5; ++i)
        text += " (" + std::to_string(pixels[i].x()) + "," + std::to_string(pixels[i].y()) + " " +
                colour(one, pixels[i]) + "/" + colour(other, pixels[i]) + ")";
    return text;
}

// The pixels a comparison of a pulse frame with whole frames lets pass: a
// shaded edge the pulse moves now and then leaves one or two. A pass left
// out, an object missed or a highlight lost leaves hundreds.
constexpr size_t kStrayPixels = 8;

// Each shot: the screen shows the pulse frame the view kept, and that
// frame is the whole frame drawn right after it, up to outlines moved by
// two pixels; with phases, up to whatever looks the whole frames of the
// phases show (objects pulsing in colour and pattern as well as in size).
void expectPulsesShownWhole(const std::vector<PulseShot>& shots, int wanted, const char* what,
                            const std::vector<QImage>& phases = {}) {
    ASSERT_EQ(static_cast<int>(shots.size()), wanted) << what << ": too few pulse frames shown";
    for (size_t i = 0; i < shots.size(); ++i) {
        const PulseShot& shot = shots[i];
        keep(shot, QString::fromLatin1(what) + QString::number(i));
        ASSERT_FALSE(shot.kept.isNull());
        const QRect shown = shot.rect.adjusted(-4, -4, 4, 4) & shot.kept.rect();
        const QRegion covered = shot.covered.translated(-shown.topLeft());
        EXPECT_EQ(ovxtest::differingShare(withoutRegion(shot.screen, covered),
                                          withoutRegion(shot.kept.copy(shown), covered), 2),
                  0.0)
            << what << ": the screen does not show the pulse frame, shot " << i;
        std::vector<QImage> looks = phases;
        looks.push_back(shot.full);
        const std::vector<QPoint> wrong =
            phases.empty() ? unexplained(shot.kept, shot.full) : unlikeEveryPhase(shot.kept, looks);
        EXPECT_LE(wrong.size(), kStrayPixels)
            << what << ": the pulse frame differs from a whole frame, shot " << i << ": "
            << describe(wrong, shot.kept, shot.full) << " in a pulse rectangle at " << shot.rect.x() << ","
            << shot.rect.y() << " " << shot.rect.width() << "x" << shot.rect.height();
    }
}

// Runs the program on the document in a child process, on a screen of the
// test's own under a window manager; the checks run once its loop turns,
// then it is closed and must end normally.
void onScreen(const QString& document, const std::function<void(sDEObject*)>& checks) {
    ovxtest::VirtualScreen screen(true);
    ASSERT_TRUE(screen.ready());
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(apptest::runChecksAndClose({document}, checks), ::testing::ExitedWithCode(0), "");
}

// The example: points A and B on a line, and C.
QString example() { return QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx"); }

class PulseFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() { apptest::prepareProgramEnvironment(apptest::OpenGL::Software, apptest::Platform::Xcb); }
    void TearDown() override { app::setStartedHook({}); }
};

// The line's pixels over the pulsing point (line pixels of the whole frame
// in the pulse rectangle with the point's red within three pixels) that the
// pulse frame shows otherwise (no line pixel within one pixel); `over`
// counts the line's pixels there.
std::vector<QPoint> lineLostOverThePoint(const PulseShot& shot, int* over) {
    std::vector<QPoint> lost;
    const QRect rect = shot.rect & shot.full.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QPoint p(x, y);
            if (!isLineGreen(shot.full.pixel(p)) || !matchNear(shot.full, p, ovxtest::isPointRed, 3)) continue;
            ++*over;
            if (!matchNear(shot.kept, p, isLineGreen, 1)) lost.push_back(p);
        }
    return lost;
}

// A hovered point pulses in pulse frames that the screen shows as the view
// kept them and that match a whole frame: C alone, and A with the line
// through it, whose pixels over the point stay the line's.
TEST_F(PulseFrames, AHoveredPointIsShownAsAWholeFrameShowsIt) {
    onScreen(example(), [](sDEObject* application) {
        const ShownExample example(application);
        const Window& window = example.window;
        const ExamplePoints& p = example.points;
        PulseCatcher catcher(window.area);
        window.rest(p.c);
        ASSERT_NE(hovered(example.document), nullptr);
        expectPulsesShownWhole(catcher.shots(5), 5, "point-c");

        window.rest(p.a);
        ASSERT_NE(hovered(example.document), nullptr);
        const std::vector<PulseShot> shots = catcher.shots(5);
        expectPulsesShownWhole(shots, 5, "point-a");
        for (const PulseShot& shot : shots) {
            int over = 0;
            EXPECT_EQ(lineLostOverThePoint(shot, &over), std::vector<QPoint>{}) << "the line in front of A";
            EXPECT_GT(over, 0) << "no line over A in the whole frame";
        }
    });
}

// A document of the example's page, view and camera with these objects.
QString figure(const apptest::BadFiles& files, const char* name, const QByteArray& objects) {
    QFile file(example());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    // The example's own objects begin with its first labelled point.
    text.truncate(text.indexOf("  <point3>\n    <id>%1</id>"));
    return files.write(name, text + objects + "</document>\n");
}

// Free points of a figure: the point, then the relation that places it.
QByteArray freePoint(int id, const char* at) {
    return QByteArray("  <point3>\n    <id>%") + QByteArray::number(id) +
           "</id>\n  </point3>\n  <free_point_in_space3>\n    <id>%" + QByteArray::number(id + 1) +
           "</id>\n    <position>" + at + "</position>\n    <out_point>%" + QByteArray::number(id) +
           "</out_point>\n  </free_point_in_space3>\n";
}

// The first object of that class the pointer highlights among the places
// (each rested on in turn); null when none does. The pointer stays there.
sDEObject* restOnA(const Window& window, sDEObject* document, int classId, const std::vector<QPoint>& places) {
    for (QPoint at : places) {
        window.rest(at);
        sDEObject* object = hovered(document);
        if (object != nullptr && DEIsClassA(DEGetClass(object), classId) > 0) return object;
    }
    return nullptr;
}

// Places between two points of the frame, from the middle outwards.
std::vector<QPoint> placesBetween(QPoint from, QPoint to) {
    std::vector<QPoint> places;
    for (int step : {0, 1, -1, 2, -2, 3, -3}) places.push_back((from + to) / 2 + (to - from) * step / 10);
    return places;
}

// A figure's window once ready, and where its points are shown.
struct ShownFigure {
    explicit ShownFigure(sDEObject* application) : document(app::applicationOf(application)->activeDocument()) {
        apptest::waitUntilReady(window);
        blobs = ovxtest::redBlobs(window.frame());
    }
    // Where the point at that place in space is shown: the red blob that
    // highlights it; (-1, -1) when none does.
    QPoint place(const std::array<double, 3>& xyz) const {
        for (QPoint blob : blobs) {
            window.hover(blob);
            sDEObject* point = hovered(document);
            if (point != nullptr && apptest::near(apptest::position(point), xyz)) return blob;
        }
        return {-1, -1};
    }
    // Rests on the object of that class between the two points; null when
    // it is not found there.
    sDEObject* restBetween(int classId, const std::array<double, 3>& from, const std::array<double, 3>& to) const {
        return restOnA(window, document, classId, placesBetween(place(from), place(to)));
    }
    sDEObject* document;
    const Window window;
    std::vector<QPoint> blobs;
};

// An object of the figure made by a construction from the inputs: the
// object, then the relation that makes it.
QByteArray construction(int id, const char* objectClass, const char* relation, const char* inputs, const char* output) {
    const QByteArray object = QByteArray::number(id), made = QByteArray::number(id + 1);
    return QByteArray("  <") + objectClass + ">\n    <id>%" + object + "</id>\n  </" + objectClass + ">\n  <" +
           relation + ">\n    <id>%" + made + "</id>\n    <in_points>" + inputs + "</in_points>\n    <" + output +
           ">%" + object + "</" + output + ">\n  </" + relation + ">\n";
}

// Runs the program on the figure, rests on its object of that class between
// the two points, and compares five pulse frames with the screen and with
// whole frames over a pulse's period.
void expectHoveredPulsesWhole(const QString& document, int classId, std::array<double, 3> from,
                              std::array<double, 3> to, const char* what) {
    onScreen(document, [=](sDEObject* application) {
        const ShownFigure shown(application);
        PulseCatcher catcher(shown.window.area);
        ASSERT_NE(shown.restBetween(classId, from, to), nullptr);
        const std::vector<QImage> phases = pulsePhases(shown.window.area);
        expectPulsesShownWhole(catcher.shots(5), 5, what, phases);
    });
}

// A plane over a segment: the part of the segment behind the plane keeps
// its hidden-part look in the pulse frames of the hovered plane (rested on
// between two of its corners, away from the segment).
TEST_F(PulseFrames, AHoveredPlaneShowsTheSegmentBehindItAsAWholeFrameDoes) {
    const apptest::BadFiles files;
    const QByteArray objects = freePoint(1, "(-3,-3,0,1)") + freePoint(3, "(3,-3,0,1)") + freePoint(5, "(-3,3,0,1)") +
                               freePoint(7, "(-2,1,-3,1)") + freePoint(9, "(2,-1,-3,1)") +
                               construction(11, "plane3", "plane_by_three_points3", "%1 %3 %5", "out_plane") +
                               construction(13, "subline3", "segment_by_two_points3", "%7 %9", "out_subline");
    expectHoveredPulsesWhole(figure(files, "plane-over-segment.ovx", objects), DE_ID_PLANE3, {-3, -3, 0}, {3, -3, 0},
                             "plane");
}

// A segment along an edge of a box: the hovered segment keeps its highlight
// in the pulse frames, in front of the box's edge as in a whole frame.
TEST_F(PulseFrames, AHoveredSegmentOnAnEdgeOfABoxShowsAsAWholeFrameShowsIt) {
    const apptest::BadFiles files;
    const QByteArray objects = freePoint(1, "(-2,-2,0,1)") + freePoint(3, "(2,2,2,1)") + freePoint(5, "(2,-2,0,1)") +
                               freePoint(7, "(2,2,0,1)") +
                               construction(11, "polynet3", "box_by_two_points3", "%1 %3", "out_polynet") +
                               construction(13, "subline3", "segment_by_two_points3", "%5 %7", "out_subline");
    expectHoveredPulsesWhole(figure(files, "segment-on-box.ovx", objects), DE_ID_SUBLINE3, {2, -2, 0}, {2, 2, 0},
                             "segment");
}

// The tooltip's box: the bounding box of the tooltip's colour in the frame
// (empty without one).
QRect tooltipBox(const QImage& frame) {
    QRect box;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) == qRgb(0xFF, 0xFF, 0xE1)) box |= QRect(x, y, 1, 1);
    return box;
}

// The tooltip over a hovered point stays on the screen while the point
// pulses: read after each pulse frame over a second, its box shows the same
// pixels as in a whole frame every time.
TEST_F(PulseFrames, TheTooltipOverAHoveredPointStaysOnTheScreen) {
    onScreen(example(), [](sDEObject* application) {
        const ShownExample example(application);
        const Window& window = example.window;
        window.rest(example.points.c);
        ASSERT_EQ(hovered(example.document), example.points.pointC);
        const QImage whole = wholeFrame(window.area);
        const QRect box = tooltipBox(whole).adjusted(-1, -1, 1, 1);  // with its border
        ASSERT_GT(box.width(), 3 * box.height()) << "no tooltip over C";
        PulseCatcher catcher(window.area);
        bool reached = false;
        const std::vector<PulseShot> shots = catcher.shots(25, [&catcher, &window, &box, &reached] {
            PulseShot shot;
            shot.rect = window.area->property("pulseRect").toRect();
            reached = reached || shot.rect.intersects(box.adjusted(-4, -4, 4, 4));
            shot.screen = catcher.readScreen(box);
            return shot;
        });
        ASSERT_EQ(shots.size(), 25u);
        EXPECT_TRUE(reached) << "no pulse frame reached the tooltip";
        for (size_t i = 0; i < shots.size(); ++i)
            EXPECT_EQ(ovxtest::differingShare(shots[i].screen, whole.copy(box), 2), 0.0)
                << "the tooltip on the screen after pulse frame " << i;
    });
}

int setSize(sDEObject* document, int set) {
    DEDocumentSetInfo size{set, 0, nullptr, nullptr};
    return DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET_SIZE, &size);
}

// A new point flashes for less than half a second while the view pulses
// (the pointer on another point), and the pulse goes on after: the point
// made by the line tool's first click leaves the set of flashing objects in
// time.
TEST_F(PulseFrames, ANewPointsFlashEndsInTimeWhilePulseFramesRun) {
    onScreen(example(), [](sDEObject* application) {
        const ShownExample example(application);
        const Window& window = example.window;
        const QPoint c = example.points.c, empty = c + QPoint(0, 120);
        DEProcessMessage(application, DE_ID_ACTIVATE_TOOL,
                         apptest::applicationMember(application, u"line_by_two_points3_tool"));
        PulseCatcher catcher(window.area);
        window.rest(c);  // C hovered pulses
        ASSERT_EQ(catcher.shots(3).size(), 3u) << "no pulse before the click";
        const int drawn = counter(window.area, "drawnFrames");
        window.click(empty);
        ASSERT_GT(setSize(example.document, 4), 0) << "the new point does not flash";
        window.hover(c);
        // The flash starts with the first frame drawn after the click.
        ASSERT_TRUE(apptest::eventually([&] { return counter(window.area, "drawnFrames") > drawn; }, 5000));
        QElapsedTimer flash;
        flash.start();
        EXPECT_TRUE(apptest::eventually([&] { return setSize(example.document, 4) == 0; }, 5000));
        EXPECT_LE(flash.elapsed(), 500) << "the flash lasted " << flash.elapsed() << " ms";
        ASSERT_NE(hovered(example.document), nullptr);
        EXPECT_EQ(catcher.shots(5).size(), 5u) << "the pulse stopped after the flash";
    });
}

}  // namespace

}  // namespace pulse_frames_test

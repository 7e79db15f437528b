// The program's own look of a new figure, read from the screen: in the
// shipped view, with the shipped styles, a plane shows a light sheet, a
// triangle and a box their faces and a cone its lit side; a click inside the
// plane, the triangle or the box gives it to the tool that takes one.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

#include "AppUtils.h"
#include "MainApplication.h"
#include "ProgramChild.h"
#include "DocumentMembers.h"
#include "RedBlobs.h"
#include "RelationOutput.h"
#include "ViewPlaces.h"
#include "ScreenReader.h"
#include "Startup.h"
#include "application.h"

namespace shippedlook_test {

namespace {

// The program run in a child process of its own (it runs once per process),
// its checks made once its event loop turns.
class ShippedLook : public ::testing::Test {
protected:
    static void SetUpTestSuite() { apptest::prepareProgramEnvironment(); }
    void TearDown() override { app::setStartedHook({}); }

    static void runAndQuit(void (*checks)(sDEObject*)) {
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(apptest::runChecksAndClose({}, checks), ::testing::ExitedWithCode(0), "");
    }
};

// The rendering area of the program's window: what it shows and how the
// mouse reaches it.
struct Window {
    QWidget* area = nullptr;

    Window() {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->inherits("deqt::DocumentRenderingArea") && widget->isVisible()) area = widget;
    }
    void pump(int rounds) const {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            DEProcessTasks(0);
            usleep(20000);
        }
    }
    // The window active, at its final size and drawn at it.
    bool activate() const {
        apptest::waitUntilActive(area);
        if (!area->isActiveWindow()) return false;
        apptest::waitForSteadySize(area, [this] { pump(1); });
        return true;
    }
    // The area's pixels as the X server shows them, once they hold still.
    QImage frame() const {
        const ovxtest::ScreenReader reader;
        EXPECT_TRUE(reader.valid());
        area->update();
        QImage last;
        for (int i = 0; i < 100; ++i) {
            pump(3);
            reader.sync();
            QImage shown = reader.readWidget(area).convertToFormat(QImage::Format_RGB32);
            if (!shown.isNull() && !ovxtest::singleColour(shown) && shown == last) return shown;
            last = shown;
        }
        return last;
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) const {
        QMouseEvent event(type, QPointF(at), QPointF(area->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
        QCoreApplication::processEvents();
        DEProcessTasks(0);
    }
    void hover(QPoint at) const { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void click(QPoint at) const {
        hover(at);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(area->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &press);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
};

// Keeps a picture under the name when OVX_SCREENSHOT_DIR names a folder.
void keepScreenshot(const QImage& image, const char* name) {
    const char* folder = std::getenv("OVX_SCREENSHOT_DIR");
    if (folder != nullptr) image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + ".png");
}


// The surface colour of the shipped styles, lit: blue well above red and green.
bool isSurfaceBlue(QRgb c) { return qBlue(c) > qRed(c) + 30 && qBlue(c) > qGreen(c) + 30; }

using ovxtest::redBlobs;

using Place = std::array<double, 3>;

// The figure built in the new document, with no style of its own.
struct Figure {
    sDEObject* markers[2] = {nullptr, nullptr};
    sDEObject* plane = nullptr;
    sDEObject* triangle = nullptr;
    sDEObject* box = nullptr;
    sDEObject* cone = nullptr;
};

// A free point; the points the figure is built on are hidden.
sDEObject* freePoint(sDEObject* document, const Place& at, bool shown = false) {
    const double place[4] = {at[0], at[1], at[2], 1};
    sDEObject* point = DECreateObject(DE_ID_POINT3, document, nullptr);
    if (!shown) DESetObjectStateBits(point, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY);
    sDEObject* relation = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, document, const_cast<double*>(place));
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    return point;
}

using ovxtest::relationOutput;

// The two marker points (left and right, apart in height too) by which the
// view's pixels are found.
const Place kMarkers[2] = {{-2.1, 2.1, 1.8}, {2.1, -2.1, 1.8}};
const Place kTriangle[3] = {{-2.1, -0.6, 0}, {-0.9, -0.6, 0}, {-1.5, 0.6, 0}};
const Place kBox[2] = {{0.6, 0.9, -0.6}, {1.8, 2.1, 0.6}};
const Place kConeBase[3] = {{-0.3, -1.8, -1.2}, {0.9, -1.8, -1.2}, {0.3, -1.2, -1.2}};
const Place kConeApex = {0.3, -1.8, 0.6};
constexpr double kPlaneHeight = -2.4;

Figure buildFigure(sDEObject* document) {
    Figure f;
    for (int i = 0; i < 2; ++i) f.markers[i] = freePoint(document, kMarkers[i], true);
    auto points = [&](const Place* at, int n) {
        std::vector<sDEObject*> made;
        for (int i = 0; i < n; ++i) made.push_back(freePoint(document, at[i]));
        return made;
    };
    const Place inPlane[3] = {{-2.7, -2.7, kPlaneHeight}, {2.7, -2.7, kPlaneHeight}, {-2.7, 2.7, kPlaneHeight}};
    f.plane = relationOutput(document, DE_ID_PLANE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, points(inPlane, 3)}},
                             DE_ID_OUT_PLANE, DE_ID_PLANE3);
    f.triangle = relationOutput(document, DE_ID_TRIANGLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, points(kTriangle, 3)}},
                                DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    f.box = relationOutput(document, DE_ID_BOX_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, points(kBox, 2)}}, DE_ID_OUT_POLYNET,
                           DE_ID_POLYNET3);
    sDEObject* base = relationOutput(document, DE_ID_CIRCLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, points(kConeBase, 3)}},
                                     DE_ID_OUT_CONIC, DE_ID_CONIC3);
    f.cone = relationOutput(document, DE_ID_CONE_BY_CONIC_AND_POINT3,
                            {{DE_ID_IN_POINT, points(&kConeApex, 1)}, {DE_ID_IN_CONIC, {base}}}, DE_ID_OUT_QUADRIC,
                            DE_ID_QUADRIC3);
    DEAssignIDToMembers(document);
    DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEProcessTasks(0);
    return f;
}

using apptest::hovered;

// Where the view shows places: the view's rotation and lens give each place
// its position across the view; the view's box on the screen is found from
// the markers' red blobs.
struct ViewMap {
    sDEObject* view = nullptr;
    double left = 0, top = 0, width = 0, height = 0;

    // The place across the view: (0, 0) its upper left, (1, 1) its lower right.
    std::array<double, 2> across(const Place& place) const {
        const std::array<double, 2> share = ovxtest::viewShare(view, place);
        return {share[0] + 0.5, 0.5 - share[1]};
    }
    QPoint at(const Place& place) const {
        const std::array<double, 2> a = across(place);
        return QPoint(static_cast<int>(std::lround(left + a[0] * width)), static_cast<int>(std::lround(top + a[1] * height)));
    }
    // The markers' blobs are those over which the pointer finds them.
    bool find(sDEObject* document, const Figure& figure, const Window& window, const QImage& frame) {
        const std::vector<sDEObject*> views = ovxtest::membersOf(document, DE_ID_GVIEW3);
        if (views.size() != 1) return false;
        view = views[0];
        QPoint blob[2];
        int found = 0;
        for (QPoint p : redBlobs(frame)) {
            window.hover(p);
            for (int i = 0; i < 2; ++i)
                if (hovered(document) == figure.markers[i]) blob[i] = p, ++found;
        }
        if (found != 2) return false;
        const std::array<double, 2> a = across(kMarkers[0]), b = across(kMarkers[1]);
        width = (blob[1].x() - blob[0].x()) / (b[0] - a[0]);
        height = (blob[1].y() - blob[0].y()) / (b[1] - a[1]);
        left = blob[0].x() - a[0] * width;
        top = blob[0].y() - a[1] * height;
        return width > 100 && height > 100;
    }
};

Place mean(const Place* places, int n) {
    Place m{0, 0, 0};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) m[k] += places[i][k] / n;
    return m;
}

// Pixels of the square of that radius around a place that pass the test.
int counted(const QImage& frame, QPoint centre, int radius, bool (*test)(QRgb)) {
    int count = 0;
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
            if (frame.valid(x, y) && test(frame.pixel(x, y))) ++count;
    return count;
}

int brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

void lookAtANewFigure(sDEObject* application) {
    sDEObject* document = app::applicationOf(application)->activeDocument();
    ASSERT_NE(document, nullptr);
    const Window window;
    ASSERT_NE(window.area, nullptr);
    ASSERT_TRUE(window.activate());
    const Figure figure = buildFigure(document);
    for (sDEObject* made : {figure.plane, figure.triangle, figure.box, figure.cone}) {
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(DECheckObjectStateBits(made, DE_STATE_DEFINED, DE_STATE_DEFINED), 1);
        EXPECT_EQ(DEGetAttributeSize(made, DE_ID_SURFACE_STYLE), 0);  // the kind's default style
    }
    const QImage frame = window.frame();
    keepScreenshot(frame, "shipped-look");
    ViewMap map;
    ASSERT_TRUE(map.find(document, figure, window, frame));

    // The triangle and the box's top face show their faces in the surface
    // colour.
    const Place triangleMiddle = mean(kTriangle, 3);
    EXPECT_EQ(counted(frame, map.at(triangleMiddle), 3, isSurfaceBlue), 49);
    const Place boxTop = {(kBox[0][0] + kBox[1][0]) / 2, (kBox[0][1] + kBox[1][1]) / 2, kBox[1][2]};
    EXPECT_EQ(counted(frame, map.at(boxTop), 3, isSurfaceBlue), 49);

    // The plane is a light sheet: a scatter of its colour over the paper.
    const Place onPlane = {1.8, -2.1, kPlaneHeight};
    const int sheet = counted(frame, map.at(onPlane), 20, isSurfaceBlue);
    EXPECT_GT(sheet, 10);
    EXPECT_LT(sheet, 41 * 41 / 2);

    // The cone's side, lit: its shades differ across it.
    int darkest = 3 * 255, brightest = 0, lit = 0;
    const QPoint apex = map.at(kConeApex), foot = map.at(mean(kConeBase, 2));
    for (int step = -12; step <= 12; ++step) {
        const QPoint across = (apex + foot) / 2 + QPoint(step * 3, 0);
        const QRgb c = frame.pixel(across);
        if (!isSurfaceBlue(c)) continue;
        ++lit;
        darkest = std::min(darkest, brightness(c));
        brightest = std::max(brightest, brightness(c));
    }
    EXPECT_GT(lit, 8);
    EXPECT_GT(brightest - darkest, 60) << darkest << " to " << brightest;

    // Clicks inside: a point on the plane, the triangle's area, the box's volume.
    const auto take = [&](const char16_t* tool) {
        sDEObject* member = DEGetMemberByID(application, DEGetStringIndex(tool, 0));
        ASSERT_NE(member, nullptr);
        DEProcessMessage(application, DE_ID_ACTIVATE_TOOL, member);
    };
    const auto madeOn = [&](int classId, int attribute) -> sDEObject* {
        const std::vector<sDEObject*> made = ovxtest::membersOf(document, classId);
        return made.empty() ? nullptr : DEGetAttributeElement(made.back(), attribute, 0);
    };
    take(u"point_tool");
    window.click(map.at(onPlane));
    EXPECT_EQ(madeOn(DE_ID_FREE_POINT_ON_PLANE3, DE_ID_IN_PLANE), figure.plane);
    take(u"area_of_object3_tool");
    window.click(map.at(triangleMiddle));
    EXPECT_EQ(madeOn(DE_ID_AREA_OF_OBJECT3, DE_ID_IN_OBJECT), figure.triangle);
    take(u"volume_of_object3_tool");
    window.click(map.at(boxTop));
    EXPECT_EQ(madeOn(DE_ID_VOLUME_OF_OBJECT3, DE_ID_IN_OBJECT), figure.box);
}

TEST_F(ShippedLook, ANewPlaneTriangleBoxAndConeShowTheirSurfacesAndAClickInsideTakesThem) {
    runAndQuit(lookAtANewFigure);
}

}  // namespace

}  // namespace shippedlook_test

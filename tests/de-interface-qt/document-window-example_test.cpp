// The document window with the real modules (base, geometry, interface) on
// the shipped example: the rendering area shows its points and its line where
// the 3D view projects them, and a drag with the pointer tool, pressed, held
// and moved as a user would, moves a free point and the line through it.
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEViews.h>
#include <ovxmk/MKLinear.h>

#include <QImage>
#include <QMouseEvent>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ExampleWindowFixture.h"

namespace {

using Vector3 = std::array<double, 3>;

std::vector<sDEObject*> membersOf(sDEObject* document, int classId) {
    std::vector<sDEObject*> members;
    DEObjectEnumerator collect{
        [](void* user, void* item) {
            static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
        },
        &members};
    DEGetMembersMatchingClass(document, classId, &collect);
    return members;
}

Vector3 coordinates(sDEObject* point) {
    Vector3 xyz{NAN, NAN, NAN};
    EXPECT_EQ(DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz.data()), 1);
    return xyz;
}

double distance(const Vector3& a, const Vector3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Whether a colour is far from another one.
bool differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60;
}

class DocumentWindowExample : public ovxtest::ExampleWindowTest {
protected:
    void SetUp() override {
        ExampleWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);

        // The pointer tool is the active tool.
        sDEObject* arrow = DECreateObject(DE_ID_ARROW_TOOL, document, nullptr);
        ASSERT_NE(arrow, nullptr);
        ASSERT_GE(DEProcessMessage(document, DE_ID_NOTIFY_TOOL_ACTIVATED, arrow), 0);

        window->resize(900, 900);
        window->show();
        area = window->area();
        area->activateWindow();
        for (int i = 0; i < 200 && !area->isActiveWindow(); ++i) ovxtest::pump(10);
        ASSERT_TRUE(area->isActiveWindow());
        area->setFocus(Qt::MouseFocusReason);
        ovxtest::pump(100);
        // The area keeps its final size and is drawn at it before any place
        // is computed or pointed at.
        waitForStableArea();
        area->grabFramebuffer();
        ovxtest::pump(50);

        for (sDEObject* point : membersOf(document, DE_ID_POINT3)) {
            if (DECheckObjectStateBits(point, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY)) continue;
            points.push_back(point);
        }
        std::vector<sDEObject*> lines = membersOf(document, DE_ID_LINE3);
        ASSERT_EQ(lines.size(), 1u);
        line = lines.front();
        std::vector<sDEObject*> views = membersOf(document, DE_ID_GVIEW3);
        ASSERT_EQ(views.size(), 1u);
        view = views.front();
    }
    // The point of the first three coordinates with the given values.
    sDEObject* pointAt(const Vector3& place) {
        for (sDEObject* point : points)
            if (distance(coordinates(point), place) < 1e-9) return point;
        return nullptr;
    }

    // Where the view shows a place of space, in area pixels: the view's
    // rotation, then its lens, then the view's size in centimetres stretched
    // over its box.
    QPointF projected(const Vector3& place) {
        DEGView3Info info{};
        EXPECT_EQ(DEProcessMessage(view, DE_ID_GET_GVIEW3_INFO, &info), 1);
        const double p[4] = {place[0], place[1], place[2], 1};
        double turned[4], seen[4];
        for (int row = 0; row < 4; ++row) {
            turned[row] = 0;
            for (int k = 0; k < 4; ++k) turned[row] += info.projectionMatrix[4 * k + row] * p[k];
        }
        for (int row = 0; row < 4; ++row) {
            seen[row] = 0;
            for (int k = 0; k < 4; ++k) seen[row] += info.lensMatrix[4 * k + row] * turned[k];
        }
        // The lens answers centimetres of the view.
        const double x = seen[0] / seen[3] / info.view.values.width;
        const double y = seen[1] / seen[3] / info.view.values.height;
        const QRect box = area->objectRect(view);
        return QPointF(box.x() + (x + 0.5) * box.width(), box.y() + (0.5 - y) * box.height());
    }

    // How many pixels of a square of the frame around a place are not the
    // colour of the view's paper.
    static int marked(const QImage& frame, QPointF at, int radius, QRgb paper) {
        int count = 0;
        const QPoint centre = at.toPoint();
        for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
            for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
                if (frame.valid(x, y) && differs(frame.pixel(x, y), paper)) ++count;
        return count;
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(area->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
    }

    // The unit direction of the line (its first three kernel coordinates).
    Vector3 direction() {
        sMKLine3* handle = nullptr;
        EXPECT_EQ(DEProcessMessage(line, DE_ID_GET_MK_HANDLE, &handle), 1);
        double c[6] = {0, 0, 0, 0, 0, 0};
        DEMathKernelFunction<decltype(&::MKGetLineDoubleCoordinates3)>(
            DEGetMathKernelInstance(), MK_SLOT_MKGetLineDoubleCoordinates3)(handle, c);
        const double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        return {c[0] / n, c[1] / n, c[2] / n};
    }
    bool lineRunsAlong(const Vector3& from, const Vector3& to) {
        const Vector3 u = direction();
        const double n = distance(from, to);
        const double dot =
            (u[0] * (to[0] - from[0]) + u[1] * (to[1] - from[1]) + u[2] * (to[2] - from[2])) / n;
        return std::fabs(std::fabs(dot) - 1) < 1e-9;
    }

    deqt::DocumentRenderingArea* area = nullptr;
    std::vector<sDEObject*> points;
    sDEObject* line = nullptr;
    sDEObject* view = nullptr;
};

TEST_F(DocumentWindowExample, ShowsThePointsAndTheLineWhereTheViewProjectsThem) {
    ASSERT_EQ(points.size(), 3u);
    const QImage frame = area->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    const QRect box = area->objectRect(view);
    ASSERT_TRUE(box.isValid());
    // The view's paper shows at a corner away from the figure.
    const QRgb paper = frame.pixel(box.x() + 8, box.y() + box.height() - 8);
    EXPECT_EQ(qRed(paper), 255);
    EXPECT_EQ(qGreen(paper), 255);
    EXPECT_EQ(qBlue(paper), 255);

    const Vector3 a{-2, 2, 0}, b{2, -2, 1}, c{1, 2, 2};
    for (const Vector3& place : {a, b, c}) {
        const QPointF at = projected(place);
        ASSERT_TRUE(box.contains(at.toPoint())) << at.x() << ", " << at.y();
        EXPECT_GT(marked(frame, at, 2, paper), 12) << at.x() << ", " << at.y();
    }
    // The line passes between A and B and beyond, not between A and C.
    const Vector3 middleAB{0, 0, 0.5}, beyondB{3, -3, 1.25}, middleAC{-0.5, 2, 1};
    EXPECT_GT(marked(frame, projected(middleAB), 1, paper), 0);
    EXPECT_GT(marked(frame, projected(beyondB), 1, paper), 0);
    EXPECT_EQ(marked(frame, projected(middleAC), 1, paper), 0);
}

TEST_F(DocumentWindowExample, APressHeldThenMovedDragsAFreePointAndTheLineFollows) {
    const Vector3 a{-2, 2, 0}, b{2, -2, 1};
    sDEObject* pointA = pointAt(a);
    sDEObject* pointB = pointAt(b);
    ASSERT_NE(pointA, nullptr);
    ASSERT_NE(pointB, nullptr);
    ASSERT_TRUE(lineRunsAlong(a, b));
    const QImage before = area->grabFramebuffer();

    const QPoint from = projected(a).toPoint();
    const QPoint to = from + QPoint(60, 40);
    mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    ovxtest::pump(900);  // held past the press-and-hold delay: the drag starts
    for (int step = 1; step <= 4; ++step) {
        mouse(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
        ovxtest::pump(20);
    }
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ovxtest::pump(100);
    DEProcessTasks(0);
    ovxtest::pump(100);

    const Vector3 movedA = coordinates(pointA);
    EXPECT_GT(distance(movedA, a), 0.5);
    EXPECT_LT(distance(coordinates(pointB), b), 1e-12);
    // The line still joins A and B, so its direction changed with A.
    EXPECT_TRUE(lineRunsAlong(movedA, b));
    EXPECT_FALSE(lineRunsAlong(a, b));
    // A is now shown near the release point, and the frame changed. The
    // move is a change of the document.
    EXPECT_LT(QLineF(projected(movedA), QPointF(to)).length(), 6.0);
    const QImage after = area->grabFramebuffer();
    EXPECT_NE(before, after);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
}

}  // namespace

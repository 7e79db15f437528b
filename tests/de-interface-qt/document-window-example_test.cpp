// The document window with the real modules (base, geometry, interface) on
// the shipped example: the rendering area shows its points and its line where
// the 3D view projects them, and a drag with the pointer tool, pressed, held
// and moved as a user would, moves a free point and the line through it.
#include "ExampleWindow.h"

namespace document_window_example_test {

namespace {

using namespace ovxtest;

class DocumentWindowExample : public ovxtest::ExampleWindowTest {
protected:
    void SetUp() override {
        open("points-and-line.ovx");
        if (HasFatalFailure()) return;
        for (sDEObject* point : membersOf(document, DE_ID_POINT3)) {
            if (DECheckObjectStateBits(point, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY)) continue;
            points.push_back(point);
        }
        std::vector<sDEObject*> lines = membersOf(document, DE_ID_LINE3);
        ASSERT_EQ(lines.size(), 1u);
        line = lines.front();
    }

    // The point of the first three coordinates with the given values.
    sDEObject* pointAt(const Vector3& place) {
        for (sDEObject* point : points)
            if (distance(coordinates(point), place) < 1e-9) return point;
        return nullptr;
    }

    bool lineRunsAlong(const Vector3& from, const Vector3& to) { return ovxtest::lineRunsAlong(line, from, to); }

    std::vector<sDEObject*> points;
    sDEObject* line = nullptr;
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
    pressHoldAndDrag(area, from, to);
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

}  // namespace document_window_example_test

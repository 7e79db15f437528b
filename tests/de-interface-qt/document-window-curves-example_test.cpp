// The document window with the real modules on the shipped example of
// vectors and arcs: the rendering area shows the vector's arrow up to its
// tip, the arc with its two ends, and each object's label beside it.
#include <ovxbase/DELabels.h>

#include <utility>
#include <vector>

#include "ExampleWindow.h"

namespace document_window_curves_example_test {

namespace {

using namespace ovxtest;

class CurvesExampleWindow : public ovxtest::ExampleWindowTest {
protected:
    void SetUp() override { open("vectors-and-arcs.ovx"); }
};

TEST_F(CurvesExampleWindow, ShowsTheArrowsTipTheArcsEndsAndTheLabelsBesideTheirObjects) {
    const QImage frame = area->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    const QRect box = area->objectRect(view);
    const QRgb paper = paperOf(frame);
    EXPECT_EQ(paper & 0xFFFFFF, 0xFFFFFFu);

    // The vector from (-3, 1, 0) by (2, 1.5, 0) up to its tip; the arc from
    // (0.5, 0.5, 0) through (2, 2, 0) to (3.5, 0.5, 0), drawn where it runs,
    // not inside its circle.
    const Vector3 tip{-1, 2.5, 0}, halfway{-2, 1.75, 0}, arcStart{0.5, 0.5, 0}, arcEnd{3.5, 0.5, 0},
        arcTop{2, 2, 0}, inside{2, 1, 0};
    for (const Vector3& place : {tip, halfway, arcStart, arcEnd, arcTop}) {
        const QPointF at = projected(place);
        ASSERT_TRUE(box.contains(at.toPoint())) << at.x() << ", " << at.y();
        EXPECT_GT(marked(frame, at, 2, paper), 6) << place[0] << ", " << place[1];
    }
    EXPECT_EQ(marked(frame, projected(inside), 2, paper), 0);
    // The arc's ends are drawn as points: more is marked there than on the
    // arc between them.
    EXPECT_GT(marked(frame, projected(arcStart), 4, paper), marked(frame, projected(arcTop), 4, paper));

    // Every label's text beside its object: hiding the labels clears the
    // paper there and leaves the objects as they were.
    std::vector<std::pair<sDEObject*, QPointF>> labels;
    for (int labelClass :
         {DE_ID_LABEL_OF_POINT3, DE_ID_LABEL_OF_SUBLINE3, DE_ID_LABEL_OF_VECTOR3, DE_ID_LABEL_OF_SUBCONIC3}) {
        for (sDEObject* relation : membersOf(document, labelClass)) {
            labels.emplace_back(DEGetAttributeElement(relation, DE_ID_OUT_LABEL, 0), labelPlace(relation));
            ASSERT_TRUE(box.contains(labels.back().second.toPoint())) << labelClass;
        }
    }
    for (const auto& [label, at] : labels)
        DESetObjectStateBits(label, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY);
    area->update();
    ovxtest::pump(50);
    const QImage bare = area->grabFramebuffer();
    for (const auto& [label, at] : labels)
        EXPECT_GT(changed(frame, bare, at, 16), 8) << DEGetID(label) << " at " << at.x() << ", " << at.y();
    for (const Vector3& place : {tip, arcStart, arcEnd})
        EXPECT_EQ(changed(frame, bare, projected(place), 2), 0);
    EXPECT_EQ(labels.size(), 6u);
}

}  // namespace

}  // namespace document_window_curves_example_test

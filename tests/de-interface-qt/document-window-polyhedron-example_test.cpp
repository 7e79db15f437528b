// The document window with the real modules on the shipped example of a
// polyhedron: the rendering area shows the cube's faces, and its label beside
// the edge it is kept on.
#include <QImage>
#include <vector>

#include "ExampleWindow.h"

namespace document_window_polyhedron_example_test {

namespace {

using namespace ovxtest;

class PolyhedronExampleWindow : public ovxtest::ExampleWindowTest {
protected:
    void SetUp() override { open("polyhedron.ovx"); }
};

TEST_F(PolyhedronExampleWindow, ShowsTheCubesFacesAndItsLabelBesideAnEdge) {
    const QImage frame = area->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    const QRect box = area->objectRect(view);
    const QRgb paper = paperOf(frame);
    EXPECT_EQ(paper & 0xFFFFFF, 0xFFFFFFu);

    // The cube of side 5 hangs from its face at z = 0, its vertices on the
    // axes. Its faces are painted in the surface colour (blue over red and
    // green) where the view sees them through the middle of the face at
    // z = 0 and of a side face; beside the cube is paper.
    std::vector<sDEObject*> nets = membersOf(document, DE_ID_POLYNET3);
    ASSERT_EQ(nets.size(), 1u);
    const Vector3 top{0, 0, 0}, side{1.7677669529663684, -1.7677669529663684, -2.5}, beside{7, 0, -2.5};
    for (const Vector3& place : {top, side}) {
        const QPointF at = projected(place);
        ASSERT_TRUE(box.contains(at.toPoint())) << at.x() << ", " << at.y();
        EXPECT_EQ(marked(frame, at, 3, paper), 49) << place[0] << ", " << place[1] << ", " << place[2];
        const QRgb face = frame.pixel(at.toPoint());
        EXPECT_GT(qBlue(face), qRed(face) + 40) << std::hex << face;
        EXPECT_GT(qBlue(face), qGreen(face) + 40) << std::hex << face;
    }
    EXPECT_EQ(marked(frame, projected(beside), 3, paper), 0);

    // The label sits on its edge: hiding it clears the paper beside the edge
    // (its text lies up to a glyph away from the place) and leaves the faces
    // as they were.
    std::vector<sDEObject*> relations = membersOf(document, DE_ID_LABEL_OF_POLYNET3);
    ASSERT_EQ(relations.size(), 1u);
    DELabelAnchorInfo anchor{};
    ASSERT_EQ(DEProcessMessage(relations[0], DE_ID_GET_LABEL_ANCHOR, &anchor), 1);
    EXPECT_NEAR(anchor.z, 0.0, 1e-9);  // on an edge of the face at z = 0
    const QPointF at = labelPlace(relations[0]);
    ASSERT_TRUE(box.contains(at.toPoint()));
    sDEObject* label = DEGetAttributeElement(relations[0], DE_ID_OUT_LABEL, 0);
    DESetObjectStateBits(label, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY);
    area->update();
    ovxtest::pump(50);
    const QImage bare = area->grabFramebuffer();
    EXPECT_GT(changed(frame, bare, at, 28), 8) << at.x() << ", " << at.y();
    EXPECT_EQ(changed(frame, bare, projected(side), 3), 0);
}

}  // namespace

}  // namespace document_window_polyhedron_example_test

// The labels of planes, regions, quadrics and polyhedra: where each is
// anchored, how a drag moves it, what follows the object, and what it keeps
// in a document.
#include <gtest/gtest.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <string>
#include <vector>

#include "Geometry3Fixture.h"

namespace surfacelabels_test {

namespace {

using g3test::Geometry3Test;
using g3test::near;
using ovxtest::u16;
using ovxtest::u8;

using Place = std::vector<double>;

class SurfaceLabels : public Geometry3Test {
protected:
    void TearDown() override {
        for (sMKPoint3* h : handles) MK(mk, MKDestroyPoint3)(h);
        Geometry3Test::TearDown();
    }
    sMKPoint3* kernelPoint(const Place& p) {
        sMKPoint3* h = MK(mk, MKCreatePoint3)();
        const double c[4] = {p[0], p[1], p[2], 1};
        MK(mk, MKSetPointDoubleCoordinates3)(c, h);
        handles.push_back(h);
        return h;
    }

    sDEObject* labelOf(sDEObject* object) {
        sDEObject* relation = make(DEProcessMessage(object, DE_ID_GET_LABEL_RELATION_CLASS, nullptr));
        sDEObject* label = make(DE_ID_GLABEL);
        DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &object);
        DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label);
        return relation;
    }
    std::vector<double> anchor(sDEObject* relation) {
        DELabelAnchorInfo a{};
        if (DEProcessMessage(relation, DE_ID_GET_LABEL_ANCHOR, &a) != 1) return {};
        return {a.x, a.y, a.z};
    }

    // A triangle region through three points.
    sDEObject* triangle(const Place& a, const Place& b, const Place& c, sDEObject* region = nullptr) {
        if (region == nullptr) region = make(DE_ID_SUBPLANE3);
        DESubplane3Info info{};
        DEProcessMessage(region, DE_ID_GET_SUBPLANE3_INFO, &info);
        int symbol[2];
        info.type = MK(mk, MKGetTriangleByThreePoints3)(kernelPoint(a), kernelPoint(b), kernelPoint(c),
                                                        info.plane, info.subset, symbol);
        EXPECT_EQ(info.type, DE_SUBPLANE3_TRIANGLE);
        DEProcessMessage(region, DE_ID_SET_SUBPLANE3_INFO, &info);
        de::setDefined(region, true);
        return region;
    }

    std::vector<sMKPoint3*> handles;
};

// The surface clipping box of the document keeps a whole plane's label in
// view.
TEST_F(SurfaceLabels, APlaneLabelDraggedOutOfTheBoxComesBack) {
    const std::string xml =
        "<transfo3><id>default_surface_clipping_transfo3</id>"
        "<value>((0.1,0,0,0),(0,0.1,0,0),(0,0,0.1,0),(0,0,0,1))</value></transfo3>";
    sDETreeRep* tree = DEParseTreeRepFromString(xml.data(), static_cast<int>(xml.size()));
    ASSERT_NE(DEParseObject(tree, figure, nullptr), nullptr);
    DEDestroyTreeRep(tree);
    sDEObject* ground = plane(0, 0, 1, 0);
    sDEObject* label = labelOf(ground);
    EXPECT_EQ(drag(label, {3, 4, 5}, {0, 0, -1}), 1);
    EXPECT_TRUE(near(anchor(label), {3, 4, 0}));
    EXPECT_EQ(drag(label, {30, 4, 5}, {0, 0, -1}), 1);
    const std::vector<double> kept = anchor(label);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_NEAR(kept[0], 10, 1e-6);
    EXPECT_NEAR(kept[2], 0, 1e-9);
    // The two anchors of a plane label, whatever the plane is.
    const std::string saved = savedElements(label);
    EXPECT_NE(saved.find("label_anchor="), std::string::npos);
    EXPECT_NE(saved.find("label_poly_anchor="), std::string::npos);
}

TEST_F(SurfaceLabels, ATriangleLabelFollowsAMovedVertex) {
    sDEObject* region = triangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    sDEObject* label = labelOf(region);
    EXPECT_EQ(drag(label, {1, 1, 5}, {0, 0, -1}), 1);
    EXPECT_TRUE(near(anchor(label), {1, 1, 0}));
    // Twice as large: the label keeps its place relative to the vertices.
    triangle({0, 0, 0}, {8, 0, 0}, {0, 8, 0}, region);
    DEProcessMessage(label, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(near(anchor(label), {2, 2, 0}));
    // A drag beyond the triangle stops at its border.
    EXPECT_EQ(drag(label, {20, 1, 5}, {0, 0, -1}), 1);
    const std::vector<double> border = anchor(label);
    ASSERT_EQ(border.size(), 3u);
    EXPECT_NEAR(border[0] + border[1], 8, 1e-6);
}

TEST_F(SurfaceLabels, ARayAlongThePlaneStillMovesTheLabel) {
    sDEObject* ground = plane(0, 0, 1, 0);
    sDEObject* label = labelOf(ground);
    ASSERT_EQ(drag(label, {0, 0, 5}, {0, 0, -1}), 1);
    ASSERT_TRUE(near(anchor(label), {0, 0, 0}));
    // A ray parallel to the plane, above it, running along y at x = 3.
    EXPECT_EQ(drag(label, {3, -10, 1}, {0, 1, 0}), 1);
    const std::vector<double> moved = anchor(label);
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_NEAR(moved[0], 3, 1e-6);
    EXPECT_NEAR(moved[2], 0, 1e-9);
}

TEST_F(SurfaceLabels, AQuadricLabelSitsOnTheSurfaceAndKeepsOneAnchor) {
    sDEObject* ball = make(DE_ID_QUADRIC3);
    DEQuadric3Info info{};
    DEProcessMessage(ball, DE_ID_GET_QUADRIC3_INFO, &info);
    sMKReal* r = MK(mk, MKCreateReal)();
    MK(mk, MKSetRealDoubleValue)(2.0, r);
    ASSERT_GT(MK(mk, MKGetSphereByCenterAndRadius3)(kernelPoint({0, 0, 0}), r, info.quadric), 0);
    MK(mk, MKDestroyReal)(r);
    de::setDefined(ball, true);
    sDEObject* label = labelOf(ball);
    EXPECT_EQ(drag(label, {0, 0, 10}, {0, 0, -1}), 1);
    EXPECT_TRUE(near(anchor(label), {0, 0, 2}));
    // A ray passing beside the sphere takes the outline's nearest point.
    EXPECT_EQ(drag(label, {5, 5, 10}, {0, 0, -1}), 1);
    const std::vector<double> beside = anchor(label);
    ASSERT_EQ(beside.size(), 3u);
    EXPECT_TRUE(near(beside, {std::sqrt(2.0), std::sqrt(2.0), 0}));
    const std::string saved = savedElements(label);
    EXPECT_EQ(saved.find("label_anchor="), 0u);
    EXPECT_EQ(saved.find(';'), saved.size() - 1);
    sDEObject* reloaded = labelOf(ball);
    EXPECT_EQ(parseValue(reloaded, u16(saved.substr(13, saved.size() - 14)), DE_ID_LABEL_ANCHOR), 1);
    DEProcessMessage(reloaded, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(near(anchor(reloaded), beside));
}

TEST_F(SurfaceLabels, APolyhedronLabelSitsOnAnEdgeAndFallsBackToTheFirst) {
    sDEObject* cube = make(DE_ID_POLYNET3);
    DEPolynet3Info info{};
    DEProcessMessage(cube, DE_ID_GET_POLYNET3_INFO, &info);
    const int symbol = 2;
    ASSERT_GE(MK(mk, MKGetReferencePolyhedron3)(&symbol, info.net), 1);
    de::setDefined(cube, true);
    sDEObject* label = labelOf(cube);
    // Reading the edge: blanks allowed, a missing part answers -1 and keeps
    // what was read.
    EXPECT_EQ(parseValue(label, u"( 2 , 3 )", DE_ID_POSITION), 1);
    EXPECT_NE(savedElements(label).find("position=(2,3);"), std::string::npos);
    EXPECT_EQ(parseValue(label, u"(4,5", DE_ID_POSITION), -1);
    EXPECT_NE(savedElements(label).find("position=(4,5);"), std::string::npos);
    EXPECT_EQ(parseValue(label, u"(6,2147483648)", DE_ID_POSITION), -1);
    EXPECT_NE(savedElements(label).find("position=(6,5);"), std::string::npos);
    // An edge the net lacks: edge 0 of face 0.
    EXPECT_EQ(parseValue(label, u"(2147483647,-5)", DE_ID_POSITION), 1);
    EXPECT_GE(DEProcessMessage(label, DE_ID_OPERATE, nullptr), 0);
    sMKPoint3* a = kernelPoint({0, 0, 0});
    sMKPoint3* b = kernelPoint({0, 0, 0});
    ASSERT_GT(MK(mk, MKGetNetEdgeVertices3)(info.net, 0, 0, a, b), 0);
    const std::vector<double> at = anchor(label);
    ASSERT_EQ(at.size(), 3u);
    sMKLine3* edge = MK(mk, MKCreateLine3)();
    MK(mk, MKGetLineByTwoPoints3)(a, b, edge);
    EXPECT_EQ(MK(mk, MKIsPointOnLine3)(kernelPoint(at), edge), 1);
    MK(mk, MKDestroyLine3)(edge);

    // A drag picks the edge under the ray and the place on it; the document
    // keeps both.
    double p[4], q[4];
    MK(mk, MKGetPointDoubleCoordinates3)(a, p);
    MK(mk, MKGetPointDoubleCoordinates3)(b, q);
    const Place middle = {(p[0] / p[3] + q[0] / q[3]) / 2, (p[1] / p[3] + q[1] / q[3]) / 2,
                          (p[2] / p[3] + q[2] / q[3]) / 2};
    const Place outward = {middle[0] * 10, middle[1] * 10, middle[2] * 10};
    const double n = std::sqrt(outward[0] * outward[0] + outward[1] * outward[1] + outward[2] * outward[2]);
    EXPECT_EQ(drag(label, outward, {-outward[0] / n, -outward[1] / n, -outward[2] / n}), 1);
    EXPECT_TRUE(near(anchor(label), middle));
    const std::string saved = savedElements(label);
    EXPECT_EQ(saved.find("position="), 0u);
    EXPECT_NE(saved.find("label_anchor="), std::string::npos);
    // Without its polyhedron the label still writes its edge.
    sDEObject* alone = make(DE_ID_LABEL_OF_POLYNET3);
    // Its anchor, never placed, does not read back and stays as it was.
    EXPECT_EQ(savedElements(alone), "position=(0,0);label_anchor=(0,0);");
    EXPECT_EQ(parseValue(alone, u"(0,0)", DE_ID_LABEL_ANCHOR), 0);
    EXPECT_EQ(savedElements(alone), "position=(0,0);label_anchor=(0,0);");
    EXPECT_EQ(DEProcessMessage(alone, DE_ID_OPERATE, nullptr), 0);
}

}  // namespace

}  // namespace surfacelabels_test

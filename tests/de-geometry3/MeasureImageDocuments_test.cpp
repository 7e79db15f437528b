// Images under a rotation and a dilation of points at awkward places, and
// measures of them, saved as a document, read back into a fresh owner,
// recomputed and saved again: the same bytes.
#include <gtest/gtest.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>

#include <utility>
#include <vector>

#include "DocumentFixture.h"

namespace measureimagedocuments_test {

namespace {

using g3test::xml;

// Builds one figure of free points, their images under a rotation and a dilation, and measures
// taken from those images, then checks that the figure survives a round trip through its saved
// text. The images feed the segment, triangle and vectors, and these feed the measures, so a wrong
// image would reach the reals as well. The figure has to be given IDs, operated and settled before
// it is saved. The copy read back is compared with the first text as a whole string.
class MeasureImageDocuments : public g3test::DocumentTest {
protected:
    // The text goes through the same value parser a document uses, so the real holds what the
    // parser makes of the decimals. An answer other than 1 is reported, but the object is still
    // returned.
    sDEObject* number(const char16_t* text) {
        sDEObject* n = make(DE_ID_REAL);
        EXPECT_EQ(parseValue(n, text), 1);
        return n;
    }
};

TEST_F(MeasureImageDocuments, ImagesAndMeasuresSaveReloadAndSaveTheSame) {
    sDEObject* points[3] = {freePoint(2, 3, 4), freePoint(0.1, 0.2, 0.3), freePoint(1e-9, 1e9, -7.0 / 3.0)};
    sDEObject* o = freePoint(0, 0, 0);
    sDEObject* up = freePoint(0, 0, 1);
    sDEObject* axis = relation(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {o, up}}}, {{DE_ID_OUT_LINE, DE_ID_LINE3}});
    sDEObject* angle = number(u"30");
    sDEObject* factor = number(u"-2.3333333333333335");
    std::vector<sDEObject*> images;
    // Two images are pushed for one point, first the rotated and then the dilated one. So
    // images[0] and images[1] both come from points[0], and the measures below rely on that order.
    for (sDEObject* p : points) {
        sDEObject* rotation = nullptr;
        images.push_back(relation(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_ANGLE_ROTATION3,
                                  {{DE_ID_IN_AXIS, {axis}}, {DE_ID_IN_ANGLE, {angle}}, {DE_ID_IN_OBJECT, {p}}},
                                  {{DE_ID_OUT_OBJECT, DE_ID_POINT3}}, &rotation));
        // The orientation is set on the relation and not on its output point, which is why the
        // relation is fetched through the last argument. It is a value other than an input, so the
        // saved text has to carry it separately.
        ASSERT_EQ(parseValue(rotation, u"1", DE_ID_ORIENTATION), 1);
        images.push_back(relation(DE_ID_OBJECT_IMAGE_BY_DILATION3,
                                  {{DE_ID_IN_FACTOR, {factor}}, {DE_ID_IN_CENTER, {o}}, {DE_ID_IN_OBJECT, {p}}},
                                  {{DE_ID_OUT_OBJECT, DE_ID_POINT3}}));
    }
    sDEObject* segment =
        relation(DE_ID_SEGMENT_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {points[0], images[0]}}}, {{DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3}});
    sDEObject* triangle = relation(DE_ID_TRIANGLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {points[0], images[0], images[1]}}},
                                   {{DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3}});
    sDEObject* u = relation(DE_ID_VECTOR_BY_TWO_POINTS3, {{DE_ID_IN_ORIGIN, {o}}, {DE_ID_IN_END, {points[0]}}},
                            {{DE_ID_OUT_VECTOR, DE_ID_VECTOR3}});
    sDEObject* v = relation(DE_ID_VECTOR_BY_TWO_POINTS3, {{DE_ID_IN_ORIGIN, {o}}, {DE_ID_IN_END, {images[0]}}},
                            {{DE_ID_OUT_VECTOR, DE_ID_VECTOR3}});
    std::vector<sDEObject*> reals;
    reals.push_back(relation(DE_ID_ANGLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {points[0], o, images[0]}}},
                             {{DE_ID_OUT_REAL, DE_ID_REAL}, {DE_ID_OUT_ANGLE_MARK, DE_ID_ANGLE_MARK3}}));
    reals.push_back(relation(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, {{DE_ID_IN_OBJECTS, {images[1], axis}}},
                             {{DE_ID_OUT_REAL, DE_ID_REAL}, {DE_ID_OUT_DISTANCE_MARK, DE_ID_DISTANCE_MARK3}}));
    reals.push_back(relation(DE_ID_LENGTH_OF_OBJECT3, {{DE_ID_IN_OBJECT, {segment}}}, {{DE_ID_OUT_REAL, DE_ID_REAL}}));
    reals.push_back(relation(DE_ID_AREA_OF_OBJECT3, {{DE_ID_IN_OBJECT, {triangle}}}, {{DE_ID_OUT_REAL, DE_ID_REAL}}));
    // A sphere's area ignores the method a document gives.
    sDEObject* ball = relation(DE_ID_SPHERE_BY_CENTER_AND_POINT3, {{DE_ID_IN_CENTER, {o}}, {DE_ID_IN_POINT, {points[1]}}},
                               {{DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3}});
    sDEObject* area = nullptr;
    reals.push_back(
        relation(DE_ID_AREA_OF_OBJECT3, {{DE_ID_IN_OBJECT, {ball}}}, {{DE_ID_OUT_REAL, DE_ID_REAL}}, &area));
    ASSERT_EQ(parseValue(area, u"algebraic", DE_ID_COMPUTATION_METHOD), 1);
    reals.push_back(relation(DE_ID_VOLUME_OF_OBJECT3, {{DE_ID_IN_OBJECT, {ball}}}, {{DE_ID_OUT_REAL, DE_ID_REAL}}));
    reals.push_back(
        relation(DE_ID_DOTPROD_OF_TWO_VECTORS3, {{DE_ID_IN_VECTORS, {u, v}}}, {{DE_ID_OUT_REAL, DE_ID_REAL}}));

    // The relations that control the five free points are operated by hand, and the pending tasks
    // are then run, before an image or a real is read.
    DEAssignIDToMembers(figure);
    for (sDEObject* p : {points[0], points[1], points[2], o, up})
        DEProcessMessage(DEGetControllingRelation(p), DE_ID_OPERATE, nullptr);
    DEProcessTasks(0);
    for (sDEObject* image : images) ASSERT_TRUE(de::isDefined(image));
    for (std::size_t i = 0; i < reals.size(); ++i) EXPECT_TRUE(de::isDefined(reals[i])) << i;
    // images[1] is (2, 3, 4) dilated about the origin by -7/3, which gives -14/3, -7 and -28/3.
    const std::vector<double> dilated = affine(images[1]);
    ASSERT_EQ(dilated.size(), 3u);
    EXPECT_NEAR(dilated[0], -14.0 / 3.0, 1e-12);
    EXPECT_NEAR(dilated[1], -7.0, 1e-12);
    EXPECT_NEAR(dilated[2], -28.0 / 3.0, 1e-12);

    const std::string saved = xml(figure);
    // Equal bytes alone would not show that a setting was saved, since both texts could lack it.
    // These searches make sure that the orientation, the method and the mark are in the first
    // text.
    for (const char* element : {"<object_image_by_axis_and_angle_rotation3>", "<orientation>1</orientation>",
                                "<computation_method>algebraic</computation_method>", "<distance_mark3>"})
        EXPECT_NE(saved.find(element), std::string::npos) << element;
    sDEObject* copy = g3test::readBack(saved);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(xml(copy), saved);
    // Five free points (three in the array, o and up) and two images of three points make 11.
    EXPECT_EQ(definedMembers(copy, DE_ID_POINT3), 11);
    DEDestroyObject(copy);
}

}  // namespace

}  // namespace measureimagedocuments_test

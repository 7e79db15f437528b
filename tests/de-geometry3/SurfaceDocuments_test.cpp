// Every construction of planes, regions and round solids in one figure on
// free points at awkward places, saved as a document, read back into a fresh
// owner, recomputed and saved again: the same bytes.
#include <gtest/gtest.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>

#include <utility>
#include <vector>

#include "DocumentFixture.h"

namespace surfacedocuments_test {

namespace {

using g3test::xml;

// Builds one figure from free points, stored values and relations that put out planes, plane
// regions, quadrics and polyhedra, and checks that its text survives a reload. The relations are
// chained: planes, regions and solids made early are inputs of later ones. Once the points and
// relations have been operated and the queued tasks processed, the figure is saved and read into a
// second owner, the solids there are operated again, and the two texts have to be equal.
class SurfaceDocuments : public g3test::DocumentTest {
protected:
    // A failed parse is reported with the class id but does not stop the test: the object is
    // returned all the same.
    sDEObject* valued(int classId, const char16_t* text) {
        sDEObject* object = make(classId);
        EXPECT_EQ(parseValue(object, text), 1) << classId;
        return object;
    }
};

TEST_F(SurfaceDocuments, EveryConstructionSavesReloadsAndSavesTheSame) {
    sDEObject* p = freePoint(2, 3, 4);
    sDEObject* q = freePoint(0.1, 0.2, 0.3);
    // 1e-9 and 1e9 lie eighteen orders of magnitude apart and -7/3 has no finite decimal or binary
    // form, so text that rounds too early would not give the same bytes twice.
    sDEObject* r = freePoint(1e-9, 1e9, -7.0 / 3.0);
    sDEObject* s = freePoint(-1, 0.5, 7);
    sDEObject* pq = relation(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {p, q}}}, DE_ID_OUT_LINE, DE_ID_LINE3);
    sDEObject* pr = relation(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {p, r}}}, DE_ID_OUT_LINE, DE_ID_LINE3);
    // Repeats the coordinates of p and q as a stored value, so this segment has no link to the two
    // points.
    sDEObject* segment = valued(DE_ID_SUBLINE3, u"(2,3,4,1)(0.1,0.2,0.3,1)");
    sDEObject* vector = valued(DE_ID_VECTOR3, u"(1,2,3)");
    ASSERT_EQ(parseValue(vector, u"(0.1,0.2,0.3,1)", DE_ID_ORIGIN), 1);
    sDEObject* radius = valued(DE_ID_REAL, u"1.5");
    // These three are given no value here. The relations fed by them are still made and saved, so
    // constructions on such inputs are part of the comparison.
    sDEObject* conic = make(DE_ID_CONIC3);
    sDEObject* quadric = make(DE_ID_QUADRIC3);
    sDEObject* polynet = make(DE_ID_POLYNET3);

    sDEObject* pqr = relation(DE_ID_PLANE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {p, q, r}}}, DE_ID_OUT_PLANE,
                              DE_ID_PLANE3);
    relation(DE_ID_PLANE_BY_LINE_AND_POINT3, {{DE_ID_IN_LINE, {pq}}, {DE_ID_IN_POINT, {r}}}, DE_ID_OUT_PLANE,
             DE_ID_PLANE3);
    // Both lines pass through p by construction, so they are coplanar whatever coordinates the
    // points hold.
    relation(DE_ID_PLANE_BY_TWO_COPLANAR_LINES3, {{DE_ID_IN_LINES, {pq, pr}}}, DE_ID_OUT_PLANE, DE_ID_PLANE3);
    relation(DE_ID_PLANE_BISECTOR_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {q, p, r}}}, DE_ID_OUT_PLANE,
             DE_ID_PLANE3);
    relation(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, {{DE_ID_IN_PLANE, {pqr}}, {DE_ID_IN_POINT, {s}}},
             DE_ID_OUT_PLANE, DE_ID_PLANE3);
    relation(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_SEGMENT3, {{DE_ID_IN_SEGMENT, {segment}}}, DE_ID_OUT_PLANE,
             DE_ID_PLANE3);
    relation(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_TWO_POINTS3, {{DE_ID_IN_POINTS, {q, r}}}, DE_ID_OUT_PLANE,
             DE_ID_PLANE3);
    relation(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {{DE_ID_IN_LINE, {pq}}, {DE_ID_IN_POINT, {s}}},
             DE_ID_OUT_PLANE, DE_ID_PLANE3);
    relation(DE_ID_POLAR_PLANE_BY_POINT_AND_QUADRIC3, {{DE_ID_IN_POINT, {p}}, {DE_ID_IN_QUADRIC, {quadric}}},
             DE_ID_OUT_PLANE, DE_ID_PLANE3);
    relation(DE_ID_HALF_PLANE_BY_LINE_AND_POINT3, {{DE_ID_IN_LINE, {pq}}, {DE_ID_IN_POINT, {r}}},
             DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    relation(DE_ID_HALF_PLANE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {p, q, r}}}, DE_ID_OUT_SUBPLANE,
             DE_ID_SUBPLANE3);
    relation(DE_ID_SECTOR_BY_THREE_POINTS3, {{DE_ID_IN_ORIGIN, {q}}, {DE_ID_IN_POINTS, {p, r}}},
             DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    sDEObject* triangle = relation(DE_ID_TRIANGLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {p, q, r}}},
                                   DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    relation(DE_ID_POLYGON_BY_N_COPLANAR_POINTS3, {{DE_ID_IN_POINTS, {r, q, p}}}, DE_ID_OUT_SUBPLANE,
             DE_ID_SUBPLANE3);
    // The last of ten relations here that put out a plane. The count at the end of the test
    // expects eight defined planes, so not all ten have to come out defined.
    relation(DE_ID_PLANE_OF_SUBPLANE3, {{DE_ID_IN_SUBPLANE, {triangle}}}, DE_ID_OUT_PLANE, DE_ID_PLANE3);
    relation(DE_ID_SPHERE_BY_CENTER_AND_POINT3, {{DE_ID_IN_CENTER, {p}}, {DE_ID_IN_POINT, {q}}},
             DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    relation(DE_ID_SPHERE_BY_CENTER_AND_RADIUS3, {{DE_ID_IN_CENTER, {r}}, {DE_ID_IN_RADIUS, {radius}}},
             DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    relation(DE_ID_SPHERE_BY_FOUR_POINTS3, {{DE_ID_IN_POINTS, {p, q, r, s}}}, DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    relation(DE_ID_CYLINDER_BY_AXIS_AND_POINT3, {{DE_ID_IN_LINE, {pq}}, {DE_ID_IN_POINT, {s}}}, DE_ID_OUT_QUADRIC,
             DE_ID_QUADRIC3);
    relation(DE_ID_CYLINDER_PRODUCT_OF_CONIC_AND_LINE3, {{DE_ID_IN_LINE, {pr}}, {DE_ID_IN_CONIC, {conic}}},
             DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    relation(DE_ID_CYLINDER_PRODUCT_OF_CONIC_AND_VECTOR3, {{DE_ID_IN_VECTOR, {vector}}, {DE_ID_IN_CONIC, {conic}}},
             DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    relation(DE_ID_CONE_BY_CONIC_AND_POINT3, {{DE_ID_IN_POINT, {s}}, {DE_ID_IN_CONIC, {conic}}}, DE_ID_OUT_QUADRIC,
             DE_ID_QUADRIC3);
    // Solids, their copies and cuts.
    sDEObject* box = relation(DE_ID_BOX_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {p, q}}}, DE_ID_OUT_POLYNET,
                              DE_ID_POLYNET3);
    relation(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {{DE_ID_IN_POINTS, {p, q, r, s}}}, DE_ID_OUT_POLYNET,
             DE_ID_POLYNET3);
    relation(DE_ID_POLYNET_BY_POLYGON_AND_POINT3, {{DE_ID_IN_SUBPLANE, {triangle}}, {DE_ID_IN_POINT, {s}}},
             DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    relation(DE_ID_POLYNET_PRODUCT_OF_SUBPLANE_AND_VECTOR3,
             {{DE_ID_IN_SUBPLANE, {triangle}}, {DE_ID_IN_VECTOR, {vector}}}, DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    relation(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {{DE_ID_IN_OBJECTS, {p, q, r, s, segment}}}, DE_ID_OUT_POLYNET,
             DE_ID_POLYNET3);
    sDEObject* copy3 = nullptr;
    // The return value is the output object; the last argument hands back the relation itself,
    // which is needed because the invert flag is set on it.
    relation(DE_ID_POLYNET_COPY_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {s, r, q}}, {DE_ID_IN_POLYNET, {box}}},
             DE_ID_OUT_POLYNET, DE_ID_POLYNET3, &copy3);
    ASSERT_EQ(parseValue(copy3, u"TRUE", DE_ID_INVERT), 1);
    relation(DE_ID_POLYNET_INTERSECTION_WITH_HALF_SPACE3,
             {{DE_ID_IN_POINT, {s}}, {DE_ID_IN_PLANE, {pqr}}, {DE_ID_IN_POLYNET, {box}}}, DE_ID_OUT_POLYNET,
             DE_ID_POLYNET3);
    sDEObject* hidden = make(DE_ID_POINT3);
    // The same bits are passed twice, as the bits to touch and as their new values, so the point
    // ends up both defined and not displayed.
    DESetObjectStateBits(hidden, DE_STATE_DEFINED | DE_STATE_NO_DISPLAY, DE_STATE_DEFINED | DE_STATE_NO_DISPLAY);
    sDEObject* visibleCut = nullptr;
    relation(DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3,
             {{DE_ID_IN_POINT, {hidden}}, {DE_ID_IN_PLANE, {pqr}}, {DE_ID_IN_POLYNET, {box}}}, DE_ID_OUT_POLYNET,
             DE_ID_POLYNET3, &visibleCut);
    // Only the sign is kept: -3 goes in, and the saved text is expected to hold an orientation of
    // -1.
    ASSERT_EQ(parseValue(visibleCut, u"-3", DE_ID_ORIENTATION), 1);
    sDEObject* face = nullptr;
    relation(DE_ID_FACE_OF_POLYNET3, {{DE_ID_IN_POLYNET, {polynet}}}, DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3, &face);
    ASSERT_EQ(parseValue(face, u"3", DE_ID_POSITION), 1);

    DEAssignIDToMembers(figure);
    // The points go first, through the relations that control them, because the constructions take
    // their coordinates; the queued tasks are processed after that.
    for (sDEObject* point : {p, q, r, s}) DEProcessMessage(DEGetControllingRelation(point), DE_ID_OPERATE, nullptr);
    DEProcessTasks(0);
    // Relations on stored values alone run once by hand.
    for (sDEObject* relation : relations) DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    DEProcessTasks(0);
    // Guards the comparison below: if nothing had been computed, two undefined figures could still
    // save to equal text.
    ASSERT_TRUE(de::isDefined(pqr));

    const std::string saved = xml(figure);
    // Equal texts say nothing about what is in them, so a sample of elements and attribute values
    // is looked for first.
    for (const char* element : {"<plane_by_three_points3>", "<face_of_polynet3>", "<position>3</position>",
                                "<polygon_by_n_coplanar_points3>", "<sphere_by_center_and_radius3>",
                                "<invert>true</invert>", "<orientation>-1</orientation>", "<box_by_two_points3>"})
        EXPECT_NE(saved.find(element), std::string::npos) << element;
    sDEObject* copy = g3test::readBack(saved);
    ASSERT_NE(copy, nullptr);
    DEProcessTasks(0);
    // A solid's text keeps the faces' places, not always their shapes: the
    // solids read back are computed again, as an active document does.
    for (int solidClass : {DE_ID_BOX_BY_TWO_POINTS3, DE_ID_TETRAHEDRON_BY_FOUR_POINTS3,
                           DE_ID_POLYNET_BY_POLYGON_AND_POINT3, DE_ID_POLYNET_PRODUCT_OF_SUBPLANE_AND_VECTOR3,
                           DE_ID_POLYNET_CONVEX_BY_N_POINTS3, DE_ID_POLYNET_COPY_BY_THREE_POINTS3,
                           DE_ID_POLYNET_INTERSECTION_WITH_HALF_SPACE3,
                           DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3}) {
        std::vector<sDEObject*> solids;
        DEObjectEnumerator list{&de::appendObjectToList, &solids};
        DEGetMembersMatchingClass(copy, solidClass, &list);
        // The figure holds one relation of each of these classes, so a single match shows that
        // none was lost or doubled in reading and that solids[0] is the right one.
        ASSERT_EQ(solids.size(), 1u) << solidClass;
        DEProcessMessage(solids[0], DE_ID_OPERATE, nullptr);
    }
    EXPECT_EQ(xml(copy), saved);
    // The planes are recomputed from the points read back.
    EXPECT_EQ(definedMembers(copy, DE_ID_PLANE3), 8);
    // The copy is an owner separate from figure, so the test destroys it itself.
    DEDestroyObject(copy);
}

}  // namespace

}  // namespace surfacedocuments_test

// The solids made from points and plane figures: the box, the tetrahedron,
// the pyramid, the prism and the convex hull, as their tools pick them, the
// types their outputs take and the inputs they refuse.
#include <gtest/gtest.h>
#include <ovxmk/MKNets.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKReals.h>

#include <algorithm>
#include <cmath>

#include "ConstructionPicks.h"

namespace solids_test {

namespace {

using g3test::ConstructionPicksTest;
using g3test::xml;

// The helpers here make solids and read them back. Points, polygons and vectors go through build()
// or offer() of the base fixture, while relationOn() sets up a relation without any picks, for
// inputs that picking would refuse. What a solid became is read from its polyhedron record: its
// type, volume and corners. In these tests type 1 is a flat solid, 2 a tetrahedron, 3 a box, 4
// another convex solid and 5 the pyramid on a base with a notch.
class SolidsTest : public ConstructionPicksTest {
protected:
    // The record starts zeroed, and a failed query is reported without stopping the test. Call it
    // on defined solids, because the helpers below pass its net straight on.
    DEPolynet3Info record(sDEObject* solid) {
        DEPolynet3Info info{};
        EXPECT_GT(DEProcessMessage(solid, DE_ID_GET_POLYNET3_INFO, &info), 0);
        return info;
    }
    int typeOf(sDEObject* solid) { return record(solid).type; }
    // The result is -1 when the volume can't be measured, a value that no real volume takes, so a
    // failure can't pass for a flat solid with volume 0.
    double volume(sDEObject* solid) {
        sMKReal* v = MK(mk, MKCreateReal)();
        double out = -1;
        if (MK(mk, MKGetVolumeOfPolynet3)(record(solid).net, 1, v) >= 0) MK(mk, MKGetRealDoubleValue)(v, &out);
        MK(mk, MKDestroyReal)(v);
        return out;
    }
    // Called with no room and no array, the query just gives the number of corners; cornerSet()
    // calls it again to fetch them.
    int corners(sDEObject* solid) { return MK(mk, MKGetNetUniqueVertices)(record(solid).net, 0, nullptr); }

    // A polygon through the points, closed by picking the first again.
    sDEObject* polygon(std::vector<std::vector<double>> places) {
        std::vector<sDEObject*> picks;
        for (const auto& p : places) picks.push_back(freePoint(p[0], p[1], p[2]));
        // The same object is picked again, not a new point at the same place, to end the list.
        picks.push_back(picks[0]);
        return build(DE_ID_POLYGON_BY_N_COPLANAR_POINTS3, picks);
    }
    // Two free points fix the vector, which is the second minus the first; where it starts does
    // not affect the prism made with it.
    sDEObject* vector(std::vector<double> from, std::vector<double> to) {
        return build(DE_ID_VECTOR_BY_TWO_POINTS3,
                     {freePoint(from[0], from[1], from[2]), freePoint(to[0], to[1], to[2])});
    }
    sDEObject* box(std::vector<double> p, std::vector<double> q) {
        return build(DE_ID_BOX_BY_TWO_POINTS3, {freePoint(p[0], p[1], p[2]), freePoint(q[0], q[1], q[2])});
    }
    // The corners of a solid, rounded and sorted: its shape and place.
    std::vector<std::vector<double>> cornerSet(sDEObject* solid) {
        const int n = corners(solid);
        std::vector<sMKPoint3*> points;
        // The points are made beforehand for the query to fill, and each is destroyed below once
        // its coordinates have been read.
        for (int i = 0; i < n; ++i) points.push_back(MK(mk, MKCreatePoint3)());
        MK(mk, MKGetNetUniqueVertices)(record(solid).net, n, points.data());
        std::vector<std::vector<double>> out;
        for (sMKPoint3* p : points) {
            double xyz[4] = {};
            MK(mk, MKGetPointDoubleCoordinates3)(p, xyz);
            std::vector<double> c;
            // The coordinates are homogeneous, so x, y and z are divided by the fourth. Rounding
            // to six places lets corners be compared exactly, and adding 0.0 turns a negative zero
            // into a plain one.
            for (int k = 0; k < 3; ++k) c.push_back(std::round(xyz[k] / xyz[3] * 1e6) / 1e6 + 0.0);
            out.push_back(c);
            MK(mk, MKDestroyPoint3)(p);
        }
        // Sorted by x, then y, then z, two sets are equal whatever order the nets list their
        // corners in. For a cut cube, back()[2] is therefore the height of its top and front()[2]
        // that of its bottom.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The plane z = height through three free points.
    sDEObject* levelPlane(double height) {
        return build(DE_ID_PLANE_BY_THREE_POINTS3,
                     {freePoint(0, 0, height), freePoint(1, 0, height), freePoint(0, 1, height)});
    }
    // Picks seen along the direction (a pick list with a ray only).
    int offerSeen(int classId, std::vector<sDEObject*> inputs, std::vector<double> direction, int flags = 0) {
        // There are no picked places in this list, just the way of looking, which the visible cut
        // needs to tell the near side from the far one.
        DEPickList list{};
        list.hasRay = true;
        for (int k = 0; k < 3; ++k) list.rayDirection[k] = direction[k];
        return offer(classId, std::move(inputs), flags, DE_EVENT_CLICK, &list);
    }
    // The prototype a copy tool holds, carrying the source polyhedron.
    sDEObject* copyTool(sDEObject* source) {
        // The source sits on the prototype and is not among the picks. Call this before offering
        // the three points; a later call replaces the source for the copies that follow.
        sDEObject* prototype = prototypeOf(DE_ID_POLYNET_COPY_BY_THREE_POINTS3);
        DESetAttribute(prototype, DE_ID_IN_POLYNET, 1, &source);
        return prototype;
    }

    // A relation of the class on the inputs as a document holds them.
    sDEObject* relationOn(int classId, int attribute, std::vector<sDEObject*> inputs) {
        // The output is made and attached by hand before the relation is activated, linked and
        // operated. The solid is returned, not the relation, so a test can see whether such inputs
        // leave it undefined.
        sDEObject* relation = make(classId);
        sDEObject* out = make(DE_ID_POLYNET3);
        DESetAttribute(relation, attribute, static_cast<int>(inputs.size()), inputs.data());
        DESetAttribute(relation, DE_ID_OUT_POLYNET, 1, &out);
        activate(relation);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        return out;
    }
};

TEST_F(SolidsTest, ABoxIsABoxAFlatOneOrNothing) {
    struct Case {
        std::vector<double> p, q;
        bool defined;
        int type;
        const char* facet;
        double volume;
    };
    // The two points are opposite corners in any order: from (1, 2, 3) to (-1, 0, 0) the sides are
    // 2, 2 and 3, which gives 12. One side of length zero makes a flat box, two make it undefined.
    const Case cases[] = {
        {{0, 0, 0}, {1, 2, 3}, true, 3, "xyzbox_polynet3", 6},
        {{1, 2, 3}, {-1, 0, 0}, true, 3, "xyzbox_polynet3", 12},
        {{0, 0, 0}, {1, 2, 0}, true, 1, "empty_polynet3", 0},
        {{0, 0, 0}, {1, 0, 0}, false, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        sDEObject* solid = box(c.p, c.q);
        ASSERT_NE(solid, nullptr);
        ASSERT_EQ(de::isDefined(solid), c.defined) << c.q[0] << c.q[1] << c.q[2];
        // The type, text and volume of an undefined box are not read, so those fields in its row
        // are fillers.
        if (!c.defined) continue;
        EXPECT_EQ(typeOf(solid), c.type);
        EXPECT_EQ(facet(solid, u"type"), c.facet);
        EXPECT_NEAR(volume(solid), c.volume, 1e-9);
    }
    // One point twice: refused when picked, undefined in a document.
    sDEObject* a = freePoint(0, 0, 0);
    EXPECT_EQ(offer(DE_ID_BOX_BY_TWO_POINTS3, {a, a}), 0);
    // A second point at the same place is refused as well, not just the same object picked twice.
    EXPECT_EQ(offer(DE_ID_BOX_BY_TWO_POINTS3, {a, freePoint(0, 0, 0)}), 0);
    EXPECT_FALSE(de::isDefined(relationOn(DE_ID_BOX_BY_TWO_POINTS3, DE_ID_IN_POINTS, {a, a})));
    // A number can't stand in for a corner.
    EXPECT_EQ(offer(DE_ID_BOX_BY_TWO_POINTS3, {a, real(2)}), 0);
}

TEST_F(SolidsTest, ABoxFollowsItsCornersAndKnowsItsTwin) {
    sDEObject* moved = nullptr;
    sDEObject* a = freePoint(0, 0, 0);
    // The last argument gives back the object that moveTo() later moves to carry this corner
    // along.
    sDEObject* b = freePoint(1, 1, 1, &moved);
    sDEObject* solid = build(DE_ID_BOX_BY_TWO_POINTS3, {a, b});
    ASSERT_NE(solid, nullptr);
    sDEObject* relation = created[0];
    // The sides become 2, 1 and 1, so the volume is 2. The next move brings both corners to y = 0,
    // and the same solid turns flat without being built again.
    moveTo(moved, 2, 1, 1);
    EXPECT_NEAR(volume(solid), 2, 1e-9);
    moveTo(moved, 2, 0, 1);
    EXPECT_EQ(typeOf(solid), 1);
    // Swapping the two corners gives the same box. The box after it has equal coordinates but is
    // made on other points, and it does not belong: the inputs decide, not the places.
    sDEObject* twin = build(DE_ID_BOX_BY_TWO_POINTS3, {b, a});
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, twin), 1);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, box({0, 0, 0}, {2, 0, 1})), 0);
    EXPECT_EQ(roots(relation), (std::vector<sDEObject*>{a, b}));
}

TEST_F(SolidsTest, ATetrahedronPreviewsAnEdgeThenAFaceAndMayBeFlat) {
    key(u"tbfp3_and_by_x_string");
    sDEObject* p[4] = {freePoint(0, 0, 0), freePoint(1, 0, 0), freePoint(0, 1, 0), freePoint(0, 0, 1)};
    EXPECT_EQ(offer(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {p[0], p[1]}), 1);
    // The preview is a relation and its output, so feedback[1] is the figure shown: a segment
    // after two points and a face after three.
    ASSERT_EQ(feedback.size(), 2u);
    EXPECT_EQ(DEIsA(feedback[1], DE_ID_SUBLINE3), 1);
    EXPECT_EQ(offer(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {p[0], p[1], p[2]}), 1);
    ASSERT_EQ(feedback.size(), 2u);
    EXPECT_EQ(DEIsA(feedback[1], DE_ID_SUBPLANE3), 1);
    // A corner already picked can't be the fourth one.
    EXPECT_EQ(offer(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {p[0], p[1], p[2], p[0]}), 0);
    sDEObject* solid = build(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {p[0], p[1], p[2], p[3]});
    EXPECT_EQ(pci.prompt, key(u"tbfp3_and_by_x_string"));
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(typeOf(solid), 2);
    // The base has area 1/2 and the height is 1, so the volume is 1/2 * 1 / 3 = 1/6.
    EXPECT_NEAR(volume(solid), 1.0 / 6, 1e-9);
    // The fourth point lies in the plane z = 0 of the other three. The solid is still defined, but
    // it is typed as flat and not as a tetrahedron.
    sDEObject* flat = build(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {p[0], p[1], p[2], freePoint(1, 1, 0)});
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(de::isDefined(flat));
    EXPECT_EQ(typeOf(flat), 1);
}

TEST_F(SolidsTest, APyramidIsTypedByItsBase) {
    struct Case {
        std::vector<std::vector<double>> base;
        int type;
        double volume;
    };
    // The apex is at height 2, so each volume is the base's area times 2 / 3. The areas are 2, 4
    // and 10; the last base has a notch at (2, 1), which makes the pyramid non-convex, type 5.
    const Case cases[] = {
        {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 2, 4.0 / 3},
        {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 4, 4.0 * 2 / 3},
        {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}}, 5, 10.0 * 2 / 3},
    };
    for (const Case& c : cases) {
        sDEObject* base = polygon(c.base);
        ASSERT_NE(base, nullptr);
        // The apex may come first.
        sDEObject* solid = build(DE_ID_POLYNET_BY_POLYGON_AND_POINT3, {freePoint(1, 1, 2), base});
        ASSERT_NE(solid, nullptr);
        ASSERT_TRUE(de::isDefined(solid));
        EXPECT_EQ(typeOf(solid), c.type);
        EXPECT_NEAR(volume(solid), c.volume, 1e-9);
        // Whichever came first among the picks, the polygon is stored as the base.
        EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_SUBPLANE, 0), base);
    }
    sDEObject* apex = freePoint(0, 0, 1);
    // Two points are refused because one of the picks must be the polygon.
    EXPECT_EQ(offer(DE_ID_POLYNET_BY_POLYGON_AND_POINT3, {apex, freePoint(1, 0, 1)}), 0);
    sDEObject* sector = build(DE_ID_SECTOR_BY_THREE_POINTS3,
                              {freePoint(1, 0, 0), freePoint(0, 0, 0), freePoint(0, 1, 0)});
    // A sector is a plane figure too, but its edge is partly an arc, so it can't be the base.
    EXPECT_EQ(offer(DE_ID_POLYNET_BY_POLYGON_AND_POINT3, {apex, sector}), 0);
}

TEST_F(SolidsTest, APrismSweepsAPolygonButNoSector) {
    sDEObject* square = polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    // The vector is (1, 0, 3). It leans, but only its height of 3 above the square counts for the
    // volume: 4 * 3 = 12.
    sDEObject* up = vector({5, 5, 5}, {6, 5, 8});
    sDEObject* solid = build(DE_ID_POLYNET_PRODUCT_OF_SUBPLANE_AND_VECTOR3, {square, up});
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(typeOf(solid), 4);
    EXPECT_NEAR(volume(solid), 12, 1e-9);

    sDEObject* sector = build(DE_ID_SECTOR_BY_THREE_POINTS3,
                              {freePoint(1, 0, 0), freePoint(0, 0, 0), freePoint(0, 1, 0)});
    ASSERT_NE(sector, nullptr);
    // Picked first, a sector is refused at once. Picked after the vector it is accepted, and the
    // prism then exists but is undefined.
    EXPECT_EQ(offer(DE_ID_POLYNET_PRODUCT_OF_SUBPLANE_AND_VECTOR3, {sector}), 0);
    sDEObject* after = build(DE_ID_POLYNET_PRODUCT_OF_SUBPLANE_AND_VECTOR3, {up, sector});
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(de::isDefined(after));
}

TEST_F(SolidsTest, AHullOfABoxAndAPointKeepsTheOuterCorners) {
    sDEObject* cube = box({0, 0, 0}, {1, 1, 1});
    sDEObject* far = freePoint(3, 3, 3);
    // The validate event ends the list here, so no point has to be picked again.
    EXPECT_EQ(offer(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {cube, far}, 0, DE_EVENT_VALIDATE), 2);
    ASSERT_EQ(created.size(), 2u);
    sDEObject* hull = created[1];
    ASSERT_TRUE(de::isDefined(hull));
    EXPECT_EQ(typeOf(hull), 4);
    // The corner (1, 1, 1) falls inside the hull. The other seven corners of the cube and the far
    // point remain, which makes 8.
    EXPECT_EQ(corners(hull), 8);
    // The cube has volume 1. The far point adds a pyramid on each of the three faces turned to it,
    // with base 1 and height 2, so 3 * 2 / 3 = 2 more.
    EXPECT_NEAR(volume(hull), 3, 1e-9);
    // The box's corners move it; the point is its own root.
    EXPECT_EQ(roots(created[0]).size(), 3u);
}

TEST_F(SolidsTest, AHullListEndsOnARepeatedPick) {
    key(u"pcbnp3_polynet_end_string");
    sDEObject* a = freePoint(0, 0, 0);
    sDEObject* b = freePoint(1, 0, 0);
    sDEObject* c = freePoint(0, 1, 0);
    sDEObject* d = freePoint(0, 0, 1);
    EXPECT_EQ(offer(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {a}), 1);
    EXPECT_EQ(offer(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {a, b}), 1);
    ASSERT_EQ(feedback.size(), 2u);  // the first side
    // Four points already make a solid, which is previewed, but the answer stays 1: a hull takes
    // any number of inputs until the list is closed.
    EXPECT_EQ(offer(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {a, b, c, d}), 1);
    ASSERT_EQ(feedback.size(), 2u);  // the hull so far
    EXPECT_EQ(DEIsA(feedback[1], DE_ID_POLYNET3), 1);
    // Too few points to close: the repeat is kept as an input.
    EXPECT_EQ(offer(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {a, b, a}), 1);
    ASSERT_EQ(offer(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {a, b, c, d, a}), 2);
    EXPECT_EQ(pci.prompt, key(u"pcbnp3_polynet_end_string"));
    // The closing pick only ends the list; it is not stored as a fifth input.
    EXPECT_EQ(DEGetAttributeSize(created[0], DE_ID_IN_OBJECTS), 4);
    EXPECT_EQ(typeOf(created[1]), 2);
    // The same points in another order are the same hull.
    sDEObject* first = created[0];
    // The first point picked is d this time, so d is also the pick that closes the list.
    ASSERT_EQ(offer(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {d, c, b, a, d}), 2);
    EXPECT_EQ(DEProcessMessage(first, DE_ID_DOES_BELONG_TO, created[1]), 1);
    EXPECT_EQ(DEProcessMessage(first, DE_ID_DOES_BELONG_TO, a), 0);
    // The text names the parents in the order they were picked, here the order of the first hull.
    EXPECT_EQ(facet(first, u"parents"), ref(a) + "<br>" + ref(b) + "<br>" + ref(c) + "<br>" + ref(d) + "<br>");
}

TEST_F(SolidsTest, AHullRefusesARayAndIsUndefinedWithOne) {
    // The last argument makes this a ray; the segment further down is made without it.
    sDEObject* ray = subline({0, 0, 0}, {1, 1, 1}, true);
    sDEObject* a = freePoint(0, 0, 0);
    EXPECT_EQ(offer(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {a, ray}), 0);
    EXPECT_EQ(offer(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {a, real(1)}), 0);
    // The four points alone would make a tetrahedron, so it is the ray that leaves this hull
    // undefined.
    sDEObject* hull = relationOn(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, DE_ID_IN_OBJECTS,
                                 {a, freePoint(1, 0, 0), freePoint(0, 1, 0), freePoint(0, 0, 1), ray});
    EXPECT_FALSE(de::isDefined(hull));
    // Points in one plane make a flat hull; a new point on the first one
    // closes the list like the first one itself.
    sDEObject* b = freePoint(2, 0, 0);
    sDEObject* c = freePoint(2, 3, 0);
    sDEObject* d = freePoint(0, 3, 0);
    // The four corners form a 2 by 3 rectangle in the plane z = 0, and the fifth point is a new
    // object at the place of the first.
    ASSERT_EQ(offer(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {a, b, c, d, freePoint(0, 0, 0)}), 2);
    ASSERT_TRUE(de::isDefined(created[1]));
    EXPECT_EQ(typeOf(created[1]), 1);
    // A segment counts its two ends.
    sDEObject* withSegment = relationOn(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, DE_ID_IN_OBJECTS,
                                        {a, freePoint(1, 0, 0), subline({0, 1, 0}, {0, 0, 1})});
    ASSERT_TRUE(de::isDefined(withSegment));
    // The two points and the ends of the segment are the four corners of a tetrahedron, hence type
    // 2.
    EXPECT_EQ(typeOf(withSegment), 2);
}

// ---- Copies on three points ----

TEST_F(SolidsTest, ACopyNeedsASourceAndThreePointsOffALine) {
    // This relation has no source set, and it refuses even an empty list of picks. The message is
    // sent to it directly, as offer() would use the tool's own prototype.
    sDEObject* bare = make(DE_ID_POLYNET_COPY_BY_THREE_POINTS3);
    DEProcessConstructorInputInfo none{};
    none.pickIndex = -1;
    EXPECT_EQ(DEProcessMessage(bare, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &none), 0);

    copyTool(box({0, 0, 0}, {1, 2, 3}));
    // With a source on the prototype the empty list is accepted, and the tool waits for its first
    // point.
    EXPECT_EQ(offer(DE_ID_POLYNET_COPY_BY_THREE_POINTS3, {}), 1);
    EXPECT_EQ(offer(DE_ID_POLYNET_COPY_BY_THREE_POINTS3, {freePoint(0, 0, 0), real(1)}), 0);
    // The three points are on one line, so they can't fix how the copy is turned. The relation is
    // still made, but its solid is undefined.
    sDEObject* copy = build(DE_ID_POLYNET_COPY_BY_THREE_POINTS3,
                            {freePoint(0, 0, 5), freePoint(1, 0, 5), freePoint(2, 0, 5)});
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(de::isDefined(copy));
}

TEST_F(SolidsTest, ACopyIsConvexUnlessItsSourceIsFlatAndKnowsItsMirrorTwin) {
    sDEObject* source = build(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {freePoint(0, 0, 0), freePoint(1, 0, 0),
                                                                    freePoint(0, 1, 0), freePoint(0, 0, 1)});
    ASSERT_NE(source, nullptr);
    copyTool(source);
    // The first face's corners, twice as far from the origin and moved.
    std::vector<sDEObject*> p;
    for (int i = 0; i < 3; ++i) {
        sMKPoint3* v = MK(mk, MKCreatePoint3)();
        ASSERT_GT(MK(mk, MKGetNetVertex3)(record(source).net, 0, i, v), 0);
        double xyz[4] = {};
        MK(mk, MKGetPointDoubleCoordinates3)(v, xyz);
        MK(mk, MKDestroyPoint3)(v);
        // Doubling the distances makes a triangle similar to the source's face, with ratio 2, and
        // 5 is then added to x so that the copy lies apart from the source.
        p.push_back(freePoint(2 * xyz[0] / xyz[3] + 5, 2 * xyz[1] / xyz[3], 2 * xyz[2] / xyz[3]));
    }
    sDEObject* straight = build(DE_ID_POLYNET_COPY_BY_THREE_POINTS3, {p[0], p[1], p[2]});
    ASSERT_NE(straight, nullptr);
    sDEObject* straightRelation = created[0];
    // The source is typed as a tetrahedron, but its copy is typed as a general convex solid.
    EXPECT_EQ(typeOf(straight), 4);
    // A copy twice as large has 2 * 2 * 2 = 8 times the volume, so 1/6 becomes 8/6.
    EXPECT_NEAR(volume(straight), 8.0 / 6, 1e-9);
    // The switch is written to the document only when the copy is mirrored, as the Shift case
    // below shows.
    EXPECT_EQ(xml(straightRelation).find("invert"), std::string::npos);

    ASSERT_EQ(offer(DE_ID_POLYNET_COPY_BY_THREE_POINTS3, {p[0], p[1], p[2]}, DE_EVENT_FLAG_SHIFT), 2);
    sDEObject* mirrored = created[1];
    sDEObject* mirroredRelation = created[0];
    EXPECT_NE(xml(mirroredRelation).find("<invert>true</invert>"), std::string::npos);
    EXPECT_NEAR(volume(mirrored), 8.0 / 6, 1e-9);
    // Mirroring keeps the volume and the three picked points, but puts the rest of the solid on
    // the other side of them.
    EXPECT_NE(cornerSet(mirrored), cornerSet(straight));
    EXPECT_EQ(DEProcessMessage(straightRelation, DE_ID_DOES_BELONG_TO, mirrored), 0);

    // (B, A, C) as it is equals (A, B, C) mirrored.
    sDEObject* swapped = build(DE_ID_POLYNET_COPY_BY_THREE_POINTS3, {p[1], p[0], p[2]});
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(cornerSet(swapped), cornerSet(mirrored));
    // The check goes both ways: the swapped relation accepts the mirrored solid, and the mirrored
    // relation accepts the swapped one.
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, mirrored), 1);
    EXPECT_EQ(DEProcessMessage(mirroredRelation, DE_ID_DOES_BELONG_TO, swapped), 1);

    // Another solid copied on the same points is another copy; a flat one
    // stays flat.
    copyTool(box({0, 0, 0}, {1, 1, 0}));
    // The points and the mirroring match the earlier mirrored copy, so just the source differs,
    // and that is enough to make it another copy.
    ASSERT_EQ(offer(DE_ID_POLYNET_COPY_BY_THREE_POINTS3, {p[0], p[1], p[2]}, DE_EVENT_FLAG_SHIFT), 2);
    EXPECT_EQ(DEProcessMessage(mirroredRelation, DE_ID_DOES_BELONG_TO, created[1]), 0);
    EXPECT_EQ(typeOf(created[1]), 1);
}

// ---- Cuts ----

TEST_F(SolidsTest, ACutKeepsThePointsSideAndRefusesAPointOnThePlane) {
    sDEObject* cube = box({0, 0, 0}, {2, 2, 2});
    sDEObject* plane = levelPlane(1);
    sDEObject* moved = nullptr;
    sDEObject* keep = freePoint(0, 0, 0, &moved);
    // The point is at height 1, in the plane itself, so it names neither side.
    EXPECT_EQ(offer(DE_ID_POLYNET_INTERSECTION_WITH_HALF_SPACE3, {plane, freePoint(5, 5, 1)}), 0);
    // Any order of the three picks.
    sDEObject* cut = build(DE_ID_POLYNET_INTERSECTION_WITH_HALF_SPACE3, {keep, cube, plane});
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(de::isDefined(cut));
    EXPECT_EQ(typeOf(cut), 4);
    // The kept point is below the plane z = 1, so a slab of 2 * 2 * 1 = 4 remains.
    EXPECT_NEAR(volume(cut), 4, 1e-9);
    EXPECT_EQ(cornerSet(cut).back()[2], 1);
    // Moved onto the plane the point keeps the whole solid.
    moveTo(moved, 3, 3, 1);
    ASSERT_TRUE(de::isDefined(cut));
    EXPECT_NEAR(volume(cut), 8, 1e-9);
    // Beyond the solid nothing is left: an empty polyhedron, defined.
    sDEObject* nothing = build(DE_ID_POLYNET_INTERSECTION_WITH_HALF_SPACE3, {cube, levelPlane(5), freePoint(0, 0, 6)});
    ASSERT_NE(nothing, nullptr);
    ASSERT_TRUE(de::isDefined(nothing));
    EXPECT_EQ(typeOf(nothing), 4);
    EXPECT_EQ(corners(nothing), 0);
    // A flat or non-convex solid is not cut.
    EXPECT_EQ(offer(DE_ID_POLYNET_INTERSECTION_WITH_HALF_SPACE3, {box({0, 0, 0}, {1, 1, 0})}), 0);
}

TEST_F(SolidsTest, AVisibleCutKeepsTheFarSideOrWithControlTheNearOne) {
    sDEObject* cube = box({0, 0, 0}, {2, 2, 2});
    // The plane passes through (1, 1, 1): the kept side is still a half.
    sDEObject* plane = levelPlane(1);
    const std::vector<double> down{0, 0, -1};
    // Looking down, the half below the plane is the far one, so the cut keeps z from 0 to 1.
    ASSERT_EQ(offerSeen(DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3, {cube, plane}, down), 2);
    ASSERT_EQ(created.size(), 3u);
    sDEObject* below = created[1];
    sDEObject* belowRelation = created[0];
    EXPECT_EQ(DEIsA(created[2], DE_ID_POINT3), 1);
    // The third object is a point that is kept from being displayed.
    EXPECT_GT(DECheckObjectStateBits(created[2], DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY), 0);
    ASSERT_TRUE(de::isDefined(below));
    EXPECT_NEAR(volume(below), 4, 1e-9);
    EXPECT_EQ(cornerSet(below).back()[2], 1);
    // The side is stored in the relation as a sign, so reading it back needs no viewing direction.
    EXPECT_NE(xml(belowRelation).find("<orientation>-1</orientation>"), std::string::npos);

    // The picks come in the other order here; Control alone is what changes the kept side.
    ASSERT_EQ(offerSeen(DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3, {plane, cube}, down,
                        DE_EVENT_FLAG_CONTROL),
              2);
    sDEObject* above = created[1];
    EXPECT_NEAR(volume(above), 4, 1e-9);
    EXPECT_EQ(cornerSet(above).front()[2], 1);
    sDEObject* pair[2] = {below, above};
    // Both halves have volume 4, so the comparison must tell them apart by more than their size.
    EXPECT_EQ(DEProcessMessage(belowRelation, DE_ID_ARE_OUTPUTS_EQUAL, pair), 0);
    ASSERT_EQ(offerSeen(DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3, {cube, plane}, down), 2);
    // The same picks seen the same way give a new solid, which counts as equal to the first.
    pair[1] = created[1];
    EXPECT_EQ(DEProcessMessage(belowRelation, DE_ID_ARE_OUTPUTS_EQUAL, pair), 1);

    // The side read from a document: its sign; no number fails, 0 keeps it.
    struct Case {
        const char16_t* text;
        int answer;
        double topZ;
    };
    const Case cases[] = {{u"x", -1, 1}, {u"0", 0, 1}, {u" 7", 1, 2}, {u"-2", 1, 1}};
    for (const Case& c : cases) {
        // The rows build on each other: the first two leave the lower half, 7 switches to the
        // upper half, whose top is at 2, and -2 switches back.
        EXPECT_EQ(parseValue(belowRelation, c.text, DE_ID_ORIENTATION), c.answer);
        // The new side takes effect in the solid when the relation is operated again, so this
        // comes before the corners are read.
        DEProcessMessage(belowRelation, DE_ID_OPERATE, nullptr);
        EXPECT_EQ(cornerSet(below).back()[2], c.topZ);
    }
    // Refused: a flat solid, a second plane, a point.
    EXPECT_EQ(offerSeen(DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3, {box({0, 0, 0}, {1, 1, 0})}, down), 0);
    // The first plane is fine by itself; the second is refused because the other pick must be a
    // solid.
    EXPECT_EQ(offerSeen(DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3, {plane, levelPlane(2)}, down), 0);
    EXPECT_EQ(offerSeen(DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3, {freePoint(0, 0, 0)}, down), 0);
}

}  // namespace

}  // namespace solids_test

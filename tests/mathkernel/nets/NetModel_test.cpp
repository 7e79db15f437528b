// The net data model and the face shapes: reference face, copies, dihedral
// angles, gluing checks, regular and star polygons, triangles by sides,
// rectangles and polygons by points.
#include <cmath>

#include "NetFixtures.h"
#include "nets/Net.h"

namespace netmodel_test {

namespace {

using namespace nettest;
using mk::Nets::Face;
using mk::Nets::kPi;

// Absolute tolerance for lengths, coordinates and angles of small faces that take only a few
// operations to compute. Comparisons of whole solids, such as a volume of 125, use 1e-9 instead.
constexpr double kEps = 1e-12;

// Reaches the C++ net behind a C handle, so that a test can look at faces and half-edges directly.
// The handle must be a live net: the dynamic_cast gives null for another kind of object and its
// result is dereferenced at once. The reference owns nothing and ends with the handle's net.
mk::Nets::Net& internal(sMKNet3* n) {
    return *dynamic_cast<mk::Nets::Net*>(reinterpret_cast<mk::Object*>(n));
}

TEST_F(NetTest, NewNetIsEmptyAndWrongHandlesAnswerMinusOne) {
    Net n = net();
    EXPECT_EQ(MKGetNetNFaces(n.get()), 0);
    EXPECT_EQ(MKGetNetReferenceFace3(n.get()), -1);
    // The volume helper returns -7 unless the call answers 1, so 0.0 here means that the empty net
    // was accepted and got a volume of zero, not that the call was refused.
    EXPECT_EQ(volume(n.get(), 1), 0.0);
    EXPECT_EQ(MKGetNetNFaces(nullptr), -1);
    Context c = context();
    // The pointer is live but belongs to a folding context, so -1 has to come from a check of the
    // object's type and not just from a null test.
    EXPECT_EQ(MKGetNetNFaces(reinterpret_cast<sMKNet3*>(c.get())), -1);
    EXPECT_EQ(MKDestroyNet3(nullptr), -1);
    EXPECT_EQ(MKCopyNet3(n.get(), nullptr), -1);
}

// The solid has six faces, so 0 to 5 can be set and 6 is the first index past the end. Of the
// negative numbers only -1 means "no reference face"; -5 is refused like 6. After each refusal the
// getter must still give 3, since a refused call may not disturb the earlier choice.
TEST_F(NetTest, ReferenceFaceIsSetClearedOrRefused) {
    Net n = reference(2);
    EXPECT_EQ(MKSetNetReferenceFace3(n.get(), 3), 1);
    EXPECT_EQ(MKGetNetReferenceFace3(n.get()), 3);
    EXPECT_EQ(MKSetNetReferenceFace3(n.get(), 6), 0);  // the face count
    EXPECT_EQ(MKGetNetReferenceFace3(n.get()), 3);
    EXPECT_EQ(MKSetNetReferenceFace3(n.get(), -5), 0);
    EXPECT_EQ(MKGetNetReferenceFace3(n.get()), 3);
    EXPECT_EQ(MKSetNetReferenceFace3(n.get(), -1), 1);
    EXPECT_EQ(MKGetNetReferenceFace3(n.get()), -1);
}

TEST_F(NetTest, CopyIsDeepAndSurvivesTheSource) {
    Net source = reference(2);
    Net copy = net();
    ASSERT_EQ(MKCopyNet3(source.get(), copy.get()), 0);
    // Copying a net onto itself must succeed and keep its contents. It comes before the link
    // checks below, so damage done by clearing the target first would show there.
    EXPECT_EQ(MKCopyNet3(copy.get(), copy.get()), 0);
    const std::string before = text(source.get());
    mk::Nets::Net& s = internal(source.get());
    mk::Nets::Net& c = internal(copy.get());
    // Each half-edge of the copy must be glued to another half-edge of the copy. A copied pointer
    // would still lead to the source's faces, which the search through c.faces by address finds
    // out. Partners may not be null because the solid is closed.
    for (size_t f = 0; f < c.faces.size(); ++f)
        for (const auto& h : c.faces[f]->halfEdges) {
            ASSERT_NE(h->partner, nullptr);
            EXPECT_EQ(h->partner->partner, h);
            EXPECT_EQ(h->face, c.faces[f].get());
            bool inCopy = false;
            for (const auto& g : c.faces) inCopy = inCopy || h->partner->face == g.get();
            EXPECT_TRUE(inCopy);
        }
    (void)s;
    // The source goes away before the copy is written out and measured, so both results have to
    // come from memory that the copy owns.
    source.reset();
    EXPECT_EQ(text(copy.get()), before);
    EXPECT_NEAR(volume(copy.get()), 125.0, 1e-9);
}

// The angle is measured through the solid below the first face, so a flat pair gives pi, a convex
// edge less and a reflex edge more. The table gives the second face's normal and e2, and e1
// follows from them. For normal (1, 0, 0) and e2 (0, 1, 0) it is (0, 0, -1): the square hangs down
// from x = 1 and the angle is pi / 2. With normal (-1, 0, 0) it is (0, 0, 1): the square stands up
// and the angle is 3 pi / 2.
TEST_F(NetTest, DihedralAnglesOfFlatConvexAndReflexPairs) {
    // Two unit squares glued along x = 1: flat, then the second turned down
    // (a convex edge of a solid below), then turned up (reflex).
    struct Case {
        double normal[3];
        double e2[3];
        double angle;
    } cases[] = {{{0, 0, 1}, {0, 1, 0}, kPi},
                 {{1, 0, 0}, {0, 1, 0}, kPi / 2},  // second face is the plane x = 1, normal +x
                 {{-1, 0, 0}, {0, 1, 0}, 3 * kPi / 2}};
    for (const Case& c : cases) {
        mk::Nets::Net net;
        Face& a = net.appendNewFace();
        a.setRectangle(1, 1);
        a.placeVertices();
        Face& b = net.appendNewFace();
        b.setRectangle(1, 1);
        // b's edge 3 runs from (0, 1) to (0, 0): place it on a's edge 1.
        b.placement.position[0] = 1.0;
        double e1[3];
        // e1 = e2 x n
        e1[0] = c.e2[1] * c.normal[2] - c.e2[2] * c.normal[1];
        e1[1] = c.e2[2] * c.normal[0] - c.e2[0] * c.normal[2];
        e1[2] = c.e2[0] * c.normal[1] - c.e2[1] * c.normal[0];
        for (int k = 0; k < 3; ++k) {
            b.placement.e1()[k] = e1[k];
            b.placement.e2()[k] = c.e2[k];
            b.placement.normal()[k] = c.normal[k];
        }
        // Changing the placement does not move the vertices by itself; their space positions are
        // renewed here, before the edges are glued and measured.
        b.placeVertices();
        // Gluing is a pair of pointers, and both must be set by hand. The two half-edges run in
        // opposite directions along the shared edge: a's from (1, 0) to (1, 1), b's from (1, 1)
        // back to (1, 0).
        a.halfEdges[1]->partner = b.halfEdges[3];
        b.halfEdges[3]->partner = a.halfEdges[1];
        a.halfEdges[1]->updateDihedralAngle();
        EXPECT_NEAR(a.halfEdges[1]->currentAngle, c.angle, kEps) << c.normal[0];
        // The update was called on a's half-edge alone, so this shows that it also writes to the
        // partner, and that the folded angle receives the very same value as the current one.
        EXPECT_EQ(b.halfEdges[3]->foldedAngle, a.halfEdges[1]->currentAngle);
    }
}

// The product of the two normals is slightly above 1, where an arc cosine has no value and gives
// NaN. NaN equals nothing, so the exact comparison with pi at the end would fail if the product
// were not held within range.
TEST_F(NetTest, RoundingBeyondOneStillGivesAnAngle) {
    mk::Nets::Net net;
    Face& a = net.appendNewFace();
    Face& b = net.appendNewFace();
    a.setRectangle(1, 1);
    b.setRectangle(1, 1);
    // Normals a hair longer than 1: their dot product exceeds 1.
    a.placement.normal()[2] = 1.0000000000000002;
    b.placement.normal()[2] = 1.0000000000000002;
    a.placeVertices();
    b.placeVertices();
    a.halfEdges[0]->partner = b.halfEdges[2];
    b.halfEdges[2]->partner = a.halfEdges[0];
    a.halfEdges[0]->updateDihedralAngle();
    EXPECT_EQ(a.halfEdges[0]->currentAngle, kPi);
}

TEST_F(NetTest, CheckingTheGluingUngluesOnlyPairsThatNoLongerMeet) {
    Net n = reference(2);
    mk::Nets::Net& net = internal(n.get());
    Face& moved = *net.faces[1];
    // Shifting the face by 1 moves the end points of all its edges, so even an edge parallel to
    // the shift no longer matches its partner.
    moved.placement.position[2] += 1.0;
    moved.placeVertices();
    net.checkGluing(false);
    // Counts half-edges without partner over the whole net. Of the 24 half-edges (6 faces with 4
    // each) 8 must be open, because ungluing has to clear both sides of a pair; the other 16 keep
    // their partners.
    int open = 0;
    for (const auto& f : net.faces)
        for (const auto& h : f->halfEdges) open += h->partner == nullptr;
    EXPECT_EQ(open, 8);  // the four edges of face 1 on both sides
    for (const auto& h : moved.halfEdges) EXPECT_EQ(h->partner, nullptr);
    moved.placement.position[2] -= 1.0;
    moved.placeVertices();
    // With true the call also glues open half-edges that meet, so the face moved back finds its
    // four neighbours again and the solid is closed, with its old volume.
    net.checkGluing(true);
    for (const auto& f : net.faces)
        for (const auto& h : f->halfEdges) EXPECT_NE(h->partner, nullptr);
    EXPECT_NEAR(volume(n.get()), 125.0, 1e-9);
}

TEST_F(NetTest, ReferenceFaceOnAPlane) {
    Net n = reference(2);
    mk::Nets::Net& net = internal(n.get());
    const double bottom[4] = {0, 0, 1, 5};  // z = -5
    const int found = net.setReferenceFaceOnPlane(bottom);
    // At least 1, because face 0 lies in the plane z = 0 and cannot be the one found at z = -5.
    ASSERT_GE(found, 1);
    EXPECT_EQ(net.referenceFace, found);
    EXPECT_NEAR(vertex(n.get(), found, 0)[2], -5.0, 1e-9);
    // This plane is z = 1, above the solid, which reaches from z = -5 to 0. A search without
    // result clears the reference face, unlike MKSetNetReferenceFace3, which keeps the old one
    // when it refuses an index.
    const double elsewhere[4] = {0, 0, 1, -1};
    EXPECT_EQ(net.setReferenceFaceOnPlane(elsewhere), -1);
    EXPECT_EQ(net.referenceFace, -1);
}

// ---- Shapes ----

// Every field of two faces alike, the half-edges' links by position.
void expectSameFace(const Face& a, const Face& b) {
    // The counts come first because the loops below index both faces by a's counts. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.vertexCount(), b.vertexCount());
    ASSERT_EQ(a.halfEdgeCount(), b.halfEdgeCount());
    ASSERT_EQ(a.triangleCount(), b.triangleCount());
    for (int i = 0; i < a.vertexCount(); ++i) {
        const mk::Nets::Vertex& p = a.vertices[static_cast<size_t>(i)];
        const mk::Nets::Vertex& q = b.vertices[static_cast<size_t>(i)];
        // Numbers are compared exactly here and below, without tolerance, so both ways of building
        // a face must round alike. The sign of a zero goes unnoticed, since -0.0 equals 0.0.
        EXPECT_EQ(p.u, q.u);
        EXPECT_EQ(p.v, q.v);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(p.position[k], q.position[k]);
        EXPECT_EQ(p.planeValue, q.planeValue);
        EXPECT_EQ(p.side, q.side);
        EXPECT_EQ(p.auxiliary, q.auxiliary);
    }
    // The next and previous links point into each face's own half-edges and so differ between two
    // faces that are alike. Their index in the owner's list can be compared; -1 means that the
    // link leaves the face.
    const auto position = [](const Face& f, const mk::Nets::HalfEdge* h) {
        for (int i = 0; i < f.halfEdgeCount(); ++i)
            if (f.halfEdges[static_cast<size_t>(i)] == h) return i;
        return -1;
    };
    for (int i = 0; i < a.halfEdgeCount(); ++i) {
        const mk::Nets::HalfEdge& p = *a.halfEdges[static_cast<size_t>(i)];
        const mk::Nets::HalfEdge& q = *b.halfEdges[static_cast<size_t>(i)];
        EXPECT_EQ(p.face, &a);
        EXPECT_EQ(q.face, &b);
        EXPECT_EQ(position(a, p.next), position(b, q.next));
        EXPECT_EQ(position(a, p.previous), position(b, q.previous));
        // Two links that both leave their faces would compare equal as -1 above, so a valid
        // position is asked for separately.
        EXPECT_NE(position(a, p.next), -1);
        EXPECT_EQ(p.partner, nullptr);
        EXPECT_EQ(q.partner, nullptr);
        EXPECT_EQ(p.currentAngle, q.currentAngle);
        EXPECT_EQ(p.foldedAngle, q.foldedAngle);
        EXPECT_EQ(p.degreesRead, q.degreesRead);
        EXPECT_EQ(p.startVertex, q.startVertex);
        EXPECT_EQ(p.edgeIndex, q.edgeIndex);
    }
    for (int t = 0; t < a.triangleCount(); ++t) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a.triangles[static_cast<size_t>(t)].corners[k], b.triangles[static_cast<size_t>(t)].corners[k]);
    }
    EXPECT_TRUE(a.symbol == b.symbol);
    EXPECT_EQ(a.regularSides, b.regularSides);
    EXPECT_EQ(a.regularStep, b.regularStep);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.placement.position[k], b.placement.position[k]);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(a.placement.rotation[k], b.placement.rotation[k]);
    EXPECT_EQ(a.placement.scale, b.placement.scale);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a.placement.quaternionRead[k], b.placement.quaternionRead[k]);
    EXPECT_EQ(a.tag, b.tag);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.visited, b.visited);
}

// A triangle set and placed in one step, as a hull's triangles are, over a
// new face, a triangle or a heptagon (its half-edges beyond the face's own)
// is the face that clearing, shaping, placing and placing the vertices give;
// both then take a heptagon again alike.
TEST_F(NetTest, TriangleSetAndPlacedInOneStepIsTheOrdinaryOne) {
    const double points[6] = {-0.0, 0.0, 2.0, 1e-17, 0.5, 1.5};
    // Four numbers for each axis: e1 = (0.6, 0.8, 0), e2 = (-0.8, 0.6, 0), the normal (0, 0, 1),
    // then the position (1, -2, 3). The corner (2, 1e-17) goes to about (2.2, -0.4, 3).
    const double matrix[16] = {0.6, 0.8, 0.0, 0.0, -0.8, 0.6, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, -2.0, 3.0, 1.0};
    for (const int before : {0, 3, 7}) {
        SCOPED_TRACE(before);
        mk::Nets::FacePointer fast = mk::Nets::makeFace(), usual = mk::Nets::makeFace();
        for (Face* f : {fast.get(), usual.get()}) {
            if (before > 0) {
                ASSERT_TRUE(f->setRegularPolygon(1.0, before, 1));
            }
            // Both faces get the same leftovers in fields that a shape does not set by itself. If
            // one way resets such a field and the other keeps it, expectSameFace reports the
            // difference. A new face has no half-edges yet, so the last loop does nothing for it.
            f->tag = 5;
            f->index = 9;
            f->visited = true;
            f->placement.quaternionRead[0] = 1.0;
            f->placement.scale = 2.0;
            for (auto* h : f->halfEdges) h->degreesRead = 30.0;
        }
        fast->setPlacedTriangle(points, matrix);
        usual->clearKeepingStorage();
        ASSERT_TRUE(usual->setConvexPolygon(points, 3));
        for (int r = 0; r < 3; ++r) {
            usual->placement.e1()[r] = matrix[r];
            usual->placement.e2()[r] = matrix[4 + r];
            usual->placement.normal()[r] = matrix[8 + r];
            usual->placement.position[r] = matrix[12 + r];
        }
        usual->placement.scale = 1.0;
        usual->placeVertices();
        expectSameFace(*fast, *usual);
        // Fixes the order of the arithmetic as well as the value: the two products are added
        // first, then scaled, and the position is added last. Another order could differ in the
        // last bit.
        EXPECT_EQ(fast->vertices[1].position[0], 1.0 + 1.0 * (2.0 * 0.6 + 1e-17 * -0.8));
        // Growing from three half-edges back to seven uses whatever storage each way left behind,
        // so stale links or angles in kept half-edges would show up now.
        for (Face* f : {fast.get(), usual.get()}) {
            f->clearKeepingStorage();
            ASSERT_TRUE(f->setRegularPolygon(1.0, 7, 1));
        }
        expectSameFace(*fast, *usual);
    }
}

TEST_F(NetTest, RegularTriangleHasItsSideAndAnAuxiliaryCentre) {
    Face f;
    ASSERT_TRUE(f.setRegularPolygon(5.0, 3, 1));
    ASSERT_EQ(f.vertexCount(), 4);
    // Corner 0 lies on the u axis at the circumradius, side / sqrt(3), about 2.887 for side 5. The
    // centre is the origin and is stored after the three corners, which makes four vertices.
    EXPECT_NEAR(f.vertices[0].u, 5.0 / std::sqrt(3.0), kEps);
    EXPECT_EQ(f.vertices[0].v, 0.0);
    EXPECT_TRUE(f.vertices[3].auxiliary);
    EXPECT_EQ(f.vertices[3].u, 0.0);
    for (int i = 0; i < 3; ++i) {
        const auto& a = f.vertices[i];
        const auto& b = f.vertices[(i + 1) % 3];
        EXPECT_NEAR(std::hypot(b.u - a.u, b.v - a.v), 5.0, 1e-12);
        EXPECT_EQ(f.halfEdges[i]->startVertex, i);
        EXPECT_EQ(f.halfEdges[i]->next, f.halfEdges[(i + 1) % 3]);
        EXPECT_EQ(f.halfEdges[i]->edgeIndex, i);
    }
    EXPECT_EQ(std::string(f.symbol.begin(), f.symbol.end()), "R(3,5)");
    EXPECT_EQ(f.regularSides, 3);
    EXPECT_EQ(f.regularStep, 1);
}

TEST_F(NetTest, PentagramCoversItsPointsOnly) {
    Face f;
    ASSERT_TRUE(f.setRegularPolygon(5.0, 5, 2));
    // Five outer points and the five crossings of the sides. Only the outer points start
    // half-edges, and each triangle covers one point of the star.
    EXPECT_EQ(f.vertexCount(), 10);
    EXPECT_EQ(f.halfEdgeCount(), 5);
    EXPECT_EQ(f.triangleCount(), 5);
    EXPECT_EQ(std::string(f.symbol.begin(), f.symbol.end()), "S(5,2,5)");
    double covered = 0.0;
    for (const auto& t : f.triangles) {
        const auto& a = f.vertices[t.corners[0]];
        const auto& b = f.vertices[t.corners[1]];
        const auto& c = f.vertices[t.corners[2]];
        // Twice the signed area, positive for a counter-clockwise triangle. Since every term must
        // be positive, the sum cannot hide a reversed triangle.
        const double twice = (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
        EXPECT_GT(twice, 0.0);
        covered += twice / 2;
        // The centre of the inner pentagon lies in no point.
    }
    for (int i = 0; i < 5; ++i) {
        const auto& a = f.vertices[i];
        // The outer points are stored in the order in which the sides visit them, so the next
        // index is two fifths of a turn away and the distance is the full side of 5.
        const auto& b = f.vertices[(i + 1) % 5];
        EXPECT_NEAR(std::hypot(b.u - a.u, b.v - a.v), 5.0, 1e-12);
        EXPECT_FALSE(f.vertices[5 + i].auxiliary);
    }
    // Five points of the pentagram: 5 triangles of base 5 / phi^2 ... area
    // of the star minus the inner pentagon.
    const double r = 5.0 / (2 * std::sin(2 * kPi / 5));
    // Distance from the centre to a crossing. With r about 2.629 it is about 1.004, which gives
    // 7.757 for the star and 2.397 for the inner pentagon, so the triangles must cover about
    // 5.360.
    const double inner = r * std::cos(2 * kPi / 5) / std::cos(kPi / 5);
    const double innerPentagon = 2.5 * inner * inner * std::sin(2 * kPi / 5);
    const double star = 5 * r * inner * std::sin(kPi / 5);  // ten triangles centre-outer-inner
    EXPECT_NEAR(covered, star - innerPentagon, 1e-9);
}

TEST_F(NetTest, RefusedShapesLeaveTheFaceUnchanged) {
    Face f;
    ASSERT_TRUE(f.setRectangle(2, 3));
    // Side, number of corners and step. Steps of half the corners, as in (4, 2) and (6, 3), only
    // go back and forth between opposite corners; two corners enclose nothing. The step of 3 for 7
    // corners is refused as well, though it draws a star.
    const struct {
        double s;
        int n, k;
    } regular[] = {{5, 7, 3}, {5, 4, 2}, {5, 6, 3}, {5, 2, 1}, {0, 4, 1}, {-1, 4, 1}, {5, 4, 0}};
    for (const auto& c : regular) EXPECT_FALSE(f.setRegularPolygon(c.s, c.n, c.k)) << c.n << "," << c.k;
    // A zero side, then one side longer than the other two together, placed last, second and
    // first, and finally 1 + 2 = 3, a triangle flattened to a line.
    const double triangles[][3] = {{0, 3, 4}, {1, 2, 5}, {3, 8, 4}, {5, 1, 3}, {3, 1, 2}};
    for (const auto& t : triangles) EXPECT_FALSE(f.setTriangleBySides(t[0], t[1], t[2]));
    EXPECT_FALSE(f.setRectangle(0, 3));
    EXPECT_FALSE(f.setConvexPolygon(nullptr, 4));
    const double two[4] = {0, 0, 1, 0};
    EXPECT_FALSE(f.setPolygon(2, two));
    // The rectangle set at the start must still be there in full, so a shape has to be refused
    // before anything in the face is overwritten.
    EXPECT_EQ(std::string(f.symbol.begin(), f.symbol.end()), "B(2,3)");
    EXPECT_EQ(f.vertexCount(), 4);
    EXPECT_EQ(f.vertices[2].u, 2.0);
}

TEST_F(NetTest, TriangleBySidesAndRectangle) {
    Face t;
    ASSERT_TRUE(t.setTriangleBySides(3, 4, 5));
    // The first side lies along the u axis from the origin. The third corner is 4 from (3, 0) and
    // 5 from the origin, which puts it at (3, 4).
    const double expected[3][2] = {{0, 0}, {3, 0}, {3, 4}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(t.vertices[i].u, expected[i][0], kEps);
        EXPECT_NEAR(t.vertices[i].v, expected[i][1], kEps);
    }
    EXPECT_EQ(t.triangleCount(), 1);
    Face b;
    ASSERT_TRUE(b.setRectangle(2, 1));
    EXPECT_EQ(b.triangleCount(), 2);
    EXPECT_EQ(b.vertices[2].u, 2.0);
    EXPECT_EQ(b.vertices[2].v, 1.0);
}

// The area of a face's triangles in its own coordinates.
double triangleArea(const Face& f) {
    double sum = 0.0;
    for (const auto& t : f.triangles) {
        const auto& a = f.vertices[t.corners[0]];
        const auto& b = f.vertices[t.corners[1]];
        const auto& c = f.vertices[t.corners[2]];
        // The absolute value counts a triangle in full whichever way it turns, so overlapping
        // triangles would push the sum above the polygon's area.
        sum += std::fabs((b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u)) / 2;
    }
    return sum;
}

TEST_F(NetTest, ConcavePolygonIsTriangulatedExactlyAndConvexOneIsAFan) {
    // An L of area 3.
    const double l[12] = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};
    Face general;
    ASSERT_TRUE(general.setPolygon(6, l));
    EXPECT_TRUE(general.symbol.empty());
    EXPECT_EQ(general.halfEdgeCount(), 6);
    EXPECT_NEAR(triangleArea(general), 3.0, 1e-12);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(general.vertices[i].auxiliary);
    // Points that the triangulation adds are allowed, but they must come after the six given
    // corners and be marked auxiliary.
    for (int i = 6; i < general.vertexCount(); ++i) EXPECT_TRUE(general.vertices[i].auxiliary);
    // No triangle's centre lies in the notch (1, 1)-(2, 2).
    for (const auto& t : general.triangles) {
        double cu = 0, cv = 0;
        for (int k : t.corners) {
            cu += general.vertices[k].u / 3;
            cv += general.vertices[k].v / 3;
        }
        EXPECT_FALSE(cu > 1 && cv > 1);
    }
    Face fan;
    // The convex way does not test its input: it takes the L and joins every side to the mean of
    // the corners, here u = (0 + 2 + 2 + 1 + 1 + 0) / 6 = 1. Callers have to know that their
    // points are convex. Note that points and count come in the other order than in setPolygon.
    ASSERT_TRUE(fan.setConvexPolygon(l, 6));
    EXPECT_EQ(fan.vertexCount(), 7);
    EXPECT_TRUE(fan.vertices[6].auxiliary);
    EXPECT_NEAR(fan.vertices[6].u, 1.0, kEps);
    EXPECT_EQ(fan.triangleCount(), 6);
    // A triangle goes the convex way.
    Face three;
    // Only the first three points of the L are read: (0, 0), (2, 0) and (2, 1). No centre is added
    // for them.
    ASSERT_TRUE(three.setPolygon(3, l));
    EXPECT_EQ(three.vertexCount(), 3);
    EXPECT_EQ(three.triangleCount(), 1);
}

// Twice the signed area of a face triangle in the face's (u, v).
double doubledSignedArea(const Face& f, const mk::Nets::Triangle& t) {
    const auto& a = f.vertices[t.corners[0]];
    const auto& b = f.vertices[t.corners[1]];
    const auto& c = f.vertices[t.corners[2]];
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

TEST_F(NetTest, ConcavePolygonTrianglesTurnAsItsBoundary) {
    // The L counter-clockwise, then clockwise: every triangle takes the
    // boundary's turn, as the triangles of the convex fan do.
    const double ccw[12] = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};
    double cw[12];
    for (int i = 0; i < 6; ++i) {
        // Reverses the order of the points but keeps each pair as (u, v): the first pair becomes
        // (0, 2), the last one (0, 0).
        cw[2 * i] = ccw[2 * (5 - i)];
        cw[2 * i + 1] = ccw[2 * (5 - i) + 1];
    }
    for (const double* l : {static_cast<const double*>(ccw), static_cast<const double*>(cw)}) {
        // Compares addresses, not coordinates, to tell which of the two arrays is in use.
        const double turn = l == ccw ? 1.0 : -1.0;
        Face general;
        ASSERT_TRUE(general.setPolygon(6, l));
        double sum = 0.0;
        for (const auto& t : general.triangles) {
            const double a = doubledSignedArea(general, t);
            EXPECT_GT(a * turn, 0.0);
            sum += a / 2;
        }
        // All terms have the same sign by the check above, so none cancel and the sum is the true
        // covered area, 3 or -3.
        EXPECT_NEAR(sum, 3.0 * turn, kEps);
    }
}

}  // namespace

}  // namespace netmodel_test

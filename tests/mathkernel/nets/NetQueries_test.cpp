// Net queries: vertices, edges, faces as polygons, distinct corners,
// nearest elements, picking of corners, edges, faces and folding edges.
#include <cmath>

#include "../subsets/PlaneSubsetFixtures.h"
#include "NetFixtures.h"

namespace netqueries_test {

namespace {

using namespace nettest;
using PlaneSubset3 = planetest::PlaneSubset3;

TEST_F(NetTest, VerticesEdgesAndSymbols) {
    Net cube = reference(2);
    // Vertex 4 of a square face is the fan's centre.
    const auto centre = vertex(cube.get(), 0, 4);
    ASSERT_EQ(centre.size(), 3u);
    // Face 0 of the reference solid lies in the plane z = 0 with its centre at the origin; the
    // picks further down rely on this.
    EXPECT_NEAR(distance(centre, {0, 0, 0}), 0.0, 1e-12);
    Point3 p = point3(0, 0, 0);
    // A square stores four corners and the centre, so 5 is the first index past the end, as 6 is
    // for the faces. Indices out of range answer 0, while a missing output answers -1.
    EXPECT_EQ(MKGetNetVertex3(cube.get(), 0, 5, p.get()), 0);
    EXPECT_EQ(MKGetNetVertex3(cube.get(), 6, 0, p.get()), 0);
    EXPECT_EQ(MKGetNetVertex3(cube.get(), 0, -1, p.get()), 0);
    EXPECT_EQ(MKGetNetVertex3(cube.get(), 0, 0, nullptr), -1);

    int symbol[2] = {0, 0};
    // The index -1 is accepted by this query and gives 4 sides and step 1, while 6, one past the
    // last face, is refused.
    EXPECT_EQ(MKGetNetFaceSymbol(cube.get(), -1, symbol), 1);
    EXPECT_EQ(symbol[0], 4);
    EXPECT_EQ(symbol[1], 1);
    EXPECT_EQ(MKGetNetFaceSymbol(cube.get(), 6, symbol), 0);
    EXPECT_EQ(MKGetNetFaceSymbol(cube.get(), 0, nullptr), -1);

    Line3 line(MKCreateLine3());
    LineSubset3 segment = lineSubset3();
    EXPECT_EQ(MKGetNetEdge3(cube.get(), 0, 1, line.get(), segment.get()), 1);
    Real length = real();
    EXPECT_EQ(MKGetLengthOfSubline3(line.get(), segment.get(), length.get()), 1);
    EXPECT_NEAR(value(length), 5.0, 1e-12);
    // The centre is vertex 4 but starts no edge, so the edge indices end at 3.
    EXPECT_EQ(MKGetNetEdge3(cube.get(), 0, 4, line.get(), segment.get()), 0);
    // A zero-length edge answers 1 and writes nothing.
    Net tiny = netFrom("(F(B(1,1),D0))");
    // An answer of 1 is therefore no proof that the line and its subset hold this edge; here they
    // still describe the earlier one.
    EXPECT_EQ(MKGetNetEdge3(tiny.get(), 0, 0, line.get(), segment.get()), 1);
}

TEST_F(NetTest, FacePolygon) {
    Net cube = reference(2);
    Plane3 plane(MKCreatePlane3());
    PlaneSubset3 subset(MKCreatePlaneSubset3());
    // Starting values that no successful answer gives, so an output left unwritten is noticed.
    int result = -5, kind[2] = {-5, -5};
    ASSERT_EQ(MKGetNetFace3(cube.get(), 2, plane.get(), subset.get(), &result, kind), 1);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(kind[0], 4);
    EXPECT_EQ(kind[1], 1);
    Real a = real();
    EXPECT_EQ(MKGetAreaOfSubplane3(plane.get(), subset.get(), 0, a.get()), 1);
    EXPECT_NEAR(value(a), 25.0, 1e-9);
    EXPECT_EQ(MKGetNetFace3(cube.get(), 7, plane.get(), subset.get(), &result, kind), 0);
    // A face index out of range also sets the result to 0, replacing the 4 of the call before.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(MKGetNetFace3(cube.get(), 0, plane.get(), subset.get(), nullptr, kind), 0);
    // A face without polygon has no area.
    Net g = netFrom("(F(B(1,1)),F(G))");
    int answer = 0;
    area(g.get(), &answer);
    // One face without a polygon is enough to deny the whole net an area, although the other face
    // is a proper rectangle.
    EXPECT_EQ(answer, -1);
}

TEST_F(NetTest, DistinctCorners) {
    Net cube = reference(2);
    // The 24 corners of the six squares fall together three by three into 8, and the six centres
    // are not counted.
    EXPECT_EQ(corners(cube.get()), 8);
    Point3 p0 = point3(9, 9, 9), p1 = point3(9, 9, 9), p2 = point3(9, 9, 9);
    sMKPoint3* points[3] = {p0.get(), p1.get(), p2.get()};
    // The answer is the number of distinct corners in the net, not the number written: three
    // places are filled and 8 is returned. They are filled in the order of face 0's corners.
    EXPECT_EQ(MKGetNetUniqueVertices(cube.get(), 3, points), 8);
    EXPECT_LT(distance(affine(coords(p0.get())), vertex(cube.get(), 0, 0)), 1e-12);
    EXPECT_LT(distance(affine(coords(p2.get())), vertex(cube.get(), 0, 2)), 1e-12);
    EXPECT_EQ(MKGetNetUniqueVertices(cube.get(), 3, nullptr), -1);
    // Count and array have to agree: a count of zero goes with a null array only, a positive count
    // needs one.
    EXPECT_EQ(MKGetNetUniqueVertices(cube.get(), 0, points), -1);
    EXPECT_EQ(MKGetNetUniqueVertices(cube.get(), -1, nullptr), -1);
    Line3 notAPoint(MKCreateLine3());
    sMKPoint3* wrong[2] = {p0.get(), reinterpret_cast<sMKPoint3*>(notAPoint.get())};
    EXPECT_EQ(MKGetNetUniqueVertices(cube.get(), 2, wrong), -1);
}

TEST_F(NetTest, NearestCornerAndEdge) {
    Net cube = reference(2);
    const auto c = vertex(cube.get(), 3, 2);
    Point3 near = point3(c[0] + 0.1, c[1], c[2] - 0.1);
    int out[2] = {-9, -9};
    ASSERT_EQ(MKGetNearestNetVertex3(cube.get(), near.get(), out), 1);
    // Compares positions, not indices, because three faces share the corner and the answer may
    // name it through any of them.
    EXPECT_LT(distance(vertex(cube.get(), out[0], out[1]), c), 1e-9);
    EXPECT_NE(out[1], 4);  // never a centre
    // This point is exactly the centre of face 0, at distance zero, while that face's corners are
    // about 3.54 away. A search that included centres would have to return vertex 4.
    Point3 centre = point3(0, 0, 0);
    ASSERT_EQ(MKGetNearestNetVertex3(cube.get(), centre.get(), out), 1);
    EXPECT_NE(out[1], 4);

    const auto e = edge(cube.get(), 2, 1);
    Point3 a = point3(e[0][0], e[0][1], e[0][2]), b = point3(e[1][0], e[1][1], e[1][2]);
    ASSERT_EQ(MKGetNearestNetEdge3(cube.get(), a.get(), b.get(), out), 1);
    const auto found = edge(cube.get(), out[0], out[1]);
    // The edge may be reported through the neighbouring face, where it runs the other way, so the
    // smaller of both end point pairings counts.
    EXPECT_LT(std::min(distance(found[0], e[0]) + distance(found[1], e[1]),
                       distance(found[0], e[1]) + distance(found[1], e[0])),
              1e-9);
    Net empty = net();
    out[0] = out[1] = -9;
    EXPECT_EQ(MKGetNearestNetVertex3(empty.get(), a.get(), out), 0);
    // An empty net answers 0 and leaves the output as it was, unlike the picks, which write -1 on
    // a miss.
    EXPECT_EQ(out[0], -9);
    EXPECT_EQ(MKGetNearestNetEdge3(empty.get(), a.get(), b.get(), out), 0);
    EXPECT_EQ(MKGetNearestNetVertex3(cube.get(), a.get(), nullptr), -1);
}

TEST_F(NetTest, FacePicksFromAbove) {
    Net cube = reference(2);
    int out[2];
    Ray nearest({0.5, 0.25, 10}, {0, 0, -1}, 0.1);
    // The depth goes in as the bound to beat and comes out as the depth of the hit. A search for
    // the nearest hit starts from a huge value, one for the farthest starts from 0.
    nearest.record.depth = 1e300;
    ASSERT_EQ(MKPickNetElement3(cube.get(), 3, &nearest.record, out), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], -1);
    EXPECT_NEAR(nearest.record.depth, 10.0, 1e-12);

    Ray farthest({0.5, 0.25, 10}, {0, 0, -1}, 0.1);
    farthest.record.depth = 0.0;
    ASSERT_EQ(MKPickNetElement3(cube.get(), 4, &farthest.record, out), 1);
    // From z = 10 the ray meets the top face at depth 10 and the bottom, at z = -5, at depth 15.
    EXPECT_NEAR(farthest.record.depth, 15.0, 1e-12);
    EXPECT_NEAR(vertex(cube.get(), out[0], 0)[2], -5.0, 1e-9);

    // Through the fan's centre, on the shared edges of its triangles.
    Ray centre({0, 0, 10}, {0, 0, -1}, 0.1);
    centre.record.depth = 1e300;
    ASSERT_EQ(MKPickNetElement3(cube.get(), 3, &centre.record, out), 1);
    EXPECT_EQ(out[0], 0);

    Ray miss({40, 40, 10}, {0, 0, -1}, 0.1);
    miss.record.depth = 1e300;
    EXPECT_EQ(MKPickNetElement3(cube.get(), 3, &miss.record, out), 0);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(MKPickNetElement3(cube.get(), 5, &nearest.record, out), 0);
    EXPECT_EQ(MKPickNetElement3(cube.get(), 3, nullptr, out), -1);
    // Only the origin is missing; the direction is borrowed from a valid ray, so the refusal can
    // have no other cause.
    MKPickRay noOrigin{nullptr, nearest.direction, 1, 1};
    EXPECT_EQ(MKPickNetElement3(cube.get(), 3, &noOrigin, out), -1);
}

TEST_F(NetTest, CornerAndEdgePicks) {
    Net cube = reference(2);
    // The corner (R, 0, 0) of face 0 is shared by three faces: the smallest
    // index is reported whichever face is clicked.
    const auto c = vertex(cube.get(), 0, 0);
    int out[2];
    // Slanting in from the side and above towards the corner (a vertical
    // ray would meet the corner below it as closely in the bottom's plane).
    const double h = std::sqrt(0.5);
    Ray corner({c[0] + 10, c[1], c[2] + 10 - 0.05}, {-h, 0, -h}, 0.5);
    corner.record.depth = 1e300;
    ASSERT_EQ(MKPickNetElement3(cube.get(), 1, &corner.record, out), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    // The distance is measured where the ray meets the plane of a face, not at right angles to the
    // ray. Down to z = 0 it moves 9.95 sideways as well, which leaves it 0.05 from the corner; the
    // perpendicular distance would be about 0.035.
    EXPECT_NEAR(corner.record.distance, 0.05, 1e-12);
    EXPECT_NEAR(corner.record.depth, 10 * std::sqrt(2.0), 0.1);

    // An edge of face 0 seen from above: reported once.
    const auto e = edge(cube.get(), 0, 0);
    const double mx = (e[0][0] + e[1][0]) / 2, my = (e[0][1] + e[1][1]) / 2;
    // The factor 0.99 pulls the point from the middle of the edge towards the origin, the centre
    // of face 0. The ray then hits the face itself, 0.025 inside the edge and well within the
    // tolerance of 0.5.
    Ray edgeRay({mx * 0.99, my * 0.99, 10}, {0, 0, -1}, 0.5);
    edgeRay.record.depth = 1e300;
    ASSERT_EQ(MKPickNetElement3(cube.get(), 2, &edgeRay.record, out), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    // It needs the hit to be nearer than the incoming depth.
    Ray shallow({mx * 0.99, my * 0.99, 10}, {0, 0, -1}, 0.5);
    shallow.record.depth = 5.0;
    EXPECT_EQ(MKPickNetElement3(cube.get(), 2, &shallow.record, out), 0);

    // Inside one face, the nearest edge even beyond the tolerance.
    int inout[2] = {-1, 7};
    Ray inside({0.1, 0.1, 10}, {0, 0, -1}, 0.01);
    inside.record.depth = 1e300;
    // The -1 passed in as face leaves the choice of face to the ray, and the face found is written
    // back. Edge 0 is about 2.36 away, far more than the tolerance of 0.01.
    ASSERT_EQ(MKPickNetFaceElement3(cube.get(), 2, &inside.record, inout), 1);
    EXPECT_EQ(inout[0], 0);
    EXPECT_EQ(inout[1], 0);
    int other[2] = {0, 7};
    // Kind 3 picks faces in MKPickNetElement3 but is refused here, and the element passed in as 7
    // is reset to -1.
    EXPECT_EQ(MKPickNetFaceElement3(cube.get(), 3, &inside.record, other), 0);
    EXPECT_EQ(other[1], -1);
    int missing[2] = {6, 0};
    EXPECT_EQ(MKPickNetFaceElement3(cube.get(), 1, &inside.record, missing), 0);
}

TEST_F(NetTest, FoldingEdgePicks) {
    Net cube = reference(2);
    Context c = context();
    MKGetNetFoldingContextFromFace3(cube.get(), -1, 1.0, c.get());
    // Unfolds the solid around face 0, so that all faces lie in its plane and a ray from above can
    // reach each of them.
    ASSERT_EQ(MKOperateNetFoldingContext3(c.get(), cube.get()), 6);
    // Face 1 lies flat across edge 3 of face 0: clicking it reports the hinge.
    const auto v = vertex(cube.get(), 1, 4);
    MKNetFoldingEdgeInfo info;
    Ray onChild({v[0], v[1], 10}, {0, 0, -1}, 0.1);
    onChild.record.depth = 1e300;
    ASSERT_EQ(MKPickNetFoldingEdge3(cube.get(), &onChild.record, &info), 1);
    EXPECT_EQ(info.face, 1);
    EXPECT_EQ(info.edge, 0);
    EXPECT_EQ(info.partnerFace, 0);
    EXPECT_EQ(info.partnerEdge, 3);
    // The hinge is flat now, hence pi, while the folded angle keeps the solid's right angle. The
    // click at the centre of face 1 projects to the middle of the hinge, parameter 0.5, at half
    // the side of 5, distance 2.5.
    EXPECT_NEAR(info.currentAngle, 3.141592653589793, 1e-12);
    EXPECT_NEAR(info.foldedAngle, 1.5707963267948966, 1e-12);
    EXPECT_NEAR(info.parameter, 0.5, 1e-9);
    EXPECT_NEAR(info.distance, 2.5, 1e-9);
    EXPECT_NEAR(info.partnerNormal[2], 1.0, 1e-12);
    EXPECT_EQ(info.start[3], 1.0);

    // The reference face reports its glued edge farthest from the click.
    const auto a = edge(cube.get(), 0, 0);
    // The weights add up to 0.9, which puts the click inside face 0, 0.25 from edge 0. Edge 2 on
    // the opposite side is 4.75 away, farther than edges 1 and 3 with 3.25 and 1.75.
    Ray onRoot({a[0][0] * 0.6 + a[1][0] * 0.3, a[0][1] * 0.6 + a[1][1] * 0.3, 10}, {0, 0, -1}, 0.1);
    onRoot.record.depth = 1e300;
    ASSERT_EQ(MKPickNetFoldingEdge3(cube.get(), &onRoot.record, &info), 1);
    EXPECT_EQ(info.face, 0);
    EXPECT_EQ(info.edge, 2);

    Ray miss({90, 90, 10}, {0, 0, -1}, 0.1);
    miss.record.depth = 1e300;
    EXPECT_EQ(MKPickNetFoldingEdge3(cube.get(), &miss.record, &info), 0);
    // A miss resets the record, so a hinge from the pick before cannot be mistaken for the answer.
    EXPECT_EQ(info.face, -1);
    EXPECT_EQ(info.partnerEdge, -1);
    EXPECT_EQ(MKPickNetFoldingEdge3(cube.get(), &miss.record, nullptr), -1);

    // Setting the picked hinge's angle back to folded.
    info.partnerFace = 0;
    info.partnerEdge = 3;
    info.currentAngle = 1.5707963267948966;
    // The face and edge fields are still -1 from the miss. The partner's side and the angle are
    // enough for the update to find the hinge, and the context's text names it by that side, face
    // 0 and edge 3.
    EXPECT_EQ(MKUpdateNetFoldingContextEdge3(cube.get(), &info, c.get()), 1);
    EXPECT_NE(text(c.get()).find("L(0,3,1,0,0)"), std::string::npos);
}

}  // namespace

}  // namespace netqueries_test

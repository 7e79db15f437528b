// Segment and ray constructions: their kind codes, the pieces of the line
// they keep, and the measures of those pieces.
#include <gtest/gtest.h>

#include <cmath>

#include "CurveSubsetFixtures.h"

namespace segmentsandrays_test {

namespace {

using namespace curvetest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Whether the point lies in the subset of the line.
int contains(sMKLine3* line, sMKLineSubset3* subset, std::initializer_list<double> p) {
    // The list must hold at least three coordinates, because they are read by index without a size
    // check. The weight is left at its default, so only finite points can be asked about here.
    Point3 point = point3(p.begin()[0], p.begin()[1], p.begin()[2]);
    LineParameter3 parameter(MKCreateLineParameter3());
    // A subset is tested by parameter, not by point, so the point must first be located on the
    // line. The check is an EXPECT because gtest's ASSERT macros need a function returning void.
    EXPECT_EQ(MKGetParameterFromLinePoint3(point.get(), line, parameter.get()), 1);
    return MKIsParameterInLineSubset3(parameter.get(), line, subset);
}

// Keeps the answer of a construction beside the line and subset it wrote. The two belong together:
// the subset is a range of parameters on that line and means nothing on another one.
struct Built {
    int answer;
    Line3 line{MKCreateLine3()};
    LineSubset3 subset = lineSubset3();
};

// Coordinates are x, y, z and an optional weight, taken as 1 when absent. With ray set, the same
// two points go to the ray construction instead. The answer is stored, not asserted, so that tests
// of degenerate input can inspect it.
Built segment(std::vector<double> a, std::vector<double> b, bool ray = false) {
    // Only answer is given here; the line and the subset come from their default member
    // initialisers, so both are real handles before the construction writes to them.
    Built built{0};
    Point3 p = point3(a[0], a[1], a[2], a.size() > 3 ? a[3] : 1.0);
    Point3 q = point3(b[0], b[1], b[2], b.size() > 3 ? b[3] : 1.0);
    built.answer = ray ? MKGetRayByTwoPoints3(p.get(), q.get(), built.line.get(), built.subset.get())
                       : MKGetSegmentByTwoPoints3(p.get(), q.get(), built.line.get(), built.subset.get());
    return built;
}

TEST(Segments, KeepThePieceBetweenTheirPoints) {
    Built s = segment({0, 0, 0}, {1, 0, 0});
    // The answer is a kind code: 2 for a segment, 3 for a ray, 1 for a segment whose points
    // coincide and 0 for degenerate input.
    ASSERT_EQ(s.answer, 2);
    struct Case {
        std::initializer_list<double> point;
        int inside;
    };
    // The piece is closed: both end points count as inside. Points on the line beyond either end
    // are outside, whether near (1.5) or far (-40).
    for (const Case& c : {Case{{0.5, 0, 0}, 1}, Case{{0, 0, 0}, 1}, Case{{1, 0, 0}, 1}, Case{{-0.5, 0, 0}, 0},
                          Case{{1.5, 0, 0}, 0}, Case{{-40, 0, 0}, 0}})
        EXPECT_EQ(contains(s.line.get(), s.subset.get(), c.point), c.inside) << c.point.begin()[0];

    Point3 p = point3(0, 0, 0), q = point3(0, 0, 0);
    // The end points come back in the order in which they were given, so p receives the first
    // point and q the second.
    ASSERT_EQ(MKGetEndpointsOfSubline3(s.line.get(), s.subset.get(), p.get(), q.get()), 1);
    EXPECT_TRUE(near(affine(coords(p.get())), {0, 0, 0}));
    EXPECT_TRUE(near(affine(coords(q.get())), {1, 0, 0}));
}

TEST(Segments, LengthIsTheDistanceOfTheirPoints) {
    struct Case {
        std::vector<double> a, b;
        double length;
    };
    // Lengths follow from affine differences: (1, 2, 3) to (4, 6, 3) differs by (3, 4, 0), hence
    // 5. The point (0, 0, -4) of weight -2 is (0, 0, 2), hence 2. The last row checks that a small
    // difference survives large coordinates.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 1.0},
        {{1, 2, 3}, {4, 6, 3}, 5.0},
        {{-3, 0, 0}, {1, 0, 0}, 4.0},
        // A point of negative weight is the same point.
        {{0, 0, 0, -1}, {0, 0, 2}, 2.0},
        {{0, 0, 0}, {0, 0, -4, -2}, 2.0},
        {{1e6, 0, 0}, {1e6, 3, 4}, 5.0},
    };
    for (const Case& c : cases) {
        Built s = segment(c.a, c.b);
        ASSERT_EQ(s.answer, 2);
        Real length = real();
        ASSERT_EQ(MKGetLengthOfSubline3(s.line.get(), s.subset.get(), length.get()), 1);
        // The tolerance is relative to the expected length, so every row is held to the same
        // number of digits.
        EXPECT_NEAR(value(length), c.length, 1e-9 * c.length);
        // The centre of a segment is its midpoint.
        Point3 centre = point3(0, 0, 0);
        ASSERT_EQ(MKGetIsobarycenterOfSubline3(s.line.get(), s.subset.get(), centre.get()), 1);
        const auto m = affine(coords(centre.get()));
        // Homogeneous coordinates must be divided by their weights before averaging. In the row
        // with (0, 0, -4, -2) the second point becomes z = 2, so the expected midpoint has z = 1,
        // not -2.
        const double wa = c.a.size() > 3 ? c.a[3] : 1.0, wb = c.b.size() > 3 ? c.b[3] : 1.0;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[i], (c.a[i] / wa + c.b[i] / wb) / 2, 1e-6);
    }
}

TEST(Segments, EqualPointsAnswerOneAndChangeNothing) {
    Built s = segment({0, 0, 0}, {1, 0, 0});
    const auto before = coords(s.line.get());
    // (4, 4, 4) of weight 2 is the affine point (2, 2, 2), so the points are equal although their
    // coordinates differ.
    Point3 p = point3(2, 2, 2), q = point3(4, 4, 4, 2);
    EXPECT_EQ(MKGetSegmentByTwoPoints3(p.get(), q.get(), s.line.get(), s.subset.get()), 1);
    EXPECT_EQ(coords(s.line.get()), before);
    // The subset must survive as well as the line: the old segment from 0 to 1 still contains its
    // midpoint after the refused construction.
    EXPECT_EQ(contains(s.line.get(), s.subset.get(), {0.5, 0, 0}), 1);
    // A ray has no counterpart of the one-point segment: without a second distinct point it has no
    // direction, so the same input answers 0 here, not 1.
    EXPECT_EQ(MKGetRayByTwoPoints3(p.get(), q.get(), s.line.get(), s.subset.get()), 0);
    EXPECT_EQ(coords(s.line.get()), before);
}

TEST(Segments, PointsAtInfinityAreDegenerate) {
    // Weight 0 marks a point at infinity. Either end alone is enough to refuse a segment, and a
    // ray does not accept a direction in place of its second point.
    EXPECT_EQ(segment({1, 0, 0, 0}, {0, 0, 0}).answer, 0);
    EXPECT_EQ(segment({0, 0, 0}, {0, 1, 0, 0}).answer, 0);
    EXPECT_EQ(segment({0, 0, 0}, {0, 1, 0, 0}, true).answer, 0);
}

TEST(Segments, PointsThatAreNotNumbersAreDegenerate) {
    // Comparisons with NaN are false, so a check written as "distance below tolerance" would let
    // such points through. One NaN coordinate in either point has to give the degenerate answer.
    const double nan = std::nan("");
    EXPECT_EQ(segment({nan, 0, 0}, {1, 0, 0}).answer, 0);
    EXPECT_EQ(segment({0, 0, 0}, {1, nan, 0}).answer, 0);
    EXPECT_EQ(segment({nan, 0, 0}, {1, 0, 0}, true).answer, 0);
}

TEST(Segments, ByPointAndVector) {
    Point3 p = point3(1, 1, 1);
    Vector3 v = vector3(0, 0, 2);
    Line3 line(MKCreateLine3());
    LineSubset3 subset = lineSubset3();
    // The second end is the point moved by the vector: (1, 1, 1) plus (0, 0, 2) gives (1, 1, 3).
    // The vector's length therefore matters, not just its direction.
    ASSERT_EQ(MKGetSegmentByPointAndVector3(p.get(), v.get(), line.get(), subset.get()), 2);
    Point3 a = point3(0, 0, 0), b = point3(0, 0, 0);
    ASSERT_EQ(MKGetEndpointsOfSubline3(line.get(), subset.get(), a.get(), b.get()), 1);
    EXPECT_TRUE(near(affine(coords(a.get())), {1, 1, 1}));
    EXPECT_TRUE(near(affine(coords(b.get())), {1, 1, 3}));
    Vector3 zero = vector3(0, 0, 0);
    // A zero vector makes both ends coincide, which gets the same answer 1 as two equal points.
    EXPECT_EQ(MKGetSegmentByPointAndVector3(p.get(), zero.get(), line.get(), subset.get()), 1);
    // The cast compiles, but the handle still refers to a point. The kind is checked at run time,
    // and a mismatch answers -1, distinct from the 0 of degenerate geometry.
    EXPECT_EQ(MKGetSegmentByPointAndVector3(p.get(), reinterpret_cast<sMKVector3*>(p.get()), line.get(),
                                            subset.get()),
              -1);
}

TEST(Rays, KeepTheSideOfTheirSecondPoint) {
    Built r = segment({0, 0, 0}, {1, 0, 0}, true);
    ASSERT_EQ(r.answer, 3);
    struct Case {
        std::initializer_list<double> point;
        int inside;
    };
    // The origin itself belongs to the ray and there is no far limit, as 1e9 shows. The point at
    // -1e-3 is outside, so any tolerance at the origin must be smaller than that.
    for (const Case& c : {Case{{5, 0, 0}, 1}, Case{{0, 0, 0}, 1}, Case{{0.5, 0, 0}, 1}, Case{{1e9, 0, 0}, 1},
                          Case{{-1, 0, 0}, 0}, Case{{-1e-3, 0, 0}, 0}})
        EXPECT_EQ(contains(r.line.get(), r.subset.get(), c.point), c.inside) << c.point.begin()[0];

    // Its ends are its origin and its point at infinity.
    Point3 p = point3(0, 0, 0), q = point3(0, 0, 0);
    ASSERT_EQ(MKGetEndpointsOfSubline3(r.line.get(), r.subset.get(), p.get(), q.get()), 1);
    // Both ends are compared in homogeneous form because the far one has weight 0 and so no affine
    // coordinates. Its first three numbers give the direction of the ray.
    EXPECT_TRUE(near(coords(p.get()), {0, 0, 0, 1}));
    EXPECT_TRUE(sameDirection(coords(q.get()), {1, 0, 0, 0}, false));

    // The point starts at (7, 7, 7) so that a call which wrote nothing could not pass for one that
    // found the origin.
    Point3 origin = point3(7, 7, 7);
    EXPECT_EQ(MKGetOriginOfSubline3(r.line.get(), r.subset.get(), origin.get()), 1);
    EXPECT_TRUE(near(coords(origin.get()), {0, 0, 0, 1}));
}

TEST(Rays, FromAPointBeyondTheirDirection) {
    // From (2, 0, 0) through (1, 0, 0): the ray runs towards -x.
    Built r = segment({2, 0, 0}, {1, 0, 0}, true);
    ASSERT_EQ(r.answer, 3);
    EXPECT_EQ(contains(r.line.get(), r.subset.get(), {-100, 0, 0}), 1);
    EXPECT_EQ(contains(r.line.get(), r.subset.get(), {3, 0, 0}), 0);
    Point3 origin = point3(0, 0, 0);
    EXPECT_EQ(MKGetOriginOfSubline3(r.line.get(), r.subset.get(), origin.get()), 1);
    EXPECT_TRUE(near(affine(coords(origin.get())), {2, 0, 0}));
}

TEST(Rays, HaveNoFiniteLengthButAnIsobarycentreAtInfinity) {
    Built r = segment({0, 1, 0}, {0, 3, 0}, true);
    // The value -7 cannot be a length, so finding it unchanged afterwards proves that the refused
    // call wrote nothing.
    Real length = real(-7.0);
    EXPECT_EQ(MKGetLengthOfSubline3(r.line.get(), r.subset.get(), length.get()), 0);
    EXPECT_EQ(value(length), -7.0);
    Point3 centre = point3(0, 0, 0);
    // Unlike the length, the centre of an unbounded piece has an answer: the point of weight 0 in
    // the ray's direction, here +y.
    EXPECT_EQ(MKGetIsobarycenterOfSubline3(r.line.get(), r.subset.get(), centre.get()), 1);
    EXPECT_NEAR(coords(centre.get())[3], 0.0, 1e-12);
    EXPECT_TRUE(sameDirection(coords(centre.get()), {0, 1, 0, 0}, false));
}

TEST(SublineMeasures, OriginNeedsExactlyOneFiniteEnd) {
    Built s = segment({0, 0, 0}, {1, 0, 0});
    Point3 origin = point3(7, 7, 7);
    // A segment has two finite ends, so neither is singled out and the answer is 0. That answer
    // does not mean that the output was left alone, so callers must test it before using the
    // point.
    EXPECT_EQ(MKGetOriginOfSubline3(s.line.get(), s.subset.get(), origin.get()), 0);
    // The point holds the first end point of the segment.
    EXPECT_TRUE(near(affine(coords(origin.get())), {0, 0, 0}));
}

TEST(SublineMeasures, EmptyAndNullSubsets) {
    Built s = segment({0, 0, 0}, {1, 0, 0});
    // Clipping with a box that holds nothing of the segment empties it.
    const double far[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 10, 10, 1};
    Transfo3 t = identity3();
    // The sixteen numbers are stored column by column, so the last four hold the shift by (10, 10,
    // 10), away from the segment between 0 and 1 on the x axis.
    MKSetTransfoDoubleMatrix3(far, t.get());
    MKClipLineSubset3(s.subset.get(), s.line.get(), t.get());
    Real length = real(-7.0);
    // An empty subset has a valid length, zero, and answers 1. Answer 0 is kept for a length that
    // cannot be given, as for a ray or a missing subset.
    EXPECT_EQ(MKGetLengthOfSubline3(s.line.get(), s.subset.get(), length.get()), 1);
    EXPECT_EQ(value(length), 0.0);
    Point3 p = point3(7, 7, 7), q = point3(7, 7, 7);
    EXPECT_EQ(MKGetIsobarycenterOfSubline3(s.line.get(), s.subset.get(), p.get()), 0);
    EXPECT_EQ(MKGetEndpointsOfSubline3(s.line.get(), s.subset.get(), p.get(), q.get()), 0);
    EXPECT_TRUE(near(affine(coords(p.get())), {7, 7, 7}));

    Real untouched = real(-7.0);
    // The two measures treat a null subset differently: the length answers 0 and leaves its
    // output, while the isobarycentre below answers -1, as for a wrong handle.
    EXPECT_EQ(MKGetLengthOfSubline3(s.line.get(), nullptr, untouched.get()), 0);
    EXPECT_EQ(value(untouched), -7.0);
    EXPECT_EQ(MKGetIsobarycenterOfSubline3(s.line.get(), nullptr, p.get()), -1);
}

TEST(SublineMeasures, WholeLineReachesInfinity) {
    Line3 axis = line3({0, 0, 0}, {1, 0, 0});
    // A newly made subset keeps the whole line, so no clipping or filling is needed to reach the
    // unbounded case.
    LineSubset3 whole = lineSubset3();
    Real length = real(-7.0);
    EXPECT_EQ(MKGetLengthOfSubline3(axis.get(), whole.get(), length.get()), 0);
    EXPECT_EQ(value(length), -7.0);
}

TEST(CurveSubsetValues, CreateDestroyCopyAndFill) {
    Built s = segment({0, 0, 0}, {1, 0, 0});
    LineSubset3 copy = lineSubset3();
    // The source comes first and the target second. Copy and fill answer 0 on success, unlike the
    // constructions, where 0 means degenerate.
    EXPECT_EQ(MKCopyLineSubset3(s.subset.get(), copy.get()), 0);
    EXPECT_EQ(contains(s.line.get(), copy.get(), {2, 0, 0}), 0);
    EXPECT_EQ(MKSetToFullLineSubset3(copy.get()), 0);
    EXPECT_EQ(contains(s.line.get(), copy.get(), {2, 0, 0}), 1);
    // The copy shares nothing with its source: after the copy is filled, 2 lies inside it but is
    // still outside the original segment.
    EXPECT_EQ(contains(s.line.get(), s.subset.get(), {2, 0, 0}), 0);

    // The four curve-subset kinds share one class.
    ConicSubset3 conic(MKCreateConicSubset3());
    ASSERT_NE(conic.get(), nullptr);
    EXPECT_EQ(MKCopyLineSubset2(reinterpret_cast<sMKLineSubset2*>(conic.get()),
                                reinterpret_cast<sMKLineSubset2*>(copy.get())),
              0);
    EXPECT_EQ(MKSetToFullConicSubset2(reinterpret_cast<sMKConicSubset2*>(copy.get())), 0);

    // A refused destroy must leave the object alive: this same line handle is passed again two
    // calls later and is still owned by s.
    EXPECT_EQ(MKDestroyLineSubset3(reinterpret_cast<sMKLineSubset3*>(s.line.get())), -1);
    EXPECT_EQ(MKDestroyLineSubset3(nullptr), -1);
    EXPECT_EQ(MKCopyLineSubset3(s.subset.get(), reinterpret_cast<sMKLineSubset3*>(s.line.get())), -1);
    EXPECT_EQ(MKSetToFullLineSubset2(nullptr), -1);
}

}  // namespace

}  // namespace segmentsandrays_test

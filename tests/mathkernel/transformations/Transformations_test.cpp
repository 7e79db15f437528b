// Plane and space transformations: the exact matrix of every builder, their
// degenerate answers, compositions and texts.
#include <gtest/gtest.h>
#include <ovxmk/MKTransformations.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "KernelValues.h"
#include "RecordingSink.h"
#include "WideText.h"

namespace transformations_test {

using namespace ovxtest;

namespace {

using M3 = std::array<double, 9>;
using M4 = std::array<double, 16>;

using ovxtest::RecordingSink;

// RAII owners of transformation handles.
struct Transfo2 {
    // The struct owns this handle and its destructor releases it. Pass these objects by reference,
    // because a copy would hold the same handle and destroy it again.
    sMKTransfo2* h = MKCreateTransfo2();
    ~Transfo2() { MKDestroyTransfo2(h); }
    // Returns the nine numbers column by column. The array starts at zero, so a failed read yields
    // a zero matrix and not stray memory.
    M3 matrix() const {
        M3 m{};
        EXPECT_EQ(MKGetTransfoDoubleMatrix2(h, m.data()), 0);
        return m;
    }
    // The serialiser is expected to deliver the text in a single write. With none or several, the
    // result is empty and the caller's comparison fails.
    std::string text() const {
        RecordingSink out;
        EXPECT_EQ(MKSerializeTransfo2(h, &out.sink), 0);
        return out.writes.size() == 1 ? u8(out.writes[0]) : "";
    }
};

struct Transfo3 {
    sMKTransfo3* h = MKCreateTransfo3();
    ~Transfo3() { MKDestroyTransfo3(h); }
    M4 matrix() const {
        M4 m{};
        EXPECT_EQ(MKGetTransfoDoubleMatrix3(h, m.data()), 0);
        return m;
    }
    std::string text() const {
        RecordingSink out;
        EXPECT_EQ(MKSerializeTransfo3(h, &out.sink), 0);
        return out.writes.size() == 1 ? u8(out.writes[0]) : "";
    }
    // Sets an arbitrary recognisable matrix (scaled to unit norm on the way).
    void scramble() {
        // The numbers 1 to 16 form a singular matrix, which the space setter accepts. Their
        // squares add up to 1496, so the first entry is stored as 1 / sqrt(1496). Tests must
        // therefore read the matrix back before comparing.
        M4 m;
        for (int i = 0; i < 16; ++i) m[i] = i + 1;
        ASSERT_EQ(MKSetTransfoDoubleMatrix3(m.data(), h), 0);
    }
};

const M4 kIdentity4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Entry (r, c) of a matrix stored column by column.
double at(const M4& m, int r, int c) {
    // Column c starts at index 4c, so the shift of an affine matrix sits at indices 12, 13 and 14,
    // and the bottom row at 3, 7, 11 and 15.
    return m[r + 4 * c];
}

// The affine image of (x, y, z).
std::array<double, 3> image(const M4& m, std::array<double, 3> p) {
    // The fourth row gives the weight by which the others are divided, so a common factor of the
    // whole matrix cancels. The weight must not be zero, which means the image has to be a finite
    // point.
    double out[4];
    for (int r = 0; r < 4; ++r)
        out[r] = at(m, r, 0) * p[0] + at(m, r, 1) * p[1] + at(m, r, 2) * p[2] + at(m, r, 3);
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

// The result applies b first and a second when used on column vectors, which is the order the
// composition tests rely on.
M4 product(const M4& a, const M4& b) {
    M4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i + 4 * j] += at(a, i, k) * at(b, k, j);
    return r;
}

void expectNear(const M4& actual, const M4& expected, double tolerance = 1e-12) {
    // Entries are compared one by one, not up to a common factor. A builder that returned the
    // right map at another scale would fail here, although image would not show it.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "entry (" << i % 4 << ", " << i / 4 << ")";
}

void expectPoint(std::array<double, 3> actual, std::array<double, 3> expected) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << "coordinate " << i;
}

TEST(Transformations, NewOnesAreTheIdentityWithExactTexts) {
    Transfo2 t2;
    Transfo3 t3;
    // The comparison is exact, as a new transformation holds plain ones and zeros. The parentheses
    // around the M3 value keep its commas from splitting the macro's arguments.
    EXPECT_EQ(t2.matrix(), (M3{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(t3.matrix(), kIdentity4);
    EXPECT_EQ(t2.text(), "((1,0,0),(0,1,0),(0,0,1))");
    EXPECT_EQ(t3.text(), "((1,0,0,0),(0,1,0,0),(0,0,1,0),(0,0,0,1))");
}

TEST(Transformations, TranslationTextsHoldOneTuplePerColumn) {
    Transfo2 t2;
    Vector2 v2(2, -3.5);
    EXPECT_EQ(MKGetTranslationByVector2(v2.get(), t2.h), 1);
    // The shift appears as the last tuple because tuples are columns. Printed by rows, 2 and -3.5
    // would stand at the ends of the first two tuples.
    EXPECT_EQ(t2.text(), "((1,0,0),(0,1,0),(2,-3.5,1))");
    Transfo3 t3;
    Vector3 v3(1, 2, 0.25);
    EXPECT_EQ(MKGetTranslationByVector3(v3.get(), t3.h), 1);
    EXPECT_EQ(t3.text(), "((1,0,0,0),(0,1,0,0),(0,0,1,0),(1,2,0.25,1))");
}

TEST(Transformations, WrongKindsAnswerMinusOneAndWriteNothing) {
    Transfo2 t2;
    Transfo3 t3;
    // An unusual matrix is set first, so that a refused call which still wrote something, even the
    // identity, would show in the final comparison.
    t3.scramble();
    const M4 before = t3.matrix();
    // Both handle types are opaque, so the cast compiles and only the run-time kind check can tell
    // a plane transformation from a space one.
    auto* t2As3 = reinterpret_cast<sMKTransfo3*>(t2.h);
    Vector3 v(1, 2, 3);
    Point3 p(1, 2, 3);
    Real k(2);
    double out[16];
    // The refusal must not release anything: t2 is used again below and its own destructor
    // destroys the handle later.
    EXPECT_EQ(MKDestroyTransfo3(t2As3), -1);
    EXPECT_EQ(MKDestroyTransfo2(nullptr), -1);
    EXPECT_EQ(MKCopyTransfo3(t2As3, t3.h), -1);
    EXPECT_EQ(MKGetTransfoDoubleMatrix3(t2As3, out), -1);
    EXPECT_EQ(MKSetTransfoToIdentity3(t2As3), -1);
    EXPECT_EQ(MKGetTranslationByVector3(reinterpret_cast<sMKVector3*>(p.get()), t3.h), -1);
    // Each argument is checked, not only the target: here the factor is a vector, and in the next
    // call the centre is a number.
    EXPECT_EQ(MKGetDilationByCenterAndFactor3(p.get(), reinterpret_cast<sMKReal*>(v.get()), t3.h), -1);
    EXPECT_EQ(MKGetDilationByCenterAndFactor3(reinterpret_cast<sMKPoint3*>(k.get()), k.get(), t3.h), -1);
    EXPECT_EQ(MKConcatRotation2(t2.h, reinterpret_cast<sMKReal*>(v.get())), -1);
    EXPECT_EQ(MKConcatScale3(t3.h, reinterpret_cast<sMKVector3*>(p.get())), -1);
    EXPECT_EQ(MKParseTransfo3(t2As3, u"((1,0,0,0),(0,1,0,0),(0,0,1,0),(0,0,0,1))", nullptr), -1);
    EXPECT_EQ(t3.matrix(), before);
    EXPECT_EQ(t2.matrix(), (M3{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(Transformations, CopyTakesAllNumbers) {
    Transfo3 a, b;
    a.scramble();
    EXPECT_EQ(MKCopyTransfo3(a.h, b.h), 0);
    EXPECT_EQ(b.matrix(), a.matrix());
}

TEST(MatrixSetters, ScaleToUnitNormAndRejectAsTheKindSays) {
    Transfo2 t2;
    // The norm of these nine numbers is sqrt(12), so each 2 becomes 2 / sqrt(12) = 1 / sqrt(3).
    const double regular[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
    EXPECT_EQ(MKSetTransfoDoubleMatrix2(regular, t2.h), 0);
    const double s = 1 / std::sqrt(3.0);
    const M3 scaled = t2.matrix();
    for (int i : {0, 4, 8}) EXPECT_NEAR(scaled[i], s, 1e-15);

    // Singular in the plane: -1, with the scaled numbers kept.
    const double singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
    // The second column (2, 4, 6) is twice the first, so the determinant is zero. The answer -1
    // does not mean that nothing changed, since the target now holds the rejected matrix.
    EXPECT_EQ(MKSetTransfoDoubleMatrix2(singular, t2.h), -1);
    const double norm = std::sqrt(1 + 4 + 9 + 4 + 16 + 36 + 1);
    EXPECT_NEAR(t2.matrix()[1], 2 / norm, 1e-15);

    // Zeros: -1, the numbers stay as passed.
    const double zeros[16] = {};
    // A zero matrix has no norm to divide by, so it is stored unscaled, yet the answer is -1 as
    // well. The array has sixteen entries so that the space setter can use it too.
    EXPECT_EQ(MKSetTransfoDoubleMatrix2(zeros, t2.h), -1);
    EXPECT_EQ(t2.matrix(), M3{});
    EXPECT_EQ(MKSetTransfoDoubleMatrix2(nullptr, t2.h), -1);

    // In space a singular matrix is accepted, scaled.
    Transfo3 t3;
    double flat[16] = {};
    flat[0] = 3;
    flat[5] = 4;
    // The norm of 3 and 4 is 5, hence the 0.6 and 0.8 below. Only two columns are non-zero, so the
    // matrix is singular and would be refused in the plane.
    EXPECT_EQ(MKSetTransfoDoubleMatrix3(flat, t3.h), 0);
    EXPECT_DOUBLE_EQ(t3.matrix()[0], 0.6);
    EXPECT_DOUBLE_EQ(t3.matrix()[5], 0.8);
    EXPECT_EQ(MKSetTransfoDoubleMatrix3(zeros, t3.h), -1);
    EXPECT_EQ(t3.matrix(), M4{});
    EXPECT_EQ(MKSetTransfoToIdentity3(t3.h), 0);
    EXPECT_EQ(t3.matrix(), kIdentity4);
}

TEST(Builders, TranslationByTwoPoints) {
    Transfo3 t;
    // The second point has weight 2 and is the affine point (1, 2, 3), the same as the first. The
    // shift must be computed after dividing by the weights; otherwise it would be (1, 2, 3) and
    // not zero.
    Point3 from(1, 2, 3), to(2, 4, 6, 2), far(1, 0, 0, 0);
    EXPECT_EQ(MKGetTranslationByTwoPoints3(from.get(), to.get(), t.h), 1);
    M4 expected = kIdentity4;
    expected[12] = 0, expected[13] = 0, expected[14] = 0;  // the same affine point
    expectNear(t.matrix(), expected);

    Point3 q(4, 6, 8);
    EXPECT_EQ(MKGetTranslationByTwoPoints3(from.get(), q.get(), t.h), 1);
    // The origin's image is the shift itself: (4, 6, 8) minus (1, 2, 3).
    expectPoint(image(t.matrix(), {0, 0, 0}), {3, 4, 5});

    // A point at infinity: 0, and the matrix is left as the identity.
    t.scramble();
    // This builder differs from the others tested here: on failure it overwrites the target, where
    // the dilation and reflection builders keep the previous matrix.
    EXPECT_EQ(MKGetTranslationByTwoPoints3(from.get(), far.get(), t.h), 0);
    EXPECT_EQ(t.matrix(), kIdentity4);

    Transfo2 t2;
    Point2 a(1, 1), b(3, 4, 1);
    EXPECT_EQ(MKGetTranslationByTwoPoints2(a.get(), b.get(), t2.h), 1);
    const M3 m = t2.matrix();
    // In nine numbers stored by columns the shift stands at indices 6 and 7: (3, 4) minus (1, 1)
    // gives 2 and 3.
    EXPECT_NEAR(m[6], 2, 1e-12);
    EXPECT_NEAR(m[7], 3, 1e-12);
}

TEST(Builders, DilationTable) {
    struct Case {
        double factor;
        std::array<double, 4> centre;
        int result;
    };
    // A zero factor would collapse space onto the centre and has no inverse, so it is refused, and
    // a factor of 1e-13 counts as zero. Negative factors are valid.
    const Case cases[] = {
        {2, {1, 2, 3, 1}, 1},     {1, {1, 2, 3, 1}, 1}, {-1, {1, 2, 3, 1}, 1},
        {-0.5, {0, 0, 0, 1}, 1},  {0, {1, 2, 3, 1}, 0},  // factor zero
        {1e-13, {1, 2, 3, 1}, 0},                        // zero under the tolerance
        {2, {1, 2, 3, 0}, 0},                            // centre at infinity
    };
    for (const Case& c : cases) {
        Transfo3 t;
        t.scramble();
        const M4 before = t.matrix();
        Point3 centre(c.centre[0], c.centre[1], c.centre[2], c.centre[3]);
        Real factor(c.factor);
        ASSERT_EQ(MKGetDilationByCenterAndFactor3(centre.get(), factor.get(), t.h), c.result) << c.factor;
        if (c.result == 0) {
            EXPECT_EQ(t.matrix(), before);
            continue;
        }
        // The map is p -> k p + (1 - k) c, which leaves the centre c fixed. For factor 2 and
        // centre (1, 2, 3) the diagonal is 2 and the shift is (-1, -2, -3). Index 5i is the i-th
        // diagonal entry.
        M4 expected = kIdentity4;
        for (int i = 0; i < 3; ++i) {
            expected[5 * i] = c.factor;
            expected[12 + i] = c.centre[i] * (1 - c.factor);
        }
        expectNear(t.matrix(), expected);
    }
    // Factor 1 is the identity; factor -1 is the point reflection in the centre.
    Transfo3 one, minusOne, reflection;
    Point3 centre(1, -2, 5);
    Real k1(1), km1(-1);
    MKGetDilationByCenterAndFactor3(centre.get(), k1.get(), one.h);
    expectNear(one.matrix(), kIdentity4);
    MKGetDilationByCenterAndFactor3(centre.get(), km1.get(), minusOne.h);
    EXPECT_EQ(MKGetPointReflectionByCenter3(centre.get(), reflection.h), 1);
    expectNear(minusOne.matrix(), reflection.matrix());
    // The reflection sends p to 2c - p, so the origin goes to twice the centre (1, -2, 5).
    expectPoint(image(reflection.matrix(), {0, 0, 0}), {2, -4, 10});

    Transfo2 t2;
    Point2 c2(1, 1);
    Real k3(3);
    EXPECT_EQ(MKGetDilationByCenterAndFactor2(c2.get(), k3.get(), t2.h), 1);
    const M3 m = t2.matrix();
    EXPECT_NEAR(m[0], 3, 1e-12);
    EXPECT_NEAR(m[4], 3, 1e-12);
    EXPECT_NEAR(m[6], -2, 1e-12);
    EXPECT_NEAR(m[7], -2, 1e-12);
    EXPECT_NEAR(m[8], 1, 1e-12);
}

TEST(Builders, PointReflectionNeedsAFiniteCentre) {
    Transfo3 t;
    t.scramble();
    const M4 before = t.matrix();
    // Weight 0 gives only a direction, and no point halfway between p and its image can be taken
    // from it.
    Point3 far(0, 0, 1, 0);
    EXPECT_EQ(MKGetPointReflectionByCenter3(far.get(), t.h), 0);
    EXPECT_EQ(t.matrix(), before);
}

TEST(Builders, PlaneReflection) {
    Transfo3 t;
    Plane3 z1({0, 0, 2, -2});  // z = 1
    // The coefficients need not have a unit normal: 2z - 2 = 0 is z = 1. The reflection sends z to
    // 2 - z, which puts -1 at index 10 and 2 at index 14.
    EXPECT_EQ(MKGetPlaneReflectionByPlane3(z1.get(), t.h), 1);
    M4 expected = kIdentity4;
    expected[10] = -1;
    expected[14] = 2;
    expectNear(t.matrix(), expected);

    Plane3 diagonal({1, -1, 0, 0});  // x = y
    EXPECT_EQ(MKGetPlaneReflectionByPlane3(diagonal.get(), t.h), 1);
    expectPoint(image(t.matrix(), {1, 2, 3}), {2, 1, 3});

    t.scramble();
    const M4 before = t.matrix();
    // Only the constant term is non-zero, so the plane has no normal to reflect along, and the
    // target stays as it was.
    Plane3 atInfinity({0, 0, 0, 1});
    EXPECT_EQ(MKGetPlaneReflectionByPlane3(atInfinity.get(), t.h), 0);
    EXPECT_EQ(t.matrix(), before);
}

TEST(Builders, LineReflectionIsAHalfTurn) {
    Transfo3 t;
    Line3 xAxis({0, 0, 0, 1}, {1, 0, 0, 1});
    EXPECT_EQ(MKGetLineReflectionByAxis3(xAxis.get(), t.h), 1);
    M4 expected = kIdentity4;
    expected[5] = -1;
    expected[10] = -1;
    expectNear(t.matrix(), expected);

    Line3 skewAxis({1, 2, 3, 1}, {2, 0, 4, 1});
    EXPECT_EQ(MKGetLineReflectionByAxis3(skewAxis.get(), t.h), 1);
    const M4 m = t.matrix();
    // A half-turn done twice is the identity, which checks the matrix for a slanted axis without
    // writing out its entries.
    expectNear(product(m, m), kIdentity4);
    expectPoint(image(m, {1, 2, 3}), {1, 2, 3});
    // This point is (1, 2, 3) plus twice the direction (1, -2, 1), so it lies on the axis and must
    // stay fixed, just as the first one does.
    expectPoint(image(m, {3, -2, 5}), {3, -2, 5});

    t.scramble();
    const M4 before = t.matrix();
    // Both defining points have weight 0, so the line lies wholly at infinity and has no finite
    // point or direction to turn about.
    Line3 atInfinity({1, 0, 0, 0}, {0, 1, 0, 0});
    EXPECT_EQ(MKGetLineReflectionByAxis3(atInfinity.get(), t.h), 0);
    EXPECT_EQ(t.matrix(), before);
}

TEST(Builders, RotationByAxisAndAngleOrientation) {
    // The vertical line through (1, 0, 0); its direction, from B to A, points up.
    Line3 axis({1, 0, 1, 1}, {1, 0, 0, 1});
    struct Case {
        double degrees;
        int orientation;
        std::array<double, 3> imageOf200;
    };
    // With orientation 1 the turn is counter-clockwise seen from the tip of the axis: (2, 0, 0)
    // lies one unit in +x from it and goes to (1, 1, 0). Orientation 256 acts like 0 while 257 and
    // -1 act like 1, so the value is not simply tested for being non-zero.
    const Case cases[] = {
        {90, 1, {1, 1, 0}},    {90, 0, {1, -1, 0}},  {270, 1, {1, -1, 0}},
        {90, 256, {1, -1, 0}}, {90, 257, {1, 1, 0}}, {90, -1, {1, 1, 0}},
        {180, 1, {0, 0, 0}},   {0, 0, {2, 0, 0}},    {-90, 1, {1, -1, 0}},
    };
    for (const Case& c : cases) {
        Transfo3 t;
        Real angle(c.degrees);
        ASSERT_EQ(MKGetRotationByAxisAndAngle3(axis.get(), angle.get(), c.orientation, t.h), 1);
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, orientation " << c.orientation);
        expectPoint(image(t.matrix(), {2, 0, 0}), c.imageOf200);
        // A point on the axis must not move, which a turn about a parallel line through the origin
        // would fail.
        expectPoint(image(t.matrix(), {1, 0, 7}), {1, 0, 7});
    }
    // 90 one way equals 270 the other.
    Transfo3 a, b;
    Real r90(90), r270(270);
    MKGetRotationByAxisAndAngle3(axis.get(), r90.get(), 0, a.h);
    MKGetRotationByAxisAndAngle3(axis.get(), r270.get(), 1, b.h);
    expectNear(a.matrix(), b.matrix());
    // The same axis given the other way round turns the other way.
    Line3 reversed({1, 0, 0, 1}, {1, 0, 1, 1});
    // The axis direction comes from the order of its two points. Swapping them has the same effect
    // as changing the orientation, so (2, 0, 0) now goes to (1, -1, 0).
    MKGetRotationByAxisAndAngle3(reversed.get(), r90.get(), 1, b.h);
    expectPoint(image(b.matrix(), {2, 0, 0}), {1, -1, 0});
}

TEST(Builders, RotationByAxisAndPointsUsesHalfPlanesOnly) {
    Line3 zAxis({0, 0, 1, 1}, {0, 0, 0, 1});  // direction +z
    Transfo3 t;
    // Only the half-planes from the axis through each point count: +x for the first and +y for the
    // second, a quarter turn. The distances 1 and 3 and the heights 5 and -2 have no influence, so
    // the first point need not land on the second.
    Point3 from(1, 0, 5), to(0, 3, -2);  // different distances and heights
    EXPECT_EQ(MKGetRotationByAxisAndPoints3(zAxis.get(), from.get(), to.get(), t.h), 1);
    Transfo3 quarter;
    Real r90(90);
    MKGetRotationByAxisAndAngle3(zAxis.get(), r90.get(), 1, quarter.h);
    expectNear(t.matrix(), quarter.matrix());

    Point3 onAxis(0, 0, 4), far(1, 0, 0, 0);
    t.scramble();
    const M4 before = t.matrix();
    // A point on the axis lies in no particular half-plane, so no angle can be measured from it,
    // whichever of the two points it is. A point at infinity is refused too.
    EXPECT_EQ(MKGetRotationByAxisAndPoints3(zAxis.get(), onAxis.get(), to.get(), t.h), 0);
    EXPECT_EQ(MKGetRotationByAxisAndPoints3(zAxis.get(), from.get(), onAxis.get(), t.h), 0);
    EXPECT_EQ(MKGetRotationByAxisAndPoints3(zAxis.get(), far.get(), to.get(), t.h), 0);
    EXPECT_EQ(t.matrix(), before);
}

TEST(Builders, SimilitudeByTwoTriangles) {
    Point3 a1(0, 0, 0), a2(1, 0, 0), a3(0, 1, 0);
    Point3 b1(5, 5, 5), b2(7, 5, 5), b3(5, 7, 5);
    sMKPoint3* first[3] = {a1.get(), a2.get(), a3.get()};
    sMKPoint3* second[3] = {b1.get(), b2.get(), b3.get()};
    Transfo3 t;
    EXPECT_EQ(MKGetSimilitudeByTwoTriangles3(first, first, t.h), 1);
    expectNear(t.matrix(), kIdentity4);
    // The first edge grows from length 1 to 2, which gives the factor 2 in all three directions,
    // and the first corner moves from the origin to (5, 5, 5). The z axis is scaled too, although
    // both triangles are flat in z.
    EXPECT_EQ(MKGetSimilitudeByTwoTriangles3(first, second, t.h), 1);
    M4 expected = kIdentity4;
    for (int i = 0; i < 3; ++i) {
        expected[5 * i] = 2;
        expected[12 + i] = 5;
    }
    expected[10] = 2;
    expectNear(t.matrix(), expected);

    // The mirror image across the line of the first edge: the half-turn
    // about that line, never a reflection.
    Point3 mirrored(0, -1, 0);
    sMKPoint3* mirror[3] = {a1.get(), a2.get(), mirrored.get()};
    // Keeping the first edge and sending +y to -y also turns z over, so indices 5 and 10 are both
    // -1. A reflection would change only index 5.
    EXPECT_EQ(MKGetSimilitudeByTwoTriangles3(first, mirror, t.h), 1);
    M4 halfTurn = kIdentity4;
    halfTurn[5] = -1;
    halfTurn[10] = -1;
    expectNear(t.matrix(), halfTurn);

    // Degenerate: a flat first triangle; a wrong handle anywhere in the arrays.
    Point3 flat(2, 0, 0);
    sMKPoint3* flatTriangle[3] = {a1.get(), a2.get(), flat.get()};
    t.scramble();
    const M4 before = t.matrix();
    // The three points lie on one line, so they fix no plane and leave the turn about that line
    // open.
    EXPECT_EQ(MKGetSimilitudeByTwoTriangles3(flatTriangle, second, t.h), 0);
    EXPECT_EQ(t.matrix(), before);
    Vector3 notAPoint(1, 2, 3);
    sMKPoint3* wrong[3] = {b1.get(), b2.get(), reinterpret_cast<sMKPoint3*>(notAPoint.get())};
    // Only the third entry is of the wrong kind, so each handle in the array has to be checked
    // before any result is written.
    EXPECT_EQ(MKGetSimilitudeByTwoTriangles3(first, wrong, t.h), -1);
    EXPECT_EQ(MKGetSimilitudeByTwoTriangles3(first, nullptr, t.h), -1);
    EXPECT_EQ(t.matrix(), before);
}

TEST(Builders, ProjectiveFrameByFourPoints) {
    auto apply = [](const M3& m, std::array<double, 3> p) {
        std::array<double, 3> r{};
        for (int i = 0; i < 3; ++i) r[i] = m[i] * p[0] + m[i + 3] * p[1] + m[i + 6] * p[2];
        return r;
    };
    // Homogeneous points are equal when they differ by a common factor, so the test asks that all
    // three components of the cross product vanish instead of comparing coordinates.
    auto expectProportional = [](std::array<double, 3> p, std::array<double, 3> q) {
        EXPECT_NEAR(p[0] * q[1] - p[1] * q[0], 0, 1e-12);
        EXPECT_NEAR(p[0] * q[2] - p[2] * q[0], 0, 1e-12);
        EXPECT_NEAR(p[1] * q[2] - p[2] * q[1], 0, 1e-12);
    };
    Point2 a(1, 1), b(3, 1), c(1, 4), d(2, 3);
    Transfo2 t;
    // The map sends A, B, C and D to the standard projective frame: (0, 0, 1), (1, 0, 0), (0, 1,
    // 0) and (1, 1, 1). B and C therefore go to infinity. In this function the target comes before
    // the points.
    EXPECT_EQ(MKGetTransfoByFourPoints2(t.h, a.get(), b.get(), c.get(), d.get()), 1);
    const M3 m = t.matrix();
    expectProportional(apply(m, {1, 1, 1}), {0, 0, 1});
    expectProportional(apply(m, {3, 1, 1}), {1, 0, 0});
    expectProportional(apply(m, {1, 4, 1}), {0, 1, 0});
    expectProportional(apply(m, {2, 3, 1}), {1, 1, 1});

    // Collinear A, B, C: 0 and the matrix unchanged.
    Point2 onAB(5, 1);
    // The point (5, 1) shares y = 1 with A and B. Three collinear points cannot be sent to three
    // independent ones.
    EXPECT_EQ(MKGetTransfoByFourPoints2(t.h, a.get(), b.get(), onAB.get(), d.get()), 0);
    EXPECT_EQ(t.matrix(), m);
    // D on a line through two of the others: 0, the matrix still unchanged.
    EXPECT_EQ(MKGetTransfoByFourPoints2(t.h, a.get(), b.get(), c.get(), onAB.get()), 0);
    EXPECT_EQ(t.matrix(), m);
}

TEST(Compositions, ApplyTheElementaryTransformationFirst) {
    Vector3 v(1, 2, 3);
    Transfo3 concatenated, built;
    // Composing onto the identity must give exactly the matrix of the builder, so this comparison
    // needs no tolerance.
    EXPECT_EQ(MKConcatTranslation3(concatenated.h, v.get()), 1);
    MKGetTranslationByVector3(v.get(), built.h);
    EXPECT_EQ(concatenated.matrix(), built.matrix());

    // On a rotation M: M·T, the translation first.
    Line3 zAxis({0, 0, 1, 1}, {0, 0, 0, 1});
    Real r90(90);
    Transfo3 rotation;
    MKGetRotationByAxisAndAngle3(zAxis.get(), r90.get(), 1, rotation.h);
    const M4 m = rotation.matrix();
    EXPECT_EQ(MKConcatTranslation3(rotation.h, v.get()), 1);
    expectNear(rotation.matrix(), product(m, built.matrix()));
    // The origin is first shifted to (1, 2, 3) and then turned by 90 degrees about z, which gives
    // (-2, 1, 3). In the other order it would end at (1, 2, 3).
    expectPoint(image(rotation.matrix(), {0, 0, 0}), {-2, 1, 3});

    // A projective last row takes part: the corner entry receives it.
    Transfo2 p;
    // Stored by columns, these numbers make the last row (1, 1, 1). The setter divides by the norm
    // sqrt(5), so the expectations below start from the matrix read back, not from this array.
    const double projective[9] = {1, 0, 1, 0, 1, 1, 0, 0, 1};
    MKSetTransfoDoubleMatrix2(projective, p.h);
    const M3 before = p.matrix();
    Vector2 t2(2, 3);
    EXPECT_EQ(MKConcatTranslation2(p.h, t2.get()), 1);
    const M3 after = p.matrix();
    // The new last column is M times (2, 3, 1). Its bottom entry is (1 + 2 + 3) / sqrt(5); code
    // that assumed an affine last row would leave it at 1 / sqrt(5).
    EXPECT_NEAR(after[8], before[8] + 2 * before[2] + 3 * before[5], 1e-15);
    EXPECT_NEAR(after[6], before[6] + 2 * before[0], 1e-15);
}

TEST(Compositions, ScaleAndRotation) {
    Transfo3 t;
    Vector3 factors(2, 3, 4);
    Vector3 shift(1, 1, 1);
    MKGetTranslationByVector3(shift.get(), t.h);
    EXPECT_EQ(MKConcatScale3(t.h, factors.get()), 1);
    // The point is scaled to (2, 3, 4) before the earlier shift by (1, 1, 1) is applied. Shifting
    // first would give (4, 6, 8).
    expectPoint(image(t.matrix(), {1, 1, 1}), {3, 4, 5});

    Transfo3 r;
    Real r90(90);
    // The axis has length 5 on purpose: only its direction may matter, so the image below must
    // still be at distance 1.
    Vector3 z(0, 0, 5);
    EXPECT_EQ(MKConcatRotation3(r.h, r90.get(), z.get()), 1);
    expectPoint(image(r.matrix(), {1, 0, 0}), {0, 1, 0});
    EXPECT_EQ(MKConcatRotation3(t.h, r90.get(), z.get()), 1);
    expectPoint(image(t.matrix(), {1, 0, 0}), {1, 4, 1});  // rotate, then scale, then shift

    const M4 before = t.matrix();
    Vector3 zero(0, 0, 0);
    // A zero vector names no axis, so the composition answers 0 and must keep the matrix built up
    // so far.
    EXPECT_EQ(MKConcatRotation3(t.h, r90.get(), zero.get()), 0);
    EXPECT_EQ(t.matrix(), before);

    Transfo2 t2;
    Vector2 s2(-1, 0.5);
    EXPECT_EQ(MKConcatScale2(t2.h, s2.get()), 1);
    EXPECT_EQ(t2.matrix(), (M3{-1, 0, 0, 0, 0.5, 0, 0, 0, 1}));
    EXPECT_EQ(MKConcatRotation2(t2.h, r90.get()), 0);
    EXPECT_EQ(t2.matrix(), (M3{-1, 0, 0, 0, 0.5, 0, 0, 0, 1}));
}

TEST(TransformationTexts, RoundTripAndReadStrictly) {
    Line3 axis({1, 2, 3, 1}, {-1, 0, 4, 1});
    Real angle(33.3);
    Transfo3 t, back;
    MKGetRotationByAxisAndAngle3(axis.get(), angle.get(), 1, t.h);
    // The text is kept in a named string because the parser returns a pointer into it, which is
    // compared after the call.
    const std::u16string text = ovxtest::u16(t.text());
    const DEWChar* end = nullptr;
    ASSERT_EQ(MKParseTransfo3(back.h, text.c_str(), &end), 0);
    EXPECT_EQ(end, text.c_str() + text.size());
    // The match is exact, so the text has to carry enough digits to restore each double, even for
    // an angle such as 33.3 about a slanted axis.
    EXPECT_EQ(back.matrix(), t.matrix());

    // Read as stored: neither normalised nor tested.
    Transfo2 t2;
    const std::u16string plain = u"((2,0,0),(0,0,0),(5,6,7))tail";
    ASSERT_EQ(MKParseTransfo2(t2.h, plain.c_str(), &end), 0);
    // The parser stops right after the closing bracket and does not object to what follows. The
    // end pointer is four characters short of the end, at the start of "tail".
    EXPECT_EQ(end, plain.c_str() + plain.size() - 4);
    EXPECT_EQ(t2.matrix(), (M3{2, 0, 0, 0, 0, 0, 5, 6, 7}));

    // The variants are a space before a comma, a space between tuples, a missing last bracket, too
    // few tuples, too many numbers in a tuple, a leading space and an empty text.
    for (const char* bad :
         {"((1 ,0,0),(0,1,0),(0,0,1))", "((1,0,0) ,(0,1,0),(0,0,1))", "((1,0,0),(0,1,0),(0,0,1)",
          "((1,0,0),(0,1,0))", "((1,0,0,0),(0,1,0),(0,0,1))", " ((1,0,0),(0,1,0),(0,0,1))", ""}) {
        const std::u16string badText = ovxtest::u16(bad);
        EXPECT_EQ(MKParseTransfo2(t2.h, badText.c_str(), &end), -1) << bad;
        // On failure the end pointer goes back to the start of the text, even when the fault comes
        // late, so a caller can tell that nothing was consumed.
        EXPECT_EQ(end, badText.c_str()) << bad;
    }
    EXPECT_EQ(t2.matrix(), (M3{2, 0, 0, 0, 0, 0, 5, 6, 7}));  // unchanged by the failures
    EXPECT_EQ(MKSerializeTransfo2(t2.h, nullptr), -1);
}

}  // namespace

}  // namespace transformations_test

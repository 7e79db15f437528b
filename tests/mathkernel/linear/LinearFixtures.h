// Owned kernel values for the tests of the linear family.
#ifndef OVX_TESTS_LINEARFIXTURES_H
#define OVX_TESTS_LINEARFIXTURES_H

#include <gtest/gtest.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKVectors.h>

#include <cmath>
#include <memory>
#include <vector>

#include "linear/Atlases.h"

namespace lineartest {

// Turns plain doubles into owned kernel handles, and kernel handles back into doubles that a test
// can compare. The builders create a handle, fill it from a local array or from two points, and
// return its owner, whose deleter is bound to that handle type's destroy function. The coords
// overloads read a handle into a vector, and the comparison helpers turn two such vectors into a
// gtest result that prints both lists on failure. The environment class brackets the test run,
// creating the topologies before the first test and destroying them after the last.
template <class H, int (*Destroy)(H*)>
struct Destroyer {
    // The destroy function is a template argument, so the deleter has no state. unique_ptr calls
    // it only for a non-null pointer, and its result code is dropped.
    void operator()(H* h) const { Destroy(h); }
};

using Point1 = std::unique_ptr<sMKPoint1, Destroyer<sMKPoint1, MKDestroyPoint1>>;
using Point2 = std::unique_ptr<sMKPoint2, Destroyer<sMKPoint2, MKDestroyPoint2>>;
using Point3 = std::unique_ptr<sMKPoint3, Destroyer<sMKPoint3, MKDestroyPoint3>>;
using Line2 = std::unique_ptr<sMKLine2, Destroyer<sMKLine2, MKDestroyLine2>>;
using Line3 = std::unique_ptr<sMKLine3, Destroyer<sMKLine3, MKDestroyLine3>>;
using Plane3 = std::unique_ptr<sMKPlane3, Destroyer<sMKPlane3, MKDestroyPlane3>>;
using Vector2 = std::unique_ptr<sMKVector2, Destroyer<sMKVector2, MKDestroyVector2>>;
using Vector3 = std::unique_ptr<sMKVector3, Destroyer<sMKVector3, MKDestroyVector3>>;

// The default weight 1 makes an affine point. A weight of 0 makes a direction, so point2(1, 0, 0)
// is the point at infinity of the x axis.
inline Point2 point2(double x, double y, double w = 1.0) {
    Point2 p(MKCreatePoint2());
    const double c[3] = {x, y, w};
    MKSetPointDoubleCoordinates2(c, p.get());
    return p;
}

inline Point3 point3(double x, double y, double z, double w = 1.0) {
    Point3 p(MKCreatePoint3());
    const double c[4] = {x, y, z, w};
    MKSetPointDoubleCoordinates3(c, p.get());
    return p;
}

// The coefficients of a*x + b*y + c*w = 0: line2(0, 1, -3) is the line y = 3.
inline Line2 line2(double a, double b, double c) {
    Line2 l(MKCreateLine2());
    const double v[3] = {a, b, c};
    MKSetLineDoubleCoordinates2(v, l.get());
    return l;
}

// The line through two affine points.
inline Line3 line3(const double* a, const double* b) {
    Line3 l(MKCreateLine3());
    // Only the first three values of each array are read, and the weight is 1. Both points are
    // freed on return; only the line is handed out.
    Point3 p = point3(a[0], a[1], a[2]);
    Point3 q = point3(b[0], b[1], b[2]);
    MKGetLineByTwoPoints3(p.get(), q.get(), l.get());
    return l;
}

// Each list needs at least three values, since only its start is passed on. The lists outlive the
// inner call.
inline Line3 line3(std::initializer_list<double> a, std::initializer_list<double> b) {
    return line3(a.begin(), b.begin());
}

// The plane n0*x + n1*y + n2*z + n3*w = 0, so plane3(0, 0, 1, -4) is z = 4.
inline Plane3 plane3(double n0, double n1, double n2, double n3) {
    Plane3 p(MKCreatePlane3());
    const double c[4] = {n0, n1, n2, n3};
    MKSetPlaneDoubleCoordinates3(c, p.get());
    return p;
}

inline Vector2 vector2(double x, double y) {
    Vector2 v(MKCreateVector2());
    const double c[2] = {x, y};
    MKSetVectorDoubleCoordinates2(c, v.get());
    return v;
}

inline Vector3 vector3(double x, double y, double z) {
    Vector3 v(MKCreateVector3());
    const double c[3] = {x, y, z};
    MKSetVectorDoubleCoordinates3(c, v.get());
    return v;
}

inline std::vector<double> coords(sMKPoint2* p) {
    std::vector<double> c(3);
    MKGetPointDoubleCoordinates2(p, c.data());
    return c;
}
inline std::vector<double> coords(sMKPoint3* p) {
    std::vector<double> c(4);
    MKGetPointDoubleCoordinates3(p, c.data());
    return c;
}
inline std::vector<double> coords(sMKLine2* l) {
    std::vector<double> c(3);
    MKGetLineDoubleCoordinates2(l, c.data());
    return c;
}
inline std::vector<double> coords(sMKLine3* l) {
    // Six Plücker coordinates. The buffer must have its full size before the call, because the
    // kernel writes through a bare pointer.
    std::vector<double> c(6);
    MKGetLineDoubleCoordinates3(l, c.data());
    return c;
}
inline std::vector<double> coords(sMKPlane3* p) {
    std::vector<double> c(4);
    MKGetPlaneDoubleCoordinates3(p, c.data());
    return c;
}

// x scaled to unit length.
inline std::vector<double> unit(std::vector<double> x) {
    double s = 0.0;
    for (double v : x) s += v * v;
    s = std::sqrt(s);
    // {3, 4} has length 5 and becomes {0.6, 0.8}. A zero vector becomes NaN, which then fails the
    // tolerance test in sameDirection.
    for (double& v : x) v /= s;
    return x;
}

// The failure that shows both value lists.
inline ::testing::AssertionResult mismatch(const std::vector<double>& actual,
                                           const std::vector<double>& expected) {
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    r << "actual (";
    for (double v : actual) r << v << " ";
    r << ") expected (";
    for (double v : expected) r << v << " ";
    return r << ")";
}

// Equal as homogeneous values: proportional with a positive factor when
// `sameSign`, either sign otherwise.
inline ::testing::AssertionResult sameDirection(const std::vector<double>& actual,
                                                const std::vector<double>& expected, bool sameSign = true) {
    // Scaling both sides removes the positive factor, leaving only the sign open. The expected
    // list must be at least as long as the actual one, whose size drives the loop.
    const std::vector<double> a = unit(actual), e = unit(expected);
    for (double s : {1.0, -1.0}) {
        // The second pass compares with the negated values, so {1, 0, -1} matches {-2, 0, 2} only
        // when sameSign is false.
        if (s < 0 && sameSign) break;
        bool ok = true;
        for (size_t i = 0; i < a.size(); ++i) ok = ok && std::fabs(a[i] - s * e[i]) < 1e-12;
        if (ok) return ::testing::AssertionSuccess();
    }
    return mismatch(actual, expected);
}

inline ::testing::AssertionResult near(const std::vector<double>& actual, const std::vector<double>& expected,
                                       double eps = 1e-12) {
    // Lists of different length fail here, before an element is read. The comparison is strict, so
    // an eps of 0 rejects even equal values.
    bool ok = actual.size() == expected.size();
    for (size_t i = 0; ok && i < actual.size(); ++i) ok = std::fabs(actual[i] - expected[i]) < eps;
    if (ok) return ::testing::AssertionSuccess();
    return mismatch(actual, expected);
}

// The atlases exist for every test of the family.
class AtlasEnvironment : public ::testing::Environment {
public:
    void SetUp() override { mk::createTopologies(); }
    void TearDown() override { mk::destroyTopologies(); }
};

}  // namespace lineartest

#endif

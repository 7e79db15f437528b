// Owned plane subsets and polygons for the tests of surface subsets.
#ifndef OVX_TESTS_PLANESUBSETFIXTURES_H
#define OVX_TESTS_PLANESUBSETFIXTURES_H

#include <gtest/gtest.h>
#include <ovxmk/MKSurfaceSubsets.h>

#include <array>
#include <vector>

#include "CurveSubsetFixtures.h"
#include "linear/Atlases.h"

namespace planetest {

using namespace curvetest;

using PlaneSubset3 = std::unique_ptr<sMKPlaneSubset3, Destroyer<sMKPlaneSubset3, MKDestroyPlaneSubset3>>;
using PlaneParameter3 =
    std::unique_ptr<sMKPlaneParameter3, Destroyer<sMKPlaneParameter3, MKDestroyPlaneParameter3>>;
using PolygonParameter3 =
    std::unique_ptr<sMKPolygonParameter3, Destroyer<sMKPolygonParameter3, MKDestroyPolygonParameter3>>;

using P3 = std::array<double, 3>;

// The atlases exist for every test of the family.
class PlaneSubsetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mk::createTopologies(); }
};

inline PlaneSubset3 planeSubset() {
    return PlaneSubset3(MKCreatePlaneSubset3());
}

// A polygon of affine points: its plane, its subset and the construction's
// answer and symbol.
struct Polygon {
    Plane3 plane{MKCreatePlane3()};
    PlaneSubset3 subset{MKCreatePlaneSubset3()};
    int kind = -2;
    int symbol[2] = {-1, -1};

    explicit Polygon(const std::vector<P3>& corners) {
        std::vector<Point3> owned;
        std::vector<sMKPoint3*> handles;
        for (const P3& c : corners) {
            owned.push_back(point3(c[0], c[1], c[2]));
            handles.push_back(owned.back().get());
        }
        kind = MKGetPolygonByNPoints3(static_cast<int>(handles.size()), handles.data(), plane.get(),
                                      subset.get(), symbol);
    }
};

// The regular polygon {n, d} about the z-axis (directed up) through (r, 0, 0):
// its vertices run counterclockwise seen from above.
struct RegularPolygon {
    Plane3 plane{MKCreatePlane3()};
    PlaneSubset3 subset{MKCreatePlaneSubset3()};
    int kind = -2;

    RegularPolygon(int n, int d, double r = 1.0) {
        const int symbol[2] = {n, d};
        Line3 axis = line3({0, 0, 1}, {0, 0, 0});  // d = A - B points up
        Point3 first = point3(r, 0, 0);
        kind = MKGetRegularPolygonByAxisAndPoint3(symbol, axis.get(), first.get(), plane.get(), subset.get());
    }
};

// The unit square (0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0).
inline std::vector<P3> unitSquare() {
    return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
}

// Whether the plane point at p lies in the subset.
inline int contains(sMKPlane3* plane, sMKPlaneSubset3* subset, const P3& p) {
    PlaneParameter3 parameter(MKCreatePlaneParameter3());
    Point3 point = point3(p[0], p[1], p[2]);
    if (MKGetParameterFromPlanePoint3(point.get(), plane, parameter.get()) != 1) return -2;
    return MKIsParameterInPlaneSubset3(parameter.get(), plane, subset);
}

// Equal coordinates within a small absolute tolerance.
inline testing::AssertionResult closeTo(const std::vector<double>& actual,
                                        const std::vector<double>& expected, double eps = 1e-12) {
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= eps))
            return testing::AssertionFailure()
                   << "coordinate " << i << ": " << actual[i] << " instead of " << expected[i];
    return testing::AssertionSuccess();
}

}  // namespace planetest

#endif

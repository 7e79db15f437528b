// Conics built through the kernel's own constructions for the tests of the
// conic family.
#ifndef OVX_TESTS_CONICFIXTURES_H
#define OVX_TESTS_CONICFIXTURES_H

#include <gtest/gtest.h>
#include <ovxmk/MKConics.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "../subsets/CurveSubsetFixtures.h"
#include "conics/Conic3.h"
#include "library/Object.h"
#include "linear/Plane3.h"

namespace conictest {

using namespace curvetest;
using mk::QuadraticSystems::Conic3;

constexpr int kBits = mk::kExportBits;

using ConicHandle = std::unique_ptr<sMKConic3, Destroyer<sMKConic3, MKDestroyConic3>>;

inline Conic3& conicOf(const ConicHandle& handle) {
    return mk::checked<Conic3>(handle.get());
}

// The circle of centre c and radius r in the plane z = c_z (normal +z).
inline void setCircle(Conic3& conic, double cx, double cy, double cz, double r) {
    mk::LinearSystems::Plane3 plane;
    const double n[4] = {0.0, 0.0, 1.0, -cz};
    ASSERT_TRUE(plane.setCoordinates(n, kBits));
    const double centre[4] = {cx, cy, cz, 1.0};
    const double point[4] = {cx + r, cy, cz, 1.0};
    ASSERT_TRUE(conic.setCircleOnPlane(plane, centre, point, kBits));
}

inline ConicHandle circle(double cx, double cy, double cz, double r) {
    ConicHandle handle(MKCreateConic3());
    setCircle(conicOf(handle), cx, cy, cz, r);
    return handle;
}

// Five affine points (x, y, z) one after the other, as homogeneous points.
inline std::vector<double> fivePoints(std::initializer_list<std::initializer_list<double>> points) {
    std::vector<double> out;
    for (const auto& p : points) {
        out.insert(out.end(), p.begin(), p.end());
        out.push_back(1.0);
    }
    return out;
}

// The points (a cos s, b sin s, 0) at five angles.
inline std::vector<double> ellipsePoints(double a, double b) {
    std::vector<double> out;
    for (double s : {0.1, 1.3, 2.2, 3.9, 5.1}) {
        out.insert(out.end(), {a * std::cos(s), b * std::sin(s), 0.0, 1.0});
    }
    return out;
}

inline std::vector<double> affinePoint(const double* x) {
    return {x[0] / x[3], x[1] / x[3], x[2] / x[3]};
}

}  // namespace conictest

#endif

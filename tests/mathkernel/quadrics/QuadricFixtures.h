// Spheres, cones and cylinders built through the kernel's own operations
// for the tests of the quadric family.
#ifndef OVX_TESTS_QUADRICFIXTURES_H
#define OVX_TESTS_QUADRICFIXTURES_H

#include <gtest/gtest.h>
#include <ovxmk/MKQuadrics.h>
#include <ovxmk/MKSurfaceSubsets.h>

#include <memory>

#include "../conics/ConicFixtures.h"
#include "quadrics/Quadric3.h"

namespace quadrictest {

using namespace conictest;
using mk::QuadraticSystems::Quadric3;

using QuadricHandle = std::unique_ptr<sMKQuadric3, Destroyer<sMKQuadric3, MKDestroyQuadric3>>;
using QuadricSubset =
    std::unique_ptr<sMKQuadricSubset3, Destroyer<sMKQuadricSubset3, MKDestroyQuadricSubset3>>;
using QuadricParameter =
    std::unique_ptr<sMKQuadricParameter3, Destroyer<sMKQuadricParameter3, MKDestroyQuadricParameter3>>;

inline Quadric3& quadricOf(const QuadricHandle& handle) {
    return mk::checked<Quadric3>(handle.get());
}

inline QuadricHandle sphere(double cx, double cy, double cz, double r) {
    QuadricHandle q(MKCreateQuadric3());
    const double c[4] = {cx, cy, cz, 1.0};
    const double p[4] = {cx, cy, cz + r, 1.0};
    EXPECT_EQ(quadricOf(q).setSphereByCentreAndPoint(c, p, kBits), 1);
    return q;
}

// The cone (or, for w = 0, the cylinder) over the circle of radius r about
// the z axis in the plane z = 0 with apex (x, y, z, w); a cone is bounded
// by its base plane and the parallel plane through its apex.
inline QuadricHandle cone(double r, double x, double y, double z, double w, bool bounded = true) {
    QuadricHandle q(MKCreateQuadric3());
    Quadric3& quadric = quadricOf(q);
    Conic3 base;
    setCircle(base, 0.0, 0.0, 0.0, r);
    for (int i = 0; i < 3; ++i) std::copy(base.frame[i], base.frame[i] + 4, quadric.column(i));
    const double apex[4] = {x, y, z, w};
    std::copy(apex, apex + 4, quadric.column(3));
    quadric.coefficients[0] = base.a;
    quadric.coefficients[1] = base.b;
    quadric.coefficients[2] = base.c;
    quadric.kind = 2;
    quadric.bounded = bounded;
    EXPECT_TRUE(quadric.update(kBits));
    return q;
}

}  // namespace quadrictest

#endif

// Parameter kinds: creation with defined values, copies within one class,
// and kind checks across classes.
#include "linear/Parameters.h"

#include <gtest/gtest.h>
#include <ovxmk/MKLinear.h>

namespace parameters_test {

namespace {

// Checks parameter handles by looking at the objects behind them. One test reads the fields of new
// parameters before anything is written to them; the other passes handles through the copy and
// destroy functions of other parameter kinds. Results are 0 for an accepted handle and -1 for a
// refused one, and both tests end by destroying what they created.
TEST(Parameters, NewParametersHoldDefinedValues) {
    auto* curve = MKCreateConicParameter3();
    auto* polygon = MKCreatePolygonParameter3();
    auto* quadric = MKCreateQuadricParameter3();
    auto* onLine = MKCreateLineParameter3();
    auto* onPlane = MKCreatePlaneParameter3();
    ASSERT_NE(curve, nullptr);
    const auto& c = *reinterpret_cast<mk::CurveParameter*>(curve);
    EXPECT_EQ(c.chart, 0);
    EXPECT_EQ(c.t, 0.0);
    const auto& p = *reinterpret_cast<mk::LinearSystems::PointInPolygonRep*>(polygon);
    // The index starts at -1, so a new parameter differs from one that holds index 0.
    EXPECT_EQ(p.index, -1);
    EXPECT_EQ(p.s, 0.0);
    EXPECT_EQ(p.t, 0.0);
    const auto& q = *reinterpret_cast<mk::SurfaceParameter*>(quadric);
    EXPECT_EQ(q.u, 0.0);
    EXPECT_EQ(q.v, 0.0);
    EXPECT_EQ(MKDestroyConicParameter3(curve), 0);
    EXPECT_EQ(MKDestroyPolygonParameter3(polygon), 0);
    EXPECT_EQ(MKDestroyQuadricParameter3(quadric), 0);
    EXPECT_EQ(MKDestroyLineParameter3(onLine), 0);
    EXPECT_EQ(MKDestroyPlaneParameter3(onPlane), 0);
}

// Plane-line and conic parameters are one class: any of their handles passes
// the others' checks; the other parameter classes do not mix.
TEST(Parameters, KindsSharingAClassMixAndOthersDoNot) {
    auto* line2 = MKCreateLineParameter2();
    auto* conic3 = MKCreateConicParameter3();
    auto* onLine = MKCreateLineParameter3();
    auto* onPlane = MKCreatePlaneParameter3();
    reinterpret_cast<mk::CurveParameter*>(conic3)->chart = 5;
    reinterpret_cast<mk::CurveParameter*>(conic3)->t = 0.25;
    // The source comes first and the target second: chart 5 and t 0.25 must arrive in line2.
    EXPECT_EQ(MKCopyLineParameter2(reinterpret_cast<sMKLineParameter2*>(conic3), line2), 0);
    EXPECT_EQ(reinterpret_cast<mk::CurveParameter*>(line2)->chart, 5);
    EXPECT_EQ(reinterpret_cast<mk::CurveParameter*>(line2)->t, 0.25);
    EXPECT_EQ(MKCopyConicParameter2(reinterpret_cast<sMKConicParameter2*>(line2),
                                    reinterpret_cast<sMKConicParameter2*>(conic3)),
              0);

    // Both handles are live objects, but of two classes, so the copy is refused whichever side is
    // the foreign one.
    EXPECT_EQ(MKCopyLineParameter3(reinterpret_cast<sMKLineParameter3*>(onPlane), onLine), -1);
    EXPECT_EQ(MKCopyPlaneParameter3(onPlane, reinterpret_cast<sMKPlaneParameter3*>(onLine)), -1);
    EXPECT_EQ(MKCopyPolygonParameter3(nullptr, nullptr), -1);
    // A refused destroy must leave the object alive, since line2 is still destroyed below.
    EXPECT_EQ(MKDestroyQuadricParameter3(reinterpret_cast<sMKQuadricParameter3*>(line2)), -1);
    EXPECT_EQ(MKDestroyLineParameter2(nullptr), -1);

    // The two handles are destroyed under each other's kind, which works because they share one
    // class. Each object is still freed exactly once.
    EXPECT_EQ(MKDestroyConicParameter2(reinterpret_cast<sMKConicParameter2*>(line2)), 0);
    EXPECT_EQ(MKDestroyLineParameter2(reinterpret_cast<sMKLineParameter2*>(conic3)), 0);
    EXPECT_EQ(MKDestroyLineParameter3(onLine), 0);
    EXPECT_EQ(MKDestroyPlaneParameter3(onPlane), 0);
}

}  // namespace

}  // namespace parameters_test

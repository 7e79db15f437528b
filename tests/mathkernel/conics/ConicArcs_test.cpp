// Conic arc pieces, their split, and the two subdivision drivers (running
// lengths and cubic pieces) on chart records of dimension 3 and 4.
#include "conics/ConicArcs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ConicFixtures.h"
#include "algebra/DenseAlgebra.h"
#include "conics/ConicRenderers.h"

namespace conicarcs_test {

namespace {

using namespace conictest;
using namespace mk::QuadraticSystems;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// The point (1/2 - rho) C + (1/2 + rho) T of a piece, C the chord midpoint.
std::vector<double> pieceMiddle(int d, const double* p0, const double* p2, const double* t, double rho) {
    std::vector<double> m(d - 1);
    for (int i = 0; i < d - 1; ++i) m[i] = (0.5 - rho) * (p0[i] + p2[i]) / 2.0 + (0.5 + rho) * t[i];
    return m;
}

// The unit circle of the plane z = 0 seen as a plane conic (d = 3): the
// rows (x, y, w) of the space circle's frame and S = diag(1, 1, -1).
struct PlaneCircle {
    double rows[9];
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, -1};
    ConicChartRecord record;
    explicit PlaneCircle(const Conic3& space) {
        for (int i = 0; i < 3; ++i) {
            rows[3 * i] = space.frame[i][0];
            rows[3 * i + 1] = space.frame[i][1];
            rows[3 * i + 2] = space.frame[i][3];
        }
        record.dimension = 3;
        record.kind = 0;
        record.a = space.a;
        record.b = space.b;
        record.c = space.c;
        record.rows = rows;
        record.matrix = matrix;
    }
};

TEST(ConicArcPieces, MiddleLiesOnTheConic) {
    ConicHandle c = circle(0.0, 0.0, 0.0, 1.0);
    const ConicChartRecord space = conicOf(c).chartRecord(true);
    PlaneCircle plane(conicOf(c));
    for (const ConicChartRecord* record : std::vector<const ConicChartRecord*>{&space, &plane.record}) {
        const int d = record->dimension;
        double p0[4], p2[4], t[4], rho = 0.0;
        ASSERT_EQ(conicArcPiece(*record, 0, -0.5, 0.4, p0, p2, t, &rho, kBits), 1) << d;
        std::vector<double> m = pieceMiddle(d, p0, p2, t, rho);
        EXPECT_NEAR(std::hypot(m[0], m[1]), 1.0, 1e-12) << d;
        double middle[4], t1[4], t2[4], half = 0.0;
        ASSERT_EQ(splitConicArcPiece(kBits, d, p0, p2, t, rho, middle, t1, t2, &half), 0);
        EXPECT_NEAR(std::hypot(middle[0], middle[1]), 1.0, 1e-12);
        m = pieceMiddle(d, p0, middle, t1, half);
        EXPECT_NEAR(std::hypot(m[0], m[1]), 1.0, 1e-12) << d;
        m = pieceMiddle(d, middle, p2, t2, half);
        EXPECT_NEAR(std::hypot(m[0], m[1]), 1.0, 1e-12) << d;
    }
    // Shape values of at least 1/2 are refused by the split.
    double x[4] = {0, 0, 0, 1}, y[4] = {1, 0, 0, 1}, t[4] = {0.5, 1, 0, 1}, m[4], t1[4], t2[4], half;
    EXPECT_EQ(splitConicArcPiece(kBits, 4, x, y, t, 0.5, m, t1, t2, &half), -8);
}

// The parameter of chart 0 whose point is opposite to that of t0 on the
// circle centred at the origin (the z component of p(t0) x p(s) vanishes
// there), found by bisection.
double antipode(const ConicChartRecord& record, int chart, double t0) {
    const int d = record.dimension;
    auto cross = [&](double s) {
        double p[4], q[4];
        pointFromConicChart(record, chart, t0, p, kBits);
        pointFromConicChart(record, chart, s, q, kBits);
        mk::dehomogenize(d, p, 1, kBits);
        mk::dehomogenize(d, q, 1, kBits);
        return p[0] * q[1] - p[1] * q[0];
    };
    double lo = t0 + 1e-3, hi = 1.0;
    if ((cross(lo) > 0) == (cross(hi) > 0)) return 1.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2.0;
        if ((cross(mid) > 0) == (cross(lo) > 0))
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2.0;
}

struct RecordingCubic final : mk::BezierCubicCurveProcessor {
    std::vector<std::vector<double>> pieces;
    int process(const double* controls, void* argument) override {
        pieces.emplace_back(controls, controls + 16);
        return 1;
    }
};

TEST(CubicDriver, PiecesOfAnArcInOrder) {
    ConicHandle c = circle(0.0, 0.0, 0.0, 1.0);
    const ConicChartRecord space = conicOf(c).chartRecord(true);
    PlaneCircle plane(conicOf(c));
    for (const ConicChartRecord* record : std::vector<const ConicChartRecord*>{&space, &plane.record}) {
        const int d = record->dimension;
        // A chart other than 0 or 1: nothing, 0.
        RecordingCubic none;
        EXPECT_EQ(cubicPiecesOfConicArc(*record, 2, -1.0, 1.0, none, nullptr, kBits), 0);
        EXPECT_TRUE(none.pieces.empty());
        // Half a circle: from t0 to its antipode t1, end tangents parallel,
        // so the arc is split at its middle parameter first.
        const double t0 = -1.0;
        int chart = 0;
        double t1 = antipode(*record, chart, t0);
        if (t1 == 1.0) t1 = antipode(*record, ++chart, t0);
        ASSERT_LT(t1, 1.0);
        double p0[4], p2[4], t[4], rho;
        ASSERT_EQ(conicArcPiece(*record, chart, t0, t1, p0, p2, t, &rho, kBits), 0);
        RecordingCubic cubic;
        ASSERT_EQ(cubicPiecesOfConicArc(*record, chart, t0, t1, cubic, nullptr, kBits), 0);
        ASSERT_GE(cubic.pieces.size(), 2u);
        for (const auto& piece : cubic.pieces) {
            // P0, T, T, P2 with 4 coordinates each.
            for (int k = 0; k < 4; ++k) EXPECT_EQ(piece[4 + k], piece[8 + k]);
            EXPECT_NEAR(std::hypot(piece[0], piece[1]), 1.0, 1e-12);
            EXPECT_NEAR(std::hypot(piece[12], piece[13]), 1.0, 1e-12);
            EXPECT_EQ(piece[3], 1.0);
        }
        // The pieces are chained in the order of the arc, except that after an
        // initial split the second half comes first.
        int jumps = 0;
        for (size_t i = 1; i < cubic.pieces.size(); ++i) {
            const auto& before = cubic.pieces[i - 1];
            const auto& after = cubic.pieces[i];
            if (std::hypot(before[12] - after[0], before[13] - after[1]) > 1e-12) ++jumps;
        }
        EXPECT_EQ(jumps, 1) << d;
        // The second half (from t = 0) comes first, the first half last.
        double middle[4], start[4];
        ASSERT_TRUE(pointFromConicChart(*record, chart, (t0 + t1) / 2.0, middle, kBits));
        ASSERT_TRUE(pointFromConicChart(*record, chart, t0, start, kBits));
        mk::dehomogenize(d, middle, 1, kBits);
        mk::dehomogenize(d, start, 1, kBits);
        EXPECT_NEAR(cubic.pieces.front()[0], middle[0], 1e-12);
        EXPECT_NEAR(cubic.pieces.front()[1], middle[1], 1e-12);
        EXPECT_NEAR(cubic.pieces.back()[12], middle[0], 1e-12);
        EXPECT_NEAR(cubic.pieces.back()[13], middle[1], 1e-12);
    }
}

TEST(CubicDriver, ProcessorSendsFourVerticesAndOneEnd) {
    ConicHandle c = circle(0.0, 0.0, 0.0, 1.0);
    const ConicChartRecord space = conicOf(c).chartRecord(true);
    RecordingDevice device;
    {
        ConicCubicProcessor processor(device.device());
        ASSERT_EQ(cubicPiecesOfConicArc(space, 1, -0.5, 0.5, processor, nullptr, kBits), 0);
    }
    ASSERT_FALSE(device.commands().empty());
    EXPECT_EQ(device.commands().size() % 4, 0u);
    for (const auto& command : device.commands()) {
        EXPECT_EQ(command.command, MK_GRAPHIC_VERTEX);
        EXPECT_EQ(command.second, 4);
    }
    const size_t vertices = device.commands().size();
    {
        ConicCubicProcessor processor(device.device());
        processor.begun = true;
    }
    ASSERT_EQ(device.commands().size(), vertices + 1);
    EXPECT_EQ(device.commands().back().command, MK_GRAPHIC_END);
}

TEST(LengthDriver, FlatPiecesWithRunningLengths) {
    ConicHandle c = circle(0.0, 0.0, 0.0, 100.0);
    const ConicChartRecord record = conicOf(c).chartRecord(true);
    ConicArcProcessor processor(&record, kBits);
    ASSERT_EQ(subdivideConicArc(0, record, -1.0, 1.0, processor, kArcFlatnessBits, kBits), 0);
    const int n = processor.count();
    ASSERT_GT(n, 2);
    ASSERT_EQ(processor.controls().size(), static_cast<size_t>(9 * n));
    for (int i = 0; i < n; ++i) {
        const double* piece = processor.controls().data() + 9 * i;
        double u[3], v[3], cross[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = piece[3 + k] - piece[k];
            v[k] = piece[6 + k] - piece[k];
        }
        cross[0] = u[1] * v[2] - u[2] * v[1];
        cross[1] = u[2] * v[0] - u[0] * v[2];
        cross[2] = u[0] * v[1] - u[1] * v[0];
        EXPECT_LT(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]), 0.00390625);
    }
    EXPECT_NEAR(processor.length(), processor.lengths().back(), 0.0);
}

TEST(LengthDriver, AHugeCircleIsCutIntoABoundedNumberOfArcs) {
    // The world-space flatness alone would cut the chart of a circle of
    // radius r into about r^(2/3) arcs: hundreds of thousands for a
    // radius of 1e6. The running length keeps its precision.
    const auto chartLength = [](double r, int* count) {
        ConicHandle c = circle(0.0, 0.0, 0.0, r);
        const ConicChartRecord record = conicOf(c).chartRecord(true);
        ConicArcProcessor processor(&record, kBits);
        EXPECT_EQ(subdivideConicArc(0, record, -1.0, 1.0, processor, kArcFlatnessBits, kBits), 0) << r;
        *count = processor.count();
        return processor.length();
    };
    int count = 0;
    const double unit = chartLength(1e4, &count) / 1e4;
    for (double r : {1e6, 1e10}) {
        const double length = chartLength(r, &count);
        EXPECT_GT(count, 1000) << r;
        EXPECT_LE(count, 2 << kArcSplitDepthLimit) << r;
        EXPECT_NEAR(length / r, unit, unit * 1e-7) << r;
    }
}

}  // namespace

}  // namespace conicarcs_test

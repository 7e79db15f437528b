/*
 * Turns a stretch of a conic chart into flat pieces and streams them to a receiver. Both public
 * drivers run one loop, driveConicArc: conicArcPiece builds the first piece from chart points and
 * the conic's matrix, then splitConicArcPiece halves pieces from their own points alone, without
 * going back to the chart. Waiting pieces lie on a per-thread stack, one for pieces with running
 * lengths and one for pieces without. The receiver is called from inside the loop, so it must not
 * start the same kind of subdivision on its thread. Pieces already handed out are not taken back
 * when a later split fails.
 */
#include "conics/ConicArcs.h"

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/QuadraticSolver.h"
#include "reals/Tolerance.h"

namespace mk {
namespace QuadraticSystems {

namespace {

constexpr int kMaxDimension = 4;
// Bound on the size of rho for a piece to count as flat. A parabola has rho = 0 and a quarter
// circle about -0.086; a three-quarter circle has about -2.91 and must be split first, however
// small its triangle is.
constexpr double kFlatShape = 0.3;

bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

// The affine point of a chart parameter.
int affineChartPoint(const ConicChartRecord& record, int chart, double t, double* x, int bits, int unformed,
                     int infinite) {
    // The two codes passed in keep the causes apart: the chart gives no point, or the point has no
    // affine form because its weight counts as zero.
    if (!pointFromConicChart(record, chart, t, x, bits)) return unformed;
    if (!dehomogenize(record.dimension, x, 1, bits)) return infinite;
    return 0;
}

// Plane coordinates of an affine point: the frame coordinates for space
// conics (their first three), the point itself in the plane.
void planeCoordinates(const ConicChartRecord& record, const double* x, double* q) {
    if (record.dimension == 3) {
        std::copy(x, x + 3, q);
        return;
    }
    // The solve overwrites its right-hand side, hence the copy. The fourth solved coordinate is
    // dropped, which presumes that x lies in the plane of the conic.
    double y[4];
    std::copy(x, x + 4, y);
    solveLU('N', 1, record.factors, 4, 4, record.pivots, y, 4);
    std::copy(y, y + 3, q);
}

double formValue(const double* m, const double* p) {
    // p'Mp is zero on the conic and has opposite signs on its two sides, which is what
    // conicArcPiece uses it for.
    double mp[3];
    multiplySymmetricMatrixVector(3, m, 3, p, 1, mp, 1);
    return dotProduct(3, p, 1, mp, 1);
}

// (u - v) x (w - v) of the affine parts (d - 1 coordinates, padded to 3).
void crossOfDifferences(int d, const double* u, const double* v, const double* w, double* r) {
    // The weights are not read, so the points must be affine. In the plane the third differences
    // stay 0 and the product is (0, 0, z), with the orientation of the three points in the sign of
    // z.
    double x[3] = {}, y[3] = {};
    for (int i = 0; i < d - 1; ++i) {
        x[i] = u[i] - v[i];
        y[i] = w[i] - v[i];
    }
    crossProduct3(x, 1, y, 1, r, 1);
}

double affineDistance(int d, const double* p, const double* q) {
    double s = 0.0;
    for (int i = 0; i < d - 1; ++i) s += (q[i] - p[i]) * (q[i] - p[i]);
    return std::sqrt(s);
}

// A waiting piece with its running positions, and one without.
struct LengthEntry {
    double rho;
    double t[kMaxDimension];
    double end;
    double p2[kMaxDimension];
    double start;
    double p0[kMaxDimension];
};
struct CubicEntry {
    double rho;
    double t[kMaxDimension];
    double p2[kMaxDimension];
    double p0[kMaxDimension];
};

// These overloads let one driver template serve both entry types: for a CubicEntry the positions
// are dropped and read back as 0.
void setPositions(LengthEntry& entry, double start, double end) {
    entry.start = start;
    entry.end = end;
}
void setPositions(CubicEntry&, double, double) {}
double startOf(const LengthEntry& entry) {
    return entry.start;
}
double startOf(const CubicEntry&) {
    return 0.0;
}

// A fixed stack of waiting pieces.
template <class Entry>
struct ArcStack {
    Entry entries[kArcStackCapacity];
    int top = 0;
};

thread_local ArcStack<LengthEntry> lengthStack;
thread_local ArcStack<CubicEntry> cubicStack;

template <class Entry>
Entry makeEntry(int d, const double* p0, const double* p2, const double* t, double rho, double start,
                double end) {
    // Clearing the entry first leaves the unused fourth coordinates of a plane conic at 0.
    Entry entry{};
    entry.rho = rho;
    std::copy(p0, p0 + d, entry.p0);
    std::copy(p2, p2 + d, entry.p2);
    std::copy(t, t + d, entry.t);
    setPositions(entry, start, end);
    return entry;
}

// The one subdivision driver: pushes the arc (split at its middle when its
// end tangents are parallel), then pops, splits or emits until the stack is
// empty. emit(entry) receives every piece kept.
template <class Entry, class Emit>
int driveConicArc(ArcStack<Entry>& stack, const ConicChartRecord& record, int chart, double t0, double t1,
                  int flatnessBits, int bits, Emit&& emit) {
    if (chart != 0 && chart != 1) return 0;
    const int d = record.dimension;
    stack.top = 0;
    // How often each waiting arc was halved, beside it on the stack.
    int halvings[kArcStackCapacity] = {};
    double p0[kMaxDimension], p2[kMaxDimension], t[kMaxDimension], rho = 0.0;
    const int piece = conicArcPiece(record, chart, t0, t1, p0, p2, t, &rho, bits);
    if (piece < 0) return -2;
    if (piece == 0) {
        // Parallel end tangents, as on a half circle, have no finite meet. Both halves must then
        // form a piece; a half that answers 0 again is a failure, not a reason for another split.
        const double tm = (t0 + t1) / 2.0;
        double pm[kMaxDimension];
        if (!pointFromConicChart(record, chart, tm, pm, bits)) return -21;
        double q0[kMaxDimension], q2[kMaxDimension], qt[kMaxDimension], qrho = 0.0;
        if (conicArcPiece(record, chart, t0, tm, q0, q2, qt, &qrho, bits) != 1) return -22;
        if (conicArcPiece(record, chart, tm, t1, p0, p2, t, &rho, bits) != 1) return -23;
        // The positions 0, 5 and 10 are fixed shares, not lengths. They stand until a piece is
        // split, which replaces the ends by chord lengths.
        stack.entries[stack.top++] = makeEntry<Entry>(d, q0, q2, qt, qrho, 0.0, 5.0);
        stack.entries[stack.top++] = makeEntry<Entry>(d, p0, p2, t, rho, 5.0, 10.0);
    } else {
        stack.entries[stack.top++] = makeEntry<Entry>(d, p0, p2, t, rho, 0.0, 10.0);
    }
    int result = 0;
    while (stack.top > 0) {
        // The entry is copied because the pushes below write into the slot it came from while its
        // points are still being read.
        const Entry entry = stack.entries[--stack.top];
        const int halved = halvings[stack.top];
        // A split fills the slots top and top + 1. With top = 98 these are 98 and 99, the last of
        // the 100; with top = 99 the second push would run past the array, so the piece is kept as
        // it is.
        bool keep = stack.top > kArcStackDepthLimit || halved >= kArcSplitDepthLimit;
        if (!keep && compareMagnitudesAbsolute(entry.rho, bits, kFlatShape) < 0) {
            // The length of (T - P0) x (P2 - P0) is twice the area of the piece's triangle. It
            // says something about flatness because the shape test has already ruled out long arcs
            // that run outside the triangle.
            double cross[3];
            crossOfDifferences(d, entry.t, entry.p0, entry.p2, cross);
            keep = isZero(flatnessBits, vectorNorm(3, cross, 1));
        }
        if (keep) {
            emit(entry);
            continue;
        }
        double middle[kMaxDimension], c1[kMaxDimension], c2[kMaxDimension], halfRho = 0.0;
        if (splitConicArcPiece(bits, d, entry.p0, entry.p2, entry.t, entry.rho, middle, c1, c2, &halfRho) !=
            0) {
            result = -3;
            break;
        }
        // Lengths are measured along chords from the piece's own start. A quarter of the unit
        // circle starting at 0 gets its middle at 0.765 and its end at 1.531.
        const double s = startOf(entry);
        const double first = affineDistance(d, entry.p0, middle);
        const double second = affineDistance(d, middle, entry.p2);
        // The second half is pushed first so that the first half is popped next and the pieces
        // come out in arc order. The count must be written before top moves, or it would belong to
        // the wrong slot.
        halvings[stack.top] = halved + 1;
        stack.entries[stack.top++] =
            makeEntry<Entry>(d, middle, entry.p2, c2, halfRho, s + first, s + first + second);
        halvings[stack.top] = halved + 1;
        stack.entries[stack.top++] = makeEntry<Entry>(d, entry.p0, middle, c1, halfRho, s, s + first);
    }
    stack.top = 0;
    return result;
}

}  // namespace

int conicArcPiece(const ConicChartRecord& record, int chart, double t0, double t1, double* p0, double* p2,
                  double* t, double* rho, int bits) {
    // The outputs are written just before the answer 1; with 0 or a failure code they keep their
    // old values.
    const int d = record.dimension;
    if (d != 3 && d != 4) return -99;
    double x0[kMaxDimension], x2[kMaxDimension], mid[kMaxDimension];
    int code = affineChartPoint(record, chart, t0, x0, bits, -11, -12);
    if (code != 0) return code;
    code = affineChartPoint(record, chart, t1, x2, bits, -13, -14);
    if (code != 0) return code;
    // Both points have weight 1, so the sum has weight 2 and dividing by it gives the chord
    // midpoint C: (1, 0, 1) + (0, 1, 1) becomes (0.5, 0.5, 1).
    for (int i = 0; i < d; ++i) mid[i] = x0[i] + x2[i];
    if (!dehomogenize(d, mid, 1, bits)) return -15;
    if (record.matrix == nullptr || (d == 4 && (record.factors == nullptr || record.pivots == nullptr)))
        return -99;
    double q0[3], q2[3], qc[3];
    planeCoordinates(record, x0, q0);
    planeCoordinates(record, x2, q2);
    planeCoordinates(record, mid, qc);
    // The tangents at P0 and P2 and their common point T'.
    double tangents[6];
    // M q is the polar line of q, and for a point on the conic that is its tangent.
    multiplySymmetricMatrixVector(3, record.matrix, 3, q0, 1, tangents, 1);
    multiplySymmetricMatrixVector(3, record.matrix, 3, q2, 1, tangents + 3, 1);
    if (!normalizeVector(3, tangents, 1, bits)) return -21;
    if (!normalizeVector(3, tangents + 3, 1, bits)) return -22;
    double tq[3], work[8];
    // The point on both tangents spans the null space of the two rows. A rank other than 2 means
    // that the tangents coincide, as they do for t0 = t1.
    if (solveNullSpace(3, tangents, 3, tq, 1, work, bits) != 2) return -31;
    double control[kMaxDimension];
    if (d == 4) {
        for (int i = 0; i < 4; ++i)
            control[i] = tq[0] * record.row(0)[i] + tq[1] * record.row(1)[i] + tq[2] * record.row(2)[i];
    } else {
        std::copy(tq, tq + 3, control);
    }
    const double weight = control[d - 1];
    if (isZero(bits, weight)) return 0;
    for (int i = 0; i < d; ++i) control[i] /= weight;
    // The plane coordinates are divided by the same weight as the control point, so that s1 below
    // belongs to the affine T and can be combined with s2 from the affine C.
    for (double& v : tq) v /= weight;
    // Pm decides between the two shape values: the arc through Pm.
    double pm[kMaxDimension];
    code = affineChartPoint(record, chart, (t0 + t1) / 2.0, pm, bits, -41, -42);
    if (code != 0) return code;
    // Pm lies inside the triangle P0 P2 T when the three cross products along its edges point the
    // same way.
    double r1[3], r2[3], r3[3];
    crossOfDifferences(d, x2, x0, pm, r1);
    crossOfDifferences(d, control, x2, pm, r2);
    crossOfDifferences(d, x0, control, pm, r3);
    const int s12 = sign(dotProduct(3, r1, 1, r2, 1));
    const int s31 = sign(dotProduct(3, r3, 1, r1, 1));
    const int s32 = sign(dotProduct(3, r3, 1, r2, 1));
    const bool outside = !(s12 == s31 && s31 == s32);
    // T is the pole of the chord, so the mixed term between C and T vanishes, and putting the
    // crossing point into the form gives (s1 + s2) rho^2 + (s1 - s2) rho + (s1 + s2)/4 = 0. The
    // solver takes half the middle coefficient. A quarter of the unit circle has s1 = 1 and s2 =
    // -0.5, hence rho = -0.086 or -2.914.
    const double s1 = formValue(record.matrix, tq);
    const double s2 = formValue(record.matrix, qc);
    double qa = s1 + s2, qb = (s1 - s2) / 2.0, qq = (s1 + s2) / 4.0;
    // A parabola has s1 = -s2. Clearing the rounding left in the sums gives it the root rho = 0
    // and sends the other root to infinity, where the loop below skips it.
    if (isZero(bits / 2, qa)) qa = 0.0;
    if (isZero(bits / 2, qb)) qb = 0.0;
    if (isZero(bits / 2, qq)) qq = 0.0;
    double roots[2][2];
    const int count = solveHomogeneousQuadratic(qa, qb, qq, roots[0], roots[1], bits);
    if (count < 0) return -51;
    // The discriminant comes to -s1 s2, so there is no real crossing when C and T lie on the same
    // side of the conic.
    if (count == 0) return -52;
    double values[2] = {0.0, 0.0};
    bool formed[2] = {false, false};
    for (int r = 0; r < count; ++r) {
        if (isZero(bits, roots[r][1])) continue;
        values[r] = roots[r][0] / roots[r][1];
        formed[r] = std::isfinite(values[r]);
    }
    double chosen = 0.0;
    if (!formed[0]) {
        if (!formed[1]) return -53;
        chosen = values[1];
    } else if (!formed[1]) {
        chosen = values[0];
    } else {
        // The product of the roots is 1/4, so they share a sign and one is at most 1/2 in size.
        // That inner root is the arc inside the triangle, the other one the complementary arc.
        const int sign0 = toleranceSign(1, values[0]);
        const int sign1 = toleranceSign(1, values[1]);
        if (sign0 == sign1) return -61;
        const bool inner0 = sign0 == 0;
        const bool inner1 = sign1 == 0;
        if (!inner0 && !inner1) return -62;
        const double inner = inner0 ? values[0] : values[1];
        const double other = inner0 ? values[1] : values[0];
        chosen = outside ? other : inner;
    }
    // A value above 1/2 puts the crossing beyond T as seen from C. The split refuses such a piece
    // too, since its square root needs 1 - 2 rho not to be negative.
    if (toleranceSign(1, chosen) >= 1) return -71;
    std::copy(x0, x0 + d, p0);
    std::copy(x2, x2 + d, p2);
    std::copy(control, control + d, t);
    *rho = chosen;
    return 1;
}

int splitConicArcPiece(int bits, int d, const double* p0, const double* p2, const double* t, double rho,
                       double* middle, double* t1, double* t2, double* rhoOut) {
    if (d != 3 && d != 4) return -99;
    if (toleranceSign(1, rho) > 0) return -8;
    double c[kMaxDimension];
    for (int i = 0; i < d; ++i) c[i] = p0[i] + p2[i];
    if (!dehomogenize(d, c, 1, bits)) return -1;
    // For the quarter circle from (1, 0) to (0, 1), u = 0.414 and M = 0.586 (0.5, 0.5) + 0.414 (1,
    // 1) = (0.707, 0.707).
    const double u = 0.5 + rho;
    double m[kMaxDimension];
    for (int i = 0; i < d; ++i) m[i] = (0.5 - rho) * c[i] + u * t[i];
    if (!dehomogenize(d, m, 1, bits)) return -2;
    // The tangent at M is parallel to the chord; it cuts P0 T and P2 T at
    // the same fraction u as M divides C T.
    double a[kMaxDimension], b[kMaxDimension];
    for (int i = 0; i < d; ++i) {
        a[i] = p0[i] + u * (t[i] - p0[i]);
        b[i] = p2[i] + u * (t[i] - p2[i]);
    }
    if (!dehomogenize(d, a, 1, bits)) return -53;
    if (!dehomogenize(d, b, 1, bits)) return -63;
    // The closed form is 0/0 at rho = 0 and loses its digits to cancellation nearby, so small
    // values take its power series. Each split brings a small rho down to about a quarter: -0.0858
    // becomes -0.0198.
    double half = 0.0;
    if (isZero(bits / 4, rho))
        half = rho * (4.0 + rho * (4.0 + rho * (5.0 + 7.0 * rho))) / 16.0;
    else
        half = (1.0 - rho - std::sqrt(1.0 - 2.0 * rho)) / (2.0 * rho);
    std::copy(m, m + d, middle);
    std::copy(a, a + d, t1);
    std::copy(b, b + d, t2);
    *rhoOut = half;
    return 0;
}

int subdivideConicArc(int chart, const ConicChartRecord& record, double t0, double t1,
                      TriangleProcessor& processor, int flatnessBits, int bits) {
    return driveConicArc(lengthStack, record, chart, t0, t1, flatnessBits, bits,
                         [&](const LengthEntry& entry) {
                             // The running position takes the place of the weight, which is 1 for
                             // a space point. The vertices and the record live on this call's
                             // stack, so a processor must copy what it wants to keep.
                             double vertices[12];
                             std::copy(entry.p0, entry.p0 + 3, vertices);
                             vertices[3] = entry.start;
                             std::copy(entry.p2, entry.p2 + 3, vertices + 4);
                             vertices[7] = entry.end;
                             std::copy(entry.t, entry.t + 3, vertices + 8);
                             vertices[11] = 1.0;
                             TriangleRecord piece;
                             piece.kind = kConicPieceRecord;
                             piece.points = vertices;
                             processor.process(&piece, 0);
                         });
}

int cubicPiecesOfConicArc(const ConicChartRecord& record, int chart, double t0, double t1,
                          BezierCubicCurveProcessor& processor, void* argument, int bits) {
    const int d = record.dimension;
    return driveConicArc(cubicStack, record, chart, t0, t1, kArcFlatnessBits, bits,
                         [&](const CubicEntry& entry) {
                             double controls[16];
                             // The cubic lies in the triangle P0 T P2 whatever rho is, and rho is
                             // not passed on. What holds the curve near the arc is therefore the
                             // flatness of the piece.
                             const double* points[4] = {entry.p0, entry.t, entry.t, entry.p2};
                             for (int k = 0; k < 4; ++k) {
                                 std::copy(points[k], points[k] + d, controls + 4 * k);
                                 // A plane point (2, 5, 1) is handed on as (2, 5, 1, 1).
                                 if (d == 3) controls[4 * k + 3] = 1.0;
                             }
                             processor.process(controls, argument);
                         });
}

}  // namespace QuadraticSystems
}  // namespace mk

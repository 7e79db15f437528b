#include "subsets/PolygonConstructions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "algebra/DenseAlgebra.h"
#include "algebra/GeometricFits.h"
#include "triangulation/Triangulation.h"
#include "reals/Tolerance.h"
#include "subsets/PolygonalSurfaceSubset.h"
#include "subsets/RegularPolygon.h"

namespace mk {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Restarts every chart on the full square and keeps, for each pair of
// forms, the part where both have the same sign.
bool cutChartsByForms(PolygonalSurfaceSubset& subset, const double* weight, const double* const* forms,
                      int formCount, int bits) {
    const int charts = std::min(subset.chartCount(), 3);
    for (int chart = 0; chart < charts; ++chart) {
        Triangulation& tri = subset.triangulation(chart);
        if (Triangulation::initBoundingBox(bits, &tri, -1.0, -1.0, 1.0, 1.0) != 1) return false;
        double w[3];
        PolygonalSurfaceSubset::chartForm(weight, chart, w);
        for (int f = 0; f < formCount; ++f) {
            double l[3];
            PolygonalSurfaceSubset::chartForm(forms[f], chart, l);
            if (Triangulation::cutByFace(&tri, w, l, bits) != 1) return false;
        }
    }
    return true;
}

// The regular-polygon symbol of local points about their centre, or {0, 0}.
void recognizeSymbol(int n, const double* local, int* symbol, int bits) {
    symbol[0] = 0;
    symbol[1] = 0;
    // Every vertex of a regular polygon lies on the circle through the
    // first one; a vertex far from it (by far more than the tolerance the
    // test below allows and the rounding of that test) rules the symbol out
    // before any angle is taken.
    const double s0 = local[0] * local[0] + local[1] * local[1];
    double r0 = -1.0;  // its square root, taken when first needed
    const double tolerance = powerOfTwo(2 - bits);
    // Squared radii sk and s0 an eighth of their sum apart, that sum above
    // (64 tolerance)^2: the radii then differ by more than 2^-4.6 sqrt(s0 + sk),
    // far above what the test below allows, so it fails without a square
    // root. (A NaN or infinite sum never passes this and goes to the test.)
    const double apartFloor = bits <= 500 ? 0x1p12 * powerOfTwo(4 - 2 * bits) : HUGE_VAL;
    for (int k = 1; k < n; ++k) {
        const double sk = local[2 * k] * local[2 * k] + local[2 * k + 1] * local[2 * k + 1];
        const double sum = s0 + sk;
        if (sum > apartFloor && std::fabs(sk - s0) > 0x1p-3 * sum) return;
        if (r0 < 0.0) r0 = std::sqrt(s0);
        const double rk = std::sqrt(sk);
        if (std::fabs(rk - r0) > tolerance + 0x1p-30 * (r0 + rk)) return;
    }
    const double a0 = std::atan2(local[1], local[0]);
    double a = std::atan2(local[3], local[2]) - a0;
    if (a < 0.0) a += kTwoPi;
    const double step = kTwoPi / n;
    const double ratio = a / step;
    const double rounded = std::floor(ratio + 0.5);
    if (!(std::fabs(ratio - rounded) <= 0.01) || rounded <= 0.0 || rounded >= n) return;
    const int r = static_cast<int>(rounded);
    const double radius = std::hypot(local[0], local[1]);
    for (int k = 0; k < n; ++k) {
        const double angle = a0 + static_cast<double>(k) * r * step;
        const double du = local[2 * k] - radius * std::cos(angle);
        const double dv = local[2 * k + 1] - radius * std::sin(angle);
        if (toleranceSign(bits, std::hypot(du, dv)) != 0) return;
    }
    symbol[0] = n;
    symbol[1] = 2 * r <= n ? r : n - r;
}

// Whether three points, given by their coordinates about their mean in an
// orthonormal frame of their plane, are far from one line: the smaller
// spread of the points (the smaller eigenvalue of their 2x2 second moments)
// against the norm of both is well above the tolerance fitPlaneToPoints
// applies. False leaves the decision to the fit itself.
bool clearlyNotCollinear(const double* local) {
    double a = 0.0, b = 0.0, d = 0.0;
    for (int i = 0; i < 3; ++i) {
        a += local[2 * i] * local[2 * i];
        b += local[2 * i] * local[2 * i + 1];
        d += local[2 * i + 1] * local[2 * i + 1];
    }
    // The two spreads multiply to a d - b^2 and add to a + d: a product
    // above 2^-7 (a + d)^2 puts the smaller above 2^-8 the larger (both
    // finite while a + d is below 2^500), far inside the first test below,
    // without the square root.
    const double trace = a + d;
    if (trace > 0.0 && trace < 0x1p500 && a * d - b * b > 0x1p-7 * (trace * trace)) return true;
    const double half = 0.5 * (a + d);
    const double root = std::sqrt(0.25 * (a - d) * (a - d) + b * b);
    const double larger = half + root;
    const double smaller = half - root;
    if (!(larger > 0.0) || !std::isfinite(larger)) return false;
    // 2^-20: far above the fit's 2^-bits for the kernel's precisions, and
    // far above the rounding of the closed form.
    // hypot(larger, smaller) lies between larger and sqrt(2) larger: only
    // the narrow band between decides on it.
    if (smaller > 0x1p-20 * (1.5 * larger)) return true;
    if (!(smaller > 0x1p-20 * larger)) return false;
    return smaller > 0x1p-20 * std::hypot(larger, smaller);
}

// Twice the signed area of the triangle of three points.
double signedArea(const double* a, const double* b, const double* c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// The layout of the triangulation a triangle leaves (see moveTriangle): its
// seven vertices, where they go and the corners of its eight triangles.
// False when chart 2 does not hold that triangulation or another chart is
// not empty.
bool learnTriangle(const PolygonalSurfaceSubset& subset, PolygonalSurfaceSubset::KeptTriangle& kept) {
    using Kept = PolygonalSurfaceSubset::KeptTriangle;
    for (int chart = 0; chart < 2; ++chart)
        for (const Triangulation::Triangle* t = subset.triangulation(chart).triangles; t != nullptr; t = t->next)
            if (Triangulation::isInside(t)) return false;
    const Triangulation& tri = subset.triangulation(PolygonalSurfaceSubset::kPolygonChart);
    if (tri.delaunay != 0) return false;

    int count = 0, corners = 0;
    bool seen[3] = {false, false, false};
    for (Triangulation::Vertex* v = tri.vertices; v != nullptr; v = v->next) {
        if (count == Kept::kVertices) return false;
        if ((v->flags & Triangulation::kVertexPolygon) != 0) {
            if (v->index < 0 || v->index > 2 || seen[v->index]) return false;
            seen[v->index] = true;
            kept.place[count] = static_cast<unsigned char>(Kept::kTrianglePlace + v->index);
        } else {
            const bool low = v->x == tri.xmin, high = v->x == tri.xmax;
            const bool bottom = v->y == tri.ymin, top = v->y == tri.ymax;
            if (v->index != -1 || low == high || bottom == top) return false;
            kept.place[count] = static_cast<unsigned char>((low ? 0 : Kept::kHighX) | (bottom ? 0 : Kept::kHighY));
            corners |= 1 << kept.place[count];
        }
        kept.vertex[count++] = v;
    }
    if (count != Kept::kVertices || corners != 15) return false;

    int triangles = 0, inside = 0;
    kept.counterclockwise = 0;
    for (const Triangulation::Triangle* t = tri.triangles; t != nullptr; t = t->next) {
        Triangulation::Vertex* corner[3];
        Triangulation::Edge* edges[3];
        if (triangles == Kept::kTriangles || Triangulation::triangleEdges(t, corner, edges) != 1) return false;
        if (Triangulation::isInside(t)) {
            ++inside;
            for (const Triangulation::Edge* e : edges)
                if ((e->flags & Triangulation::kPolygonMask) != Triangulation::kPolygonEdge) return false;
        }
        for (int k = 0; k < 3; ++k) {
            int i = 0;
            while (i < Kept::kVertices && kept.vertex[i] != corner[k]) ++i;
            if (i == Kept::kVertices) return false;
            kept.corner[triangles][k] = static_cast<unsigned char>(i);
        }
        const double from[3][2] = {{corner[0]->x, corner[0]->y}, {corner[1]->x, corner[1]->y},
                                   {corner[2]->x, corner[2]->y}};
        const double area = signedArea(from[0], from[1], from[2]);
        if (area == 0.0) return false;
        if (area > 0.0) kept.counterclockwise |= static_cast<unsigned char>(1 << triangles);
        ++triangles;
    }
    return triangles == Kept::kTriangles && inside == 1;
}

// A triangle computed again, usually a little moved: when chart 2 still
// holds the triangulation a triangle leaves (its three vertices and the
// four corners of the rectangle around them, eight triangles of which the
// one bounded by the three polygon edges is inside) and the other charts
// are empty, the vertices move to their new places and the rectangle to the
// new bounds. Kept only when every triangle keeps its orientation and stays
// far from flat; the structure then is a constrained triangulation of the
// new triangle as sound as one built afresh, with the same region, vertex
// entries and edge numbers. The subset keeps the layout it found, so that
// the next moves only write the seven vertices. plan() only reads the
// subset and answers whether the move holds; apply() then writes it (the
// polygon body plans before the plane's frame, whose long chain of
// dependent operations then runs beside the check).
struct TriangleMove {
    using Kept = PolygonalSurfaceSubset::KeptTriangle;
    const Kept* kept = nullptr;
    Kept learned;
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
#if defined(__SSE2__)
    __m128d toPair[Kept::kVertices];
    const double* to(int i) const { return reinterpret_cast<const double*>(&toPair[i]); }
#else
    double toPoint[Kept::kVertices][2];
    const double* to(int i) const { return toPoint[i]; }
#endif

    TriangleMove() = default;
    TriangleMove(const TriangleMove&) = delete;
    TriangleMove& operator=(const TriangleMove&) = delete;

    bool plan(const PolygonalSurfaceSubset& subset, const double* local, double x0, double y0, double x1,
              double y1);
    void apply(PolygonalSurfaceSubset& subset, const double* local) const;
};

bool TriangleMove::plan(const PolygonalSurfaceSubset& subset, const double* local, double x0, double y0,
                        double x1, double y1) {
    xmin = x0;
    ymin = y0;
    xmax = x1;
    ymax = y1;
    if (subset.kind() != 5 || subset.vertices.count() != 3 || subset.vertices.capacity() < 3 ||
        subset.chartCount() < 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (subset.vertices[i].tag != 0 || subset.vertices[i].chart != PolygonalSurfaceSubset::kPolygonChart)
            return false;
    if (!(xmin < xmax) || !(ymin < ymax)) return false;
    kept = subset.keptTriangle();
    if (kept == nullptr) {
        if (!learnTriangle(subset, learned)) return false;
        kept = &learned;
    }

    // Where each place goes: the four corners by their bits, then the
    // triangle's vertices; each vertex's place picks its point without a
    // branch.
    static_assert(Kept::kHighX == 1 && Kept::kHighY == 2 && Kept::kTrianglePlace == 4, "place numbers");
#if defined(__SSE2__)
    // Pairs stored and loaded whole, so that the loads below take them
    // straight from the stores.
    const __m128d at[Kept::kTrianglePlace + 3] = {
        _mm_set_pd(ymin, xmin),         _mm_set_pd(ymin, xmax),         _mm_set_pd(ymax, xmin),
        _mm_set_pd(ymax, xmax),         _mm_set_pd(local[1], local[0]), _mm_set_pd(local[3], local[2]),
        _mm_set_pd(local[5], local[4])};
    for (int i = 0; i < Kept::kVertices; ++i) toPair[i] = at[kept->place[i]];
#else
    const double at[Kept::kTrianglePlace + 3][2] = {{xmin, ymin},         {xmax, ymin},         {xmin, ymax},
                                                    {xmax, ymax},         {local[0], local[1]}, {local[2], local[3]},
                                                    {local[4], local[5]}};
    for (int i = 0; i < Kept::kVertices; ++i) {
        toPoint[i][0] = at[kept->place[i]][0];
        toPoint[i][1] = at[kept->place[i]][1];
    }
#endif
    // Each triangle keeps its orientation and stays far from flat against
    // its longest side: the signed area of corners 0, 1, 2 and the squared
    // sides 0-1, 1-2, 2-0, as signedArea and the plain sums of squares give
    // them (the vector path runs the same operations on two triangles at a
    // time, one in each lane).
    unsigned flips = 0;
#if defined(__SSE2__)
    static_assert(Kept::kTriangles % 2 == 0, "triangles taken in pairs");
    for (int t = 0; t < Kept::kTriangles; t += 2) {
        const unsigned char* c = kept->corner[t];
        const unsigned char* d = kept->corner[t + 1];
        const __m128d a0 = toPair[c[0]], a1 = toPair[d[0]];
        const __m128d b0 = toPair[c[1]], b1 = toPair[d[1]];
        const __m128d c0 = toPair[c[2]], c1 = toPair[d[2]];
        const __m128d ax = _mm_unpacklo_pd(a0, a1), ay = _mm_unpackhi_pd(a0, a1);
        const __m128d bx = _mm_unpacklo_pd(b0, b1), by = _mm_unpackhi_pd(b0, b1);
        const __m128d cx = _mm_unpacklo_pd(c0, c1), cy = _mm_unpackhi_pd(c0, c1);
        const __m128d abx = _mm_sub_pd(bx, ax), aby = _mm_sub_pd(by, ay);
        const __m128d area = _mm_sub_pd(_mm_mul_pd(abx, _mm_sub_pd(cy, ay)), _mm_mul_pd(aby, _mm_sub_pd(cx, ax)));
        const __m128d bcx = _mm_sub_pd(cx, bx), bcy = _mm_sub_pd(cy, by);
        const __m128d cax = _mm_sub_pd(ax, cx), cay = _mm_sub_pd(ay, cy);
        const __m128d ab = _mm_add_pd(_mm_mul_pd(abx, abx), _mm_mul_pd(aby, aby));
        const __m128d bc = _mm_add_pd(_mm_mul_pd(bcx, bcx), _mm_mul_pd(bcy, bcy));
        const __m128d ca = _mm_add_pd(_mm_mul_pd(cax, cax), _mm_mul_pd(cay, cay));
        // max(x, longest) keeps longest where x is NaN, as std::max(longest, x).
        __m128d longest = _mm_setzero_pd();
        longest = _mm_max_pd(ab, longest);
        longest = _mm_max_pd(bc, longest);
        longest = _mm_max_pd(ca, longest);
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), area);
        const int positive = _mm_movemask_pd(_mm_cmpgt_pd(area, _mm_setzero_pd()));
        const int thick = _mm_movemask_pd(_mm_cmpgt_pd(magnitude, _mm_mul_pd(_mm_set1_pd(0x1p-20), longest)));
        flips |= static_cast<unsigned>(positive != ((kept->counterclockwise >> t) & 3) || thick != 3);
    }
#else
    for (int t = 0; t < Kept::kTriangles; ++t) {
        const unsigned char* c = kept->corner[t];
        const double ax = to(c[0])[0], ay = to(c[0])[1];
        const double bx = to(c[1])[0], by = to(c[1])[1];
        const double cx = to(c[2])[0], cy = to(c[2])[1];
        const double abx = bx - ax, aby = by - ay;
        const double area = abx * (cy - ay) - aby * (cx - ax);
        const double bcx = cx - bx, bcy = cy - by;
        const double cax = ax - cx, cay = ay - cy;
        double longest = 0.0;
        longest = std::max(longest, abx * abx + aby * aby);
        longest = std::max(longest, bcx * bcx + bcy * bcy);
        longest = std::max(longest, cax * cax + cay * cay);
        const bool counterclockwise = ((kept->counterclockwise >> t) & 1) != 0;
        flips |= static_cast<unsigned>((area > 0.0) != counterclockwise || !(std::fabs(area) > 0x1p-20 * longest));
    }
#endif
    return flips == 0;
}

void TriangleMove::apply(PolygonalSurfaceSubset& subset, const double* local) const {
    if (kept == &learned) subset.keepTriangle(learned);
    for (int i = 0; i < Kept::kVertices; ++i) {
        kept->vertex[i]->x = to(i)[0];
        kept->vertex[i]->y = to(i)[1];
    }
    Triangulation& tri = subset.movedPolygonChart();
    tri.xmin = xmin;
    tri.xmax = xmax;
    tri.ymin = ymin;
    tri.ymax = ymax;
    // The three entries are polygon vertices of chart 2 already.
    for (int i = 0; i < 3; ++i) subset.vertices.moveEntry(i, local[2 * i], local[2 * i + 1]);
}

}  // namespace

int sectorByThreePoints3(const double* a, const double* b, const double* c, LinearSystems::Plane3& plane,
                         PolygonalSurfaceSubset& subset, int bits) {
    if (!plane.setByThreePoints(a, b, c, bits)) return 0;
    const double weight[3] = {plane.basis[0][3], plane.basis[1][3], plane.basis[2][3]};
    for (double w : weight)
        if (toleranceSign(bits, w) == 0) return 0;
    const double l1[3] = {0.0, 1.0, 0.0}, l2[3] = {0.0, 0.0, 1.0};
    const double* forms[2] = {l1, l2};
    return cutChartsByForms(subset, weight, forms, 2, bits) ? 2 : 0;
}

int halfPlaneByLineAndPoint3(const LinearSystems::Line3& line, const double* point,
                             LinearSystems::Plane3& plane, PolygonalSurfaceSubset& subset, int bits) {
    if (!plane.setByLineAndPoint(line, point, bits)) return 0;
    if (toleranceSign(bits, plane.basis[0][3]) == 0) return 0;
    if (toleranceSign(bits, plane.basis[1][3]) == 0 && toleranceSign(bits, plane.basis[2][3]) == 0) return 0;
    const double weight[3] = {plane.basis[0][3], plane.basis[1][3], plane.basis[2][3]};
    const double l0[3] = {1.0, 0.0, 0.0};
    const double* forms[1] = {l0};
    return cutChartsByForms(subset, weight, forms, 1, bits) ? 1 : 0;
}

bool isConvexOutline(int n, const double* local, int bits) {
    int firstSign = 0;
    double turning = 0.0;
    for (int i = 0; i < n; ++i) {
        const double* prev = local + 2 * ((i + n - 1) % n);
        const double* here = local + 2 * i;
        const double* next = local + 2 * ((i + 1) % n);
        const double in[2] = {here[0] - prev[0], here[1] - prev[1]};
        const double out[2] = {next[0] - here[0], next[1] - here[1]};
        const double cross = in[0] * out[1] - in[1] * out[0];
        const int s = toleranceSign(bits, cross);
        if (s == 0) continue;
        if (firstSign == 0) firstSign = s;
        if (s != firstSign) return false;
        turning += std::atan2(cross, in[0] * out[0] + in[1] * out[1]);
    }
    // One full turn: a star outline turns twice or more with every turn of
    // one sign.
    return firstSign != 0 && std::fabs(turning) < 1.5 * kTwoPi;
}

namespace {

// The body of polygonByPoints3, inlined into it twice so that the triangle,
// computed again and again, runs on a constant count (the same operations
// in the same order).
__attribute__((always_inline)) inline int polygonByPoints3Body(int n, const double* points,
                                                              LinearSystems::Plane3& plane,
                                                              PolygonalSurfaceSubset& subset, int* symbol,
                                                              int bits) {
    if (n < 3 || points == nullptr || subset.chartCount() < 3) return 0;
    // The points made affine and their plane coordinates: on the stack for
    // the small polygons computed again and again (triangles above all).
    constexpr int kSmall = 8;
    double affineSmall[4 * kSmall], localSmall[2 * kSmall];
    std::vector<double> affineLarge, localLarge;
    double* affine = affineSmall;
    double* local = localSmall;
    if (n > kSmall) {
        try {
            affineLarge.resize(4 * static_cast<size_t>(n));
            localLarge.resize(2 * static_cast<size_t>(n));
        } catch (const std::bad_alloc&) {
            return 0;
        }
        affine = affineLarge.data();
        local = localLarge.data();
    }
    std::copy(points, points + 4 * static_cast<size_t>(n), affine);
    // A point of weight 1 (every free point) is affine already: 1 / 1 and
    // x * 1 give 1 and x, so it skips the division that would start the
    // frame's chain.
    for (int i = 0; i < n; ++i) {
        double* point = &affine[4 * static_cast<size_t>(i)];
        if (point[3] == 1.0 ? toleranceSign(bits, 1.0) == 0 : !dehomogenize(4, point, 1, bits)) return 0;
    }
    const auto p = [&](int i) { return &affine[4 * static_cast<size_t>(i)]; };

    double c[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i) addVector(3, p(i), 1, c, 1);
    scaleVector(3, 1.0 / n, c, 1);

    double e1[3], e2[3];
    int first = -1;
    for (int i = 0; i + 1 < n && first < 0; ++i) {
        double r[3];
        for (int k = 0; k < 3; ++k) r[k] = p(i)[k] - c[k];
        if (normalizeVector(3, r, 1, bits)) {
            std::copy(r, r + 3, e1);
            first = i;
        }
    }
    if (first < 0) return 0;
    // The frame's first half needs e1 and c only: it runs while e2 is
    // found below (its chain of dependent operations is the polygon's
    // longest).
    LinearSystems::Plane3::DirectionsAndPointStart frame;
    LinearSystems::Plane3::startByDirectionsAndPoint(e1, c, bits, frame);
    bool haveNormal = false;
    for (int i = first + 1; i < n && !haveNormal; ++i) {
        double w[3], e3[3];
        for (int k = 0; k < 3; ++k) w[k] = p(i)[k] - c[k];
        if (!normalizeVector(3, w, 1, bits)) continue;
        crossProduct3(e1, 1, w, 1, e3, 1);
        if (!normalizeVector(3, e3, 1, bits)) continue;
        crossProduct3(e3, 1, e1, 1, e2, 1);
        haveNormal = true;
    }
    if (!haveNormal) return 0;

    double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
    for (int i = 0; i < n; ++i) {
        double r[3];
        for (int k = 0; k < 3; ++k) r[k] = p(i)[k] - c[k];
        const double u = dotProduct(3, r, 1, e1, 1), v = dotProduct(3, r, 1, e2, 1);
        local[2 * i] = u;
        local[2 * i + 1] = v;
        umin = i == 0 ? u : std::min(umin, u);
        umax = i == 0 ? u : std::max(umax, u);
        vmin = i == 0 ? v : std::min(vmin, v);
        vmax = i == 0 ? v : std::max(vmax, v);
    }

    // A triangle computed again: whether its kept triangulation can move
    // and its symbol, found before the frame (nothing is written until the
    // frame is set).
    TriangleMove move;
    const bool movable = n == 3 && move.plan(subset, local, umin - 1.0, vmin - 1.0, umax + 1.0, vmax + 1.0);
    int found[2] = {0, 0};
    if (movable && symbol != nullptr) recognizeSymbol(n, local, found, bits);

    // Coplanar, finite, not all on one line. The fit works in place on the
    // points (dehomogenizing them again changes nothing): they are not
    // needed any more.
    double fc[3], fu[3], fw[3];
    if (!(n == 3 && clearlyNotCollinear(local)) && !fitPlaneToPoints(n, affine, 4, fc, fu, fw, bits))
        return 0;

    if (!plane.finishByDirectionsAndPoint(frame, e1, e2, c, bits)) return 0;
    double normal[3];
    crossProduct3(e1, 1, e2, 1, normal, 1);
    if (toleranceSign(bits, dotProduct(3, plane.coefficients, 1, normal, 1)) < 0)
        for (double& x : plane.coefficients) x = -x;

    if (movable) {
        move.apply(subset, local);
        if (symbol != nullptr) std::copy(found, found + 2, symbol);
        return 3;
    }

    for (int chart = 0; chart < 2; ++chart) {
        Triangulation& tri = subset.triangulation(chart);
        if (tri.triangles == nullptr) continue;  // already empty
        const double empty[3] = {0.0, 0.0, -1.0};
        if (Triangulation::cutByHalfPlane(bits, &tri, empty) != 1) return 0;
    }
    Triangulation& region = subset.triangulation(PolygonalSurfaceSubset::kPolygonChart);
    if (Triangulation::initBoundingBox(bits, &region, umin - 1.0, vmin - 1.0, umax + 1.0, vmax + 1.0) != 1)
        return 0;
    subset.setKind(5);
    if (!subset.vertices.reserve(n)) return 0;
    subset.vertices.clear();

    int edges = n;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const int triple[3] = {i, j, i};
        const int answer = Triangulation::insertConstraint(&region, local[2 * i], local[2 * i + 1],
                                                           local[2 * j], local[2 * j + 1], triple, bits);
        if (answer == -1)
            --edges;
        else if (answer != 1)
            return 0;
        PolygonVertex entry;
        entry.tag = 0;
        entry.chart = PolygonalSurfaceSubset::kPolygonChart;
        entry.u = local[2 * i];
        entry.v = local[2 * i + 1];
        if (!subset.vertices.append(entry)) return 0;
    }
    if (edges < 2) return 0;
    if (Triangulation::classifyRegions(&region) != 1) return 0;

    const bool convex =
        n == 3 || (Triangulation::traceBoundary(&region) && isConvexOutline(n, local, bits));
    if (symbol != nullptr) recognizeSymbol(n, local, symbol, bits);
    return n == 3 ? 3 : convex ? 4 : 5;
}

}  // namespace

int polygonByPoints3(int n, const double* points, LinearSystems::Plane3& plane,
                     PolygonalSurfaceSubset& subset, int* symbol, int bits) {
    if (n == 3) return polygonByPoints3Body(3, points, plane, subset, symbol, bits);
    return polygonByPoints3Body(n, points, plane, subset, symbol, bits);
}

}  // namespace mk

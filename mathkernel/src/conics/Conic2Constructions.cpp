// Exported constructions of plane conics: through five points, tangent to
// five lines, circles through three points or by centre and point, and the
// polar line and pole. Each checks all its handles first and writes its
// result only when it answers 1.
#include <ovxmk/MKConics.h>

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/Conic2.h"
#include "conics/QuadraticSolver.h"
#include "linear/Constructions.h"
#include "linear/ExportSupport.h"
#include "linear/Line2.h"
#include "linear/Points.h"
#include "reals/Tolerance.h"

using namespace mk;
using mk::LinearSystems::Line2;
using mk::LinearSystems::Point2;
using mk::QuadraticSystems::Conic2;

namespace {

constexpr int kBits = kExportBits;

// The rank of plane points taken as rows of three coordinates and a zero
// fourth: below the count when they are collinear (or two coincide).
int rankOfPlanePoints(int n, const double* const* points, int bits) {
    double rows[12] = {}, work[15], nullVector[4];
    for (int i = 0; i < n; ++i) std::copy(points[i], points[i] + 3, rows + 4 * i);
    if (n == 3) return solveNullSpace(4, rows, 4, nullVector, 1, work, bits);
    // Two points: the null space of a 2 x 3 system.
    double pair[6], pairWork[3 * 2 + 2];
    std::copy(points[0], points[0] + 3, pair);
    std::copy(points[1], points[1] + 3, pair + 3);
    return solveNullSpace(3, pair, 3, nullVector, 1, pairWork, bits);
}

bool isOnLine(const double* point, const Line2& line, int bits) {
    return toleranceSign(bits, dotProduct(3, point, 1, line.coefficients, 1)) == 0;
}

// The conic through five points, in a conic that is written only on
// success.
bool conicByFivePoints(const double (&given)[5][3], Conic2& conic, int bits) {
    double padded[20] = {};
    for (int p = 0; p < 5; ++p) std::copy(given[p], given[p] + 3, padded + 4 * p);
    int i = 0, j = 0, k = 0;
    const int triple = findCollinearTriple(padded, 5, &i, &j, &k, bits);
    if (triple < 0) return false;
    Conic2 work(conic);
    double five[5][3];
    if (triple == 0) {
        for (int p = 0; p < 5; ++p) std::copy(given[p], given[p] + 3, five[p]);
        work.kind = 0;
    } else {
        int others[2], n = 0;
        for (int m = 0; m < 5; ++m)
            if (m != i && m != j && m != k) others[n++] = m;
        const double* r1 = given[others[0]];
        const double* r2 = given[others[1]];
        // The line of the triple, then the line of the two others.
        Line2 first, second;
        if (!lineByTwoPoints2(given[i], given[j], first, bits)) return false;
        if (isOnLine(r1, first, bits) || isOnLine(r2, first, bits)) return false;
        if (!lineByTwoPoints2(r1, r2, second, bits)) return false;
        double d[3];
        if (!pointByTwoLines2(first, second, d, bits)) return false;
        const double* order[5] = {given[i], d, given[k], r1, r2};
        for (int p = 0; p < 5; ++p) std::copy(order[p], order[p] + 3, five[p]);
        work.kind = 1;
    }
    // P0, P1, P2: the first three points, or for a line pair the double
    // point, a second point of the triple's line and one of the other line.
    const int defining[3] = {work.kind == 0 ? 0 : 1, work.kind == 0 ? 1 : 0, work.kind == 0 ? 2 : 3};
    for (int p = 0; p < 3; ++p) std::copy(five[defining[p]], five[defining[p]] + 3, work.points[p]);
    double rows[30], vector[6], scratch[6 * 5 + 5];
    for (int p = 0; p < 5; ++p) {
        const double x = five[p][0], y = five[p][1], w = five[p][2];
        double* row = rows + 6 * p;
        row[0] = x * x;
        row[1] = y * y;
        row[2] = w * w;
        row[3] = 2.0 * (y * w);
        row[4] = 2.0 * (w * x);
        row[5] = 2.0 * (x * y);
    }
    if (solveNullSpace(6, rows, 6, vector, 1, scratch, bits) < 5) return false;
    if (!allFinite(6, vector)) return false;
    // [[a, h, g], [0, b, f], [0, 0, c]] by columns.
    const double a = vector[0], b = vector[1], c = vector[2], f = vector[3], g = vector[4], h = vector[5];
    const double m[9] = {a, 0.0, 0.0, h, b, 0.0, g, f, c};
    std::copy(m, m + 9, work.matrix);
    work.computeAdjugate();
    work.computePolarProducts();
    conic = work;
    return true;
}

// The circle through three points, or the double line of the first two
// when the three are collinear.
bool circleByThreePoints(const double* p, const double* q, const double* r, Conic2& conic, int bits) {
    const double* given[3] = {p, q, r};
    double affine[3][3];
    for (int i = 0; i < 3; ++i) {
        std::copy(given[i], given[i] + 3, affine[i]);
        if (!dehomogenize(3, affine[i], 1, bits)) return false;
    }
    if (rankOfPlanePoints(3, given, bits) < 3) {
        // Two coincident first points give no line.
        if (rankOfPlanePoints(2, given, bits) < 2) return false;
        Conic2 work(conic);
        std::copy(p, p + 3, work.points[0]);
        std::copy(q, q + 3, work.points[1]);
        std::fill(work.matrix, work.matrix + 9, 0.0);
        std::fill(work.adjugate, work.adjugate + 9, 0.0);
        work.kind = 2;
        conic = work;
        return true;
    }
    // (Q - P) . C = (|Q|^2 - |P|^2) / 2 and (R - P) . C = (|R|^2 - |P|^2) / 2.
    const double* pa = affine[0];
    double lu[4], centre[2];
    int pivots[2];
    const double squaredP = pa[0] * pa[0] + pa[1] * pa[1];
    for (int e = 0; e < 2; ++e) {
        const double* x = affine[e + 1];
        lu[e] = x[0] - pa[0];
        lu[e + 2] = x[1] - pa[1];
        centre[e] = (x[0] * x[0] + x[1] * x[1] - squaredP) / 2.0;
    }
    if (!factorLU(2, 2, lu, 2, pivots, bits)) return false;
    solveLU('N', 1, lu, 2, 2, pivots, centre, 2);
    const double cx = centre[0], cy = centre[1];
    const double dx = cx - pa[0], dy = cy - pa[1];
    const double squaredRadius = dx * dx + dy * dy;
    Conic2 work(conic);
    const double m[9] = {1.0, 0.0, -cx, 0.0, 1.0, -cy, -cx, -cy, cx * cx + cy * cy - squaredRadius};
    if (!allFinite(9, m)) return false;
    std::copy(m, m + 9, work.matrix);
    for (int i = 0; i < 3; ++i) {
        std::copy(given[i], given[i] + 3, work.points[i]);
        if (!normalizeVector(3, work.points[i], 1, bits)) return false;
    }
    work.kind = 0;
    work.computePolarProducts();
    work.computeAdjugate();
    conic = work;
    return true;
}

bool circleByCentreAndPoint(const double* centre, const double* point, Conic2& conic, int bits) {
    double c[3], p[3];
    std::copy(centre, centre + 3, c);
    std::copy(point, point + 3, p);
    if (!dehomogenize(3, c, 1, bits) || !dehomogenize(3, p, 1, bits)) return false;
    // P, P turned by a quarter turn about C, and the point opposite P.
    double a[3] = {c[0] + c[1] - p[1], p[0] + c[1] - c[0], 1.0};
    double b[3] = {2.0 * c[0] - p[0], 2.0 * c[1] - p[1], 1.0};
    if (!normalizeVector(3, p, 1, bits) || !normalizeVector(3, a, 1, bits) || !normalizeVector(3, b, 1, bits))
        return false;
    return circleByThreePoints(p, a, b, conic, bits);
}

int answer(bool built) {
    return built ? 1 : 0;
}

}  // namespace

MK_API int MKGetConicByFivePoints2(sMKPoint2* p0, sMKPoint2* p1, sMKPoint2* p2, sMKPoint2* p3, sMKPoint2* p4,
                                   sMKConic2* result) {
    return guarded([&] {
        sMKPoint2* handles[5] = {p0, p1, p2, p3, p4};
        double points[5][3];
        for (int i = 0; i < 5; ++i) {
            const Point2& p = checked<Point2>(handles[i]);
            std::copy(p.coords, p.coords + 3, points[i]);
        }
        Conic2& conic = checked<Conic2>(result);
        if (!allFinite(15, &points[0][0])) return 0;
        return answer(conicByFivePoints(points, conic, kBits));
    });
}

MK_API int MKGetConicByFiveLines2(sMKLine2* l0, sMKLine2* l1, sMKLine2* l2, sMKLine2* l3, sMKLine2* l4,
                                  sMKConic2* result) {
    return guarded([&] {
        sMKLine2* handles[5] = {l0, l1, l2, l3, l4};
        const Line2* l[5];
        for (int i = 0; i < 5; ++i) l[i] = &checked<Line2>(handles[i]);
        Conic2& conic = checked<Conic2>(result);
        for (int i = 0; i < 5; ++i)
            if (!allFinite(3, l[i]->coefficients)) return 0;
        // The vertices V(m, m+1) of the pentagon of the lines.
        double v[5][3];
        for (int m = 0; m < 5; ++m)
            if (!pointByTwoLines2(*l[m], *l[(m + 1) % 5], v[m], kBits)) return 0;
        // Brianchon on the hexagon that takes L(m) twice gives its point
        // of contact.
        double contacts[5][3];
        for (int m = 0; m < 5; ++m) {
            Line2 d1, d2, through;
            double x[3];
            if (!lineByTwoPoints2(v[(m + 3) % 5], v[m], d1, kBits) ||
                !lineByTwoPoints2(v[(m + 4) % 5], v[(m + 1) % 5], d2, kBits) ||
                !pointByTwoLines2(d1, d2, x, kBits) || !lineByTwoPoints2(v[(m + 2) % 5], x, through, kBits) ||
                !pointByTwoLines2(through, *l[m], contacts[m], kBits))
                return 0;
        }
        return answer(conicByFivePoints(contacts, conic, kBits));
    });
}

MK_API int MKGetCircleByThreePoints2(sMKPoint2* first, sMKPoint2* second, sMKPoint2* third,
                                     sMKConic2* result) {
    return guarded([&] {
        const Point2& p = checked<Point2>(first);
        const Point2& q = checked<Point2>(second);
        const Point2& r = checked<Point2>(third);
        Conic2& conic = checked<Conic2>(result);
        if (!allFinite(3, p.coords) || !allFinite(3, q.coords) || !allFinite(3, r.coords)) return 0;
        return answer(circleByThreePoints(p.coords, q.coords, r.coords, conic, kBits));
    });
}

MK_API int MKGetCircleByCenterAndPoint2(sMKPoint2* centre, sMKPoint2* point, sMKConic2* result) {
    return guarded([&] {
        const Point2& c = checked<Point2>(centre);
        const Point2& p = checked<Point2>(point);
        Conic2& conic = checked<Conic2>(result);
        if (!allFinite(3, c.coords) || !allFinite(3, p.coords)) return 0;
        return answer(circleByCentreAndPoint(c.coords, p.coords, conic, kBits));
    });
}

MK_API int MKGetPolarLineByPointAndConic2(sMKPoint2* point, sMKConic2* conic, sMKLine2* result) {
    return guarded([&] {
        const Point2& p = checked<Point2>(point);
        const Conic2& c = checked<Conic2>(conic);
        Line2& line = checked<Line2>(result);
        if (c.kind != 0 || !allFinite(3, p.coords)) return 0;
        double coefficients[3];
        multiplySymmetricMatrixVector(3, c.matrix, 3, p.coords, 1, coefficients, 1);
        if (!normalizeVector(3, coefficients, 1, kBits)) return 0;
        Line2 polar;
        if (!polar.setCoordinates(coefficients, kBits)) return 0;
        line = polar;
        return 1;
    });
}

MK_API int MKGetPolarPointByLineAndConic2(sMKLine2* line, sMKConic2* conic, sMKPoint2* result) {
    return guarded([&] {
        const Line2& l = checked<Line2>(line);
        const Conic2& c = checked<Conic2>(conic);
        Point2& point = checked<Point2>(result);
        if (c.kind != 0 || !allFinite(3, l.coefficients)) return 0;
        double pole[3];
        multiplySymmetricMatrixVector(3, c.adjugate, 3, l.coefficients, 1, pole, 1);
        if (!normalizeVector(3, pole, 1, kBits)) return 0;
        point.assign(pole);
        return 1;
    });
}

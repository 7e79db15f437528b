// Pluecker kernels of lines in space, and two points on a plane line.
#include "algebra/DenseAlgebra.h"

#include "reals/Tolerance.h"

namespace mk {

// Builds the direction d and moment m of a line from two homogeneous points, joins such a line
// with a point to a plane, and finds two finite points on a plane line a*x + b*y + c = 0. The
// three-dimensional kernels are plain products without tolerance tests, so degenerate input, such
// as two equal points, gives zeros rather than an error.
void pluckerFromTwoPoints(double* d, double* m, const double* p, const double* q) {
    const double pw = p[3], qw = q[3];
    for (int i = 0; i < 3; ++i) d[i] = pw * q[i] - qw * p[i];
    crossProduct3(p, 1, q, 1, m, 1);
}

// The rows form an antisymmetric 4x4 matrix; its product with a plane is the point where the line
// meets that plane. An index outside 0 to 3 gives a zero row.
void pluckerMatrixRow(double* row, const double* d, int index, const double* m) {
    switch (index) {
    case 0: row[0] = 0.0; row[1] = m[2]; row[2] = -m[1]; row[3] = -d[0]; break;
    case 1: row[0] = -m[2]; row[1] = 0.0; row[2] = m[0]; row[3] = -d[1]; break;
    case 2: row[0] = m[1]; row[1] = -m[0]; row[2] = 0.0; row[3] = -d[2]; break;
    case 3: row[0] = d[0]; row[1] = d[1]; row[2] = d[2]; row[3] = 0.0; break;
    default: row[0] = row[1] = row[2] = row[3] = 0.0; break;
    }
}

void joinLineAndPoint(double* plane, const double* s, const double* d, const double* m) {
    double dxs[3];
    crossProduct3(d, 1, s, 1, dxs, 1);
    const double sw = s[3];
    const double w = -dotProduct(3, m, 1, s, 1);
    for (int i = 0; i < 3; ++i) plane[i] = sw * m[i] + dxs[i];
    plane[3] = w;
}

int twoPointsOnLine2(double* x1, double* y1, double a, double b, double c, double far,
                     double* x2, double* y2, int bits) {
    const int sa = toleranceSign(bits, a);
    const int sb = toleranceSign(bits, b);
    const int sc = toleranceSign(bits, c);
    double p1x, p1y, p2x, p2y;
    if (sa != 0 && sb != 0 && sc != 0) {
        // The two axis crossings: 1, 1, -2 gives (0, 2) and (2, 0).
        p1x = 0.0; p1y = -c / b;
        p2x = -c / a; p2y = 0.0;
    } else if (sa != 0 && sb != 0) {
        // Through the origin both axis crossings coincide, so the second point is taken at x = 1.
        p1x = 0.0; p1y = 0.0;
        p2x = 1.0; p2y = -a / b;
    } else if (sa != 0) {
        p1x = -c / a; p1y = 0.0;
        p2x = -c / a; p2y = 1.0;
    } else if (sb != 0) {
        p1x = 0.0; p1y = -c / b;
        p2x = 1.0; p2y = -c / b;
    } else if (sc != 0) {
        // The line at infinity: two points far out, no orientation test.
        p1x = far + 1.0; p1y = 0.0;
        p2x = far + 1.0; p2y = 1.0;
        if (c < 0.0) {
            *x1 = p2x; *y1 = p2y;
            *x2 = p1x; *y2 = p1y;
        } else {
            *x1 = p1x; *y1 = p1y;
            *x2 = p2x; *y2 = p2y;
        }
        return 1;
    } else {
        // All three coefficients count as zero, which names no line; the outputs stay unset.
        return 0;
    }
    // The side the +90 degree turn of P1->P2 points to must not be negative.
    const double testX = p1x - (p2y - p1y);
    const double testY = p1y + (p2x - p1x);
    // For 1, 1, -2 the test point is (2, 4) with value 4, so the order stays; for -1, -1, 2 the
    // value is -4 and the points are swapped.
    if (toleranceSign(bits, a * testX + b * testY + c) < 0) {
        *x1 = p2x; *y1 = p2y;
        *x2 = p1x; *y2 = p1y;
    } else {
        *x1 = p1x; *y1 = p1y;
        *x2 = p2x; *y2 = p2y;
    }
    return 1;
}

}  // namespace mk

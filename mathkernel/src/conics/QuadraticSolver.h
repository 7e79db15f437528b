// Small routines shared by the conics and quadrics: the homogeneous
// quadratic, power-of-two scaling, the first collinear triple of a point
// set and the adjugate of a symmetric 3 x 3 matrix.
#ifndef OVXMK_CONICS_QUADRATICSOLVER_H
#define OVXMK_CONICS_QUADRATICSOLVER_H

namespace mk {

// The real roots (lambda : mu) of A lambda^2 + 2 B lambda mu + C mu^2 = 0:
// 0, 1 or 2 roots written to root1 and root2 (two values each); -1 when an
// output is missing.
int solveHomogeneousQuadratic(double a, double b, double c, double* root1, double* root2, int bits);

// Scales the n values x[0], x[stride], ... by one power of two so that the
// largest base-2 exponent becomes 0; false when all are zero.
bool scaleToUnitExponent(int n, double* x, int stride);

// The first triple i < j < k (lexicographic) of collinear points among the
// n columns of a 4 x n matrix (by columns): 1 with the triple, 0 when there
// is none, -1 on null input.
int findCollinearTriple(const double* points, int n, int* i, int* j, int* k, int bits);

// The diagonal and upper triangle of the adjugate of a symmetric 3 x 3
// matrix (by columns; its upper triangle is read).
void adjugateSymmetric3(const double* m, double* out);

}  // namespace mk

#endif

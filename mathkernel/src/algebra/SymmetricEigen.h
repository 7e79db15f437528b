// Eigen-decomposition of symmetric matrices: Householder reduction to
// tridiagonal form, then implicit QR iteration with Wilkinson shifts.
// Matrices are stored by columns with a leading dimension; of a symmetric
// matrix only the upper triangle is read or written. Eigenvectors are the
// rows of V: element (i, j) at v[i + j*ldv], row i belongs to eigenvalue i.
#ifndef OVXMK_ALGEBRA_SYMMETRICEIGEN_H
#define OVXMK_ALGEBRA_SYMMETRICEIGEN_H

namespace mk {

// Reduces the symmetric n x n S to tridiagonal form: diagonal d[0 .. n-1],
// off-diagonal e[0 .. n-2]; the reflectors stay in S with their factors in
// tau (n-1 entries). work: n doubles.
void tridiagonalizeSymmetric(int n, double* s, int lds, double* d, double* e, double* tau,
                             double* work, int bits);

// V := the transpose of the orthogonal matrix of the reduction, accumulated
// from the reflectors stored in S, so that row i of V becomes an eigenvector
// of S once symmetricTridiagonalEigen has rotated it. work: n doubles.
void formTridiagonalBasis(int ldv, int n, const double* s, int lds, const double* tau,
                          double* v, double* work);

// d becomes the eigenvalues in ascending order, e is destroyed; every
// rotation is applied to the rows of V as well (and the rows are sorted with
// the values). Answers false when the step budget (10*n^2 sweep steps) runs
// out before the iteration converged: the values are then not eigenvalues.
// work: n doubles.
bool symmetricTridiagonalEigen(double* e, int n, double* d, double* v, int ldv, double* work,
                               int bits);

}  // namespace mk

#endif

// Matrix kernels on matrices stored by columns.
#include "algebra/DenseAlgebra.h"

namespace mk {

namespace {

// Copies and multiplies dense matrices whose element (i, j) lies at a[i + j * lda]. The products
// reduce to dotProduct: a row of A is walked with stride lda, a column with stride 1, so a
// transposed product needs no transposed copy. multiplyMatrixInPlace builds on
// multiplyMatrixVector, taking B one column or row at a time through a work vector.
bool isPlain(char op) {
    return op == 'N' || op == 'n';
}

bool isTransposed(char op) {
    return op == 'T' || op == 't';
}

}  // namespace

void setIdentityMatrix(double* a, int m, int n, int lda) {
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) a[i + j * lda] = i == j ? 1.0 : 0.0;
}

void copyMatrix(int m, int n, const double* a, int lda, double* b, int ldb) {
    for (int j = 0; j < n; ++j) copyVector(m, a + j * lda, 1, b + j * ldb, 1);
}

// m and n are the dimensions of A as stored: with 'T', x has m elements and y has n. y must not
// overlap x, which is read again for later elements. Any other op leaves y untouched.
void multiplyMatrixVector(char op, int sy, int sx, int m, int n, const double* a, int lda,
                          const double* x, double* y) {
    if (isPlain(op)) {
        for (int i = 0; i < m; ++i) y[i * sy] = dotProduct(n, a + i, lda, x, sx);
    } else if (isTransposed(op)) {
        for (int j = 0; j < n; ++j) y[j * sy] = dotProduct(m, a + j * lda, 1, x, sx);
    }
}

void multiplyMatrixVectorAccumulate(char op, double* y, int sx, int m, int n, double alpha,
                                    const double* a, int lda, const double* x, double beta,
                                    int sy) {
    int count;
    if (isPlain(op)) {
        count = m;
    } else if (isTransposed(op)) {
        count = n;
    } else {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const double product = isPlain(op) ? dotProduct(n, a + i, lda, x, sx)
                                           : dotProduct(m, a + i * lda, 1, x, sx);
        // With beta 0 the old y is not read, so y may be uninitialised, and a NaN in it does not
        // spread.
        y[i * sy] = beta == 0.0 ? alpha * product : alpha * product + beta * y[i * sy];
    }
}

void multiplySymmetricMatrixVector(int n, const double* s, int lds, const double* x, int sx,
                                   double* y, int sy) {
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) {
            // Only the upper triangle is read: element (2, 0) is taken from s[0 + 2 * lds].
            const double sij = j >= i ? s[i + j * lds] : s[j + i * lds];
            sum += sij * x[j * sx];
        }
        y[i * sy] = sum;
    }
}

// B is m x n, so A is m x m on the left and n x n on the right; work needs m or n doubles
// accordingly.
void multiplyMatrixInPlace(int ldb, char side, double* b, double* work, char op, int m, int n,
                           const double* a, int lda) {
    if (!isPlain(op) && !isTransposed(op)) return;
    if (side == 'L' || side == 'l') {
        for (int j = 0; j < n; ++j) {
            double* column = b + j * ldb;
            // The product overwrites the column while its old values are still needed, hence the
            // copy.
            copyVector(m, column, 1, work, 1);
            multiplyMatrixVector(op, 1, 1, m, m, a, lda, work, column);
        }
    } else if (side == 'R' || side == 'r') {
        // row * op(A) = (op(A)^T * row^T)^T
        const char other = isPlain(op) ? 'T' : 'N';
        for (int i = 0; i < m; ++i) {
            double* row = b + i;
            copyVector(n, row, ldb, work, 1);
            multiplyMatrixVector(other, ldb, 1, n, n, a, lda, work, row);
        }
    }
}

}  // namespace mk

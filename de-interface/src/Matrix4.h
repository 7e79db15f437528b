// Products of 4x4 matrices stored column after column, as OpenGL loads them.
#ifndef OVXINTERFACE_SRC_MATRIX4_H
#define OVXINTERFACE_SRC_MATRIX4_H

namespace de {

// out = a * b.
inline void multiply(const double a[16], const double b[16], double out[16]) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[4 * k + row] * b[4 * column + k];
            out[4 * column + row] = sum;
        }
}

// out = m * v.
inline void transform(const double m[16], const double v[4], double out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
}

}  // namespace de

#endif

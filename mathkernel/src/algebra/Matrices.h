// 2×2 and 3×3 matrices as kernel values: plain containers of numbers stored
// row by row, with no operations of their own.
#ifndef OVXMK_ALGEBRA_MATRICES_H
#define OVXMK_ALGEBRA_MATRICES_H

#include "library/Object.h"

namespace mk {
namespace LinearAlgebra {

class Matrix2 final : public Object {
public:
    static constexpr int kOrder = 2;
    static constexpr int kSize = kOrder * kOrder;

    // Row order: m11, m12, m21, m22. Zero until set.
    double entries[kSize] = {};
};

class Matrix3 final : public Object {
public:
    static constexpr int kOrder = 3;
    static constexpr int kSize = kOrder * kOrder;

    // Row order: m11, m12, m13, m21, ... Zero until set.
    double entries[kSize] = {};
};

}  // namespace LinearAlgebra
}  // namespace mk

#endif

// 2×2 and 3×3 matrices and their exported functions.
#include "algebra/Matrices.h"

#include <ovxmk/MKVectors.h>

#include "algebra/TupleText.h"

using mk::checked;
using mk::guarded;
using mk::LinearAlgebra::Matrix2;
using mk::LinearAlgebra::Matrix3;

MK_API sMKMatrix2* MKCreateMatrix2() {
    return mk::created<sMKMatrix2, Matrix2>();
}

MK_API sMKMatrix3* MKCreateMatrix3() {
    return mk::created<sMKMatrix3, Matrix3>();
}

MK_API int MKDestroyMatrix2(sMKMatrix2* matrix) {
    return mk::destroyValue<Matrix2>(matrix);
}

MK_API int MKDestroyMatrix3(sMKMatrix3* matrix) {
    return mk::destroyValue<Matrix3>(matrix);
}

MK_API int MKCopyMatrix2(sMKMatrix2* source, sMKMatrix2* destination) {
    return mk::copyValue<Matrix2>(source, destination);
}

MK_API int MKCopyMatrix3(sMKMatrix3* source, sMKMatrix3* destination) {
    return mk::copyValue<Matrix3>(source, destination);
}

// The text is one tuple per row, rows in storage order.
MK_API int MKSerializeMatrix2(sMKMatrix2* matrix, MKTextSink* sink) {
    return guarded([&] {
        const Matrix2& m = checked<Matrix2>(matrix);
        return mk::serializeMatrix(sink, Matrix2::kOrder, Matrix2::kOrder, m.entries);
    });
}

MK_API int MKSerializeMatrix3(sMKMatrix3* matrix, MKTextSink* sink) {
    return guarded([&] {
        const Matrix3& m = checked<Matrix3>(matrix);
        return mk::serializeMatrix(sink, Matrix3::kOrder, Matrix3::kOrder, m.entries);
    });
}

MK_API int MKParseMatrix2(sMKMatrix2* matrix, const DEWChar* text, const DEWChar** end) {
    return guarded([&] {
        Matrix2& m = checked<Matrix2>(matrix);
        return mk::parseMatrix(text, end, Matrix2::kOrder, Matrix2::kOrder, m.entries);
    });
}

MK_API int MKParseMatrix3(sMKMatrix3* matrix, const DEWChar* text, const DEWChar** end) {
    return guarded([&] {
        Matrix3& m = checked<Matrix3>(matrix);
        return mk::parseMatrix(text, end, Matrix3::kOrder, Matrix3::kOrder, m.entries);
    });
}

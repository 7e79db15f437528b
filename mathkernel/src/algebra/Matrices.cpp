// 2×2 and 3×3 matrices and their exported functions.
#include "algebra/Matrices.h"

#include <ovxmk/MKVectors.h>

#include "algebra/TupleText.h"

using mk::checked;
using mk::guarded;
using mk::LinearAlgebra::Matrix2;
using mk::LinearAlgebra::Matrix3;

// Exports Matrix2 and Matrix3 as handles for creating, destroying, copying, writing and reading
// matrices. The exported functions only pick the matrix class and pass the handle on to shared
// templates. Writing and reading go through serializeEntries and parseEntries, which take the
// dimensions from kOrder and work directly on the entries array of the value behind the handle.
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

namespace {

// The text is one tuple per row, rows in storage order.
template <class M, class Handle>
int serializeEntries(Handle* handle, MKTextSink* sink) {
    // The handle is resolved inside the lambda, so that this step also runs under guarded. A
    // Matrix2 comes out as ((m11,m12),(m21,m22)).
    return guarded(
        [&] { return mk::serializeMatrix(sink, M::kOrder, M::kOrder, checked<M>(handle).entries); });
}

template <class M, class Handle>
int parseEntries(Handle* handle, const DEWChar* text, const DEWChar** end) {
    // parseMatrix fills a local buffer first and copies it only after the last closing
    // parenthesis, so a failed parse leaves the entries as they were.
    return guarded(
        [&] { return mk::parseMatrix(text, end, M::kOrder, M::kOrder, checked<M>(handle).entries); });
}

}  // namespace

MK_API int MKSerializeMatrix2(sMKMatrix2* matrix, MKTextSink* sink) {
    return serializeEntries<Matrix2>(matrix, sink);
}

MK_API int MKSerializeMatrix3(sMKMatrix3* matrix, MKTextSink* sink) {
    return serializeEntries<Matrix3>(matrix, sink);
}

MK_API int MKParseMatrix2(sMKMatrix2* matrix, const DEWChar* text, const DEWChar** end) {
    return parseEntries<Matrix2>(matrix, text, end);
}

MK_API int MKParseMatrix3(sMKMatrix3* matrix, const DEWChar* text, const DEWChar** end) {
    return parseEntries<Matrix3>(matrix, text, end);
}

// Free vectors of the plane and of space, and 2×2 and 3×3 matrices.
#ifndef OVXMK_MKVECTORS_H
#define OVXMK_MKVECTORS_H

#include <ovxmk/MKTypes.h>

// Handles plane and space vectors and square matrices through pointers to structs, the 2 or 3 in a
// function name giving the size. An object comes from a creator without arguments, is filled by
// copying, parsing, setting coordinates or an arithmetic call, and ends in the destroy function of
// its own type. The creators return the pointer; the other functions return an int and deliver any
// result through pointer arguments.
MK_API sMKVector2* MKCreateVector2();
MK_API sMKVector3* MKCreateVector3();
MK_API sMKMatrix2* MKCreateMatrix2();
MK_API sMKMatrix3* MKCreateMatrix3();
MK_API int MKDestroyVector2(sMKVector2* vector);
MK_API int MKDestroyVector3(sMKVector3* vector);
MK_API int MKDestroyMatrix2(sMKMatrix2* matrix);
MK_API int MKDestroyMatrix3(sMKMatrix3* matrix);
MK_API int MKCopyVector2(sMKVector2* source, sMKVector2* destination);
MK_API int MKCopyVector3(sMKVector3* source, sMKVector3* destination);
MK_API int MKCopyMatrix2(sMKMatrix2* source, sMKMatrix2* destination);
MK_API int MKCopyMatrix3(sMKMatrix3* source, sMKMatrix3* destination);

MK_API int MKSerializeVector2(sMKVector2* vector, MKTextSink* sink);
MK_API int MKSerializeVector3(sMKVector3* vector, MKTextSink* sink);
MK_API int MKSerializeMatrix2(sMKMatrix2* matrix, MKTextSink* sink);
MK_API int MKSerializeMatrix3(sMKMatrix3* matrix, MKTextSink* sink);
// The object to fill comes first here, not last as in the copy functions. Since end points to the
// caller's own pointer, a position in the text can be handed back through it.
MK_API int MKParseVector2(sMKVector2* vector, const DEWChar* text, const DEWChar** end);
MK_API int MKParseVector3(sMKVector3* vector, const DEWChar* text, const DEWChar** end);
MK_API int MKParseMatrix2(sMKMatrix2* matrix, const DEWChar* text, const DEWChar** end);
MK_API int MKParseMatrix3(sMKMatrix3* matrix, const DEWChar* text, const DEWChar** end);

MK_API int MKGetVectorCoordinates2(sMKVector2* vector, sMKReal* x, sMKReal* y);
MK_API int MKGetVectorCoordinates3(sMKVector3* vector, sMKReal* x, sMKReal* y, sMKReal* z);
MK_API int MKSetVectorCoordinates2(sMKReal* x, sMKReal* y, sMKVector2* vector);
MK_API int MKSetVectorCoordinates3(sMKReal* x, sMKReal* y, sMKReal* z, sMKVector3* vector);
MK_API int MKGetVectorDoubleCoordinates2(sMKVector2* vector, double* out);
MK_API int MKGetVectorDoubleCoordinates3(sMKVector3* vector, double* out);
// The array carries no length, so the compiler cannot catch one shorter than the dimension of the
// vector.
MK_API int MKSetVectorDoubleCoordinates2(const double* in, sMKVector2* vector);
MK_API int MKSetVectorDoubleCoordinates3(const double* in, sMKVector3* vector);

MK_API int MKGetVectorByTwoPoints2(sMKPoint2* from, sMKPoint2* to, sMKVector2* result);
MK_API int MKGetVectorByTwoPoints3(sMKPoint3* from, sMKPoint3* to, sMKVector3* result);
MK_API int MKGetVectorSumOfTwoVectors2(sMKVector2* u, sMKVector2* v, sMKVector2* result);
MK_API int MKGetVectorSumOfTwoVectors3(sMKVector3* u, sMKVector3* v, sMKVector3* result);
// Operand order matters: exchanging u and v negates the cross product, while the sum and the dot
// product stay the same.
MK_API int MKGetVectorCrossProductOfTwoVectors3(sMKVector3* u, sMKVector3* v, sMKVector3* result);
MK_API int MKGetDotProductOfTwoVectors3(sMKVector3* u, sMKVector3* v, sMKReal* result);

#endif

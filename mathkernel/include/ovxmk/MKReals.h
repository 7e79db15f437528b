// Real numbers of the math kernel: the sMKReal value with its tolerance
// tests, number texts and the recognition of exact values.
#ifndef OVXMK_MKREALS_H
#define OVXMK_MKREALS_H

#include <ovxmk/MKTypes.h>

// A new real of value 0; null when memory is exhausted.
MK_API sMKReal* MKCreateReal(void);
// 0 after destroying; -1 for a null handle or a handle of another kind.
MK_API int MKDestroyReal(sMKReal* real);
// 0 after destination := source; -1 for a wrong handle.
MK_API int MKCopyReal(const sMKReal* source, sMKReal* destination);
// 1 when a and b are equal within the absolute tolerance 2^-39, 0 when
// not, -1 for a wrong handle.
MK_API int MKAreRealsEqual(const sMKReal* a, const sMKReal* b);
// 0 with *out = value; -1 for a wrong handle or a null out.
MK_API int MKGetRealDoubleValue(const sMKReal* real, double* out);
// 0 after setting the value; -1 for a wrong handle.
MK_API int MKSetRealDoubleValue(double value, sMKReal* real);
// 1 when |value| < 2^-39, 0 otherwise, -1 for a wrong handle.
MK_API int MKIsRealZero(const sMKReal* real);
// 1 when |value| >= 2^159, 0 otherwise, -1 for a wrong handle.
MK_API int MKIsRealInfinity(const sMKReal* real);
// 0 after one write of the number text; -1 for a wrong handle or a null
// sink (nothing written).
MK_API int MKSerializeReal(const sMKReal* real, MKTextSink* sink);
// 0 when a number is read at the start of text (leading white space
// skipped): the value is stored and *end (when end is not null) points after
// it. -1 when no number can be read, or for a wrong handle or a null text:
// *end = text and the value unchanged.
MK_API int MKParseReal(sMKReal* real, const DEWChar* text, const DEWChar** end);
// Recognises x as (a + b*sqrt(n))/q: 1 with out = {a, b, n, q}; 0 when
// no form was found or the library is not initialised; -1 for a null out.
MK_API int MKGetRealApproximation(double x, int out[4]);

#endif

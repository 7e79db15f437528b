// Projective transformations of the plane (3×3) and of space (4×4): matrices
// stored column by column and applied to homogeneous column vectors.
// Angles are in degrees; an orientation whose low byte is 0 turns the other way.
#ifndef OVXMK_MKTRANSFORMATIONS_H
#define OVXMK_MKTRANSFORMATIONS_H

#include <ovxmk/MKTypes.h>

// Gives C callers opaque handles to transformations of the plane and of space, with their
// construction, composition and conversion to numbers and text. A handle comes from a create call
// and ends in the destroy call of its own dimension. The Get constructions describe a complete map
// through their last argument, except the four-point one, whereas the Concat calls combine a
// further map with the one already held.
MK_API sMKTransfo2* MKCreateTransfo2();
MK_API sMKTransfo3* MKCreateTransfo3();
MK_API int MKDestroyTransfo2(sMKTransfo2* transfo);
MK_API int MKDestroyTransfo3(sMKTransfo3* transfo);
MK_API int MKCopyTransfo2(sMKTransfo2* source, sMKTransfo2* destination);
MK_API int MKCopyTransfo3(sMKTransfo3* source, sMKTransfo3* destination);

// The array holds 9 doubles here and 16 in space; row r, column c of the plane matrix is at index
// 3 * c + r, so row 0, column 2 is at 6.
MK_API int MKGetTransfoDoubleMatrix2(sMKTransfo2* transfo, double* out);
MK_API int MKGetTransfoDoubleMatrix3(sMKTransfo3* transfo, double* out);
MK_API int MKSetTransfoDoubleMatrix2(const double* in, sMKTransfo2* transfo);
MK_API int MKSetTransfoDoubleMatrix3(const double* in, sMKTransfo3* transfo);
MK_API int MKSetTransfoToIdentity2(sMKTransfo2* transfo);
MK_API int MKSetTransfoToIdentity3(sMKTransfo3* transfo);

MK_API int MKGetTranslationByVector2(sMKVector2* vector, sMKTransfo2* transfo);
MK_API int MKGetTranslationByVector3(sMKVector3* vector, sMKTransfo3* transfo);
MK_API int MKGetTranslationByTwoPoints2(sMKPoint2* from, sMKPoint2* to, sMKTransfo2* transfo);
MK_API int MKGetTranslationByTwoPoints3(sMKPoint3* from, sMKPoint3* to, sMKTransfo3* transfo);
// A dilation maps x to c + k(x - c): centre 1 and factor 3 send 2 to 4.
MK_API int MKGetDilationByCenterAndFactor2(sMKPoint2* center, sMKReal* factor, sMKTransfo2* transfo);
MK_API int MKGetDilationByCenterAndFactor3(sMKPoint3* center, sMKReal* factor, sMKTransfo3* transfo);
MK_API int MKGetPointReflectionByCenter3(sMKPoint3* center, sMKTransfo3* transfo);
MK_API int MKGetPlaneReflectionByPlane3(sMKPlane3* mirror, sMKTransfo3* transfo);
MK_API int MKGetLineReflectionByAxis3(sMKLine3* axis, sMKTransfo3* transfo);
MK_API int MKGetRotationByAxisAndPoints3(sMKLine3* axis, sMKPoint3* from, sMKPoint3* to,
                                         sMKTransfo3* transfo);
// Only the low byte of orientation counts, so 256 turns the same way as 0.
MK_API int MKGetRotationByAxisAndAngle3(sMKLine3* axis, sMKReal* degrees, int orientation,
                                        sMKTransfo3* transfo);
MK_API int MKGetSimilitudeByTwoTriangles3(sMKPoint3* const* first, sMKPoint3* const* second,
                                          sMKTransfo3* transfo);
// Four points, no three collinear, suffice because a 3×3 matrix up to scale has eight degrees of
// freedom, two per point.
MK_API int MKGetTransfoByFourPoints2(sMKTransfo2* transfo, sMKPoint2* a, sMKPoint2* b, sMKPoint2* c,
                                     sMKPoint2* d);

// Order matters when concatenating: moving by 1 and then doubling sends 0 to 2, the reverse order
// sends it to 1.
MK_API int MKConcatTranslation2(sMKTransfo2* transfo, sMKVector2* vector);
MK_API int MKConcatTranslation3(sMKTransfo3* transfo, sMKVector3* vector);
MK_API int MKConcatScale2(sMKTransfo2* transfo, sMKVector2* factors);
MK_API int MKConcatScale3(sMKTransfo3* transfo, sMKVector3* factors);
MK_API int MKConcatRotation2(sMKTransfo2* transfo, sMKReal* degrees);
MK_API int MKConcatRotation3(sMKTransfo3* transfo, sMKReal* degrees, sMKVector3* axis);

MK_API int MKSerializeTransfo2(sMKTransfo2* transfo, MKTextSink* sink);
MK_API int MKSerializeTransfo3(sMKTransfo3* transfo, MKTextSink* sink);
MK_API int MKParseTransfo2(sMKTransfo2* transfo, const DEWChar* text, const DEWChar** end);
MK_API int MKParseTransfo3(sMKTransfo3* transfo, const DEWChar* text, const DEWChar** end);

#endif

// Images of kernel values under projective transformations (every image
// maps the points or directions that define its value) and under inversions
// in a centre C with a power k: P goes to C + k (P - C) / |P - C|^2.
//
// Every function answers -1, nothing written, for a null handle or a handle
// of another kind. Source and result may be the same value.
#ifndef OVXMK_MKIMAGES_H
#define OVXMK_MKIMAGES_H

#include <ovxmk/MKTypes.h>

// 1 when the image is written, 0 when it is degenerate or its numbers are
// not finite (nothing written then). A vector image is 1 for a finite
// matrix that keeps the origin at a finite place: the matrix's linear part
// divided by its weight entry, whatever factor the matrix was set with. A
// sphere stays a sphere: its image is the sphere about the image of its
// centre through the image of one of its points.
MK_API int MKGetPointImage2(sMKTransfo2* transfo, sMKPoint2* point, sMKPoint2* result);
MK_API int MKGetPointImage3(sMKTransfo3* transfo, sMKPoint3* point, sMKPoint3* result);
MK_API int MKGetVectorImage3(sMKTransfo3* transfo, sMKVector3* vector, sMKVector3* result);
MK_API int MKGetLineImage2(sMKTransfo2* transfo, sMKLine2* line, sMKLine2* result);
MK_API int MKGetLineImage3(sMKTransfo3* transfo, sMKLine3* line, sMKLine3* result);
MK_API int MKGetPlaneImage3(sMKTransfo3* transfo, sMKPlane3* plane, sMKPlane3* result);
MK_API int MKGetConicImage3(sMKTransfo3* transfo, sMKConic3* conic, sMKConic3* result);
MK_API int MKGetQuadricImage3(sMKTransfo3* transfo, sMKQuadric3* quadric, sMKQuadric3* result);
// The transformation must be a similitude (0 otherwise); faces are rotated,
// scaled and moved, and a known volume follows the scale.
MK_API int MKGetNetImage3(sMKTransfo3* transfo, sMKNet3* net, sMKNet3* result);

// Inversions of centre `centre` and power `power`. The point inversion
// answers 1 (the centre for a point at infinity) or 0 for the centre
// itself, a zero power or a centre at infinity. The line and circle
// inversions answer 1 with a circle, or with a line (kind 2, told apart by
// MKGetAffineKindOfConic3) for a source through the centre, else 0; the
// circle inversion needs a circle. The plane and sphere inversions answer
// 1 with a sphere, 0 with a plane, and -1 when they write nothing (also
// for a sphere inversion of a quadric that is no sphere). Numbers that are
// not finite write nothing.
MK_API int MKGetPointImageByInversion3(sMKPoint3* centre, sMKReal* power, sMKPoint3* point,
                                       sMKPoint3* result);
MK_API int MKGetLineImageByInversion3(sMKPoint3* centre, sMKReal* power, sMKLine3* line, sMKConic3* result);
MK_API int MKGetCircleImageByInversion3(sMKPoint3* centre, sMKReal* power, sMKConic3* circle,
                                        sMKConic3* result);
MK_API int MKGetPlaneImageByInversion3(sMKPoint3* centre, sMKReal* power, sMKPlane3* plane,
                                       sMKQuadric3* result);
MK_API int MKGetSphereImageByInversion3(sMKPoint3* centre, sMKReal* power, sMKQuadric3* sphere,
                                        sMKQuadric3* result);

#endif

// Images of kernel values under projective transformations (every image
// maps the points or directions that define its value) and under inversions
// in a centre with a power k: P goes to C + k (P - C) / |P - C|^2.
//
// Every function answers -1, nothing written, for a null handle or a handle
// of another kind. Source and result may be the same value.
#ifndef OVXMK_MKIMAGES_H
#define OVXMK_MKIMAGES_H

#include <ovxmk/MKTypes.h>

// 1 when the image is written, 0 when it is degenerate or its numbers are
// not finite (nothing written then). A vector image is always 1 for a
// finite matrix. A sphere stays a sphere: its image is the sphere about the
// image of its centre through the image of one of its points.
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

#endif

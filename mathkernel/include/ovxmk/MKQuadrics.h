// Quadrics of space (spheres, cones, cylinders, planes): values, picking,
// clipping and drawing of quadric subsets.
//
// Results follow the kernel's conventions: -1 for a handle of the wrong kind
// or a missing record (ray, device), creators null on failure.
#ifndef OVXMK_MKQUADRICS_H
#define OVXMK_MKQUADRICS_H

#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKTypes.h>

// A new quadric has kind 1 (no surface), an all-zero frame and matrix and
// both bounding planes (0, 0, 0, 1).
MK_API sMKQuadric3* MKCreateQuadric3();
MK_API int MKDestroyQuadric3(sMKQuadric3* quadric);
// 0 after copying the complete value, derived data included.
MK_API int MKCopyQuadric3(sMKQuadric3* source, sMKQuadric3* destination);

// 1 with the chart and parameters of the hit nearest along the ray in front
// of the ray's depth on entry (the ray then takes the hit's depth and
// distance); 0, ray unchanged, when nothing is hit.
MK_API int MKPickPointOnQuadric3(sMKQuadric3* quadric, struct MKPickRay* ray,
                                 sMKQuadricParameter3* parameter);

// A quadric subset is not cut to the view box: 0, subset unchanged.
MK_API int MKClipQuadricSubset3(sMKQuadricSubset3* subset, sMKQuadric3* quadric, sMKTransfo3* transfo);
// The whole quadric, once: a sphere (primitive kind 9) or a cone or
// cylinder (11, 12) with its rims (10); -1 for a NULL device before any
// handle is looked at.
MK_API int MKDiscretizeGraphicQuadric3(sMKQuadricSubset3* subset, sMKQuadric3* quadric,
                                       struct MKGraphicDevice* device);

#endif

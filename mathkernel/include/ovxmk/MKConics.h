// Conics of space and circle-arc parameters: values, the point test,
// picking, clipping and drawing of conic subsets.
//
// Results follow the kernel's conventions: -1 for a handle of the wrong kind
// or a missing record (ray, device), creators null on failure.
#ifndef OVXMK_MKCONICS_H
#define OVXMK_MKCONICS_H

#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKTypes.h>

// ---- Values ----

// A new conic is all zero with kind 0; a new circle-arc parameter is 0.
MK_API sMKConic3* MKCreateConic3();
MK_API sMKCircleArcParameter3* MKCreateCircleArcParameter3();
MK_API int MKDestroyConic3(sMKConic3* conic);
MK_API int MKDestroyCircleArcParameter3(sMKCircleArcParameter3* parameter);
// 0 after copying the complete value, derived data included.
MK_API int MKCopyConic3(sMKConic3* source, sMKConic3* destination);
MK_API int MKCopyCircleArcParameter3(sMKCircleArcParameter3* source, sMKCircleArcParameter3* destination);

// ---- Queries and picking ----

// 1 when the point lies on the conic (and on its plane), 0 otherwise.
MK_API int MKIsPointOnConic3(sMKPoint3* point, sMKConic3* conic);
// 1 with the chart and parameter of the hit, the ray taking its distance
// and depth; 0 when nothing is hit.
MK_API int MKPickPointOnConic3(sMKConic3* conic, struct MKPickRay* ray, sMKConicParameter3* parameter);

// ---- Clipping and drawing: 0, or -1 ----

// The subset keeps what the transformation maps into the view box.
MK_API int MKClipConicSubset3(sMKConicSubset3* subset, sMKConic3* conic, sMKTransfo3* transfo);
// Every interval of the subset as conic pieces (primitive kind 10), or as
// line pieces for line pairs and double lines; -1 for a NULL device before
// any handle is looked at.
MK_API int MKDiscretizeGraphicConic3(sMKConicSubset3* subset, sMKConic3* conic,
                                     struct MKGraphicDevice* device);

#endif

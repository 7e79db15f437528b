// Polyhedral nets: planar faces glued along their edges, as closed solids
// or unfoldings of them. Their text, the reference polyhedra, folding
// contexts, queries, picking, measures, cutting by a half-space and drawing.
//
// Face indices: -1 stands for the net's reference face. Every function
// answers -1 for a null handle, a handle of another kind or a failure
// inside; indices that name no face, vertex or edge answer 0.
#ifndef OVXMK_MKNETS_H
#define OVXMK_MKNETS_H

#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKTypes.h>

#ifdef __cplusplus
#include <cstddef>
#endif

// A picked folding edge (MKPickNetFoldingEdge3), read back by
// MKUpdateNetFoldingContextEdge3. All four ints are -1 when nothing was picked.
struct MKNetFoldingEdgeInfo {
    int face;                 // the picked face
    int edge;                 // its folding edge
    int partnerFace;          // the face on the other side (the parent of a hinge)
    int partnerEdge;          // the partner half-edge's edge index
    double currentAngle;      // radians; the wanted angle before MKUpdateNetFoldingContextEdge3
    double foldedAngle;       // radians
    double parameter;         // 0 at the edge's start, 1 at its end
    double distance;          // distance in space of the pick point from the edge's line
    double start[4];          // homogeneous position of the edge's start
    double end[4];            // homogeneous position of the edge's end
    double partnerNormal[3];  // the partner face's normal times its scale
};

#ifdef __cplusplus
static_assert(sizeof(MKNetFoldingEdgeInfo) == 136, "MKNetFoldingEdgeInfo layout");
static_assert(offsetof(MKNetFoldingEdgeInfo, currentAngle) == 16, "MKNetFoldingEdgeInfo layout");
static_assert(offsetof(MKNetFoldingEdgeInfo, start) == 48, "MKNetFoldingEdgeInfo layout");
static_assert(offsetof(MKNetFoldingEdgeInfo, partnerNormal) == 112, "MKNetFoldingEdgeInfo layout");
#endif

// ---- Nets: values ----

// A new empty net (no faces, reference face -1, no stored volume), or null.
MK_API sMKNet3* MKCreateNet3();
MK_API int MKDestroyNet3(sMKNet3* net);
// Deep copy; nothing happens when both are the same net. 0.
MK_API int MKCopyNet3(sMKNet3* source, sMKNet3* destination);
MK_API int MKGetNetNFaces(sMKNet3* net);
// 1 when set (-1 clears), 0 when the face does not exist (a valid reference
// face is kept).
MK_API int MKSetNetReferenceFace3(sMKNet3* net, int face);
MK_API int MKGetNetReferenceFace3(sMKNet3* net);

// ---- Net text ----

// The whole text with one write; 0.
MK_API int MKSerializeNet3(sMKNet3* net, MKTextSink* sink);
// 0 with *end after the text read; -1 with *end at the start. A refused
// text leaves the net holding what was read before the error.
MK_API int MKParseNet3(sMKNet3* net, const DEWChar* text, const DEWChar** end);

// ---- Drawing ----

// Every face's triangles (kind 3, the face's tag as the begin's int), edges
// (kind 2, open edges flagged MK_VERTEX_NET_BOUNDARY_EDGE) and corners
// (kind 1), as the device accepts them; 0.
MK_API int MKDiscretizeGraphicNet3(sMKNet3* net, MKGraphicDevice* device);

// ---- Folding contexts ----

MK_API sMKNetFoldingContext3* MKCreateNetFoldingContext3();
MK_API int MKDestroyNetFoldingContext3(sMKNetFoldingContext3* context);
MK_API int MKCopyNetFoldingContext3(sMKNetFoldingContext3* source, sMKNetFoldingContext3* destination);
MK_API int MKSerializeNetFoldingContext3(sMKNetFoldingContext3* context, MKTextSink* sink);
MK_API int MKParseNetFoldingContext3(sMKNetFoldingContext3* context, const DEWChar* text,
                                     const DEWChar** end);
// The hinge tree from the face, every hinge with the factor; 1.
MK_API int MKGetNetFoldingContextFromFace3(sMKNet3* net, int face, double factor,
                                           sMKNetFoldingContext3* context);
MK_API int MKUpdateNetFoldingContextGlobal3(sMKNet3* net, double factor, sMKNetFoldingContext3* context);
// The hinge on the record's partner side takes the factor of its current angle; 1.
MK_API int MKUpdateNetFoldingContextEdge3(sMKNet3* net, MKNetFoldingEdgeInfo* info,
                                          sMKNetFoldingContext3* context);
// 1, 0 when the face does not exist.
MK_API int MKSetNetFoldingContextMappingFromFaceMapping3(sMKNet3* net, int face,
                                                         sMKNetFoldingContext3* context);
MK_API int MKSetNetFoldingContextMappingToIdentity3(sMKNetFoldingContext3* context);
// The root face, or -1 without hinges; *factor the first hinge's factor or -1.0.
MK_API int MKGetNetFoldingContextFirstFixedFace3(sMKNetFoldingContext3* context, double* factor);
MK_API int MKGetNetFoldingContextDoubleTranslation3(sMKNetFoldingContext3* context, double* translation);
MK_API int MKSetNetFoldingContextDoubleTranslation3(const double* translation,
                                                    sMKNetFoldingContext3* context);
// 6 when applied, 0 when the context does not fit the net (unchanged).
MK_API int MKOperateNetFoldingContext3(sMKNetFoldingContext3* context, sMKNet3* net);

// ---- Reference polyhedra ----

// 0 and the index of the symbol the text begins with, *end after it; -1.
MK_API int MKParseReferencePolyhedronSymbol(int* index, const DEWChar* text, const DEWChar** end);
// The symbol of an index 0..24 with one write (index 0: the empty text); -1
// for another index, without a write.
MK_API int MKSerializeReferencePolyhedronSymbol(const int* index, MKTextSink* sink);
// 4 convex solid, 5 star solid, 0 no construction (the net empty); -1 for
// an index outside 1..24.
MK_API int MKGetReferencePolyhedron3(const int* index, sMKNet3* net);

// ---- Queries ----

MK_API int MKGetNetVertex3(sMKNet3* net, int face, int vertex, sMKPoint3* point);
MK_API int MKGetNetEdgeVertices3(sMKNet3* net, int face, int edge, sMKPoint3* start, sMKPoint3* end);
MK_API int MKGetNetEdge3(sMKNet3* net, int face, int edge, sMKLine3* line, sMKLineSubset3* subset);
// kind receives the polygon construction's regular symbol {n, d} or {0, 0}.
MK_API int MKGetNetFace3(sMKNet3* net, int face, sMKPlane3* plane, sMKPlaneSubset3* subset, int* result,
                         int* kind);
MK_API int MKGetNetFaceSymbol(sMKNet3* net, int face, int* out);
// The number of distinct corners; the first `count` go into the points.
MK_API int MKGetNetUniqueVertices(sMKNet3* net, int count, sMKPoint3** points);
MK_API int MKGetNearestNetVertex3(sMKNet3* net, sMKPoint3* point, int* out);
MK_API int MKGetNearestNetEdge3(sMKNet3* net, sMKPoint3* first, sMKPoint3* second, int* out);
// mode 1 corner, 2 edge, 3 nearest face, 4 farthest face.
MK_API int MKPickNetElement3(sMKNet3* net, int mode, MKPickRay* ray, int* out);
MK_API int MKPickNetFaceElement3(sMKNet3* net, int mode, MKPickRay* ray, int* inout);
MK_API int MKPickNetFoldingEdge3(sMKNet3* net, MKPickRay* ray, MKNetFoldingEdgeInfo* info);
// flag 0 only.
MK_API int MKGetAreaOfPolynet3(sMKNet3* net, int flag, sMKReal* area);
// mode 0 the stored volume or the computed one, mode 1 computed.
MK_API int MKGetVolumeOfPolynet3(sMKNet3* net, int mode, sMKReal* volume);

// ---- Cutting ----

// Keeps the part of a closed net on the point's side of the plane and caps
// the hole: 1 when a face is left, 0 when none or nothing was cut, -1 also
// when the hole could not be capped.
MK_API int MKIntersectNetWithHalfSpace3(sMKNet3* net, sMKPlane3* plane, sMKPoint3* point);

#endif

// Solids from points, handed out as polyhedral nets: the convex hull of any
// number of points, the tetrahedron, the axis-parallel box, the pyramid and
// the prism. Each call replaces the net's contents; the net is left empty
// on every answer of 0 or below.
#ifndef OVXMK_MKSOLIDS_H
#define OVXMK_MKSOLIDS_H

#include <ovxmk/MKTypes.h>

// 4 solid hull, 2 solid hull of exactly four points, 1 flat, 0 no hull (the
// points span no plane), -1 failure (a null array with a count above 0, a
// negative count, a point at infinity or with a coordinate that is not a
// finite number).
MK_API int MKGetConvexHullByNPoints3(int count, sMKPoint3** points, sMKNet3* net);
// -1 when any argument is null, else the hull of the four points.
MK_API int MKGetTetrahedronByFourPoints3(sMKPoint3* p1, sMKPoint3* p2, sMKPoint3* p3, sMKPoint3* p4,
                                         sMKNet3* net);
// 3 box, 1 flat rectangle, 0 a corner at infinity, -1 failure (also two or
// three zero extents).
MK_API int MKGetXYZBoxByTwoPoints3(sMKPoint3* corner1, sMKPoint3* corner2, sMKNet3* net);
// 5 non-convex base, 4 convex base, 2 triangular base, 1 flat, 0 no net, -1
// failure (also fewer than 3 base points). Only the low byte of convex counts.
MK_API int MKGetPyramidByPolygonAndPoint3(int count, sMKPoint3** base, sMKPoint3* apex, int convex,
                                          sMKNet3* net);
// 5 non-convex base, 4 convex base, 1 flat, 0 no net, -1 failure.
MK_API int MKGetPrismByPolygonAndVector3Ex(int count, sMKPoint3** base, sMKVector3* vector, int convex,
                                           sMKNet3* net);
// The prism with a convex base.
MK_API int MKGetPrismByPolygonAndVector3(int count, sMKPoint3** base, sMKVector3* vector, sMKNet3* net);

#endif

// Tube geometry along curve pieces: tube pieces between two rings, the
// adaptive tube along a cubic piece, the closed cone of arrow heads and the
// flat thick segment of net views. Every function emits OpenGL immediate-mode
// geometry; the caller has bound the pattern texture.
#ifndef OVXINTERFACE_SRC_TUBEDRAWING_H
#define OVXINTERFACE_SRC_TUBEDRAWING_H

namespace de {

// One tube piece of a conic arc from the start A (ring frame M0, N) to the
// end C (ring frame M1, N), 4 level sides, texture coordinate sA on the start
// ring and sC on the end ring. N is the normal of the conic's plane.
void glDrawArcTube(const double end[3], const double start[3], const double binormal[3],
                   const double startNormal[3], const double endNormal[3], int level, bool normals,
                   bool texCoords, double radius, double sA, double sC);

// One tube piece from A0 to B1 of points = (A0, A1, B0, B1): the start ring
// perpendicular to A1 - A0, the end ring perpendicular to B1 - B0.
void glDrawTangentTube(const double points[12], int level, bool normals, bool texCoords, double radius,
                       double sStart, double sEnd);

// The tube along the cubic piece of the control points P0..P3 (x, y, z
// each): halved until flat at 6 bits, the pieces drawn from P0 to P3 with
// the accumulated chord length as texture coordinate, starting from and
// advancing *textureOffset. A polygon with a non-finite coordinate draws
// nothing and leaves the offset alone.
void glDrawCubicTube(const double control[12], int level, bool normals, bool texCoords, double* textureOffset,
                     double radius);

// True when no control point of P0..P3 strays from the chord P0 P3 by 2^-bits
// or more (NaN is never flat).
bool isFlatCubic(int bits, const double control[12]);

// De Casteljau subdivision of a control polygon of pointCount points of the
// given dimension at the parameter: output holds 2 pointCount points, first
// the polygon of [0, parameter], then the one of [parameter, 1].
void splitBezier(int pointCount, int dimension, const double* polygon, double* output, double parameter);

// A cone with its tip at tip, pointing along the unit axis, base radius
// radius at distance length behind the tip, closed by its base; level
// gives 4 level sides (clamped to 1..8). Nothing for a zero axis.
void glDrawCone(int level, bool normals, double radius, double length, const double axis[3],
                const double tip[3]);

// The flat segment p q of the given half width with half-disc caps, in the
// plane z = 0; nothing for a zero-length segment.
void glDrawThickLine2(const double p[2], const double q[2], int level, double halfWidth);

}  // namespace de

#endif

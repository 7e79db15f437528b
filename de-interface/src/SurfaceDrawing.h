// Surface pieces: triangles as one or two sheets, spheres (whole or the part
// inside a bounding sphere), cone bands from a conic arc to an apex and
// cylinder bands from a conic arc to a plane. Every piece carries normals and
// 2D texture coordinates in world units; the caller has bound the pattern.
#ifndef OVXINTERFACE_SRC_SURFACEDRAWING_H
#define OVXINTERFACE_SRC_SURFACEDRAWING_H

namespace de {

// The triangle p0 p1 p2; with a thickness > 0, two sheets moved by
// +-thickness along its unit normal, both facing outwards.
void glDrawThickTriangle(const double p0[3], const double p1[3], const double p2[3], bool normals,
                         bool texCoords, const double t0[2], const double t1[2], const double t2[2],
                         double thickness);

// The sheet of the thick triangle p0 p1 p2 that lies nearer to the eye under
// the current modelview and projection: 1 the one moved along the normal,
// -1 the other; 0 when both are to be drawn (no thickness, a corner not in
// front of the eye, or the eye between the two sheets).
int nearerThickTriangleSheet(const double p0[3], const double p1[3], const double p2[3], double thickness);

// One sheet of glDrawThickTriangle: side 1 or -1 as above.
void glDrawThickTriangleSheet(const double p0[3], const double p1[3], const double p2[3], bool normals,
                              bool texCoords, const double t0[2], const double t1[2], const double t2[2],
                              double thickness, int side);

// Draws the part of the sphere (c2, r2) inside the bounding sphere (c1, r1)
// and answers true, also when nothing of it is inside; false when the
// caller is to draw the whole sphere (no bound, or the sphere lies inside).
bool glDrawSphereInSphere(const double c1[3], const double c2[3], int bands, int quarterSides, bool normals,
                          bool texCoords, double r2, double r1);

// 1 with the centre of the circle where the spheres meet in circle; -1 when
// sphere 2 lies inside sphere 1; 0 when they are disjoint or sphere 1 lies
// inside sphere 2.
int sphereSphereCircle(double r1, double r2, const double c1[3], const double c2[3], double circle[3]);

// The zone of the sphere around centre between the heights hTop and
// hBottom along basis[0..2] (the axis; e1 and e2 follow), in bands quad
// strips of 4 quarterSides sides.
void glDrawSphereZone(const double centre[3], const double basis[9], int bands, int quarterSides,
                      bool normals, bool texCoords, double radius, double hTop, double hBottom);

// The band of a cone over the conic arc from A to C (end tangents given) to
// the apex; binormal is the normal of the conic's plane.
void glDrawConeBand(const double startTangent[3], const double apex[3], const double binormal[3],
                    const double a[3], const double c[3], const double endTangent[3], bool normals,
                    bool texCoords, double thickness, double sA, double sC);

// The band of a cylinder (or cone, when v is a point) over the conic arc
// from A to C, along the generators through v (homogeneous point or
// direction) down to the plane e (4 coefficients). Nothing when a generator
// is parallel to the plane.
void glDrawCylinderBand(const double v[4], const double e[4], const double c[3], const double a[3],
                        const double binormal[3], const double startNormal[3], const double endNormal[3],
                        bool normals, bool texCoords, double sA, double sC);

// The shared unit-sphere list (offset from the list base, 3 to 7) for a
// sphere of radius r: finer lists for larger spheres.
int unitSphereList(double r);

}  // namespace de

#endif

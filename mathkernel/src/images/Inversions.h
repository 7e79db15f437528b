// Images under the inversion of centre C and power k: P goes to
// C + k (P - C) / |P - C|^2 (a negative power adds the point reflection in
// C). Lines and circles go to circles or lines, planes and spheres to
// spheres or planes. Every function reads its inputs before it writes, so
// a result may be one of them; inputs that are not finite write nothing.
#ifndef OVXMK_IMAGES_INVERSIONS_H
#define OVXMK_IMAGES_INVERSIONS_H

#include "conics/Conic3.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"
#include "quadrics/Quadric3.h"

namespace mk {
namespace Images {

// 1 with the image scaled to unit length (the centre for a point at
// infinity); 0, nothing written, for the centre itself, a zero power or a
// centre at infinity.
int invertPoint(const double* centre, double power, const double* point, double* result, int bits);
// 1 a circle through the centre, or the line itself (kind 2) when it passes
// through the centre; 0, nothing written, otherwise.
int invertLine(const double* centre, double power, const LinearSystems::Line3& line,
               QuadraticSystems::Conic3& result, int bits);
// The source must be a circle. 1 a circle, or a line (kind 2) when the
// circle passes through the centre; 0, nothing written, otherwise.
int invertCircle(const double* centre, double power, const QuadraticSystems::Conic3& circle,
                 QuadraticSystems::Conic3& result, int bits);
// 1 a sphere, 0 a plane (kind 5, the plane itself when it passes through
// the centre); -1 when nothing is written.
int invertPlane(const double* centre, double power, const LinearSystems::Plane3& plane,
                QuadraticSystems::Quadric3& result, int bits);
// The source must be a sphere (kind 0). 1 a sphere, 0 a plane (a sphere
// through the centre); -1 when nothing is written.
int invertSphere(const double* centre, double power, const QuadraticSystems::Quadric3& sphere,
                 QuadraticSystems::Quadric3& result, int bits);

}  // namespace Images
}  // namespace mk

#endif

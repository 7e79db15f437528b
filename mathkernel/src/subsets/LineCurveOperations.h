// The clipping, drawing and picking operations of plane and space lines as
// carriers of curve subsets, and the entry points through which subsets
// reach those operations of any curve.
#ifndef OVXMK_SUBSETS_LINECURVEOPERATIONS_H
#define OVXMK_SUBSETS_LINECURVEOPERATIONS_H

#include <ovxmk/MKGraphics.h>

#include "linear/Curve.h"
#include "linear/Line2.h"
#include "linear/Line3.h"

namespace mk {

class CurveClipper;

// Fills the clipper with the crossings and pins of the three axes of the
// view box for the line transformed by a 4 x 4 matrix (by columns).
void clipLine3(const LinearSystems::Line3& line, const double* transform, CurveClipper& clipper, int bits);
// The same in the plane with a 3 x 3 matrix: axes 0 and 1, and axis 2
// declared inside.
void clipLine2(const LinearSystems::Line2& line, const double* transform, CurveClipper& clipper, int bits);

// One line piece [t0, t1] of a chart as a group of kind 2. Both end points
// are evaluated before anything is sent: when either cannot be, nothing is
// sent and the answer is false. Without line pieces among the device's
// accepted kinds nothing is sent and the answer is true. Otherwise the
// answer is the callback's answer to the end command.
bool discretizeLineInterval3(const LinearSystems::Line3& line, int chart, double t0, double t1,
                             MKGraphicDevice* device, int bits);
bool discretizeLineInterval2(const LinearSystems::Line2& line, int chart, double t0, double t1,
                             MKGraphicDevice* device, int bits);

// The line point nearest to the ray, as weights over the line's basis;
// writes the ray's distance and depth without comparing. False, ray
// untouched, for a ray parallel to the line or a point at infinity.
bool pickLine3(const LinearSystems::Line3& line, MKPickRay* ray, double* weights, int bits);
// The foot of the perpendicular from the ray's origin (a plane point) as a
// chart parameter; writes the ray's distance, not its depth.
bool pickLine2(const LinearSystems::Line2& line, MKPickRay* ray, int* chart, double* t, int bits);

// The operations of any curve: lines use the routines above, other curves
// their own interface operations.
void fillClipper(const Curve& curve, const double* transform, CurveClipper& clipper, int bits);
bool discretizeCurveInterval(const Curve& curve, int chart, double t0, double t1, MKGraphicDevice* device,
                             int bits);
bool pickCurveParameter(const Curve& curve, MKPickRay* ray, int* chart, double* t, int bits);

}  // namespace mk

#endif

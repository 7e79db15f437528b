// Parameter objects: where a point lies on a carrier.
#ifndef OVXMK_LINEAR_PARAMETERS_H
#define OVXMK_LINEAR_PARAMETERS_H

#include "library/Object.h"

namespace mk {

// A chart and its parameter: plane lines and conics.
class CurveParameter final : public Object {
public:
    int chart = 0;
    double t = 0.0;
};

// A chart and its two parameters: quadrics.
class SurfaceParameter final : public Object {
public:
    int chart = 0;
    double u = 0.0;
    double v = 0.0;
};

namespace LinearSystems {

// A point of a space line as a homogeneous pair relative to the line's
// basis (the line's weights-to-rep map).
class PointOnLineRep final : public Object {
public:
    double r0 = 0.0;
    double r1 = 0.0;
};

// A point of a plane as a homogeneous triple relative to the plane's basis.
class PointOnPlaneRep final : public Object {
public:
    double r0 = 0.0;
    double r1 = 0.0;
    double r2 = 0.0;
};

// A point of a polygon: (1 - s - t) C + s V(index) + t V(index + 1), C the
// isobarycentre of the vertices V; index -1 while unset.
class PointInPolygonRep final : public Object {
public:
    int index = -1;
    double s = 0.0;
    double t = 0.0;
};

}  // namespace LinearSystems
}  // namespace mk

#endif

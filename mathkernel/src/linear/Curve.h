// The interface of every one-dimensional carrier (plane and space lines,
// plane and space conics). Subsets, clipping, picking and drawing reach a
// carrier only through it and its atlas, so they never depend on its kind.
#ifndef OVXMK_LINEAR_CURVE_H
#define OVXMK_LINEAR_CURVE_H

#include "linear/CurveTopology.h"

struct MKPickRay;
struct MKGraphicDevice;

namespace mk {

class CurveClipper;

class Curve {
public:
    virtual ~Curve() = default;

    // The curve atlas of the carrier's family.
    virtual const CurveTopology* topology() const = 0;
    virtual bool isValidChart(int chart) const = 0;
    // The point of a chart parameter, homogeneous (3 coordinates for plane
    // curves, 4 for space curves) and scaled to unit length.
    virtual bool pointFromParameter(int chart, const double* t, double* point, int bits) const = 0;
    // The parameter of the carrier point nearest to a pick ray.
    virtual bool pickParameter(MKPickRay* ray, int* chart, double* t, int bits) const { return false; }
    virtual bool parameterFromPoint(const double* point, int* chart, double* t, int bits) const = 0;
    // Cuts the carrier against the view box reached through a transformation.
    virtual void clip(const double* transform, CurveClipper* clipper, int bits) const {}
    // Sends the piece [t0, t1] of a chart to a graphic device.
    virtual bool discretizeGraphic(int chart, const double* t0, const double* t1, MKGraphicDevice* device,
                                   int bits) const {
        return false;
    }

protected:
    Curve() = default;
    Curve(const Curve&) = default;
    Curve& operator=(const Curve&) = default;
};

}  // namespace mk

#endif

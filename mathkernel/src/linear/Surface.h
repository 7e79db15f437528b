// The interface of every two-dimensional carrier (planes and quadrics).
#ifndef OVXMK_LINEAR_SURFACE_H
#define OVXMK_LINEAR_SURFACE_H

#include <cstdint>

#include "linear/SurfaceTopology.h"

struct MKPickRay;
struct MKGraphicDevice;

namespace mk {

class PolygonalSurfaceSubset;

class Surface {
public:
    virtual ~Surface() = default;

    // The surface atlas of the carrier's family.
    virtual const SurfaceTopology* topology() const = 0;
    virtual bool isValidChart(int chart) const = 0;
    // The point of a chart parameter: 4 homogeneous coordinates scaled to
    // unit length.
    virtual bool pointFromParameter(int chart, const double* u, const double* v, double* point,
                                    int bits) const = 0;
    // The point as pointFromParameter gives it, and a homogeneous planar
    // position (3 values) used when drawing.
    virtual bool pointAndPlaneCoordinates(int chart, const double* u, const double* v, double* point,
                                          double* planar, int bits) const = 0;
    virtual bool pickParameter(MKPickRay* ray, int* chart, double* u, double* v, int bits) const {
        return false;
    }
    virtual bool parameterFromPoint(const double* point, int* chart, double* u, double* v,
                                    int bits) const = 0;
    // Cuts a subset of the carrier against the view box.
    virtual void clip(const double* transform, PolygonalSurfaceSubset* subset, int bits) const {}
    // Sends one triangle of a chart to a graphic device.
    virtual bool discretizeTriangle(int chart, const double* uv0, const double* uv1, const double* uv2,
                                    MKGraphicDevice* device, int edgeFlags, int bits) const {
        return false;
    }
    // An operation of eight word-sized arguments that no surface uses.
    virtual void unusedOperation(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                 std::intptr_t, std::intptr_t, std::intptr_t) const {}

protected:
    Surface() = default;
    Surface(const Surface&) = default;
    Surface& operator=(const Surface&) = default;
};

}  // namespace mk

#endif

// Sums the areas of a region's triangles in space.
#ifndef OVXMK_SUBSETS_POLYGONGEOMETRICAREAPROCESSOR_H
#define OVXMK_SUBSETS_POLYGONGEOMETRICAREAPROCESSOR_H

#include "linear/Surface.h"
#include "triangulation/TriangleProcessor.h"
#include "subsets/SurfacePoints.h"

namespace mk {

class PolygonGeometricAreaProcessor final : public TriangleProcessor {
public:
    PolygonGeometricAreaProcessor(const Surface& surface, int bits) : surface_(surface), bits_(bits) {}

    void process(const TriangleRecord* record, int chart) override;

    // -1 when a record was not a triangle or a corner could not be
    // evaluated, 0 when a corner lies at infinity, else 1.
    int result() const { return outcome_.result(); }
    double area() const { return area_; }

private:
    const Surface& surface_;
    int bits_;
    double area_ = 0.0;
    PointSumOutcome outcome_;
};

}  // namespace mk

#endif

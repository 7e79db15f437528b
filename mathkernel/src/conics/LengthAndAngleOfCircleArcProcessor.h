// The processor that sums the lengths and turning angles of the intervals
// of a circle subset.
#ifndef OVXMK_CONICS_LENGTHANDANGLEOFCIRCLEARCPROCESSOR_H
#define OVXMK_CONICS_LENGTHANDANGLEOFCIRCLEARCPROCESSOR_H

#include "conics/Conic3.h"
#include "triangulation/SegmentProcessor.h"

namespace mk {
namespace QuadraticSystems {

class LengthAndAngleOfCircleArcProcessor final : public SegmentProcessor {
public:
    LengthAndAngleOfCircleArcProcessor(const Conic3& conic, int bits) : conic_(conic), bits_(bits) {}
    // Takes the centre (made affine), the radius to the first frame point and
    // the orientation normal; false when a point is at infinity.
    bool setUp();
    // Intervals of charts 0 and 1: adds r theta and theta, theta the angle
    // turned about the orientation normal from the start to the end point.
    void process(int kind, const double* p0, const double* p1, int chart) override;

    bool valid() const { return valid_; }
    double length() const { return length_; }
    double angle() const { return angle_; }

private:
    const Conic3& conic_;
    int bits_;
    bool valid_ = false;
    double centre_[4] = {};
    double radius_ = 0.0;
    double normal_[3] = {};
    double length_ = 0.0;
    double angle_ = 0.0;
};

}  // namespace QuadraticSystems
}  // namespace mk

#endif

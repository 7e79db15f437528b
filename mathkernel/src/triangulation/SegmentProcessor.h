// Visitor of curve intervals (kind 1: [*p0, *p1] of a curve chart) and of
// straight segments between two (u, v) points of a surface chart (kind 2).
#ifndef OVXMK_NETS_SEGMENTPROCESSOR_H
#define OVXMK_NETS_SEGMENTPROCESSOR_H

namespace mk {

class SegmentProcessor {
public:
    virtual ~SegmentProcessor() = default;
    virtual void process(int kind, const double* p0, const double* p1, int chart) = 0;
};

}  // namespace mk

#endif

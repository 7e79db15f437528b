// Chart atlases of curves: every curve is parameterised by charts whose
// parameter t runs over [-1, 1]; an atlas lists the charts of one family of
// carriers and the junctions where they meet.
#ifndef OVXMK_LINEAR_CURVETOPOLOGY_H
#define OVXMK_LINEAR_CURVETOPOLOGY_H

#include <array>
#include <vector>

namespace mk {

class CurveTopology {
public:
    virtual ~CurveTopology() = default;

    int chartCount() const { return static_cast<int>(ends_.size()); }
    int junctionCount() const { return junctionCount_; }
    // The junction at t = -1 and the junction at t = +1 of a chart.
    int startJunction(int chart) const { return ends_.at(chart)[0]; }
    int endJunction(int chart) const { return ends_.at(chart)[1]; }

protected:
    CurveTopology(int junctionCount, std::vector<std::array<int, 2>> ends)
        : junctionCount_(junctionCount), ends_(std::move(ends)) {}

private:
    int junctionCount_;
    std::vector<std::array<int, 2>> ends_;
};

// Plane and space lines: two charts forming one closed loop.
class LineTopology final : public CurveTopology {
public:
    LineTopology();
};

// Plane and space conics: three groups of charts (0-1, 2-5, 6-7); a conic
// uses the one group its degeneracy class selects.
class ConicTopology final : public CurveTopology {
public:
    ConicTopology();
};

}  // namespace mk

#endif

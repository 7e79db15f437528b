// Chart atlases of surfaces: every surface is parameterised by charts whose
// parameters (u, v) run over [-1, 1] x [-1, 1]. The sides of a chart are
// 0: u = -1, 1: u = +1, 2: v = -1, 3: v = +1; each side carries the code of
// the side it is glued to, 16 x chart + 4 x reversed + side, or -1.
#ifndef OVXMK_LINEAR_SURFACETOPOLOGY_H
#define OVXMK_LINEAR_SURFACETOPOLOGY_H

#include <array>
#include <vector>

namespace mk {

// One decoded side code.
struct SideGluing {
    int chart;
    bool reversed;  // the running coordinate changes its sign across the side
    int side;
};

class SurfaceTopology {
public:
    virtual ~SurfaceTopology() = default;

    int chartCount() const { return static_cast<int>(sides_.size()); }
    // The neighbour code of a side of a chart, -1 where there is none.
    int sideCode(int chart, int side) const { return sides_.at(chart).at(side); }

    static int encodeSide(int chart, bool reversed, int side) {
        return 16 * chart + 4 * (reversed ? 1 : 0) + side;
    }
    static SideGluing decodeSide(int code) { return SideGluing{code >> 4, ((code >> 2) & 1) != 0, code & 3}; }

protected:
    explicit SurfaceTopology(std::vector<std::array<int, 4>> sides) : sides_(std::move(sides)) {}

private:
    std::vector<std::array<int, 4>> sides_;
};

// Planes: three charts holding the weights (1, u, v), (v, 1, u), (u, v, 1).
class PlaneTopology final : public SurfaceTopology {
public:
    PlaneTopology();
};

// Quadrics: 23 charts in five groups (0-5, 6-13, 14-16, 17-19, 20-22).
class QuadricTopology final : public SurfaceTopology {
public:
    QuadricTopology();
};

}  // namespace mk

#endif

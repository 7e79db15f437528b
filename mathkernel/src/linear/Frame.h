// The steps of the frame refresh of space lines and planes and the chart
// conventions of the linear carriers.
#ifndef OVXMK_LINEAR_FRAME_H
#define OVXMK_LINEAR_FRAME_H

namespace mk {
namespace LinearSystems {

// Refresh steps; they run in the order basis, orientation, equation,
// point-to-weights, representation maps, whatever order the flags are in.
enum FrameStep {
    kEquationFromBasis = 1,
    kBasisFromEquation = 2,
    kOrientBasis = 4,
    kPointToWeights = 8,
    kRepresentationMaps = 16,
};

// After setting the equation: basis, orientation, frame matrices.
constexpr int kFrameFromEquation = 30;
// After setting the basis points: orientation, equation, frame matrices.
constexpr int kFrameFromBasis = 29;

// Line charts: chart 0 holds the weights (1, t), chart 1 (-t, 1).
bool lineWeightsFromChart(int chart, double t, double* weights);
// The chart of the weight of largest magnitude (the lower index on equal
// magnitudes) and its parameter; false when that weight is zero under the
// threshold.
bool lineChartFromWeights(const double* weights, int* chart, double* t, int bits);

// Plane charts: chart 0 holds (1, u, v), chart 1 (v, 1, u), chart 2 (u, v, 1).
bool planeWeightsFromChart(int chart, double u, double v, double* weights);
bool planeChartFromWeights(const double* weights, int* chart, double* u, double* v, int bits);

}  // namespace LinearSystems
}  // namespace mk

#endif

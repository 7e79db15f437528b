// The chart computations shared by space conics (d = 4) and plane conics
// (d = 3): points of the conic atlas, crossings with the faces of the view
// box, clipping and the pick by the nearest axis crossing.
#ifndef OVXMK_CONICS_CONICCHARTS_H
#define OVXMK_CONICS_CONICCHARTS_H

#include <ovxmk/MKGraphics.h>

namespace mk {

class CurveClipper;

namespace QuadraticSystems {

// A conic seen by the chart routines, built on the stack for one call.
struct ConicChartRecord {
    int dimension = 4;  // 4 space, 3 plane
    int kind = 0;       // 0 proper, 1 line pair, 2 double line
    double a = 0.0, b = 0.0, c = 0.0;
    const double* rows = nullptr;     // E0, E1, E2, d values each
    const double* matrix = nullptr;   // M (3 x 3 by columns), for drawing
    const double* factors = nullptr;  // LU factors of the frame (d = 4), for drawing
    const int* pivots = nullptr;
    const double* row(int i) const { return rows + i * dimension; }
};

// The crossing data of one axis k < d - 1.
struct ConicAxisData {
    int axis = 0;
    int kind = 0;
    double k[3] = {};  // E0_k, E1_k, E2_k
    double w[3] = {};  // the weights of E0, E1, E2
    double a = 0.0, b = 0.0, c = 0.0;
};

ConicAxisData conicAxisData(const ConicChartRecord& record, int axis);

// The unit-length homogeneous point (d values) of a chart parameter.
bool pointFromConicChart(const ConicChartRecord& record, int chart, double t, double* point, int bits);

// 0; -2 when a crossing computation failed; -3 for any other kind. The
// record's rows are already in view coordinates.
int clipConic(const ConicChartRecord& record, CurveClipper& clipper, int bits);

// The chart parameters (at most 2) where the conic meets x_k = f w; -1
// without outputs, -2 when the quadratic fails.
int conicAxisCrossings(const ConicAxisData& data, int* charts, double* ts, int bits, double f);

// The crossings of the faces low and high of one axis into the clipper: 1,
// or -2 on failure. found is set when a crossing was added.
int addConicAxisCrossings(const ConicAxisData& data, CurveClipper& clipper, bool* found, int bits, double low,
                          double high);

// The numerator of the derivative of x_k / w along a chart at t.
bool conicCrossingSlope(double* value, double t, int chart, const ConicAxisData& data);

// The conic point nearest to a target (its first d - 1 coordinates) among
// the crossings with the planes x_k = target_k through it; the ray gets the
// squared distance (and for d = 4 the depth).
bool pickConicByAxisCrossings(const ConicChartRecord& record, const double* target, int* chart, double* t,
                              MKPickRay* ray, int bits);

}  // namespace QuadraticSystems
}  // namespace mk

#endif

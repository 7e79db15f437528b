// The stored parameter of a point on a space line (a homogeneous pair over
// the line's basis) and the chart weights, both ways.
#ifndef OVXMK_SUBSETS_LINEPARAMETERMAPS_H
#define OVXMK_SUBSETS_LINEPARAMETERMAPS_H

#include "linear/Line3.h"

namespace mk {

// Weights to stored parameter, scaled to unit length; false when null.
bool lineRepFromWeights(const LinearSystems::Line3& line, const double* weights, double* rep, int bits);
// Stored parameter to weights, scaled to unit length; false when null.
bool lineWeightsFromRep(const LinearSystems::Line3& line, const double* rep, double* weights, int bits);
// Stored parameter to a chart parameter and back.
bool lineChartFromRep(const LinearSystems::Line3& line, const double* rep, int* chart, double* t, int bits);
bool lineRepFromChart(const LinearSystems::Line3& line, int chart, double t, double* rep, int bits);

}  // namespace mk

#endif

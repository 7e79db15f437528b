/*
 * Supplies the junction tables; each pair is one chart's start and end.
 */
#include "linear/CurveTopology.h"

namespace mk {

LineTopology::LineTopology() : CurveTopology(2, {{0, 1}, {1, 0}}) {}

ConicTopology::ConicTopology()
    : CurveTopology(7, {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {2, 4}, {4, 2}, {5, 6}, {6, 5}}) {}

}  // namespace mk

// Measures of space conics shared with the quadrics.
#ifndef OVXMK_CONICS_CONICMEASURES_H
#define OVXMK_CONICS_CONICMEASURES_H

#include "conics/Conic3.h"

namespace mk {
namespace QuadraticSystems {

// The area of a conic: 1 with the area of an ellipse or a circle, 0 with the
// largest double for unbounded and degenerate conics, -1 on failure.
int conicArea(const Conic3& conic, double* area, int bits);

}  // namespace QuadraticSystems
}  // namespace mk

#endif

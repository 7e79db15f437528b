// The four process-wide chart atlases. They are built by the library's
// initialisation (line, conic, plane, quadric, each only when missing) and
// destroyed in the same order by its release; before and after, the
// accessors answer null.
#ifndef OVXMK_LINEAR_ATLASES_H
#define OVXMK_LINEAR_ATLASES_H

#include "library/LibraryHooks.h"
#include "linear/CurveTopology.h"
#include "linear/SurfaceTopology.h"

namespace mk {

const LineTopology* lineTopology();
const ConicTopology* conicTopology();
const PlaneTopology* planeTopology();
const QuadricTopology* quadricTopology();

}  // namespace mk

#endif

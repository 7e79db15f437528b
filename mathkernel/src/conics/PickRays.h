// The finiteness check of a pick ray handed to the conic and quadric picks:
// a ray with a coordinate that is not a finite number hits nothing.
#ifndef OVXMK_CONICS_PICKRAYS_H
#define OVXMK_CONICS_PICKRAYS_H

#include <ovxmk/MKGraphics.h>

#include <cmath>

namespace mk {

inline bool isFiniteRay(const MKPickRay& ray) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(ray.origin[i]) || !std::isfinite(ray.direction[i])) return false;
    return true;
}

}  // namespace mk

#endif

// Tube geometry along curve pieces: the closed cone of arrow heads.
#ifndef OVXINTERFACE_SRC_TUBEDRAWING_H
#define OVXINTERFACE_SRC_TUBEDRAWING_H

namespace de {

// A cone with its tip at tip, pointing along the unit axis, base radius
// radius at distance length behind the tip, closed by its base; level
// gives 4 level sides (clamped to 1..8). Nothing for a zero axis.
void glDrawCone(int level, bool normals, double radius, double length, const double axis[3],
                const double tip[3]);

}  // namespace de

#endif

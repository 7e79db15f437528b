// Drawing of the hint glyphs: the point hint's ground grid, drop line and
// height dots, and the arrow hint's two half-unit segments.
#ifndef OVX_GEOMETRY3_HINTGLYPHS_H
#define OVX_GEOMETRY3_HINTGLYPHS_H

#include <ovxgeometry3/DEValues3.h>
#include <ovxmk/MKGraphics.h>

namespace de {

// Largest magnitude of a point hint's values that still draws; beyond it, or
// for a value that is not finite, the hint draws nothing.
constexpr double kPointHintLimit = 1.0e4;

void drawPointHint(const DEPointhintInfo& hint, const MKGraphicDevice& device);
void drawArrowHint(const DEArrowhintInfo& hint, const MKGraphicDevice& device);
// Scales the direction to unit length unless its norm is below 2^-40.
void normalizeArrowDirection(DEArrowhintInfo& hint);

}  // namespace de

#endif

// What the perpendicular lines share beside their rows' report rules: the
// drag along the line they are perpendicular to.
#ifndef OVX_GEOMETRY3_PERPENDICULARLINES_H
#define OVX_GEOMETRY3_PERPENDICULARLINES_H

#include "Construction.h"

namespace de::construction {

// The constraint along the direction of in_line.
int alongInputLine(sDEObject* relation, DEQueryFreeTranslateConstraintsInfo* out);

}  // namespace de::construction

#endif

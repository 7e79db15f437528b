// What the three perpendicular lines share: the point as the root of a
// drag, themselves as its constrainer, and the point as the object on them.
#ifndef OVX_GEOMETRY3_PERPENDICULARLINES_H
#define OVX_GEOMETRY3_PERPENDICULARLINES_H

#include "Construction.h"

namespace de::construction {

int perpendicularObjectsOn(sDEObject* relation, DEGetObjectsOnInfo* os);
int perpendicularRoots(sDEObject* relation, DEGetFreeTranslateRootsInfo* ftr);
// The constraint along the direction of in_line.
int alongInputLine(sDEObject* relation, DEQueryFreeTranslateConstraintsInfo* out);

}  // namespace de::construction

#endif

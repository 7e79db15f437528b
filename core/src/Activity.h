// Activity of objects and the out-of-date flags of computed objects.
#ifndef OVXDE_ACTIVITY_H
#define OVXDE_ACTIVITY_H

#include "Object.h"

namespace de {

int updatePrimitiveActivity(Object* object);
int updateRelationActivity(Object* relation);
// No input of the relation (event 1, action 2) is flagged out of date.
bool inputsUpToDate(const Object* relation);
// The relation's outputs up to date, everything computed from them flagged.
void markOutputsSynchronized(Object* relation);

}  // namespace de

#endif

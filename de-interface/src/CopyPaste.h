// Moving parts of a document through the clipboard, and the operations the
// edit commands use beside copying.
#ifndef OVXINTERFACE_SRC_COPYPASTE_H
#define OVXINTERFACE_SRC_COPYPASTE_H

#include <ovxde/DEObject.h>

namespace de {

// Destroys the objects of set with everything that depends on them (their
// relations, their outputs, the numbers and marks their labels show); pages
// and views stay. The set is extended in place. False without owner or set.
bool deleteObjectsWithDependents(sDEObject* owner, sDEObjectSet* set);

}  // namespace de

#endif

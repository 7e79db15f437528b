// Objects as tree representations: core-internal operations.
#ifndef OVXDE_OBJECTELEMENTS_H
#define OVXDE_OBJECTELEMENTS_H

#include "Object.h"

#include <ovxde/DETreeRep.h>

#include <map>
#include <string>

namespace de {

// "*" for 0, "%n" for the local id -n, the interned name for a positive id.
std::u16string objectReference(int id);
void writeObjectReference(std::u16string& out, int id);
// Reads one reference at p (white space first) and moves p behind it.
bool parseObjectReference(const DEWChar*& p, int& id);

using IdMap = std::map<int, int>;

sDETreeRep* serializeObject(Object* object, bool forUndo);
Object* parseObject(const sDETreeRep* element, Object* owner, void* argument, const IdMap* renumbering,
                    int* problems);
// Maps every id of the tree to a fresh local id under owner, in pre-order.
void renumberPastedIDs(const sDETreeRep* element, Object* owner, IdMap& renumbering);

}  // namespace de

#endif

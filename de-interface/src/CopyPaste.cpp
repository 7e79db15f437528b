// Copy and paste of document parts; for now the deletion of objects with
// everything that depends on them.
#include "CopyPaste.h"

#include <ovxbase/BaseIds.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/InterfaceIds.h>

#include <vector>

#include "InterfaceSupport.h"

namespace de {

namespace {

bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

void insertWithRelation(sDEObjectSet* set, sDEObject* object) {
    DEInsertObjectInSet(set, object);
    if (sDEObject* relation = DEGetControllingRelation(object)) DEInsertObjectInSet(set, relation);
}

// Whether an owner of object (not object itself) is in the set: it goes
// with that owner.
bool ownedWithin(sDEObjectSet* set, sDEObject* object) {
    for (sDEObject* owner = DEGetOwner(object); owner != nullptr; owner = DEGetOwner(owner))
        if (DEIsObjectInSet(set, owner) == 1) return true;
    return false;
}

}  // namespace

bool deleteObjectsWithDependents(sDEObject* owner, sDEObjectSet* set) {
    if (owner == nullptr || set == nullptr) return false;
    for (sDEObject* object : setMembers(set))
        if (sDEObject* relation = DEGetControllingRelation(object)) DEInsertObjectInSet(set, relation);
    DEExtendSetToOutputs(set);
    bool labels = false;
    for (sDEObject* object : setMembers(set)) {
        if (!isA(object, DE_ID_LABEL_RELATION)) continue;
        labels = true;
        sDEObject* target = DEGetAttributeElement(object, DE_ID_IN_TARGET, 0);
        sDEObject* shown = DEGetAttributeElement(object, DE_ID_IN_OBJECT, 0);
        if (target != shown && isA(target, DE_ID_REAL)) insertWithRelation(set, target);
        if (isA(shown, DE_ID_ANGLE_MARK3) || isA(shown, DE_ID_DISTANCE_MARK3)) insertWithRelation(set, shown);
    }
    if (labels) DEExtendSetToOutputs(set);
    // Decide first, destroy after: an object owned by another one of the set
    // goes with it.
    std::vector<sDEObject*> doomed;
    for (sDEObject* object : setMembers(set))
        if (!isA(object, DE_ID_PAGE) && !isA(object, DE_ID_VIEW) && !ownedWithin(set, object))
            doomed.push_back(object);
    for (sDEObject* object : doomed) DEDestroyObject(object);
    return true;
}

}  // namespace de

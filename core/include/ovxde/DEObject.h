// Engine objects and their classes: message dispatch, ownership and ids,
// state bits, attributes and links, activity, the task queue, object sets,
// clone tables and cloning.
#ifndef OVXDE_DEOBJECT_H
#define OVXDE_DEOBJECT_H

#include <ovxde/DEExport.h>

typedef struct sDEObject sDEObject;
typedef struct sDEObjectSet sDEObjectSet;
typedef struct sDECloneTable sDECloneTable;
typedef struct sDETreeRep sDETreeRep;

// A class's message procedure. The object is NULL for class messages.
typedef int (*DEMessageProc)(sDEObject* object, int message, void* argument);

// Receiver of enumerated items: objects, or attribute ids passed as the
// item pointer's value. Enumerating calls answer the number of items.
typedef void (*DEEnumerateProc)(void* user, void* item);
typedef struct DEObjectEnumerator {
    DEEnumerateProc callback;
    void* user;
} DEObjectEnumerator;

// Argument of query_accept_member.
typedef struct DEQueryAcceptMemberInfo {
    int classId;
} DEQueryAcceptMemberInfo;

// Argument of query_accept_attribute.
typedef struct DEQueryAcceptAttributeInfo {
    int size;
    int attributeId;
} DEQueryAcceptAttributeInfo;

// State bits of an object.
#define DE_STATE_DEFINED 0x1u
#define DE_STATE_ACTIVE 0x2u
#define DE_STATE_SELECTED 0x4u
#define DE_STATE_HIGHLIGHTED 0x8u
#define DE_STATE_GRAYED 0x10u
#define DE_STATE_CONST_INPUT 0x20u
#define DE_STATE_LOCKED 0x40u
#define DE_STATE_NO_DISPLAY 0x100u
#define DE_STATE_NO_SERIALIZE 0x200u
#define DE_STATE_NO_PICKING 0x400u
#define DE_STATE_INACTIVABLE 0x800u
#define DE_STATE_NO_OPERATE 0x1000u
#define DE_STATE_MACRO_IN 0x10000u
#define DE_STATE_MACRO_OUT 0x20000u
#define DE_STATE_MACRO_OPT 0x40000u
#define DE_STATE_NO_SCHEDULE 0x80000u
#define DE_STATE_NO_UNDO 0x100000u

// Link events and actions.
#define DE_EVENT_VALUE_CHANGED 1
#define DE_EVENT_ACTIVITY_CHANGED 2
#define DE_EVENT_CONTROLLED_OUTPUT 3
#define DE_ACTION_NONE 0
#define DE_ACTION_NOTIFY 1
#define DE_ACTION_OPERATE 2
#define DE_ACTION_UPDATE_ACTIVITY 3
#define DE_ACTION_UPDATE_LINKS 4

// Classes and messages.
DE_API int DERegisterClass(int classId, int baseClassId, int dataSize, DEMessageProc procedure);
DE_API DEMessageProc DEGetClassMessageProc(int classId);
DE_API int DEIsA(sDEObject* object, int classId);
DE_API int DEIsClassA(int classId, int baseClassId);
DE_API void* DEGetRep(sDEObject* object, int classId);
DE_API int DEProcessMessage(sDEObject* object, int message, void* argument);
DE_API int DEProcessClassMessage(int classId, int message, void* argument);
DE_API int object_proc(sDEObject* object, int message, void* argument);

// Objects: creation, ownership, ids and state.
DE_API sDEObject* DECreateObject(int classId, sDEObject* owner, void* argument);
DE_API int DEDestroyObject(sDEObject* object);
DE_API int DEDestroyObjectLater(sDEObject* object);
DE_API int DEGetClass(sDEObject* object);
DE_API sDEObject* DEGetOwner(sDEObject* object);
DE_API int DESetOwner(sDEObject* object, sDEObject* owner);
DE_API int DEGetID(sDEObject* object);
DE_API int DEAssignID(sDEObject* object);
DE_API int DEAssignIDToMembers(sDEObject* object);
DE_API int DEAssignSpecificID(sDEObject* object, int id);
DE_API sDEObject* DEGetMemberByID(sDEObject* owner, int id);
DE_API int DEGetReplayID(sDEObject* object);
DE_API int DESetReplayID(sDEObject* object, int replayId);
DE_API int DECheckObjectStateBits(sDEObject* object, unsigned mask, unsigned bits);
DE_API int DEGetObjectStateBits(sDEObject* object, unsigned mask);
DE_API int DESetObjectStateBits(sDEObject* object, unsigned mask, unsigned bits);
DE_API int DEGetMembersMatchingClass(sDEObject* owner, int classId, const DEObjectEnumerator* enumerator);
DE_API int DEGetMembersFor3DRendering(sDEObject* owner, const DEObjectEnumerator* enumerator);

// Attributes.
DE_API int DESetAttribute(sDEObject* object, int attributeId, int count, sDEObject* const* objects);
DE_API int DEClearAttribute(sDEObject* object, int attributeId);
DE_API int DEGetAttributeSize(sDEObject* object, int attributeId);
DE_API sDEObject* DEGetAttributeElement(sDEObject* object, int attributeId, int index);
DE_API sDEObject* DECheckAttribute(sDEObject* object, int requireDefined, int classId);
DE_API int DEGetAttributeNames(sDEObject* object, const DEObjectEnumerator* enumerator);

// Links between subjects and observers.
DE_API int DELinkInputAttribute(sDEObject* relation, int attributeId);
DE_API int DELinkOutputAttribute(sDEObject* relation, int attributeId);
DE_API int DERegisterObserverInSubject(sDEObject* observer, sDEObject* subject, int event, int action);
DE_API int DEUnregisterObserverInSubject(sDEObject* observer, sDEObject* subject);
DE_API int DEUnregisterObserverInAllSubjects(sDEObject* object);
DE_API int DENotifyObservers(sDEObject* subject, int event);
DE_API sDEObject* DEGetControllingRelation(sDEObject* object);
DE_API sDEObject* DEGetRedefinedControllingRelation(sDEObject* object);
// Asks for memory a look-up of the object will read soon, without waiting for
// it: each stage reads only what the stage before asked for, so that a
// caller runs them apart (around its own arithmetic) while the lines arrive.
// The object must be alive; other stage numbers do nothing.
// The attribute block (reads the object's attribute line).
#define DE_PREFETCH_ATTRIBUTES 0
// The element arrays of attributes of more than one element (reads the block).
#define DE_PREFETCH_ELEMENT_ARRAYS 1
// Each element object's class line and observer-link line (reads the block and the arrays).
#define DE_PREFETCH_ELEMENTS 2
// The controlling relation's first line (reads the object's observer links, when they are few).
#define DE_PREFETCH_CONTROLLER 3
DE_API void DEPrefetchObjectMemory(sDEObject* object, int stage);
DE_API sDEObject* DEGetFirstMatchingObserver(sDEObject* subject, int event, int classId);
DE_API int DEGetMatchingObservers(sDEObject* subject, int event, int classId,
                                  const DEObjectEnumerator* enumerator);
DE_API int DEGetMatchingSubjects(sDEObject* observer, int event, int classId,
                                 const DEObjectEnumerator* enumerator);
DE_API int DEGetObservers(sDEObject* subject, int event, int action, const DEObjectEnumerator* enumerator);
DE_API int DEGetSubjects(sDEObject* observer, int event, int action, const DEObjectEnumerator* enumerator);
DE_API int DERedirectAllLinks(sDEObject* from, sDEObject* to);
DE_API int DEExtendSetToOutputs(sDEObjectSet* set);
DE_API int DEExtendSetToRelationOutputs(sDEObjectSet* set);
DE_API int DEExtendSetToInputs(sDEObjectSet* set, int recursive, sDEObject* owner);

// Activity and synchronisation.
DE_API int DEUpdatePrimitiveActivity(sDEObject* object);
DE_API int DEUpdateRelationActivity(sDEObject* object);
DE_API int DECheckPrimitiveSynchronized(sDEObject* object, int deep);
DE_API int DECheckRelationInputSynchronized(sDEObject* relation);
DE_API int DEUpdateRelationOutputSynchronized(sDEObject* relation);

// Task queue.
DE_API int DEScheduleOperate(sDEObject* object);
DE_API int DEOperateScheduled(sDEObject* object);
DE_API int DEScheduleUpdateActivity(sDEObject* object);
DE_API int DEScheduleUpdateLinks(sDEObject* object);
DE_API int DEProcessTasks(double budgetMs);
DE_API int DEProcessTasksEx(double budgetMs, unsigned char* timedOut);
DE_API double DEGetTimeInMS(void);

// Object sets and clone tables.
DE_API sDEObjectSet* DECreateObjectSet(void);
DE_API int DEDestroyObjectSet(sDEObjectSet* set);
DE_API int DEInsertObjectInSet(sDEObjectSet* set, sDEObject* object);
DE_API int DERemoveObjectFromSet(sDEObjectSet* set, sDEObject* object);
DE_API int DEIsObjectInSet(sDEObjectSet* set, sDEObject* object);
DE_API int DEGetObjectsInSet(sDEObjectSet* set, const DEObjectEnumerator* enumerator);
DE_API sDECloneTable* DECreateCloneTable(void);
DE_API int DEDestroyCloneTable(sDECloneTable* table);
DE_API sDEObject* DEGetClone(sDECloneTable* table, sDEObject* source);
DE_API int DESetClone(sDECloneTable* table, sDEObject* source, sDEObject* clone);
DE_API int DEGetAllClones(sDECloneTable* table, const DEObjectEnumerator* enumerator);
DE_API int DECloneObjects(sDEObjectSet* set, sDECloneTable* table, sDEObject* owner, int keepIds);

#endif

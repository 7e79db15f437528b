// What every class procedure of the module shares: the identifiers, the
// failure checks, passing a message on to the saved base procedure and the
// registration of a class.
#ifndef OVX_GEOMETRY3_CLASSSUPPORT_H
#define OVX_GEOMETRY3_CLASSSUPPORT_H

#include <ovxbase/BaseIds.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>

// True when the condition fails; DEFailsHere reports nothing and the caller
// abandons the step. The condition's text names the failed precondition.
// DEFailsHere is called for a failed condition only: the checks sit on every
// path a drag runs.
#define G3_FAILS(condition) (!(condition) && DEFailsHere(0, u"" __FILE__, __LINE__, u"" #condition) != 0)

namespace de {

// The base procedure's answer, or -1 when the base class was never found.
inline int passOn(DEMessageProc base, sDEObject* object, int message, void* argument) {
    return base != nullptr ? base(object, message, argument) : -1;
}

// Fetches the base class's procedure into *baseProc and registers the class;
// true when DERegisterClass answered above 0.
inline bool registerClassWithBase(int classId, int baseClassId, int dataSize, DEMessageProc procedure,
                                  DEMessageProc* baseProc) {
    *baseProc = DEGetClassMessageProc(baseClassId);
    if (DEFailsHere(*baseProc != nullptr, u"" __FILE__, __LINE__, u"baseProc != 0")) return false;
    return DERegisterClass(classId, baseClassId, dataSize, procedure) > 0;
}

// The data part of an object for a class, typed.
template <class Rep>
inline Rep* repOf(sDEObject* object, int classId) {
    return static_cast<Rep*>(DEGetRep(object, classId));
}

// copy_value for a class whose data part is a plain value: the source
// object's data part over rep; false when either data part is missing.
template <class Rep>
inline bool copyRepFrom(Rep* rep, void* source, int classId) {
    auto* object = static_cast<sDEObject*>(source);
    auto* sourceRep = object != nullptr ? repOf<Rep>(object, classId) : nullptr;
    if (G3_FAILS(rep != 0) || G3_FAILS(sourceRep != 0)) return false;
    *rep = *sourceRep;
    return true;
}

}  // namespace de

#endif

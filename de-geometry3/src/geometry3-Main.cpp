// The geometry module's entry point: its identifiers, then its classes.
#include <ovxde/DEExport.h>

#include "ClassSupport.h"
#include "Geometry3Classes.h"

namespace de {

namespace {

// Procedures of the classes whose own procedure does not exist yet: each
// passes every message to the procedure of its base class.
template <int BaseId>
struct PendingClass {
    static DEMessageProc baseProc;
    static int proc(sDEObject* object, int message, void* argument) {
        return passOn(baseProc, object, message, argument);
    }
};
template <int BaseId>
DEMessageProc PendingClass<BaseId>::baseProc = nullptr;

[[maybe_unused]] bool registerPending(int classId, int baseId, int size32) {
    // A host may stand in for a class that is not built yet (a test's fake
    // keeping the class's contract): its registration stays.
    if (DEGetClassMessageProc(classId) != nullptr) return true;
    DEMessageProc* saved = nullptr;
    DEMessageProc proc = nullptr;
    switch (baseId) {
        case DE_ID_OBJECT:
            saved = &PendingClass<DE_ID_OBJECT>::baseProc;
            proc = &PendingClass<DE_ID_OBJECT>::proc;
            break;
        case DE_ID_GOBJECT:
            saved = &PendingClass<DE_ID_GOBJECT>::baseProc;
            proc = &PendingClass<DE_ID_GOBJECT>::proc;
            break;
        case DE_ID_LABEL_RELATION:
            saved = &PendingClass<DE_ID_LABEL_RELATION>::baseProc;
            proc = &PendingClass<DE_ID_LABEL_RELATION>::proc;
            break;
        default:
            saved = &PendingClass<DE_ID_LENS>::baseProc;
            proc = &PendingClass<DE_ID_LENS>::proc;
            break;
    }
    return registerClassWithBase(classId, baseId, 2 * size32, proc, saved);
}

// The procedures of object and gobject, fetched for the locus identifiers.
DEMessageProc locusObjectProc = nullptr;
DEMessageProc locusGobjectProc = nullptr;

bool locusStep() {
    locusObjectProc = DEGetClassMessageProc(DE_ID_OBJECT);
    bool ok = !DEFailsHere(locusObjectProc != nullptr, u"" __FILE__, __LINE__, u"baseProc != 0");
    locusGobjectProc = DEGetClassMessageProc(DE_ID_GOBJECT);
    ok = !DEFailsHere(locusGobjectProc != nullptr, u"" __FILE__, __LINE__, u"baseProc != 0") && ok;
    return ok;
}

}  // namespace

bool registerGeometry3Classes() {
    bool all = true;
#define OVX_GEOMETRY3_RUN_BUILT(name) all = register_##name() && all;
#define OVX_GEOMETRY3_RUN_PENDING(name, id, base, size) all = registerPending(id, base, size) && all;
#define OVX_GEOMETRY3_RUN_LOCUS() all = locusStep() && all;
    OVX_GEOMETRY3_CLASSES(OVX_GEOMETRY3_RUN_BUILT, OVX_GEOMETRY3_RUN_PENDING, OVX_GEOMETRY3_RUN_LOCUS)
#undef OVX_GEOMETRY3_RUN_BUILT
#undef OVX_GEOMETRY3_RUN_PENDING
#undef OVX_GEOMETRY3_RUN_LOCUS
    return all;
}

}  // namespace de

// The loader's argument is not used.
extern "C" OVX_EXPORT int InitModule(void*) {
    const bool strings = de::registerGeometry3Strings();
    const bool classes = de::registerGeometry3Classes();
    return strings && classes ? 0 : -1;
}

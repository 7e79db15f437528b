// The geometry module's entry point: its identifiers, then its classes.
#include <ovxde/DEExport.h>

#include "ClassSupport.h"
#include "Geometry3Classes.h"

namespace de {

namespace {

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
#define OVX_GEOMETRY3_RUN_LOCUS() all = locusStep() && all;
    OVX_GEOMETRY3_CLASSES(OVX_GEOMETRY3_RUN_BUILT, OVX_GEOMETRY3_RUN_LOCUS)
#undef OVX_GEOMETRY3_RUN_BUILT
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

// The base module's entry point: its identifiers first, then its classes,
// bases before the classes derived from them.
#include <ovxde/DEExport.h>

#include "BaseClasses.h"

namespace de {
namespace {

// A layer is an int in every respect but its class id: it is registered with
// the procedure of int itself.
int registerLayerClass() {
    DEMessageProc proc = DEGetClassMessageProc(DE_ID_INT);
    if (DEFailsHere(proc != nullptr, u"base-Main.cpp", __LINE__, u"proc != 0")) return 0;
    return DERegisterClass(DE_ID_LAYER, DE_ID_INT, 0, proc) > 0 ? 1 : 0;
}

using Registration = int (*)();

// The classes in the order they are registered.
const Registration kClassRegistrations[] = {
    &registerAnimationDataClass,
    &registerBitmapClass,
    &registerBoolClass,
    &registerColorClass,
    &registerExpressionInstanceClass,
    &registerExpressionClass,
    &registerGobjectClass,
    &registerIfClass,
    &registerIntLtClass,
    &registerIntProductClass,
    &registerIntSumClass,
    &registerIntClass,
    &registerLabelRelationClass,
    &registerMacroInstanceClass,
    &registerMacroClass,
    &registerObjectCopyOfObjectClass,
    &registerRealFacetOfObjectClass,
    &registerRealClass,
    &registerRefClass,
    &registerSeqElementClass,
    &registerSeqClass,
    &registerStringClass,
    &registerTextClass,
    &registerFreeLabelClass,
    &registerGlabelClass,
    &registerLayerClass,
    &registerGstyleClass,
};
static_assert(sizeof kClassRegistrations / sizeof kClassRegistrations[0] == 27, "27 base classes");

// Every registration is attempted; 1 when all succeeded.
int registerBaseClasses() {
    int all = 1;
    for (Registration registration : kClassRegistrations) {
        if (registration() != 1) all = 0;
    }
    return all;
}

}  // namespace
}  // namespace de

// The loader's argument is not used.
extern "C" OVX_EXPORT int InitModule(void*) {
    int strings = de::registerBaseStrings();
    int classes = de::registerBaseClasses();
    return strings == 1 && classes == 1 ? 0 : -1;
}

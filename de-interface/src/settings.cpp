// The settings class: a node of a settings tree. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int settings_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_settings() {
    return registerInterfaceClass(DE_ID_SETTINGS, DE_ID_OBJECT, 0, &settings_proc, &baseProc, u"settings.cpp", __LINE__);
}

// The light class: a light source of the 3D views. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int light_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_light() {
    return registerInterfaceClass(DE_ID_LIGHT, DE_ID_OBJECT, 0, &light_proc, &baseProc, u"light.cpp", __LINE__);
}

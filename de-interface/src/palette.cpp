// The palette class: a palette of colours or values. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int palette_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_palette() {
    return registerInterfaceClass(DE_ID_PALETTE, DE_ID_OBJECT, 0, &palette_proc, &baseProc, u"palette.cpp", __LINE__);
}

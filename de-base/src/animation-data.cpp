// The animation_data class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int animation_data_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerAnimationDataClass() {
    return registerBaseClass(DE_ID_ANIMATION_DATA, DE_ID_OBJECT, 0, &animation_data_proc, &baseProc);
}

// The history class: the construction history text of a document. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int history_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_history() {
    return registerInterfaceClass(DE_ID_HISTORY, DE_ID_TEXT, 0, &history_proc, &baseProc, u"history.cpp", __LINE__);
}

// The page class: a page of a document. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int page_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_page() {
    return registerInterfaceClass(DE_ID_PAGE, DE_ID_OBJECT, 0, &page_proc, &baseProc, u"page.cpp", __LINE__);
}

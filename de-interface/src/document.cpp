// The document class: a document. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int document_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_document() {
    return registerInterfaceClass(DE_ID_DOCUMENT, DE_ID_OBJECT, 0, &document_proc, &baseProc, u"document.cpp", __LINE__);
}

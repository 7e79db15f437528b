// The document class: its data part holds the document's record, which
// handles every message.
#include "Document.h"
#include "InterfaceClasses.h"
#include "SharedGLData.h"

namespace de {

namespace {

// Every message to a document goes to its Document record, which dispatch creates on the creation
// notification and deletes after the destruction notification. Exceptions end as -1 in
// document_proc, and documentOf gives other code the record of an object.
DEMessageProc baseProc = nullptr;

struct DocumentRep {
    Document* document;
};

int dispatch(sDEObject* object, int message, void* argument) {
    if (object == nullptr) {
        // Without an object there is one request to serve, releasing the shared GL data; other
        // messages answer 0.
        if (message != DE_ID_GLRELEASE_CONTEXT_DATA) return 0;
        releaseSharedGLData(sharedGLDataCache());
        return 1;
    }
    auto* rep = static_cast<DocumentRep*>(DEGetRep(object, DE_ID_DOCUMENT));
    if (DEFailsHere(rep != nullptr, u"document.cpp", __LINE__, u"rep != 0")) return -1;
    // Created before forwarding, so the record handles its own creation message.
    if (message == DE_ID_NOTIFY_CREATION && rep->document == nullptr) rep->document = new Document(object);
    Document* document = rep->document;
    if (DEFailsHere(document != nullptr, u"document.cpp", __LINE__, u"doc != 0")) return -1;
    const int answer = document->processMessage(message, argument);
    if (message == DE_ID_NOTIFY_DESTRUCTION) {
        // Deleted after processMessage, so the record can still act on its destruction.
        delete document;
        rep->document = nullptr;
    }
    return answer;
}

int document_proc(sDEObject* object, int message, void* argument) {
    try {
        return dispatch(object, message, argument);
    } catch (...) {
        return -1;
    }
}

}  // namespace

// Null for a null object, for one without a document part, and outside the lifetime of the record.
Document* documentOf(sDEObject* object) {
    auto* rep = object != nullptr ? static_cast<DocumentRep*>(DEGetRep(object, DE_ID_DOCUMENT)) : nullptr;
    return rep != nullptr ? rep->document : nullptr;
}

bool register_document() {
    return registerInterfaceClass(DE_ID_DOCUMENT, DE_ID_OBJECT, sizeof(DocumentRep), &document_proc, &baseProc,
                                  u"document.cpp", __LINE__);
}

}  // namespace de

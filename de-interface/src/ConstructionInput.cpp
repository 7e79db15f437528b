// Construction input of a document: the temporary objects of the event in
// progress and the construction being built.
#include "Document.h"

namespace de {

void destroyTemporaries(Document& document) {
    std::vector<sDEObject*> temporaries;
    temporaries.swap(document.temporaries);
    for (sDEObject* object : temporaries) {
        if (object != nullptr) DEDestroyObject(object);
    }
}

void endConstruction(Document& document) {
    destroyTemporaries(document);
    document.acceptedInputs.clear();
    document.createdObjects.clear();
    document.constructionSteps.clear();
}

}  // namespace de

namespace de {

// Constructions take no input from events yet: the event is left unused.
int processConstructorEvent(Document&, DEProcessInputEventInfo*, const EventReceiver&) { return 0; }

}  // namespace de

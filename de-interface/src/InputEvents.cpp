// Input events of a document: from the event record and its picks to a
// result code.
#include "Document.h"

namespace de {

int processDocumentInputEvent(Document& document, DEProcessInputEventInfo* event) {
    ++document.eventCount;
    event->eventCount = document.eventCount;
    destroyTemporaries(document);
    return 0;
}

}  // namespace de

// Naming objects by typing: keys edit the name label of the document's
// label-edit target.
#ifndef OVXINTERFACE_SRC_LABELTYPING_H
#define OVXINTERFACE_SRC_LABELTYPING_H

#include <ovxde/DEObject.h>
#include <ovxinterface/DEInputEvents.h>

namespace de {

class Document;

// One key for the name label of object (an object, or a label itself):
// true when it was taken (the label's text written, a label made or
// removed). A first key for an object without name label makes the label
// and places it in the active 3D view; an emptied name removes it, except
// while a construction is in progress.
bool processLabelInputEvent(sDEObject* object, Document& document, const DEProcessInputEventInfo* key,
                            bool constructing);

}  // namespace de

#endif

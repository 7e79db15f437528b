// The document's services over its selection: merged graphic attributes,
// numbers' precision and approximation, the target net and the coordinates
// editor.
#ifndef OVXINTERFACE_SRC_SELECTIONSERVICES_H
#define OVXINTERFACE_SRC_SELECTIONSERVICES_H

#include <ovxbase/DEGraphicObject.h>
#include <ovxde/DEObject.h>

#include <vector>

namespace de {

class Document;

// Answers the selection messages of a document; false when message is none
// of them.
bool processSelectionMessage(Document& document, int message, void* argument, int& answer);

// The merged graphic attributes of the selection with its lock counts; 1
// when the merge answered 1, 0 otherwise (an empty selection too).
int getSelectionGraphicAttributes(Document& document, DEGraphicAttributesInfo* attributes);

// The selected objects whose controlling relation lets them be locked
// (query_accept_locked_bit 1), as unlocked and locked.
struct LockableSelection {
    std::vector<sDEObject*> unlocked;
    std::vector<sDEObject*> locked;
};
LockableSelection lockableSelection(const Document& document);

// The value the members of a document set agree on for a number getter
// (get_number_precision, get_number_allow_approx): written to *value, -1 when
// two members differ. True when at least one member answered.
bool getCommonNumberSetting(Document& document, int set, int getter, int* value);
// Sends the setter with value to every member of the set; true when one
// answered 1.
bool setCommonNumberSetting(Document& document, int set, int setter, int value);

// The polyhedron net that net commands act on, or null.
sDEObject* getTargetNet(Document& document);

// The point or vector whose coordinates the coordinates editor shows, or null.
sDEObject* getCoordinatesTarget(Document& document);

}  // namespace de

#endif

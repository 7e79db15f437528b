// The document's own feedback: the free points' highlight, the tooltip that
// explains the construction in progress, and the context menu of objects.
#ifndef OVXINTERFACE_SRC_FEEDBACK_H
#define OVXINTERFACE_SRC_FEEDBACK_H

#include <ovxde/DEObject.h>

#include <string>

struct DEProcessManipulatorInputInfo;

namespace de {

class Document;

// Answers the feedback messages of a document (the highlight mode, the
// document as manipulator of right-clicks); false for any other message.
bool processFeedbackMessage(Document& document, int message, void* argument, int& answer);

// Every unlocked free point of the document flashes; true when there was one.
bool hiliteFreePoints(Document& document);

// What the tooltip view shows and where.
struct ConstructionTooltip {
    int text = 0;      // string key of the main text
    int argument = 0;  // string key of the text replacing "${x}"
    int count = 0;     // the objects referred to
    sDEObject* const* objects = nullptr;
    int x = 0;  // the anchor, workspace pixels
    int y = 0;
    bool anchorRight = false;   // the anchor is the right edge
    bool anchorBottom = false;  // the anchor is the bottom edge
    bool lastIsNew = false;     // the last object is about to be created
    int kind = 0;               // the pick kind that makes it
    bool continuesAfter = false;
    bool continuesBefore = false;
};

// The main text with its placeholders replaced: "${x}" by argument, "${n}"
// and "${n:suffix}" by a reference to object n (counted from the end when
// negative) of count objects.
std::u16string expandTooltipText(const std::u16string& text, const std::u16string& argument, int count,
                                 bool lastIsNew, int kind);

void showConstructionTooltip(Document& document, const ConstructionTooltip& tooltip);
void hideConstructionTooltip(Document& document);

// The context menu for a right-click on an object; 1 when it was shown.
int showContextMenu(Document& document, DEProcessManipulatorInputInfo* pmi);
// Sets the items of the document's context menu up for the objects of a
// document set; the menu, or null.
sDEObject* updateContextMenu(Document& document, int set);

}  // namespace de

#endif

// The document's menu commands, the states of its menu items and the style
// previews shown while the pointer rests on an item.
#ifndef OVXINTERFACE_SRC_MENUCOMMANDS_H
#define OVXINTERFACE_SRC_MENUCOMMANDS_H

#include <ovxinterface/DEMenus.h>

namespace de {

class Document;

// Runs the command of the chosen item: 1 it ran, 0 it did not apply, -1 a
// failed check.
int processMenuCommand(Document& document, const DEMenuActivationInfo* info);
// The state of an item: computed here for the items that depend on the
// document (1), else the item's own answer.
int getMenuItemState(Document& document, DEMenuValueInfo* info);
// Shows the style of the item on the selection while highlighted, takes it
// back when left: 1 for style and background-colour items, 0 for others.
int previewMenuItem(const DEMenuActivationInfo* info, Document& document, bool highlighted);

// Answers the menu messages of a document; false when message is none of
// them.
bool processMenuMessage(Document& document, int message, void* argument, int& answer);

}  // namespace de

#endif

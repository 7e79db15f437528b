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

// The states of the items that follow the selection, for the context menu's
// set-up and for the document's item states alike.
// The lock item (lockItem) or the unlock item, from the counts of lockable
// selected objects: nothing lockable grays lock and hides unlock, an
// unlocked one shows lock only, only locked ones show unlock only.
int lockItemState(bool lockItem, int unlockedCount, int lockedCount);
// The approximation item for the members of a document set: hidden when no
// member shows a number, checked when they allow approximate values.
int allowApproxItemState(Document& document, int set);

// Answers the menu messages of a document; false when message is none of
// them.
bool processMenuMessage(Document& document, int message, void* argument, int& answer);

}  // namespace de

#endif

// Utilities over menu items that the document uses to read and set their
// values and states.
#ifndef OVXINTERFACE_SRC_MENU_H
#define OVXINTERFACE_SRC_MENU_H

#include <ovxde/DEObject.h>
#include <ovxinterface/DEMenus.h>

#include <cstdint>

namespace de {

// Sets the item's value, and state 0 when shown, 8 (hidden) when not.
int setMenuItemShown(sDEObject* item, std::intptr_t value, bool shown);
// Shows or hides the menu; when shown, each of its submenus that is not a
// separator is checked when its name is the current object's name followed
// by "_menu", unchecked otherwise.
int showMenuChoice(sDEObject* current, sDEObject* menu, bool shown);
// For an item named "<choice>_<suffix>_menu": the member named
// "<choice>_<suffix>" found from the item upwards, dereferenced; false when
// the name does not fit or nothing is found.
bool getMenuItemChoice(const DEMenuActivationInfo* info, const DEWChar* suffix, sDEObject** out);
// The info's value when the item is named name and the value is not 0.
bool getMenuItemValue(std::intptr_t* out, const DEMenuActivationInfo* info, const DEWChar* name);

}  // namespace de

#endif

// Records of menu definitions and of the menu notifications.
#ifndef OVXINTERFACE_DEMENUS_H
#define OVXINTERFACE_DEMENUS_H

#include <ovxde/DEObject.h>

#include <cstdint>

// Menu item state bits.
#define DE_MENU_DISABLED 0x1
#define DE_MENU_CHECKED 0x2
#define DE_MENU_SEPARATOR 0x4
#define DE_MENU_HIDDEN 0x8

// get_menu_info (zeroed by the asker).
struct DEMenuInfo {
    sDEObject* text;         // string
    sDEObject* accelerator;  // string: shortcut, a second one after "|"
    sDEObject* bitmap;
    std::intptr_t value;  // the item's value word; colour menus: the colour object
    int state;
};

// get_menu_value, set_menu_value.
struct DEMenuValueInfo {
    sDEObject* item;
    std::intptr_t value;  // a colour object's handle, or 0
    int state;
};

// notify_menu_activated, notify_menu_highlighted, notify_menu_dehighlighted.
struct DEMenuActivationInfo {
    sDEObject* item;
    std::intptr_t value;  // the colour chosen or hovered, else 0
};

#endif

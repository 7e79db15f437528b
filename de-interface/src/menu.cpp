// The menu class: one node of a menu tree. It names its item, holds a value
// and state bits, lists its submenus and finds its text, accelerator and
// picture by its name up the owner chain.
#include "menu.h"

#include <ovxbase/DEHelpers.h>
#include <ovxde/DEIdentifiers.h>

#include <string>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace de {

namespace {

// Keeps the value and state bits of a menu item and answers the messages that read, set, copy,
// parse and store them. A message enters at menu_proc, which finds the item's MenuRep and passes
// both to dispatch; cases that do not return there go on to baseProc. The functions after the
// unnamed namespace work from outside: they send get and set messages to items, or read an
// activation record, and match items by name. register_menu hands the address of baseProc to the
// registration, so it has to run before messages arrive.
DEMessageProc baseProc = nullptr;

// Plain data with no owned pointers, so creation and copying are simple assignments and
// destruction needs no case in dispatch.
struct MenuRep {
    int state;
    std::intptr_t value;
};

// The three state bits that have names in files, in bit order.
const DEWChar* const kStateBitNames[] = {u"grayed", u"checked", u"separator"};
// Has to equal the number of entries in kStateBitNames, and the mask below has to cover that many
// low bits: three names, so 0x7.
constexpr int kNamedStateBits = 3;
constexpr unsigned kNamedStateMask = 0x7;

MenuRep* repOf(sDEObject* menu) { return static_cast<MenuRep*>(DEGetRep(menu, DE_ID_MENU)); }

// Goes from the object to its id to the string of that id. A null object, an id of 0 or less, or
// an id without a string gives an empty name, so callers need no null test of their own.
std::u16string nameOf(sDEObject* object) {
    const int id = object != nullptr ? DEGetID(object) : 0;
    const DEWChar* name = id > 0 ? DEGetString(id) : nullptr;
    return name != nullptr ? std::u16string(name) : std::u16string();
}

// The member named the item's name followed by suffix, from the menu upwards.
sDEObject* resourceOf(sDEObject* menu, const std::u16string& name, const char16_t* suffix) {
    if (name.empty()) return nullptr;
    return memberNamed(menu, (name + suffix).c_str());
}

// Replaces the whole state, but only once the text has been read to its end, so a failed parse
// leaves the old state. Trailing blanks are allowed; any other character after the last name makes
// the parse fail with -1.
int parseState(MenuRep* rep, const sDETreeRep* element) {
    unsigned bits = 0;
    if (element->text == nullptr) return -1;
    const DEWChar* end = nullptr;
    if (DEParseBitset(element->text, &end, kNamedStateBits, kStateBitNames, &bits) != 1 || end == nullptr) return -1;
    while (*end == u' ' || *end == u'\t' || *end == u'\n' || *end == u'\r') ++end;
    if (*end != 0) return -1;
    rep->state = static_cast<int>(bits);
    return 1;
}

int serializeState(sDEObject* menu, const MenuRep* rep, sDETreeRep* element) {
    // Bits without a name are dropped here. A state of 10, hidden (8) plus 2, gives 10 & 7 = 2, so
    // only the second name is written and the hidden bit is not stored.
    const unsigned bits = static_cast<unsigned>(rep->state) & kNamedStateMask;
    // With no named bit set no state element is written; a new item starts with state 0, so
    // nothing is lost by leaving it out.
    if (bits != 0) {
        std::u16string text;
        // The stream may deliver the text in pieces. The callback captures nothing and gets the
        // string through its user pointer, so text must live until the serializing call returns.
        sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                             static_cast<std::u16string*>(user)->append(chars, chars + count);
                         },
                         &text};
        if (DESerializeBitset(bits, kNamedStateBits, kStateBitNames, &out) < 0) return -1;
        if (DEFailsHere(insertValueElement(element, DE_ID_MENU_STATE, text), u"menu.cpp", __LINE__, u"ve != 0"))
            return -1;
    }
    return baseProc(menu, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

int fillInfo(sDEObject* menu, const MenuRep* rep, DEMenuInfo* info) {
    // Named members win over attributes. An item named "open_menu" looks for "open_menu_string",
    // "open_menu_accel" and "open_menu_bitmap" first; each one not found falls back to element 0
    // of its own attribute. An item without a name goes straight to the attributes, because
    // resourceOf answers null for it.
    const std::u16string name = nameOf(menu);
    info->text = resourceOf(menu, name, u"_string");
    info->accelerator = resourceOf(menu, name, u"_accel");
    info->bitmap = resourceOf(menu, name, u"_bitmap");
    if (info->bitmap == nullptr) info->bitmap = DEGetAttributeElement(menu, DE_ID_MENU_BITMAP, 0);
    if (info->text == nullptr) info->text = DEGetAttributeElement(menu, DE_ID_MENU_STRING, 0);
    if (info->accelerator == nullptr) info->accelerator = DEGetAttributeElement(menu, DE_ID_MENU_ACCEL, 0);
    info->value = rep->value;
    info->state = rep->state;
    return 1;
}

int dispatch(sDEObject* menu, MenuRep* rep, int message, void* argument) {
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            *rep = MenuRep{0, 0};
            DESetObjectStateBits(menu, DE_STATE_DEFINED, DE_STATE_DEFINED);
            break;
        case DE_ID_COPY_VALUE: {
            auto* source = static_cast<sDEObject*>(argument);
            if (DEFailsHere(source != nullptr, u"menu.cpp", __LINE__, u"xobject != 0")) return -1;
            // The source must carry a menu record too; an object without one fails the copy before
            // this item's record is touched.
            MenuRep* from = repOf(source);
            if (DEFailsHere(from != nullptr, u"menu.cpp", __LINE__, u"xrep != 0")) return -1;
            *rep = *from;
            break;
        }
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<const sDETreeRep*>(argument);
            if (DEFailsHere(element != nullptr, u"menu.cpp", __LINE__, u"element != 0")) return -1;
            if (element->elementId == DE_ID_MENU_STATE) return parseState(rep, element);
            break;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (argument == nullptr) return -1;
            return serializeState(menu, rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* query = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            if (DEFailsHere(query != nullptr, u"menu.cpp", __LINE__, u"qaa != 0")) return -1;
            const int id = query->attributeId;
            // Text, accelerator and picture are single values, so another size falls through to
            // baseProc, while submenus are accepted at whatever size.
            if ((id == DE_ID_MENU_STRING || id == DE_ID_MENU_ACCEL || id == DE_ID_MENU_BITMAP) && query->size == 1)
                return 1;
            if (id == DE_ID_SUBMENUS) return 1;
            break;
        }
        case DE_ID_QUERY_ACCEPT_MEMBER: {
            auto* query = static_cast<const DEQueryAcceptMemberInfo*>(argument);
            if (DEFailsHere(query != nullptr, u"menu.cpp", __LINE__, u"qam != 0")) return -1;
            return DEIsClassA(query->classId, DE_ID_BITMAP) > 0 || DEIsClassA(query->classId, DE_ID_STRING) > 0 ? 1 : 0;
        }
        case DE_ID_GET_MENU_INFO: {
            auto* info = static_cast<DEMenuInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"menu.cpp", __LINE__, u"result != 0")) return -1;
            return fillInfo(menu, rep, info);
        }
        case DE_ID_GET_MENU_VALUE:
        case DE_ID_SET_MENU_VALUE: {
            auto* value = static_cast<DEMenuValueInfo*>(argument);
            if (DEFailsHere(value != nullptr, u"menu.cpp", __LINE__, u"value != 0")) return -1;
            if (message == DE_ID_GET_MENU_VALUE) {
                value->value = rep->value;
                value->state = rep->state;
            } else {
                // Value and state are overwritten together. A caller that wants to keep one of
                // them has to send the get message first, as showMenuChoice does.
                rep->value = value->value;
                rep->state = value->state;
            }
            return 1;
        }
        default:
            break;
    }
    return baseProc(menu, message, argument);
}

// Turns every exception, for example one from building a string, into -1, so that none leaves
// through the message call. A null object has no record and goes directly to baseProc.
int menu_proc(sDEObject* object, int message, void* argument) {
    try {
        if (object == nullptr) return baseProc(object, message, argument);
        MenuRep* rep = repOf(object);
        if (DEFailsHere(rep != nullptr, u"menu.cpp", __LINE__, u"rep != 0")) return -1;
        return dispatch(object, rep, message, argument);
    } catch (...) {
        return -1;
    }
}

}  // namespace

int setMenuItemShown(sDEObject* item, std::intptr_t value, bool shown) {
    if (DEFailsHere(item != nullptr, u"menu.cpp", __LINE__, u"menu!=0")) return -1;
    // The state is replaced, not merged: showing an item sets 0 and so also clears a checked or
    // grayed bit it had.
    DEMenuValueInfo info{item, value, shown ? 0 : DE_MENU_HIDDEN};
    return DEProcessMessage(item, DE_ID_SET_MENU_VALUE, &info);
}

int showMenuChoice(sDEObject* current, sDEObject* menu, bool shown) {
    if (DEFailsHere(menu != nullptr, u"menu.cpp", __LINE__, u"mainMenu!=0")) return -1;
    // The menu's own value becomes 0 along with the new state. When hiding, the submenus are left
    // as they are.
    DEMenuValueInfo info{menu, 0, shown ? 0 : DE_MENU_HIDDEN};
    const int answer = DEProcessMessage(menu, DE_ID_SET_MENU_VALUE, &info);
    if (!shown) return answer;
    const std::u16string chosen = nameOf(current) + u"_menu";
    const int count = DEGetAttributeSize(menu, DE_ID_SUBMENUS);
    for (int i = 0; i < count; ++i) {
        sDEObject* item = DEGetAttributeElement(menu, DE_ID_SUBMENUS, i);
        if (item == nullptr || DEIsA(item, DE_ID_MENU) <= 0) continue;
        // Reading first fetches the item's value, so that the set message below writes it back
        // unchanged, and shows whether the item is a separator, which must keep its state.
        DEMenuValueInfo own{item, 0, 0};
        if (DEProcessMessage(item, DE_ID_GET_MENU_VALUE, &own) < 0 || (own.state & DE_MENU_SEPARATOR)) continue;
        // With "red" as current object, the item "red_menu" gets the checked state and the others
        // 0. The null test matters because a null current yields the bare name "_menu", which
        // could otherwise match an item of that name.
        own.state = current != nullptr && nameOf(item) == chosen ? DE_MENU_CHECKED : 0;
        DEProcessMessage(item, DE_ID_SET_MENU_VALUE, &own);
    }
    return answer;
}

bool getMenuItemChoice(const DEMenuActivationInfo* info, const DEWChar* suffix, sDEObject** out) {
    if (DEFailsHere(info != nullptr, u"menu.cpp", __LINE__, u"info != 0")) return false;
    if (DEFailsHere(out != nullptr, u"menu.cpp", __LINE__, u"dest != 0")) return false;
    if (info->item == nullptr || suffix == nullptr) return false;
    const std::u16string name = nameOf(info->item);
    const std::u16string tail = std::u16string(suffix) + u"_menu";
    // The name must be longer than the tail, so at least one character stands before it; this also
    // keeps the subtraction from wrapping around.
    if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) return false;
    // Cuts off "_menu", which is 5 characters. For the item "blue_color_menu" and the suffix
    // "color" the tail is "color_menu" and the member looked up is "blue_color".
    const std::u16string member = name.substr(0, name.size() - 5);
    sDEObject* found = memberNamed(info->item, member.c_str());
    if (found == nullptr) return false;
    *out = DEDereference(found);
    return true;
}

// A value of 0 counts as no value, so it cannot be reported through this function. On false the
// output is left untouched.
bool getMenuItemValue(std::intptr_t* out, const DEMenuActivationInfo* info, const DEWChar* name) {
    if (DEFailsHere(info != nullptr, u"menu.cpp", __LINE__, u"info!=0")) return false;
    if (DEFailsHere(out != nullptr, u"menu.cpp", __LINE__, u"dest!=0")) return false;
    if (info->item == nullptr || name == nullptr || info->value == 0) return false;
    if (nameOf(info->item) != name) return false;
    *out = info->value;
    return true;
}

bool register_menu() {
    return registerInterfaceClass(DE_ID_MENU, DE_ID_OBJECT, sizeof(MenuRep), &menu_proc, &baseProc, u"menu.cpp",
                                  __LINE__);
}

}  // namespace de

// The settings class: a node of a settings tree holding typed values under
// interned keys, addressed by "/"-separated paths, and the settings file.
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DESettings.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "InterfaceClasses.h"
#include "SettingsPaths.h"

namespace de {

namespace {

// Keeps the typed values of a settings node in a record owned by the object, and answers the
// messages that read, set, remove, save and load them. dispatch picks the handler; the handler has
// a path resolved to a record and a key, walking from node to member node, and works on that
// record's maps. A read that finds nothing is tried again under a default node. Values parsed from
// a file arrive as text and become numbers when a read first asks for one, so reading can change a
// record. The creation message must come first, since it makes the record.
DEMessageProc baseProc = nullptr;

// The object's own data is just this pointer. dispatch allocates the record on creation and
// deletes it on destruction; a SettingsSlot merely borrows it.
struct SettingsRep {
    SettingsRecord* record;
};

constexpr std::u16string_view kDefaultPrefix = u"default_";

SettingsRecord* recordOf(sDEObject* object) {
    auto* rep = static_cast<SettingsRep*>(DEGetRep(object, DE_ID_SETTINGS));
    return rep != nullptr ? rep->record : nullptr;
}

// Accepts a parsed number when nothing but spaces follows it: "12 " passes, while "12 cm" leaves
// "cm" and is refused, so the text stays text.
bool readsCompletely(int answer, const DEWChar* end) {
    if (answer != 1) return false;
    const DEWChar* rest = end;
    if (rest != nullptr) DESkipSpaces(rest, &rest);
    return rest == nullptr || *rest == 0;
}

// The direct member of node whose id is id (not one of an owner further
// out), or null.
sDEObject* directMember(sDEObject* node, int id) {
    sDEObject* member = DEGetMemberByID(node, id);
    // The owner test also matters when creating: a node of the same name elsewhere does not count,
    // and resolveFrom makes a new one directly inside node.
    return member != nullptr && DEGetOwner(member) == node ? member : nullptr;
}

// substr shortens its count for short names, so "def" or an empty name simply compares unequal.
// The prefix has 8 characters, and "default_view" matches by its first 8.
bool beginsWithDefault(std::u16string_view name) { return name.substr(0, kDefaultPrefix.size()) == kDefaultPrefix; }

std::u16string ascii(const char* begin, const char* end) { return std::u16string(begin, end); }

// The key serves as the element's id, which is how DE_ID_PARSE_VALUE_ELEMENT gets it back. The
// value's type is not recorded in the element.
int addValueElement(sDETreeRep* element, int key, const std::u16string& text) {
    sDETreeRep* value = DECreateTreeRep(key, text.c_str());
    if (DEFailsHere(value != nullptr, u"settings.cpp", __LINE__, u"ve != 0")) return -1;
    DEInsertTreeRepChild(element, value);
    return 0;
}

// Integers, then doubles, then strings, each in ascending key order, every
// element going in front: the file shows them in the reverse order.
int serializeValues(SettingsRecord* record, sDETreeRep* element) {
    // Ample for both conversions: an int needs at most 11 characters, and so does a double in the
    // form used below, as in -1.235e+308. to_chars writes no terminating zero, hence the use of
    // result.ptr as the end.
    char buffer[64];
    for (const auto& [key, value] : record->ints) {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        if (addValueElement(element, key, ascii(buffer, result.ptr)) < 0) return -1;
    }
    for (const auto& [key, value] : record->doubles) {
        // Three digits follow the point, so 3.14159 is written as 3.142e+00. to_chars ignores the
        // locale, which keeps the decimal sign a point on every machine.
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 3);
        if (addValueElement(element, key, ascii(buffer, result.ptr)) < 0) return -1;
    }
    for (const auto& [key, value] : record->strings) {
        if (addValueElement(element, key, value) < 0) return -1;
    }
    return -1;
}

// An object without a positive id, or whose id has no string, gets the empty name, which never
// counts as a default name.
std::u16string nameOf(sDEObject* object) {
    const int id = DEGetID(object);
    const DEWChar* name = id > 0 ? DEGetString(id) : nullptr;
    return name != nullptr ? std::u16string(name) : std::u16string();
}

// Narrows what is serialized by changing the members' DE_STATE_NO_SERIALIZE bits for the duration
// of the call, then puts the bits back. Answers 1 when the file was written and 0 otherwise.
int saveSettingsFile(sDEObject* object, const DEWChar* path) {
    std::vector<std::pair<sDEObject*, int>> remembered;
    DEObjectEnumerator enumerator{[](void* user, void* item) {
                                      auto* member = static_cast<sDEObject*>(item);
                                      static_cast<std::vector<std::pair<sDEObject*, int>>*>(user)->push_back(
                                          {member, DEGetObjectStateBits(member, DE_STATE_NO_SERIALIZE)});
                                  },
                                  &remembered};
    // The members and their present bits are gathered before any bit is changed, so the list holds
    // the state to restore.
    DEGetMembersMatchingClass(object, 0, &enumerator);
    for (const auto& [member, bit] : remembered) {
        const bool kept = DEIsA(member, DE_ID_SETTINGS) > 0 || DEIsA(member, DE_ID_GSTYLE) > 0;
        // Members that are neither settings nor styles are kept out of the file, whatever their
        // own bit says.
        if (!kept) {
            DESetObjectStateBits(member, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
        } else if (DEGetID(member) > 0) {
            // For a named settings or style node the name decides: a default node is left out and
            // another is written even if its bit was set. A node without a positive id keeps its
            // own bit.
            const bool isDefault = beginsWithDefault(nameOf(member));
            DESetObjectStateBits(member, DE_STATE_NO_SERIALIZE, isDefault ? DE_STATE_NO_SERIALIZE : 0);
        }
    }
    sDETreeRep* tree = DESerializeObject(object);
    // Restored before the null test below, so a failed serialization also leaves the members as
    // they were.
    for (const auto& [member, bit] : remembered) DESetObjectStateBits(member, DE_STATE_NO_SERIALIZE, bit);
    if (tree == nullptr) return 0;
    // Reading passes over this element, because isSavedNode takes only settings and style
    // elements. If it cannot be made, the file is written without it.
    if (sDETreeRep* version = DECreateTreeRep(DE_ID_ORVELML_VERSION, u"2.1.2 (318,Windows NT)"))
        DEInsertTreeRepChild(tree, version);
    const int written = DESerializeTreeRepToLocalFile(tree, path);
    DEDestroyTreeRep(tree);
    return written > 0 ? 1 : 0;
}

// Whether a child of the file's root is one the writer writes: a settings
// or style node that is not a default node.
bool isSavedNode(const sDETreeRep* child) {
    if (child->elementId != DE_ID_SETTINGS && child->elementId != DE_ID_GSTYLE) return false;
    for (const sDETreeRep* value = child->child; value != nullptr; value = value->next) {
        // The first id element with text settles the matter; the object id is consulted only when
        // there is none. A node with no name at all counts as saved.
        if (value->elementId == DE_ID_ID && value->text != nullptr) {
            const DEWChar* name = value->text;
            DESkipSpaces(name, &name);
            return !beginsWithDefault(name);
        }
    }
    const DEWChar* name = child->objectId > 0 ? DEGetString(child->objectId) : nullptr;
    return name == nullptr || !beginsWithDefault(name);
}

// Answers 0 when the file gives no tree, 1 when no element failed, and -1 otherwise. What was
// parsed before a failure stays in the object.
int readSettingsFile(sDEObject* object, const DEWChar* path) {
    std::unique_ptr<sDETreeRep, int (*)(sDETreeRep*)> tree(DEParseTreeRepFromLocalFile(path), &DEDestroyTreeRep);
    if (tree == nullptr) return 0;
    int answer = 1;
    for (const sDETreeRep* child = tree->child; child != nullptr; child = child->next) {
        if (!isSavedNode(child)) continue;
        // One element at a time: the parser reads the element's siblings too.
        std::unique_ptr<sDETreeRep, int (*)(sDETreeRep*)> holder(DECreateTreeRep(tree->elementId, nullptr),
                                                                 &DEDestroyTreeRep);
        if (holder == nullptr) return -1;
        // A shallow copy: its children still belong to tree. Clearing next in the copy cuts off
        // the siblings without disturbing the loop, which goes on from the original child.
        sDETreeRep copy = *child;
        copy.next = nullptr;
        holder->child = &copy;
        const int parsed = DEParseObjectElements(holder.get(), object, nullptr);
        // The copy lives on the stack and shares its children with tree, so it must be detached
        // before holder is destroyed; otherwise DEDestroyTreeRep would be handed memory that
        // holder does not own.
        holder->child = nullptr;
        // One bad element does not stop the rest, but the -1 is kept to the end.
        if (parsed < 0) answer = -1;
    }
    return answer;
}

// Answers 1 when found, 0 when not and -1 for a missing argument. On 0 info->value is untouched,
// so a caller can put its own fallback there beforehand.
int getInt(sDEObject* object, DESettingsIntValueInfo* info) {
    if (DEFailsHere(info != nullptr, u"settings.cpp", __LINE__, u"intData != 0")) return -1;
    if (DEFailsHere(info->key != nullptr, u"settings.cpp", __LINE__, u"key != 0")) return -1;
    SettingsSlot slot = resolveSettingsPath(object, info->key, false);
    if (slot.record != nullptr && slot.record->findInt(slot.key, &info->value)) return 1;
    // Reached when the path does not resolve and also when its value cannot be read as an integer.
    slot = resolveDefaultSettingsPath(object, info->key);
    return slot.record != nullptr && slot.record->findInt(slot.key, &info->value) ? 1 : 0;
}

int getDouble(sDEObject* object, DESettingsDoubleValueInfo* info) {
    if (DEFailsHere(info != nullptr, u"settings.cpp", __LINE__, u"doubleData != 0")) return -1;
    if (DEFailsHere(info->key != nullptr, u"settings.cpp", __LINE__, u"key != 0")) return -1;
    SettingsSlot slot = resolveSettingsPath(object, info->key, false);
    if (slot.record != nullptr && slot.record->findDouble(slot.key, &info->value)) return 1;
    slot = resolveDefaultSettingsPath(object, info->key);
    return slot.record != nullptr && slot.record->findDouble(slot.key, &info->value) ? 1 : 0;
}

int getString(sDEObject* object, DESettingsStringValueInfo* info) {
    if (DEFailsHere(info != nullptr, u"settings.cpp", __LINE__, u"stringData != 0")) return -1;
    if (DEFailsHere(info->key != nullptr, u"settings.cpp", __LINE__, u"key != 0")) return -1;
    SettingsSlot slot = resolveSettingsPath(object, info->key, false);
    const std::u16string* found = slot.record != nullptr ? slot.record->findString(slot.key) : nullptr;
    if (found == nullptr) {
        slot = resolveDefaultSettingsPath(object, info->key);
        found = slot.record != nullptr ? slot.record->findString(slot.key) : nullptr;
    }
    if (found == nullptr) return 0;
    // The pointer leads into the stored string and the caller does not own it. It lasts until the
    // entry is replaced or removed, which includes a later integer or double read that converts
    // the same text.
    info->value = found->c_str();
    return 1;
}

// A boolean is an integer entry, nonzero meaning true. The first integer found decides, so a
// stored 0 hides a default of 1; a key found nowhere reads as false.
int checkBool(sDEObject* object, const DEWChar* key) {
    if (DEFailsHere(key != nullptr, u"settings.cpp", __LINE__, u"key != 0")) return -1;
    int value = 0;
    SettingsSlot slot = resolveSettingsPath(object, key, false);
    if (slot.record != nullptr && slot.record->findInt(slot.key, &value)) return value != 0 ? 1 : 0;
    slot = resolveDefaultSettingsPath(object, key);
    if (slot.record != nullptr && slot.record->findInt(slot.key, &value)) return value != 0 ? 1 : 0;
    return 0;
}

template <typename Store>
int setValue(sDEObject* object, const DEWChar* key, Store store) {
    if (DEFailsHere(key != nullptr, u"settings.cpp", __LINE__, u"key != 0")) return -1;
    SettingsSlot slot = resolveSettingsPath(object, key, true);
    if (slot.record == nullptr) return -1;
    // The old entry goes first, so that a value of another type does not linger under the key:
    // getInt looks among the integers before the strings and would return a stale number.
    slot.record->erase(slot.key);
    store(*slot.record, slot.key);
    return 1;
}

int dispatch(sDEObject* object, int message, void* argument) {
    auto* rep = static_cast<SettingsRep*>(DEGetRep(object, DE_ID_SETTINGS));
    if (rep == nullptr) return baseProc(object, message, argument);
    // The null test keeps a repeated creation message from replacing the record. The message then
    // runs on through the switch to the base class.
    if (message == DE_ID_NOTIFY_CREATION && rep->record == nullptr) {
        rep->record = new SettingsRecord;
        rep->record->object = object;
    }
    SettingsRecord* record = rep->record;
    if (record == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_NOTIFY_DESTRUCTION: {
            // The base class goes first, while the record still exists, so a settings message
            // arriving during its work can still be answered.
            const int answer = baseProc(object, message, argument);
            delete record;
            rep->record = nullptr;
            return answer;
        }
        case DE_ID_GET_SETTINGS_INT_VALUE:
            return getInt(object, static_cast<DESettingsIntValueInfo*>(argument));
        case DE_ID_GET_SETTINGS_DOUBLE_VALUE:
            return getDouble(object, static_cast<DESettingsDoubleValueInfo*>(argument));
        case DE_ID_GET_SETTINGS_STRING_VALUE:
            return getString(object, static_cast<DESettingsStringValueInfo*>(argument));
        case DE_ID_CHECK_SETTINGS_BOOL_VALUE:
            return checkBool(object, static_cast<const DEWChar*>(argument));
        case DE_ID_SET_SETTINGS_INT_VALUE: {
            auto* info = static_cast<DESettingsIntValueInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"settings.cpp", __LINE__, u"intData != 0")) return -1;
            return setValue(object, info->key, [&](SettingsRecord& r, int k) { r.ints[k] = info->value; });
        }
        case DE_ID_SET_SETTINGS_DOUBLE_VALUE: {
            auto* info = static_cast<DESettingsDoubleValueInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"settings.cpp", __LINE__, u"doubleData != 0")) return -1;
            return setValue(object, info->key, [&](SettingsRecord& r, int k) { r.doubles[k] = info->value; });
        }
        case DE_ID_SET_SETTINGS_STRING_VALUE: {
            auto* info = static_cast<DESettingsStringValueInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"settings.cpp", __LINE__, u"stringData != 0")) return -1;
            if (DEFailsHere(info->value != nullptr, u"settings.cpp", __LINE__, u"value != 0")) return -1;
            // Copied before setValue erases the old entry, because info->value may be the very
            // pointer that getString returned for this key.
            std::u16string text(info->value);
            return setValue(object, info->key, [&](SettingsRecord& r, int k) { r.strings[k] = std::move(text); });
        }
        case DE_ID_REMOVE_SETTINGS_ENTRY: {
            const auto* key = static_cast<const DEWChar*>(argument);
            if (DEFailsHere(key != nullptr, u"settings.cpp", __LINE__, u"key != 0")) return -1;
            SettingsSlot slot = resolveSettingsPath(object, key, true);
            if (slot.record == nullptr) return 0;
            slot.record->erase(slot.key);
            return 1;
        }
        case DE_ID_IO_SETTINGS: {
            auto* info = static_cast<DEIoSettingsInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"settings.cpp", __LINE__, u"ioSettings!=0")) return -1;
            if (info->path == nullptr) return 0;
            return info->save ? saveSettingsFile(object, info->path) : readSettingsFile(object, info->path);
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (argument == nullptr) return -1;
            return serializeValues(record, static_cast<sDETreeRep*>(argument));
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<const sDETreeRep*>(argument);
            if (element != nullptr && element->text != nullptr) {
                // Text from the file replaces the key's entry and is kept as a string; findInt and
                // findDouble convert it on demand. An element without text goes to the base class
                // instead.
                record->erase(element->elementId);
                record->strings[element->elementId] = element->text;
                return 1;
            }
            break;
        }
        case DE_ID_QUERY_ACCEPT_MEMBER:
            return 1;
        default:
            break;
    }
    return baseProc(object, message, argument);
}

// Exceptions, such as a failed allocation in a string or map, end here as -1, so callers of the
// message procedure see just an answer code.
int settings_proc(sDEObject* object, int message, void* argument) {
    try {
        return dispatch(object, message, argument);
    } catch (...) {
        return -1;
    }
}

// Each segment but the last names a member node, and the last names a key. For "view/grid/size"
// the walk enters view, then grid, and returns grid's record with the id of "size".
SettingsSlot resolveFrom(sDEObject* node, std::u16string_view path, bool create) {
    SettingsSlot none;
    if (node == nullptr) return none;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find(u'/', start);
        const std::u16string segment(path.substr(start, slash == std::u16string_view::npos ? path.npos
                                                                                            : slash - start));
        const int id = segment.empty() ? 0 : DEGetStringIndex(segment.c_str(), create ? 1 : 0);
        // An empty segment has id 0, so an empty path, "/a", "a//b" and "a/" do not resolve.
        if (id < 1) return none;
        if (slash == std::u16string_view::npos) {
            // Only the final node has to be a settings object; nodes passed on the way are not
            // tested for their class.
            SettingsRecord* record = DEIsA(node, DE_ID_SETTINGS) > 0 ? recordOf(node) : nullptr;
            if (record == nullptr) return none;
            return SettingsSlot{record, id};
        }
        sDEObject* member = directMember(node, id);
        if (member == nullptr) {
            if (!create) return none;
            member = DECreateObject(DE_ID_SETTINGS, node, nullptr);
            if (member == nullptr) return none;
            if (DEAssignSpecificID(member, id) <= 0) {
                // Without its id the new node could not be found by a later walk, so it is not
                // left behind in its owner.
                DEDestroyObject(member);
                return none;
            }
            // A new default node keeps the serialize bit it was created with; any other has it
            // cleared so that it can be saved.
            if (!beginsWithDefault(segment)) DESetObjectStateBits(member, DE_STATE_NO_SERIALIZE, 0);
        }
        node = member;
        // After a trailing slash start equals the path's length, which substr allows: it gives an
        // empty segment instead of throwing.
        start = slash + 1;
    }
}

}  // namespace

// Looks for an integer, then for text that reads as one. A double under the key is not converted,
// and value is written only on success.
bool SettingsRecord::findInt(int key, int* value) {
    auto found = ints.find(key);
    if (found != ints.end()) {
        *value = found->second;
        return true;
    }
    auto text = strings.find(key);
    if (text == strings.end()) return false;
    int parsed = 0;
    const DEWChar* end = nullptr;
    if (!readsCompletely(DEParseInt(text->second.c_str(), &end, &parsed), end)) return false;
    // The parsed number takes the place of the text, so later reads skip the parsing. The iterator
    // text must not be used after this, and findString no longer finds the key.
    erase(key);
    ints[key] = parsed;
    *value = parsed;
    return true;
}

bool SettingsRecord::findDouble(int key, double* value) {
    auto found = doubles.find(key);
    if (found != doubles.end()) {
        *value = found->second;
        return true;
    }
    auto text = strings.find(key);
    if (text == strings.end()) return false;
    double parsed = 0;
    const DEWChar* end = nullptr;
    if (!readsCompletely(DEParseDouble(text->second.c_str(), &end, &parsed), end)) return false;
    erase(key);
    doubles[key] = parsed;
    *value = parsed;
    return true;
}

const std::u16string* SettingsRecord::findString(int key) const {
    auto found = strings.find(key);
    return found != strings.end() ? &found->second : nullptr;
}

SettingsSlot resolveSettingsPath(sDEObject* node, const DEWChar* path, bool create) {
    if (path == nullptr) return SettingsSlot{};
    return resolveFrom(node, path, create);
}

SettingsSlot resolveDefaultSettingsPath(sDEObject* node, const DEWChar* path) {
    if (path == nullptr) return SettingsSlot{};
    std::u16string prefixed(kDefaultPrefix);
    // Only the first segment gets the prefix: "view/grid/size" is looked up as
    // "default_view/grid/size". A key without a slash becomes an entry such as "default_size" in
    // the node's own record.
    prefixed += path;
    return resolveFrom(node, prefixed, false);
}

// Must run before a settings object receives messages: baseProc is null until then, and dispatch
// hands on to it whatever it does not answer itself.
bool register_settings() {
    return registerInterfaceClass(DE_ID_SETTINGS, DE_ID_OBJECT, sizeof(SettingsRep), &settings_proc, &baseProc,
                                  u"settings.cpp", __LINE__);
}

}  // namespace de

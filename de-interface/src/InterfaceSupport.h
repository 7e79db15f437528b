// Small helpers shared by the interface classes: value elements and texts.
#ifndef OVXINTERFACE_SRC_INTERFACESUPPORT_H
#define OVXINTERFACE_SRC_INTERFACESUPPORT_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/InterfaceIds.h>

#include <charconv>
#include <string>
#include <vector>

namespace de {

// "%.3f" and "%d" without the locale.
inline std::u16string fixed3Text(double value) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::u16string(buffer, result.ptr);
}
inline std::u16string intText(int value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

// Puts a value element in front of the element's children; false when it
// cannot be made.
inline bool insertValueElement(sDETreeRep* element, int id, const std::u16string& text) {
    sDETreeRep* value = DECreateTreeRep(id, text.c_str());
    if (value == nullptr) return false;
    DEInsertTreeRepChild(element, value);
    return true;
}

// What a class with a plain data part kept in value elements (a page, a
// view) tells the shared messages.
template <class Info>
struct ValueElementsClass {
    Info* (*dataOf)(sDEObject* object);
    int linkedAttribute;  // the input attribute create_links links
    Info initial;         // the data part of a new object
    int (*parse)(sDEObject* object, Info* info, const sDETreeRep* element);
    int (*serialize)(sDEObject* object, Info* info, sDETreeRep* element);
};

// copy_value copies the source's data part, create_links links the input
// attribute, notify_creation sets the initial data part and marks the object
// defined, and the value elements are parsed and serialized by the class's
// functions. True when the message is answered here (with answer); false
// when it goes on to the class's own messages and the base class.
template <class Info>
bool handleValueElements(const ValueElementsClass<Info>& c, sDEObject* object, Info* info, int message,
                         void* argument, int& answer) {
    switch (message) {
        case DE_ID_COPY_VALUE: {
            auto* source = static_cast<sDEObject*>(argument);
            if (DEFailsHere(source != nullptr, u"" __FILE__, __LINE__, u"xobject != 0")) {
                answer = -1;
                return true;
            }
            if (Info* from = c.dataOf(source)) *info = *from;
            return false;
        }
        case DE_ID_CREATE_LINKS:
            DELinkInputAttribute(object, c.linkedAttribute);
            return false;
        case DE_ID_NOTIFY_CREATION:
            *info = c.initial;
            DESetObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED);
            return false;
        case DE_ID_PARSE_VALUE_ELEMENT:
            answer = DEFailsHere(argument != nullptr, u"" __FILE__, __LINE__, u"element != 0")
                         ? -1
                         : c.parse(object, info, static_cast<const sDETreeRep*>(argument));
            return true;
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            answer = argument == nullptr ? -1 : c.serialize(object, info, static_cast<sDETreeRep*>(argument));
            return true;
        default:
            return false;
    }
}

// The messages of a class with one input attribute holding one object:
// the link is made with the others, the attribute is accepted. 1 for the
// accepted attribute, -1 for a missing query, 0 to let the base class
// answer.
inline int oneInputAttribute(sDEObject* object, int message, void* argument, int attributeId, const DEWChar* source) {
    if (message == DE_ID_CREATE_LINKS) {
        DELinkInputAttribute(object, attributeId);
    } else if (message == DE_ID_QUERY_ACCEPT_ATTRIBUTE) {
        auto* query = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
        if (DEFailsHere(query != nullptr, source, __LINE__, u"qaa != 0")) return -1;
        if (query->attributeId == attributeId && query->size == 1) return 1;
    }
    return 0;
}

// The member of owner named name, searched up the owner chain.
inline sDEObject* memberNamed(sDEObject* owner, const DEWChar* name) {
    const int id = DEGetStringIndex(name, 0);
    return owner != nullptr && id > 0 ? DEGetMemberByID(owner, id) : nullptr;
}

// A double setting asked of a settings object; false when not answered 1.
inline bool doubleSetting(sDEObject* settings, const DEWChar* key, double* value) {
    if (settings == nullptr) return false;
    DESettingsDoubleValueInfo info{key, 0};
    if (DEProcessMessage(settings, DE_ID_GET_SETTINGS_DOUBLE_VALUE, &info) != 1) return false;
    *value = info.value;
    return true;
}

// An int setting asked of a settings object; false when not answered 1.
inline bool intSetting(sDEObject* settings, const DEWChar* key, int* value) {
    if (settings == nullptr) return false;
    DESettingsIntValueInfo info{key, 0};
    if (DEProcessMessage(settings, DE_ID_GET_SETTINGS_INT_VALUE, &info) != 1) return false;
    *value = info.value;
    return true;
}

// A stream appending what is written to it to a text.
class TextSink {
public:
    TextSink() = default;
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;

    sDEOutStream* stream() { return &stream_; }
    std::u16string text;

private:
    sDEOutStream stream_{[](void* user, const DEWChar* chars, int count) {
                             if (chars != nullptr && count > 0)
                                 static_cast<std::u16string*>(user)->append(chars, chars + count);
                         },
                         &text};
};

// An enumerator that appends every object it is given to the list.
inline DEObjectEnumerator appendingTo(std::vector<sDEObject*>& list) {
    return DEObjectEnumerator{[](void* user, void* item) {
                                  static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                      static_cast<sDEObject*>(item));
                              },
                              &list};
}

// The members of an object set in set order.
inline std::vector<sDEObject*> setMembers(sDEObjectSet* set) {
    std::vector<sDEObject*> objects;
    const DEObjectEnumerator collect = appendingTo(objects);
    DEGetObjectsInSet(set, &collect);
    return objects;
}

// An object set of the core, freed with its holder.
class ObjectSet {
public:
    ObjectSet() : set_(DECreateObjectSet()) {}
    ~ObjectSet() {
        if (set_ != nullptr) DEDestroyObjectSet(set_);
    }
    ObjectSet(const ObjectSet&) = delete;
    ObjectSet& operator=(const ObjectSet&) = delete;

    sDEObjectSet* get() const { return set_; }
    explicit operator bool() const { return set_ != nullptr; }
    void insert(sDEObject* object) {
        if (object != nullptr) DEInsertObjectInSet(set_, object);
    }
    void remove(sDEObject* object) { DERemoveObjectFromSet(set_, object); }
    bool contains(sDEObject* object) const { return DEIsObjectInSet(set_, object) == 1; }
    // The members in set order.
    std::vector<sDEObject*> members() const { return setMembers(set_); }

private:
    sDEObjectSet* set_;
};

// Hands object to the receiver of a record (created, feedback, suspended,
// existing objects), when there are both.
inline void report(DEObjectEnumerator* receiver, sDEObject* object) {
    if (receiver != nullptr && receiver->callback != nullptr && object != nullptr)
        receiver->callback(receiver->user, object);
}

// Whether object is on itself or lies among its outputs, transitively.
inline bool dependsOn(sDEObject* object, sDEObject* on) {
    if (object == nullptr || on == nullptr) return false;
    if (object == on) return true;
    ObjectSet set;
    if (!set) return false;
    set.insert(on);
    DEExtendSetToOutputs(set.get());
    return set.contains(object);
}

// Writes a warning on the engine console.
inline void consoleWarning(const DEWChar* text) {
    DEConsole console{};
    if (DEGetConsole(&console) <= 0) return;
    if (console.marker != nullptr) console.marker(console.user, DEWarning);
    if (console.write != nullptr) console.write(console.user, text, static_cast<int>(std::char_traits<char16_t>::length(text)));
    if (console.marker != nullptr) console.marker(console.user, DEEnd);
}

// The members of owner of a class (0: every class), in member order.
inline std::vector<sDEObject*> membersOfClass(sDEObject* owner, int classId) {
    std::vector<sDEObject*> members;
    const DEObjectEnumerator enumerator = appendingTo(members);
    DEGetMembersMatchingClass(owner, classId, &enumerator);
    return members;
}

// The objects observer observes with the event (all of its subjects when 0).
inline std::vector<sDEObject*> matchingSubjects(sDEObject* observer, int event) {
    std::vector<sDEObject*> subjects;
    const DEObjectEnumerator enumerator = appendingTo(subjects);
    DEGetMatchingSubjects(observer, event, 0, &enumerator);
    return subjects;
}

// Document sets: one object (or none) sent with a set message.
inline int sendDocumentSet(sDEObject* document, int message, int set, sDEObject* object = nullptr) {
    sDEObject* objects[1] = {object};
    DEDocumentSetInfo info{set, object != nullptr ? 1 : 0, object != nullptr ? objects : nullptr, nullptr};
    return DEProcessMessage(document, message, &info);
}

// The document's selection (set 1) becomes object alone; none when null.
inline void selectAlone(sDEObject* document, sDEObject* object) {
    sendDocumentSet(document, DE_ID_CLEAR_DOCUMENT_SET, 1);
    if (object != nullptr) sendDocumentSet(document, DE_ID_INSERT_IN_DOCUMENT_SET, 1, object);
}

// The object id carried by drag data of the object-id format: the whole
// text is one decimal integer that fits an int (blanks around it allowed).
inline bool objectIdOfDragText(const char* data, int* id) {
    if (data == nullptr) return false;
    const char* begin = data;
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
    const char* end = begin + std::char_traits<char>::length(begin);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) --end;
    int value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc{} || result.ptr != end || begin == end) return false;
    *id = value;
    return true;
}

}  // namespace de

#endif

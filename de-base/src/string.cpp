// The string class: a text owned by the object, saved as it is. An empty
// string is not saved at all.
#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GuardedProc.h"

namespace {

// Keeps one heap-allocated text per object and handles its life, copying, parsing, saving and
// reading. Messages reach handleMessage through guardedRepProc, which is given repOf to find the
// record and baseProc for the base class. Code that writes the text goes through textOf first,
// since the pointer may be null; code that only reads treats null as empty.
DEMessageProc baseProc = nullptr;

struct StringRep {
    std::u16string* text;  // owned; made at creation
};

StringRep* repOf(sDEObject* object) {
    return static_cast<StringRep*>(DEGetRep(object, DE_ID_STRING));
}

// The text, made on first use when creation could not make it.
std::u16string* textOf(StringRep* rep) {
    if (rep->text == nullptr) rep->text = new (std::nothrow) std::u16string();
    return rep->text;
}

// Adds the text as a value element and then lets the base class add its own. With an empty text it
// returns before both steps.
int serializeValueElements(sDEObject* object, StringRep* rep, sDETreeRep* element) {
    if (rep->text == nullptr || rep->text->empty()) return 0;
    de::ElementList elements;
    if (!elements.add(DE_ID_VALUE, *rep->text)) return -1;
    elements.insertInto(element);
    return baseProc(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

int handleMessage(sDEObject* object, StringRep* rep, int message, void* argument) {
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            // The object becomes defined only once it has a text; a failed allocation ends
            // creation with -1.
            if (textOf(rep) == nullptr) return -1;
            de::setDefined(object, true);
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            delete rep->text;
            // Cleared so that a later message finds no dangling pointer; the base class still gets
            // the message afterwards.
            rep->text = nullptr;
            break;
        case DE_ID_COPY_VALUE: {
            StringRep* source = argument != nullptr ? repOf(static_cast<sDEObject*>(argument)) : nullptr;
            // A source without a text copies as an empty string, so the old text does not survive
            // the copy.
            if (source != nullptr && textOf(rep) != nullptr)
                *rep->text = source->text != nullptr ? *source->text : std::u16string();
            break;
        }
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<const sDETreeRep*>(argument);
            if (element != nullptr && element->elementId == DE_ID_VALUE && element->text != nullptr) {
                if (textOf(rep) == nullptr) return -1;
                *rep->text = element->text;
                // Answering 1 claims the element; elements with another id, or without text, go to
                // the base class.
                return 1;
            }
            break;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (argument == nullptr) return -1;
            return serializeValueElements(object, rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE:
            // Refuses every attribute without asking the base class.
            return 0;
        case DE_ID_GET_STRING_VALUE:
            if (argument == nullptr) return -1;
            if (rep->text != nullptr) de::writeText(static_cast<sDEOutStream*>(argument), *rep->text);
            return 0;
        case DE_ID_SET_STRING_VALUE: {
            if (textOf(rep) == nullptr) return -1;
            // A null argument clears the text instead of failing.
            const auto* text = static_cast<const DEWChar*>(argument);
            *rep->text = text != nullptr ? std::u16string(text) : std::u16string();
            return 0;
        }
        default:
            break;
    }
    return baseProc(object, message, argument);
}

int string_proc(sDEObject* object, int message, void* argument) {
    return de::guardedRepProc<StringRep, &repOf, &handleMessage, &baseProc>(object, message, argument);
}

}  // namespace

int de::registerStringClass() {
    return registerBaseClass(DE_ID_STRING, DE_ID_OBJECT, sizeof(StringRep), &string_proc, &baseProc);
}

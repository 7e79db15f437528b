// A value class holding one int word: its copy, its `value` element and its
// get and set messages, written once for bool and int. A kind supplies:
//   kClassId, kGetMessage, kSetMessage;
//   kGetAnswer                       the answer of a get;
//   parse(text, &value)              the element text read (the parser's answer);
//   text(value)                      the element text written;
//   store(word, value)               the set message's answer, word changed or not.
#ifndef OVXBASE_SRC_WORDVALUECLASS_H
#define OVXBASE_SRC_WORDVALUECLASS_H

#include <ovxde/DETreeRep.h>

#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GuardedProc.h"

namespace de {

// Keeps one int as the whole representation of a class and answers the messages about it, while
// Kind supplies the ids, the text form and the rule for storing. registerClass passes dispatch as
// the message procedure together with the place for the base procedure. dispatch looks up the
// object's word and hands parsing, serializing and setting to the helpers; what it does not finish
// goes on to the base procedure. As baseProc is a static member of a template, each Kind has its
// own.
template <class Kind>
class WordValueClass {
public:
    static int registerClass() {
        return registerBaseClass(Kind::kClassId, DE_ID_OBJECT, sizeof(Rep), &guardedProc<&dispatch>,
                                 &baseProc);
    }

private:
    struct Rep {
        int value;
    };

    static inline DEMessageProc baseProc = nullptr;

    static Rep* repOf(sDEObject* object) { return static_cast<Rep*>(DEGetRep(object, Kind::kClassId)); }

    // A failed parse keeps the old word but makes the object undefined. Observers are notified in
    // both cases, and the parser's answer is returned unchanged.
    static int parseValueElement(sDEObject* object, Rep* rep, const sDETreeRep* element) {
        int value = 0;
        const int answer = Kind::parse(element->text, &value);
        if (answer > 0) rep->value = value;
        setDefined(object, answer > 0);
        notifyValueChanged(object);
        return answer;
    }

    static int serializeValueElements(sDEObject* object, Rep* rep, sDETreeRep* element) {
        // An undefined object gets no value element, yet the base procedure still runs for it.
        if (isDefined(object)) {
            ElementList elements;
            if (!elements.add(DE_ID_VALUE, Kind::text(rep->value))) return -1;
            elements.insertInto(element);
        }
        return baseProc(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
    }

    // The word is compared before and after the store because Kind may leave it as it was:
    // observers hear only of a real change, while the caller gets Kind's answer either way.
    static int setValue(sDEObject* object, Rep* rep, int value) {
        const int before = rep->value;
        const int answer = Kind::store(rep->value, value);
        if (rep->value != before) notifyValueChanged(object);
        return answer;
    }

    static int dispatch(sDEObject* object, int message, void* argument) {
        Rep* rep = object != nullptr ? repOf(object) : nullptr;
        if (rep == nullptr) return baseProc(object, message, argument);
        switch (message) {
            case DE_ID_COPY_VALUE: {
                Rep* source = argument != nullptr ? repOf(static_cast<sDEObject*>(argument)) : nullptr;
                if (source != nullptr) rep->value = source->value;
                break;
            }
            case DE_ID_PARSE_VALUE_ELEMENT: {
                auto* element = static_cast<const sDETreeRep*>(argument);
                // An element with another id, or one without text, is left to the base procedure.
                if (element != nullptr && element->elementId == DE_ID_VALUE && element->text != nullptr)
                    return parseValueElement(object, rep, element);
                break;
            }
            case DE_ID_SERIALIZE_VALUE_ELEMENTS:
                if (argument == nullptr) return -1;
                return serializeValueElements(object, rep, static_cast<sDETreeRep*>(argument));
            case Kind::kGetMessage:
                if (argument == nullptr) return -1;
                *static_cast<int*>(argument) = rep->value;
                return Kind::kGetAnswer;
            case Kind::kSetMessage:
                if (argument == nullptr) return -1;
                return setValue(object, rep, *static_cast<int*>(argument));
            default:
                break;
        }
        return baseProc(object, message, argument);
    }
};

}  // namespace de

#endif

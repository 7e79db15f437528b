// The bool class: one boolean word, saved as "true" or "false".
#include <ovxde/DEValueText.h>

#include "BaseClasses.h"
#include "BaseSupport.h"

namespace {

DEMessageProc baseProc = nullptr;

struct BoolRep {
    int value;  // 0 false, other true
};

BoolRep* repOf(sDEObject* object) {
    return static_cast<BoolRep*>(DEGetRep(object, DE_ID_BOOL));
}

int parseValueElement(sDEObject* object, BoolRep* rep, const sDETreeRep* element) {
    int value = 0;
    int answer = DEParseBool(element->text, nullptr, &value);
    if (answer > 0) rep->value = value;
    de::setDefined(object, answer > 0);
    de::notifyValueChanged(object);
    return answer;
}

int serializeValueElements(sDEObject* object, BoolRep* rep, sDETreeRep* element) {
    if (de::isDefined(object)) {
        de::ElementList elements;
        if (!elements.add(DE_ID_VALUE, rep->value != 0 ? u"true" : u"false")) return -1;
        elements.insertInto(element);
    }
    return baseProc(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

int setValue(sDEObject* object, BoolRep* rep, int value) {
    int word = value != 0 ? 1 : 0;
    if (word != (rep->value != 0 ? 1 : 0)) {
        rep->value = word;
        de::notifyValueChanged(object);
    }
    return 0;
}

int bool_proc(sDEObject* object, int message, void* argument) {
    BoolRep* rep = object != nullptr ? repOf(object) : nullptr;
    if (rep == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_COPY_VALUE: {
            BoolRep* source = argument != nullptr ? repOf(static_cast<sDEObject*>(argument)) : nullptr;
            if (source != nullptr) rep->value = source->value;
            break;
        }
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<const sDETreeRep*>(argument);
            if (element != nullptr && element->elementId == DE_ID_VALUE && element->text != nullptr)
                return parseValueElement(object, rep, element);
            break;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (argument == nullptr) return -1;
            return serializeValueElements(object, rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_GET_BOOL_VALUE:
            if (argument == nullptr) return -1;
            *static_cast<int*>(argument) = rep->value;
            return 0;
        case DE_ID_SET_BOOL_VALUE:
            if (argument == nullptr) return -1;
            return setValue(object, rep, *static_cast<int*>(argument));
        default:
            break;
    }
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerBoolClass() {
    return registerBaseClass(DE_ID_BOOL, DE_ID_OBJECT, sizeof(BoolRep), &bool_proc, &baseProc);
}

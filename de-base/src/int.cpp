// The int class (and layer, registered with the same procedure): one 32-bit
// integer, saved in decimals.
#include <ovxde/DEValueText.h>

#include "BaseClasses.h"
#include "BaseSupport.h"

namespace {

DEMessageProc baseProc = nullptr;

struct IntRep {
    int value;
};

IntRep* repOf(sDEObject* object) {
    return static_cast<IntRep*>(DEGetRep(object, DE_ID_INT));
}

int parseValueElement(sDEObject* object, IntRep* rep, const sDETreeRep* element) {
    int value = 0;
    int answer = DEParseInt(element->text, nullptr, &value);
    if (answer > 0) rep->value = value;
    de::setDefined(object, answer > 0);
    de::notifyValueChanged(object);
    return answer;
}

int serializeValueElements(sDEObject* object, IntRep* rep, sDETreeRep* element) {
    if (de::isDefined(object)) {
        de::ElementList elements;
        if (!elements.add(DE_ID_VALUE, de::decimalText(rep->value))) return -1;
        elements.insertInto(element);
    }
    return baseProc(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

int setValue(sDEObject* object, IntRep* rep, int value) {
    if (value == rep->value) return 0;
    rep->value = value;
    de::notifyValueChanged(object);
    return 1;
}

int int_proc(sDEObject* object, int message, void* argument) {
    IntRep* rep = object != nullptr ? repOf(object) : nullptr;
    if (rep == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_COPY_VALUE: {
            IntRep* source = argument != nullptr ? repOf(static_cast<sDEObject*>(argument)) : nullptr;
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
        case DE_ID_GET_INT_VALUE:
            if (argument == nullptr) return -1;
            *static_cast<int*>(argument) = rep->value;
            return 1;
        case DE_ID_SET_INT_VALUE:
            if (argument == nullptr) return -1;
            return setValue(object, rep, *static_cast<int*>(argument));
        default:
            break;
    }
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerIntClass() {
    return registerBaseClass(DE_ID_INT, DE_ID_OBJECT, sizeof(IntRep), &int_proc, &baseProc);
}

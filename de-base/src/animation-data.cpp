// The animation_data class: the animation settings of an animated object.
#include <ovxbase/DEAnimationData.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>

#include <charconv>
#include <cstring>
#include <string>

#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GuardedProc.h"

namespace de {

namespace {

// Holds a DEAnimationDataInfo as the representation of each animation_data object and moves it
// between messages, text elements and callers' records. registerAnimationDataClass comes first,
// since it supplies the address of baseProc, to which the message procedure forwards. Parsing
// changes one field per element and then updates the defined bit; serializing writes the fields
// back only while that bit is set. The get and set messages copy the whole record at once.
DEMessageProc baseProc = nullptr;

// Indexed by speedUnit, so the order here fixes which number each unit name stands for, both in
// parsing and in serializing.
const char16_t* const kUnitNames[DE_ANIMATION_SPEED_UNIT_COUNT] = {u"cm/s", u"rpm"};

DEAnimationDataInfo* rep(sDEObject* object) {
    return static_cast<DEAnimationDataInfo*>(DEGetRep(object, DE_ID_ANIMATION_DATA));
}

void setDefinedAndNotify(sDEObject* object, bool defined) {
    DESetObjectStateBits(object, DE_STATE_DEFINED, defined ? DE_STATE_DEFINED : 0);
    DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
}

// "%.8f" without the locale.
std::u16string fixed8(double value) {
    // The longest finite double has 309 digits before the point; with a sign, the point and 8
    // decimals that makes 319 characters, so 400 are enough.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8);
    if (result.ec != std::errc()) return u"0.00000000";
    return std::u16string(buffer, result.ptr);
}

int insertElement(sDETreeRep* element, int id, const std::u16string& text) {
    sDETreeRep* node = DECreateTreeRep(id, text.c_str());
    if (node == nullptr) return -1;
    DEInsertTreeRepChild(element, node);
    return 0;
}

// Answers 1 for an element handled here, even when its text could not be read; elements of other
// kinds get the base procedure's answer. Missing text is treated as empty text.
int parseValueElement(sDEObject* object, DEAnimationDataInfo* data, const sDETreeRep* element) {
    const DEWChar* text = element->text != nullptr ? element->text : u"";
    switch (element->elementId) {
        case DE_ID_STATE:
            // The root's state element has the same name: other words are its.
            if (DEParseWord(text, nullptr, u"animated") == 1) {
                data->animated = true;
            } else if (DEParseWord(text, nullptr, u"not_animated") == 1) {
                data->animated = false;
            } else {
                return baseProc(object, DE_ID_PARSE_VALUE_ELEMENT, const_cast<sDETreeRep*>(element));
            }
            break;
        case DE_ID_SPEED: {
            double speed = 0.0;
            // Unreadable text sets the speed to 0 and the object still becomes defined.
            data->speed = DEParseDouble(text, nullptr, &speed) == 1 ? speed : 0.0;
            break;
        }
        case DE_ID_REVERSE:
            // Any word other than "yes" counts as no.
            data->reverse = DEParseWord(text, nullptr, u"yes") == 1;
            break;
        case DE_ID_SPEED_UNIT:
            for (int unit = 0; unit < DE_ANIMATION_SPEED_UNIT_COUNT; ++unit) {
                if (DEParseWord(text, nullptr, kUnitNames[unit]) == 1) {
                    data->speedUnit = unit;
                    setDefinedAndNotify(object, true);
                    return 1;
                }
            }
            // An unknown unit name keeps the previous speedUnit but marks the object undefined.
            setDefinedAndNotify(object, false);
            return 1;
        default:
            return baseProc(object, DE_ID_PARSE_VALUE_ELEMENT, const_cast<sDETreeRep*>(element));
    }
    setDefinedAndNotify(object, true);
    return 1;
}

int serializeValueElements(sDEObject* object, const DEAnimationDataInfo* data, sDETreeRep* element) {
    if (DEGetObjectStateBits(object, DE_STATE_DEFINED) > 0) {
        // The set message stores speedUnit without a range check, so it is checked here, before it
        // serves as an index into kUnitNames.
        if (DEFailsHere(
                data->speedUnit >= 0 && data->speedUnit < DE_ANIMATION_SPEED_UNIT_COUNT,
                u"animation-data.cpp", __LINE__,
                u"rep->animationSpeedUnit>=0 && rep->animationSpeedUnit<DE_ANIMATION_SPEED_UNIT_COUNT"))
            return -1;
        if (insertElement(element, DE_ID_REVERSE, data->reverse ? u"yes" : u"no") < 0 ||
            insertElement(element, DE_ID_SPEED_UNIT, kUnitNames[data->speedUnit]) < 0 ||
            insertElement(element, DE_ID_SPEED, fixed8(data->speed)) < 0 ||
            insertElement(element, DE_ID_STATE, data->animated ? u"animated" : u"not_animated") < 0)
            return -1;
    }
    return baseProc(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

int animation_data_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    DEAnimationDataInfo* data = rep(object);
    if (data == nullptr) return -1;
    switch (message) {
        // A new object starts with a cleared record, restart switched on, and is defined from the
        // beginning without any element having been parsed.
        case DE_ID_NOTIFY_CREATION:
            *data = DEAnimationDataInfo{};
            data->restart = true;
            DESetObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED);
            return baseProc(object, message, argument);
        case DE_ID_COPY_VALUE: {
            auto* source = static_cast<sDEObject*>(argument);
            if (source == nullptr) return -1;
            // A source without this representation leaves the record as it is; the base procedure
            // runs in both cases.
            if (DEAnimationDataInfo* from = rep(source)) *data = *from;
            return baseProc(object, message, argument);
        }
        case DE_ID_PARSE_VALUE_ELEMENT:
            return argument ? parseValueElement(object, data, static_cast<const sDETreeRep*>(argument)) : -1;
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            return argument ? serializeValueElements(object, data, static_cast<sDETreeRep*>(argument)) : -1;
        case DE_ID_GET_ANIMATION_DATA:
            if (argument == nullptr) return -1;
            *static_cast<DEAnimationDataInfo*>(argument) = *data;
            return 1;
        // Replaces every field, so a caller that wants to change one should get the record first.
        // Neither the defined bit nor the observers are touched here.
        case DE_ID_SET_ANIMATION_DATA:
            if (argument == nullptr) return -1;
            *data = *static_cast<const DEAnimationDataInfo*>(argument);
            return 1;
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

int registerAnimationDataClass() {
    return registerBaseClass(DE_ID_ANIMATION_DATA, DE_ID_OBJECT, sizeof(DEAnimationDataInfo),
                             &guardedProc<&animation_data_proc>, &baseProc);
}

}  // namespace de

// The real class: a kernel real with its units (angle, powers of length and
// time) and its value state (exist, infinite, undefined).
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxbase/NumberText.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEValueText.h>

#include <cmath>

#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GuardedProc.h"

namespace {

// Passed by address to registerBaseClass and also a template argument of guardedRepProc, so both
// use this one variable.
DEMessageProc baseProc = nullptr;

// Degrees per radian: a value in radians is saved in degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

// Angle and length or time exclude each other: the code that sets units here clears length and
// time when the angle is not zero. Code that writes these fields directly has to keep that rule.
struct RealRep {
    // Owned by the object: created on the creation message and destroyed on the destruction
    // message. It is null when creation failed, and handleMessage then leaves nearly everything to
    // the base procedure.
    sMKReal* handle;
    int angleDimension;   // 0 none, 1 degrees, 2 radians
    int lengthDimension;  // power of centimetres
    int timeDimension;    // power of seconds
    int state;            // MK_STATE_EXIST, _INFINITE or _UNDEFINED
};

// Indexed by the state value for both reading and writing, so the order must follow the MK_STATE_
// constants.
const DEWChar* const kStateWords[MK_STATE_COUNT] = {u"exist", u"infinite", u"undefined"};

RealRep* repOf(sDEObject* object) {
    return static_cast<RealRep*>(DEGetRep(object, DE_ID_REAL));
}

// Also true for empty text, so a state word that ends the string is accepted.
bool onlyBlanks(const DEWChar* text) {
    for (; *text != 0; ++text)
        if (*text != u' ' && *text != u'\t' && *text != u'\n' && *text != u'\r') return false;
    return true;
}

// The real's own state word ("exist", "infinite", "undefined") alone in the
// text; -1 when the text is something else.
int stateWord(const DEWChar* text) {
    for (int state = 0; state < MK_STATE_COUNT; ++state) {
        const DEWChar* end = nullptr;
        // The rest after the word has to be blank: "infinite" followed by a space is a state, but
        // "infinite" followed by another word gives -1 and is left to the root class.
        if (DEParseWord(text, &end, kStateWords[state]) == 1 && end != nullptr && onlyBlanks(end))
            return state;
    }
    return -1;
}

// Setting an angle drops the powers of length and time. Angle 0 leaves them as they are.
void setAngle(RealRep* rep, int angle) {
    rep->angleDimension = angle;
    if (angle != 0) rep->lengthDimension = rep->timeDimension = 0;
}

// Unreadable or missing text leaves the dimensions unchanged, but observers are still notified and
// the element counts as handled.
int parseDimension(sDEObject* object, RealRep* rep, const sDETreeRep* element) {
    int value = 0;
    if (element->text != nullptr && DEParseInt(element->text, nullptr, &value) > 0) {
        if (element->elementId == DE_ID_ANGLE_DIMENSION) {
            // Saved values are in degrees, so any positive number means degrees: a text of "2"
            // gives 1, not radians. A negative number changes nothing.
            if (value > 0)
                setAngle(rep, 1);
            else if (value == 0)
                rep->angleDimension = 0;
        } else {
            (element->elementId == DE_ID_LENGTH_DIMENSION ? rep->lengthDimension : rep->timeDimension) =
                value;
            // The later element wins: with angle 1 set, a length of 2 leaves angle 0 and length 2.
            // A zero power does not touch the angle.
            if (value != 0) rep->angleDimension = 0;
        }
    }
    de::notifyValueChanged(object);
    return 1;
}

int parseValueElement(sDEObject* object, RealRep* rep, const sDETreeRep* element) {
    switch (element->elementId) {
        case DE_ID_VALUE: {
            auto parse = OVX_MK(MKParseReal);
            if (parse == nullptr) return -1;
            int answer = parse(rep->handle, element->text != nullptr ? element->text : u"", nullptr);
            // The parse result decides whether the object is defined. Observers are notified after
            // a failure too, because the defined state may have changed.
            de::setDefined(object, answer >= 0);
            de::notifyValueChanged(object);
            return answer >= 0 ? 1 : 0;
        }
        case DE_ID_STATE: {
            // The root class's state bits share the element name; texts that
            // are not a real state word are the root's.
            int state = element->text != nullptr ? stateWord(element->text) : -1;
            // A text that is no state word leaves the state of the real untouched and goes on to
            // the base procedure as the root's own element.
            if (state < 0)
                return baseProc(object, DE_ID_PARSE_VALUE_ELEMENT, const_cast<sDETreeRep*>(element));
            rep->state = state;
            de::notifyValueChanged(object);
            return 1;
        }
        case DE_ID_ANGLE_DIMENSION:
        case DE_ID_LENGTH_DIMENSION:
        case DE_ID_TIME_DIMENSION:
            return parseDimension(object, rep, element);
        default:
            return baseProc(object, DE_ID_PARSE_VALUE_ELEMENT, const_cast<sDETreeRep*>(element));
    }
}

// The kernel text of the value; a value in radians is written in degrees.
bool valueText(const RealRep* rep, std::u16string& text) {
    auto serialize = OVX_MK(MKSerializeReal);
    if (serialize == nullptr) return false;
    de::TextStream out;
    if (rep->angleDimension != 2) {
        if (serialize(rep->handle, out.sink()) < 0) return false;
    } else {
        // The conversion uses a temporary real, so saving does not change the stored value. For
        // example, 1.5707963 radians times 57.2957795 is written as about 90.
        auto create = OVX_MK(MKCreateReal);
        auto destroy = OVX_MK(MKDestroyReal);
        auto get = OVX_MK(MKGetRealDoubleValue);
        auto set = OVX_MK(MKSetRealDoubleValue);
        double radians = 0;
        if (get(rep->handle, &radians) < 0) return false;
        sMKReal* degrees = create();
        if (degrees == nullptr) return false;
        int answer = set(radians * kDegreesPerRadian, degrees);
        if (answer >= 0) answer = serialize(degrees, out.sink());
        // Released before the answer is tested, so a failed set or serialize does not leak the
        // temporary real.
        destroy(degrees);
        if (answer < 0) return false;
    }
    text = out.text;
    return true;
}

// An undefined real writes none of its own elements and leaves the rest to the base procedure.
int serializeValueElements(sDEObject* object, RealRep* rep, sDETreeRep* element) {
    if (de::isDefined(object)) {
        // The elements are collected first and inserted only when all of them were made, so an
        // error returns -1 without adding some of them to the tree.
        de::ElementList elements;
        bool made = true;
        if (rep->lengthDimension != 0)
            made = made && elements.add(DE_ID_LENGTH_DIMENSION, de::decimalText(rep->lengthDimension));
        if (rep->timeDimension != 0)
            made = made && elements.add(DE_ID_TIME_DIMENSION, de::decimalText(rep->timeDimension));
        // Radians are written as 1 as well, because valueText converts the number to degrees. A
        // value in radians therefore comes back in degrees after saving and loading.
        if (rep->angleDimension == 1 || rep->angleDimension == 2)
            made = made && elements.add(DE_ID_ANGLE_DIMENSION, u"1");
        // The state "exist" is not written. It is index 0, which is also what a newly created real
        // starts with, so loading without the element gives the same state.
        if (rep->state == MK_STATE_INFINITE || rep->state == MK_STATE_UNDEFINED)
            made = made && elements.add(DE_ID_STATE, kStateWords[rep->state]);
        std::u16string value;
        if (!made || !valueText(rep, value) || !elements.add(DE_ID_VALUE, value)) return -1;
        elements.insertInto(element);
    }
    return baseProc(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

// Forwards a message to the controlling relation; 0 without one.
int forwardToRelation(sDEObject* object, int message, void* argument) {
    sDEObject* relation = DEGetControllingRelation(object);
    return relation != nullptr ? DEProcessMessage(relation, message, argument) : 0;
}

// Length 1 and time -2 give " cm/s^2", and length 2 with time 1 gives " cm^2.s". An angle ends the
// text at once, as it excludes the other units.
void appendUnitsText(std::u16string& text, const RealRep* rep) {
    if (rep->angleDimension == 1) {
        text += u"\u00B0";
        return;
    }
    if (rep->angleDimension == 2) {
        text += u" rad";
        return;
    }
    int length = rep->lengthDimension;
    int time = rep->timeDimension;
    if (length != 0) {
        text += u" cm";
        if (length != 1) text += u"^" + de::decimalText(length);
    }
    if (time != 0) {
        // Without a length there is nothing to divide, so the sign stays in the exponent: time -1
        // alone gives " s^-1".
        if (length == 0) {
            text += u" ";
        } else if (time < 0) {
            text += u"/";
            time = -time;
        } else {
            text += u".";
        }
        text += u"s";
        if (time != 1) text += u"^" + de::decimalText(time);
    }
}

// The rich text of the facet "x": the number with its units, or the text of
// an infinite or undefined value.
int writeValueFacet(sDEObject* object, RealRep* rep, DEGetTextFacetInfo* info) {
    std::u16string text;
    if (rep->state == MK_STATE_EXIST) {
        auto get = OVX_MK(MKGetRealDoubleValue);
        double value = 0;
        if (get == nullptr || get(rep->handle, &value) < 0) return 0;
        text = u"<rxmex>";
        sDEObject* relation = DEGetControllingRelation(object);
        // The number becomes an editable anchor only if the controlling relation answers exactly 1
        // for this facet. A real without a relation is written as plain text.
        bool anchor = relation != nullptr && DEProcessMessage(relation, DE_ID_CAN_EDIT_TEXT_FACET,
                                                              const_cast<DEWChar*>(info->facet)) == 1;
        if (anchor) text += u"<zkanchor index=0 facet=" + std::u16string(info->facet) + u" edit=1>";
        int exact[4] = {0, 0, 0, 0};
        auto approximate = OVX_MK(MKGetRealApproximation);
        // The exact form needs the caller's permission, a successful approximation and a nonzero
        // last entry. Otherwise the decimal form is written, with the requested precision and the
        // separator of the object.
        if (info->allowApproximation && approximate != nullptr && approximate(value, exact) > 0 &&
            exact[3] != 0)
            de::appendExactValueText(text, exact, false, true, 0, 0);
        else
            de::appendDecimalValueText(text, value, info->precision, false, true,
                                       de::getDecimalSeparator(object), 0, 0);
        // Closed before the units are added, so the editable part covers the number alone.
        if (anchor) text += u"</zkanchor>";
        appendUnitsText(text, rep);
        text += u"</rxmex>";
        de::writeText(info->out, text);
        std::u16string name;
        de::appendInputVarNameText(name, object);
        de::writeText(info->out, name);
        return 1;
    }
    text = u"<rxmnor>";
    bool infinite = rep->state == MK_STATE_INFINITE;
    std::u16string word;
    bool found = de::appendStringValue(
        object, infinite ? u"real_state_infinite_string" : u"real_state_undefined_string", word);
    // Only the undefined state has a built-in word for a missing string.
    if (!found && !infinite) word = u"undefined_real";
    de::appendMarkupEscapedText(text, word);
    text += u"</rxmnor>";
    de::writeText(info->out, text);
    return 1;
}

int getTextFacet(sDEObject* object, RealRep* rep, DEGetTextFacetInfo* info) {
    std::u16string facet = info->facet != nullptr ? info->facet : u"";
    if (facet == u"type") {
        sDEObject* relation = DEGetControllingRelation(object);
        // The controlling relation answers first, with the same info structure. Only when it gives
        // no positive answer is the class name written, so the text is not written twice.
        if (relation != nullptr && DEProcessMessage(relation, DE_ID_GET_TEXT_FACET, info) > 0) return 1;
        const DEWChar* name = DEGetString(DEGetClass(object));
        de::writeText(info->out, name != nullptr ? name : u"");
        return 1;
    }
    if (facet == u"x") return writeValueFacet(object, rep, info);
    return baseProc(object, DE_ID_GET_TEXT_FACET, info);
}

// Copies the number into the real the caller supplied, which is how real_facet_of_object fills its
// output. Units and state are set only after the copy succeeded. An unknown facet gives 0 and a
// failure gives -1.
int getRealFacet(RealRep* rep, DEGetRealFacetInfo* info) {
    if (info->facet == nullptr || std::u16string(info->facet) != u"x") return 0;
    auto copy = OVX_MK(MKCopyReal);
    if (copy == nullptr || info->value == nullptr || copy(rep->handle, info->value) < 0) return -1;
    info->angleDimension = rep->angleDimension;
    info->lengthDimension = rep->lengthDimension;
    info->timeDimension = rep->timeDimension;
    info->state = rep->state;
    return 1;
}

// Works in two stages: creation and destruction come first because they manage the handle, and the
// remaining messages run only once the handle is known to exist.
int handleMessage(sDEObject* object, RealRep* rep, int message, void* argument) {
    switch (message) {
        case DE_ID_NOTIFY_CREATION: {
            auto create = OVX_MK(MKCreateReal);
            *rep = RealRep{};
            rep->handle = create != nullptr ? create() : nullptr;
            // Returns before the base procedure sees the creation message, so a real without a
            // kernel number reports failure.
            if (rep->handle == nullptr) return -1;
            break;
        }
        case DE_ID_NOTIFY_DESTRUCTION: {
            auto destroy = OVX_MK(MKDestroyReal);
            if (rep->handle != nullptr && destroy != nullptr) destroy(rep->handle);
            // Cleared so that a message arriving during the base destruction takes the path
            // without a handle and does not use the destroyed number.
            rep->handle = nullptr;
            break;
        }
        default:
            break;
    }
    if (message == DE_ID_NOTIFY_CREATION || message == DE_ID_NOTIFY_DESTRUCTION)
        return baseProc(object, message, argument);
    // From here on the handle is not null, and the cases below use it without testing it again.
    if (rep->handle == nullptr)
        return message == DE_ID_GET_MK_HANDLE ? -1 : baseProc(object, message, argument);

    switch (message) {
        case DE_ID_COPY_VALUE: {
            RealRep* source = argument != nullptr ? repOf(static_cast<sDEObject*>(argument)) : nullptr;
            if (source != nullptr && source->handle != nullptr) {
                rep->angleDimension = source->angleDimension;
                rep->lengthDimension = source->lengthDimension;
                rep->timeDimension = source->timeDimension;
                rep->state = source->state;
                auto copy = OVX_MK(MKCopyReal);
                // The number is copied into the existing handle. Sharing the pointer would make
                // both objects destroy the same kernel real.
                if (copy != nullptr) copy(source->handle, rep->handle);
            }
            break;
        }
        case DE_ID_PARSE_VALUE_ELEMENT:
            if (argument == nullptr) return -1;
            return parseValueElement(object, rep, static_cast<const sDETreeRep*>(argument));
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (argument == nullptr) return -1;
            return serializeValueElements(object, rep, static_cast<sDETreeRep*>(argument));
        // The caller gets the handle itself, not a copy. It stays owned by this object and must
        // not be destroyed by the caller; writing through it changes the value without any
        // notification.
        case DE_ID_GET_MK_HANDLE:
            if (argument == nullptr) return -1;
            *static_cast<void**>(argument) = rep->handle;
            return 1;
        case DE_ID_GET_REAL_DOUBLE_VALUE: {
            auto get = OVX_MK(MKGetRealDoubleValue);
            if (argument == nullptr || get == nullptr) return -1;
            return get(rep->handle, static_cast<double*>(argument)) >= 0 ? 1 : -1;
        }
        case DE_ID_SET_REAL_DOUBLE_VALUE: {
            auto set = OVX_MK(MKSetRealDoubleValue);
            if (argument == nullptr || set == nullptr) return -1;
            // Passes on the kernel's own answer. Like the state and units setters below, it
            // neither marks the object defined nor notifies observers, so the sender has to do
            // that.
            return set(*static_cast<double*>(argument), rep->handle);
        }
        case DE_ID_GET_REAL_STATE_VALUE:
            if (argument == nullptr) return -1;
            *static_cast<int*>(argument) = rep->state;
            return 1;
        case DE_ID_SET_REAL_STATE_VALUE: {
            if (argument == nullptr) return -1;
            int* state = static_cast<int*>(argument);
            // Valid states are 0 to MK_STATE_COUNT - 1, which keeps the state usable as an index
            // into kStateWords. A rejected value leaves the old state in place.
            if (DEFailsHere((*state >= 0) && (*state < MK_STATE_COUNT), u"real.cpp", __LINE__,
                            u"(*state>=0) && (*state<MK_STATE_COUNT)"))
                return -1;
            rep->state = *state;
            return 1;
        }
        case DE_ID_GET_REAL_UNITS_VALUE: {
            if (argument == nullptr) return -1;
            auto* units = static_cast<DERealUnitsValueInfo*>(argument);
            *units = DERealUnitsValueInfo{rep->angleDimension, rep->lengthDimension, rep->timeDimension};
            return 1;
        }
        case DE_ID_SET_REAL_UNITS_VALUE: {
            if (argument == nullptr) return -1;
            auto* units = static_cast<const DERealUnitsValueInfo*>(argument);
            rep->angleDimension = units->angleDimension;
            rep->lengthDimension = units->lengthDimension;
            rep->timeDimension = units->timeDimension;
            // The angle wins over the other units: angle 2 with length 3 is stored as angle 2,
            // length 0 and time 0.
            if (rep->angleDimension != 0) rep->lengthDimension = rep->timeDimension = 0;
            return 1;
        }
        case DE_ID_GET_REAL_FACET:
            if (argument == nullptr) return -1;
            return getRealFacet(rep, static_cast<DEGetRealFacetInfo*>(argument));
        // The real does not know how it was computed, so these questions go to its controlling
        // relation. For an output of real_facet_of_object the first one ends in doesBelongTo
        // there.
        case DE_ID_DOES_BELONG_TO:
        case DE_ID_SET_TEXT_FACET:
            return forwardToRelation(object, message, argument);
        case DE_ID_GET_TEXT_FACET:
            if (argument == nullptr) return -1;
            return getTextFacet(object, rep, static_cast<DEGetTextFacetInfo*>(argument));
        default:
            break;
    }
    // A copied value also ends here, so the base procedure sees the copy message after the number,
    // units and state were taken over.
    return baseProc(object, message, argument);
}

// handleMessage uses the data part without a null check and counts on guardedRepProc to call it
// only with one.
int real_proc(sDEObject* object, int message, void* argument) {
    return de::guardedRepProc<RealRep, &repOf, &handleMessage, &baseProc>(object, message, argument);
}

}  // namespace

int de::registerRealClass() {
    return registerBaseClass(DE_ID_REAL, DE_ID_OBJECT, sizeof(RealRep), &real_proc, &baseProc);
}

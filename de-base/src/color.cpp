// The color class: red, green, blue and alpha bytes, saved as "#RRGGBB".
#include <ovxbase/DEValues.h>

#include <cstring>

#include "BaseClasses.h"
#include "BaseSupport.h"

namespace {

// Stores a colour as four bytes in the object and translates between those bytes, a value record
// and hexadecimal text. color_proc looks up the bytes and dispatches: a case that returns has
// answered the message itself, while one that breaks goes on to baseProc, which registration sets.
// The text form has no alpha, so saving and parsing a half-transparent colour makes it opaque.
DEMessageProc baseProc = nullptr;

struct ColorRep {
    unsigned char bytes[4];  // red, green, blue, alpha
};

ColorRep* repOf(sDEObject* object) {
    return static_cast<ColorRep*>(DEGetRep(object, DE_ID_COLOR));
}

int hexDigit(DEWChar c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Two characters read as hexadecimal digits up to the first other character.
unsigned char hexByte(const DEWChar* pair) {
    // "C8" gives 12 * 16 + 8 = 200, "5G" stops at 5 and "G5" gives 0. Two digits reach 255 at
    // most, so the cast loses nothing.
    int value = 0;
    for (int i = 0; i < 2; ++i) {
        int digit = hexDigit(pair[i]);
        if (digit < 0) break;
        value = value * 16 + digit;
    }
    return static_cast<unsigned char>(value);
}

// A text of the wrong length makes the object undefined and keeps the old bytes; seven characters
// without a leading "#" change nothing at all. Bad digits are no error: "#12345G" is accepted with
// blue 5.
int parseValueElement(sDEObject* object, ColorRep* rep, const DEWChar* text) {
    size_t length = std::char_traits<DEWChar>::length(text);
    if (length != 7) {
        de::setDefined(object, false);
        de::notifyValueChanged(object);
        return 0;
    }
    if (text[0] != u'#') return 0;
    rep->bytes[0] = hexByte(text + 1);
    rep->bytes[1] = hexByte(text + 3);
    rep->bytes[2] = hexByte(text + 5);
    rep->bytes[3] = 255;
    de::setDefined(object, true);
    de::notifyValueChanged(object);
    return 1;
}

std::u16string colorText(const ColorRep* rep) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string text = u"#";
    // The loop ends before alpha. The high half of a byte comes first: 200 gives 12, "C", then 8,
    // "8".
    for (int i = 0; i < 3; ++i) {
        text.push_back(kDigits[rep->bytes[i] >> 4]);
        text.push_back(kDigits[rep->bytes[i] & 15]);
    }
    return text;
}

int serializeValueElements(sDEObject* object, ColorRep* rep, sDETreeRep* element) {
    // An undefined colour writes no value element, but the base class is called in both cases.
    if (de::isDefined(object)) {
        de::ElementList elements;
        if (!elements.add(DE_ID_VALUE, colorText(rep))) return -1;
        elements.insertInto(element);
    }
    return baseProc(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

int setValue(sDEObject* object, ColorRep* rep, const DEColorValueInfo* info) {
    const unsigned char bytes[4] = {info->red, info->green, info->blue, info->alpha};
    // Setting the colour it already has must not wake the observers; the answer is 0 either way.
    if (std::memcmp(bytes, rep->bytes, 4) == 0) return 0;
    std::memcpy(rep->bytes, bytes, 4);
    de::notifyValueChanged(object);
    return 0;
}

int color_proc(sDEObject* object, int message, void* argument) {
    // A null object and an object without colour data take the same way out, so the cases below
    // can rely on rep.
    ColorRep* rep = object != nullptr ? repOf(object) : nullptr;
    if (rep == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            std::memset(rep->bytes, 0, 4);
            break;
        case DE_ID_COPY_VALUE: {
            // Without a usable source the bytes stay as they are, and the base class still gets
            // the message.
            ColorRep* source = argument != nullptr ? repOf(static_cast<sDEObject*>(argument)) : nullptr;
            if (source != nullptr) std::memcpy(rep->bytes, source->bytes, 4);
            break;
        }
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<const sDETreeRep*>(argument);
            // Other elements, and a value element without text, are left to the base class.
            if (element != nullptr && element->elementId == DE_ID_VALUE && element->text != nullptr)
                return parseValueElement(object, rep, element->text);
            break;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (argument == nullptr) return -1;
            return serializeValueElements(object, rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_GET_COLOR_VALUE: {
            if (argument == nullptr) return -1;
            auto* info = static_cast<DEColorValueInfo*>(argument);
            *info = DEColorValueInfo{rep->bytes[0], rep->bytes[1], rep->bytes[2], rep->bytes[3]};
            return 0;
        }
        case DE_ID_SET_COLOR_VALUE:
            if (argument == nullptr) return -1;
            return setValue(object, rep, static_cast<const DEColorValueInfo*>(argument));
        default:
            break;
    }
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerColorClass() {
    return registerBaseClass(DE_ID_COLOR, DE_ID_OBJECT, sizeof(ColorRep), &color_proc, &baseProc);
}

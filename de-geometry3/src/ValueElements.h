// Value elements of the view objects (lenses, the view rotation): fixed-point
// texts written without the locale, numbers read back, and named members
// found up the owner chain.
#ifndef OVX_GEOMETRY3_VALUEELEMENTS_H
#define OVX_GEOMETRY3_VALUEELEMENTS_H

#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace de {

// The number at the start of a text as DEParseDouble reads it (*end after
// it); a number beyond the range of double is no number here: 0, and
// *value and *end as they were.
inline int parseFiniteDouble(const DEWChar* text, const DEWChar** end, double* value) {
    double read = 0.0;
    const DEWChar* after = nullptr;
    const int status = DEParseDouble(text, &after, &read);
    if (status != 1) return status;
    if (!std::isfinite(read)) return 0;
    *value = read;
    if (end != nullptr) *end = after;
    return 1;
}

// value with a fixed number of decimals ("%.3f"), whatever the locale. The
// text is that of the number it reads back as: beyond 2^43 (2^33 with six
// decimals) the doubles are further apart than the last decimal, and the
// number a text reads as may round to another text, which is then written,
// so that the text read is the text written again.
inline std::u16string fixedText(double value, int decimals) {
    auto format = [decimals](double x) {
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(x) ? x : 0.0,
                                          std::chars_format::fixed, decimals);
        return std::u16string(buffer, result.ptr);
    };
    std::u16string text = format(value);
    for (int round = 0; round < 2; ++round) {
        double read = 0.0;
        if (parseFiniteDouble(text.c_str(), nullptr, &read) != 1) break;
        std::u16string again = format(read);
        if (again == text) break;
        text = std::move(again);
    }
    return text;
}

// A child element with text in front of the node's children; false when it
// cannot be made.
inline bool insertTextElement(sDETreeRep* node, int id, const std::u16string& text) {
    sDETreeRep* element = DECreateTreeRep(id, text.c_str());
    if (element == nullptr) return false;
    DEInsertTreeRepChild(node, element);
    return true;
}

// The element's text read as one number into *value (left as it was unless
// the text reads): parseFiniteDouble's answer.
inline int parseElementDouble(const sDETreeRep* element, double* value) {
    return parseFiniteDouble(element->text, nullptr, value);
}

// The member named name of the object or of its owners, nearest first.
inline sDEObject* memberUpOwners(sDEObject* object, const DEWChar* name) {
    const int id = DEGetStringIndex(name, 0);
    if (id <= 0) return nullptr;
    for (sDEObject* owner = object; owner != nullptr; owner = DEGetOwner(owner)) {
        if (sDEObject* member = DEGetMemberByID(owner, id)) return member;
    }
    return nullptr;
}

}  // namespace de

#endif

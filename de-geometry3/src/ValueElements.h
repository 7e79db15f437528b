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

namespace de {

// value with a fixed number of decimals ("%.3f"), whatever the locale.
inline std::u16string fixedText(double value, int decimals) {
    if (!std::isfinite(value)) value = 0.0;
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::u16string(buffer, result.ptr);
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
// the text reads): DEParseDouble's answer.
inline int parseElementDouble(const sDETreeRep* element, double* value) {
    double read = 0.0;
    const int status = DEParseDouble(element->text, nullptr, &read);
    if (status == 1) *value = read;
    return status;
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

// Small builders for base-module tests: value objects, named members and
// the value elements an object writes.
#ifndef OVX_TESTS_BASEOBJECTS_H
#define OVX_TESTS_BASEOBJECTS_H

#include <ovxbase/BaseIds.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>

#include <string>

namespace ovxtest {

inline void setDefined(sDEObject* object, bool defined = true) {
    DESetObjectStateBits(object, DE_STATE_DEFINED, defined ? DE_STATE_DEFINED : 0u);
}

inline sDEObject* makeInt(sDEObject* owner, int value) {
    sDEObject* object = DECreateObject(DE_ID_INT, owner, nullptr);
    DEProcessMessage(object, DE_ID_SET_INT_VALUE, &value);
    setDefined(object);
    return object;
}

inline sDEObject* makeBool(sDEObject* owner, bool value) {
    sDEObject* object = DECreateObject(DE_ID_BOOL, owner, nullptr);
    int word = value ? 1 : 0;
    DEProcessMessage(object, DE_ID_SET_BOOL_VALUE, &word);
    setDefined(object);
    return object;
}

inline sDEObject* makeReal(sDEObject* owner, double value) {
    sDEObject* object = DECreateObject(DE_ID_REAL, owner, nullptr);
    DEProcessMessage(object, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
    setDefined(object);
    return object;
}

inline sDEObject* makeColor(sDEObject* owner, unsigned char r, unsigned char g, unsigned char b) {
    sDEObject* object = DECreateObject(DE_ID_COLOR, owner, nullptr);
    DEColorValueInfo color{r, g, b, 255};
    DEProcessMessage(object, DE_ID_SET_COLOR_VALUE, &color);
    setDefined(object);
    return object;
}

// The RGBA word of a colour as the values records hold it.
inline unsigned rgba(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) {
    unsigned word = 0;
    unsigned char bytes[4] = {r, g, b, a};
    __builtin_memcpy(&word, bytes, 4);
    return word;
}

inline void setOne(sDEObject* object, int attribute, sDEObject* element) {
    DESetAttribute(object, attribute, 1, &element);
}

// Gives the member the id of an interned name, so DEGetMemberByID finds it.
inline sDEObject* named(sDEObject* object, const DEWChar* name) {
    DEAssignSpecificID(object, DEGetStringIndex(name, 1));
    return object;
}

// A macro of the owner whose result m_out is twice its input m_in (an int
// sum m_sum of m_in with itself).
inline sDEObject* makeDoublingMacro(sDEObject* owner) {
    sDEObject* macro = DECreateObject(DE_ID_MACRO, owner, nullptr);
    sDEObject* in = named(makeInt(macro, 0), u"m_in");
    DESetObjectStateBits(in, DE_STATE_MACRO_IN, DE_STATE_MACRO_IN);
    sDEObject* out = named(makeInt(macro, 0), u"m_out");
    DESetObjectStateBits(out, DE_STATE_MACRO_OUT, DE_STATE_MACRO_OUT);
    sDEObject* sum = named(DECreateObject(DE_ID_INT_SUM, macro, nullptr), u"m_sum");
    sDEObject* inputs[] = {in, in};
    DESetAttribute(sum, DE_ID_IN_POS_INTS, 2, inputs);
    DESetAttribute(sum, DE_ID_OUT_INT, 1, &out);
    return macro;
}

inline int intValue(sDEObject* object) {
    int value = -12345;
    DEProcessMessage(object, DE_ID_GET_INT_VALUE, &value);
    return value;
}

// The value elements an object writes, as an element whose children are
// walked with childText.
struct WrittenElements {
    sDETreeRep* element;
    explicit WrittenElements(sDEObject* object, int* answer = nullptr)
        : element(DECreateTreeRep(DE_ID_OBJECT, nullptr)) {
        const int a = DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
        if (answer != nullptr) *answer = a;
    }
    ~WrittenElements() { DEDestroyTreeRep(element); }
    WrittenElements(const WrittenElements&) = delete;
    WrittenElements& operator=(const WrittenElements&) = delete;

    // Number of children with the element id.
    int count(int id) const {
        int n = 0;
        for (sDETreeRep* c = element->child; c != nullptr; c = c->next) n += c->elementId == id;
        return n;
    }
    // Texts of the children with the id, joined by "|".
    std::u16string text(int id) const {
        std::u16string out;
        for (sDETreeRep* c = element->child; c != nullptr; c = c->next) {
            if (c->elementId != id) continue;
            if (!out.empty()) out += u'|';
            if (c->text != nullptr) out += c->text;
        }
        return out;
    }
};

// Sends parse_value_element with one element of the id and text.
inline int parseElement(sDEObject* object, int id, const DEWChar* text) {
    sDETreeRep* element = DECreateTreeRep(id, text);
    const int answer = DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, element);
    DEDestroyTreeRep(element);
    return answer;
}

}  // namespace ovxtest

#endif

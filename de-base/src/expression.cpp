// The expression class: a kernel formula, saved as its text.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxbase/NumberText.h>

#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GuardedProc.h"

namespace {

// Handles messages sent to expression objects, each holding a handle to an expression made by the
// kernel. A message enters at expression_proc, passes the guard into handleMessage, and is either
// answered with that handle or passed on to baseProc, the procedure of the parent class. The
// handle is made on the creation message and destroyed on the destruction message; between the
// two, the "defined" state tells whether it holds a usable formula. The kernel functions are
// fetched by name through OVX_MK where they are needed.
DEMessageProc baseProc = nullptr;

// A pick of a number shown in a text.
constexpr int kPickKindTextNumber = 4;

// The handle is owned by the object. It is null until the creation message has succeeded and again
// after destruction, and handleMessage tests for that.
struct ExpressionRep {
    sMKExpression* handle;
};

ExpressionRep* repOf(sDEObject* object) {
    return static_cast<ExpressionRep*>(DEGetRep(object, DE_ID_EXPRESSION));
}

// A null facet becomes an empty string, so the comparisons with "expr" simply fail instead of
// reading through a null pointer.
std::u16string facetName(const DEWChar* facet) {
    return facet != nullptr ? std::u16string(facet) : std::u16string();
}

// An answer of 0 or more marks the object defined and gives 1; a negative one marks it undefined
// and gives 0. Observers are told in both cases. With the kernel function absent the result is -1
// and the object stays as it was.
int parseValue(sDEObject* object, ExpressionRep* rep, const DEWChar* text) {
    auto parse = OVX_MK(MKParseExpression);
    if (parse == nullptr) return -1;
    int answer = parse(rep->handle, text, nullptr);
    de::setDefined(object, answer >= 0);
    de::notifyValueChanged(object);
    return answer >= 0 ? 1 : 0;
}

// An undefined object writes no value element, though the parent class still adds its own. The
// text is collected before anything is inserted, so a failure here leaves the element untouched.
int serializeValueElements(sDEObject* object, ExpressionRep* rep, sDETreeRep* element) {
    if (de::isDefined(object)) {
        auto serialize = OVX_MK(MKSerializeExpression);
        de::TextStream text;
        if (serialize == nullptr || serialize(rep->handle, text.sink()) < 0) return -1;
        de::ElementList elements;
        if (!elements.add(DE_ID_VALUE, text.text)) return -1;
        elements.insertInto(element);
    }
    return baseProc(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

// Stricter than parseValue: an answer of 0 also leaves the object undefined. The kernel's answer
// goes back to the caller unchanged.
int setExpression(sDEObject* object, ExpressionRep* rep, const DEWChar* text) {
    auto initialize = OVX_MK(MKInitializeExpression);
    if (initialize == nullptr || text == nullptr) return -1;
    int answer = initialize(rep->handle, text);
    de::setDefined(object, answer > 0);
    de::notifyValueChanged(object);
    return answer;
}

// The facet "expr": the formula inside an anchor, its markup characters as
// entities. A formula nothing computes takes a new text (set_text_facet
// below): its anchor says so and is shown, empty, before it has a formula,
// so that a label showing it can be typed into.
int writeFormulaFacet(sDEObject* object, ExpressionRep* rep, DEGetTextFacetInfo* info) {
    auto get = OVX_MK(MKGetExpression);
    if (get == nullptr) return 0;
    const bool editable = DEGetControllingRelation(object) == nullptr;
    de::TextStream formula;
    if (get(rep->handle, formula.sink()) < 0) {
        if (!editable) return 0;
        // Drops whatever the failed call may have written, so the editable anchor is really empty.
        formula.text.clear();
    }
    std::u16string text = editable ? u"<zkanchor index=0 facet=expr edit=1>" : u"<zkanchor index=0 facet=expr>";
    de::appendMarkupEscapedText(text, formula.text);
    text += u"</zkanchor>";
    de::writeText(info->out, text);
    return 1;
}

// A new formula text for the facet "expr", accepted only when it parses.
int setFormulaFacet(sDEObject* object, const DEWChar* text) {
    auto create = OVX_MK(MKCreateExpression);
    auto destroy = OVX_MK(MKDestroyExpression);
    auto initialize = OVX_MK(MKInitializeExpression);
    if (text == nullptr || create == nullptr) return 0;
    // The text is tried on a throwaway expression first. setExpression marks the object undefined
    // when a text fails, so sending a bad one straight there would lose a formula that worked.
    sMKExpression* trial = create();
    if (trial == nullptr) return 0;
    bool parses = initialize(trial, text) == 1;
    destroy(trial);
    if (!parses) return 0;
    // Sent as a message, so it runs through the guard into setExpression, which sets the state and
    // notifies observers. The cast is harmless because the text is read there as const.
    return DEProcessMessage(object, DE_ID_SET_EXPRESSION, const_cast<DEWChar*>(text)) > 0 ? 1 : 0;
}

// A pick of a number shown in a text: the value of this formula as a real,
// made by a new expression_instance.
int createImplicitObjects(sDEObject* object, DECreateImplicitObjects* cio) {
    DEPickList* picks = cio->picks;
    // Valid indexes run from 0 to capacity - 1: with a capacity of 4, index 4 gives -1.
    if (picks == nullptr || picks->items == nullptr || cio->index < 0 || cio->index >= picks->capacity)
        return -1;
    DEPickInfo* pick = &picks->items[cio->index];
    if (pick->kind != kPickKindTextNumber) return baseProc(object, DE_ID_CREATE_IMPLICIT_OBJECTS, cio);
    sDEObject* relation = DECreateObject(DE_ID_EXPRESSION_INSTANCE, cio->owner, nullptr);
    sDEObject* real = DECreateObject(DE_ID_REAL, cio->owner, nullptr);
    if (relation != nullptr && real != nullptr) {
        // This formula is the input of the new relation and the new real its output.
        DESetAttribute(relation, DE_ID_IN_EXPRESSION, 1, &object);
        DESetAttribute(relation, DE_ID_OUT_REAL, 1, &real);
    }
    return de::operateAndCheckImplicit(real, relation, pick);
}

int handleMessage(sDEObject* object, ExpressionRep* rep, int message, void* argument) {
    // Handled before the test for a null handle below, since the handle is still null at this
    // point.
    if (message == DE_ID_NOTIFY_CREATION) {
        auto create = OVX_MK(MKCreateExpression);
        rep->handle = create != nullptr ? create() : nullptr;
        if (rep->handle == nullptr) return -1;
        return baseProc(object, message, argument);
    }
    if (message == DE_ID_NOTIFY_DESTRUCTION) {
        auto destroy = OVX_MK(MKDestroyExpression);
        if (rep->handle != nullptr && destroy != nullptr) destroy(rep->handle);
        // Cleared before the parent class runs, so a message arriving during its teardown takes
        // the branch without a handle.
        rep->handle = nullptr;
        return baseProc(object, message, argument);
    }
    // Without a handle the object behaves like its parent class, except that a request for the
    // handle fails with -1.
    if (rep->handle == nullptr)
        return message == DE_ID_GET_MK_HANDLE ? -1 : baseProc(object, message, argument);

    switch (message) {
        case DE_ID_COPY_VALUE: {
            ExpressionRep* source = argument != nullptr ? repOf(static_cast<sDEObject*>(argument)) : nullptr;
            auto copy = OVX_MK(MKCopyExpression);
            // A source without a rep or handle is skipped; the message goes on to the parent class
            // either way.
            if (source != nullptr && source->handle != nullptr && copy != nullptr)
                copy(source->handle, rep->handle);
            break;
        }
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<const sDETreeRep*>(argument);
            if (element == nullptr) return -1;
            // Other elements belong to the parent class. A missing text is parsed as an empty one.
            if (element->elementId == DE_ID_VALUE)
                return parseValue(object, rep, element->text != nullptr ? element->text : u"");
            break;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (argument == nullptr) return -1;
            return serializeValueElements(object, rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_GET_MK_HANDLE:
            if (argument == nullptr) return -1;
            *static_cast<void**>(argument) = rep->handle;
            return 1;
        case DE_ID_SET_EXPRESSION:
            return setExpression(object, rep, static_cast<const DEWChar*>(argument));
        case DE_ID_GET_TEXT_FACET: {
            auto* info = static_cast<DEGetTextFacetInfo*>(argument);
            if (info == nullptr) return -1;
            if (facetName(info->facet) == u"expr") return writeFormulaFacet(object, rep, info);
            break;
        }
        case DE_ID_SET_TEXT_FACET: {
            auto* info = static_cast<DESetTextFacetInfo*>(argument);
            if (info == nullptr) return -1;
            // The same test that decides on edit=1 in writeFormulaFacet: a formula with a
            // controlling relation takes no typed text.
            if (facetName(info->facet) == u"expr" && DEGetControllingRelation(object) == nullptr)
                return setFormulaFacet(object, info->text);
            break;
        }
        case DE_ID_CREATE_IMPLICIT_OBJECTS:
            if (argument == nullptr) return -1;
            return createImplicitObjects(object, static_cast<DECreateImplicitObjects*>(argument));
        default:
            break;
    }
    return baseProc(object, message, argument);
}

// baseProc is given by address because its value is not yet known when the template is
// instantiated.
int expression_proc(sDEObject* object, int message, void* argument) {
    return de::guardedRepProc<ExpressionRep, &repOf, &handleMessage, &baseProc>(object, message, argument);
}

}  // namespace

int de::registerExpressionClass() {
    return registerBaseClass(DE_ID_EXPRESSION, DE_ID_OBJECT, sizeof(ExpressionRep), &expression_proc,
                             &baseProc);
}

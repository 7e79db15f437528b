// The text class: a rich text of the text kit and the objects it quotes
// (in_objects); the text's anchors name them by their index.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DETextKit.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>

#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GuardedProc.h"

namespace {

// Holds a text kit handle and connects it with the objects the text quotes. When a quoted object
// changes, or in_objects is about to be accepted, the kit's text is invalidated. A facet request
// goes through getTextFacet, which wraps the index, asks the quoted object and falls back on
// describe. Saving and parsing pass the text's markup through the kit, and the handle lives from
// the creation message to the destruction message.
DEMessageProc baseProc = nullptr;

struct TextRep {
    sTKHandle* text;
};

TextRep* repOf(sDEObject* object) {
    return static_cast<TextRep*>(DEGetRep(object, DE_ID_TEXT));
}

// The compare covers at most the length of text, so a text shorter than the prefix is simply
// unequal and does not throw.
bool startsWith(const std::u16string& text, const std::u16string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A class without a name gives an empty string, so the lookups built from it use the bare suffix.
std::u16string className(sDEObject* object) {
    const DEWChar* name = DEGetString(DEGetClass(object));
    return name != nullptr ? std::u16string(name) : std::u16string();
}

// The description of a quoted object that has no text of its own for the
// facet, built from the facet name.
std::u16string describe(sDEObject* text, sDEObject* quoted, std::u16string facet) {
    std::u16string label;
    size_t labelPart = facet.find(u"_label");
    if (labelPart != std::u16string::npos) {
        // Six is the length of "_label". For example "the_type_label" becomes "the_type", and
        // "this_type" if the quoted object has no label text.
        facet.erase(labelPart, 6);
        de::appendTextFacet(de::getNameLabel(quoted), u"value", label);
        if (label.empty() && startsWith(facet, u"the_")) facet.replace(0, 4, u"this_");
    }
    std::u16string implicit;
    sDEObject* relation = DEGetControllingRelation(quoted);
    // For a new object the text tells how it is defined: the relation's own implicit_def, else the
    // string named after its class with "_implicit_string", else the one with "_string".
    if (startsWith(facet, u"a_new_") && relation != nullptr) {
        de::appendTextFacet(relation, u"implicit_def", implicit);
        if (implicit.empty() &&
            !de::appendStringValue(text, (className(relation) + u"_implicit_string").c_str(), implicit))
            de::appendStringValue(text, (className(relation) + u"_string").c_str(), implicit);
    }
    size_t typePart = facet.find(u"type");
    if (typePart != std::u16string::npos) {
        std::u16string type;
        if (relation == nullptr || !de::appendTextFacet(relation, u"type", type)) {
            // Drops whatever the failed attempt may have left before the quoted object is asked
            // for its own type.
            type.clear();
            de::appendTextFacet(quoted, u"type", type);
        }
        // Only the first "type" is replaced. If the type is "point", "this_type" becomes
        // "this_point" and the string looked up next is "this_point_string".
        facet.replace(typePart, 4, type);
    }
    std::u16string description;
    // The placeholder replaces the whole description, but label and implicit definition are still
    // appended to it.
    if (!de::appendStringValue(text, (facet + u"_string").c_str(), description)) description = u"(?)";
    if (!label.empty()) description += u" <i><b><font color=#666666>" + label + u"</font></b></i>";
    if (!implicit.empty()) description += u" (" + implicit + u")";
    return description;
}

// The facet of a quoted object: its own text, else a description.
int getTextFacet(sDEObject* object, DEGetTextFacetInfo* info) {
    int count = DEGetAttributeSize(object, DE_ID_IN_OBJECTS);
    if (count <= 0) return 0;
    // Wraps an index of either sign into the list. With three objects, index 4 gives 1, and index
    // -1 gives (-1 + 3) % 3 = 2; the added count is needed because % keeps the sign of the
    // dividend.
    int position = ((info->index % count) + count) % count;
    sDEObject* quoted = DEGetAttributeElement(object, DE_ID_IN_OBJECTS, position);
    if (quoted == nullptr) return 0;
    // The quoted object writes its own text first; only an answer of 0 leads to the built
    // description.
    int answer = DEProcessMessage(quoted, DE_ID_GET_TEXT_FACET, info);
    if (answer < 0) return -1;
    if (answer > 0) return answer;
    de::writeText(info->out, describe(object, quoted, info->facet != nullptr ? info->facet : u""));
    return 1;
}

int serializeValueElements(sDEObject* object, TextRep* rep, sDETreeRep* element) {
    de::TextStream markup;
    int answer = TKTextSerialize(rep->text, markup.stream());
    if (answer < 0) return -1;
    // With nothing to serialize, the base class is not asked to add elements either.
    if (answer == 0) return 0;
    de::ElementList elements;
    if (!elements.add(DE_ID_VALUE, markup.text)) return -1;
    elements.insertInto(element);
    return baseProc(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

// Empty slots are skipped. The notifications registered here are what later invalidates the text.
void observeQuotedObjects(sDEObject* object) {
    int count = DEGetAttributeSize(object, DE_ID_IN_OBJECTS);
    for (int i = 0; i < count; ++i)
        if (sDEObject* quoted = DEGetAttributeElement(object, DE_ID_IN_OBJECTS, i))
            DERegisterObserverInSubject(object, quoted, DE_EVENT_VALUE_CHANGED, DE_ACTION_NOTIFY);
}

int handleMessage(sDEObject* object, TextRep* rep, int message, void* argument) {
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            rep->text = TKCreateText(object);
            de::setDefined(object, true);
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            if (rep->text != nullptr) TKDestroyText(rep->text);
            rep->text = nullptr;
            break;
        case DE_ID_CREATE_LINKS:
            observeQuotedObjects(object);
            break;
        case DE_ID_NOTIFY_SUBJECT_VALUE_CHANGED:
            TKInvalidateText(rep->text);
            break;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            if (info != nullptr && info->attributeId == DE_ID_IN_OBJECTS) {
                // The anchors refer to this list by index, so a text laid out with the old list
                // cannot be kept.
                TKInvalidateText(rep->text);
                return 1;
            }
            break;
        }
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<const sDETreeRep*>(argument);
            if (element == nullptr) return -1;
            // The kit's answer is returned as it is, and the base class does not see the value
            // element.
            if (element->elementId == DE_ID_VALUE) return TKTextParse(rep->text, element->text);
            break;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (argument == nullptr) return -1;
            return serializeValueElements(object, rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_GET_TEXT_HANDLE:
            if (argument == nullptr) return -1;
            *static_cast<sTKHandle**>(argument) = rep->text;
            // The handle is lent: the object still destroys it on its own destruction.
            return 1;
        case DE_ID_GET_TEXT_FACET:
            if (argument == nullptr) return -1;
            return getTextFacet(object, static_cast<DEGetTextFacetInfo*>(argument));
        default:
            break;
    }
    return baseProc(object, message, argument);
}

int text_proc(sDEObject* object, int message, void* argument) {
    return de::guardedRepProc<TextRep, &repOf, &handleMessage, &baseProc>(object, message, argument);
}

}  // namespace

int de::registerTextClass() {
    return registerBaseClass(DE_ID_TEXT, DE_ID_OBJECT, sizeof(TextRep), &text_proc, &baseProc);
}

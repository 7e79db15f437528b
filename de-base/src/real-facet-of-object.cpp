// The real_facet_of_object relation: a numeric facet of an object as a real.
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>

#include <cstring>
#include <string>

#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GuardedProc.h"
#include "RelationSupport.h"

namespace de {

namespace {

DEMessageProc baseProc = nullptr;

// The data part: the facet name, owned (new[]).
struct FacetRep {
    // Null until a name is set, which differs from an empty name: null is not serialized, while an
    // empty name is.
    DEWChar* facet;
};

FacetRep* rep(sDEObject* object) {
    return static_cast<FacetRep*>(DEGetRep(object, DE_ID_REAL_FACET_OF_OBJECT));
}

// The new copy is made before the old name is deleted. A failed allocation therefore keeps the old
// name, and the argument may even point into it. The length counts the terminator, so "x" takes
// two characters.
int setInputFacet(sDEObject* object, FacetRep* data, const DEWChar* facet) {
    const size_t length = std::char_traits<char16_t>::length(facet);
    auto* copy = new (std::nothrow) DEWChar[length + 1];
    if (copy == nullptr) return -1;
    std::memcpy(copy, facet, (length + 1) * sizeof(DEWChar));
    delete[] data->facet;
    data->facet = copy;
    setDefinedAndNotify(object, true);
    return 1;
}

// Lets the input write its facet into the output real. The number travels through the kernel
// handle of the output, while units and state come back in the info structure and are passed on by
// separate messages. Without an output there is nothing to compute and the answer is 0.
int operate(sDEObject* relation, FacetRep* data) {
    sDEObject* out = DELookupAttributeElement(relation, DE_ID_OUT_REAL, 0, 0, DE_ID_REAL);
    if (out == nullptr) return 0;
    void* handle = nullptr;
    DEProcessMessage(out, DE_ID_GET_MK_HANDLE, &handle);
    DEGetRealFacetInfo info{
        data->facet != nullptr ? data->facet : u"", static_cast<sMKReal*>(handle), 0, 0, 0, 0};
    if (sDEObject* input = DELookupAttributeElement(relation, DE_ID_IN_OBJECT, 0, 1, 0)) {
        // A refused or failed request may have filled part of the structure, so units and state go
        // back to zero before they are passed on.
        if (DEProcessMessage(input, DE_ID_GET_REAL_FACET, &info) <= 0) {
            info.angleDimension = info.lengthDimension = info.timeDimension = info.state = 0;
        }
    }
    DERealUnitsValueInfo units{info.angleDimension, info.lengthDimension, info.timeDimension};
    DEProcessMessage(out, DE_ID_SET_REAL_UNITS_VALUE, &units);
    // The real class rejects a state outside 0 to MK_STATE_COUNT - 1 and would keep its old one,
    // so such a value is turned into undefined first.
    int state = info.state >= 0 && info.state < MK_STATE_COUNT ? info.state : MK_STATE_UNDEFINED;
    DEProcessMessage(out, DE_ID_SET_REAL_STATE_VALUE, &state);
    // The set messages of the real class neither mark it defined nor notify, so this comes last,
    // when number, units and state are all in place.
    return setDefinedAndNotify(out, true) < 0 ? -1 : 0;
}

// Answers only the facet "desc", by looking up a string whose key is built from prefix, facet name
// and class of the input. Prefix "short", facet "x" and class "point" give
// "short_x_point_description_string"; without a prefix the key starts at "x". A missing name,
// input or string gives 0 and writes nothing.
int getTextFacet(sDEObject* relation, FacetRep* data, DEGetTextFacetInfo* info) {
    if (info->facet == nullptr || std::u16string_view(info->facet) != u"desc" || data->facet == nullptr)
        return 0;
    sDEObject* input = attributeObject(relation, DE_ID_IN_OBJECT);
    const DEWChar* className = input != nullptr ? DEGetString(DEGetClass(input)) : nullptr;
    if (className == nullptr) return 0;
    std::u16string key;
    if (info->prefix != nullptr && info->prefix[0] != 0) {
        key = info->prefix;
        key += u'_';
    }
    key += data->facet;
    key += u'_';
    key += className;
    key += u"_description_string";
    std::u16string text;
    if (!appendStringValue(relation, key.c_str(), text)) return 0;
    setDescriptionStringArg(text, 0, input);
    if (info->out != nullptr && info->out->write != nullptr)
        info->out->write(info->out->user, text.data(), static_cast<int>(text.size()));
    return 1;
}

// Tells whether the given real is the output of an equivalent relation: one of this class, with
// the same input object and an equal facet name. The names are compared by content, since each
// relation owns its own copy.
int doesBelongTo(sDEObject* relation, FacetRep* data, sDEObject* real) {
    sDEObject* other = real != nullptr ? DEGetControllingRelation(real) : nullptr;
    if (other == nullptr || DEIsA(other, DE_ID_REAL_FACET_OF_OBJECT) <= 0) return 0;
    FacetRep* otherData = rep(other);
    sDEObject* input = DELookupAttributeElement(relation, DE_ID_IN_OBJECT, 0, 1, 0);
    // A missing input never matches, so two relations that both lack one do not count as equal.
    if (otherData == nullptr || input == nullptr ||
        input != DELookupAttributeElement(other, DE_ID_IN_OBJECT, 0, 1, 0))
        return 0;
    if (data->facet == nullptr || otherData->facet == nullptr) return 0;
    return std::u16string_view(data->facet) == std::u16string_view(otherData->facet) ? 1 : 0;
}

int real_facet_of_object_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    FacetRep* data = rep(object);
    if (data == nullptr) return -1;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            // Must be null before the first setInputFacet, which deletes whatever pointer it finds
            // here.
            data->facet = nullptr;
            return baseProc(object, message, argument);
        case DE_ID_NOTIFY_DESTRUCTION:
            delete[] data->facet;
            data->facet = nullptr;
            return baseProc(object, message, argument);
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, DE_ID_OUT_REAL);
            DELinkInputAttribute(object, DE_ID_IN_OBJECT);
            return baseProc(object, message, argument);
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            const int answer = acceptsAttribute(argument, {{DE_ID_IN_OBJECT, 1}, {DE_ID_OUT_REAL, 1}});
            return answer >= 0 ? answer : baseProc(object, message, argument);
        }
        case DE_ID_OPERATE:
            return operate(object, data);
        case DE_ID_SET_INPUT_FACET:
            return argument ? setInputFacet(object, data, static_cast<const DEWChar*>(argument)) : -1;
        case DE_ID_PARSE_VALUE_ELEMENT: {
            const auto* element = static_cast<const sDETreeRep*>(argument);
            if (element == nullptr) return -1;
            // An element without text sets an empty name, not null, so the element is written
            // again on saving.
            if (element->elementId == DE_ID_FACET)
                return setInputFacet(object, data, element->text != nullptr ? element->text : u"");
            return baseProc(object, message, argument);
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS: {
            auto* element = static_cast<sDETreeRep*>(argument);
            if (element == nullptr) return -1;
            if (data->facet != nullptr) {
                sDETreeRep* node = DECreateTreeRep(DE_ID_FACET, data->facet);
                if (node == nullptr) return -1;
                DEInsertTreeRepChild(element, node);
            }
            return baseProc(object, message, argument);
        }
        case DE_ID_GET_TEXT_FACET:
            return argument ? getTextFacet(object, data, static_cast<DEGetTextFacetInfo*>(argument)) : -1;
        case DE_ID_DOES_BELONG_TO:
            return doesBelongTo(object, data, static_cast<sDEObject*>(argument));
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

int registerRealFacetOfObjectClass() {
    // The size reserves the data part that rep() fetches under the same class id; the two ids have
    // to stay equal.
    return registerBaseClass(DE_ID_REAL_FACET_OF_OBJECT, DE_ID_OBJECT, sizeof(FacetRep),
                             &guardedProc<&real_facet_of_object_proc>, &baseProc);
}

}  // namespace de

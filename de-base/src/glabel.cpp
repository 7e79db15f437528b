// The glabel class: the drawn rich text of a label with its offset.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>
#include <ovxinterface/DEGraphicDevice.h>
#include <ovxinterface/DEPicking.h>

#include <charconv>
#include <cstring>
#include <string>

#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GraphicAttributes.h"
#include "GuardedProc.h"
#include "Labels.h"

namespace de {

namespace {

// Holds a label's rich text and its offset and answers the messages about them. glabel_proc
// dispatches to the helpers; what the label stands for, where it sits and whether it is pinned to
// a view come from its controlling relation. Rendering gives the device the addresses of
// pickedFacet and pickedIndex inside the rep, and createImplicitObjects later reads the facet
// found there to turn a picked number into a real. Messages not answered here go to gobject, the
// parent class, which keeps the graphic attributes.
DEMessageProc baseProc = nullptr;

// Passed to gobject on creation, which stores it as the set of attributes a label takes: setInfo
// there ignores fields outside it.
constexpr unsigned kLabelMask = DE_GA_LAYERS | DE_GA_LABEL_FONT | DE_GA_LABEL_COLOR | DE_GA_GSTATE;

GlabelRep* rep(sDEObject* object) {
    return static_cast<GlabelRep*>(DEGetRep(object, DE_ID_GLABEL));
}

// "%.3f" without the locale.
std::u16string fixed3(double value) {
    // Large enough for the longest result: a sign, 309 digits, the point and 3 decimals make 314
    // characters. For example, 1.5 gives "1.500".
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    if (result.ec != std::errc()) return u"0.000";
    return std::u16string(buffer, result.ptr);
}

std::u16string decimal(int value) {
    // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room
    // and its error code is not tested.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

int insertElement(sDETreeRep* element, int id, const std::u16string& text) {
    sDETreeRep* node = DECreateTreeRep(id, text.c_str());
    if (node == nullptr) return -1;
    DEInsertTreeRepChild(element, node);
    return 0;
}

void write(sDEOutStream* out, std::u16string_view text) {
    if (out != nullptr && out->write != nullptr)
        out->write(out->user, text.data(), static_cast<int>(text.size()));
}

bool isFacet(const DEGetTextFacetInfo* info, std::u16string_view name) {
    return info->facet != nullptr && std::u16string_view(info->facet) == name;
}

int notifyCreation(sDEObject* object, GlabelRep* data) {
    *data = GlabelRep{};
    // Defined from the start, so a new label can be drawn before a text has been parsed into it.
    DESetObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED);
    data->text = TKCreateText(object);
    unsigned mask = kLabelMask;
    // gobject reads the mask through this pointer during the call and fails with -1 when it is
    // null, so a local variable is enough but must be given.
    return baseProc(object, DE_ID_NOTIFY_CREATION, &mask);
}

int parseValueElement(sDEObject* object, GlabelRep* data, const sDETreeRep* element) {
    switch (element->elementId) {
        case DE_ID_VALUE: {
            const int result = TKTextParse(data->text, element->text != nullptr ? element->text : u"");
            // Markup that does not parse leaves the label undefined, and renderGraphic3 then skips
            // it. Observers are told either way, because a failed parse also changes what is
            // shown.
            DESetObjectStateBits(object, DE_STATE_DEFINED, result >= 0 ? DE_STATE_DEFINED : 0);
            DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
            return result >= 0 ? 1 : 0;
        }
        case DE_ID_X:
            // The number is parsed straight into the offset. A missing text is parsed as an empty
            // one.
            return DEParseDouble(element->text != nullptr ? element->text : u"", nullptr, &data->offsetX);
        case DE_ID_Y:
            return DEParseDouble(element->text != nullptr ? element->text : u"", nullptr, &data->offsetY);
        default:
            return baseProc(object, DE_ID_PARSE_VALUE_ELEMENT, const_cast<sDETreeRep*>(element));
    }
}

int serializeValueElements(sDEObject* object, GlabelRep* data, sDETreeRep* element) {
    TextStream markup;
    // A text that cannot be serialized is left out and saving goes on; failing to insert the
    // element is what gives -1.
    if (data->text != nullptr && TKTextSerialize(data->text, markup.stream()) >= 0 &&
        insertElement(element, DE_ID_VALUE, markup.text) < 0)
        return -1;
    // Offsets are saved with three decimals, so 0.0004 comes back as 0.
    if (insertElement(element, DE_ID_X, fixed3(data->offsetX)) < 0 ||
        insertElement(element, DE_ID_Y, fixed3(data->offsetY)) < 0)
        return -1;
    return baseProc(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

// The relation's answer is returned as it is; a label without a relation gives 0, meaning not
// handled.
int forwardToRelation(sDEObject* object, int message, void* argument) {
    sDEObject* relation = DEGetControllingRelation(object);
    return relation != nullptr ? DEProcessMessage(relation, message, argument) : 0;
}

// A number facet attribute of the text ("precision", "approx").
int getNumberAttribute(GlabelRep* data, const DEWChar* name, int* value) {
    if (value == nullptr) return -1;
    TextStream text;
    // A failed attribute lookup gives 0, as does a text that is not an integer. An attribute text
    // of "3" sets the value to 3 and gives 1.
    if (TKGetFacetAttribute(data->text, 0, nullptr, name, text.stream()) < 0) return 0;
    return DEParseInt(text.text.c_str(), nullptr, value) == 1 ? 1 : 0;
}

int setNumberAttribute(GlabelRep* data, const DEWChar* name, const int* value) {
    if (value == nullptr) return -1;
    // The temporary string from decimal lives until the end of this statement, long enough for the
    // call.
    return TKSetFacetAttribute(data->text, 0, nullptr, name, decimal(*value).c_str());
}

// The facet named in the first <zkobject element of the markup.
std::u16string embeddedFacetWord(const std::u16string& markup) {
    // With the markup <zkobject index=0 facet="radius"> the result is radius. The search starts at
    // this element, so a facet= standing earlier in the text is not seen.
    const size_t start = markup.find(u"<zkobject");
    if (start == std::u16string::npos) return {};
    const size_t close = markup.find(u'>', start);
    size_t at = markup.find(u"facet=", start);
    // A facet= after the closing bracket belongs to something later in the text and does not
    // count. If the bracket is missing, the search runs on to the end.
    if (at == std::u16string::npos || (close != std::u16string::npos && at > close)) return {};
    // Skips the six characters of facet= and then one optional quote, single or double.
    at += 6;
    if (at < markup.size() && (markup[at] == u'"' || markup[at] == u'\'')) ++at;
    // Takes ASCII letters and stops at the first other character, so the closing quote needs no
    // special case and facet=x2 gives x.
    size_t end = at;
    while (end < markup.size() &&
           ((markup[end] >= u'a' && markup[end] <= u'z') || (markup[end] >= u'A' && markup[end] <= u'Z')))
        ++end;
    return markup.substr(at, end - at);
}

// Sources are tried in a fixed order: the label's own markup for "value", then the target, the
// labelled object and last the parent class. A positive answer ends the search. The same info
// record is passed along, so whoever answers writes directly to the caller's stream.
int getTextFacet(sDEObject* object, GlabelRep* data, DEGetTextFacetInfo* info) {
    if (isFacet(info, u"value")) {
        TextStream markup;
        if (TKTextSerialize(data->text, markup.stream()) < 0) return -1;
        write(info->out, markup.text);
        return 1;
    }
    if (sDEObject* relation = DEGetControllingRelation(object)) {
        sDEObject* target = DEDereference(DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0));
        sDEObject* labelled = DEDereference(DEGetAttributeElement(relation, DE_ID_IN_OBJECT, 0));
        // The label shows a facet of the very object it is attached to. Its type joins the class
        // name and the facet word: a class named circle with facet=radius gives circle_radius.
        // Without an embedded facet the word is empty and the type ends in the underscore.
        if (target != nullptr && target == labelled && isFacet(info, u"type")) {
            TextStream markup;
            TKTextSerialize(data->text, markup.stream());
            const DEWChar* className = DEGetString(DEGetClass(target));
            std::u16string type = className != nullptr ? className : u"";
            type += u'_';
            type += embeddedFacetWord(markup.text);
            write(info->out, type);
            return 1;
        }
        if (target != nullptr && DEProcessMessage(target, DE_ID_GET_TEXT_FACET, info) > 0) return 1;
        // Must come before the labelled object is asked, since a gobject answers "type" with a
        // class name of its own.
        if (isFacet(info, u"type")) {
            write(info->out, u"name");
            return 1;
        }
        if (labelled != nullptr && DEProcessMessage(labelled, DE_ID_GET_TEXT_FACET, info) > 0) return 1;
    }
    return baseProc(object, DE_ID_GET_TEXT_FACET, info);
}

int createImplicitObjects(sDEObject* object, GlabelRep* data, DECreateImplicitObjects* cio) {
    sDEObject* relation = DEGetControllingRelation(object);
    sDEObject* target =
        relation ? DEDereference(DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0)) : nullptr;
    // 0 means nothing was made: there is no target, the target is already a real, or pickedFacet
    // holds no facet.
    if (target == nullptr || DEIsA(target, DE_ID_REAL) > 0 || data->pickedFacet == 0) return 0;
    DEPickList* picks = cio->picks;
    if (picks == nullptr || picks->items == nullptr || cio->index < 0 || cio->index >= picks->capacity)
        return -1;
    DEPickInfo* pick = &picks->items[cio->index];
    // Kind 4 is a number shown in a text, the same value as kPickKindTextNumber in expression.cpp.
    // Other kinds are left to the parent class.
    if (pick->kind != 4) return baseProc(object, DE_ID_CREATE_IMPLICIT_OBJECTS, cio);
    const DEWChar* facet = DEGetString(data->pickedFacet);
    if (facet == nullptr) return 0;
    sDEObject* facetRelation = DECreateObject(DE_ID_REAL_FACET_OF_OBJECT, cio->owner, nullptr);
    sDEObject* real = DECreateObject(DE_ID_REAL, cio->owner, nullptr);
    // If one of the two objects could not be made, the other is destroyed so that it does not stay
    // behind in the owner.
    if (facetRelation == nullptr || real == nullptr) {
        if (facetRelation != nullptr) DEDestroyObject(facetRelation);
        if (real != nullptr) DEDestroyObject(real);
        return -1;
    }
    DESetAttribute(facetRelation, DE_ID_IN_OBJECT, 1, &target);
    DESetAttribute(facetRelation, DE_ID_OUT_REAL, 1, &real);
    // The facet name has to be set before the relation is operated below, as it tells which number
    // of the target the real receives.
    DEProcessMessage(facetRelation, DE_ID_SET_INPUT_FACET, const_cast<DEWChar*>(facet));
    return operateAndCheckImplicit(real, facetRelation, pick);
}

// A label needs a controlling relation, else the result is -1. An undefined label, or one whose
// anchor cannot be found, gives 0 and nothing is drawn.
int renderGraphic3(sDEObject* object, GlabelRep* data, DEGraphicDevice* device) {
    sDEObject* relation = DEGetControllingRelation(object);
    if (relation == nullptr) return -1;
    if (DEGetObjectStateBits(object, DE_STATE_DEFINED) <= 0) return 0;
    DELabelAnchorInfo anchor{0.0, 0.0, 0.0, 1.0};
    bool anchored = false;
    // A label with a view is pinned to it and keeps the default point (0, 0, 0, 1) with anchored
    // false. Without a view the relation must supply the point, and an answer of 0 or less stops
    // the drawing.
    if (DEGetAttributeElement(relation, DE_ID_IN_VIEW, 0) == nullptr) {
        sDEObject* labelled = DELookupAttributeElement(relation, DE_ID_IN_OBJECT, 0, 1, 0);
        if (labelled == nullptr || DEProcessMessage(relation, DE_ID_GET_LABEL_ANCHOR, &anchor) <= 0) return 0;
        anchored = true;
    }
    const double point[4] = {anchor.x, anchor.y, anchor.z, anchor.w};
    // The point and this record live on the stack, so the device must use them during the
    // callback. The two picked addresses lead into the rep and stay valid as long as the label
    // does.
    DEGraphicTextInfo text{
        data->text, point, data->offsetX, data->offsetY, anchored, &data->pickedFacet, &data->pickedIndex};
    if (device->textCallback != nullptr) device->textCallback(device->userData, &text);
    return baseProc(object, DE_ID_RENDER_GRAPHIC3, device);
}

int glabel_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    GlabelRep* data = rep(object);
    if (data == nullptr) return -1;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            return notifyCreation(object, data);
        case DE_ID_NOTIFY_DESTRUCTION:
            // The text is destroyed and its handle cleared before the parent class runs, so
            // nothing in its teardown can reach a freed text.
            TKDestroyText(data->text);
            data->text = nullptr;
            return baseProc(object, message, argument);
        case DE_ID_PARSE_VALUE_ELEMENT:
            return argument ? parseValueElement(object, data, static_cast<const sDETreeRep*>(argument)) : -1;
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            return argument ? serializeValueElements(object, data, static_cast<sDETreeRep*>(argument)) : -1;
        // The handle is lent: the label destroys it on destruction, so a caller must neither free
        // it nor keep it longer than the label.
        case DE_ID_GET_TEXT_HANDLE:
            if (argument == nullptr) return -1;
            *static_cast<sTKHandle**>(argument) = data->text;
            return 1;
        case DE_ID_GET_LABEL_OFFSET: {
            if (argument == nullptr) return -1;
            auto* offset = static_cast<DELabelOffsetInfo*>(argument);
            offset->dx = data->offsetX;
            offset->dy = data->offsetY;
            return 1;
        }
        case DE_ID_SET_LABEL_OFFSET: {
            if (argument == nullptr) return -1;
            const auto* offset = static_cast<const DELabelOffsetInfo*>(argument);
            data->offsetX = offset->dx;
            data->offsetY = offset->dy;
            return 1;
        }
        // The facet is the return value, with 0 for none; the index is an extra for callers that
        // pass a place for it.
        case DE_ID_GET_LABEL_PICKED_FACET:
            if (argument != nullptr) *static_cast<int*>(argument) = data->pickedIndex;
            return data->pickedFacet;
        // The relation, not the label, has the answers to these, so they are forwarded whole.
        case DE_ID_GET_LABEL_POS:
        case DE_ID_DOES_BELONG_TO:
        case DE_ID_SET_TEXT_FACET:
            return forwardToRelation(object, message, argument);
        case DE_ID_GET_PRIMITIVE_DIMENSION:
            return 4;
        case DE_ID_GET_NUMBER_PRECISION:
            return getNumberAttribute(data, u"precision", static_cast<int*>(argument));
        case DE_ID_GET_NUMBER_ALLOW_APPROX:
            return getNumberAttribute(data, u"approx", static_cast<int*>(argument));
        case DE_ID_SET_NUMBER_PRECISION:
            return setNumberAttribute(data, u"precision", static_cast<const int*>(argument));
        case DE_ID_SET_NUMBER_ALLOW_APPROX:
            return setNumberAttribute(data, u"approx", static_cast<const int*>(argument));
        case DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES: {
            auto* values = static_cast<DEGraphicAttributesValuesInfo*>(argument);
            if (values == nullptr) return -1;
            double scale = 1.0;
            sDEObject* base = DEGetAttributeElement(object, DE_ID_BASE_POINT_SIZE, 0);
            // The scale is set to 1 again on failure because the call may have changed it.
            if (base == nullptr || DEProcessMessage(base, DE_ID_GET_REAL_DOUBLE_VALUE, &scale) != 1)
                scale = 1.0;
            // Filled in before the message goes on to gobject, which works on the same record.
            values->pointSize = scale;
            return baseProc(object, message, argument);
        }
        case DE_ID_GET_TEXT_FACET:
            return argument ? getTextFacet(object, data, static_cast<DEGetTextFacetInfo*>(argument)) : -1;
        case DE_ID_CREATE_IMPLICIT_OBJECTS:
            return argument
                       ? createImplicitObjects(object, data, static_cast<DECreateImplicitObjects*>(argument))
                       : -1;
        case DE_ID_RENDER_GRAPHIC3:
            return argument ? renderGraphic3(object, data, static_cast<DEGraphicDevice*>(argument)) : -1;
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

// Reads the rep directly, without sending a message. When the result is false the two outputs are
// left untouched; otherwise both pointers must be valid.
bool getLabelOffset(sDEObject* label, double* dx, double* dy) {
    GlabelRep* data = label != nullptr ? rep(label) : nullptr;
    if (data == nullptr) return false;
    *dx = data->offsetX;
    *dy = data->offsetY;
    return true;
}

bool setLabelOffset(sDEObject* label, double dx, double dy) {
    GlabelRep* data = label != nullptr ? rep(label) : nullptr;
    if (data == nullptr) return false;
    data->offsetX = dx;
    data->offsetY = dy;
    return true;
}

// gobject is the parent, so what glabel_proc passes to baseProc ends up in gobject_proc.
int registerGlabelClass() {
    return registerBaseClass(DE_ID_GLABEL, DE_ID_GOBJECT, sizeof(GlabelRep), &guardedProc<&glabel_proc>,
                             &baseProc);
}

}  // namespace de

// The gobject class: base of every drawn object. It owns the graphic
// attributes, the label font, the gstate and a cache of resolved values.
#include <ovxbase/DEAnimationData.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>

#include <cstring>
#include <string>

#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GraphicAttributes.h"
#include "GuardedProc.h"

namespace de {

namespace {

// Stores and hands out the graphic attributes shared by drawn objects. A derived class sends a
// mask with the creation message, and that mask decides which attributes setInfo will take;
// kFields links each of them to its field in the exchange record. Style, size and colour elements
// are attributes of the object, while the label font and gstate lie in the rep itself. Resolved
// values are cached in the rep, so code that changes something they depend on must call
// emptyGraphicValuesCache.
DEMessageProc baseProc = nullptr;

// Names for the two low bits of the gstate, the ones parseValueElement keeps with & 3. They are
// used for both reading and writing, so changing their order would change the meaning of saved
// texts.
const DEWChar* const kGstateNames[] = {u"no_hidden", u"defined"};

// The 17 attributes, each with one element.
const int kAttributes[] = {DE_ID_GRAPHIC_STYLE,     DE_ID_GRAPHIC_LAYERS,
                           DE_ID_POINT_STYLE,       DE_ID_POINT_SIZE,
                           DE_ID_BASE_POINT_SIZE,   DE_ID_POINT_COLOR,
                           DE_ID_CURVE_STYLE,       DE_ID_CURVE_RADIUS,
                           DE_ID_BASE_CURVE_RADIUS, DE_ID_CURVE_COLOR1,
                           DE_ID_CURVE_COLOR2,      DE_ID_SURFACE_STYLE,
                           DE_ID_SURFACE_THICKNESS, DE_ID_BASE_SURFACE_THICKNESS,
                           DE_ID_SURFACE_COLOR1,    DE_ID_SURFACE_COLOR2,
                           DE_ID_LABEL_COLOR};

// The attributes linked as inputs (not the three base sizes).
const int kInputAttributes[] = {DE_ID_GRAPHIC_STYLE,  DE_ID_GRAPHIC_LAYERS,    DE_ID_POINT_STYLE,
                                DE_ID_POINT_SIZE,     DE_ID_POINT_COLOR,       DE_ID_CURVE_STYLE,
                                DE_ID_CURVE_RADIUS,   DE_ID_CURVE_COLOR1,      DE_ID_CURVE_COLOR2,
                                DE_ID_SURFACE_STYLE,  DE_ID_SURFACE_THICKNESS, DE_ID_SURFACE_COLOR1,
                                DE_ID_SURFACE_COLOR2, DE_ID_LABEL_COLOR};

// One object field of DEGraphicAttributesInfo: its attribute, its bit, the
// class its element must have (0: any) and where it lies in the record.
struct AttributeField {
    int attribute;
    unsigned bit;
    int classId;
    sDEObject* DEGraphicAttributesInfo::*field;
};

// A base size shares the bit of its size, so a mask with DE_GA_POINT_SIZE admits both pointSize
// and basePointSize. The graphic style has no row here: getInfo looks it up separately and setInfo
// does not set it.
const AttributeField kFields[] = {
    {DE_ID_GRAPHIC_LAYERS, DE_GA_LAYERS, DE_ID_INT, &DEGraphicAttributesInfo::layers},
    {DE_ID_POINT_STYLE, DE_GA_POINT_STYLE, DE_ID_INT, &DEGraphicAttributesInfo::pointStyle},
    {DE_ID_POINT_SIZE, DE_GA_POINT_SIZE, DE_ID_REAL, &DEGraphicAttributesInfo::pointSize},
    {DE_ID_BASE_POINT_SIZE, DE_GA_POINT_SIZE, DE_ID_REAL, &DEGraphicAttributesInfo::basePointSize},
    {DE_ID_POINT_COLOR, DE_GA_POINT_COLOR, 0, &DEGraphicAttributesInfo::pointColor},
    {DE_ID_CURVE_STYLE, DE_GA_CURVE_STYLE, DE_ID_INT, &DEGraphicAttributesInfo::curveStyle},
    {DE_ID_CURVE_RADIUS, DE_GA_CURVE_RADIUS, DE_ID_REAL, &DEGraphicAttributesInfo::curveRadius},
    {DE_ID_BASE_CURVE_RADIUS, DE_GA_CURVE_RADIUS, DE_ID_REAL, &DEGraphicAttributesInfo::baseCurveRadius},
    {DE_ID_CURVE_COLOR1, DE_GA_CURVE_COLOR1, 0, &DEGraphicAttributesInfo::curveColor1},
    {DE_ID_CURVE_COLOR2, DE_GA_CURVE_COLOR2, 0, &DEGraphicAttributesInfo::curveColor2},
    {DE_ID_SURFACE_STYLE, DE_GA_SURFACE_STYLE, DE_ID_INT, &DEGraphicAttributesInfo::surfaceStyle},
    {DE_ID_SURFACE_THICKNESS, DE_GA_SURFACE_THICKNESS, DE_ID_REAL,
     &DEGraphicAttributesInfo::surfaceThickness},
    {DE_ID_BASE_SURFACE_THICKNESS, DE_GA_SURFACE_THICKNESS, DE_ID_REAL,
     &DEGraphicAttributesInfo::baseSurfaceThickness},
    {DE_ID_SURFACE_COLOR1, DE_GA_SURFACE_COLOR1, 0, &DEGraphicAttributesInfo::surfaceColor1},
    {DE_ID_SURFACE_COLOR2, DE_GA_SURFACE_COLOR2, 0, &DEGraphicAttributesInfo::surfaceColor2},
    {DE_ID_LABEL_COLOR, DE_GA_LABEL_COLOR, DE_ID_COLOR, &DEGraphicAttributesInfo::labelColor},
};

bool isOneOf(int id, const int* ids, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (ids[i] == id) return true;
    return false;
}

// The pointer is cleared after the delete, so calling this twice does no harm.
void freeFont(DEFontInfo& font) {
    delete[] font.family;
    font.family = nullptr;
}

void freeCache(GobjectRep* rep) {
    delete rep->cache;
    rep->cache = nullptr;
}

// The text must not be null. The copy includes the terminating zero, so "abc" takes 4 units. A
// failed allocation gives null instead of throwing, and setInfo turns that into -1.
DEWChar* copyText(const DEWChar* text) {
    const size_t length = std::char_traits<char16_t>::length(text);
    auto* copy = new (std::nothrow) DEWChar[length + 1];
    if (copy != nullptr) std::memcpy(copy, text, (length + 1) * sizeof(DEWChar));
    return copy;
}

int notifyCreation(sDEObject* object, GobjectRep* rep, void* argument) {
    if (argument == nullptr) return -1;
    // A class that makes its attributes again for another mask (a trace
    // learning its kind) must not leak the label font read before.
    freeFont(rep->labelFont);
    // Both frees must come before the memset, which would wipe the last pointers to that memory.
    // They also mean the rep has to be zeroed before the very first creation message, or they
    // would delete garbage.
    freeCache(rep);
    std::memset(static_cast<void*>(rep), 0, sizeof *rep);
    // The mask survives because it is stored after the memset.
    rep->mask = *static_cast<const unsigned*>(argument);
    if (DEIsA(object, DE_ID_GSTYLE) > 0) rep->gstate = DE_GSTATE_DEFINED;
    // The mask has been used up here, so the parent class gets no argument.
    return baseProc(object, DE_ID_NOTIFY_CREATION, nullptr);
}

int getInfo(sDEObject* object, GobjectRep* rep, DEGraphicAttributesInfo* info) {
    std::memset(static_cast<void*>(info), 0, sizeof *info);
    info->mask = rep->mask;
    info->graphicStyle = DELookupAttributeElement(object, DE_ID_GRAPHIC_STYLE, 0, 1, DE_ID_GOBJECT);
    // Looks up element 0 of each attribute, asking for the class given in the table.
    for (const AttributeField& f : kFields)
        info->*f.field = DELookupAttributeElement(object, f.attribute, 0, 1, f.classId);
    // This copies the family pointer, not its text. The rep still owns the buffer, so the caller
    // must not free it or use it after the font changes.
    info->labelFont = rep->labelFont;
    info->gstate = rep->gstate;
    return 1;
}

// Null means leave the attribute as it is, so an element cannot be removed this way.
void setElement(sDEObject* object, int attribute, sDEObject* element) {
    if (element != nullptr) DESetAttribute(object, attribute, 1, &element);
}

int setInfo(sDEObject* object, GobjectRep* rep, const DEGraphicAttributesInfo* info) {
    const unsigned mask = rep->mask;
    for (const AttributeField& f : kFields) {
        // Fields outside the object's mask are ignored without an error.
        if ((mask & f.bit) != 0) setElement(object, f.attribute, info->*f.field);
    }
    const DEWChar* family = info->labelFont.family;
    // An empty or missing family leaves the whole font alone, including its size and style.
    if ((mask & DE_GA_LABEL_FONT) != 0 && family != nullptr && family[0] != 0) {
        // The object's own buffer comes back from a get-modify-set: its text
        // stays, its size and style are taken.
        if (family != rep->labelFont.family) {
            // Copied before the old buffer is freed, so running out of memory leaves the previous
            // font intact.
            DEWChar* copy = copyText(family);
            if (copy == nullptr) return -1;
            freeFont(rep->labelFont);
            rep->labelFont.family = copy;
        }
        rep->labelFont.pointSize = info->labelFont.pointSize;
        rep->labelFont.style = info->labelFont.style;
        emptyGraphicValuesCache(object);
    }
    // 0 means no change. Other values get the defined bit added, so a gstate set here is never 0.
    if ((mask & DE_GA_GSTATE) != 0 && info->gstate != 0) {
        rep->gstate = info->gstate | DE_GSTATE_DEFINED;
        emptyGraphicValuesCache(object);
    }
    return 0;
}

int parseValueElement(sDEObject* object, GobjectRep* rep, const sDETreeRep* element) {
    // 0 means the element is not part of a font and is tried further below; a positive answer
    // means it was taken, a negative one that it failed. The cache is emptied even on failure,
    // since the font may have been partly changed.
    const int font = parseFont(&rep->labelFont, element);
    if (font != 0) {
        emptyGraphicValuesCache(object);
        return font > 0 ? 1 : -1;
    }
    if (element->elementId == DE_ID_GSTATE) {
        // An empty text takes the gstate back to unset, and serializeValueElements then writes no
        // element for it.
        if (element->text == nullptr || element->text[0] == 0) {
            rep->gstate = 0;
        } else {
            unsigned bits = 0;
            // A text that cannot be read gives 0 and keeps the old gstate, because bits is a local
            // variable.
            if (DEParseBitset(element->text, nullptr, 2, kGstateNames, &bits) != 1) return 0;
            // The defined bit is added even if the text does not name it, which keeps a gstate
            // without flags apart from an unset one.
            rep->gstate = static_cast<int>(bits & 3u) | DE_GSTATE_DEFINED;
        }
        emptyGraphicValuesCache(object);
        return 1;
    }
    return baseProc(object, DE_ID_PARSE_VALUE_ELEMENT, const_cast<sDETreeRep*>(element));
}

// The font comes first, then the gstate unless it is 0, then the elements of the parent class.
int serializeValueElements(sDEObject* object, GobjectRep* rep, sDETreeRep* element) {
    if (serializeFont(&rep->labelFont, element) < 0) return -1;
    if (rep->gstate != 0) {
        TextStream text;
        DESerializeBitset(static_cast<unsigned>(rep->gstate), 2, kGstateNames, text.stream());
        sDETreeRep* node = DECreateTreeRep(DE_ID_GSTATE, text.text.c_str());
        if (node == nullptr) return -1;
        DEInsertTreeRepChild(element, node);
    }
    return baseProc(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

int getTextFacet(sDEObject* object, DEGetTextFacetInfo* info) {
    if (info->facet == nullptr || std::u16string_view(info->facet) != u"type")
        return baseProc(object, DE_ID_GET_TEXT_FACET, info);
    // The relation may know a better type than the class name, so it is asked first; a positive
    // answer means it has already written to the stream.
    if (sDEObject* relation = DEGetControllingRelation(object)) {
        if (DEProcessMessage(relation, DE_ID_GET_TEXT_FACET, info) > 0) return 1;
    }
    const DEWChar* name = DEGetString(DEGetClass(object));
    if (name != nullptr && info->out != nullptr && info->out->write != nullptr)
        info->out->write(info->out->user, name, static_cast<int>(std::char_traits<char16_t>::length(name)));
    return 1;
}

int gobject_proc(sDEObject* object, int message, void* argument) {
    // A message without an object has no rep to work on, so it is sorted out before gobjectRep is
    // called. Merging attributes is the one such message answered here.
    if (object == nullptr) {
        if (message == DE_ID_GET_MERGE_GRAPHIC_ATTRIBUTES_INFO)
            return argument ? mergeGraphicAttributes(static_cast<DEMergeGraphicAttributesInfo*>(argument), true)
                            : -1;
        return baseProc(object, message, argument);
    }
    GobjectRep* rep = gobjectRep(object);
    // Guards the cases below, which use the rep without testing it again.
    if (rep == nullptr) return -1;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            return notifyCreation(object, rep, argument);
        case DE_ID_NOTIFY_DESTRUCTION:
            freeFont(rep->labelFont);
            freeCache(rep);
            return baseProc(object, message, argument);
        case DE_ID_CREATE_LINKS:
            for (int attribute : kInputAttributes) DELinkInputAttribute(object, attribute);
            // The links are being made anew, so values resolved from the earlier inputs can no
            // longer be relied on.
            emptyGraphicValuesCache(object);
            return baseProc(object, message, argument);
        // An input has changed. Nothing is computed now: emptying the cache makes the next query
        // resolve the values again.
        case DE_ID_OPERATE:
            emptyGraphicValuesCache(object);
            return 0;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<DEQueryAcceptAttributeInfo*>(argument);
            if (info == nullptr) return -1;
            // Accepts a listed attribute when it has exactly one element; other sizes and
            // attributes are left to the parent class.
            if (info->size == 1 && isOneOf(info->attributeId, kAttributes, std::size(kAttributes))) return 1;
            return baseProc(object, message, argument);
        }
        case DE_ID_QUERY_ACCEPT_MEMBER: {
            auto* info = static_cast<DEQueryAcceptMemberInfo*>(argument);
            if (info == nullptr) return -1;
            // An object holds at most one animation data member, so a second one is refused with
            // 0.
            if (DEIsClassA(info->classId, DE_ID_ANIMATION_DATA) > 0) return rep->animation == nullptr ? 1 : 0;
            return baseProc(object, message, argument);
        }
        case DE_ID_NOTIFY_MEMBER_ADDED: {
            auto* member = static_cast<sDEObject*>(argument);
            if (member != nullptr && DEIsA(member, DE_ID_ANIMATION_DATA) > 0 && rep->animation == nullptr) {
                rep->animation = member;
                // Clears the bit that keeps a member out of saved files, so the animation data is
                // saved with its object.
                DESetObjectStateBits(member, DE_STATE_NO_SERIALIZE, 0);
            }
            return baseProc(object, message, argument);
        }
        case DE_ID_NOTIFY_MEMBER_REMOVED:
            // The pointer is borrowed from the member list. Clearing it avoids a dangling pointer
            // and lets another animation data be accepted later.
            if (argument != nullptr && argument == rep->animation) rep->animation = nullptr;
            return baseProc(object, message, argument);
        case DE_ID_PARSE_VALUE_ELEMENT:
            return argument ? parseValueElement(object, rep, static_cast<const sDETreeRep*>(argument)) : -1;
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            return argument ? serializeValueElements(object, rep, static_cast<sDETreeRep*>(argument)) : -1;
        case DE_ID_CHECK_SUBTYPE: {
            if (argument == nullptr) return -1;
            // The argument is the address of an object pointer, not the object itself. The
            // candidate passes if it is of this object's class or of one derived from it.
            sDEObject* candidate = *static_cast<sDEObject**>(argument);
            return candidate != nullptr && DEIsA(candidate, DEGetClass(object)) > 0 ? 1 : 0;
        }
        case DE_ID_GET_TEXT_FACET:
            return argument ? getTextFacet(object, static_cast<DEGetTextFacetInfo*>(argument)) : -1;
        case DE_ID_QUERY_ACCEPT_NAME_LABEL:
            return 1;
        case DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO:
            return argument ? getInfo(object, rep, static_cast<DEGraphicAttributesInfo*>(argument)) : -1;
        case DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO:
            return argument ? setInfo(object, rep, static_cast<const DEGraphicAttributesInfo*>(argument))
                            : -1;
        case DE_ID_GET_GRAPHIC_ATTRIBUTES_LOCAL_VALUES: {
            auto* values = static_cast<DEGraphicAttributesValuesInfo*>(argument);
            if (values == nullptr) return -1;
            // The mask sent by the caller is not read: it is zeroed, and the request is made from
            // the object's own mask, cut down to DE_GA_ALL.
            values->mask = 0;
            return collectGraphicAttributeValues(object, rep->mask & DE_GA_ALL, values, false);
        }
        case DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES:
            return getGraphicAttributesValues(object, static_cast<DEGraphicAttributesValuesInfo*>(argument));
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

// Gives null for a null object, so callers can test the result alone.
GobjectRep* gobjectRep(sDEObject* object) {
    return object != nullptr ? static_cast<GobjectRep*>(DEGetRep(object, DE_ID_GOBJECT)) : nullptr;
}

// Keeps the allocated cache and zeroes its mask, so none of its values count as resolved;
// freeCache is what releases the memory. The absent field is reset along with it. An object
// without a rep is left alone.
void emptyGraphicValuesCache(sDEObject* object) {
    if (GobjectRep* rep = gobjectRep(object)) {
        if (rep->cache != nullptr) rep->cache->mask = 0;
        rep->absent = 0;
    }
}

int registerGobjectClass() {
    return registerBaseClass(DE_ID_GOBJECT, DE_ID_OBJECT, sizeof(GobjectRep), &guardedProc<&gobject_proc>,
                             &baseProc);
}

}  // namespace de

// The palette class: a set of colours offered for picking, and whether a
// picker lays them out as a honeycomb or as a grid.
#include <ovxde/DEValueText.h>
#include <ovxinterface/DEPalettes.h>

#include <vector>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace de {

namespace {

// Keeps the layout settings of a palette and answers its colours as an array built on request.
// Messages enter at palette_proc and dispatch picks the handler; creation, destruction and unknown
// messages go on to baseProc. The palette_colors attribute is the lasting source of the colours,
// while the array in PaletteRep is only a copy that getPaletteValue rebuilds and setPaletteValue
// drops. The defined state, set by parsing a type or by a set message, decides whether
// serializeValues writes the settings.
DEMessageProc baseProc = nullptr;

// The instance data: the record get_palette_value answers; its colour array
// is allocated by the palette.
struct PaletteRep {
    // colors is either null or an array from new[] owned by this record, and count goes with it.
    // Callers of the get message receive the same pointer and must not free it.
    DEPaletteValueInfo value;
};

PaletteRep* repOf(sDEObject* palette) {
    return static_cast<PaletteRep*>(DEGetRep(palette, DE_ID_PALETTE));
}

// Resets pointer and count together, so calling it twice is harmless and a failed allocation
// afterwards leaves an empty record, not a dangling one.
void freeColors(PaletteRep* rep) {
    delete[] rep->value.colors;
    rep->value.colors = nullptr;
    rep->value.count = 0;
}

bool isColor(sDEObject* object) {
    return object != nullptr && DEIsA(object, DE_ID_COLOR) > 0;
}

// Callback for the member enumeration: user is the vector being filled. The class is tested here
// again, so entries that are null or no colour are dropped.
void collectColor(void* user, void* item) {
    auto* object = static_cast<sDEObject*>(item);
    if (isColor(object)) static_cast<std::vector<sDEObject*>*>(user)->push_back(object);
}

// The colours of palette_colors, or else every color member of the owner.
std::vector<sDEObject*> paletteColors(sDEObject* palette) {
    std::vector<sDEObject*> colors;
    const int size = DEGetAttributeSize(palette, DE_ID_PALETTE_COLORS);
    for (int i = 0; i < size; ++i) {
        sDEObject* element = DEGetAttributeElement(palette, DE_ID_PALETTE_COLORS, i);
        if (isColor(element)) colors.push_back(element);
    }
    // The fallback depends on usable colours, not on the attribute's size: an attribute whose
    // elements are all null or of another class also leads to the owner's colours.
    if (colors.empty()) {
        if (sDEObject* owner = DEGetOwner(palette)) {
            DEObjectEnumerator enumerator{&collectColor, &colors};
            DEGetMembersMatchingClass(owner, DE_ID_COLOR, &enumerator);
        }
    }
    return colors;
}

int getPaletteValue(sDEObject* palette, PaletteRep* rep, DEPaletteValueInfo* out) {
    // The array given out by the previous query is deleted here, so a caller may use it only until
    // the next get or set on the same palette. When no colour is found the answer is -1 and out is
    // not written, but the old array is gone all the same.
    freeColors(rep);
    const std::vector<sDEObject*> colors = paletteColors(palette);
    if (colors.empty()) return -1;
    rep->value.colors = new sDEObject*[colors.size()];
    for (size_t i = 0; i < colors.size(); ++i) rep->value.colors[i] = colors[i];
    rep->value.count = static_cast<int>(colors.size());
    *out = rep->value;
    return 0;
}

// The palette takes the record's layout and colours; its own colour array
// is given up. A negative count or a missing array changes nothing.
int setPaletteValue(sDEObject* palette, PaletteRep* rep, const DEPaletteValueInfo* in) {
    if (in->count < 0 || in->colors == nullptr) return -1;
    // Copied before anything is freed, because the incoming array may be the very one an earlier
    // get message handed out, which freeColors deletes below.
    const std::vector<sDEObject*> colors(in->colors, in->colors + in->count);
    // An empty list clears the attribute, after which the next get message falls back to the
    // owner's colours.
    if (in->count == 0) {
        DEClearAttribute(palette, DE_ID_PALETTE_COLORS);
    } else if (DESetAttribute(palette, DE_ID_PALETTE_COLORS, in->count, colors.data()) < 0) {
        return -1;
    }
    // Done only after the attribute was accepted, so a refused list leaves the old record whole.
    freeColors(rep);
    rep->value = *in;
    // The assignment above also copied the caller's pointer. It must be dropped, or a later
    // freeColors would delete an array that the palette does not own.
    rep->value.colors = nullptr;
    rep->value.count = 0;
    DESetObjectStateBits(palette, DE_STATE_DEFINED, DE_STATE_DEFINED);
    return 0;
}

// The target changes only when the parse answers 1; otherwise it keeps its value and the parser's
// answer is passed on.
int parseInt(const sDETreeRep* element, int* target) {
    int value = 0;
    const int answer = DEParseInt(element->text, nullptr, &value);
    if (answer == 1) *target = value;
    return answer;
}

int parseValue(sDEObject* palette, PaletteRep* rep, const sDETreeRep* element) {
    switch (element->elementId) {
        case DE_ID_PALETTE_HEXA_BASE:
            return parseInt(element, &rep->value.paletteHexaBase);
        case DE_ID_PALETTE_ITEM_SIZE:
            return parseInt(element, &rep->value.paletteItemSize);
        case DE_ID_PALETTE_RECT_WIDTH:
            return parseInt(element, &rep->value.paletteRectWidth);
        case DE_ID_PALETTE_TYPE: {
            // Missing text is treated like an unknown word: it matches neither name and fails with
            // -1. The comparison is exact, so "hexagonal" in lower case is refused too.
            const std::u16string text = element->text != nullptr ? element->text : u"";
            if (text == u"Hexagonal")
                rep->value.paletteType = DE_PALETTE_HEXAGONAL;
            else if (text == u"Rectangular")
                rep->value.paletteType = DE_PALETTE_RECTANGULAR;
            else
                return -1;
            // Only the type marks the palette as defined. The three integer elements store their
            // values without it, so a palette read without a type passes serialization on to
            // baseProc.
            DESetObjectStateBits(palette, DE_STATE_DEFINED, DE_STATE_DEFINED);
            return 1;
        }
        default:
            return baseProc(palette, DE_ID_PARSE_VALUE_ELEMENT, const_cast<sDETreeRep*>(element));
    }
}

// The layout is written back as it was read, so a stored palette keeps it.
int serializeValues(sDEObject* palette, PaletteRep* rep, sDETreeRep* element) {
    if (DECheckObjectStateBits(palette, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0)
        return baseProc(palette, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
    const DEPaletteValueInfo& v = rep->value;
    // Elements go in front of the others: the last inserted comes first.
    bool made = true;
    // Only the setting that belongs to the layout is written: the base for a honeycomb, the width
    // for a grid. With insertion at the front, a honeycomb ends up as item size, type, base.
    if (v.paletteType == DE_PALETTE_HEXAGONAL) {
        made = insertValueElement(element, DE_ID_PALETTE_HEXA_BASE, intText(v.paletteHexaBase)) &&
               insertValueElement(element, DE_ID_PALETTE_TYPE, u"Hexagonal");
    } else if (v.paletteType == DE_PALETTE_RECTANGULAR) {
        made = insertValueElement(element, DE_ID_PALETTE_RECT_WIDTH, intText(v.paletteRectWidth)) &&
               insertValueElement(element, DE_ID_PALETTE_TYPE, u"Rectangular");
    }
    made = made && insertValueElement(element, DE_ID_PALETTE_ITEM_SIZE, intText(v.paletteItemSize));
    if (DEFailsHere(made, u"palette.cpp", __LINE__, u"ve != 0")) return -1;
    // A defined palette must have one of the two types. A record set with another type fails here,
    // after its item size was inserted.
    if (v.paletteType != DE_PALETTE_HEXAGONAL && v.paletteType != DE_PALETTE_RECTANGULAR) return -1;
    return 0;
}

int dispatch(sDEObject* palette, int message, void* argument) {
    PaletteRep* rep = palette != nullptr ? repOf(palette) : nullptr;
    if (rep == nullptr) return baseProc(palette, message, argument);
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            // Assigned without freeing, since a new record owns no array yet; this must come
            // before any message that fills one.
            rep->value = DEPaletteValueInfo{};
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            // The array is released before baseProc sees the message, while the record can still
            // be reached.
            freeColors(rep);
            break;
        case DE_ID_PARSE_VALUE_ELEMENT:
            if (DEFailsHere(argument != nullptr, u"palette.cpp", __LINE__, u"element != 0")) return -1;
            return parseValue(palette, rep, static_cast<const sDETreeRep*>(argument));
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (DEFailsHere(argument != nullptr, u"palette.cpp", __LINE__, u"value != 0")) return -1;
            return serializeValues(palette, rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* query = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            if (DEFailsHere(query != nullptr, u"palette.cpp", __LINE__, u"qaa != 0")) return -1;
            // Both attributes are accepted whatever their size; the class of the elements is
            // checked later, when paletteColors collects them.
            if (query->attributeId == DE_ID_PALETTE_COLORS || query->attributeId == DE_ID_COLOR) return 1;
            break;
        }
        case DE_ID_GET_PALETTE_VALUE:
            if (DEFailsHere(argument != nullptr, u"palette.cpp", __LINE__, u"value != 0")) return -1;
            return getPaletteValue(palette, rep, static_cast<DEPaletteValueInfo*>(argument));
        case DE_ID_SET_PALETTE_VALUE:
            if (DEFailsHere(argument != nullptr, u"palette.cpp", __LINE__, u"value != 0")) return -1;
            return setPaletteValue(palette, rep, static_cast<const DEPaletteValueInfo*>(argument));
        default:
            break;
    }
    return baseProc(palette, message, argument);
}

// Building the vectors and the array can throw; such a failure is answered as -1 and does not
// leave the message call.
int palette_proc(sDEObject* object, int message, void* argument) {
    try {
        return dispatch(object, message, argument);
    } catch (...) {
        return -1;
    }
}

}  // namespace

bool register_palette() {
    return registerInterfaceClass(DE_ID_PALETTE, DE_ID_OBJECT, sizeof(PaletteRep), &palette_proc, &baseProc,
                                  u"palette.cpp", __LINE__);
}

}  // namespace de

// Graphic attribute values through the style chain, style lookup by name and
// the merge of the attributes of several objects.
#include "GraphicAttributes.h"

#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "BaseClasses.h"

namespace de {

namespace {

// The longest style chain followed; longer chains are cut as cycles are.
constexpr size_t kMaxChain = 64;

// A linear scan is enough here, since the chain walks stop adding at kMaxChain entries. Objects
// are compared by address, so two styles with equal content still count as different.
bool seenBefore(const std::vector<sDEObject*>& seen, sDEObject* object) {
    for (sDEObject* o : seen)
        if (o == object) return true;
    return false;
}

// The bytes are copied in memory order red, green, blue, alpha, so the numeric value of the word
// depends on the machine. On a little-endian one, red 0x11, green 0x22, blue 0x33 and alpha 0xFF
// give 0xFF332211.
unsigned colorWord(const DEColorValueInfo& c) {
    unsigned word = 0;
    const unsigned char bytes[4] = {c.red, c.green, c.blue, c.alpha};
    std::memcpy(&word, bytes, 4);
    return word;
}

// Only a negative answer counts as failure here, whereas sizeValue insists on exactly 1.
int intValue(sDEObject* object, int* value) {
    return DEProcessMessage(object, DE_ID_GET_INT_VALUE, value) < 0 ? -1 : 1;
}

// size times base, both required to answer 1; 0 without a base object.
int sizeValue(sDEObject* size, sDEObject* base, double* value) {
    // A missing base is not an error: the 0 makes collectOwnValues leave the bit unset, so the
    // search for this size goes on in the next style of the chain. With a base, a size of 2.0 and
    // a base of 0.5 give 1.0.
    if (base == nullptr) return 0;
    double a = 0.0;
    double b = 0.0;
    if (DEProcessMessage(size, DE_ID_GET_REAL_DOUBLE_VALUE, &a) != 1) return -1;
    if (DEProcessMessage(base, DE_ID_GET_REAL_DOUBLE_VALUE, &b) != 1) return -1;
    *value = a * b;
    return 1;
}

// Stricter than getColorList, which accepts an empty sequence with a count of 0. Here an empty
// list is a failure, so a colour bit that is set comes with at least one colour.
int colorList(sDEObject* object, unsigned* colors, int* count) {
    if (getColorList(object, colors, count) < 0 || *count <= 0) return -1;
    return 1;
}

// Step 3 of the collection: the wanted values of the object's own attribute
// objects; the bits found are added to *found. 1, or -1 on a failed value.
int collectOwnValues(const DEGraphicAttributesInfo& info, unsigned wanted, DEGraphicAttributesValuesInfo& v,
                     unsigned* found) {
    // An attribute is read only if it is still wanted and the object has it. Skipping the rest
    // keeps values that a nearer object of the chain has already supplied from being overwritten
    // by a style.
    auto take = [&](unsigned bit, sDEObject* object) { return (wanted & bit) != 0 && object != nullptr; };
    if (take(DE_GA_LAYERS, info.layers)) {
        // The first value that fails ends the collection. Values read before it stay in v and
        // their bits stay in *found, so the caller can still account for them.
        if (intValue(info.layers, &v.layers) < 0) return -1;
        *found |= DE_GA_LAYERS;
    }
    if (take(DE_GA_POINT_STYLE, info.pointStyle)) {
        if (intValue(info.pointStyle, &v.pointStyle) < 0) return -1;
        *found |= DE_GA_POINT_STYLE;
    }
    if (take(DE_GA_POINT_SIZE, info.pointSize)) {
        const int r = sizeValue(info.pointSize, info.basePointSize, &v.pointSize);
        if (r < 0) return -1;
        if (r > 0) *found |= DE_GA_POINT_SIZE;
    }
    if (take(DE_GA_POINT_COLOR, info.pointColor)) {
        if (colorList(info.pointColor, v.pointColors, &v.pointColorCount) < 0) return -1;
        *found |= DE_GA_POINT_COLOR;
    }
    if (take(DE_GA_CURVE_STYLE, info.curveStyle)) {
        if (intValue(info.curveStyle, &v.curveStyle) < 0) return -1;
        *found |= DE_GA_CURVE_STYLE;
    }
    if (take(DE_GA_CURVE_RADIUS, info.curveRadius)) {
        const int r = sizeValue(info.curveRadius, info.baseCurveRadius, &v.curveRadius);
        if (r < 0) return -1;
        if (r > 0) *found |= DE_GA_CURVE_RADIUS;
    }
    if (take(DE_GA_CURVE_COLOR1, info.curveColor1)) {
        if (colorList(info.curveColor1, v.curveColors1, &v.curveColor1Count) < 0) return -1;
        *found |= DE_GA_CURVE_COLOR1;
    }
    if (take(DE_GA_CURVE_COLOR2, info.curveColor2)) {
        if (colorList(info.curveColor2, v.curveColors2, &v.curveColor2Count) < 0) return -1;
        *found |= DE_GA_CURVE_COLOR2;
    }
    if (take(DE_GA_SURFACE_STYLE, info.surfaceStyle)) {
        if (intValue(info.surfaceStyle, &v.surfaceStyle) < 0) return -1;
        *found |= DE_GA_SURFACE_STYLE;
    }
    if (take(DE_GA_SURFACE_THICKNESS, info.surfaceThickness)) {
        const int r = sizeValue(info.surfaceThickness, info.baseSurfaceThickness, &v.surfaceThickness);
        if (r < 0) return -1;
        if (r > 0) *found |= DE_GA_SURFACE_THICKNESS;
    }
    if (take(DE_GA_SURFACE_COLOR1, info.surfaceColor1)) {
        if (colorList(info.surfaceColor1, v.surfaceColors1, &v.surfaceColor1Count) < 0) return -1;
        *found |= DE_GA_SURFACE_COLOR1;
    }
    if (take(DE_GA_SURFACE_COLOR2, info.surfaceColor2)) {
        if (colorList(info.surfaceColor2, v.surfaceColors2, &v.surfaceColor2Count) < 0) return -1;
        *found |= DE_GA_SURFACE_COLOR2;
    }
    if (take(DE_GA_LABEL_COLOR, info.labelColor)) {
        DEColorValueInfo color{};
        if (DEProcessMessage(info.labelColor, DE_ID_GET_COLOR_VALUE, &color) < 0) return -1;
        v.labelColor = colorWord(color);
        *found |= DE_GA_LABEL_COLOR;
    }
    // The font is no attribute object but a plain record, so a null family is what marks it as not
    // given. The record is copied whole, and the family pointer in the copy refers to the same
    // text.
    if ((wanted & DE_GA_LABEL_FONT) != 0 && info.labelFont.family != nullptr) {
        v.labelFont = info.labelFont;
        *found |= DE_GA_LABEL_FONT;
    }
    // A gstate of 0 means not given, so an object cannot use 0 to override a nonzero gstate of its
    // style.
    if ((wanted & DE_GA_GSTATE) != 0 && info.gstate != 0) {
        v.gstate = info.gstate;
        *found |= DE_GA_GSTATE;
    }
    return 1;
}

// Indexed by the style modifier, so the order must match the modifier values: 0 gives "_style", 1
// "_hint_style" and 2 "_hidden_style".
const char16_t* const kSuffixes[DE_STYLE_MODIFIER_COUNT] = {u"_style", u"_hint_style", u"_hidden_style"};

sDEObject* memberNamed(sDEObject* owner, const std::u16string& name) {
    // Only a positive index is used as a member identifier; for any other answer the owner is not
    // asked and the result is null, the same as for a member that is not there.
    const int id = DEGetStringIndex(name.c_str(), 0);
    return id > 0 ? DEGetMemberByID(owner, id) : nullptr;
}

// The fields the merge compares, with their bits.
struct MergeField {
    // A pointer to member lets one loop handle all the attribute objects: found->*f.field is that
    // field of whichever record found points to.
    sDEObject* DEGraphicAttributesInfo::*field;
    unsigned bit;
};

// A size and its base are two entries with the same bit. One mask bit therefore admits both, but
// each is filled and compared separately, so objects may agree on the base and differ in the size.
// Font and gstate are not attribute objects and are handled apart from this table.
const MergeField kMergeFields[] = {
    {&DEGraphicAttributesInfo::layers, DE_GA_LAYERS},
    {&DEGraphicAttributesInfo::pointStyle, DE_GA_POINT_STYLE},
    {&DEGraphicAttributesInfo::pointSize, DE_GA_POINT_SIZE},
    {&DEGraphicAttributesInfo::basePointSize, DE_GA_POINT_SIZE},
    {&DEGraphicAttributesInfo::pointColor, DE_GA_POINT_COLOR},
    {&DEGraphicAttributesInfo::curveStyle, DE_GA_CURVE_STYLE},
    {&DEGraphicAttributesInfo::curveRadius, DE_GA_CURVE_RADIUS},
    {&DEGraphicAttributesInfo::baseCurveRadius, DE_GA_CURVE_RADIUS},
    {&DEGraphicAttributesInfo::curveColor1, DE_GA_CURVE_COLOR1},
    {&DEGraphicAttributesInfo::surfaceStyle, DE_GA_SURFACE_STYLE},
    {&DEGraphicAttributesInfo::surfaceThickness, DE_GA_SURFACE_THICKNESS},
    {&DEGraphicAttributesInfo::baseSurfaceThickness, DE_GA_SURFACE_THICKNESS},
    {&DEGraphicAttributesInfo::surfaceColor1, DE_GA_SURFACE_COLOR1},
    {&DEGraphicAttributesInfo::labelColor, DE_GA_LABEL_COLOR},
};
constexpr size_t kMergeFieldCount = sizeof kMergeFields / sizeof kMergeFields[0];

bool sameFamily(const DEWChar* a, const DEWChar* b) {
    // With a null on either side the pointers decide, so two nulls are equal and a null never
    // equals a name. Otherwise the characters are compared, because equal names may be stored at
    // different addresses.
    if (a == nullptr || b == nullptr) return a == b;
    return std::u16string_view(a) == std::u16string_view(b);
}

// The fields of its own mask that the object's chain left empty, taken from
// the fallback style: the look of an object that no style describes.
void takeFallback(sDEObject* object, unsigned ownMask, DEGraphicAttributesInfo* found) {
    sDEObject* owner = DEGetOwner(object);
    sDEObject* fallback = owner != nullptr ? memberNamed(owner, u"default_fallback_style") : nullptr;
    // The fallback style may itself be the object being asked about; it has nothing to add to its
    // own fields then.
    if (fallback == nullptr || fallback == object) return;
    DEGraphicAttributesInfo info{};
    if (DEProcessMessage(fallback, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &info) < 0) return;
    for (const MergeField& f : kMergeFields) {
        // Only empty fields are filled, so whatever the chain supplied takes precedence, and a
        // field outside the object's own mask stays null.
        if (found->*f.field == nullptr && (ownMask & f.bit) != 0) found->*f.field = info.*f.field;
    }
}

// What one object contributes to a merge: its own mask and the fields found
// along its chain (itself, its styles, then its named styles).
void collectForMerge(sDEObject* object, unsigned* ownMask, DEGraphicAttributesInfo* found, bool withFallback) {
    std::memset(static_cast<void*>(found), 0, sizeof *found);
    *ownMask = 0;
    // Counts how often the chain has run out: the first time the named style is looked up, the
    // second time the default one, and the third time the walk ends.
    int lookups = 0;
    std::vector<sDEObject*> seen;
    sDEObject* element = object;
    // Ends on a null element, on an object met before and at kMaxChain objects. The repeat check
    // also covers the second lookup returning the default style that the first had already found.
    while (element != nullptr && !seenBefore(seen, element) && seen.size() < kMaxChain) {
        seen.push_back(element);
        DEGraphicAttributesInfo info{};
        if (DEProcessMessage(element, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &info) < 0) break;
        // Only the object itself sets the mask, and it comes first in the walk, so the mask is
        // known before any field is taken. The masks of the styles are ignored.
        if (element == object) *ownMask |= info.mask;
        for (const MergeField& f : kMergeFields) {
            // The first non-null field wins, so the object goes before its styles and a nearer
            // style before a farther one.
            if (found->*f.field == nullptr && (*ownMask & f.bit) != 0) found->*f.field = info.*f.field;
        }
        if (found->labelFont.family == nullptr && (*ownMask & DE_GA_LABEL_FONT) != 0)
            found->labelFont = info.labelFont;
        if (found->gstate == 0 && (*ownMask & DE_GA_GSTATE) != 0) found->gstate = info.gstate;
        element = info.graphicStyle;
        if (element == nullptr) {
            // The lookup starts from the original object, not from the last style reached, because
            // the style names are built from the object's class and type. If this first lookup
            // finds nothing the loop ends, as it has already tried the default names too.
            if (lookups == 0)
                element = findGraphicStyle(object, 0, false);
            else if (lookups == 1)
                element = findGraphicStyle(object, 0, true);
            ++lookups;
            if (lookups > 2) break;
        }
    }
    if (withFallback) takeFallback(object, *ownMask, found);
}

}  // namespace

// Copies just the fields named by bits and leaves to.mask alone; each caller updates the mask
// itself. It serves both directions, from an object's cache to the result and from the result to
// the cache.
void copyGraphicValues(DEGraphicAttributesValuesInfo& to, const DEGraphicAttributesValuesInfo& from,
                       unsigned bits) {
    if (bits & DE_GA_LAYERS) to.layers = from.layers;
    if (bits & DE_GA_POINT_STYLE) to.pointStyle = from.pointStyle;
    if (bits & DE_GA_POINT_SIZE) to.pointSize = from.pointSize;
    if (bits & DE_GA_POINT_COLOR) {
        // The array is copied whole and its count goes with it, since the count tells how many
        // entries hold colours.
        std::memcpy(to.pointColors, from.pointColors, sizeof to.pointColors);
        to.pointColorCount = from.pointColorCount;
    }
    if (bits & DE_GA_CURVE_STYLE) to.curveStyle = from.curveStyle;
    if (bits & DE_GA_CURVE_RADIUS) to.curveRadius = from.curveRadius;
    if (bits & DE_GA_CURVE_COLOR1) {
        std::memcpy(to.curveColors1, from.curveColors1, sizeof to.curveColors1);
        to.curveColor1Count = from.curveColor1Count;
    }
    if (bits & DE_GA_CURVE_COLOR2) {
        std::memcpy(to.curveColors2, from.curveColors2, sizeof to.curveColors2);
        to.curveColor2Count = from.curveColor2Count;
    }
    if (bits & DE_GA_SURFACE_STYLE) to.surfaceStyle = from.surfaceStyle;
    if (bits & DE_GA_SURFACE_THICKNESS) to.surfaceThickness = from.surfaceThickness;
    if (bits & DE_GA_SURFACE_COLOR1) {
        std::memcpy(to.surfaceColors1, from.surfaceColors1, sizeof to.surfaceColors1);
        to.surfaceColor1Count = from.surfaceColor1Count;
    }
    if (bits & DE_GA_SURFACE_COLOR2) {
        std::memcpy(to.surfaceColors2, from.surfaceColors2, sizeof to.surfaceColors2);
        to.surfaceColor2Count = from.surfaceColor2Count;
    }
    if (bits & DE_GA_LABEL_COLOR) to.labelColor = from.labelColor;
    if (bits & DE_GA_LABEL_FONT) to.labelFont = from.labelFont;
    if (bits & DE_GA_GSTATE) to.gstate = from.gstate;
}

// Accepts a single colour or a sequence of colours. The array must have room for DE_GA_MAX_COLORS
// words. On failure *count is 0, though colors may already hold some entries.
int getColorList(sDEObject* object, unsigned* colors, int* count) {
    *count = 0;
    if (object == nullptr) return -1;
    if (DEIsA(object, DE_ID_COLOR) > 0) {
        DEColorValueInfo color{};
        if (DEProcessMessage(object, DE_ID_GET_COLOR_VALUE, &color) < 0) return -1;
        colors[0] = colorWord(color);
        *count = 1;
        return 1;
    }
    if (DEIsA(object, DE_ID_SEQ) <= 0) return -1;
    const int size = DEGetAttributeSize(object, DE_ID_ELEMENTS);
    // Elements past DE_GA_MAX_COLORS are ignored without an error, which keeps the writes below
    // inside the array.
    const int n = size < DE_GA_MAX_COLORS ? size : DE_GA_MAX_COLORS;
    for (int i = 0; i < n; ++i) {
        sDEObject* element = DELookupAttributeElement(object, DE_ID_ELEMENTS, i, 1, DE_ID_COLOR);
        DEColorValueInfo color{};
        if (element == nullptr || DEProcessMessage(element, DE_ID_GET_COLOR_VALUE, &color) < 0) {
            *count = 0;
            return -1;
        }
        // One element that is missing or cannot give its colour fails the whole list, so a list is
        // never returned with gaps.
        colors[i] = colorWord(color);
    }
    *count = n > 0 ? n : 0;
    return 1;
}

// Walks from the object along its graphicStyle links, taking each wanted bit from the first object
// that has it. An answer of 1 does not mean that everything was found: the caller compares
// values->mask with what it wanted. An answer of -1 can leave some values filled in.
int collectGraphicAttributeValues(sDEObject* object, unsigned wanted, DEGraphicAttributesValuesInfo* values,
                                  bool followStyles) {
    std::vector<sDEObject*> seen;
    sDEObject* current = object;
    while (current != nullptr) {
        GobjectRep* rep = gobjectRep(current);
        if (rep == nullptr) return -1;
        seen.push_back(current);
        // Only bits that are both wanted and cached are used. If layers and point size are wanted
        // and the cache holds just layers, layers is copied and the object is then asked for point
        // size alone.
        const unsigned cached = rep->cache != nullptr ? wanted & rep->cache->mask : 0u;
        if (cached != 0) {
            copyGraphicValues(*values, *rep->cache, cached);
            values->mask |= cached;
            wanted &= ~cached;
        }
        // This test comes before the message, so an object whose cache covers everything wanted is
        // not asked at all.
        if (wanted == 0) return 1;
        DEGraphicAttributesInfo info{};
        if (DEProcessMessage(current, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &info) < 0) return -1;
        unsigned found = 0;
        const int answer = collectOwnValues(info, wanted, *values, &found);
        // The bits are recorded before the failure check, so values->mask also covers what was
        // read before the failing value. The cache is not updated in that case.
        values->mask |= found;
        if (answer < 0) return -1;
        // Without memory for the cache the values are found again next time.
        if (found != 0 && rep->cache == nullptr) rep->cache = new (std::nothrow) DEGraphicAttributesValuesInfo();
        if (rep->cache != nullptr) {
            // Just the bits found on this object go into its cache. Values from its styles are
            // cached in the styles' own records, not here.
            copyGraphicValues(*rep->cache, *values, found);
            rep->cache->mask |= found;
        }
        wanted &= ~found;
        if (!followStyles || wanted == 0 || info.graphicStyle == nullptr) return 1;
        // Checked before moving on, because the next round treats the style as a graphic object
        // and reads its record. A link to anything else is an error, not the end of the chain.
        if (DEIsA(info.graphicStyle, DE_ID_GOBJECT) <= 0) return -1;
        // A style met before (a cycle) or an endless chain gives nothing more.
        if (seenBefore(seen, info.graphicStyle) || seen.size() >= kMaxChain) return 1;
        current = info.graphicStyle;
    }
    return 1;
}

// Tries up to four names among the owner's members, from specific to general. For class "point",
// type "free" and modifier 0 they are point_free_style, default_point_free_style, point_style and
// default_point_style. A default for the type thus goes before a plain style for the class. With
// defaultsOnly just the two default names are tried.
sDEObject* findGraphicStyle(sDEObject* object, int styleModifier, bool defaultsOnly) {
    if (object == nullptr) return nullptr;
    if (DEIsA(object, DE_ID_GLABEL) > 0) {
        if (sDEObject* relation = DEGetControllingRelation(object)) {
            // A label is styled as the object it labels: from here on class, type and owner are
            // all those of the labelled object. A label without a controlling relation or labelled
            // object keeps its own.
            if (sDEObject* labelled = DEGetAttributeElement(relation, DE_ID_IN_OBJECT, 0)) object = labelled;
        }
    }
    // The modifier indexes kSuffixes below, so a value outside the table is reported and answered
    // with null.
    if (DEFailsHere(styleModifier >= 0 && styleModifier < DE_STYLE_MODIFIER_COUNT, u"GraphicAttributes.cpp",
                    __LINE__, u"(styleModifier>=0) && (styleModifier<DE_STYLE_MODIFIER_COUNT)"))
        return nullptr;
    const DEWChar* className = DEGetString(DEGetClass(object));
    if (className == nullptr) return nullptr;
    std::u16string type;
    appendTextFacet(object, u"type", type);
    const std::u16string name(className);
    const std::u16string suffix(kSuffixes[styleModifier]);
    sDEObject* owner = DEGetOwner(object);
    if (owner == nullptr) return nullptr;
    if (!type.empty()) {
        if (!defaultsOnly) {
            if (sDEObject* s = memberNamed(owner, name + u"_" + type + suffix)) return s;
        }
        if (sDEObject* s = memberNamed(owner, u"default_" + name + u"_" + type + suffix)) return s;
    }
    if (!defaultsOnly) {
        if (sDEObject* s = memberNamed(owner, name + suffix)) return s;
    }
    return memberNamed(owner, u"default_" + name + suffix);
}

// Reads styleModifier from *values as input and fills the rest as output. Only the mask is
// cleared, so a field means something only when its bit is set on return. Attributes found nowhere
// are still answered with 1.
int getGraphicAttributesValues(sDEObject* object, DEGraphicAttributesValuesInfo* values) {
    GobjectRep* rep = gobjectRep(object);
    if (values == nullptr || rep == nullptr) return -1;
    const int modifier = values->styleModifier;
    values->mask = 0;
    unsigned wanted = rep->mask & DE_GA_ALL;
    if (modifier != 0) {
        sDEObject* style = findGraphicStyle(object, modifier, false);
        if (style == nullptr) return -1;
        const unsigned before = values->mask;
        // Wanted bits outside this constant are not asked of the modifier style. They stay in
        // wanted and come from the object's own chain below, together with whatever the style did
        // not give.
        if (collectGraphicAttributeValues(style, wanted & 0x6FFFu, values, true) < 0) return -1;
        wanted &= ~(values->mask & ~before);
        // This branch neither reads nor updates rep->absent, so a lookup with a modifier does not
        // affect later ones without.
        if (wanted == 0) return 1;
        return collectGraphicAttributeValues(object, wanted, values, true) < 0 ? -1 : 1;
    }
    // Bits that neither the object, its styles nor its named styles gave the
    // last time are not looked for again until the cache is emptied.
    wanted &= ~rep->absent;
    if (wanted == 0) return 1;
    if (collectGraphicAttributeValues(object, wanted, values, true) < 0) return -1;
    wanted &= ~values->mask;
    if (wanted == 0) return 1;
    DEGraphicAttributesInfo merged{};
    sDEObject* alone[1] = {object};
    // The merge of this one object is used for its search: unlike the collection above, it also
    // goes through the styles found by name.
    DEMergeGraphicAttributesInfo merge{&merged, 1, alone};
    mergeGraphicAttributes(&merge);
    // The merged fields are handed to the object before the second collection, which asks the
    // object for its attributes again. Without this step that collection would walk the same chain
    // with the same result.
    DEProcessMessage(object, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &merged);
    const unsigned before = values->mask;
    if (collectGraphicAttributeValues(object, wanted, values, true) < 0) return -1;
    wanted &= ~(values->mask & ~before);
    // Just the bits still missing after both collections are remembered. The record is fetched
    // anew, as the object has handled messages since it was first read.
    if (GobjectRep* again = gobjectRep(object)) again->absent |= wanted;
    return 1;
}

// A field of the result is set when every object that has it agrees on the same attribute object.
// Objects without the field are passed over and do not break the agreement. A count of 0 gives an
// empty result and the answer 1.
int mergeGraphicAttributes(DEMergeGraphicAttributesInfo* info, bool withFallback) {
    if (info == nullptr || info->result == nullptr || info->count < 0 ||
        (info->count > 0 && info->objects == nullptr))
        return -1;
    DEGraphicAttributesInfo result{};
    // Once a field is in conflict it must stay null. Without this flag the values A, B, A would
    // set the slot to A, clear it at B and set it to A again.
    bool common[kMergeFieldCount];
    for (bool& c : common) c = true;
    bool fontCommon = true;
    bool gstateCommon = true;
    for (int i = 0; i < info->count; ++i) {
        sDEObject* object = info->objects[i];
        if (object == nullptr) continue;
        unsigned ownMask = 0;
        DEGraphicAttributesInfo found{};
        collectForMerge(object, &ownMask, &found, withFallback);
        // The mask is the union of the objects' own masks, so a bit may be set while its field is
        // null because the objects disagree or have no value.
        result.mask |= ownMask;
        for (size_t k = 0; k < kMergeFieldCount; ++k) {
            sDEObject* value = found.*kMergeFields[k].field;
            if (!common[k] || value == nullptr) continue;
            sDEObject*& slot = result.*kMergeFields[k].field;
            if (slot == nullptr) {
                // Agreement means the same attribute object, not an equal value: two colour
                // objects of the same colour still conflict.
                slot = value;
            } else if (slot != value) {
                slot = nullptr;
                common[k] = false;
            }
        }
        if (fontCommon && found.labelFont.family != nullptr) {
            if (result.labelFont.family == nullptr) {
                // Only the family is compared between fonts; the other members of the record come
                // from the first object that has a font.
                result.labelFont = found.labelFont;
            } else if (!sameFamily(result.labelFont.family, found.labelFont.family)) {
                result.labelFont = DEFontInfo{};
                fontCommon = false;
            }
        }
        if (found.gstate != 0) {
            // The union is gathered even after the objects disagree, outside the gstateCommon
            // test. States 1 and 2 give a gstate of 0 and a union of 3.
            result.gstateUnion |= static_cast<unsigned>(found.gstate);
            if (gstateCommon) {
                if (result.gstate == 0) {
                    result.gstate = found.gstate;
                } else if (result.gstate != found.gstate) {
                    result.gstate = 0;
                    gstateCommon = false;
                }
            }
        }
    }
    *info->result = result;
    return 1;
}

}  // namespace de

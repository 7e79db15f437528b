// The exported helpers: object navigation, strings and facets of other
// objects, descriptions with object references, implicit objects, labels,
// formulas and fonts. Each is a short composition of core calls and messages.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabelPlacement.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEValueText.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEViews.h>
#include <ovxmk/MKGraphics.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "BaseSupport.h"

namespace {

// Builds the module's shared helpers from core calls and messages: following references,
// collecting text, filling in descriptions, creating implicit objects, finding labels, evaluating
// formulas and storing fonts. They work on objects passed in by the caller and mostly report
// failure by a null, false or negative answer, with exceptions caught inside many of them. The
// implicit object helpers also take over ownership: on success the objects go into a pick entry,
// and on a failed or undefined result they are destroyed. The one piece of changing shared state
// is the nesting count used while dereferencing.
const DEWChar* const kFontStyleNames[4] = {u"bold", u"italic", u"strike", u"underline"};

// Objects of these two classes are followed by DEDereference; an object of any other class ends
// the walk.
bool isReference(sDEObject* object) {
    return DEIsA(object, DE_ID_REF) == 1 || DEIsA(object, DE_ID_SEQ_ELEMENT) == 1;
}

// A seq_element dereferences its sequence inside get_target; the nesting
// bound ends a cycle that runs through such nested calls.
constexpr int kMaxNestedDereferences = 32;
// Number of DEDereference calls now running inside one another. The visited list of one call
// cannot see the objects of an outer call, so this count is what stops a cycle across calls.
int nestedDereferences = 0;

// Ties the count to a scope, so it drops again on every return and on an exception. Copying is
// forbidden because a copy would count down without having counted up.
class NestingGuard {
public:
    NestingGuard() { ++nestedDereferences; }
    ~NestingGuard() { --nestedDereferences; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

// Enumerator callback: user must be the vector given to the enumerator, and item is an object.
void collectObject(void* user, void* item) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
}

// The label relations that observe the object with event value changed.
std::vector<sDEObject*> labelRelationsOf(sDEObject* object) {
    std::vector<sDEObject*> relations;
    if (object == nullptr) return relations;
    DEObjectEnumerator enumerator{&collectObject, &relations};
    DEGetMatchingObservers(object, DE_EVENT_VALUE_CHANGED, DE_ID_LABEL_RELATION, &enumerator);
    return relations;
}

// The relation goes first, then the objects it links. Null entries are skipped, and a null array
// is allowed whatever the count.
void destroyAll(int count, sDEObject** objects, sDEObject* relation) {
    if (relation != nullptr) DEDestroyObject(relation);
    for (int i = 0; objects != nullptr && i < count; ++i)
        if (objects[i] != nullptr) DEDestroyObject(objects[i]);
}

void clearImplicitSlots(DEPickInfo* pick) {
    if (pick == nullptr) return;
    std::fill(std::begin(pick->implicit), std::end(pick->implicit), nullptr);
}

sMKPoint3* pointHandle(sDEObject* point) {
    void* handle = nullptr;
    return DEProcessMessage(point, DE_ID_GET_MK_HANDLE, &handle) > 0 ? static_cast<sMKPoint3*>(handle)
                                                                     : nullptr;
}

sDETreeRep* newElement(int elementId, const std::u16string& text) {
    return DECreateTreeRep(elementId, text.c_str());
}

}  // namespace

// Climbs the owner chain to its end; an object without an owner is its own top owner.
BASE_API sDEObject* DEGetTopOwner(sDEObject* object) {
    if (object == nullptr) return nullptr;
    for (sDEObject* owner = DEGetOwner(object); owner != nullptr; owner = DEGetOwner(owner)) object = owner;
    return object;
}

// Follows references until a non-reference is reached, which may be the object passed in. The
// result is null for a null object, a failed get_target, an empty target, a cycle or too deep a
// nesting, so callers must check it.
BASE_API sDEObject* DEDereference(sDEObject* object) {
    try {
        if (nestedDereferences >= kMaxNestedDereferences) return nullptr;
        NestingGuard nesting;
        std::vector<sDEObject*> visited;
        while (object != nullptr && isReference(object)) {
            // Meeting an object a second time in this chain means the references form a ring, for
            // example A to B to A, which would otherwise never end.
            if (std::find(visited.begin(), visited.end(), object) != visited.end()) return nullptr;
            visited.push_back(object);
            sDEObject* target = nullptr;
            if (DEProcessMessage(object, DE_ID_GET_TARGET, &target) < 0) return nullptr;
            object = target;
        }
        return object;
    } catch (...) {
        return nullptr;
    }
}

BASE_API sDEObject* DELookupAttributeElement(sDEObject* object, int attribute, int index, int requireDefined,
                                             int classId) {
    // Dereferencing comes before the check, so the defined state and the class are required of the
    // target and not of the reference to it.
    return DECheckAttribute(DEDereference(DEGetAttributeElement(object, attribute, index)), requireDefined,
                            classId);
}

namespace de {

// The value is written straight after what out holds, without a string of
// its own on the way.
bool appendStringValue(sDEObject* string, std::u16string& out) {
    // Remembers the old length so that text written before an exception can be cut off again.
    const std::size_t mark = out.size();
    try {
        if (string == nullptr) return false;
        sDEOutStream stream{&appendTextCallback, &out};
        return DEProcessMessage(string, DE_ID_GET_STRING_VALUE, &stream) >= 0;
    } catch (...) {
        out.resize(mark);
        return false;
    }
}

bool appendStringValue(sDEObject* object, const DEWChar* name, std::u16string& out) {
    try {
        if (object == nullptr || name == nullptr) return false;
        int id = DEGetStringIndex(name, 0);
        // A name without a positive id cannot name a member, so the lookup ends here.
        if (id <= 0) return false;
        sDEObject* member = DEGetMemberByID(object, id);
        return member != nullptr && appendStringValue(member, out);
    } catch (...) {
        return false;
    }
}

bool appendTextFacet(sDEObject* object, const DEWChar* facet, std::u16string& out) {
    try {
        if (object == nullptr || facet == nullptr) return false;
        // The facet is gathered in a string of its own and appended only after a positive answer,
        // so a refused facet leaves out unchanged. An answer of 0 counts as refused here, unlike
        // in appendStringValue.
        TextStream text;
        DEGetTextFacetInfo info{};
        info.facet = facet;
        info.out = text.stream();
        if (DEProcessMessage(object, DE_ID_GET_TEXT_FACET, &info) <= 0) return false;
        out += text.text;
        return true;
    } catch (...) {
        return false;
    }
}

bool setStringArg(std::u16string& text, int n, const DEWChar* value) {
    try {
        std::u16string pattern = u"${" + decimalText(n) + u"}";
        std::u16string replacement = value != nullptr ? std::u16string(value) : std::u16string();
        bool replaced = false;
        for (size_t at = text.find(pattern); at != std::u16string::npos; at = text.find(pattern, at)) {
            text.replace(at, pattern.size(), replacement);
            // Continues behind the inserted text. If the value for argument 1 itself contained
            // "${1}", searching from the same place would find it again without end.
            at += replacement.size();
            replaced = true;
        }
        return replaced;
    } catch (...) {
        return false;
    }
}

// Puts the object's id in place of argument number n. With n = 1 and id 57, "(${1},${2})" becomes
// "(${57},${2})" and the answer is true. Only the first match is replaced.
bool setDescriptionStringArg(std::u16string& text, int n, sDEObject* object) {
    try {
        if (object == nullptr) return false;
        std::u16string number = decimalText(n);
        std::u16string pattern = u"{" + number;
        std::u16string id = decimalText(DEGetID(object));
        for (size_t at = text.find(pattern); at != std::u16string::npos; at = text.find(pattern, at + 1)) {
            size_t behind = at + pattern.size();
            // A further digit means a longer number: for n = 1, "{12" is not a match.
            if (behind < text.size() && text[behind] >= u'0' && text[behind] <= u'9') continue;
            text.replace(at + 1, number.size(), id);
            return true;
        }
        // Without a placeholder the reference is appended: empty text becomes "(${57})", and
        // "(${12})" becomes "(${12},${57})" as the last character gives way to a comma. Text that
        // starts with anything but a bracket stays as it is. The answer is false even when the
        // text has grown.
        std::u16string reference = u"${" + id + u"}";
        if (text.empty()) {
            text = u"(" + reference + u")";
        } else if (text[0] == u'(') {
            text.back() = u',';
            text += reference + u")";
        }
        return false;
    } catch (...) {
        return false;
    }
}

// Links the relation and runs it, links first because operate works on them. Answers 1 when the
// object came out defined, 0 when it ran but the object is undefined, and -1 on failure. After 1
// the pick entry holds both objects; after 0, or a failed link or operate, both are destroyed and
// the caller must not use them again.
int operateAndCheckImplicit(sDEObject* object, sDEObject* relation, DEPickInfo* pick) {
    try {
        int answer = -1;
        if (object != nullptr && relation != nullptr && pick != nullptr) {
            int linked = DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
            int operated = linked >= 0 ? DEProcessMessage(relation, DE_ID_OPERATE, nullptr) : -1;
            if (linked >= 0 && operated >= 0) {
                if (DECheckObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED) == 1) {
                    pick->implicit[0] = object;
                    pick->implicit[1] = relation;
                    return 1;
                }
                answer = 0;
            }
        }
        clearImplicitSlots(pick);
        destroyAll(1, &object, relation);
        return answer;
    } catch (...) {
        return -1;
    }
}

int operateAndCheckImplicitPointSequence(int count, sDEObject** points, sDEObject* relation,
                                         DECreateImplicitObjects* cio) {
    try {
        // The points and the relation must fit the entry's five slots.
        const int slots = static_cast<int>(sizeof(DEPickInfo::implicit) / sizeof(DEPickInfo::implicit[0]));
        // The relation takes one slot after the points, so count must stay below the number of
        // slots: two to four points with five slots. The index is checked against the list's
        // capacity.
        bool usable = points != nullptr && count >= 2 && count < slots && relation != nullptr &&
                      cio != nullptr && cio->picks != nullptr && cio->picks->items != nullptr &&
                      cio->index >= 0 && cio->index < cio->picks->capacity;
        if (usable) {
            for (int i = 0; i < count; ++i) usable = usable && points[i] != nullptr;
        }
        if (!usable || DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr) < 0 ||
            DEProcessMessage(relation, DE_ID_OPERATE, nullptr) < 0) {
            destroyAll(points != nullptr ? count : 0, points, relation);
            return -1;
        }
        // One defined point is enough to go on; with none, everything is destroyed and the answer
        // is 0.
        bool anyDefined = false;
        for (int i = 0; i < count; ++i)
            anyDefined =
                anyDefined || DECheckObjectStateBits(points[i], DE_STATE_DEFINED, DE_STATE_DEFINED) == 1;
        if (!anyDefined) {
            destroyAll(count, points, relation);
            return 0;
        }
        auto pick = OVX_MK(MKPickPointInArray3);
        // Only the first two points compete for the pick, even if the sequence is longer.
        sMKPoint3* handles[2] = {pointHandle(points[0]), pointHandle(points[1])};
        const DEPickList* picks = cio->picks;
        MKPickRay ray{picks->rayOrigin, picks->rayDirection, 0.3, 200.0};
        int chosen = -1;
        int answer = pick != nullptr && handles[0] != nullptr && handles[1] != nullptr
                         ? pick(2, handles, &ray, &chosen)
                         : -1;
        // A negative answer is a failure and gives -1; no point hit, or an index outside the two
        // handles, ends with -1 or 0 by the same test, and the objects are destroyed.
        if (answer <= 0 || chosen < 0 || chosen >= 2) {
            destroyAll(count, points, relation);
            return answer < 0 ? -1 : 0;
        }
        // The picked point must be in slot 0. With points P, Q, R and chosen = 1 the slots become
        // Q, P, R and then the relation; the caller's array is reordered too.
        std::swap(points[0], points[chosen]);
        DEPickInfo& entry = cio->picks->items[cio->index];
        clearImplicitSlots(&entry);
        for (int i = 0; i < count; ++i) entry.implicit[i] = points[i];
        entry.implicit[count] = relation;
        return 1;
    } catch (...) {
        return -1;
    }
}

// Asks the relation controlling a, then the one controlling b, always with the pair in the order
// a, b. The first answer other than 0 decides, so a failure at a's relation ends the search before
// b's is asked. Outputs without relations are equal only if they are the same object.
int areOutputsEqual(sDEObject* a, sDEObject* b) {
    if (a == nullptr || b == nullptr) return 0;
    if (a == b) return 1;
    sDEObject* pair[2] = {a, b};
    for (sDEObject* output : pair) {
        sDEObject* relation = DEGetControllingRelation(output);
        if (relation == nullptr) continue;
        int answer = DEProcessMessage(relation, DE_ID_ARE_OUTPUTS_EQUAL, pair);
        if (answer < 0) return -1;
        if (answer > 0) return 1;
    }
    return 0;
}

sDEObject* getNameLabel(sDEObject* object) {
    try {
        for (sDEObject* relation : labelRelationsOf(object)) {
            // A relation with an in_target labels something other than the bare name, so it is
            // passed over; isNameLabel uses the same test.
            if (DEGetAttributeSize(relation, DE_ID_IN_TARGET) > 0) continue;
            if (sDEObject* label = DEGetAttributeElement(relation, DE_ID_OUT_LABEL, 0)) return label;
        }
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

sDEObject* getFirstContainingLabel(sDEObject* object) {
    try {
        for (sDEObject* relation : labelRelationsOf(object)) {
            // Only the first in_target element counts, and the first matching relation decides,
            // even if its label is null.
            if (DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0) == object)
                return DEGetAttributeElement(relation, DE_ID_OUT_LABEL, 0);
        }
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

// Prefers the in_target and falls back to the in_object, which is what a name label has. Null when
// no relation controls the label.
sDEObject* getLabelTarget(sDEObject* label) {
    sDEObject* relation = DEGetControllingRelation(label);
    if (relation == nullptr) return nullptr;
    if (sDEObject* target = DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0)) return target;
    return DEGetAttributeElement(relation, DE_ID_IN_OBJECT, 0);
}

bool isNameLabel(sDEObject* label) {
    sDEObject* relation = DEGetControllingRelation(label);
    return relation != nullptr && DEGetAttributeSize(relation, DE_ID_IN_TARGET) <= 0;
}

bool pinnedLabelOffsetAt(const DEProcessInputEventInfo* event, double* dx, double* dy) {
    if (event == nullptr || dx == nullptr || dy == nullptr || event->box == nullptr ||
        event->box->object == nullptr || event->picks == nullptr || !event->picks->hasRay)
        return false;
    // Every point of the pick ray shows under the pointer, and the view
    // draws a pinned label's reference point at its offset from the view's
    // centre, in the units of its label offsets: one point of the ray
    // converted by the view is the pointer's offset whatever the lens and
    // the size of the view.
    const double* o = event->picks->rayOrigin;
    // The fourth coordinate 1.0 makes the ray's origin a point in homogeneous coordinates.
    DECalculateLabelOffsetInfo place{{o[0], o[1], o[2], 1.0}, 0.0, 0.0};
    if (DEProcessMessage(event->box->object, DE_ID_CALCULATE_LABEL_OFFSET, &place) != 1 ||
        !std::isfinite(place.dx) || !std::isfinite(place.dy))
        return false;
    *dx = place.dx;
    *dy = place.dy;
    return true;
}

sMKExpression* getMKExpression(sDEObject* object) {
    void* handle = nullptr;
    int s = DEProcessMessage(object, DE_ID_GET_MK_HANDLE, &handle);
    if (DEFailsHere(s > 0, u"base-Helpers.cpp", __LINE__, u"s > 0")) return nullptr;
    return static_cast<sMKExpression*>(handle);
}

// Answers 1 for a formula that is a plain number, 0 for one that is not, and -1 when an argument,
// the create function or the expression itself is missing. The evaluator gets real directly, so
// its content should be used only after 1.
int evaluateExpressionToReal(const DEWChar* text, sMKReal* real) {
    auto create = OVX_MK(MKCreateExpression);
    auto destroy = OVX_MK(MKDestroyExpression);
    auto initialize = OVX_MK(MKInitializeExpression);
    auto variables = OVX_MK(MKGetNumberOfVariables);
    auto evaluate = OVX_MK(MKEvaluateExpression);
    if (text == nullptr || real == nullptr || create == nullptr) return -1;
    sMKExpression* formula = create();
    if (formula == nullptr) return -1;
    MKExpressionUnits units{0, 0, 0};
    // The order matters: evaluation is tried only after the text was accepted and found free of
    // variables. A result with an angle, length or time dimension is rejected.
    bool ok = initialize(formula, text) == 1 && variables(formula) == 0 &&
              evaluate(formula, real, &units) == 1 && units.angleDimension == 0 &&
              units.lengthDimension == 0 && units.timeDimension == 0;
    destroy(formula);
    return ok ? 1 : 0;
}

int serializeFont(DEFontInfo* font, sDETreeRep* element) {
    try {
        if (font == nullptr || element == nullptr) return -1;
        // A font without a family writes nothing at all, not even its size or style, and this
        // counts as success.
        if (font->family == nullptr) return 1;
        sDETreeRep* family = newElement(DE_ID_FONT_FAMILY, font->family);
        sDETreeRep* point = newElement(DE_ID_FONT_POINT, decimalText(font->pointSize));
        sDETreeRep* style = nullptr;
        if (font->style != 0) {
            TextStream names;
            DESerializeBitset(font->style, 4, kFontStyleNames, names.stream());
            style = newElement(DE_ID_FONT_STYLE, names.text);
        }
        // The nodes are not yet linked to each other or to the element, so those that were created
        // must be destroyed one by one.
        if (family == nullptr || point == nullptr || (font->style != 0 && style == nullptr)) {
            for (sDETreeRep* node : {family, point, style})
                if (node != nullptr) DEDestroyTreeRep(node);
            return -1;
        }
        // Chains the nodes as siblings and inserts them through the first. Without a style the
        // last link is null, which ends the chain.
        family->next = point;
        point->next = style;
        DEInsertTreeRepChild(element, family);
        return 1;
    } catch (...) {
        return -1;
    }
}

// Reads one element into the font: 0 means it is not a font element, so the caller can try it
// elsewhere. The font must start with a null family or one allocated with new[], since the old one
// is deleted here.
int parseFont(DEFontInfo* font, const sDETreeRep* element) {
    try {
        if (font == nullptr || element == nullptr) return -1;
        const DEWChar* text = element->text;
        switch (element->elementId) {
            case DE_ID_FONT_FAMILY: {
                delete[] font->family;
                // Cleared at once, so a failed allocation leaves no pointer to freed memory.
                font->family = nullptr;
                if (text != nullptr) {
                    size_t length = std::char_traits<DEWChar>::length(text);
                    font->family = new (std::nothrow) DEWChar[length + 1];
                    if (font->family == nullptr) return -1;
                    std::copy(text, text + length + 1, font->family);
                }
                return 1;
            }
            case DE_ID_FONT_POINT: {
                if (text == nullptr) {
                    font->pointSize = 0;
                    return 1;
                }
                // Parsed into a local value, so unreadable text keeps the old size.
                int value = font->pointSize;
                int answer = DEParseInt(text, nullptr, &value);
                if (answer > 0) font->pointSize = value;
                return answer;
            }
            case DE_ID_FONT_STYLE: {
                if (text == nullptr) {
                    font->style = 0;
                    return 1;
                }
                // The bits also go through a local value: an unknown style name gives -1 and the
                // old style stays.
                unsigned bits = 0;
                if (DEParseBitset(text, nullptr, 4, kFontStyleNames, &bits) != 1) return -1;
                font->style = bits;
                return 1;
            }
            default:
                return 0;
        }
    } catch (...) {
        return -1;
    }
}

}  // namespace de

// The shared messages of the edges and vertices of objects.
#include "PlacedElement.h"

#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "BaseServices.h"
#include "Geometry3Utils.h"

namespace de::construction {

namespace {

bool isBlank(DEWChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

void skipBlanks(const DEWChar*& p) {
    while (*p != 0 && isBlank(*p)) ++p;
}

// One decimal int with an optional sign; false without digits or beyond int.
bool readInt(const DEWChar*& p, int& out) {
    // Reads through a copy, so p and out change only on success.
    const DEWChar* q = p;
    const bool negative = *q == u'-';
    if (*q == u'-' || *q == u'+') ++q;
    if (*q < u'0' || *q > u'9') return false;
    long long value = 0;
    while (*q >= u'0' && *q <= u'9') {
        value = value * 10 + (*q - u'0');
        // The bound is one above INT_MAX to let the digits of INT_MIN through: 2147483648 passes
        // here, and the range test below then accepts it only with a minus sign. Testing after
        // each digit also keeps the long long from overflowing on long input.
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
        ++q;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return false;
    out = static_cast<int>(value);
    p = q;
    return true;
}

}  // namespace

int parsePosition(const DEWChar* text, int* out, int count) {
    if (text == nullptr) return -1;
    const DEWChar* p = text;
    skipBlanks(p);
    // On an empty text this steps past the terminator, which is harmless because the return
    // follows before p is read again.
    if (*p++ != u'(') return -1;
    for (int i = 0; i < count; ++i) {
        skipBlanks(p);
        if (!readInt(p, out[i])) return -1;
        skipBlanks(p);
        // The separator expected depends on the index: for a pair, a comma after the first number
        // and the closing parenthesis after the second. "(3)" read as a pair therefore fails here
        // with out[0] already 3.
        if (*p++ != (i + 1 < count ? u',' : u')')) return -1;
    }
    return 1;
}

}  // namespace de::construction

namespace de::codec {

namespace {

// -1 lies outside 0 .. count - 1, so copyVertex answers Undefined until a position has been
// chosen.
void none(void* field, int count) {
    for (int i = 0; i < count; ++i) static_cast<int*>(field)[i] = -1;
}

template <int Count>
int initNone(const ElementContext& c, void*) {
    none(c.field, Count);
    return 0;
}

template <int Count>
int parse(const ElementContext& c, const DEWChar* text) {
    return construction::parsePosition(text, static_cast<int*>(c.field), Count);
}

template <int Count>
int write(const ElementContext& c, std::u16string& text) {
    const int* position = static_cast<const int*>(c.field);
    // Writes no blanks: the position 3, 5 becomes "(3,5)", which parse reads back to the same
    // ints.
    std::string out = "(" + std::to_string(position[0]);
    for (int i = 1; i < Count; ++i) out += "," + std::to_string(position[i]);
    out += ")";
    // Widening char by char is enough, as the text holds only digits, signs, commas and
    // parentheses.
    text.assign(out.begin(), out.end());
    return 1;
}

}  // namespace

const ElementCodec pairInParentheses{&initNone<2>, nullptr, nullptr, &parse<2>, &write<2>};
const ElementCodec indexInParentheses{&initNone<1>, nullptr, nullptr, &parse<1>, &write<1>};

}  // namespace de::codec

namespace de::construction {

// The ends stay owned by writeEdge, which destroys them after this returns. made is tested first
// because either end may be null when it is false.
Computed storeEdge(ConstructionInputs& in, bool made, sMKPoint3* a, sMKPoint3* b) {
    // An edge whose ends meet is no segment: undefined, whatever the line held.
    if (!made || MK(in.mk, MKArePointsEqual3)(a, b) == 1) return Computed::Undefined;
    sMKPoint3* ends[2] = {a, b};
    return definedIf(storeSublineInfo(in.output, 2, 2, ends) > 0);
}

int atPoints(const MKFunctionTable* mk, const double* coordinates, int count,
             const std::function<int(sMKPoint3* const* points)>& find) {
    // Null entries let the cleanup loop below skip points that were not made; if the second point
    // fails, the first is still destroyed.
    sMKPoint3* points[2] = {};
    bool ok = count >= 1 && count <= 2;
    for (int i = 0; ok && i < count; ++i) {
        points[i] = MK(mk, MKCreatePoint3)();
        // The second point starts at coordinates[4], so a count of 2 needs 8 doubles.
        ok =
            points[i] != nullptr && MK(mk, MKSetPointDoubleCoordinates3)(coordinates + 4 * i, points[i]) >= 0;
    }
    // The points live only for this call; find must copy what it wants to keep.
    const int answer = ok ? find(points) : -1;
    for (sMKPoint3* p : points)
        if (p != nullptr) MK(mk, MKDestroyPoint3)(p);
    return answer;
}

Computed copyVertex(ConstructionInputs& in, int count, sMKPoint3* const* vertices, int position) {
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    // The position can be -1, come from text, or no longer fit an input whose vertices have
    // changed, so it is checked against the current count at each compute.
    if (point == nullptr || vertices == nullptr || position < 0 || position >= count)
        return Computed::Undefined;
    return definedIf(MK(in.mk, MKCopyPoint3)(vertices[position], point) >= 0);
}

int isOnVertex(const PlacedContext& c, sDEObject* other, int count, sMKPoint3* const* vertices) {
    if (DEIsA(other, DE_ID_POINT3) != 1) return 0;
    std::vector<sDEObject*> on;
    // An input without a controlling relation has nothing to report; the list stays empty and the
    // answer is 0, even for a point that coincides with the vertex.
    if (sDEObject* relation = DEGetControllingRelation(c.input)) {
        DEGetObjectsOnInfo os{
            [](void* user, sDEObject* o) { static_cast<std::vector<sDEObject*>*>(user)->push_back(o); }, &on};
        if (DEProcessMessage(relation, DE_ID_GET_OBJECTS_ON, &os) < 0) return -1;
    }
    if (std::find(on.begin(), on.end(), other) == on.end()) return 0;
    const int position = c.position[0];
    if (vertices == nullptr || position < 0 || position >= count) return 0;
    sMKPoint3* point = getPointHandle(other);
    if (point == nullptr || c.mk == nullptr) return -1;
    return MK(c.mk, MKArePointsEqual3)(point, vertices[position]) == 1 ? 1 : 0;
}

int pickPoint(const MKFunctionTable* mk, MKPickRay& ray, int count, sMKPoint3* const* points) {
    int index = -1;
    const int status = MK(mk, MKPickPointInArray3)(count, const_cast<sMKPoint3**>(points), &ray, &index);
    if (G3_FAILS(status >= 0)) return -2;
    // The depth is read after the kernel call, and a hit with a depth below 0 counts as none.
    return status > 0 && ray.depth >= 0 ? index : -1;
}

int nearestPoint(const MKFunctionTable* mk, const double* place, int count, sMKPoint3* const* points) {
    int index = -1;
    // atPoints passes back only the status, so the index leaves the lambda by reference. A status
    // other than 1 gives -1.
    const int status = atPoints(mk, place, 1, [&](sMKPoint3* const* p) {
        return MK(mk, MKGetNearestPointInArray3)(count, const_cast<sMKPoint3**>(points), p[0], &index);
    });
    return status == 1 ? index : -1;
}

namespace {

int* positionOf(const PlacedRules& rules, sDEObject* relation) {
    return relation != nullptr ? static_cast<int*>(DEGetRep(relation, rules.classId)) : nullptr;
}

sDEObject* inputOf(const PlacedRules& rules, sDEObject* relation, bool anyClass = false) {
    return input(relation, rules.inputAttribute, 0, true, anyClass ? 0 : rules.inputClass);
}

bool samePosition(const PlacedRules& rules, const int* a, const int* b) {
    // The ints are compared in order, so for two positions (0,1) and (1,0) differ.
    return std::memcmp(a, b, sizeof(int) * static_cast<std::size_t>(rules.positions)) == 0;
}

// The relation of an output of this class, or null.
sDEObject* relationOf(const PlacedRules& rules, sDEObject* output) {
    sDEObject* relation = output != nullptr ? DEGetControllingRelation(output) : nullptr;
    return relation != nullptr && DEIsA(relation, rules.classId) == 1 ? relation : nullptr;
}

// Decides equality without geometry: both outputs must come from relations of this class, on the
// identical input object, with the same position. Outputs of another class, or with no input
// found, answer 0; a missing data part is a failure.
int areOutputsEqual(const PlacedRules& rules, sDEObject* const* pair) {
    if (G3_FAILS(pair != 0)) return -1;
    sDEObject* inputs[2] = {};
    const int* positions[2] = {};
    for (int i = 0; i < 2; ++i) {
        sDEObject* relation = relationOf(rules, pair[i]);
        if (relation == nullptr) return 0;
        positions[i] = positionOf(rules, relation);
        if (G3_FAILS(positions[i] != 0)) return -1;
        inputs[i] = inputOf(rules, relation);
        if (inputs[i] == nullptr) return 0;
    }
    return inputs[0] == inputs[1] && samePosition(rules, positions[0], positions[1]) ? 1 : 0;
}

// Tries in turn the input itself, the input's own answer about the other object, another output of
// this class on the same input, and last the class's belongsFurther.
int doesBelongTo(const PlacedRules& rules, sDEObject* relation, sDEObject* other) {
    sDEObject* object = inputOf(rules, relation, true);
    if (object == nullptr) return -1;
    if (other == object) return 1;
    const int answer = DEProcessMessage(object, DE_ID_DOES_BELONG_TO, other);
    // For point outputs a failure of the input ends the search; for other output classes it counts
    // as no and the steps below still run.
    if (answer < 0 && rules.outputClass == DE_ID_POINT3) return -1;
    if (answer == 1) return 1;
    if (DEIsA(other, rules.outputClass) != 1) return 0;
    if (sDEObject* theirs = relationOf(rules, other)) {
        if (input(theirs, rules.inputAttribute, 0, false) == object) {
            const int* mine = positionOf(rules, relation);
            const int* their = positionOf(rules, theirs);
            if (G3_FAILS(mine != 0 && their != 0)) return -1;
            // On a shared input the positions settle it: 2 against 3 answers 0 and belongsFurther
            // is not asked. An output on a different input falls through to it.
            return samePosition(rules, mine, their) ? 1 : 0;
        }
    }
    if (rules.belongsFurther == nullptr) return 0;
    int* position = positionOf(rules, relation);
    if (G3_FAILS(position != 0)) return -1;
    return rules.belongsFurther(PlacedContext{DEGetMathKernelInstance(), relation, object, position}, other);
}

std::u16string decimal(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

int textFacet(const PlacedRules& rules, sDEObject* relation, DEGetTextFacetInfo* gtf) {
    if (G3_FAILS(gtf != 0)) return -1;
    const std::u16string facet = gtf->facet != nullptr ? gtf->facet : u"";
    const int* position = positionOf(rules, relation);
    if (facet == u"type") {
        if (G3_FAILS(position != 0)) return -1;
        writeToOutStream(gtf->out, rules.typeNameOf != nullptr ? rules.typeNameOf(position) : rules.typeName);
        return 1;
    }
    // Other facets, a null one included, answer 0 without needing the data part, which is why the
    // position is checked separately for each facet.
    if (facet != u"desc") return 0;
    if (G3_FAILS(position != 0)) return -1;
    std::u16string key;
    // The prefix is joined with an underscore: prefix "a" and key "b" look up "a_b", while a null
    // or empty prefix leaves "b".
    if (gtf->prefix != nullptr && gtf->prefix[0] != 0) key = std::u16string(gtf->prefix) + u"_";
    key += rules.descriptionKeyOf != nullptr ? rules.descriptionKeyOf(position) : rules.descriptionKey;
    std::u16string text;
    g3::appendStringValue(relation, key.c_str(), text);
    if (sDEObject* object = input(relation, rules.inputAttribute, 0, false))
        g3::setDescriptionStringArg(text, 0, object);
    // Argument 0 is the input, so the ints start at 1: position (3,5) with describedIndices 2 puts
    // "3" in argument 1 and "5" in argument 2. describedIndices must not exceed positions, or the
    // read leaves the data part.
    for (int i = 0; i < rules.describedIndices; ++i) setStringArg(text, i + 1, decimal(position[i]).c_str());
    writeToOutStream(gtf->out, text.c_str());
    return 1;
}

int placeOnPick(const PlacedRules& rules, sDEObject* relation, const DEPickList* list) {
    MKPickRay ray{};
    // Without a ray, or below without an input, the answer is 0 and the position stays; a missing
    // kernel or data part is -1.
    if (!pickRayOf(list, ray)) return 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    sDEObject* object = inputOf(rules, relation);
    if (object == nullptr) return 0;
    int* position = positionOf(rules, relation);
    if (G3_FAILS(position != 0)) return -1;
    // pick is called without a null test, so the rules of a class that receives this message must
    // set it.
    return rules.pick(PlacedContext{mk, relation, object, position}, ray);
}

int placeAt(const PlacedRules& rules, sDEObject* relation, const double* coordinates) {
    if (G3_FAILS(coordinates != 0)) return -1;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    int* position = positionOf(rules, relation);
    if (G3_FAILS(mk != 0) || G3_FAILS(position != 0)) return -1;
    sDEObject* object = inputOf(rules, relation);
    // A missing input means nothing was placed for a point output, but is a failure for the other
    // classes.
    if (object == nullptr) return rules.outputClass == DE_ID_POINT3 ? 0 : -1;
    return rules.fromCoordinates(PlacedContext{mk, relation, object, position}, coordinates);
}

int delegateDrag(const PlacedRules& rules, sDEObject* relation, void* argument) {
    auto* query = static_cast<DEQueryDelegateManipulatorInfo*>(argument);
    sDEObject* object = input(relation, rules.inputAttribute, 0, true);
    if (query == nullptr || object == nullptr) return 0;
    // The input takes over the drag, so moving the element moves the object it sits on; without an
    // input the query is left unchanged and answered 0.
    query->delegate = object;
    return 1;
}

}  // namespace

// The message decides what argument points to, so each case must keep its own cast: a pair of
// outputs, another object, a facet record, a pick list, coordinates or a drag query. object is the
// relation that holds the position.
int placedMessages(const PlacedRules& rules, sDEObject* object, int message, void* argument, DEMessageProc) {
    switch (message) {
        case DE_ID_ARE_OUTPUTS_EQUAL:
            return areOutputsEqual(rules, static_cast<sDEObject* const*>(argument));
        case DE_ID_DOES_BELONG_TO:
            return doesBelongTo(rules, object, static_cast<sDEObject*>(argument));
        case DE_ID_GET_TEXT_FACET:
            return textFacet(rules, object, static_cast<DEGetTextFacetInfo*>(argument));
        case DE_ID_SET_POSITION_FROM_PICK_VECTOR:
            return placeOnPick(rules, object, static_cast<const DEPickList*>(argument));
        case DE_ID_SET_POSITION_FROM_COORDINATES:
            // Tested here because placeAt calls the hook without checking it.
            if (rules.fromCoordinates == nullptr) return kUnhandled;
            return placeAt(rules, object, static_cast<const double*>(argument));
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return rules.acceptedEvents != 0 ? rules.acceptedEvents : kUnhandled;
        case DE_ID_QUERY_DELEGATE_MANIPULATOR_ACCEPTED_EVENTS:
            return rules.delegatesDrag ? delegateDrag(rules, object, argument) : kUnhandled;
        default:
            return kUnhandled;
    }
}

}  // namespace de::construction

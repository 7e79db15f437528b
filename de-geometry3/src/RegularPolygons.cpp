/*
 * Keeps the symbol p/q of a regular polygon as two ints in an element and serves the picks and
 * drags of polygon constructions. Text and creation arguments reach the element through the codec
 * functions, which let isValidSymbol decide before they write. The same pair makes the name key
 * that a construction step shows. Rays from events and pick lists are tested for finite numbers
 * before use.
 */
#include "RegularPolygons.h"

#include <ovxbase/DELabels.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxmk/MKSurfaceSubsets.h>
#include <ovxmk/MKValueTexts.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ClassSupport.h"
#include "Geometry3Utils.h"

namespace de::rgon {

namespace {

int* symbolIn(const ElementContext& c) {
    return static_cast<int*>(c.field);
}

// An invalid pair is replaced as a whole by 3/1, not corrected number by number: 2/1 gives 3/1,
// while 7/3 is kept.
int initSymbol(const ElementContext& c, void* creationArgument) {
    int* s = symbolIn(c);
    const auto* pair = static_cast<const int*>(creationArgument);
    const bool given = pair != nullptr && isValidSymbol(pair);
    s[0] = given ? pair[0] : 3;
    s[1] = given ? pair[1] : 1;
    return 0;
}

// The kernel reads into a local pair, so a failed parse or a refused symbol cannot leave the
// element half changed.
int parseSymbol(const ElementContext& c, const DEWChar* text) {
    if (text == nullptr) return 0;
    int read[2] = {0, 0};
    if (MK(c.mk, MKParseRegularPolygonSymbol)(read, text, nullptr) < 0 || !isValidSymbol(read)) return 0;
    symbolIn(c)[0] = read[0];
    symbolIn(c)[1] = read[1];
    return 1;
}

int writeSymbol(const ElementContext& c, std::u16string& text) {
    MKTextSink sink{&appendTextCallback, &text};
    return MK(c.mk, MKSerializeRegularPolygonSymbol)(symbolIn(c), &sink) >= 0 ? 1 : -1;
}

bool allFinite(const double* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

}  // namespace

// The division is an integer one: for p = 5 the limit is 2, so 5/2 passes and 5/3 does not. The
// caller must pass two readable ints.
bool isValidSymbol(const int* symbol) {
    return symbol[0] >= 3 && symbol[0] <= kMaxVertices && symbol[1] >= 1 && symbol[1] <= symbol[0] / 2;
}

const ElementCodec symbol{&initSymbol, nullptr, nullptr, &parseSymbol, &writeSymbol};

int nameKeyOf(const int* symbol) {
    char key[48];
    const int n = std::snprintf(key, sizeof key, "out_%d/%d_rgon3_string", symbol[0], symbol[1]);
    // snprintf answers the length it needed, so n at or above the buffer size means a cut key,
    // which must not be looked up.
    if (n <= 0 || n >= static_cast<int>(sizeof key)) return 0;
    const std::u16string wide(key, key + n);
    return DEGetStringIndex(wide.c_str(), 0);
}

// Without a valid prototype the symbol stays as the caller set it, and the output is named after
// that one.
void copyPrototypeSymbol(const Placement& placement, int* symbol) {
    const auto* own = static_cast<const int*>(placement.picks.prototypeData());
    if (own != nullptr && isValidSymbol(own)) {
        symbol[0] = own[0];
        symbol[1] = own[1];
    }
    placement.picks.pci->outputNameId = nameKeyOf(symbol);
}

Step nameTheKind(PickState& picks, const int* symbol) {
    if (symbol != nullptr) picks.pci->outputNameId = nameKeyOf(symbol);
    return Step::Continue;
}

int dragMessages(sDEObject* object, int message, void* argument,
                 int (*manipulatorInput)(sDEObject* relation, DEProcessManipulatorInputInfo* pmi)) {
    switch (message) {
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            if (G3_FAILS(pmi != 0)) return -1;
            return manipulatorInput(object, pmi);
        }
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return 2;
        default:
            return construction::kUnhandled;
    }
}

const DEPickList* finiteRayOf(const DEProcessInputEventInfo* event) {
    const DEPickList* list = event != nullptr ? event->picks : nullptr;
    if (list == nullptr || !list->hasRay) return nullptr;
    return allFinite(list->rayOrigin) && allFinite(list->rayDirection) ? list : nullptr;
}

int pickPlanePoint(const MKFunctionTable* mk, sMKPlane3* plane, const DEPickList* list,
                   sMKPlaneParameter3* parameter) {
    MKPickRay ray{};
    // The list is read here only after pickRayOf has accepted it, so keep this order.
    if (!construction::pickRayOf(list, ray) || !allFinite(list->rayOrigin) || !allFinite(list->rayDirection))
        return 0;
    const int answer = MK(mk, MKPickPointOnPlane3)(plane, &ray, parameter);
    if (answer < 0) return -1;
    return construction::isHitInDepth(answer, ray) ? 1 : 0;
}

}  // namespace de::rgon

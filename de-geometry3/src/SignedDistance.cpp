/*
 * Builds a point at a signed distance along a curve from a number, the curve and, where needed, an
 * origin on it. constructorInput runs at each step: walk assigns the picks to their parts,
 * showArrow previews the direction, promptFor names the last pick, and create makes the relation
 * once the parts are complete. What differs between curves comes in through DistanceCurve. The
 * switch that create stores is read again by doesBelongTo, to compare two points, and by
 * signedLength, to turn the number's sign.
 */
#include "SignedDistance.h"

#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>

#include "Geometry3Utils.h"

namespace de::distance {

namespace {

using namespace construction;

// The picks of one step, walked in order.
struct Walk {
    int number = -1;  // positions among the picks
    int curve = -1;
    int origin = -1;
    // Filled in by isCurve when the curve is found, so it means nothing while curve is -1.
    bool needsOrigin = false;
};

// 1 walked, 0 refused.
int walk(const DistanceCurve& c, const DEProcessConstructorInputInfo* pci, const MKFunctionTable* mk,
         Walk& w) {
    for (int i = 0; i < pci->nInput; ++i) {
        sDEObject* object = DEDereference(pci->input[i]);
        if (object == nullptr) return 0;
        // Once a number is found, a second real falls through to the curve or origin tests.
        if (w.number < 0 && DEIsA(object, DE_ID_REAL) == 1) {
            if (existingReal(object) == nullptr) return 0;
            w.number = i;
        } else if (w.curve < 0) {
            if (!c.isCurve(object, w.needsOrigin)) return 0;
            // The candidate must be the curve itself, not an object made from it.
            if (i == pci->nInput - 1 && pci->pickIndex >= 0 && pickEntryObjectsDiffer(pci)) return 0;
            w.curve = i;
        } else if (w.number >= 0 && !w.needsOrigin) {
            // Number and curve are complete, so a further pick stays unassigned. With number 0,
            // curve 1 and a third pick, no index equals 2, promptFor answers null and
            // constructorInput refuses the step.
            break;
        } else {
            if (w.origin >= 0 || DEIsA(object, DE_ID_POINT3) != 1) return 0;
            sDEObject* curve = DEDereference(pci->input[w.curve]);
            // A point the curve does not report as its own through the message can still serve as
            // origin if the geometric test finds it on the curve.
            if (DEProcessMessage(object, DE_ID_DOES_BELONG_TO, curve) != 1 && !c.liesOn(mk, object, curve))
                return 0;
            w.origin = i;
        }
    }
    return 1;
}

// The arrow from the origin in the direction of measure: a vector by two
// new points A and B. Everything is made first; only then are the relation,
// A, B and the vector handed over, in that order (a failure hands nothing
// over and destroys what it made).
void showArrow(const DistanceCurve& c, DEProcessConstructorInputInfo* pci, const MKFunctionTable* mk,
               const Walk& w) {
    sDEObject* curve = DEDereference(pci->input[w.curve]);
    sMKPoint3* origin = getPointHandle(DEDereference(pci->input[w.origin]));
    const bool reverse = pci->event != nullptr && (pci->event->flags & DE_EVENT_FLAG_CONTROL) != 0;
    double start[4], end[4];
    if (origin == nullptr || MK(mk, MKGetPointDoubleCoordinates3)(origin, start) < 0 ||
        !c.arrowEnd(mk, curve, origin, reverse, end))
        return;
    sDEObject* relation = DECreateObject(DE_ID_VECTOR_BY_TWO_POINTS3, pci->owner, nullptr);
    sDEObject* a = DECreateObject(DE_ID_POINT3, pci->owner, nullptr);
    sDEObject* b = DECreateObject(DE_ID_POINT3, pci->owner, nullptr);
    sDEObject* vector = DECreateObject(DE_ID_VECTOR3, pci->owner, nullptr);
    sMKPoint3* ha = static_cast<sMKPoint3*>(handleOf(a));
    sMKPoint3* hb = static_cast<sMKPoint3*>(handleOf(b));
    if (relation == nullptr || vector == nullptr || ha == nullptr || hb == nullptr ||
        MK(mk, MKSetPointDoubleCoordinates3)(start, ha) < 0 || MK(mk, MKSetPointDoubleCoordinates3)(end, hb) < 0 ||
        DESetAttribute(relation, DE_ID_IN_ORIGIN, 1, &a) != 1 || DESetAttribute(relation, DE_ID_IN_END, 1, &b) != 1 ||
        DESetAttribute(relation, DE_ID_OUT_VECTOR, 1, &vector) != 1) {
        // Reached with some objects possibly missing, hence the null test. They go in the reverse
        // of their creation order, the relation last.
        for (sDEObject* made : {vector, b, a, relation})
            if (made != nullptr) DEDestroyObject(made);
        return;
    }
    // A and B are inputs whose coordinates were written directly, with no relation set here to
    // compute them, so they are marked defined by hand.
    setDefined(a, true);
    setDefined(b, true);
    reportPreview(pci, relation, {a, b, vector});
}

// The key follows the part taken by the newest pick. For number, circle, point the three steps
// give the "of", "on" and "with origin" texts; a null answer means the newest pick has no part.
const DEWChar* promptFor(const Walk& w, int n) {
    const int last = n - 1;
    if (n == 1)
        return w.number == 0 ? u"pbrax3_measurement_transfer_of_x_string"
                             : u"pbrax3_measurement_transfer_on_x_string";
    if (w.number == last) return u"pbrax3_of_x_string";
    if (w.curve == last) return u"pbrax3_on_x_string";
    if (w.origin == last) return u"pbrax3_with_x_as_origin_string";
    return nullptr;
}

// Needs number and curve to be set in the walk. Answers 2 when made; when the relation's data or
// the point is missing, both objects are destroyed and -1 is returned.
int create(const DistanceCurve& c, DEProcessConstructorInputInfo* pci, const Walk& w) {
    sDEObject* relation = DECreateObject(c.classId, pci->owner, nullptr);
    sDEObject* point = DECreateObject(DE_ID_POINT3, pci->owner, nullptr);
    auto* rep = relation != nullptr ? static_cast<DistanceRep*>(DEGetRep(relation, c.classId)) : nullptr;
    if (G3_FAILS(rep != 0 && point != 0)) {
        if (relation) DEDestroyObject(relation);
        if (point) DEDestroyObject(point);
        return -1;
    }
    sDEObject* number = pci->input[w.number];
    sDEObject* curve = pci->input[w.curve];
    // The origin attribute is set even without an origin, then with a null entry.
    sDEObject* origin = w.origin >= 0 ? pci->input[w.origin] : nullptr;
    DESetAttribute(relation, DE_ID_IN_REAL, 1, &number);
    DESetAttribute(relation, c.curveAttribute, 1, &curve);
    DESetAttribute(relation, DE_ID_IN_ORIGIN, 1, &origin);
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
    // The Control key at the last pick measures the other way where an
    // origin was chosen.
    rep->invert =
        w.needsOrigin && pci->event != nullptr && (pci->event->flags & DE_EVENT_FLAG_CONTROL) ? 1 : 0;
    report(pci->adder, relation);
    report(pci->adder, point);
    return 2;
}

}  // namespace

// Answers 0 for refused picks, 1 while more are expected, 2 when the construction is made and -1
// on failure. Circle, point, number runs 1, 1, 2; a number and then a line that needs no origin
// runs 1, 2.
int constructorInput(const DistanceCurve& c, DEProcessConstructorInputInfo* pci) {
    pci->prompt = 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    const int n = pci->nInput;
    if (n == 0) {
        pci->prompt = c.classId;
        return 1;
    }
    Walk w;
    if (n > 3 || pci->input == nullptr || walk(c, pci, mk, w) != 1) return 0;
    if (w.needsOrigin && w.curve >= 0 && w.origin >= 0 && pci->preview) showArrow(c, pci, mk, w);
    const DEWChar* key = promptFor(w, n);
    if (key == nullptr) return 0;
    pci->prompt = DEGetStringIndex(key, 0);
    const bool known = w.number >= 0 && w.curve >= 0;
    // An origin at index 1 means the curve came first and the number is still to be picked.
    if (n == 1 || (n == 2 && w.origin == 1)) return 1;
    if (n == 2) return w.needsOrigin ? 1 : known ? create(c, pci, w) : 0;
    if (w.number != 2 && w.origin != 2) return 0;
    return w.needsOrigin && known && w.origin >= 0 ? create(c, pci, w) : 0;
}

int doesBelongTo(const ConstructionRow& row, sDEObject* relation, sDEObject* other) {
    if (other == nullptr) return -1;
    if (DEIsA(other, DE_ID_POINT3) != 1) return 0;
    sDEObject* theirs = DEGetControllingRelation(other);
    if (DEIsA(theirs, row.classId) != 1) return 0;
    for (int r = 0; r < row.roleCount; ++r) {
        sDEObject* a = input(relation, row.roles[r].attribute, 0, true);
        // Inputs are compared as objects, not by value, so two different numbers that both hold 2
        // do not match. An input missing on both sides does not count as equal either.
        if (a == nullptr || a != input(theirs, row.roles[r].attribute, 0, true)) return 0;
    }
    auto* mine = static_cast<DistanceRep*>(dataOf(relation, row));
    auto* their = static_cast<DistanceRep*>(dataOf(theirs, row));
    return mine != nullptr && their != nullptr && mine->invert == their->invert ? 1 : 0;
}

// The result is either the number's own real, which the caller must not change or destroy, or the
// caller's negated, so no new object is made. With the switch set, 2.5 is written to negated as
// -2.5; without it negated is untouched and may be null.
sMKReal* signedLength(const ConstructionInputs& in, sDEObject* number, sMKReal* negated) {
    sMKReal* real = existingReal(number);
    auto* rep = static_cast<DistanceRep*>(in.data());
    if (real == nullptr || rep == nullptr) return nullptr;
    if (!rep->invert) return real;
    double value = 0;
    if (negated == nullptr || MK(in.mk, MKGetRealDoubleValue)(real, &value) < 0 ||
        MK(in.mk, MKSetRealDoubleValue)(-value, negated) < 0)
        return nullptr;
    return negated;
}

}  // namespace de::distance

// The shared part of the intersection point pairs.
#include "PointPairs.h"

#include <algorithm>

#include "BaseServices.h"

namespace de::construction {

// Only the flags are limited to two: n = 3 sets both and leaves 3 in count, while 0 or a negative
// n clears both.
void PointPair::presentFirst(int n) {
    count = n;
    present[0] = n >= 1;
    present[1] = n >= 2;
}

// On false the pair can be half filled: when the second output has no handle, points[0] is already
// set. Flags and count are not touched here.
bool readOutputs(const ConstructionInputs& in, PointPair& pair) {
    for (int i = 0; i < 2; ++i) {
        pair.points[i] = static_cast<sMKPoint3*>(handleOf(in.outputs[i]));
        if (pair.points[i] == nullptr) return false;
    }
    return true;
}

namespace {

// The general template has no body, so a kernel type without its own specialization below fails to
// build instead of reaching the wrong destroy call.
template <class T>
void destroyWith(const MKFunctionTable* mk, T* handle);
template <>
void destroyWith(const MKFunctionTable* mk, sMKPoint3* h) {
    MK(mk, MKDestroyPoint3)(h);
}
template <>
void destroyWith(const MKFunctionTable* mk, sMKPlane3* h) {
    MK(mk, MKDestroyPlane3)(h);
}
template <>
void destroyWith(const MKFunctionTable* mk, sMKConic3* h) {
    MK(mk, MKDestroyConic3)(h);
}
template <>
void destroyWith(const MKFunctionTable* mk, sMKLine3* h) {
    MK(mk, MKDestroyLine3)(h);
}
template <>
void destroyWith(const MKFunctionTable* mk, sMKLineParameter3* h) {
    MK(mk, MKDestroyLineParameter3)(h);
}
template <>
void destroyWith(const MKFunctionTable* mk, sMKConicParameter3* h) {
    MK(mk, MKDestroyConicParameter3)(h);
}
template <>
void destroyWith(const MKFunctionTable* mk, sMKPlaneParameter3* h) {
    MK(mk, MKDestroyPlaneParameter3)(h);
}

template <class T>
Temporary<T> temporary(const MKFunctionTable* mk, T* handle) {
    // Built in the return statement so that no copy arises: two Temporary objects with one handle
    // would destroy it twice. A null handle is passed on as it is; users test it, and the
    // destructor skips it.
    return Temporary<T>{mk, handle, &destroyWith<T>};
}

}  // namespace

Temporary<sMKPoint3> temporaryPoint(const MKFunctionTable* mk) {
    return temporary(mk, MK(mk, MKCreatePoint3)());
}
Temporary<sMKPlane3> temporaryPlane(const MKFunctionTable* mk) {
    return temporary(mk, MK(mk, MKCreatePlane3)());
}
Temporary<sMKConic3> temporaryConic(const MKFunctionTable* mk) {
    return temporary(mk, MK(mk, MKCreateConic3)());
}
Temporary<sMKLine3> temporaryLine(const MKFunctionTable* mk) {
    return temporary(mk, MK(mk, MKCreateLine3)());
}

int lineSubsetTest(const MKFunctionTable* mk, sMKPoint3* point, sMKLine3* line, sMKLineSubset3* subset,
                   bool strict) {
    if (subset == nullptr) return 1;
    auto t = temporary(mk, MK(mk, MKCreateLineParameter3)());
    if (G3_FAILS(t.handle != 0)) return -1;
    // Unlike the conic and plane tests, 0 and a negative answer are treated alike here; strict
    // decides whether they mean outside or failure.
    if (MK(mk, MKGetParameterFromLinePoint3)(point, line, t.handle) <= 0) return strict ? 0 : -1;
    const int inside = MK(mk, MKIsParameterInLineSubset3)(t.handle, line, subset);
    // A membership of 0 ends as 0 either way. Strict only changes a negative answer, from -1 to 0,
    // so a strict test fails only when the parameter cannot be created.
    if (inside < 0 || (strict && inside == 0)) return strict ? 0 : -1;
    return inside > 0 ? 1 : 0;
}

int conicSubsetTest(const MKFunctionTable* mk, sMKPoint3* point, sMKConic3* conic, sMKConicSubset3* subset,
                    NoParameter none) {
    if (subset == nullptr) return 1;
    auto t = temporary(mk, MK(mk, MKCreateConicParameter3)());
    if (G3_FAILS(t.handle != 0)) return -1;
    // Of the three meanings of 0, Fails gives -1 and Outside gives 0, while Tested lets the
    // membership test below decide with the parameter as this call left it.
    const int found = MK(mk, MKGetParameterFromConicPoint3)(point, conic, t.handle);
    if (found < 0 || (found == 0 && none == NoParameter::Fails)) return -1;
    if (found == 0 && none == NoParameter::Outside) return 0;
    const int inside = MK(mk, MKIsParameterInConicSubset3)(t.handle, conic, subset);
    if (inside < 0) return -1;
    return inside == 1 ? 1 : 0;
}

int planeSubsetTest(const MKFunctionTable* mk, sMKPoint3* point, sMKPlane3* plane, sMKPlaneSubset3* subset) {
    if (subset == nullptr) return 1;
    auto t = temporary(mk, MK(mk, MKCreatePlaneParameter3)());
    if (G3_FAILS(t.handle != 0)) return -1;
    const int found = MK(mk, MKGetParameterFromPlanePoint3)(point, plane, t.handle);
    if (found < 0) return -1;
    if (found == 0) return 0;
    const int inside = MK(mk, MKIsParameterInPlaneSubset3)(t.handle, plane, subset);
    if (inside < 0) return -1;
    return inside == 1 ? 1 : 0;
}

Computed definePair(ConstructionInputs& in, const PointPair& pair) {
    in.defined[0] = pair.present[0];
    in.defined[1] = pair.present[1];
    return Computed::Defined;
}

// Works on the candidates in three steps: read their coordinates, let the exclusion clear flags,
// then close the gap in output 0. Only the flags change; pair.count keeps the number it had.
Computed finishPair(ConstructionInputs& in, PointPair& pair, bool placed) {
    const bool firstFound = pair.present[0];
    double candidates[2][4] = {};
    int enabled[2] = {pair.present[0], pair.present[1]};
    for (int i = 0; i < 2; ++i)
        if (enabled[i] && MK(in.mk, MKGetPointDoubleCoordinates3)(pair.points[i], candidates[i]) < 0)
            return Computed::Undefined;
    // The table is passed as 2 candidates of 4 coordinates each. The row of an absent candidate
    // stays zero, and its enabled flag of 0 marks it as not in use.
    if (excludeExistingIntersections(in.objects[0], in.objects[1], 4, 2, &candidates[0][0], enabled) < 0)
        return Computed::Undefined;
    pair.present[0] = enabled[0] != 0;
    pair.present[1] = enabled[1] != 0;
    // With both points found and the first one existing, the flags go from {1, 1} to {0, 1} and
    // end as {1, 0}. If the kernel found only the second point, firstFound is false and it stays
    // in output 1.
    if (placed && firstFound && !pair.present[0] && pair.present[1]) {
        // The first point exists already: the other one fills output 0.
        auto swap = temporaryPoint(in.mk);
        if (G3_FAILS(swap.handle != 0)) return Computed::Failed;
        // The coordinates are exchanged, not the pointers: points[0] is the kernel point of output
        // 0, so swapping pointers would leave the outputs themselves unchanged.
        MK(in.mk, MKCopyPoint3)(pair.points[0], swap.handle);
        MK(in.mk, MKCopyPoint3)(pair.points[1], pair.points[0]);
        MK(in.mk, MKCopyPoint3)(swap.handle, pair.points[1]);
        pair.present[0] = true;
        pair.present[1] = false;
    }
    return definePair(in, pair);
}

namespace {

// The fixed inputs of a relation in role order, dereferenced.
std::vector<sDEObject*> inputsInOrder(const ConstructionRow& row, sDEObject* relation, bool requireDefined) {
    // A null input keeps its place in the list, so the positions of two relations stay comparable;
    // callers look for nulls with anyMissing.
    std::vector<sDEObject*> out;
    for (int r = 0; r < row.roleCount; ++r)
        for (int i = 0; i < row.roles[r].count; ++i)
            out.push_back(input(relation, row.roles[r].attribute, i, requireDefined));
    return out;
}

// The row of a relation's class.
const ConstructionRow* rowOf(sDEObject* relation) {
    const int classId = DEGetClass(relation);
    for (const ConstructionRow* row : registeredRows())
        if (row->classId == classId) return row;
    return nullptr;
}

bool anyMissing(const std::vector<sDEObject*>& objects) {
    return std::find(objects.begin(), objects.end(), nullptr) != objects.end();
}

}  // namespace

int handOverCoincidentPoints(Placement& placement) {
    const PickState& picks = placement.picks;
    DEObjectEnumerator* coincident = picks.pci->coincidentAdder;
    if (coincident == nullptr) return 1;
    std::vector<sDEObject*> inputs;
    for (int r = 0; r < picks.row->roleCount; ++r)
        for (int i = 0; i < picks.filled[r]; ++i) inputs.push_back(picks.byRole(r, i));
    std::vector<sDEObject*> common;
    // Only the first two picks count, even when a third is filled. Too few picks or a failed
    // lookup is no error: the step goes on with 1.
    if (inputs.size() < 2 || findObjectsOnBoth(common, inputs[1], inputs[0]) < 0) return 1;
    for (sDEObject* object : common)
        if (DEIsA(object, DE_ID_POINT3) == 1 && isDefined(object)) report(coincident, object);
    return 1;
}

int pairBelongsTo(sDEObject* relation, sDEObject* other) {
    const ConstructionRow* row = rowOf(relation);
    if (G3_FAILS(row != 0)) return -1;
    const bool anyPositive = row->classId == DE_ID_POINTS_BY_THREE_SURFACES3;
    const std::vector<sDEObject*> inputs = inputsInOrder(*row, relation, true);
    if (anyMissing(inputs)) return -1;
    if (std::find(inputs.begin(), inputs.end(), other) != inputs.end()) return 1;
    // The inputs are asked in role order and the first failure ends the search with -1, even if a
    // later input would have said yes. An answer of 2 counts for three surfaces only.
    for (sDEObject* object : inputs) {
        const int answer = DEProcessMessage(object, DE_ID_DOES_BELONG_TO, other);
        if (answer < 0) return -1;
        if (answer == 1 || (anyPositive && answer > 0)) return 1;
    }
    return 0;
}

int doesOutputBelongTo(sDEObject* relation, OutputMatch match, void* argument) {
    auto* dobt = static_cast<DEDoesOutputBelongToInfo*>(argument);
    if (G3_FAILS(dobt != 0) || G3_FAILS(dobt->output != 0) || G3_FAILS(dobt->carrier != 0)) return -1;
    sDEObject* asking = dobt->output;
    sDEObject* y = dobt->carrier;
    if (DEIsA(y, DE_ID_POINT3) != 1) return 0;
    sDEObject* other = DEGetControllingRelation(y);
    const ConstructionRow* row = rowOf(relation);
    if (other == nullptr || row == nullptr || DEIsA(other, row->classId) != 1) return 0;
    std::vector<sDEObject*> mine = inputsInOrder(*row, relation, match != OutputMatch::SamePlace);
    std::vector<sDEObject*> theirs = inputsInOrder(*row, other, false);
    // In the two ordered modes a null in theirs needs no check: mine holds none at this point, so
    // the lists differ and the answer becomes 0.
    if (anyMissing(mine) || (match == OutputMatch::SamePlace && anyMissing(theirs))) return -1;
    auto outputOf = [](sDEObject* r, int i) { return DEGetAttributeElement(r, DE_ID_OUT_POINTS, i); };
    if (match == OutputMatch::SamePlace) {
        // Sorting by address makes the comparison independent of order, so inputs (A, B) equal (B,
        // A). The output index plays no part in this mode; only the positions of the two points
        // decide.
        std::sort(mine.begin(), mine.end());
        std::sort(theirs.begin(), theirs.end());
        if (mine != theirs) return 0;
        sMKPoint3* a = getPointHandle(asking);
        sMKPoint3* b = getPointHandle(y);
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        return a != nullptr && b != nullptr && mk != nullptr && MK(mk, MKArePointsEqual3)(a, b) == 1 ? 1 : 0;
    }
    bool swapped = false;
    if (mine != theirs) {
        if (match != OutputMatch::EitherOrder || mine.size() != 2 || mine[0] != theirs[1] ||
            mine[1] != theirs[0])
            return 0;
        swapped = true;
    }
    // With inputs (A, B) here and (B, A) there, swapped is true and output 0 of this relation is
    // compared with output 1 of the other.
    for (int i = 0; i < 2; ++i) {
        if (outputOf(relation, i) != asking) continue;
        sDEObject* counterpart = outputOf(other, swapped ? 1 - i : i);
        if (counterpart == y) return 1;
        // finishPair can move a lone second point into output 0 and leave output 1 undefined. The
        // counterpart is then empty, and the point in output 0 is accepted in its place.
        if (match == OutputMatch::EitherOrder && counterpart != nullptr && !isDefined(counterpart) &&
            outputOf(other, 0) == y)
            return 1;
    }
    return 0;
}

bool circleInfo(sDEObject* object, DESubconic3Info& info) {
    // The record is cleared first so that values from an earlier call cannot pass the type tests.
    // On false it may still hold what the message filled in.
    info = DESubconic3Info{};
    return getConicHandle(object) != nullptr &&
           DEProcessMessage(object, DE_ID_GET_SUBCONIC3_INFO, &info) >= 0 && info.conic != nullptr &&
           (info.conicType == 7 || info.conicType == 1 || info.arcType == 1);
}

bool sphereInfo(sDEObject* object, DEQuadric3Info& info) {
    info = DEQuadric3Info{};
    return DEIsA(object, DE_ID_QUADRIC3) == 1 &&
           DEProcessMessage(object, DE_ID_GET_QUADRIC3_INFO, &info) >= 0 && info.quadric != nullptr &&
           info.type == 4;
}

const DEWChar* sphereFirstPrompt(const PickState& picks) {
    const ConstructionRow& row = *picks.row;
    const int n = picks.count();
    DEQuadric3Info sphere{};
    if (n == 1 && sphereInfo(picks.objects[0], sphere)) return kSphereFirstPrompt;
    // No pick or one pick takes the first prompt, two or more the second.
    return row.countPrompts[n >= 2 ? 1 : 0];
}

}  // namespace de::construction

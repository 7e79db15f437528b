/*
 * Creates the objects that a pick implies, such as the point where two picked curves meet,
 * together with the relation that defines them. Each function for an object class checks the
 * current pick entry, switches on its kind and hands the objects to a maker, which creates
 * relation and output, links them and has them operated. Results are exchanged through the entry's
 * implicit slots: twoSteps depends on finding an output in slot 0 and its relation in slot 1. The
 * answers are 1 for success, 0 when the wanted object was not made, -1 for failure and kNotHandled
 * for kinds or objects not covered.
 */
#include "ImplicitObjects.h"

#include <ovxbase/DEHelpers.h>

#include <utility>

#include "ClassSupport.h"
#include "Geometry3Utils.h"

namespace de::implicit {

namespace {

sDEObject* createIn(sDEObject* owner, int classId) {
    return DECreateObject(classId, owner, nullptr);
}

void setInputs(sDEObject* relation, std::initializer_list<Input> inputs) {
    for (const Input& in : inputs) {
        // An attribute takes at most four objects from here; the test in the loop ignores further
        // ones instead of writing past the array.
        sDEObject* objects[4];
        int n = 0;
        for (sDEObject* o : in.objects)
            if (n < 4) objects[n++] = o;
        DESetAttribute(relation, in.attribute, n, objects);
    }
}

}  // namespace

// Gives the current entry, or null when the structure, its pick list or the items are missing, or
// when the index is out of range. The index must lie below both count and capacity: with count 5
// and capacity 4, index 4 is refused.
DEPickInfo* entryOf(DECreateImplicitObjects* cio) {
    if (cio == nullptr || cio->picks == nullptr || cio->picks->items == nullptr) return nullptr;
    if (cio->index < 0 || cio->index >= cio->picks->count || cio->index >= cio->picks->capacity)
        return nullptr;
    return &cio->picks->items[cio->index];
}

// Makes a relation with a single output. Both objects are created before either is linked, so when
// one creation fails the other is simply destroyed. Once they are linked, operateAndCheckImplicit
// takes over and its answer is returned.
int makeOne(DECreateImplicitObjects* cio, int relationClass, std::initializer_list<Input> inputs,
            int outputAttribute, int outputClass) {
    DEPickInfo* entry = entryOf(cio);
    if (entry == nullptr) return -1;
    sDEObject* relation = createIn(cio->owner, relationClass);
    sDEObject* output = createIn(cio->owner, outputClass);
    if (relation == nullptr || output == nullptr) {
        if (relation) DEDestroyObject(relation);
        if (output) DEDestroyObject(output);
        return -1;
    }
    setInputs(relation, inputs);
    DESetAttribute(relation, outputAttribute, 1, &output);
    return operateAndCheckImplicit(output, relation, entry);
}

// Works like makeOne, but with two points as the outputs of one relation. They are handed over as
// a sequence, together with cio instead of the single entry.
int makePointPair(DECreateImplicitObjects* cio, int relationClass, std::initializer_list<Input> inputs) {
    if (entryOf(cio) == nullptr) return -1;
    sDEObject* relation = createIn(cio->owner, relationClass);
    sDEObject* points[2] = {createIn(cio->owner, DE_ID_POINT3), createIn(cio->owner, DE_ID_POINT3)};
    if (relation == nullptr || points[0] == nullptr || points[1] == nullptr) {
        for (sDEObject* o : {relation, points[0], points[1]})
            if (o) DEDestroyObject(o);
        return -1;
    }
    setInputs(relation, inputs);
    DESetAttribute(relation, DE_ID_OUT_POINTS, 2, points);
    return operateAndCheckImplicitPointSequence(2, points, relation, cio);
}

// Makes the output of a relation that has the given object as its only input. For a placed row the
// relation takes its position from the pick vector, after its input is linked and before it is
// operated. If that does not succeed, both new objects are destroyed and unplaced is set, which
// lets twoSteps tell this case from other failures.
int makeOwn(DECreateImplicitObjects* cio, const OwnRow& row, sDEObject* object, bool* unplaced) {
    DEPickInfo* entry = entryOf(cio);
    if (entry == nullptr) return -1;
    sDEObject* relation = createIn(cio->owner, row.relationClass);
    sDEObject* output = createIn(cio->owner, row.outputClass);
    if (relation == nullptr || output == nullptr) {
        if (relation) DEDestroyObject(relation);
        if (output) DEDestroyObject(output);
        return -1;
    }
    DESetAttribute(relation, row.inputAttribute, 1, &object);
    DESetAttribute(relation, row.outputAttribute, 1, &output);
    if (row.placed) {
        const int placed = DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, cio->picks);
        // unplaced is set for a placement that failed as well as for one that found no position;
        // only the answer, -1 or 0, tells the two apart.
        if (placed <= 0) {
            DEDestroyObject(output);
            DEDestroyObject(relation);
            if (unplaced != nullptr) *unplaced = true;
            return placed < 0 ? -1 : 0;
        }
    }
    return operateAndCheckImplicit(output, relation, entry);
}

int makeFreePoint(DECreateImplicitObjects* cio, int relationClass, int carrierAttribute, sDEObject* carrier) {
    // The kind 0 is a filler, since makeOwn does not read it; the final true asks for placement by
    // the pick vector.
    return makeOwn(cio, {0, relationClass, carrierAttribute, DE_ID_OUT_POINT, DE_ID_POINT3, true}, carrier);
}

// The first row with the kind wins, so a kind should appear once in a table. Null means that the
// table has no answer for it.
const OwnRow* ownRowOf(int kind, const OwnRow* rows, int count) {
    for (int i = 0; i < count; ++i)
        if (rows[i].kind == kind) return &rows[i];
    return nullptr;
}

namespace {

// The first three kinds ask for a handle and not for a class, so an arc can pass as a conic, while
// Quadric tests the class itself.
bool fits(OtherKind kind, sDEObject* other) {
    switch (kind) {
        case OtherKind::LineLike:
            return getLineHandle(other) != nullptr;
        case OtherKind::ConicLike:
            return getConicHandle(other) != nullptr;
        case OtherKind::PlaneLike:
            return getPlaneHandle(other) != nullptr;
        case OtherKind::Quadric:
            return DEIsA(other, DE_ID_QUADRIC3) == 1;
    }
    return false;
}

}  // namespace

// Chooses the relation by the sort of the other object. The first row that fits decides, even if
// making its result then fails, so the order of the rows matters for an object that fits several.
// When no row fits, kNotHandled is returned and nothing has been created.
int makeCrossing(DECreateImplicitObjects* cio, std::initializer_list<CrossingRow> rows, sDEObject* base,
                 sDEObject* other) {
    for (const CrossingRow& row : rows) {
        if (!fits(row.other, other)) continue;
        // When both objects belong to the same attribute, as two lines do under DE_ID_IN_LINES,
        // they go in as one list of two, since setInputs makes one DESetAttribute call per input.
        if (row.baseAttribute == row.otherAttribute) {
            const std::initializer_list<Input> both = {{row.baseAttribute, {base, other}}};
            return row.pair ? makePointPair(cio, row.relationClass, both)
                            : makeOne(cio, row.relationClass, both, DE_ID_OUT_POINT, DE_ID_POINT3);
        }
        const std::initializer_list<Input> apart = {{row.baseAttribute, {base}},
                                                    {row.otherAttribute, {other}}};
        return row.pair ? makePointPair(cio, row.relationClass, apart)
                        : makeOne(cio, row.relationClass, apart, DE_ID_OUT_POINT, DE_ID_POINT3);
    }
    return kNotHandled;
}

// Makes an intermediate object with first, then the wanted result from it with second. Unless
// first answers 1, its answer is returned as it is and second does not run. Both steps write to
// the same entry, so the slots are emptied in between, and the answer of second decides whether
// the intermediate is kept or destroyed.
int twoSteps(DECreateImplicitObjects* cio, TwoSteps how, const std::function<int()>& first,
             const std::function<int(sDEObject* intermediate, bool& unplaced)>& second) {
    DEPickInfo* entry = entryOf(cio);
    if (entry == nullptr) return -1;
    // Saved for the case where the second step finds no position: slots 0 and 1 can then show
    // again what they held before the first step.
    sDEObject* const before[2] = {entry->implicit[0], entry->implicit[1]};
    const int made = first();
    if (made != 1) return made;
    sDEObject* intermediate = entry->implicit[0];
    sDEObject* relation = entry->implicit[1];
    if (how.hideIntermediate) DESetObjectStateBits(intermediate, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY);
    // second must start with these slots empty, because the search below takes the first null slot
    // as the end of its results.
    entry->implicit[0] = entry->implicit[1] = nullptr;
    bool unplaced = false;
    const int answer = second(intermediate, unplaced);
    if (answer == 1) {
        // The intermediate and its relation follow the result.
        int free = 0;
        while (free < 3 && entry->implicit[free] != nullptr) ++free;
        // With a result in slot 0 and its relation in slot 1, the intermediate goes to slot 2 and
        // its relation to slot 3. The search stops at 3, so slot 4 is the last one that can be
        // written.
        entry->implicit[free] = intermediate;
        entry->implicit[free + 1] = relation;
        return 1;
    }
    // Whatever second left in the slots is dropped first, so the entry does not go on naming
    // objects of a step that did not succeed.
    for (sDEObject*& slot : entry->implicit) slot = nullptr;
    if (unplaced && how.keepIntermediateWhenUnplaced) {
        // The intermediate outlives the second step here and takes the result slots, although the
        // answer returned is still 0 or -1.
        entry->implicit[0] = intermediate;
        entry->implicit[1] = relation;
        return answer;
    }
    DEDestroyObject(intermediate);
    DEDestroyObject(relation);
    // Only an unplaced result brings the earlier slots back; after another failure all of them
    // stay null.
    if (unplaced) {
        entry->implicit[0] = before[0];
        entry->implicit[1] = before[1];
    }
    // The first step did take up the pick, so a second step that covers no such object counts as
    // nothing made, 0, and not as a pick that was not handled.
    return answer == kNotHandled ? 0 : answer;
}

namespace {

// Pick kind 7: the meeting point of two line-like objects.
int twoCurves(DECreateImplicitObjects* cio, DEPickInfo* entry) {
    // Both objects come from the entry, so the receiver is not needed. Only the presence of two
    // lines is tested here, not whether they meet.
    if (getLineHandle(entry->object) == nullptr || getLineHandle(entry->object2) == nullptr)
        return kNotHandled;
    return makeOne(cio, DE_ID_POINT_BY_TWO_COPLANAR_LINES3,
                   {{DE_ID_IN_LINES, {entry->object, entry->object2}}}, DE_ID_OUT_POINT, DE_ID_POINT3);
}

// A free point placed on an intermediate curve or surface: the row of the
// free point's relation.
constexpr OwnRow kPointOnLine{0,   DE_ID_FREE_POINT_ON_LINE3, DE_ID_IN_LINE, DE_ID_OUT_POINT, DE_ID_POINT3,
                              true};
constexpr OwnRow kPointOnConic{0,   DE_ID_FREE_POINT_ON_CONIC3, DE_ID_IN_CONIC, DE_ID_OUT_POINT, DE_ID_POINT3,
                               true};
constexpr OwnRow kPointOnPlane{0,   DE_ID_FREE_POINT_ON_PLANE3, DE_ID_IN_PLANE, DE_ID_OUT_POINT, DE_ID_POINT3,
                               true};

// A free point on the curve where two surfaces cross: the curve made by
// first() (visible), then the point; an unplaced point undoes both.
int pointOnCrossing(DECreateImplicitObjects* cio, const std::function<int()>& curve, const OwnRow& point) {
    // Handing unplaced on to makeOwn is what lets twoSteps put the entry's earlier slots 0 and 1
    // back.
    return twoSteps(cio, {false, false}, curve,
                    [&](sDEObject* made, bool& unplaced) { return makeOwn(cio, point, made, &unplaced); });
}

// Pick kind 19 on planes: the common line of two planes, then a free point
// on it.
int pointOnCommonLine(DECreateImplicitObjects* cio, DEPickInfo* entry) {
    // The line is made by the same relation that forPlane uses for kind 18; here it becomes the
    // carrier of the point.
    return pointOnCrossing(
        cio,
        [&] {
            return makeOne(cio, DE_ID_LINE_BY_TWO_PLANES3,
                           {{DE_ID_IN_PLANES, {entry->object, entry->object2}}}, DE_ID_OUT_LINE, DE_ID_LINE3);
        },
        kPointOnLine);
}

// The first of the entry's two picked objects that is not the receiver; null
// when both are.
sDEObject* otherThan(const DEPickInfo* entry, sDEObject* receiver) {
    // If neither object is the receiver, the first one is taken; if the receiver is listed first,
    // the second one is.
    return entry->object != receiver ? entry->object : entry->object2 != receiver ? entry->object2 : nullptr;
}

// A curve crossing a surface (a plane, a region, a face): its point, or its
// two points with a conic.
const std::initializer_list<CrossingRow> kCurveCrossingSurface = {
    {OtherKind::LineLike, DE_ID_POINT_BY_LINE_AND_PLANE3, DE_ID_IN_PLANE, DE_ID_IN_LINE, false},
    {OtherKind::ConicLike, DE_ID_POINTS_BY_PLANE_AND_CONIC3, DE_ID_IN_PLANE, DE_ID_IN_CONIC, true}};
// A curve crossing an edge, and a surface crossing an edge.
const std::initializer_list<CrossingRow> kCurveCrossingEdge = {
    {OtherKind::LineLike, DE_ID_POINT_BY_TWO_COPLANAR_LINES3, DE_ID_IN_LINES, DE_ID_IN_LINES, false},
    {OtherKind::ConicLike, DE_ID_POINTS_BY_LINE_AND_CONIC3, DE_ID_IN_LINE, DE_ID_IN_CONIC, true}};
// The edge is the base here, so the line attribute comes first and the surface is the other
// object, the reverse of kCurveCrossingSurface.
const std::initializer_list<CrossingRow> kSurfaceCrossingEdge = {
    {OtherKind::PlaneLike, DE_ID_POINT_BY_LINE_AND_PLANE3, DE_ID_IN_LINE, DE_ID_IN_PLANE, false},
    {OtherKind::Quadric, DE_ID_POINTS_BY_LINE_AND_QUADRIC3, DE_ID_IN_LINE, DE_ID_IN_QUADRIC, true}};

// The picks of regions and polyhedra made through an intermediate edge or
// face: the kind, whether the intermediate is a face, whether it stays
// visible, and what is made on it: an own row, or a crossing with the other
// picked object.
struct ThroughRow {
    int kind;
    bool face;
    bool visible;
    OwnRow on;
    std::initializer_list<CrossingRow> crossing;
};
constexpr OwnRow kLineOfEdge{0, DE_ID_LINE_OF_SUBLINE3, DE_ID_IN_SUBLINE, DE_ID_OUT_LINE, DE_ID_LINE3, false};
constexpr OwnRow kPlaneOfFace{
    0, DE_ID_PLANE_OF_SUBPLANE3, DE_ID_IN_SUBPLANE, DE_ID_OUT_PLANE, DE_ID_PLANE3, false};
// A row fills either its own-row part or its crossing list, and throughIntermediate tells them
// apart by the size of the list. Kind 17, for example, makes a hidden edge and then a free point
// on it, while kind 10 makes a hidden edge and crosses it with the picked surface.
const ThroughRow kThroughRows[] = {
    {9, false, false, {}, kCurveCrossingEdge},    {10, false, false, {}, kSurfaceCrossingEdge},
    {11, true, false, {}, kCurveCrossingSurface}, {15, false, false, kLineOfEdge, {}},
    {17, false, false, kPointOnLine, {}},         {24, true, true, kPlaneOfFace, {}},
    {26, true, false, kPointOnPlane, {}}};

// A pick made through an intermediate edge or face of the receiver (the
// rows of its edge and face; a face row of 0 class: no faces).
int throughIntermediate(DECreateImplicitObjects* cio, DEPickInfo* entry, sDEObject* receiver,
                        const ThroughRow& row, const OwnRow& edge, const OwnRow& face) {
    sDEObject* other = nullptr;
    // The other object is looked up before anything is created, so a crossing in which both picked
    // objects are the receiver fails with -1 and leaves nothing to undo.
    if (row.crossing.size() > 0) {
        other = otherThan(entry, receiver);
        if (other == nullptr) return -1;
    }
    const OwnRow& intermediate = row.face ? face : edge;
    if (intermediate.relationClass == 0) return kNotHandled;
    // True for kinds 17 and 26, whose last step is a placed point: if the point finds no position,
    // the edge or face stays as the result. Kinds 15 and 24 place nothing in the second step and
    // crossings leave unplaced false, so there a failure destroys the intermediate.
    const bool keep = row.on.relationClass != 0 && row.on.placed;
    return twoSteps(
        cio, {!row.visible, keep}, [&] { return makeOwn(cio, intermediate, receiver); },
        [&](sDEObject* made, bool& unplaced) {
            return row.crossing.size() > 0 ? makeCrossing(cio, row.crossing, made, other)
                                           : makeOwn(cio, row.on, made, &unplaced);
        });
}

// The answer of a region or a polyhedron to the picks of its own rows and of
// its intermediates; kNotHandled for the other kinds.
int ownOrThrough(DECreateImplicitObjects* cio, DEPickInfo* entry, sDEObject* receiver,
                 std::initializer_list<OwnRow> own, const OwnRow& edge, const OwnRow& face) {
    // The receiver's own rows come before the shared table. Kind 13 on a region is answered here
    // with the edge itself, while kind 17 finds no own row and goes on through the edge.
    if (const OwnRow* row = ownRowOf(entry->kind, own.begin(), static_cast<int>(own.size())))
        return makeOwn(cio, *row, receiver);
    for (const ThroughRow& row : kThroughRows)
        if (row.kind == entry->kind) return throughIntermediate(cio, entry, receiver, row, edge, face);
    return kNotHandled;
}

// Whether a picked object is a circle in the sense of the circle
// intersections: a circle or a circular conic, or a circle arc.
bool isCircleLike(sDEObject* object, int& failed) {
    // An object without a conic is simply no circle. Only a refused info message sets failed, and
    // it is not reset here, so callers start it at 0 and test it before they use the result.
    if (getConicHandle(object) == nullptr) return false;
    DESubconic3Info info{};
    if (DEProcessMessage(object, DE_ID_GET_SUBCONIC3_INFO, &info) < 0) {
        failed = -1;
        return false;
    }
    return info.conicType == 7 || info.conicType == 1 || info.arcType == 1;
}

// Pick kind 7 on a conic or an arc: the points of a line-like and a
// conic-like object, or of two circles.
int curveCrossings(DECreateImplicitObjects* cio, DEPickInfo* entry, bool arcsAreCircles) {
    sDEObject* line = nullptr;
    sDEObject* conic = nullptr;
    // Each object takes the first free role it fits; an object that fits
    // none ends the scan.
    for (sDEObject* object : {entry->object, entry->object2}) {
        // The roles are filled in either pick order: a conic followed by a line gives the same
        // inputs as a line followed by a conic. With two conics the second finds its role taken,
        // the line stays null and the test for two circles follows.
        if (line == nullptr && getLineHandle(object) != nullptr)
            line = object;
        else if (conic == nullptr && getConicHandle(object) != nullptr)
            conic = object;
        else
            break;
    }
    if (line != nullptr && conic != nullptr)
        return makePointPair(cio, DE_ID_POINTS_BY_LINE_AND_CONIC3,
                             {{DE_ID_IN_LINE, {line}}, {DE_ID_IN_CONIC, {conic}}});
    int failed = 0;
    bool circles = true;
    for (sDEObject* object : {entry->object, entry->object2}) {
        // The flag decides how widely a circle is understood. With it, circle arcs count too;
        // without it, an object must be of class conic3 and have type 7 or 1.
        if (arcsAreCircles) {
            circles = circles && isCircleLike(object, failed);
        } else {
            DEConic3Info info{};
            if (DEIsA(object, DE_ID_CONIC3) != 1) {
                circles = false;
            } else if (DEProcessMessage(object, DE_ID_GET_CONIC3_INFO, &info) < 0) {
                failed = -1;
            } else {
                circles = circles && (info.type == 7 || info.type == 1);
            }
        }
        // Tested inside the loop so that a failed query gives -1 instead of passing for an object
        // that is no circle.
        if (failed != 0) return -1;
    }
    if (!circles) return kNotHandled;
    return makePointPair(cio, DE_ID_POINTS_BY_TWO_CIRCLES3,
                         {{DE_ID_IN_CIRCLES, {entry->object, entry->object2}}});
}

}  // namespace

// entryOf accepts a null cio, so it can run before cio itself is checked; the other functions for
// an object class begin the same way. The line is used as an input for kind 16 only, while kind 7
// takes both objects from the entry.
int forLine(sDEObject* line, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    switch (entry->kind) {
        case 7:
            return twoCurves(cio, entry);
        case 16:
            return makeFreePoint(cio, DE_ID_FREE_POINT_ON_LINE3, DE_ID_IN_LINE, line);
        default:
            return kNotHandled;
    }
}

int forPlane(sDEObject* plane, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    switch (entry->kind) {
        case 6:
            // Three objects that all have a plane give one point. As soon as one of them has none,
            // a quadric in second or third position leads to a pair of points, with all three
            // objects passed in the order picked.
            if (!getPlaneHandle(entry->object) || !getPlaneHandle(entry->object2) ||
                !getPlaneHandle(entry->object3)) {
                // A plane met by spheres: the meeting of the three surfaces,
                // whichever of them the pick lists first.
                for (sDEObject* other : {entry->object2, entry->object3})
                    if (DEIsA(other, DE_ID_QUADRIC3) == 1)
                        return makePointPair(
                            cio, DE_ID_POINTS_BY_THREE_SURFACES3,
                            {{DE_ID_IN_SURFACES, {entry->object, entry->object2, entry->object3}}});
                return kNotHandled;
            }
            return makeOne(cio, DE_ID_POINT_BY_THREE_PLANES3,
                           {{DE_ID_IN_PLANES, {entry->object, entry->object2, entry->object3}}},
                           DE_ID_OUT_POINT, DE_ID_POINT3);
        case 8: {
            sDEObject* other = otherThan(entry, plane);
            if (other == nullptr) return -1;
            return makeCrossing(cio, kCurveCrossingSurface, plane, other);
        }
        case 18:
        case 19:
            // Both kinds need two objects with a plane. Kind 18 ends with the common line, while
            // kind 19 goes on to a free point on it.
            if (!getPlaneHandle(entry->object) || !getPlaneHandle(entry->object2)) return kNotHandled;
            if (entry->kind == 19) return pointOnCommonLine(cio, entry);
            return makeOne(cio, DE_ID_LINE_BY_TWO_PLANES3,
                           {{DE_ID_IN_PLANES, {entry->object, entry->object2}}}, DE_ID_OUT_LINE, DE_ID_LINE3);
        case 25:
            return makeFreePoint(cio, DE_ID_FREE_POINT_ON_PLANE3, DE_ID_IN_PLANE, plane);
        default:
            return kNotHandled;
    }
}

int forSubline(sDEObject* subline, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    switch (entry->kind) {
        case 5:
            // The end is chosen in the way a free point is placed: the vertex relation takes its
            // position from the pick vector.
            return makeFreePoint(cio, DE_ID_VERTEX_OF_SUBLINE3, DE_ID_IN_SUBLINE, subline);
        case 7:
            return twoCurves(cio, entry);
        case 14:
            return makeOne(cio, DE_ID_LINE_OF_SUBLINE3, {{DE_ID_IN_SUBLINE, {subline}}}, DE_ID_OUT_LINE,
                           DE_ID_LINE3);
        case 16:
            // The subline goes straight into the line attribute, so no line object is made first,
            // unlike kind 14, whose result is that line.
            return makeFreePoint(cio, DE_ID_FREE_POINT_ON_LINE3, DE_ID_IN_LINE, subline);
        default:
            return kNotHandled;
    }
}

int forVector(sDEObject* vector, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    DEVector3Info info{};
    // The info is read before the kind is looked at, so a vector that refuses it answers -1 for
    // every kind, even one not covered below.
    if (DEProcessMessage(vector, DE_ID_GET_VECTOR3_INFO, &info) < 0) return -1;
    // A null vector has no direction and so defines no line; kinds 5 and 14 refuse it with
    // kNotHandled before anything is created.
    const bool zero = info.type == DE_SUBLINE3_NULL_VECTOR;
    switch (entry->kind) {
        case 5:
            if (zero) return kNotHandled;
            return makeFreePoint(cio, DE_ID_VERTEX_OF_VECTOR3, DE_ID_IN_VECTOR, vector);
        case 7:
            return twoCurves(cio, entry);
        case 14:
            if (zero) return kNotHandled;
            return makeOne(cio, DE_ID_LINE_OF_VECTOR3, {{DE_ID_IN_VECTOR, {vector}}}, DE_ID_OUT_LINE,
                           DE_ID_LINE3);
        case 16:
            return makeFreePoint(cio, DE_ID_FREE_POINT_ON_LINE3, DE_ID_IN_LINE, vector);
        default:
            return kNotHandled;
    }
}

int forConic(sDEObject* conic, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    switch (entry->kind) {
        case 7:
            // With false, two circles are recognised only among conic3 objects.
            return curveCrossings(cio, entry, false);
        case 16:
            return makeFreePoint(cio, DE_ID_FREE_POINT_ON_CONIC3, DE_ID_IN_CONIC, conic);
        default:
            return kNotHandled;
    }
}

int forSubconic(sDEObject* subconic, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    switch (entry->kind) {
        case 5:
            return makeFreePoint(cio, DE_ID_VERTEX_OF_SUBCONIC3, DE_ID_IN_SUBCONIC, subconic);
        case 7:
            // With true, two circle arcs, or an arc and a circle, can be crossed as two circles.
            return curveCrossings(cio, entry, true);
        case 14:
            return makeOne(cio, DE_ID_CONIC_OF_SUBCONIC3, {{DE_ID_IN_SUBCONIC, {subconic}}}, DE_ID_OUT_CONIC,
                           DE_ID_CONIC3);
        // The arc is its own support.
        case 16:
            return makeFreePoint(cio, DE_ID_FREE_POINT_ON_CONIC3, DE_ID_IN_CONIC, subconic);
        default:
            return kNotHandled;
    }
}

int forSubplane(sDEObject* subplane, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    // One row serves twice: as an own row it answers kind 13 with the edge itself, and as the edge
    // argument it gives the intermediate of kinds 9, 10, 15 and 17.
    static constexpr OwnRow kEdge{
        13, DE_ID_EDGE_OF_SUBPLANE3, DE_ID_IN_SUBPLANE, DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3, true};
    switch (entry->kind) {
        case 8: {
            sDEObject* other = otherThan(entry, subplane);
            if (other == nullptr) return -1;
            // Only the first row of the list is used, the one for line-like objects, so a conic
            // crossing a region gives kNotHandled, whereas forPlane makes a pair of points from
            // it.
            return makeCrossing(cio, {*kCurveCrossingSurface.begin()}, subplane, other);
        }
        case 18:
            if (!getPlaneHandle(entry->object) || !getPlaneHandle(entry->object2)) return kNotHandled;
            return makeOne(cio, DE_ID_LINE_BY_TWO_PLANES3,
                           {{DE_ID_IN_PLANES, {entry->object, entry->object2}}}, DE_ID_OUT_LINE, DE_ID_LINE3);
        default:
            // The empty row at the end stands for the missing faces, so kinds 24 and 26 end in
            // kNotHandled. The plane of the region itself is reached directly by kind 23.
            return ownOrThrough(
                cio, entry, subplane,
                {{5, DE_ID_VERTEX_OF_SUBPLANE3, DE_ID_IN_SUBPLANE, DE_ID_OUT_POINT, DE_ID_POINT3, true},
                 kEdge,
                 {23, DE_ID_PLANE_OF_SUBPLANE3, DE_ID_IN_SUBPLANE, DE_ID_OUT_PLANE, DE_ID_PLANE3, false},
                 {25, DE_ID_FREE_POINT_ON_PLANE3, DE_ID_IN_PLANE, DE_ID_OUT_POINT, DE_ID_POINT3, true}},
                kEdge, OwnRow{});
    }
}

int forPolynet(sDEObject* polynet, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    static constexpr OwnRow kEdge{
        13, DE_ID_EDGE_OF_POLYNET3, DE_ID_IN_POLYNET, DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3, true};
    // Answers kind 22 directly and gives the intermediate of kinds 11, 24 and 26. For kind 26 the
    // face is placed by the pick vector and hidden, and then carries a free point placed by the
    // same vector.
    static constexpr OwnRow kFace{
        22, DE_ID_FACE_OF_POLYNET3, DE_ID_IN_POLYNET, DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3, true};
    return ownOrThrough(
        cio, entry, polynet,
        {{5, DE_ID_VERTEX_OF_POLYNET3, DE_ID_IN_POLYNET, DE_ID_OUT_POINT, DE_ID_POINT3, true}, kEdge, kFace},
        kEdge, kFace);
}

namespace {

// Gives the type of a quadric, or -1 for another object, which is not a failure and matches no
// type asked for here. When the info message fails, the type returned carries no meaning, so
// callers test failed before using it.
int quadricType(sDEObject* object, int& failed) {
    DEQuadric3Info info{};
    if (DEIsA(object, DE_ID_QUADRIC3) != 1) return -1;
    if (DEProcessMessage(object, DE_ID_GET_QUADRIC3_INFO, &info) < 0) failed = -1;
    return info.type;
}

// Pick kind 18 on a quadric: the section by a plane, or the circle of two
// spheres; kNotHandled when the objects are neither.
int surfaceCrossing(DECreateImplicitObjects* cio, DEPickInfo* entry) {
    sDEObject* a = entry->object;
    sDEObject* b = entry->object2;
    // Tries plane and quadric in both orders. The second swap puts a and b back, so the spheres
    // below are passed in the order picked.
    for (int turn = 0; turn < 2; ++turn, std::swap(a, b))
        if (DEIsA(a, DE_ID_PLANE3) == 1 && DEIsA(b, DE_ID_QUADRIC3) == 1)
            return makeOne(cio, DE_ID_CONIC_BY_QUADRIC_AND_PLANE3,
                           {{DE_ID_IN_PLANE, {a}}, {DE_ID_IN_QUADRIC, {b}}}, DE_ID_OUT_CONIC, DE_ID_CONIC3);
    int failed = 0;
    const bool spheres = quadricType(a, failed) == 4 && quadricType(b, failed) == 4;
    // This comes before the test of spheres, because a failed query could otherwise be reported as
    // kNotHandled.
    if (failed != 0) return -1;
    if (!spheres) return kNotHandled;
    return makeOne(cio, DE_ID_CIRCLE_BY_TWO_SPHERES3, {{DE_ID_IN_SPHERES, {a, b}}}, DE_ID_OUT_CONIC,
                   DE_ID_CONIC3);
}

// Pick kind 8 on a quadric: a line-like object and a quadric in either
// order, or a circle first and a sphere second.
int curveCrossingQuadric(DECreateImplicitObjects* cio, DEPickInfo* entry) {
    sDEObject* a = entry->object;
    sDEObject* b = entry->object2;
    // The second turn exchanges the roles, so a quadric followed by a line ends with the same
    // inputs as a line followed by a quadric.
    for (int turn = 0; turn < 2; ++turn, std::swap(a, b))
        if (getLineHandle(a) != nullptr && DEIsA(b, DE_ID_QUADRIC3) == 1)
            return makePointPair(cio, DE_ID_POINTS_BY_LINE_AND_QUADRIC3,
                                 {{DE_ID_IN_LINE, {a}}, {DE_ID_IN_QUADRIC, {b}}});
    int failed = 0;
    // The second object is queried only when the first is a circle, so failed may stem from either
    // one and is tested once afterwards.
    const bool circleAndSphere =
        isCircleLike(entry->object, failed) && quadricType(entry->object2, failed) == 4;
    if (failed != 0) return -1;
    if (!circleAndSphere) return kNotHandled;
    return makePointPair(cio, DE_ID_POINTS_BY_CIRCLE_AND_SPHERE3,
                         {{DE_ID_IN_CIRCLE, {entry->object}}, {DE_ID_IN_SPHERE, {entry->object2}}});
}

}  // namespace

int forQuadric(sDEObject* quadric, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    switch (entry->kind) {
        case 6:
            // No class test is made here: the three objects go in pick order to the same relation
            // that forPlane uses when a quadric is among its three.
            return makePointPair(cio, DE_ID_POINTS_BY_THREE_SURFACES3,
                                 {{DE_ID_IN_SURFACES, {entry->object, entry->object2, entry->object3}}});
        case 8:
            return curveCrossingQuadric(cio, entry);
        case 18:
            return surfaceCrossing(cio, entry);
        case 19: {
            // The section must be a conic the free point can stand on.
            int section = kNotHandled;
            const int answer = pointOnCrossing(
                cio,
                [&] {
                    section = surfaceCrossing(cio, entry);
                    return section == kNotHandled ? 0 : section;
                },
                kPointOnConic);
            return section == kNotHandled ? kNotHandled : answer;
        }
        case 25:
            // The point is made on the quadric in a single step, without a section in between as
            // for kind 19.
            return makeOwn(
                cio,
                {25, DE_ID_FREE_POINT_ON_QUADRIC3, DE_ID_IN_QUADRIC, DE_ID_OUT_POINT, DE_ID_POINT3, true},
                quadric);
        default:
            return kNotHandled;
    }
}

}  // namespace de::implicit

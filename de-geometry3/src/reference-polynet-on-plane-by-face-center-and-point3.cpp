// reference_polynet_on_plane_by_face_center_and_point3: a reference solid
// standing on a plane with one face centred on a point and a vertex at a
// second point of the plane, or at a position the relation keeps of its own
// (then written to documents and carried along when the plane moves).
#include <ovxbase/DEValues.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <vector>

#include "CircleConstructions.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "ReferencePolyhedra.h"
#include "RegularPolygons.h"

namespace de {

namespace {

using namespace construction;
using Rep = ReferenceOnPlaneRep;

constexpr int kNothingHit = 30;     // pick kind of an empty place
constexpr int kPointOnSurface = 25;  // pick kind of a new point on a surface

// The relation's vertex point, when it has one (defined or not).
sDEObject* vertexPoint(sDEObject* relation) {
    return input(relation, DE_ID_IN_POINT, 0, false);
}

// The position held by the relation: the vector from the centre stays while
// the point it gives lies in the plane; after the plane moved, the plane
// parameter gives the point and the vector follows.
bool ownPosition(ConstructionInputs& in, Rep& rep, sMKPlane3* plane, sMKPoint3* centre, sMKPoint3* point) {
    // Tries the vector first: centre plus vector gives the candidate point. With the centre at the
    // origin, the vector (1, 0, 0) and the plane z = 0, the candidate (1, 0, 0) lies on the plane.
    // If the plane tilts to z = x, the candidate is off it and the plane parameter takes over.
    if (MK(in.mk, MKGetPointSumOfPointAndVector3)(centre, rep.pointVec, point) < 1) return false;
    const int on = MK(in.mk, MKIsPointOnPlane3)(point, plane);
    if (on < 0) return false;
    // The vector still holds, so the plane parameter is brought in line with it and will be
    // current when the plane next moves.
    if (on == 1) return updateReferencePosition(in.relation, rep.pointVec, rep.pointPos) >= 0;
    // Here the roles are reversed: the parameter sets the point, replacing the candidate, and then
    // the vector is recomputed from the parameter.
    return MK(in.mk, MKGetPointFromPlaneParameter3)(rep.pointPos, plane, point) >= 1 &&
           updateReferenceVector(in.relation, rep.pointPos, rep.pointVec) >= 0;
}

// Kernel points destroyed with their scope.
struct PointArray {
    const MKFunctionTable* mk;
    std::vector<sMKPoint3*> points;
    ~PointArray() {
        for (sMKPoint3* p : points)
            if (p != nullptr) MK(mk, MKDestroyPoint3)(p);
    }
};

// Finds the vertex position, from the vertex point or from the relation's own data, then builds
// the regular polygon of face 0 in the plane and sets the solid on it. A failed allocation of a
// corner, or missing data, is Failed; inputs that give no solid are Undefined.
Computed compute(ConstructionInputs& in) {
    auto* rep = static_cast<Rep*>(in.data());
    if (G3_FAILS(rep != 0)) return Computed::Failed;
    sMKPlane3* plane = getPlaneHandle(in.objects[0]);
    sMKPoint3* centre = getPointHandle(in.objects[1]);
    // Holds the vertex when the relation has no vertex point. It lives until the end of compute,
    // because point may refer to it all the way down.
    auto temporary = temporaryPoint(in.mk);
    if (plane == nullptr || centre == nullptr || temporary.handle == nullptr || rep->pointPos == nullptr ||
        rep->pointVec == nullptr)
        return Computed::Undefined;
    sMKPoint3* point = temporary.handle;
    if (vertexPoint(in.relation) != nullptr) {
        point = getPointHandle(in.objects[2]);
        // With a vertex point the kept vector is refreshed on each computation, so it always
        // describes the last computed position. The point here is the input's own handle and is
        // only read.
        if (point == nullptr || MK(in.mk, MKGetVectorByTwoPoints3)(centre, point, rep->pointVec) < 1)
            return Computed::Undefined;
    } else if (!ownPosition(in, *rep, plane, centre, point)) {
        return Computed::Undefined;
    }
    ReferenceSolid solid(in.mk, rep->symbol);
    int symbol[2] = {0, 0};
    // The first number of the face's symbol is used as its count of corners: a 4 there leads to
    // four kernel points below.
    if (solid.type < 1 || !solid.faceSymbol(0, symbol)) return Computed::Undefined;
    // The regular polygon of face 0's symbol in the plane, with the vertex at the point.
    const int p = symbol[0];
    PointArray corners{in.mk, {}};
    for (int k = 0; k < p; ++k) {
        // The point is stored before it is tested, so that PointArray already owns those made
        // earlier if this one fails.
        corners.points.push_back(MK(in.mk, MKCreatePoint3)());
        if (corners.points.back() == nullptr) return Computed::Failed;
    }
    sMKPoint3** polygon = corners.points.data();
    auto polygonPlane = temporaryPlane(in.mk);
    Temporary<sMKPlaneSubset3> subset{in.mk, MK(in.mk, MKCreatePlaneSubset3)(),
                                      [](const MKFunctionTable* m, sMKPlaneSubset3* h) {
                                          MK(m, MKDestroyPlaneSubset3)(h);
                                      }};
    // The check p < 3 stands before the kernel calls, so a symbol with too few corners never
    // reaches them. The polygon comes first as a plane with a subset of it, and the second call
    // turns that into p corner points, which placeFaceOn needs.
    if (polygonPlane.handle == nullptr || subset.handle == nullptr || p < 3 ||
        MK(in.mk, MKGetRegularPolygonOnPlaneByCenterAndPoint3)(symbol, plane, centre, point, polygonPlane.handle,
                                                                 subset.handle) < 1 ||
        MK(in.mk, MKGetCoordinatesOfSubplaneVertices3)(p, polygonPlane.handle, subset.handle, polygon) < 1)
        return Computed::Undefined;
    return solid.placeFaceOn(0, polygon, rep->invert != 0, in.output);
}

// The third pick is a new point on the plane picked first: the relation
// keeps the position itself.
bool holdsOwnPosition(const PickState& picks) {
    // True only if the current pick is a fresh surface point whose controlling relation is a free
    // point on the very plane picked first. The event, the list and the pick index are checked
    // here, and place relies on that once the answer is true.
    const DEProcessConstructorInputInfo* pci = picks.pci;
    const DEPickList* list = pci->event != nullptr ? pci->event->picks : nullptr;
    if (list == nullptr || pci->pickIndex < 0 || pci->pickIndex >= list->count ||
        list->items[pci->pickIndex].kind != kPointOnSurface)
        return false;
    sDEObject* owner = DEGetControllingRelation(picks.objects[2]);
    if (DEIsA(owner, DE_ID_FREE_POINT_ON_PLANE3) != 1) return false;
    sDEObject* carrier = input(owner, DE_ID_IN_PLANE, 0, false);
    sDEObject* pair[2] = {carrier, picks.objects[0]};
    // The two planes match if they are the same object, or if the relation that controls the
    // carrier says that its outputs are equal, as when one plane was obtained twice. A missing
    // carrier never matches.
    return carrier == picks.objects[0] ||
           (carrier != nullptr && DEProcessMessage(DEGetControllingRelation(carrier), DE_ID_ARE_OUTPUTS_EQUAL,
                                                   pair) == 1);
}

// The normal (a, b, c) of the picked plane points away from the viewer.
bool facesAway(const PickState& picks) {
    const DEPickList* list = picks.pci->event != nullptr ? picks.pci->event->picks : nullptr;
    MKPickRay ray{};
    sMKPlane3* plane = getPlaneHandle(picks.objects[0]);
    double abcd[4];
    if (!pickRayOf(list, ray) || plane == nullptr || MK(picks.mk, MKGetPlaneDoubleCoordinates3)(plane, abcd) < 0)
        return false;
    // The sign of the dot product is enough, so neither vector needs unit length. A normal (0, 0,
    // 1) seen along (0, 0, -1) gives -1 and faces the viewer; seen along (0, 0, 1) it gives 1 and
    // faces away. Without a ray or a plane the answer is false.
    return abcd[0] * ray.direction[0] + abcd[1] * ray.direction[1] + abcd[2] * ray.direction[2] > 0;
}

// Runs on the new relation: it copies the symbol from the prototype, fixes the side, and decides
// whether the vertex stays an input or becomes the relation's own data. A negative answer is a
// failure, 0 means that no position was obtained, and 1 is success.
int place(Placement& placement) {
    const PickState& picks = placement.picks;
    auto* rep = static_cast<Rep*>(
        DEGetRep(placement.relation, DE_ID_REFERENCE_POLYNET_ON_PLANE_BY_FACE_CENTER_AND_POINT3));
    const auto* prototype = static_cast<const Rep*>(picks.prototypeData());
    if (G3_FAILS(rep != 0) || G3_FAILS(prototype != 0) || G3_FAILS(picks.mk != 0)) return -1;
    rep->symbol = prototype->symbol;
    // The two conditions cancel each other: control alone or a plane facing away alone sets
    // invert, both together clear it. The side chosen thus depends on the view and not on the
    // direction of the plane's normal.
    rep->invert = picks.control() != facesAway(picks) ? 1 : 0;
    if (!holdsOwnPosition(picks)) return 1;
    // Dropping the input switches the relation over: from now on vertexPoint gives null, compute
    // uses the kept position, and writePosition writes it.
    DESetAttribute(placement.relation, DE_ID_IN_POINT, 0, nullptr);
    const DEPickList* list = picks.pci->event->picks;
    // The plane parameter has to be set before the vector, which is derived from it below.
    const int picked = pickReferencePosition(list, placement.relation, rep->pointPos);
    if (picked <= 0) return picked;
    const int updated = updateReferenceVector(placement.relation, rep->pointPos, rep->pointVec);
    if (updated <= 0) return updated < 0 ? -1 : 0;
    picks.pci->flags |= 1;  // the offered free point does not stay
    return 1;
}

// A click on an empty place gives no vertex.
Step step(PickState& picks) {
    const DEProcessConstructorInputInfo* pci = picks.pci;
    const DEPickList* list = pci->event != nullptr ? pci->event->picks : nullptr;
    // Only the third pick, the vertex, is refused here; earlier picks pass through.
    if (picks.count() == 3 && list != nullptr && pci->pickIndex >= 0 && pci->pickIndex < list->count &&
        list->items[pci->pickIndex].kind == kNothingHit)
        return Step::Refuse;
    return Step::Continue;
}

const DEWChar* promptFor(const PickState& picks) {
    // The count includes the object being picked now: 1 is the plane, 2 the centre, and anything
    // more the vertex.
    switch (picks.count()) {
        case 1:
            return planePrompt(picks, u"rpopbfcap3_reference_polynet_on_x_string",
                               u"rpopbfcap3_reference_polynet_on_the_support_plane_of_x_string");
        case 2:
            return u"rpopbfcap3_with_a_face_centered_on_x_string";
        default:
            return u"rpopbfcap3_by_x_string";
    }
}

// Three descriptions: a relation that keeps its own vertex position, one standing on a subplane,
// and one on any other plane. The missing vertex point is tested first, so in that case the kind
// of plane makes no difference.
const DEWChar* describe(sDEObject* relation) {
    if (vertexPoint(relation) == nullptr) return u"rpopbfc3_description_string";
    return DEIsA(input(relation, DE_ID_IN_PLANE, 0, false), DE_ID_SUBPLANE3) == 1
               ? u"rpospbfcap3_description_string"
               : u"rpopbfcap3_description_string";
}

// The vertex position: the plane parameter and then the vector, written
// only while the relation has no vertex point.
auto*& positionOf(const ElementContext& c) {
    return static_cast<Rep*>(c.rep)->pointPos;
}
auto*& vectorOf(const ElementContext& c) {
    return static_cast<Rep*>(c.rep)->pointVec;
}

// Creates both halves of the element. If only one can be made the answer is -1 and that one stays
// in the rep, where releasePosition can free it.
int initPosition(const ElementContext& c, void*) {
    positionOf(c) = MK(c.mk, MKCreatePlaneParameter3)();
    vectorOf(c) = MK(c.mk, MKCreateVector3)();
    return positionOf(c) != nullptr && vectorOf(c) != nullptr ? 0 : -1;
}

void releasePosition(const ElementContext& c) {
    if (positionOf(c) != nullptr) MK(c.mk, MKDestroyPlaneParameter3)(positionOf(c));
    if (vectorOf(c) != nullptr) MK(c.mk, MKDestroyVector3)(vectorOf(c));
    positionOf(c) = nullptr;
    vectorOf(c) = nullptr;
}

// The source points to the first of two neighbouring handles, the plane parameter, with the vector
// right after it; the static_assert below guards that layout. The values are copied into this
// relation's own objects, so the two relations never share a handle.
int copyPosition(const ElementContext& c, const void* source) {
    const auto* from = static_cast<sMKPlaneParameter3* const*>(source);
    const auto* vector = reinterpret_cast<sMKVector3* const*>(from + 1);
    if (from[0] == nullptr || vector[0] == nullptr || positionOf(c) == nullptr || vectorOf(c) == nullptr) return -1;
    return MK(c.mk, MKCopyPlaneParameter3)(from[0], positionOf(c)) >= 0 &&
                   MK(c.mk, MKCopyVector3)(vector[0], vectorOf(c)) >= 0
               ? 0
               : -1;
}

// The two values stand one after the other: the vector is read from where the plane parameter
// ended, so the order must be the one writePosition uses. An unreadable text gives 0, not a
// negative answer, and may leave the parameter already changed.
int parsePosition(const ElementContext& c, const DEWChar* text) {
    const DEWChar* end = nullptr;
    if (text == nullptr || positionOf(c) == nullptr || vectorOf(c) == nullptr ||
        MK(c.mk, MKParsePlaneParameter3)(positionOf(c), text, &end) < 0 || end == nullptr)
        return 0;
    return MK(c.mk, MKParseVector3)(vectorOf(c), end, nullptr) >= 0 ? 1 : 0;
}

// The answer is 1 when text was written, 0 when there is nothing to write because a vertex point
// gives the position, and -1 on failure.
int writePosition(const ElementContext& c, std::u16string& text) {
    if (vertexPoint(c.relation) != nullptr) return 0;
    if (positionOf(c) == nullptr || vectorOf(c) == nullptr) return -1;
    MKTextSink sink{&appendTextCallback, &text};
    return MK(c.mk, MKSerializePlaneParameter3)(positionOf(c), &sink) >= 0 &&
                   MK(c.mk, MKSerializeVector3)(vectorOf(c), &sink) >= 0
               ? 1
               : -1;
}

constexpr ElementCodec vertexPosition{&initPosition, &releasePosition, &copyPosition, &parsePosition,
                                      &writePosition};

// The element is registered at pointPos with the size of two pointers, and copyPosition steps from
// one to the other, so a field placed between them would break both.
static_assert(offsetof(Rep, pointVec) == offsetof(Rep, pointPos) + sizeof(void*),
              "the vertex position element holds both handles");

// Only the vertex point is reported. A relation that keeps the position itself has no such object
// and answers -1.
int getObjectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    sDEObject* point = input(relation, DE_ID_IN_POINT, 0, true);
    if (point == nullptr) return -1;
    report(os, point);
    return 0;
}

// Breaks a circle: manipulatorInput needs the row to find the relation's data, while the row
// reaches manipulatorInput through messages.
const ConstructionRow& row();

int manipulatorInput(sDEObject* relation, DEProcessManipulatorInputInfo* pmi) {
    return manipulateReference(relation, static_cast<Rep*>(dataOf(relation, row())), pmi);
}

int messages(sDEObject* object, int message, void* argument, DEMessageProc) {
    // Answered before the drag messages are tried, so this relation never claims that an object
    // belongs to it.
    if (message == DE_ID_DOES_BELONG_TO) return 0;
    return rgon::dragMessages(object, message, argument, &manipulatorInput);
}

// The input order fixes the role numbers 0 for the plane, 1 for the centre and 2 for the vertex.
// compute, place, promptFor and the role bits below all depend on it.
constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_REFERENCE_POLYNET_ON_PLANE_BY_FACE_CENTER_AND_POINT3);
    r.input(DE_ID_IN_PLANE, 1, InputKind::PlaneLike);
    r.input(DE_ID_IN_CENTER, 1, InputKind::Point);
    // Optional, because place empties this input when the relation keeps the position itself.
    r.input(DE_ID_IN_POINT, 1, InputKind::Point).shape = RoleShape::Optional;
    r.output(DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.roleOfPick = &roleInPlane;
    r.promptFor = &promptFor;
    r.nameOutput = &nameReferenceOutput;
    r.step = &step;
    r.place = &place;
    r.describe = &describe;
    r.compute = &compute;
    r.messages = &messages;
    r.getObjectsOn = &getObjectsOn;
    r.roots = {roleBit(2) | roleBit(1), -1, true, true};
    r.queryFreeTranslateConstraints = &withinInputPlane;
    r.dataSize(sizeof(Rep));
    r.element(DE_ID_SYMBOL, offsetof(Rep, symbol), sizeof(int), referenceSymbolOne);
    // One element covers two handles, so the position and the vector are created, copied, read and
    // written together.
    r.element(DE_ID_VERTEX_POSITION, offsetof(Rep, pointPos), 2 * sizeof(void*), vertexPosition);
    r.element(DE_ID_INVERT, offsetof(Rep, invert), sizeof(unsigned char), codec::onOff);
    r.keys({u"rpopbfcap3_reference_polynet_on_x_string",
            u"rpopbfcap3_reference_polynet_on_the_support_plane_of_x_string",
            u"rpopbfcap3_with_a_face_centered_on_x_string", u"rpopbfcap3_by_x_string",
            u"rpopbfc3_description_string", u"rpospbfcap3_description_string", u"rpopbfcap3_description_string"});
    return r;
}();

const ConstructionRow& row() {
    return kRow;
}

}  // namespace

// Checks the class of the relation before handing out its data, so callers can pass any relation
// and must be ready for null.
ReferenceOnPlaneRep* referenceOnPlaneRep(sDEObject* relation) {
    return DEIsA(relation, DE_ID_REFERENCE_POLYNET_ON_PLANE_BY_FACE_CENTER_AND_POINT3) == 1
               ? static_cast<Rep*>(dataOf(relation, kRow))
               : nullptr;
}

bool register_reference_polynet_on_plane_by_face_center_and_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

// regular_polygon_on_plane_by_center_and_point3: the regular (or star)
// polygon p/q in a plane around a centre with a vertex at a point. Without
// a vertex point the polygon holds its vertex itself, as a position in the
// plane and an offset from the centre, and follows the plane by the one and
// the centre by the other. Dragging the polygon turns and scales it about
// its centre.
#include <ovxbase/DELabels.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxmk/MKSurfaceSubsets.h>
#include <ovxmk/MKValueTexts.h>
#include <ovxmk/MKVectors.h>

#include <cmath>
#include <cstddef>
#include <memory>

#include "BaseServices.h"
#include "CircleConstructions.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "RegularPolygons.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

using ScratchPlaneParameter =
    Scratch<sMKPlaneParameter3, MK_SLOT_MKCreatePlaneParameter3, MK_SLOT_MKDestroyPlaneParameter3>;
using ScratchVector = Scratch<sMKVector3, MK_SLOT_MKCreateVector3, MK_SLOT_MKDestroyVector3>;

// The vertex the polygon holds without a vertex point: its position in the
// plane and its offset from the centre.
struct OwnVertex {
    sMKPlaneParameter3* pointPos;
    sMKVector3* pointVec;
};

struct PlaneRep {
    int symbol[2];
    OwnVertex vertex;
    unsigned char axisDelegate;  // the hidden polygon of an axis-form drag; never written
};

// The roles.
constexpr int kPlane = 0;
constexpr int kCentre = 1;
constexpr int kVertex = 2;

// The pick kinds the vertex pick looks at.
constexpr int kPickPointOnSurface = 25;
constexpr int kPickNothing = 30;

OwnVertex& vertexIn(const ElementContext& c) {
    return *static_cast<OwnVertex*>(c.field);
}

int initVertex(const ElementContext& c, void*) {
    OwnVertex& v = vertexIn(c);
    v.pointPos = MK(c.mk, MKCreatePlaneParameter3)();
    v.pointVec = MK(c.mk, MKCreateVector3)();
    if (G3_FAILS(v.pointPos != 0) || G3_FAILS(v.pointVec != 0)) return -1;
    return 0;
}

void releaseVertex(const ElementContext& c) {
    OwnVertex& v = vertexIn(c);
    if (v.pointPos != nullptr) MK(c.mk, MKDestroyPlaneParameter3)(v.pointPos);
    if (v.pointVec != nullptr) MK(c.mk, MKDestroyVector3)(v.pointVec);
    v = OwnVertex{};
}

int copyVertex(const ElementContext& c, const void* source) {
    const auto& from = *static_cast<const OwnVertex*>(source);
    OwnVertex& to = vertexIn(c);
    if (from.pointPos == nullptr || from.pointVec == nullptr || to.pointPos == nullptr || to.pointVec == nullptr)
        return -1;
    return MK(c.mk, MKCopyPlaneParameter3)(from.pointPos, to.pointPos) >= 0 &&
                   MK(c.mk, MKCopyVector3)(from.pointVec, to.pointVec) >= 0
               ? 0
               : -1;
}

// The plane parameter, then the vector from where it stopped; a text that
// does not hold both keeps the position.
int parseVertex(const ElementContext& c, const DEWChar* text) {
    OwnVertex& v = vertexIn(c);
    ScratchPlaneParameter pos(c.mk);
    ScratchVector vec(c.mk);
    if (text == nullptr || !pos || !vec || v.pointPos == nullptr || v.pointVec == nullptr) return 0;
    const DEWChar* rest = text;
    double offset[3] = {0, 0, 0};
    const bool read = MK(c.mk, MKParsePlaneParameter3)(pos.get(), text, &rest) >= 0 && rest != nullptr &&
                      MK(c.mk, MKParseVector3)(vec.get(), rest, nullptr) >= 0 &&
                      MK(c.mk, MKGetVectorDoubleCoordinates3)(vec.get(), offset) >= 0 &&
                      std::isfinite(offset[0]) && std::isfinite(offset[1]) && std::isfinite(offset[2]);
    if (!read) return 0;
    MK(c.mk, MKCopyPlaneParameter3)(pos.get(), v.pointPos);
    MK(c.mk, MKCopyVector3)(vec.get(), v.pointVec);
    return 1;
}

// Written only while the polygon holds its vertex itself.
int writeVertex(const ElementContext& c, std::u16string& text) {
    if (DEGetAttributeElement(c.relation, DE_ID_IN_POINT, 0) != nullptr) return 0;
    OwnVertex& v = vertexIn(c);
    if (v.pointPos == nullptr || v.pointVec == nullptr) return -1;
    MKTextSink sink{&appendTextCallback, &text};
    return MK(c.mk, MKSerializePlaneParameter3)(v.pointPos, &sink) >= 0 &&
                   MK(c.mk, MKSerializeVector3)(v.pointVec, &sink) >= 0
               ? 1
               : -1;
}

const ElementCodec ownVertex{&initVertex, &releaseVertex, &copyVertex, &parseVertex, &writeVertex};

// The vertex of a polygon without a vertex point: the centre plus the
// offset while that stays in the plane (the position follows), else the
// point at the position (the offset follows).
bool placeOwnVertex(const MKFunctionTable* mk, const OwnVertex& v, sMKPlane3* plane, sMKPoint3* centre,
                    sMKPoint3* vertex) {
    const bool summed = MK(mk, MKGetPointSumOfPointAndVector3)(centre, v.pointVec, vertex) > 0;
    const int on = MK(mk, MKIsPointOnPlane3)(vertex, plane);
    if (on < 0) return false;
    if (on > 0) return summed && MK(mk, MKGetParameterFromPlanePoint3)(vertex, plane, v.pointPos) > 0;
    return MK(mk, MKGetPointFromPlaneParameter3)(v.pointPos, plane, vertex) > 0 &&
           MK(mk, MKGetVectorByTwoPoints3)(centre, vertex, v.pointVec) > 0 && summed;
}

Computed compute(ConstructionInputs& in) {
    auto* rep = static_cast<PlaneRep*>(in.data());
    DESubplane3Info region{};
    sMKPlane3* plane = getPlaneHandle(in.byRole(kPlane));
    sMKPoint3* centre = getPointHandle(in.byRole(kCentre));
    const bool ownPoint = DEGetAttributeElement(in.relation, DE_ID_IN_POINT, 0) == nullptr;
    ScratchPoint own(in.mk);
    sMKPoint3* vertex = ownPoint ? own.get() : getPointHandle(in.byRole(kVertex));
    if (rep == nullptr || plane == nullptr || centre == nullptr || vertex == nullptr || !outputRegion(in, region))
        return Computed::Undefined;
    const bool placed = ownPoint ? placeOwnVertex(in.mk, rep->vertex, plane, centre, vertex)
                                 : MK(in.mk, MKGetVectorByTwoPoints3)(centre, vertex, rep->vertex.pointVec) > 0;
    const int t = MK(in.mk, MKGetRegularPolygonOnPlaneByCenterAndPoint3)(rep->symbol, plane, centre, vertex,
                                                                         region.plane, region.subset);
    storeSubplaneType(in.output, t, rep->symbol[0], rep->symbol[1]);
    return definedIf(placed && t > 0);
}

const DEWChar* promptFor(const PickState& picks) {
    switch (picks.count()) {
        case 1:
            return planePrompt(picks, u"rpopbcap3_regular_polygon_in_x_string",
                               u"rpopbcap3_regular_polygon_in_the_support_plane_of_x_string");
        case 2:
            return u"rpopbcap3_centered_on_x_string";
        default:
            return u"rpopbcap3_by_x_string";
    }
}

const DEPickInfo* offeredPick(const DEProcessConstructorInputInfo* pci) {
    const DEPickList* list = pci->event != nullptr ? pci->event->picks : nullptr;
    if (list == nullptr || pci->pickIndex < 0 || pci->pickIndex >= list->count || list->items == nullptr)
        return nullptr;
    return &list->items[pci->pickIndex];
}

// A vertex made on the chosen plane itself by the pick: the polygon holds
// it, and the made point is not kept.
bool isPointMadeOnThePlane(const PickState& picks) {
    sDEObject* on = DEGetControllingRelation(picks.byRole(kVertex));
    if (DEIsA(on, DE_ID_FREE_POINT_ON_PLANE3) != 1) return false;
    sDEObject* carrier = DEDereference(DEGetAttributeElement(on, DE_ID_IN_PLANE, 0));
    sDEObject* chosen = picks.byRole(kPlane);
    return carrier != nullptr && (carrier == chosen || areOutputsEqual(carrier, chosen) > 0);
}

// The vertex pick looks at what lies under the pointer: nothing there is
// refused; a point made on the plane becomes the polygon's own vertex when
// the plane has a point under the ray.
Step step(PickState& picks) {
    const auto* prototype = static_cast<const PlaneRep*>(picks.prototypeData());
    rgon::nameTheKind(picks, prototype != nullptr ? prototype->symbol : nullptr);
    if (picks.filled[kVertex] == 0) return Step::Continue;
    const DEPickInfo* offered = offeredPick(picks.pci);
    if (offered == nullptr) return Step::Continue;
    if (offered->kind == kPickNothing) return Step::Refuse;
    if (offered->kind != kPickPointOnSurface || !isPointMadeOnThePlane(picks)) return Step::Continue;
    ScratchPlaneParameter probe(picks.mk);
    sMKPlane3* plane = getPlaneHandle(picks.byRole(kPlane));
    if (!probe || plane == nullptr ||
        rgon::pickPlanePoint(picks.mk, plane, picks.pci->event->picks, probe.get()) <= 0)
        return Step::Refuse;
    const int at = picks.positionOf(kVertex);
    picks.entries.erase(picks.entries.begin() + at);
    picks.objects.erase(picks.objects.begin() + at);
    picks.roleOf.erase(picks.roleOf.begin() + at);
    --picks.filled[kVertex];
    return Step::Complete;
}

const ConstructionRow& row();

// The symbol of the tool; without a vertex pick the vertex under the ray,
// held by the polygon.
int place(Placement& placement) {
    const PickState& picks = placement.picks;
    auto* rep = static_cast<PlaneRep*>(dataOf(placement.relation, row()));
    if (G3_FAILS(rep != 0) || G3_FAILS(picks.mk != 0)) return -1;
    rgon::copyPrototypeSymbol(placement, rep->symbol);
    if (picks.filled[kVertex] > 0) return 1;
    DESetAttribute(placement.relation, DE_ID_IN_POINT, 0, nullptr);
    sMKPlane3* plane = getPlaneHandle(picks.byRole(kPlane));
    sMKPoint3* centre = getPointHandle(picks.byRole(kCentre));
    ScratchPoint at(picks.mk);
    if (plane == nullptr || centre == nullptr || !at) return -1;
    const int picked = rgon::pickPlanePoint(picks.mk, plane, picks.pci->event != nullptr ? picks.pci->event->picks
                                                                                        : nullptr,
                                            rep->vertex.pointPos);
    if (picked <= 0) return picked;
    if (MK(picks.mk, MKGetPointFromPlaneParameter3)(rep->vertex.pointPos, plane, at.get()) <= 0 ||
        MK(picks.mk, MKGetVectorByTwoPoints3)(centre, at.get(), rep->vertex.pointVec) <= 0)
        return -1;
    picks.pci->flags |= 1;
    return 1;
}

const DEWChar* describe(sDEObject* relation) {
    if (DEGetAttributeElement(relation, DE_ID_IN_POINT, 0) == nullptr) return u"rpopbc3_description_string";
    return DEIsA(input(relation, DE_ID_IN_PLANE, 0, false), DE_ID_SUBPLANE3) == 1
               ? u"rpospbcap3_description_string"
               : u"rpopbcap3_description_string";
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return circleInPlaneBelongsTo(row(), relation, other);
}

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    if (DEGetAttributeElement(relation, DE_ID_IN_POINT, 0) == nullptr) return 0;
    sDEObject* vertex = input(relation, DE_ID_IN_POINT, 0, false);
    if (vertex == nullptr) return -1;
    report(os, vertex);
    return 0;
}

// The vertex point when it is defined, then the centre; the polygon itself
// constrains the drag to its plane.
int roots(sDEObject* relation, DEGetFreeTranslateRootsInfo* ftr) {
    sDEObject* vertex = input(relation, DE_ID_IN_POINT, 0, true);
    sDEObject* centre = input(relation, DE_ID_IN_CENTER, 0, false);
    if (centre == nullptr) return -1;
    if (vertex != nullptr) report(ftr->roots, vertex);
    report(ftr->roots, centre);
    report(ftr->constrainers, relation);
    return 1;
}

// Dragging.

double dot(const double* u, const double* v) {
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

void cross(const double* u, const double* v, double* out) {
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

// What a drag keeps from its start: the spot under the pointer, the unit
// normal of the plane, and the vertex offset in the frame of the grab
// (v = a d + b (d x n), d from the centre to the spot).
struct PlaneDrag {
    explicit PlaneDrag(const MKFunctionTable* mk) : draggedPos(mk), draggedVec(mk) {}
    ScratchPlaneParameter draggedPos;
    ScratchVector draggedVec;
    double normal[3] = {0, 0, 0};
    double a = 1.0;
    double b = 0.0;
};

// The vertex point, dereferenced; null when the polygon holds its vertex.
sDEObject* vertexPointOf(sDEObject* relation) {
    return DEDereference(DEGetAttributeElement(relation, DE_ID_IN_POINT, 0));
}

// The drag moves the vertex point, which must be free and move neither the
// centre nor the plane (the hidden polygon of an axis drag only asks the
// first: its plane follows the point by construction).
bool vertexMayMove(sDEObject* relation, const PlaneRep& rep) {
    sDEObject* vertex = vertexPointOf(relation);
    if (vertex == nullptr) return true;
    if (rep.axisDelegate != 0) return isFreePoint(DEGetControllingRelation(vertex));
    return movesAlone(relation, vertex, {DE_ID_IN_CENTER, DE_ID_IN_PLANE});
}

// The spot of the plane under the ray into the drag's position, and the
// vector from the centre to it: 1, 0 without a spot, -1 on failure.
int grab(const MKFunctionTable* mk, sMKPlane3* plane, sMKPoint3* centre, const DEPickList* list, PlaneDrag& drag,
         double d[3]) {
    const int picked = rgon::pickPlanePoint(mk, plane, list, drag.draggedPos.get());
    if (picked <= 0) return picked;
    ScratchPoint spot(mk);
    if (G3_FAILS(spot)) return -1;
    const bool read = MK(mk, MKGetPointFromPlaneParameter3)(drag.draggedPos.get(), plane, spot.get()) > 0 &&
                      MK(mk, MKGetVectorByTwoPoints3)(centre, spot.get(), drag.draggedVec.get()) > 0 &&
                      MK(mk, MKGetVectorDoubleCoordinates3)(drag.draggedVec.get(), d) >= 0;
    return read ? 1 : 0;
}

int dragStart(sDEObject* relation, PlaneRep& rep, DEProcessManipulatorInputInfo* pmi, const MKFunctionTable* mk) {
    const DEPickList* list = rgon::finiteRayOf(pmi->event);
    sDEObject* output = input(relation, DE_ID_OUT_SUBPLANE, 0, true, DE_ID_SUBPLANE3);
    sMKPoint3* centre = getPointHandle(input(relation, DE_ID_IN_CENTER, 0, true));
    DESubplane3Info region{};
    if (list == nullptr || output == nullptr || centre == nullptr ||
        DEProcessMessage(output, DE_ID_GET_SUBPLANE3_INFO, &region) < 0 || region.plane == nullptr)
        return 0;
    // The polygon is grabbed at a vertex.
    MKPickRay ray{};
    pickRayOf(list, ray);
    int index = -1;
    const int hit = MK(mk, MKPickSubplaneElement3)(region.plane, region.subset, 1, &ray, &index);
    if (G3_FAILS(hit >= 0)) return -1;
    if (hit == 0 || ray.depth < 0.0) return 0;
    double n[4];
    if (G3_FAILS(MK(mk, MKGetPlaneDoubleCoordinates3)(region.plane, n) >= 0)) return -1;
    const double length = std::sqrt(dot(n, n));
    if (!(length >= std::ldexp(1.0, -40)) || !std::isfinite(length)) return 0;
    auto drag = std::make_unique<PlaneDrag>(mk);
    if (G3_FAILS(drag->draggedPos && drag->draggedVec)) return -1;
    for (int i = 0; i < 3; ++i) drag->normal[i] = n[i] / length;
    double d[3], v[3], u[3];
    const int grabbed = grab(mk, region.plane, centre, list, *drag, d);
    if (grabbed <= 0) return grabbed;
    if (G3_FAILS(MK(mk, MKGetVectorDoubleCoordinates3)(rep.vertex.pointVec, v) >= 0)) return -1;
    cross(d, drag->normal, u);
    const double dd = dot(d, d);
    if (dd >= 1e-10) {
        drag->a = dot(v, d) / dd;
        drag->b = dot(v, u) / dd;
    }
    pmi->manipulationData = drag.release();
    return 1;
}

int dragMove(sDEObject* relation, PlaneRep& rep, DEProcessManipulatorInputInfo* pmi, const MKFunctionTable* mk) {
    auto* drag = static_cast<PlaneDrag*>(pmi->manipulationData);
    if (G3_FAILS(drag != 0)) return -1;
    const DEPickList* list = rgon::finiteRayOf(pmi->event);
    sMKPlane3* plane = getPlaneHandle(input(relation, DE_ID_IN_PLANE, 0, true));
    sMKPoint3* centre = getPointHandle(input(relation, DE_ID_IN_CENTER, 0, true));
    if (list == nullptr || plane == nullptr || centre == nullptr || !vertexMayMove(relation, rep)) return 0;
    double d[3], u[3], v[3];
    const int grabbed = grab(mk, plane, centre, list, *drag, d);
    if (grabbed <= 0) return grabbed;
    // Over the centre the polygon keeps its size and turn.
    if (std::sqrt(dot(d, d)) <= 1e-8) return 1;
    cross(d, drag->normal, u);
    for (int i = 0; i < 3; ++i) v[i] = drag->a * d[i] + drag->b * u[i];
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return 0;
    ScratchPoint at(mk);
    if (G3_FAILS(at) || G3_FAILS(MK(mk, MKSetVectorDoubleCoordinates3)(v, rep.vertex.pointVec) >= 0)) return -1;
    if (MK(mk, MKGetPointSumOfPointAndVector3)(centre, rep.vertex.pointVec, at.get()) <= 0 ||
        MK(mk, MKGetParameterFromPlanePoint3)(at.get(), plane, rep.vertex.pointPos) <= 0)
        return -1;
    sDEObject* vertex = vertexPointOf(relation);
    if (vertex == nullptr) {
        DEScheduleOperate(relation);
        return 1;
    }
    double p[4];
    if (MK(mk, MKGetPointFromPlaneParameter3)(rep.vertex.pointPos, plane, at.get()) > 0 &&
        MK(mk, MKGetPointDoubleCoordinates3)(at.get(), p) >= 0 && std::fabs(p[3]) >= std::ldexp(1.0, -40)) {
        const double place[3] = {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
        moveFreePointTo(DEGetControllingRelation(vertex), place, drag->normal);
    }
    return 1;
}

int manipulatorInput(sDEObject* relation, DEProcessManipulatorInputInfo* pmi) {
    auto* rep = static_cast<PlaneRep*>(dataOf(relation, row()));
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(rep != 0) || G3_FAILS(mk != 0)) return -1;
    switch (pmi->event != nullptr ? pmi->event->type : 0) {
        case DE_EVENT_DRAG_START:
            // A start that answers 0 or less keeps nothing: no end follows.
            return vertexMayMove(relation, *rep) ? dragStart(relation, *rep, pmi, mk) : 0;
        case DE_EVENT_DRAG_MOVE:
            return dragMove(relation, *rep, pmi, mk);
        case DE_EVENT_DRAG_END:
            return rgon::endDrag<PlaneDrag>(pmi, [](PlaneDrag* drag) { delete drag; });
        default:
            return 0;
    }
}

int messages(sDEObject* object, int message, void* argument, DEMessageProc) {
    return rgon::dragMessages(object, message, argument, &manipulatorInput);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_REGULAR_POLYGON_ON_PLANE_BY_CENTER_AND_POINT3);
    r.input(DE_ID_IN_PLANE, 1, InputKind::PlaneLike);
    r.input(DE_ID_IN_CENTER, 1, InputKind::Point);
    r.input(DE_ID_IN_POINT, 1, InputKind::Point).shape = RoleShape::Optional;
    r.output(DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    r.linkInOrder({1, 2, 0});
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.roleOfPick = &roleInPlane;
    r.promptFor = &promptFor;
    r.step = &step;
    r.place = &place;
    r.describe = &describe;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    r.getFreeTranslateRoots = &roots;
    r.queryFreeTranslateConstraints = &withinInputPlane;
    r.messages = &messages;
    r.dataSize(sizeof(PlaneRep));
    r.element(DE_ID_SYMBOL, offsetof(PlaneRep, symbol), sizeof(PlaneRep::symbol), rgon::symbol);
    r.element(DE_ID_VERTEX_POSITION, offsetof(PlaneRep, vertex), sizeof(PlaneRep::vertex), ownVertex);
    r.keys({u"rpopbcap3_regular_polygon_in_x_string", u"rpopbcap3_regular_polygon_in_the_support_plane_of_x_string",
            u"rpopbcap3_centered_on_x_string", u"rpopbcap3_by_x_string", u"rpopbcap3_description_string",
            u"rpospbcap3_description_string", u"rpopbc3_description_string"});
    return r;
}();

const ConstructionRow& row() {
    return kRow;
}

}  // namespace

namespace rgon {

void markAxisDelegate(sDEObject* relation) {
    auto* rep = static_cast<PlaneRep*>(construction::dataOf(relation, kRow));
    if (rep != nullptr) rep->axisDelegate = 1;
}

}  // namespace rgon

bool register_regular_polygon_on_plane_by_center_and_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

// box_by_two_points3: the box with faces parallel to the coordinate planes
// on two opposite corners. A corner is dragged horizontally, or vertically
// with Shift, by moving the free points that supply its coordinates.
#include <ovxbase/DELabels.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "BoxCorners.h"
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryMath.h"
#include "RegularPolygons.h"
#include "SolidConstructions.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

Computed compute(ConstructionInputs& in) {
    auto* p = static_cast<sMKPoint3*>(handleOf(in.objects[0]));
    auto* q = static_cast<sMKPoint3*>(handleOf(in.objects[1]));
    // The test below compares handles, not coordinates. Two different points at the same place
    // still reach the kernel, and its result decides what storedSolid reports.
    sMKNet3* net = outputNet(in);
    // The same kernel point twice makes no box.
    if (p == nullptr || q == nullptr || p == q || net == nullptr) return Computed::Undefined;
    return storedSolid(in.output, MK(in.mk, MKGetXYZBoxByTwoPoints3)(p, q, net), {3, 1});
}

// Dragging a corner.

using ScratchPlane = Scratch<sMKPlane3, MK_SLOT_MKCreatePlane3, MK_SLOT_MKDestroyPlane3>;
using ScratchLineParameter =
    Scratch<sMKLineParameter3, MK_SLOT_MKCreateLineParameter3, MK_SLOT_MKDestroyLineParameter3>;
using ScratchPlaneParameter =
    Scratch<sMKPlaneParameter3, MK_SLOT_MKCreatePlaneParameter3, MK_SLOT_MKDestroyPlaneParameter3>;

// The grabbed corner as the net's vertex pick names it.
struct BoxDrag {
    // Kept on the heap from drag start to drag end. The corner is remembered by its indices in the
    // net and not by its place, so each move can look up where it is now.
    int face = 0;
    int vertex = 0;
};

// The two defining points, their controlling relations and places, and the
// grabbed corner's place.
struct BoxCorners {
    sDEObject* point[2] = {nullptr, nullptr};
    sDEObject* control[2] = {nullptr, nullptr};
    double p[2][4] = {};
    double v[4] = {};
    // For coordinate k, sources.axis[k] is the index, 0 or 1, of the defining point that supplies
    // it. With points (0, 0, 0) and (2, 3, 4), the corner (2, 0, 4) has x and z from point 1 and y
    // from point 0.
    box::Sources sources{};
};

// Only such a point can change its height, so this decides whether vertical dragging is possible.
// A null relation counts as no.
bool isInSpace(sDEObject* control) {
    return control != nullptr && DEIsA(control, DE_ID_FREE_POINT_IN_SPACE3) == 1;
}

// Callers use the first three numbers as plain coordinates, so a point that cannot be
// dehomogenized counts as unreadable.
bool readPoint(const MKFunctionTable* mk, sMKPoint3* point, double out[4]) {
    return point != nullptr && MK(mk, MKGetPointDoubleCoordinates3)(point, out) >= 0 && dehomogenize(out);
}

// Reads the defining points and the corner (face, vertex) of the net, and
// which point supplies each of its coordinates; false when one is missing.
bool readCorners(sDEObject* relation, const MKFunctionTable* mk, sMKNet3* net, const BoxDrag& at, BoxCorners& c) {
    ScratchPoint corner(mk);
    if (!corner || MK(mk, MKGetNetVertex3)(net, at.face, at.vertex, corner.get()) != 1 ||
        !readPoint(mk, corner.get(), c.v))
        return false;
    // Which coordinates each point could take a change in: x and y for a free point, z only for
    // one free in space. cornerSources gets this along with the places, since two points that
    // share a coordinate could both supply it.
    bool free[2][3];
    for (int i = 0; i < 2; ++i) {
        c.point[i] = input(relation, DE_ID_IN_POINTS, i, true);
        if (c.point[i] == nullptr || !readPoint(mk, getPointHandle(c.point[i]), c.p[i])) return false;
        c.control[i] = DEGetControllingRelation(c.point[i]);
        free[i][0] = free[i][1] = isFreePoint(c.control[i]);
        free[i][2] = isInSpace(c.control[i]);
    }
    c.sources = box::cornerSources(c.p[0], c.p[1], c.v, free);
    return true;
}

// Whether the other defining point follows the relation's moves.
bool otherFollows(sDEObject* control, sDEObject* other) {
    // Collects everything that depends on the control and looks for the other point in it. When
    // the set cannot be created or extended the answer is true, which makes dragStart refuse the
    // drag.
    sDEObjectSet* moved = DECreateObjectSet();
    if (moved == nullptr) return true;
    DEInsertObjectInSet(moved, control);
    const bool follows = DEExtendSetToOutputs(moved) < 0 || DEIsObjectInSet(moved, other) == 1;
    DEDestroyObjectSet(moved);
    return follows;
}

// The box's net with a finite pick ray, or null.
sMKNet3* grabbedNet(sDEObject* relation, const DEProcessManipulatorInputInfo* pmi, MKPickRay& ray) {
    DEPolynet3Info info{};
    // The net belongs to the output polynet, so callers must not destroy it. The ray is filled in
    // only when a net is returned.
    sDEObject* output = input(relation, DE_ID_OUT_POLYNET, 0, true, DE_ID_POLYNET3);
    const DEPickList* list = rgon::finiteRayOf(pmi->event);
    if (output == nullptr || list == nullptr || !polynetRecord(output, info) || info.net == nullptr) return nullptr;
    pickRayOf(list, ray);
    return info.net;
}

// Returns 1 when the drag begins, 0 when this corner cannot be dragged, and -1 when the kernel's
// pick fails. Drag data is allocated only in the first case.
int dragStart(sDEObject* relation, DEProcessManipulatorInputInfo* pmi, const MKFunctionTable* mk) {
    MKPickRay ray{};
    sMKNet3* net = grabbedNet(relation, pmi, ray);
    if (net == nullptr) return 0;
    int picked[2] = {0, 0};
    const int hit = MK(mk, MKPickNetElement3)(net, 1, &ray, picked);
    if (G3_FAILS(hit >= 0)) return -1;
    BoxCorners c;
    const BoxDrag at{picked[0], picked[1]};
    if (hit == 0 || !readCorners(relation, mk, net, at, c)) return 0;
    // One movable coordinate is enough. If x comes from a constructed point and y from a free one,
    // the drag starts and the corner then moves in y only. A height from a point free in space
    // also allows it, for dragging with Shift.
    bool allowed = false;
    for (int i = 0; i < 2; ++i) {
        if (c.control[i] == nullptr) continue;
        if ((c.sources.axis[0] == i || c.sources.axis[1] == i) && isFreePoint(c.control[i])) {
            // Moving one corner must not carry the other along.
            if (otherFollows(c.control[i], c.point[1 - i])) return 0;
            allowed = true;
        }
        if (c.sources.axis[2] == i && isInSpace(c.control[i])) allowed = true;
    }
    if (!allowed) return 0;
    // Owned by the manipulation from here on; the deleter passed to endDrag releases it.
    pmi->manipulationData = new BoxDrag(at);
    return 1;
}

// The point of the line or plane through the corner under the ray: true
// with its place in out.
template <class Carrier, class Parameter, class Pick, class Get>
bool pickOn(const MKFunctionTable* mk, Carrier* carrier, MKPickRay& ray, Pick pick, Get get, double out[4]) {
    // The pick yields a parameter on the carrier, which is then converted to a point. Both calls
    // must return exactly 1, so a ray that misses the carrier leaves the corner where it is.
    Parameter parameter(mk);
    ScratchPoint at(mk);
    return parameter && at && pick(carrier, &ray, parameter.get()) == 1 &&
           get(parameter.get(), carrier, at.get()) == 1 && readPoint(mk, at.get(), out);
}

bool pickVertical(const MKFunctionTable* mk, const double v[4], MKPickRay& ray, double out[4]) {
    ScratchPoint from(mk), to(mk);
    ScratchLine line(mk);
    // One unit above the corner, only to give the line its direction; the distance has no effect
    // on the place picked.
    const double up[4] = {v[0], v[1], v[2] + 1, 1};
    if (!from || !to || !line || MK(mk, MKSetPointDoubleCoordinates3)(v, from.get()) < 0 ||
        MK(mk, MKSetPointDoubleCoordinates3)(up, to.get()) < 0 ||
        MK(mk, MKGetLineByTwoPoints3)(from.get(), to.get(), line.get()) <= 0)
        return false;
    return pickOn<sMKLine3, ScratchLineParameter>(mk, line.get(), ray, MK(mk, MKPickPointOnLine3),
                                                  MK(mk, MKGetPointFromLineParameter3), out);
}

bool pickHorizontal(const MKFunctionTable* mk, const double v[4], MKPickRay& ray, double out[4]) {
    ScratchPoints corners(mk);
    ScratchPlane plane(mk);
    if (!corners.add(3) || !plane) return false;
    // Steps of 1 along x and y keep the three points off a common line, so they fix the level
    // plane through the corner. For v = (2, 3, 4) they are (2, 3, 4), (3, 3, 4) and (2, 4, 4), the
    // plane z = 4.
    const double places[3][4] = {{v[0], v[1], v[2], 1}, {v[0] + 1, v[1], v[2], 1}, {v[0], v[1] + 1, v[2], 1}};
    for (int i = 0; i < 3; ++i)
        if (MK(mk, MKSetPointDoubleCoordinates3)(places[i], corners.data()[i]) < 0) return false;
    if (MK(mk, MKGetPlaneByThreePoints3)(corners.data()[0], corners.data()[1], corners.data()[2], plane.get()) <= 0)
        return false;
    return pickOn<sMKPlane3, ScratchPlaneParameter>(mk, plane.get(), ray, MK(mk, MKPickPointOnPlane3),
                                                    MK(mk, MKGetPointFromPlaneParameter3), out);
}

// Feedback only: without an adder no arrow is created, and a failure here does not stop the move.
void showVerticalArrow(DEProcessManipulatorInputInfo* pmi, const double at[4]) {
    if (pmi->feedbackAdder == nullptr || pmi->feedbackAdder->callback == nullptr) return;
    sDEObject* arrow = DECreateObject(DE_ID_ARROWHINT3, pmi->owner, nullptr);
    if (arrow == nullptr) return;
    DEArrowhintInfo info{at[0], at[1], at[2], 0, 0, 1};
    DEProcessMessage(arrow, DE_ID_SET_ARROWHINT_INFO, &info);
    pmi->feedbackAdder->callback(pmi->feedbackAdder->user, arrow);
}

int dragMove(sDEObject* relation, DEProcessManipulatorInputInfo* pmi, const MKFunctionTable* mk) {
    const auto* at = static_cast<const BoxDrag*>(pmi->manipulationData);
    if (G3_FAILS(at != 0)) return -1;
    MKPickRay ray{};
    sMKNet3* net = grabbedNet(relation, pmi, ray);
    // The corners are read again on every move, because the previous move has changed the defining
    // points. The line or plane picked on therefore passes through the corner's present place.
    BoxCorners c;
    if (net == nullptr || !readCorners(relation, mk, net, *at, c)) return 0;
    double h[4];
    if ((pmi->event->flags & DE_EVENT_FLAG_SHIFT) != 0) {
        // The height comes from one point, which may be a different one from those that supply x
        // and y, so its freedom is tested here on its own.
        const int k = c.sources.axis[2];
        if (!isInSpace(c.control[k]) || !pickVertical(mk, c.v, ray, h)) return 0;
        c.p[k][2] = h[2];
        showVerticalArrow(pmi, h);
    } else {
        if (!pickHorizontal(mk, c.v, ray, h)) return 0;
        // x and y may go to different points. With (0, 0, 0) and (2, 3, 4), dragging the corner
        // (2, 0, 4) to (5, 1, 4) sets x of point 1 and y of point 0, giving (0, 1, 0) and (5, 3,
        // 4). The heights stay as they were.
        c.p[c.sources.axis[0]][0] = h[0];
        c.p[c.sources.axis[1]][1] = h[1];
    }
    // Both points are written back; only free ones can take a place. A point
    // on a carrier drops onto it from 100 below.
    const double up[3] = {0, 0, 1};
    for (int i = 0; i < 2; ++i)
        if (isFreePoint(c.control[i])) moveFreePointTo(c.control[i], c.p[i], up, 100.0);
    return 1;
}

int manipulatorInput(sDEObject* relation, DEProcessManipulatorInputInfo* pmi) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    // A missing event is treated as type 0 and is meant to fall through to the default, since the
    // handlers read the event without testing it.
    switch (pmi->event != nullptr ? pmi->event->type : 0) {
        case DE_EVENT_DRAG_START:
            return dragStart(relation, pmi, mk);
        case DE_EVENT_DRAG_MOVE:
            return dragMove(relation, pmi, mk);
        case DE_EVENT_DRAG_END:
            return rgon::endDrag<BoxDrag>(pmi, [](BoxDrag* at) { delete at; });
        default:
            return 0;
    }
}

int messages(sDEObject* object, int message, void* argument, DEMessageProc) {
    return rgon::dragMessages(object, message, argument, &manipulatorInput);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_BOX_BY_TWO_POINTS3);
    r.input(DE_ID_IN_POINTS, 2, InputKind::Point);
    r.output(DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    r.prompts(u"bbtp3_box_by_x_string", u"bbtp3_and_by_x_string");
    r.descriptionKey = u"bbtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    r.messages = &messages;
    // Exchanging two opposite corners gives the same box, so the order of the points does not tell
    // two constructions apart.
    r.sameConstruction = SameInputs::AnyOrder;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    return r;
}();

}  // namespace

bool register_box_by_two_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de

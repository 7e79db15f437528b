// Dragging the selection by free translation. The selected objects name the
// free objects that move with them (the roots); each root's relation and
// each constraining construction tells how it may move (freely, along a
// line or in a plane); the answers combine into one constraint; a hidden
// driver point constrained the same way follows the pointer, and every root
// is translated by the driver's displacement.
#include "SelectionMove.h"

#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEMathKernel.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxmk/MKConics.h>
#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKNets.h>
#include <ovxmk/MKSubsets.h>
#include <ovxmk/MKSurfaceSubsets.h>
#include <ovxmk/MKTransformations.h>
#include <ovxmk/MKVectors.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "InterfaceSupport.h"

#define MOVE_MK(table, name) DEMathKernelFunction<decltype(&::name)>(table, MK_SLOT_##name)

namespace de {

namespace {

const double kZero = std::ldexp(1.0, -20);    // pivots and minors below it count as zero
const double kWeight = std::ldexp(1.0, -40);  // smallest usable weight of a point
constexpr double kPickTolerance = 0.3;
constexpr double kPickDepth = 200.0;
// Chains of copies longer than this are cycles.
constexpr int kMaxCopyChain = 64;

constexpr unsigned kDriverRelationBits = DE_STATE_NO_DISPLAY | DE_STATE_NO_SERIALIZE | DE_STATE_NO_PICKING;
constexpr unsigned kShownDriverBits = DE_STATE_GRAYED | DE_STATE_NO_SERIALIZE | DE_STATE_NO_PICKING;
constexpr unsigned kSupportBits = kDriverRelationBits | DE_STATE_DEFINED;

bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"SelectionMove.cpp", line, text) != 0;
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Homogeneous coordinates of a point object.
bool homogeneous(sDEObject* point, double p[4]) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    sMKPoint3* handle = nullptr;
    if (fails(mk != nullptr, __LINE__, u"mk != 0")) return false;
    if (DEProcessMessage(point, DE_ID_GET_MK_HANDLE, &handle) < 0 || handle == nullptr) return false;
    return MOVE_MK(mk, MKGetPointDoubleCoordinates3)(handle, p) >= 0;
}

bool affine(const double p[4], double xyz[3]) {
    if (!(std::fabs(p[3]) >= kWeight)) return false;
    for (int i = 0; i < 3; ++i) xyz[i] = p[i] / p[3];
    return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

bool affinePosition(sDEObject* point, double xyz[3]) {
    double p[4];
    return homogeneous(point, p) && affine(p, xyz);
}

// A kernel object, destroyed with its holder.
template <class Handle, int DestroySlot>
class KernelValue {
public:
    KernelValue(const MKFunctionTable* mk, Handle* handle) : mk_(mk), handle_(handle) {}
    ~KernelValue() {
        if (handle_ != nullptr) DEMathKernelFunction<int (*)(Handle*)>(mk_, DestroySlot)(handle_);
    }
    KernelValue(const KernelValue&) = delete;
    KernelValue& operator=(const KernelValue&) = delete;
    Handle* get() const { return handle_; }

private:
    const MKFunctionTable* mk_;
    Handle* handle_;
};

using KernelPoint = KernelValue<sMKPoint3, MK_SLOT_MKDestroyPoint3>;
using KernelPlane = KernelValue<sMKPlane3, MK_SLOT_MKDestroyPlane3>;
using KernelPlaneSubset = KernelValue<sMKPlaneSubset3, MK_SLOT_MKDestroyPlaneSubset3>;
using KernelVector = KernelValue<sMKVector3, MK_SLOT_MKDestroyVector3>;
using KernelTransfo = KernelValue<sMKTransfo3, MK_SLOT_MKDestroyTransfo3>;

bool setKernelPoint(const MKFunctionTable* mk, sMKPoint3* point, const double xyz[3], double w) {
    const double p[4] = {xyz[0], xyz[1], xyz[2], w};
    return point != nullptr && MOVE_MK(mk, MKSetPointDoubleCoordinates3)(p, point) >= 0;
}

bool readKernelPoint(const MKFunctionTable* mk, sMKPoint3* point, double xyz[3]) {
    double p[4];
    return MOVE_MK(mk, MKGetPointDoubleCoordinates3)(point, p) >= 0 && affine(p, xyz);
}

// The kernel calls that pick a point on one kind of carrier: its parameter
// made and freed, the ray's pick, and the point of the parameter.
template <class Carrier, class Parameter, int CreateSlot, int DestroySlot, int PickSlot, int PointSlot>
struct CarrierPick {
    static bool run(const MKFunctionTable* mk, Carrier* carrier, MKPickRay* ray, double out[3]) {
        KernelValue<Parameter, DestroySlot> parameter(mk, DEMathKernelFunction<Parameter* (*)()>(mk, CreateSlot)());
        KernelPoint point(mk, MOVE_MK(mk, MKCreatePoint3)());
        return carrier != nullptr && parameter.get() != nullptr && point.get() != nullptr &&
               DEMathKernelFunction<int (*)(Carrier*, MKPickRay*, Parameter*)>(mk, PickSlot)(carrier, ray,
                                                                                          parameter.get()) > 0 &&
               DEMathKernelFunction<int (*)(Parameter*, Carrier*, sMKPoint3*)>(mk, PointSlot)(
                   parameter.get(), carrier, point.get()) > 0 &&
               readKernelPoint(mk, point.get(), out);
    }
};

using LinePick = CarrierPick<sMKLine3, sMKLineParameter3, MK_SLOT_MKCreateLineParameter3,
                             MK_SLOT_MKDestroyLineParameter3, MK_SLOT_MKPickPointOnLine3,
                             MK_SLOT_MKGetPointFromLineParameter3>;
using PlanePick = CarrierPick<sMKPlane3, sMKPlaneParameter3, MK_SLOT_MKCreatePlaneParameter3,
                              MK_SLOT_MKDestroyPlaneParameter3, MK_SLOT_MKPickPointOnPlane3,
                              MK_SLOT_MKGetPointFromPlaneParameter3>;
using ConicPick = CarrierPick<sMKConic3, sMKConicParameter3, MK_SLOT_MKCreateConicParameter3,
                              MK_SLOT_MKDestroyConicParameter3, MK_SLOT_MKPickPointOnConic3,
                              MK_SLOT_MKGetPointFromConicParameter3>;

bool pickOnNetFace(const MKFunctionTable* mk, sMKNet3* net, MKPickRay* ray, double out[3]) {
    // The kernel writes two indices: the face, and a second one.
    int picked[2] = {-1, -1};
    if (net == nullptr || MOVE_MK(mk, MKPickNetElement3)(net, 3, ray, picked) <= 0 || picked[0] < 0) return false;
    const int face = picked[0];
    // The kernel fills the face's polygon too: it takes no null subset.
    KernelPlane plane(mk, MOVE_MK(mk, MKCreatePlane3)());
    KernelPlaneSubset polygon(mk, MOVE_MK(mk, MKCreatePlaneSubset3)());
    int result = 0;
    int kind[2] = {0, 0};
    if (plane.get() == nullptr || polygon.get() == nullptr ||
        MOVE_MK(mk, MKGetNetFace3)(net, face, plane.get(), polygon.get(), &result, kind) <= 0)
        return false;
    MKPickRay again = *ray;
    again.distance = kPickTolerance;
    again.depth = kPickDepth;
    return PlanePick::run(mk, plane.get(), &again, out);
}

// Whether two directions are parallel: the mean magnitude of their 2 by 2
// minors is zero.
bool parallel(const double* a, const double* b) {
    const double minors = std::fabs(a[1] * b[2] - a[2] * b[1]) + std::fabs(a[2] * b[0] - a[0] * b[2]) +
                          std::fabs(a[0] * b[1] - a[1] * b[0]);
    return minors / 3 < kZero;
}

// Joins one answer into the combined constraint; false when they clash.
bool combine(DEQueryFreeTranslateConstraintsInfo& combined, const DEQueryFreeTranslateConstraintsInfo& answer,
             sDEObject*& driver) {
    if (answer.data != nullptr) {
        if (driver != nullptr) return false;
        driver = answer.data;
    }
    if (answer.kind == 0) return true;
    if (combined.kind == 0) {
        combined = answer;
        return true;
    }
    if (combined.kind == 1 && answer.kind == 1) return parallel(combined.direction1, answer.direction1);
    const double* line = combined.kind == 1 ? combined.direction1 : answer.direction1;
    if (combined.kind != answer.kind) {
        const DEQueryFreeTranslateConstraintsInfo& plane = combined.kind == 2 ? combined : answer;
        const double directions[3][3] = {{line[0], line[1], line[2]},
                                         {plane.direction1[0], plane.direction1[1], plane.direction1[2]},
                                         {plane.direction2[0], plane.direction2[1], plane.direction2[2]}};
        if (plane.data != nullptr || spannedDimensions(directions, 3) != 2) return false;
        if (combined.kind == 2) combined = answer;
        return true;
    }
    const double directions[4][3] = {
        {combined.direction1[0], combined.direction1[1], combined.direction1[2]},
        {combined.direction2[0], combined.direction2[1], combined.direction2[2]},
        {answer.direction1[0], answer.direction1[1], answer.direction1[2]},
        {answer.direction2[0], answer.direction2[1], answer.direction2[2]}};
    return spannedDimensions(directions, 4) == 2;
}

// The combined constraint of the roots and the constraining constructions;
// false when one cannot move or the answers clash.
bool queryConstraint(const std::vector<sDEObject*>& roots, const ObjectsByHandle& constraints,
                     DEQueryFreeTranslateConstraintsInfo& combined) {
    combined = DEQueryFreeTranslateConstraintsInfo{};
    sDEObject* driver = nullptr;
    for (sDEObject* object : roots) {
        if (fails(object != nullptr, __LINE__, u"object!=0")) return false;
        if (DECheckObjectStateBits(object, DE_STATE_LOCKED, DE_STATE_LOCKED) > 0) return false;
        DEQueryFreeTranslateConstraintsInfo answer{};
        if (constraints.count(object) > 0) {
            if (DEProcessMessage(object, DE_ID_QUERY_FREE_TRANSLATE_CONSTRAINTS, &answer) != 1) return false;
        } else {
            sDEObject* relation = DEGetControllingRelation(object);
            if (relation == nullptr || DEProcessMessage(relation, DE_ID_QUERY_FREE_TRANSLATE, &answer) != 1)
                return false;
        }
        if (!combine(combined, answer, driver)) return false;
    }
    combined.data = driver;
    return true;
}

// The points that stand for an object without a construction when a move
// looks for its place: the ends and defining points of segments, rays,
// vectors and arcs (none for whole lines, planes and the like).
void addBareAnchors(sDEObject* object, std::vector<std::array<double, 3>>& anchors) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (mk == nullptr) return;
    if (isA(object, DE_ID_VECTOR3)) {
        DEVector3Info vector{};
        std::array<double, 3> xyz{};
        if (DEProcessMessage(object, DE_ID_GET_VECTOR3_INFO, &vector) > 0 && vector.pt != nullptr &&
            readKernelPoint(mk, vector.pt, xyz.data()))
            anchors.push_back(xyz);
        return;
    }
    int count = 0;
    sMKPoint3** vertices = nullptr;
    DESubline3Info line{};
    DESubconic3Info conic{};
    if (isA(object, DE_ID_SUBLINE3) && DEProcessMessage(object, DE_ID_GET_SUBLINE3_INFO, &line) > 0) {
        count = line.vertexCount;
        vertices = line.vertices;
    } else if (isA(object, DE_ID_SUBCONIC3) && DEProcessMessage(object, DE_ID_GET_SUBCONIC3_INFO, &conic) > 0) {
        count = conic.vertexCount;
        vertices = conic.vertices;
    }
    for (int i = 0; vertices != nullptr && i < count; ++i) {
        std::array<double, 3> xyz{};
        if (vertices[i] != nullptr && readKernelPoint(mk, vertices[i], xyz.data())) anchors.push_back(xyz);
    }
}

// Translates the value of an object without a construction by t: its image
// by the translation becomes its value. False when it cannot.
bool translateBareValue(sDEObject* object, const double t[3]) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (fails(mk != nullptr, __LINE__, u"mk != 0") || object == nullptr) return false;
    KernelVector shift(mk, MOVE_MK(mk, MKCreateVector3)());
    KernelTransfo transfo(mk, MOVE_MK(mk, MKCreateTransfo3)());
    if (shift.get() == nullptr || transfo.get() == nullptr ||
        MOVE_MK(mk, MKSetVectorDoubleCoordinates3)(t, shift.get()) < 0 ||
        MOVE_MK(mk, MKGetTranslationByVector3)(shift.get(), transfo.get()) <= 0)
        return false;
    // The image is made in an object of the same class, then copied back:
    // the kinds make images from one value into another.
    sDEObject* image = DECreateObject(DEGetClass(object), nullptr, nullptr);
    if (image == nullptr) return false;
    DEApplyTransfo3Info apply{transfo.get(), image};
    bool moved = DEProcessMessage(object, DE_ID_APPLY_TRANSFO3, &apply) > 0;
    if (moved) {
        // The value changes, not the object's own state.
        const int state = DEGetObjectStateBits(object, ~0u);
        moved = DEProcessMessage(object, DE_ID_COPY_VALUE, image) >= 0;
        DESetObjectStateBits(object, ~0u, static_cast<unsigned>(state));
        DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
    }
    DEDestroyObject(image);
    return moved;
}

// Whether a move without driver object has a place to start from: a root
// that is a point, or an object without a construction that moves.
bool hasPlaceToDragFrom(const std::vector<sDEObject*>& roots, const ObjectsByHandle& bare) {
    if (!bare.empty()) return true;
    double xyz[3];
    for (sDEObject* root : roots)
        if (isA(root, DE_ID_POINT3) && affinePosition(root, xyz)) return true;
    return false;
}

// The drag point of a move without driver object: the point of the grabbed
// object under the pointer, or the mean of the roots that are points (and of
// the anchors of the objects without a construction that move) taken onto
// the pick ray; with neither, the point of the ray nearest the origin.
bool dragPoint(const std::vector<sDEObject*>& roots, const ObjectsByHandle& bare, sDEObject* grabbed,
               const DEPickList& picks, int kind, double out[3]) {
    double sum[3] = {0, 0, 0};
    int points = 0;
    for (sDEObject* root : roots) {
        double xyz[3];
        if (!isA(root, DE_ID_POINT3) || !affinePosition(root, xyz)) continue;
        for (int i = 0; i < 3; ++i) sum[i] += xyz[i];
        ++points;
    }
    std::vector<std::array<double, 3>> anchors;
    for (sDEObject* object : bare) addBareAnchors(object, anchors);
    for (const std::array<double, 3>& anchor : anchors) {
        for (int i = 0; i < 3; ++i) sum[i] += anchor[i];
        ++points;
    }
    // Found here on the way: no root is a point and nothing without a
    // construction moves (what hasPlaceToDragFrom tells beforehand).
    if (points == 0 && bare.empty()) return false;
    for (int i = 0; i < 3; ++i) out[i] = points > 0 ? sum[i] / points : 0.0;
    if (pointOnGrabbedObject(grabbed, picks, out) && kind == 0) return true;
    const double* o = picks.rayOrigin;
    const double* d = picks.rayDirection;
    const double v[3] = {out[0] - o[0], out[1] - o[1], out[2] - o[2]};
    const double t = dot(v, d);
    for (int i = 0; i < 3; ++i) out[i] = o[i] + t * d[i];
    return true;
}

// The hidden driver of a move and its support, made at the drag point.
bool makeDriver(sDEObject* owner, const double at[3], const DEQueryFreeTranslateConstraintsInfo& constraint,
                SelectionMove& move) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (fails(mk != nullptr, __LINE__, u"mk != 0")) return false;
    if (constraint.kind == 0) {
        double place[4] = {at[0], at[1], at[2], 1.0};
        sDEObject* relation = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, owner, place);
        sDEObject* point = DECreateObject(DE_ID_POINT3, owner, place);
        if (relation == nullptr || point == nullptr) {
            if (relation != nullptr) DEDestroyObject(relation);
            if (point != nullptr) DEDestroyObject(point);
            return false;
        }
        DESetObjectStateBits(relation, kDriverRelationBits, kDriverRelationBits);
        DESetObjectStateBits(point, kShownDriverBits, kShownDriverBits);
        DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        move.driverPoint = point;
        move.driverRelation = relation;
        return true;
    }
    const bool line = constraint.kind == 1;
    sDEObject* relation =
        DECreateObject(line ? DE_ID_FREE_POINT_ON_LINE3 : DE_ID_FREE_POINT_ON_PLANE3, owner, nullptr);
    sDEObject* point = DECreateObject(DE_ID_POINT3, owner, nullptr);
    sDEObject* support = DECreateObject(line ? DE_ID_LINE3 : DE_ID_PLANE3, owner, nullptr);
    void* handle = nullptr;
    KernelPoint origin(mk, MOVE_MK(mk, MKCreatePoint3)());
    KernelPoint towards1(mk, MOVE_MK(mk, MKCreatePoint3)());
    KernelPoint towards2(mk, MOVE_MK(mk, MKCreatePoint3)());
    bool made = relation != nullptr && point != nullptr && support != nullptr &&
                DEProcessMessage(support, DE_ID_GET_MK_HANDLE, &handle) >= 0 && handle != nullptr &&
                setKernelPoint(mk, origin.get(), at, 1.0) &&
                setKernelPoint(mk, towards1.get(), constraint.direction1, 0.0) &&
                (line || setKernelPoint(mk, towards2.get(), constraint.direction2, 0.0));
    if (made)
        made = line ? MOVE_MK(mk, MKGetLineByTwoPoints3)(origin.get(), towards1.get(), static_cast<sMKLine3*>(handle)) > 0
                    : MOVE_MK(mk, MKGetPlaneByThreePoints3)(origin.get(), towards1.get(), towards2.get(),
                                                            static_cast<sMKPlane3*>(handle)) > 0;
    if (!made) {
        for (sDEObject* object : {relation, point, support})
            if (object != nullptr) DEDestroyObject(object);
        return false;
    }
    DESetObjectStateBits(relation, kDriverRelationBits, kDriverRelationBits);
    const unsigned pointBits = line ? kShownDriverBits : kShownDriverBits | DE_STATE_NO_DISPLAY;
    DESetObjectStateBits(point, pointBits, pointBits);
    DESetObjectStateBits(support, kSupportBits, kSupportBits);
    DESetAttribute(relation, line ? DE_ID_IN_LINE : DE_ID_IN_PLANE, 1, &support);
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    move.driverPoint = point;
    move.driverRelation = relation;
    return true;
}

// Hands one event to the driver relation with its own drag data and, while
// the move is constrained, without feedback; answers what it answered.
int driveWith(SelectionMove& move, DEProcessManipulatorInputInfo* pmi, bool withholdFeedback) {
    void* own = pmi->manipulationData;
    DEObjectEnumerator* feedback = pmi->feedbackAdder;
    pmi->manipulationData = move.driverDragObject;
    if (withholdFeedback) pmi->feedbackAdder = nullptr;
    const int answer = DEProcessMessage(move.driverRelation, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    move.driverDragObject = pmi->manipulationData;
    pmi->manipulationData = own;
    pmi->feedbackAdder = feedback;
    return answer;
}

// The direct inputs of a relation.
std::vector<sDEObject*> inputsOf(sDEObject* relation) {
    std::vector<sDEObject*> inputs;
    DEObjectEnumerator collect{[](void* user, void* item) {
                                   static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                       static_cast<sDEObject*>(item));
                               },
                               &inputs};
    DEGetSubjects(relation, 1, 2, &collect);
    return inputs;
}

void destroyDriver(SelectionMove& move) {
    sDEObject* relation = move.driverRelation;
    sDEObject* owner = DEGetOwner(relation);
    const std::vector<sDEObject*> inputs = inputsOf(relation);
    DEDestroyObject(relation);
    if (move.driverPoint != nullptr) DEDestroyObject(move.driverPoint);
    for (sDEObject* input : inputs)
        if (DEGetOwner(input) == owner) DEDestroyObject(input);
}

void addArrowHint(DEProcessManipulatorInputInfo* pmi, const double at[3], const double direction[3]) {
    if (pmi->feedbackAdder == nullptr || pmi->feedbackAdder->callback == nullptr) return;
    sDEObject* hint = DECreateObject(DE_ID_ARROWHINT3, pmi->owner, nullptr);
    if (hint == nullptr) return;
    DEArrowhintInfo info{at[0], at[1], at[2], direction[0], direction[1], direction[2]};
    DEProcessMessage(hint, DE_ID_SET_ARROWHINT_INFO, &info);
    pmi->feedbackAdder->callback(pmi->feedbackAdder->user, hint);
}

// What the relation computes from, transitively, the relation included (a
// free point's relation takes no input).
std::vector<sDEObject*> upstreamOf(sDEObject* relation) {
    if (inputsOf(relation).empty()) return {relation};
    ObjectSet upstream;
    upstream.insert(relation);
    DEExtendSetToInputs(upstream.get(), 1, nullptr);
    return upstream.members();
}

// Whether what relation computes from, transitively, is made of selected
// drawn objects and nothing else but relation itself: its output is carried
// by them. Since the controlling relation of an input is never a drawn
// object, this needs every direct input selected and free of a controlling
// relation; only then is the whole upstream gathered.
bool carriedBy(sDEObject* relation, const ObjectsByHandle& drawn) {
    const std::vector<sDEObject*> inputs = inputsOf(relation);
    if (inputs.empty()) return false;
    for (sDEObject* input : inputs)
        if (drawn.count(input) == 0 || DEGetControllingRelation(input) != nullptr) return false;
    const std::vector<sDEObject*> upstream = upstreamOf(relation);
    const auto shared =
        std::count_if(upstream.begin(), upstream.end(), [&](sDEObject* o) { return drawn.count(o) > 0; });
    return shared > 0 && upstream.size() == static_cast<std::size_t>(shared) + 1;
}

// The roots of the selection's translation in handle order, the
// constructions constraining it and, when asked, the objects without a
// construction that move with it.
std::vector<sDEObject*> rootsOf(sDEObjectSet* selection, ObjectsByHandle* constraintsOut,
                                ObjectsByHandle* bare = nullptr) {
    ObjectsByHandle roots;
    ObjectsByHandle constraints;
    computeTranslateRoots(setMembers(selection), roots, constraints, bare);
    if (constraintsOut != nullptr) *constraintsOut = constraints;
    return std::vector<sDEObject*>(roots.begin(), roots.end());
}

// What a move of the selection translates and how it is constrained.
struct MovePlan {
    std::vector<sDEObject*> roots;
    ObjectsByHandle bare;
    DEQueryFreeTranslateConstraintsInfo constraint{};
};

// The plan of a move of the selection; false when its roots cannot be
// translated together or an object without a construction that would move
// is locked.
bool planMove(sDEObjectSet* selection, bool movesBareObjects, MovePlan& plan) {
    ObjectsByHandle constraints;
    plan.roots = rootsOf(selection, &constraints, movesBareObjects ? &plan.bare : nullptr);
    std::vector<sDEObject*> queried = plan.roots;
    queried.insert(queried.end(), constraints.begin(), constraints.end());
    if (!queryConstraint(queried, constraints, plan.constraint)) return false;
    // Objects without a construction move freely, unless locked.
    for (sDEObject* object : plan.bare)
        if (DECheckObjectStateBits(object, DE_STATE_LOCKED, DE_STATE_LOCKED) > 0) return false;
    return true;
}

}  // namespace

int spannedDimensions(const double (*directions)[3], int count) {
    std::vector<std::array<double, 3>> rows;
    for (int i = 0; i < count; ++i) rows.push_back({directions[i][0], directions[i][1], directions[i][2]});
    int rank = 0;
    for (int column = 0; column < 3 && rank < count; ++column) {
        int pivot = rank;
        for (int r = rank + 1; r < count; ++r)
            if (std::fabs(rows[r][column]) > std::fabs(rows[pivot][column])) pivot = r;
        if (std::fabs(rows[pivot][column]) < kZero) continue;
        std::swap(rows[pivot], rows[rank]);
        for (int r = rank + 1; r < count; ++r) {
            const double f = rows[r][column] / rows[rank][column];
            for (int c = column; c < 3; ++c) rows[r][c] -= f * rows[rank][c];
        }
        ++rank;
    }
    return rank;
}

void computeTranslateRoots(const std::vector<sDEObject*>& selected, ObjectsByHandle& roots,
                           ObjectsByHandle& constraints, ObjectsByHandle* bare) {
    ObjectsByHandle drawn;
    for (sDEObject* object : selected) {
        if (!isA(object, DE_ID_GOBJECT)) continue;
        if (DEGetControllingRelation(object) != nullptr)
            drawn.insert(object);
        else if (bare != nullptr && DEProcessMessage(object, DE_ID_QUERY_TRANSFO3_TARGET, nullptr) == 1)
            bare->insert(object);
    }
    DEObjectEnumerator toRoots{[](void* user, void* item) {
                                   static_cast<ObjectsByHandle*>(user)->insert(static_cast<sDEObject*>(item));
                               },
                               &roots};
    DEObjectEnumerator toConstraints{toRoots.callback, &constraints};
    for (sDEObject* object : drawn) {
        sDEObject* relation = DEGetControllingRelation(object);
        if (carriedBy(relation, drawn)) continue;
        DEGetFreeTranslateRootsInfo info{&toRoots, &toConstraints};
        if (DEProcessMessage(relation, DE_ID_GET_FREE_TRANSLATE_ROOTS, &info) == 1) continue;
        roots.insert(object);
    }
    // A copied object moves with what it copies.
    for (int round = 0; round < kMaxCopyChain; ++round) {
        bool replaced = false;
        for (sDEObject* root : ObjectsByHandle(roots)) {
            sDEObject* relation = DEGetControllingRelation(root);
            if (!isA(relation, DE_ID_OBJECT_COPY_OF_OBJECT)) continue;
            roots.erase(root);
            if (sDEObject* original = DEGetAttributeElement(relation, DE_ID_IN_OBJECT, 0)) roots.insert(original);
            replaced = true;
        }
        if (!replaced) break;
    }
    // A root built on another root moves with it. Decided over all roots
    // first: what lies upstream of a root is looked up among the roots.
    std::vector<sDEObject*> carried;
    for (sDEObject* root : roots) {
        sDEObject* relation = DEGetControllingRelation(root);
        if (relation == nullptr) continue;
        for (sDEObject* other : upstreamOf(relation)) {
            if (other != root && roots.count(other) > 0) {
                carried.push_back(root);
                break;
            }
        }
    }
    for (sDEObject* root : carried) roots.erase(root);
    // A root built on a moving object without a construction (a point on a
    // pasted arc) follows it.
    if (bare == nullptr || bare->empty()) return;
    std::vector<sDEObject*> onBare;
    for (sDEObject* root : roots) {
        sDEObject* relation = DEGetControllingRelation(root);
        if (relation == nullptr) continue;
        for (sDEObject* other : upstreamOf(relation)) {
            if (bare->count(other) > 0) {
                onBare.push_back(root);
                break;
            }
        }
    }
    for (sDEObject* root : onBare) roots.erase(root);
}


bool pointOnGrabbedObject(sDEObject* object, const DEPickList& picks, double point[3]) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (fails(mk != nullptr, __LINE__, u"mk != 0") || object == nullptr || !picks.hasRay) return false;
    MKPickRay ray{picks.rayOrigin, picks.rayDirection, kPickTolerance, kPickDepth};
    if (isA(object, DE_ID_POINT3)) return affinePosition(object, point);
    if (isA(object, DE_ID_LINE3) || isA(object, DE_ID_SUBLINE3) || isA(object, DE_ID_VECTOR3)) {
        DESubline3Info info{};
        return DEProcessMessage(object, DE_ID_GET_SUBLINE3_INFO, &info) > 0 && LinePick::run(mk, info.line, &ray, point);
    }
    if (isA(object, DE_ID_CONIC3) || isA(object, DE_ID_SUBCONIC3)) {
        DESubconic3Info info{};
        return DEProcessMessage(object, DE_ID_GET_SUBCONIC3_INFO, &info) > 0 &&
               ConicPick::run(mk, info.conic, &ray, point);
    }
    if (isA(object, DE_ID_PLANE3) || isA(object, DE_ID_SUBPLANE3)) {
        DESubplane3Info info{};
        return DEProcessMessage(object, DE_ID_GET_SUBPLANE3_INFO, &info) > 0 &&
               PlanePick::run(mk, info.plane, &ray, point);
    }
    if (isA(object, DE_ID_POLYNET3)) {
        DEPolynet3Info info{};
        return DEProcessMessage(object, DE_ID_GET_POLYNET3_INFO, &info) > 0 && pickOnNetFace(mk, info.net, &ray, point);
    }
    return false;
}

bool canBeginSelectionMove(sDEObjectSet* selection, bool movesBareObjects) {
    MovePlan plan;
    return planMove(selection, movesBareObjects, plan) &&
           (plan.constraint.data != nullptr || hasPlaceToDragFrom(plan.roots, plan.bare));
}

bool beginSelectionMove(sDEObjectSet* selection, sDEObject* grabbed, SelectionMove& move,
                        DEProcessManipulatorInputInfo* pmi, bool movesBareObjects) {
    if (fails(pmi != nullptr && pmi->event != nullptr, __LINE__, u"pmi!=0")) return false;
    DEProcessInputEventInfo* event = pmi->event;
    if (event->picks == nullptr || !event->picks->hasRay) return false;
    MovePlan plan;
    if (!planMove(selection, movesBareObjects, plan)) return false;
    const std::vector<sDEObject*>& roots = plan.roots;
    const ObjectsByHandle& bare = plan.bare;
    const DEQueryFreeTranslateConstraintsInfo& constraint = plan.constraint;

    move = SelectionMove{};
    move.constraint = constraint;
    move.movesBareObjects = movesBareObjects;
    const bool madeDriver = constraint.data == nullptr;
    if (madeDriver) {
        double at[3];
        if (!dragPoint(roots, bare, grabbed, *event->picks, constraint.kind, at)) return false;
        if (!makeDriver(pmi->owner, at, constraint, move)) return false;
    } else {
        move.driverPoint = constraint.data;
        move.driverRelation = DEGetControllingRelation(constraint.data);
        if (move.driverRelation == nullptr) return false;
    }
    int answer = driveWith(move, pmi, false);
    DEProcessMessage(move.driverRelation, DE_ID_OPERATE, nullptr);
    if (madeDriver && answer >= 0) {
        // The driver snaps under the pointer.
        event->type = DE_EVENT_DRAG_MOVE;
        answer = driveWith(move, pmi, constraint.kind != 0);
        event->type = DE_EVENT_DRAG_START;
        DEProcessMessage(move.driverRelation, DE_ID_OPERATE, nullptr);
    }
    if (answer >= 0) return true;
    if (madeDriver) {
        // The refused driver ends its drag before it goes.
        event->type = DE_EVENT_DRAG_END;
        if (move.driverDragObject != nullptr) driveWith(move, pmi, true);
        event->type = DE_EVENT_DRAG_START;
        destroyDriver(move);
    }
    move = SelectionMove{};
    return false;
}

bool moveSelectionStep(sDEObjectSet* selection, SelectionMove& move, DEProcessManipulatorInputInfo* pmi) {
    if (fails(pmi != nullptr && pmi->event != nullptr, __LINE__, u"pmi!=0")) return false;
    if (fails(move.driverRelation != nullptr && move.driverPoint != nullptr, __LINE__, u"md!=0")) return false;
    ObjectsByHandle bare;
    const std::vector<sDEObject*> roots = rootsOf(selection, nullptr, move.movesBareObjects ? &bare : nullptr);
    double before[4];
    double after[4];
    if (!homogeneous(move.driverPoint, before)) return false;
    const DEQueryFreeTranslateConstraintsInfo& c = move.constraint;
    const int answer = driveWith(move, pmi, c.kind != 0);
    DEProcessMessage(move.driverRelation, DE_ID_OPERATE, nullptr);
    if (!homogeneous(move.driverPoint, after)) return false;
    const bool accepted = answer >= 0;
    bool moved = false;
    double from[3];
    double to[3];
    if (affine(before, from) && affine(after, to)) {
        const double* directions[2] = {c.direction1, c.direction2};
        for (int i = 0; i < c.kind && i < 2; ++i) addArrowHint(pmi, to, directions[i]);
        const double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        double t[3] = {d[0], d[1], d[2]};
        if (c.kind != 0) {
            t[0] = t[1] = t[2] = 0;
            for (int i = 0; i < c.kind && i < 2; ++i) {
                const double along = dot(directions[i], d);
                for (int k = 0; k < 3; ++k) t[k] += directions[i][k] * along;
            }
        }
        for (sDEObject* root : roots) {
            sDEObject* relation = DEGetControllingRelation(root);
            if (relation == nullptr || relation == move.driverRelation) continue;
            moved = DEProcessMessage(relation, DE_ID_DO_FREE_TRANSLATE, t) == 1 || moved;
        }
        if (t[0] != 0 || t[1] != 0 || t[2] != 0)
            for (sDEObject* object : bare) moved = translateBareValue(object, t) || moved;
    }
    pmi->object = move.driverPoint;
    return accepted || moved;
}

bool endSelectionMove(DEProcessManipulatorInputInfo* pmi, SelectionMove& move) {
    if (fails(pmi != nullptr, __LINE__, u"pmi!=0")) return false;
    if (move.driverRelation != nullptr) {
        driveWith(move, pmi, true);
        if (move.constraint.data == nullptr) destroyDriver(move);
    }
    move.driverPoint = nullptr;
    move.driverRelation = nullptr;
    move.driverDragObject = nullptr;
    return true;
}

}  // namespace de

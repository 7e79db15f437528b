// free_point_in_space3: the relation that owns the position of a point the
// user places and drags freely in space.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>

#include "ClassSupport.h"
#include "FreePointInSpace.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryMath.h"
#include "Kernel.h"

namespace de {

namespace {

// Stores a point's position as a homogeneous kernel point and copies it to an output point in
// operate. The position comes from a picking ray, a drag, a translation, given coordinates or a
// document; drags, translations and given coordinates schedule operate themselves. A drag start
// builds a plane and a line through the position, moves pick on them and rebuild the one that the
// move made out of date, and the drag end frees them. kBound limits the places found by rays and
// drags, measured from the origin.
constexpr double kBound = 40.0;
// Below this a ray counts as parallel to what it should meet, which keeps the divisions by it from
// giving huge results. placeFromRay compares it in the vertical case with a squared length, so
// there the limit is a length of about 0.032.
constexpr double kSmallestComponent = 0.001;
constexpr double kHintRadius = 4.0;

// pos is owned: made on creation, destroyed on destruction. Assigning one struct to another would
// give two objects the same point, so DE_ID_COPY_VALUE copies the coordinates instead.
struct FpisRep {
    sMKPoint3* pos;
    DEFpisCreationInfo creationInfo;
};

// The drag data, owned from drag start to drag end.
struct FpisManipulationData {
    // The horizontal plane through the position, on which moves without Shift are picked.
    sMKPlane3* xyPlane = nullptr;
    // The vertical line through the position, on which moves with Shift are picked.
    sMKLine3* zLine = nullptr;
    // The line at infinity shared by the horizontal planes. It stays the same during a drag;
    // joined with a point it gives the horizontal plane through that point.
    sMKLine3* xyInfLine = nullptr;
    sMKPoint3* zInfPoint = nullptr;

    // Needs the kernel table, so it must be called before the struct is deleted; deleting alone
    // frees no handles. The null tests let it clear a half-built set, and the nulls it leaves make
    // a second call harmless.
    void destroy(const MKFunctionTable* mk) {
        if (xyPlane) MK(mk, MKDestroyPlane3)(xyPlane);
        if (zLine) MK(mk, MKDestroyLine3)(zLine);
        if (xyInfLine) MK(mk, MKDestroyLine3)(xyInfLine);
        if (zInfPoint) MK(mk, MKDestroyPoint3)(zInfPoint);
        xyPlane = nullptr;
        zLine = nullptr;
        xyInfLine = nullptr;
        zInfPoint = nullptr;
    }
};

DEMessageProc baseProc = nullptr;
// Shared by the objects of this class and set on each creation, always from the same string name.
int manipulationKey = 0;

int base(sDEObject* object, int message, void* argument) {
    return passOn(baseProc, object, message, argument);
}

// The position's affine coordinates; false at infinity or when not finite.
bool finitePosition(const MKFunctionTable* mk, sMKPoint3* pos, double xyz[3]) {
    double p[4];
    if (MK(mk, MKGetPointDoubleCoordinates3)(pos, p) < 0 || !dehomogenize(p)) return false;
    for (int i = 0; i < 3; ++i) xyz[i] = p[i];
    return true;
}

bool setPosition(const MKFunctionTable* mk, sMKPoint3* pos, const double xyz[3]) {
    const double p[4] = {xyz[0], xyz[1], xyz[2], 1.0};
    return MK(mk, MKSetPointDoubleCoordinates3)(p, pos) >= 0;
}

bool allFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Whether the position names a point: readable, finite and not all zero (a
// relation whose position never read has none).
bool hasPosition(const MKFunctionTable* mk, sMKPoint3* pos) {
    double p[4];
    if (MK(mk, MKGetPointDoubleCoordinates3)(pos, p) < 0 || !allFinite(p, 4)) return false;
    // Weight 0 is allowed, so a point at infinity such as (1, 0, 0, 0) counts as a position here,
    // while finitePosition refuses it.
    return p[0] != 0.0 || p[1] != 0.0 || p[2] != 0.0 || p[3] != 0.0;
}

double snapToGrid(double c) {
    return std::floor(2.0 * c + 0.5) * 0.5;
}

// A ball about the origin with its surface included: (24, 32, 0) has length 40 and passes. Squares
// that overflow give infinity and fail.
bool withinBound(const double p[3]) {
    return allFinite(p, 3) && std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) <= kBound;
}

// Joins three tests in one, so callers need to check a single pointer before reading the ray.
const DEPickList* rayOf(const DEProcessInputEventInfo* event) {
    const DEPickList* picks = event != nullptr ? event->picks : nullptr;
    return picks != nullptr && picks->hasRay ? picks : nullptr;
}

}  // namespace

// Finds where a ray puts the point. With info.vertical the place lies on the vertical line through
// (info.x, info.y), otherwise on the horizontal plane at info.z. Returns 1 with out filled, or 0
// when the ray is unusable, the hit lies behind its origin or the place is outside the bound.
int placeFromRay(const DEFpisCreationInfo& info, const double origin[3], const double direction[3],
                 double out[3]) {
    double p[3];
    const double* o = origin;
    const double* d = direction;
    if (!allFinite(o, 3) || !allFinite(d, 3)) return 0;
    if (info.vertical) {
        const double s = d[0] * d[0] + d[1] * d[1];
        if (s < kSmallestComponent) return 0;
        // The ray parameter at which the ray, seen from above, comes nearest to (info.x, info.y).
        // From (0, -10, 5) along (0, 1, -0.2) towards (0, 0), t is 10 and the height becomes 5 - 2
        // = 3.
        const double t = ((info.x - o[0]) * d[0] + (info.y - o[1]) * d[1]) / s;
        // Written as a negation so that NaN is refused along with places behind the ray's origin.
        if (!(t >= 0.0)) return 0;
        p[0] = info.x;
        p[1] = info.y;
        p[2] = o[2] + t * d[2];
    } else {
        if (std::fabs(d[2]) < kSmallestComponent) return 0;
        // From (0, 0, 10) along (0.5, 0, -1) to height 0, t is 10 and the place is (5, 0, 0).
        const double t = (info.z - o[2]) / d[2];
        if (!(t >= 0.0)) return 0;
        p[0] = o[0] + t * d[0];
        p[1] = o[1] + t * d[1];
        p[2] = info.z;
    }
    if (!withinBound(p)) return 0;
    if (info.snap)
        for (double& c : p) c = snapToGrid(c);
    // Written after the last test, so a return of 0 leaves the caller's array as it was.
    for (int i = 0; i < 3; ++i) out[i] = p[i];
    return 1;
}

namespace {

// Puts the stored position where the ray hits, following the relation's own creation info. It does
// not schedule operate; 0 means that the position is unchanged.
int placeFromPickList(FpisRep* rep, const DEPickList* list) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    if (list == nullptr || !list->hasRay) return 0;
    double p[3];
    if (placeFromRay(rep->creationInfo, list->rayOrigin, list->rayDirection, p) != 1) return 0;
    return setPosition(mk, rep->pos, p) ? 1 : -1;
}

int operate(sDEObject* relation, FpisRep* rep) {
    sDEObject* output = DELookupAttributeElement(relation, DE_ID_OUT_POINT, 0, 0, DE_ID_POINT3);
    if (output == nullptr) return 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    sMKPoint3* handle = nullptr;
    bool ok = DEProcessMessage(output, DE_ID_GET_MK_HANDLE, &handle) >= 0;
    // The coordinates are copied in homogeneous form, so a position at infinity passes through
    // unaltered. A relation without a position makes the output undefined.
    if (ok && handle != nullptr) ok = hasPosition(mk, rep->pos) && MK(mk, MKCopyPoint3)(rep->pos, handle) >= 0;
    if (!setDefinedAndNotify(output, ok)) return -1;
    return base(relation, DE_ID_OPERATE, nullptr);
}

int constructorInput(sDEObject* relation, DEProcessConstructorInputInfo* pci) {
    pci->prompt = 0;
    const DEPickList* list = rayOf(pci->event);
    if (list == nullptr || pci->nInput != 0) return 0;
    const DEFpisCreationInfo ground{};
    double p[3];
    // A trial run whose result is thrown away: a ray that gives no place must be declined before
    // objects are created. The new relation starts with the same default creation info, so placing
    // it below follows the same path.
    if (placeFromRay(ground, list->rayOrigin, list->rayDirection, p) != 1) return 0;
    pci->prompt = DE_ID_FREE_POINT_IN_SPACE3;
    sDEObject* created = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, pci->owner, nullptr);
    sDEObject* point = DECreateObject(DE_ID_POINT3, pci->owner, nullptr);
    // Either object may have been created without the other, so each is destroyed by its own test.
    if (G3_FAILS(created != 0 && point != 0)) {
        if (created) DEDestroyObject(created);
        if (point) DEDestroyObject(point);
        return -1;
    }
    DESetAttribute(created, DE_ID_OUT_POINT, 1, &point);
    if (pci->adder != nullptr && pci->adder->callback != nullptr) {
        pci->adder->callback(pci->adder->user, created);
        pci->adder->callback(pci->adder->user, point);
    }
    placeFromPickList(repOf<FpisRep>(created, DE_ID_FREE_POINT_IN_SPACE3), list);
    return 2;
}

// On failure data may be partly filled; the caller must run destroy on it either way.
bool makeDragData(const MKFunctionTable* mk, sMKPoint3* pos, FpisManipulationData& data) {
    data.zInfPoint = MK(mk, MKCreatePoint3)();
    data.xyInfLine = MK(mk, MKCreateLine3)();
    data.zLine = MK(mk, MKCreateLine3)();
    data.xyPlane = MK(mk, MKCreatePlane3)();
    sMKPoint3* ex = MK(mk, MKCreatePoint3)();
    sMKPoint3* ey = MK(mk, MKCreatePoint3)();
    bool ok = data.zInfPoint && data.xyInfLine && data.zLine && data.xyPlane && ex && ey;
    if (ok) {
        // Weight 0 makes these directions, not places: the points at infinity of the three axes.
        // The line through the x and y ones is the line at infinity of the horizontal planes.
        const double x[4] = {1, 0, 0, 0}, y[4] = {0, 1, 0, 0}, z[4] = {0, 0, 1, 0};
        ok = MK(mk, MKSetPointDoubleCoordinates3)(x, ex) >= 0 &&
             MK(mk, MKSetPointDoubleCoordinates3)(y, ey) >= 0 &&
             MK(mk, MKSetPointDoubleCoordinates3)(z, data.zInfPoint) >= 0 &&
             MK(mk, MKGetLineByTwoPoints3)(ex, ey, data.xyInfLine) > 0;
    }
    if (ok) {
        const int s = MK(mk, MKGetLineByTwoPoints3)(pos, data.zInfPoint, data.zLine);
        // A result of 0 is reported but does not stop the drag from starting; a negative one does.
        if (s == 0) writeConsoleLine(DEWarning, u"getLineByTwoPoints3 failed");
        ok = s >= 0 && MK(mk, MKGetPlaneByLineAndPoint3)(pos, data.xyInfLine, data.xyPlane) > 0;
    }
    if (ex) MK(mk, MKDestroyPoint3)(ex);
    if (ey) MK(mk, MKDestroyPoint3)(ey);
    return ok;
}

// Picks the ray on a line or a plane; true with pos moved on a hit.
bool pickOnLine(const MKFunctionTable* mk, sMKLine3* line, MKPickRay* ray, sMKPoint3* pos) {
    sMKLineParameter3* parameter = MK(mk, MKCreateLineParameter3)();
    if (parameter == nullptr) return false;
    // pos is written by the second call, after the ray has hit, so a miss leaves it unchanged.
    const bool hit = MK(mk, MKPickPointOnLine3)(line, ray, parameter) > 0 &&
                     MK(mk, MKGetPointFromLineParameter3)(parameter, line, pos) > 0;
    MK(mk, MKDestroyLineParameter3)(parameter);
    return hit;
}

bool pickOnPlane(const MKFunctionTable* mk, sMKPlane3* plane, MKPickRay* ray, sMKPoint3* pos) {
    sMKPlaneParameter3* parameter = MK(mk, MKCreatePlaneParameter3)();
    if (parameter == nullptr) return false;
    const bool hit = MK(mk, MKPickPointOnPlane3)(plane, ray, parameter) > 0 &&
                     MK(mk, MKGetPointFromPlaneParameter3)(parameter, plane, pos) > 0;
    MK(mk, MKDestroyPlaneParameter3)(parameter);
    return hit;
}

void addFeedback(DEProcessManipulatorInputInfo* pmi, const double p[3], bool shift) {
    if (pmi->feedbackAdder == nullptr || pmi->feedbackAdder->callback == nullptr) return;
    sDEObject* hint = DECreateObject(DE_ID_POINTHINT3, pmi->owner, nullptr);
    if (hint != nullptr) {
        DEPointhintInfo info{p[0], p[1], p[2], kHintRadius};
        DEProcessMessage(hint, DE_ID_SET_POINTHINT_INFO, &info);
        pmi->feedbackAdder->callback(pmi->feedbackAdder->user, hint);
    }
    const double directions[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    // The arrows show where the point can go: with Shift the loop runs for index 0, the z
    // direction, without it for 1 and 2, the x and y directions.
    for (int i = shift ? 0 : 1; i < (shift ? 1 : 3); ++i) {
        sDEObject* arrow = DECreateObject(DE_ID_ARROWHINT3, pmi->owner, nullptr);
        if (arrow == nullptr) continue;
        DEArrowhintInfo info{p[0], p[1], p[2], directions[i][0], directions[i][1], directions[i][2]};
        DEProcessMessage(arrow, DE_ID_SET_ARROWHINT_INFO, &info);
        pmi->feedbackAdder->callback(pmi->feedbackAdder->user, arrow);
    }
}

int dragMove(sDEObject* relation, FpisRep* rep, DEProcessManipulatorInputInfo* pmi,
             const MKFunctionTable* mk) {
    auto* data = static_cast<FpisManipulationData*>(pmi->manipulationData);
    if (G3_FAILS(data != 0)) return -1;
    const DEPickList* list = rayOf(pmi->event);
    if (list == nullptr) return 0;
    // Kept to undo the move, because the picks below write straight into rep->pos.
    sMKPoint3* oldPos = MK(mk, MKCreatePoint3)();
    if (G3_FAILS(oldPos != 0)) return -1;
    MK(mk, MKCopyPoint3)(rep->pos, oldPos);
    MKPickRay ray{list->rayOrigin, list->rayDirection, 0.3, 200.0};
    const int flags = pmi->event->flags;
    const bool shift = (flags & DE_EVENT_FLAG_SHIFT) != 0;
    bool vertical = false, horizontal = false;
    if (shift) {
        vertical = pickOnLine(mk, data->zLine, &ray, rep->pos);
    } else if (std::fabs(list->rayDirection[2]) > kSmallestComponent) {
        horizontal = pickOnPlane(mk, data->xyPlane, &ray, rep->pos);
    } else {
        // A nearly horizontal ray: the vertical plane through the drop line,
        // facing the ray in plan view.
        sMKPoint3* across = MK(mk, MKCreatePoint3)();
        sMKPlane3* plane = MK(mk, MKCreatePlane3)();
        // The ray's direction seen from above, turned by a quarter: (1, 0) gives (0, 1). As a
        // point at infinity it spans, with the drop line, a plane that the ray meets squarely in
        // plan.
        const double a[4] = {-list->rayDirection[1], list->rayDirection[0], 0.0, 0.0};
        if (across && plane && MK(mk, MKSetPointDoubleCoordinates3)(a, across) >= 0 &&
            MK(mk, MKGetPlaneByLineAndPoint3)(across, data->zLine, plane) > 0)
            horizontal = pickOnPlane(mk, plane, &ray, rep->pos);
        if (across) MK(mk, MKDestroyPoint3)(across);
        if (plane) MK(mk, MKDestroyPlane3)(plane);
    }
    double p[3];
    bool finite = finitePosition(mk, rep->pos, p);
    if (finite) {
        if (flags & DE_EVENT_FLAG_CONTROL)
            for (double& c : p) c = snapToGrid(c);
        // The picked place in the affine form a document stores, so that what
        // is built on the point computes the same bits now as from the file.
        setPosition(mk, rep->pos, p);
    }
    // The old position comes back and both flags are cleared, so the helpers are not rebuilt. The
    // coordinates are read again because the hints below must show the restored place.
    if (!finite || !withinBound(p)) {
        MK(mk, MKCopyPoint3)(oldPos, rep->pos);
        vertical = horizontal = false;
        finite = finitePosition(mk, rep->pos, p);
    }
    MK(mk, MKDestroyPoint3)(oldPos);
    // After a change of height the plane must follow, or the next move without Shift would drop
    // the point back to its old height.
    if (vertical) MK(mk, MKGetPlaneByLineAndPoint3)(rep->pos, data->xyInfLine, data->xyPlane);
    // Likewise the vertical line must follow a sideways move, or the next move with Shift would
    // return to the old x and y.
    if (horizontal) MK(mk, MKGetLineByTwoPoints3)(rep->pos, data->zInfPoint, data->zLine);
    if (finite) addFeedback(pmi, p, shift);
    DEScheduleOperate(relation);
    pmi->helpString = manipulationKey;
    return 1;
}

int manipulatorInput(sDEObject* relation, FpisRep* rep, DEProcessManipulatorInputInfo* pmi) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0) || G3_FAILS(pmi->event != 0)) return -1;
    switch (pmi->event->type) {
        case DE_EVENT_DRAG_START: {
            if (rayOf(pmi->event) == nullptr) return 0;
            auto* data = new FpisManipulationData;
            // The half-built set is freed and the pointer cleared, so a failed start leaves no
            // data for later moves.
            if (!makeDragData(mk, rep->pos, *data)) {
                data->destroy(mk);
                delete data;
                pmi->manipulationData = nullptr;
                return -1;
            }
            pmi->manipulationData = data;
            pmi->helpString = manipulationKey;
            return 1;
        }
        case DE_EVENT_DRAG_MOVE:
            return dragMove(relation, rep, pmi, mk);
        case DE_EVENT_DRAG_END: {
            auto* data = static_cast<FpisManipulationData*>(pmi->manipulationData);
            if (G3_FAILS(data != 0)) return -1;
            data->destroy(mk);
            delete data;
            pmi->manipulationData = nullptr;
            return 1;
        }
        default:
            return 0;
    }
}

int freeTranslate(sDEObject* relation, FpisRep* rep, const double* translation) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0) || G3_FAILS(translation != 0)) return -1;
    // A translation that is not finite would leave no usable position.
    if (!allFinite(translation, 3)) return -1;
    double p[3];
    // A position at infinity or one never set has no coordinates to add to. The request counts as
    // handled and changes nothing.
    if (!finitePosition(mk, rep->pos, p)) return 1;
    for (int i = 0; i < 3; ++i) p[i] += translation[i];
    // Two finite numbers can add up to infinity; the test comes before the position is written, so
    // it survives.
    if (!allFinite(p, 3)) return -1;
    if (!setPosition(mk, rep->pos, p)) return -1;
    DEScheduleOperate(relation);
    return 1;
}

int free_point_in_space3_proc(sDEObject* object, int message, void* argument) {
    FpisRep* rep = object != nullptr ? repOf<FpisRep>(object, DE_ID_FREE_POINT_IN_SPACE3) : nullptr;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    switch (message) {
        // The argument is optional: null, or four homogeneous coordinates for the start position.
        // The state is reset before the point is created, so pos is null if that fails.
        case DE_ID_NOTIFY_CREATION: {
            if (G3_FAILS(rep != 0) || G3_FAILS(mk != 0)) return -1;
            *rep = FpisRep{};
            rep->pos = MK(mk, MKCreatePoint3)();
            if (G3_FAILS(rep->pos != 0)) return -1;
            // Coordinates that are not finite are no position.
            if (argument != nullptr && allFinite(static_cast<const double*>(argument), 4))
                MK(mk, MKSetPointDoubleCoordinates3)(static_cast<const double*>(argument), rep->pos);
            manipulationKey = DEGetStringIndex(u"free_point_in_space3_manipulation_string", 1);
            break;
        }
        case DE_ID_NOTIFY_DESTRUCTION:
            if (rep != nullptr && rep->pos != nullptr && mk != nullptr) {
                const int s = MK(mk, MKDestroyPoint3)(rep->pos);
                rep->pos = nullptr;
                if (s < 0) return -1;
            }
            break;
        case DE_ID_COPY_VALUE: {
            auto* source = static_cast<sDEObject*>(argument);
            FpisRep* srcRep =
                source != nullptr ? repOf<FpisRep>(source, DE_ID_FREE_POINT_IN_SPACE3) : nullptr;
            if (G3_FAILS(rep != 0) || G3_FAILS(srcRep != 0) || G3_FAILS(mk != 0)) return -1;
            // Copies the coordinates into this object's own point; the two relations keep separate
            // handles.
            if (MK(mk, MKCopyPoint3)(srcRep->pos, rep->pos) < 0) return -1;
            rep->creationInfo = srcRep->creationInfo;
            break;
        }
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, DE_ID_OUT_POINT);
            break;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* qaa = static_cast<DEQueryAcceptAttributeInfo*>(argument);
            if (G3_FAILS(qaa != 0)) return -1;
            if (qaa->attributeId == DE_ID_OUT_POINT && qaa->size == 1) return 1;
            break;
        }
        case DE_ID_OPERATE:
            if (G3_FAILS(rep != 0)) return -1;
            return operate(object, rep);
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(element != 0)) return -1;
            if (element->elementId != DE_ID_POSITION) break;
            if (G3_FAILS(rep != 0) || G3_FAILS(mk != 0)) return -1;
            if (element->text == nullptr) return 0;
            // A rejected text keeps the previous position.
            sMKPoint3* parsed = MK(mk, MKCreatePoint3)();
            if (G3_FAILS(parsed != 0)) return -1;
            double p[4] = {0, 0, 0, 0};
            // The text is read into a scratch point, and the copy into rep->pos comes last in the
            // chain, after the coordinates have proved finite.
            const bool ok = MK(mk, MKParsePoint3)(parsed, element->text, nullptr) >= 0 &&
                            MK(mk, MKGetPointDoubleCoordinates3)(parsed, p) >= 0 && allFinite(p, 4) &&
                            MK(mk, MKCopyPoint3)(parsed, rep->pos) >= 0;
            MK(mk, MKDestroyPoint3)(parsed);
            return ok ? 1 : 0;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS: {
            auto* element = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(element != 0) || G3_FAILS(rep != 0) || G3_FAILS(mk != 0)) return -1;
            // A relation without a position writes no position element, but the base class still
            // gets the message.
            if (!hasPosition(mk, rep->pos)) break;
            WideString text;
            if (!appendPointValueText(mk, rep->pos, text)) return -1;
            sDETreeRep* node = DECreateTreeRep(DE_ID_POSITION, text.c_str());
            if (G3_FAILS(node != 0)) return -1;
            DEInsertTreeRepChild(element, node);
            break;
        }
        case DE_ID_DO_FREE_TRANSLATE:
            if (G3_FAILS(rep != 0)) return -1;
            return freeTranslate(object, rep, static_cast<const double*>(argument));
        case DE_ID_QUERY_FREE_TRANSLATE:
        case DE_ID_QUERY_ACCEPT_LOCKED_BIT:
        case DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET:
            return 1;
        case DE_ID_GET_TEXT_FACET: {
            auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
            if (G3_FAILS(gtf != 0)) return -1;
            if (gtf->facet == nullptr || std::u16string(gtf->facet) != u"desc") break;
            WideString text;
            appendStringValue(object, u"fpis3_description_string", text);
            writeToOutStream(gtf->out, text.c_str());
            return 1;
        }
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT: {
            auto* pci = static_cast<DEProcessConstructorInputInfo*>(argument);
            if (G3_FAILS(pci != 0)) return -1;
            return constructorInput(object, pci);
        }
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            if (G3_FAILS(pmi != 0) || G3_FAILS(rep != 0)) return -1;
            return manipulatorInput(object, rep, pmi);
        }
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return 2049;
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return 2;
        case DE_ID_SET_POSITION_FROM_PICK_VECTOR:
            if (G3_FAILS(rep != 0)) return -1;
            return placeFromPickList(rep, static_cast<const DEPickList*>(argument));
        case DE_ID_SET_AFFINE_DOUBLE_COORDINATES: {
            const auto* xyz = static_cast<const double*>(argument);
            if (G3_FAILS(xyz != 0) || G3_FAILS(rep != 0) || G3_FAILS(mk != 0)) return -1;
            // Takes three affine coordinates, so a position at infinity becomes a finite one with
            // weight 1.
            if (!allFinite(xyz, 3) || !setPosition(mk, rep->pos, xyz)) return -1;
            DEScheduleOperate(object);
            return 1;
        }
        case DE_ID_SET_FPIS_CREATION_INFO:
            if (G3_FAILS(argument != 0) || G3_FAILS(rep != 0)) return -1;
            // Stored for the next placement from a ray; the present position does not move.
            rep->creationInfo = *static_cast<const DEFpisCreationInfo*>(argument);
            return 1;
        default:
            break;
    }
    return base(object, message, argument);
}

}  // namespace

// The state size given here makes room for one FpisRep per object, and base works through the
// baseProc whose address is passed.
bool register_free_point_in_space3() {
    return registerClassWithBase(DE_ID_FREE_POINT_IN_SPACE3, DE_ID_OBJECT, sizeof(FpisRep),
                                 &free_point_in_space3_proc, &baseProc);
}

}  // namespace de

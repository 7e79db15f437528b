// free_crystal_ball3: the view rotation. It turns, tilts and pans a 3D view
// around a centre point and writes the view transformation.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>
#include <ovxinterface/DEInputEvents.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "ClassSupport.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryMath.h"
#include "Kernel.h"
#include "ValueElements.h"

namespace de {

namespace {

// Keeps two angles, a panning and a mode, and turns them into a view transformation about a centre
// point. Drags, automatic steps, a new centre and parsed documents change this state; operate then
// rebuilds the output from it, starting at the identity, so no rounding error piles up in the
// matrix. free_crystal_ball3_proc takes the state from the object, hands it to the helpers and
// lets the base class see what they leave over. A drag needs its start first, since that creates
// the data the moves work from and the end deletes.
enum Mode : int { kFree = 0, kQuadrant = 1, kLocked = 2 };

constexpr int kRotateCursor = 18;
constexpr int kPanCursor = 20;

// Plain values without owned pointers, which is why DE_ID_COPY_VALUE can copy the struct by
// assignment.
struct CrystalBallRep {
    double azimuth;    // degrees, [0, 360)
    double elevation;  // degrees, [-90, 90]
    double panningX;
    double panningY;
    int mode;
    double lastRotationTime;  // ms of the last automatic step, 0 none
};

// Drag data, from drag start to drag end; lastHandler is written by the view
// before each move (1 this rotation took the previous move, 0 the lens, -1
// none yet).
struct CrystalBallManipulationData {
    int lastHandler;
    int anchorX;
    int anchorY;
    // A move of another kind than this one sets new anchors and leaves the view where it is.
    int anchorKind;  // -1 none, 0 rotation, 1 panning
    // Moves are computed from these start values, not from the previous move, so snapping cannot
    // swallow small pointer steps.
    double anchorAzimuth;
    double anchorElevation;
    double anchorPanningX;
    double anchorPanningY;
};

// Indexed by Mode, so the order must follow the enum; parse stores the index of the matching word
// as the mode.
const DEWChar* const kModeWords[] = {u"free", u"quadrant", u"locked"};

DEMessageProc baseProc = nullptr;

int base(sDEObject* object, int message, void* argument) {
    return passOn(baseProc, object, message, argument);
}

// Repeated full turns bring the angle into range: -10 gives 350 and 725 gives 5. NaN fails both
// comparisons and comes back unchanged.
double wrapDegrees(double a) {
    while (a >= 360.0) a -= 360.0;
    while (a < 0.0) a += 360.0;
    return a;
}

double roundToMultiple(double value, double step) { return std::floor(value / step + 0.5) * step; }

// Composes the view transformation onto transfo, the newest step applied to
// a point first: Translate(pan) . Rx(e - 90) . Rz(-90 - a) . (p - centre).
bool buildViewTransfo(const MKFunctionTable* mk, const CrystalBallRep& rep, sMKPoint3* centre,
                      sMKTransfo3* transfo) {
    double c[4];
    // A centre without affine coordinates ends the work here, before the scratch objects below
    // exist, so nothing needs freeing.
    if (MK(mk, MKGetPointDoubleCoordinates3)(centre, c) < 0 || !dehomogenize(c)) return false;
    sMKVector3* vector = MK(mk, MKCreateVector3)();
    sMKReal* degrees = MK(mk, MKCreateReal)();
    // From here a failure just clears ok: the && chains skip the remaining steps, but control
    // still reaches the two destroy calls.
    bool ok = vector != nullptr && degrees != nullptr && MK(mk, MKSetTransfoToIdentity3)(transfo) >= 0;
    auto translate = [&](double x, double y, double z) {
        const double v[3] = {x, y, z};
        return MK(mk, MKSetVectorDoubleCoordinates3)(v, vector) >= 0 &&
               MK(mk, MKConcatTranslation3)(transfo, vector) >= 0;
    };
    auto rotate = [&](double angle, double x, double y, double z) {
        const double v[3] = {x, y, z};
        return MK(mk, MKSetRealDoubleValue)(angle, degrees) >= 0 &&
               MK(mk, MKSetVectorDoubleCoordinates3)(v, vector) >= 0 &&
               MK(mk, MKConcatRotation3)(transfo, degrees, vector) >= 0;
    };
    // The calls run in the reverse of the order in which a point meets the steps. The centre
    // itself goes to the origin, stays there under both rotations and ends at (panningX,
    // -panningY, 0).
    ok = ok && translate(rep.panningX, -rep.panningY, 0.0);
    // At elevation 90 the angle is 0 and the view looks along the z axis; at elevation 0 it is -90
    // and the z axis lies in the view's xy plane.
    ok = ok && rotate(rep.elevation - 90.0, 1.0, 0.0, 0.0);
    ok = ok && rotate(-90.0 - rep.azimuth, 0.0, 0.0, 1.0);
    ok = ok && translate(-c[0], -c[1], -c[2]);
    if (vector != nullptr) MK(mk, MKDestroyVector3)(vector);
    if (degrees != nullptr) MK(mk, MKDestroyReal)(degrees);
    return ok;
}

// Without an output there is nothing to compute and 0 is returned. A missing centre or a failed
// step still reaches setDefinedAndNotify, with ok false, so the output does not pass for a valid
// transformation.
int operate(sDEObject* relation, CrystalBallRep* rep) {
    sDEObject* output = DELookupAttributeElement(relation, DE_ID_OUT_TRANSFO, 0, 0, DE_ID_TRANSFO3);
    if (output == nullptr) return 0;
    sDEObject* centre = DELookupAttributeElement(relation, DE_ID_IN_CENTER, 0, 1, DE_ID_POINT3);
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    sMKTransfo3* transfo = nullptr;
    sMKPoint3* centreHandle = nullptr;
    bool ok = DEProcessMessage(output, DE_ID_GET_MK_HANDLE, &transfo) >= 0 && transfo != nullptr &&
              centre != nullptr && DEProcessMessage(centre, DE_ID_GET_MK_HANDLE, &centreHandle) >= 0 &&
              centreHandle != nullptr;
    ok = ok && buildViewTransfo(mk, *rep, centreHandle, transfo);
    if (!setDefinedAndNotify(output, ok)) return -1;
    return base(relation, DE_ID_OPERATE, nullptr);
}

// The member named name found up the relation's owners, sent to the top owner
// with configure_auto_rotate.
void configureAutoRotate(sDEObject* relation, const DEWChar* name) {
    sDEObject* setting = memberUpOwners(relation, name);
    sDEObject* top = DEGetTopOwner(relation);
    if (top != nullptr) DEProcessMessage(top, DE_ID_CONFIGURE_AUTO_ROTATE, setting);
}

int dragStart(sDEObject* relation, CrystalBallRep* rep, DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* e = pmi->event;
    delete static_cast<CrystalBallManipulationData*>(pmi->manipulationData);
    // lastHandler and anchorKind start at -1, so the first rotating or panning move sets its own
    // anchor. The values follow the field order of the struct.
    pmi->manipulationData = new CrystalBallManipulationData{
        -1, e->x, e->y, -1, rep->azimuth, rep->elevation, rep->panningX, rep->panningY};
    const bool shift = (e->flags & DE_EVENT_FLAG_SHIFT) != 0;
    const bool control = (e->flags & DE_EVENT_FLAG_CONTROL) != 0;
    e->cursor = shift && control ? 0 : shift ? kPanCursor : kRotateCursor;
    if (rep->mode == kFree) configureAutoRotate(relation, u"no_auto_rotate");
    return 1;
}

int dragMove(sDEObject* relation, CrystalBallRep* rep, DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* e = pmi->event;
    const bool shift = (e->flags & DE_EVENT_FLAG_SHIFT) != 0;
    const bool control = (e->flags & DE_EVENT_FLAG_CONTROL) != 0;
    // Declined before the drag data is touched, so that the lens relation can take the move; its
    // handler requires both of these keys.
    if (shift && control) return 0;
    auto* data = static_cast<CrystalBallManipulationData*>(pmi->manipulationData);
    if (G3_FAILS(data != 0)) return -1;
    // While the lens took the moves, the pointer travelled without turning the view. Dropping the
    // anchor keeps that distance from being applied in one jump.
    if (data->lastHandler != 1) data->anchorKind = -1;
    if (rep->mode == kLocked) return 1;
    if (shift) {
        e->cursor = kPanCursor;
        if (data->anchorKind != 1) {
            data->anchorX = e->x;
            data->anchorY = e->y;
            data->anchorPanningX = rep->panningX;
            data->anchorPanningY = rep->panningY;
            data->anchorKind = 1;
            return 1;
        }
        rep->panningX = data->anchorPanningX + (e->x - data->anchorX) * 0.025;
        rep->panningY = data->anchorPanningY + (e->y - data->anchorY) * 0.025;
        if (control) {
            rep->panningX = roundToMultiple(rep->panningX, 0.5);
            rep->panningY = roundToMultiple(rep->panningY, 0.5);
        }
    } else {
        e->cursor = kRotateCursor;
        if (data->anchorKind != 0) {
            data->anchorX = e->x;
            data->anchorY = e->y;
            data->anchorAzimuth = rep->azimuth;
            data->anchorElevation = rep->elevation;
            data->anchorKind = 0;
            return 1;
        }
        // Half a degree per pixel, with the sign turned: 60 pixels towards larger x give -30.
        double da = (e->x - data->anchorX) * -0.5;
        double de = (e->y - data->anchorY) * 0.5;
        // 45 pixels, or 22.5 raw degrees, stand for a quarter turn, rounded to the nearest. 30
        // pixels give da = -15, then floor(-0.67 + 0.5) = -1 and a turn of -90; 20 pixels give -10
        // and no turn. The elevation keeps its anchored value.
        if (rep->mode == kQuadrant) {
            da = std::floor(da / 22.5 + 0.5) * 90.0;
            de = 0.0;
        }
        rep->azimuth = wrapDegrees(data->anchorAzimuth + da);
        rep->elevation = data->anchorElevation + de;
        // Stops the tilt at the poles, beyond which the view would be upside down.
        if (rep->elevation >= 90.0) rep->elevation = 90.0;
        if (rep->elevation <= -90.0) rep->elevation = -90.0;
        if (rep->mode == kFree && control) {
            rep->azimuth = roundToMultiple(rep->azimuth, 15.0);
            rep->elevation = roundToMultiple(rep->elevation, 10.0);
        }
    }
    DEScheduleOperate(relation);
    return 1;
}

// The automatic-rotation key of a release at horizontal speed vx.
std::u16string autoRotateKey(double vx) {
    const double speed = std::fabs(vx);
    // Speeds of exactly 9 and 18 fall into the slower class. The sign picks the direction: 12
    // gives normal_rev_auto_rotate, -20 gives fast_auto_rotate.
    std::u16string key = speed > 18.0 ? u"fast_" : speed > 9.0 ? u"normal_" : u"slow_";
    key += vx > 0.0 ? u"rev_auto_rotate" : u"auto_rotate";
    return key;
}

int dragEnd(sDEObject* relation, CrystalBallRep* rep, DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* e = pmi->event;
    // The pointer is cleared after the delete so that the next dragStart does not free the same
    // data again.
    delete static_cast<CrystalBallManipulationData*>(pmi->manipulationData);
    pmi->manipulationData = nullptr;
    e->cursor = 0;
    const double vx = e->speedX;
    const double vy = e->speedY;
    // A release counts as a throw when it is faster than 3 and more sideways than up or down:
    // speeds (5, 4) select an automatic rotation, (5, -6) do not.
    if (rep->mode == kFree && (e->flags & DE_EVENT_FLAG_SHIFT) == 0 && std::fabs(vx) > 3.0 &&
        std::fabs(vy) < std::fabs(vx)) {
        configureAutoRotate(relation, autoRotateKey(vx).c_str());
        rep->lastRotationTime = 0.0;
    }
    return 4;
}

int manipulatorInput(sDEObject* relation, CrystalBallRep* rep, DEProcessManipulatorInputInfo* pmi) {
    if (G3_FAILS(pmi->event != 0)) return -1;
    switch (pmi->event->type) {
        case DE_EVENT_DRAG_START:
            return dragStart(relation, rep, pmi);
        case DE_EVENT_DRAG_MOVE:
            return dragMove(relation, rep, pmi);
        case DE_EVENT_DRAG_END:
            return dragEnd(relation, rep, pmi);
        default:
            return 0;
    }
}

// Turns the azimuth by the time passed since the last step, so the pace does not depend on how
// often the message arrives. One unit of speed is 6 degrees a second, a full turn a minute.
int performAutoRotate(sDEObject* relation, CrystalBallRep* rep, sDEObject* speedObject) {
    double speed = 0.0;
    if (rep->mode != kFree || speedObject == nullptr ||
        DEProcessMessage(speedObject, DE_ID_GET_REAL_DOUBLE_VALUE, &speed) != 1)
        return 0;
    // Forgetting the time of the last step keeps a later restart from making up for the pause in
    // one jump.
    if (speed == 0.0) {
        rep->lastRotationTime = 0.0;
        return 0;
    }
    const double now = DEGetTimeInMS();
    // The first step has no earlier time to measure from: it turns by 0 and just starts the clock.
    const double elapsed = rep->lastRotationTime == 0.0 ? 0.0 : now - rep->lastRotationTime;
    // With speed 2 and 50 ms since the last step this adds 2 * 6 * 50 * 0.001 = 0.6 degrees.
    rep->azimuth = wrapDegrees(rep->azimuth + speed * 6.0 * elapsed * 0.001);
    rep->lastRotationTime = now;
    DEScheduleOperate(relation);
    return 1;
}

// A centre controlled by a relation is excluded, since its value is that relation's to set.
bool isMovableCentre(sDEObject* centre) {
    return centre != nullptr && isDefined(centre) && DEGetControllingRelation(centre) == nullptr;
}

int setProjectionCenter(sDEObject* relation, CrystalBallRep* rep, sDEObject* point) {
    sDEObject* centre = DELookupAttributeElement(relation, DE_ID_IN_CENTER, 0, 0, DE_ID_POINT3);
    if (!isMovableCentre(centre)) return 0;
    if (point == nullptr || DEIsA(point, DE_ID_POINT3) != 1) return -1;
    sDEObject* owner = DEGetOwner(relation);
    // A centre with another owner may serve others as well, so it is left in place and this
    // relation gets a point of its own.
    if (DEGetOwner(centre) != owner) {
        sDEObject* fresh = DECreateObject(DE_ID_POINT3, owner, nullptr);
        bool ok = fresh != nullptr && DEAssignID(fresh) >= 0 && DEClearAttribute(relation, DE_ID_IN_CENTER) >= 0 &&
                  DESetAttribute(relation, DE_ID_IN_CENTER, 1, &fresh) >= 0;
        if (!ok) {
            if (fresh != nullptr) DEDestroyObject(fresh);
            return -1;
        }
        centre = fresh;
    }
    // Value, defined flag and panning are set before observers are notified, so that they find the
    // final state. With the panning at 0 the new centre lands on the view's origin.
    DEProcessMessage(centre, DE_ID_COPY_VALUE, point);
    setDefined(centre, true);
    rep->panningX = 0.0;
    rep->panningY = 0.0;
    return DENotifyObservers(centre, DE_EVENT_VALUE_CHANGED) >= 0 ? 1 : -1;
}

int parse(sDEObject* object, CrystalBallRep* rep, sDETreeRep* element) {
    const DEWChar* text = element->text;
    switch (element->elementId) {
        case DE_ID_AZIMUTH:
            parseElementDouble(element, &rep->azimuth);
            return 1;
        case DE_ID_ELEVATION:
            parseElementDouble(element, &rep->elevation);
            return 1;
        case DE_ID_PANNING: {
            const DEWChar* end = nullptr;
            double x = 0.0, y = 0.0;
            // Two numbers in one text: end marks where the first stopped, and the second is read
            // from there. If the second does not read, the new x is kept with the old y.
            if (text != nullptr && parseFiniteDouble(text, &end, &x) == 1) {
                rep->panningX = x;
                if (parseFiniteDouble(end, nullptr, &y) == 1) rep->panningY = y;
            }
            return 1;
        }
        case DE_ID_MODE:
            for (int mode = kFree; mode <= kLocked; ++mode) {
                const DEWChar* end = nullptr;
                if (text != nullptr && DEParseWord(text, &end, kModeWords[mode]) == 1) {
                    rep->mode = mode;
                    return 1;
                }
            }
            return 0;
        default:
            break;
    }
    // Older documents: an element "locked" holding a boolean, true for free.
    const int lockedId = DEGetStringIndex(u"locked", 0);
    if (lockedId > 0 && element->elementId == lockedId) {
        int locked = 0;
        if (text != nullptr && DEParseBool(text, nullptr, &locked) == 1) rep->mode = locked ? kFree : kLocked;
        return 1;
    }
    return base(object, DE_ID_PARSE_VALUE_ELEMENT, element);
}

int serialize(sDEObject* object, CrystalBallRep* rep, sDETreeRep* node) {
    bool ok = true;
    // Free is the mode of a new object, so it can be left out and still read back right.
    if (rep->mode != kFree) ok = insertTextElement(node, DE_ID_MODE, kModeWords[rep->mode]);
    ok = ok && insertTextElement(node, DE_ID_PANNING,
                                 fixedText(rep->panningX, 3) + u" " + fixedText(rep->panningY, 3));
    ok = ok && insertTextElement(node, DE_ID_ELEVATION, fixedText(rep->elevation, 3));
    ok = ok && insertTextElement(node, DE_ID_AZIMUTH, fixedText(rep->azimuth, 3));
    if (G3_FAILS(ok)) return -1;
    return base(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, node);
}

// rep can be null, so the cases that use it test it first. A case that ends in break lets the base
// class see the message after its own work.
int free_crystal_ball3_proc(sDEObject* object, int message, void* argument) {
    auto* rep = object != nullptr ? repOf<CrystalBallRep>(object, DE_ID_FREE_CRYSTAL_BALL3) : nullptr;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            if (G3_FAILS(rep != 0)) return -1;
            *rep = CrystalBallRep{30.0, 20.0, 0.0, 0.0, kFree, 0.0};
            break;
        case DE_ID_COPY_VALUE: {
            auto* source = static_cast<sDEObject*>(argument);
            auto* sourceRep =
                source != nullptr ? repOf<CrystalBallRep>(source, DE_ID_FREE_CRYSTAL_BALL3) : nullptr;
            if (G3_FAILS(rep != 0) || G3_FAILS(sourceRep != 0)) return -1;
            *rep = *sourceRep;
            break;
        }
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, DE_ID_OUT_TRANSFO);
            DELinkInputAttribute(object, DE_ID_IN_CENTER);
            break;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* qaa = static_cast<DEQueryAcceptAttributeInfo*>(argument);
            if (G3_FAILS(qaa != 0)) return -1;
            if ((qaa->attributeId == DE_ID_IN_CENTER || qaa->attributeId == DE_ID_OUT_TRANSFO) && qaa->size == 1)
                return 1;
            break;
        }
        case DE_ID_OPERATE:
            if (G3_FAILS(rep != 0)) return -1;
            return operate(object, rep);
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(element != 0) || G3_FAILS(rep != 0)) return -1;
            return parse(object, rep, element);
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS: {
            auto* node = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(node != 0) || G3_FAILS(rep != 0)) return -1;
            return serialize(object, rep, node);
        }
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            if (G3_FAILS(pmi != 0) || G3_FAILS(rep != 0)) return -1;
            return manipulatorInput(object, rep, pmi);
        }
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            if (G3_FAILS(rep != 0)) return -1;
            return rep->mode == kLocked ? 0 : 16;
        case DE_ID_PERFORM_AUTO_ROTATE:
            if (G3_FAILS(rep != 0)) return -1;
            return performAutoRotate(object, rep, static_cast<sDEObject*>(argument));
        case DE_ID_QUERY_CAN_AUTO_ROTATE:
            if (G3_FAILS(rep != 0)) return -1;
            return rep->mode == kFree ? 1 : 0;
        case DE_ID_RESET_AUTO_ROTATE_TIMER:
            if (G3_FAILS(rep != 0)) return -1;
            rep->lastRotationTime = 0.0;
            return 1;
        case DE_ID_QUERY_SET_PROJECTION_CENTER:
            // The same test that setProjectionCenter applies first, so that query and action agree
            // on which centres can move.
            return isMovableCentre(DELookupAttributeElement(object, DE_ID_IN_CENTER, 0, 0, DE_ID_POINT3)) ? 1 : 0;
        case DE_ID_SET_PROJECTION_CENTER:
            if (G3_FAILS(rep != 0)) return -1;
            return setProjectionCenter(object, rep, static_cast<sDEObject*>(argument));
        default:
            break;
    }
    return base(object, message, argument);
}

}  // namespace

bool register_free_crystal_ball3() {
    return registerClassWithBase(DE_ID_FREE_CRYSTAL_BALL3, DE_ID_OBJECT, sizeof(CrystalBallRep),
                                 &free_crystal_ball3_proc, &baseProc);
}

}  // namespace de

// angle_mark3: the mark of a measured angle, an arc between its two sides or
// a square corner for a right angle. The measure stores three points into it;
// the mark draws from them alone.
#include "GraphicCommands.h"
#include "HintClass.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using construction::Scratch;
using construction::ScratchPoint;
using ScratchConic = Scratch<sMKConic3, MK_SLOT_MKCreateConic3, MK_SLOT_MKDestroyConic3>;
using ScratchArc = Scratch<sMKConicSubset3, MK_SLOT_MKCreateConicSubset3, MK_SLOT_MKDestroyConicSubset3>;

// Passed by address to the registration below and by value to hintProc with every message, so the
// class has to be registered before its procedure runs.
DEMessageProc baseProc = nullptr;

// Appends 1 as the homogeneous coordinate the kernel expects. A null point gives false, so a
// scratch point that could not be created ends the caller's chain of tests there.
bool setPoint(const MKFunctionTable* mk, const double (&xyz)[3], sMKPoint3* point) {
    const double c[4] = {xyz[0], xyz[1], xyz[2], 1.0};
    return point != nullptr && MK(mk, MKSetPointDoubleCoordinates3)(c, point) >= 0;
}

// The two outer sides of the square: start to middle, middle to end.
void sendSquare(const DEAngleMark3Info& mark, const MKGraphicDevice& device) {
    if (device.callback == nullptr) return;
    // Line pieces take their vertices in pairs, so the middle is sent twice: start-middle, then
    // middle-end. The parameters run 0 to 1 and back from 1 to 0, which gives the shared corner
    // the same value in both pieces.
    const double* corners[4] = {mark.start, mark.middle, mark.middle, mark.end};
    const double parameters[4] = {0.0, 1.0, 1.0, 0.0};
    sendBegin(device, MK_PRIMITIVE_LINE_PIECES);
    for (int i = 0; i < 4; ++i) {
        const double p[4] = {corners[i][0], corners[i][1], corners[i][2], 1.0};
        sendVertex(device, p, 0, &parameters[i]);
    }
    sendEnd(device);
}

int renderAngleMark(const DEAngleMark3Info& mark, const DEGraphicDevice& dev) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    ScratchPoint start(mk), middle(mk), end(mk);
    // The points must exist and differ pairwise, because two coinciding points do not determine a
    // circle. The chain stops at its first failure, so no comparison sees a point that was not
    // set.
    bool ok = setPoint(mk, mark.start, start.get()) && setPoint(mk, mark.middle, middle.get()) &&
              setPoint(mk, mark.end, end.get()) && MK(mk, MKArePointsEqual3)(start.get(), middle.get()) == 0 &&
              MK(mk, MKArePointsEqual3)(middle.get(), end.get()) == 0 &&
              MK(mk, MKArePointsEqual3)(end.get(), start.get()) == 0;
    // A copy, because the kernel takes a pointer to a modifiable device while dev is const.
    MKGraphicDevice device = dev.mkDevice;
    if (mark.square) {
        sendSquare(mark, device);
    } else if (ok) {
        ScratchConic conic(mk);
        ScratchArc arc(mk);
        // The order matters: the arc is made with its two ends first and the point it passes
        // through last, then cut to the view, and only what remains is turned into drawing
        // commands. A negative result or a failed creation at one step skips the later ones.
        ok = conic && arc &&
             MK(mk, MKGetCircleArcByThreePoints3)(start.get(), end.get(), middle.get(), nullptr, conic.get(),
                                                  arc.get()) > 0 &&
             MK(mk, MKClipConicSubset3)(arc.get(), conic.get(), dev.clippingTransfo) >= 0 &&
             MK(mk, MKDiscretizeGraphicConic3)(arc.get(), conic.get(), &device) >= 0;
    }
    return ok ? 0 : -1;
}

const HintClassRow<DEAngleMark3Info> kRow{
    DE_ID_ANGLE_MARK3,
    DEAngleMark3Info{},
    0x19038,
    DE_ID_SET_ANGLE_MARK3_INFO,
    nullptr,
    nullptr,
    DE_ID_GET_ANGLE_MARK3_INFO,
    DE_ID_LABEL_OF_ANGLE_MARK3,
    2,
    false,
    false,
    &renderAngleMark,
};

int angle_mark3_proc(sDEObject* object, int message, void* argument) {
    return hintProc(kRow, baseProc, object, message, argument);
}

}  // namespace

bool register_angle_mark3() {
    return registerClassWithBase(DE_ID_ANGLE_MARK3, DE_ID_GOBJECT, sizeof(DEAngleMark3Info), &angle_mark3_proc,
                                 &baseProc);
}

}  // namespace de

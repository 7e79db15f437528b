// arrowhint3: feedback showing a direction in which something may move.
#include "HintClass.h"
#include "HintGlyphs.h"

namespace de {

namespace {

DEMessageProc baseProc = nullptr;

// The first three numbers are the arrow's place and the last three its direction. A new hint thus
// starts at the origin pointing along +z, which leaves normalizeArrowDirection a direction of
// nonzero length.
const HintClassRow<DEArrowhintInfo> kRow{
    DE_ID_ARROWHINT3, DEArrowhintInfo{0.0, 0.0, 0.0, 0.0, 0.0, 1.0},
    0x19038,          DE_ID_SET_ARROWHINT_INFO,
    &drawArrowHint,   &normalizeArrowDirection,
};

int arrowhint3_proc(sDEObject* object, int message, void* argument) {
    return hintProc(kRow, baseProc, object, message, argument);
}

}  // namespace

bool register_arrowhint3() {
    return registerClassWithBase(DE_ID_ARROWHINT3, DE_ID_GOBJECT, sizeof(DEArrowhintInfo), &arrowhint3_proc,
                                 &baseProc);
}

}  // namespace de

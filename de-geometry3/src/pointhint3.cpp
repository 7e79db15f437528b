// pointhint3: feedback showing where a point in space is: the ground grid
// around its foot, the drop line and dots at integer heights.
#include "HintClass.h"
#include "HintGlyphs.h"

namespace de {

namespace {

DEMessageProc baseProc = nullptr;

const HintClassRow<DEPointhintInfo> kRow{
    DE_ID_POINTHINT3, DEPointhintInfo{0.0, 0.0, 0.0, 5.0}, 0x1903F, DE_ID_SET_POINTHINT_INFO, &drawPointHint,
    nullptr,
};

int pointhint3_proc(sDEObject* object, int message, void* argument) {
    return hintProc(kRow, baseProc, object, message, argument);
}

}  // namespace

bool register_pointhint3() {
    return registerClassWithBase(DE_ID_POINTHINT3, DE_ID_GOBJECT, sizeof(DEPointhintInfo), &pointhint3_proc,
                                 &baseProc);
}

}  // namespace de

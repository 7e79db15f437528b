// arrowhint3: feedback showing a direction in which something may move.
#include <ovxinterface/DEGraphicDevice.h>

#include <cstring>

#include "ClassSupport.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "HintGlyphs.h"

namespace de {

namespace {

DEMessageProc baseProc = nullptr;

int arrowhint3_proc(sDEObject* object, int message, void* argument) {
    auto* rep = object != nullptr ? repOf<DEArrowhintInfo>(object, DE_ID_ARROWHINT3) : nullptr;
    switch (message) {
        case DE_ID_NOTIFY_CREATION: {
            if (G3_FAILS(rep != 0)) return -1;
            *rep = DEArrowhintInfo{0.0, 0.0, 0.0, 0.0, 0.0, 1.0};
            setDefined(object, true);
            unsigned mask = 0x19038;
            return passOn(baseProc, object, message, &mask);
        }
        case DE_ID_COPY_VALUE: {
            auto* source = static_cast<sDEObject*>(argument);
            auto* srcRep = source != nullptr ? repOf<DEArrowhintInfo>(source, DE_ID_ARROWHINT3) : nullptr;
            if (G3_FAILS(rep != 0) || G3_FAILS(srcRep != 0)) return -1;
            *rep = *srcRep;
            break;
        }
        case DE_ID_GET_PRIMITIVE_DIMENSION:
            return 3;
        case DE_ID_RENDER_GRAPHIC3: {
            auto* dev = static_cast<DEGraphicDevice*>(argument);
            if (G3_FAILS(dev != 0) || G3_FAILS(rep != 0)) return -1;
            if (isDefined(object)) drawArrowHint(*rep, dev->mkDevice);
            return 0;
        }
        case DE_ID_SET_ARROWHINT_INFO: {
            if (G3_FAILS(argument != 0) || G3_FAILS(rep != 0)) return -1;
            std::memcpy(rep, argument, sizeof(DEArrowhintInfo));
            normalizeArrowDirection(*rep);
            return 1;
        }
        default:
            break;
    }
    return passOn(baseProc, object, message, argument);
}

}  // namespace

bool register_arrowhint3() {
    return registerClassWithBase(DE_ID_ARROWHINT3, DE_ID_GOBJECT, sizeof(DEArrowhintInfo), &arrowhint3_proc,
                                 &baseProc);
}

}  // namespace de

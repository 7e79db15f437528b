// photo_lens: a perspective projection set by one coefficient.
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>

#include "ClassSupport.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Lenses.h"
#include "ValueElements.h"

namespace de {

namespace {

// Keeps the one coefficient of a perspective lens and answers the messages that create, copy,
// parse, serialise and use it. The procedure handles its own part and then, unless a case returns
// early, hands the message to the base class through baseProc, which registration receives to fill
// in. The matrix is not stored but computed from the coefficient when it is asked for.
struct PhotoLensRep {
    double perspectiveCoefficient;
};

DEMessageProc baseProc = nullptr;

int base(sDEObject* object, int message, void* argument) {
    return passOn(baseProc, object, message, argument);
}

int photo_lens_proc(sDEObject* object, int message, void* argument) {
    auto* rep = object != nullptr ? repOf<PhotoLensRep>(object, DE_ID_PHOTO_LENS) : nullptr;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            if (G3_FAILS(rep != 0)) return -1;
            // Set before the lens is marked defined, so that a new lens can answer for its matrix
            // without any parsing.
            rep->perspectiveCoefficient = 0.0;
            setDefined(object, true);
            break;
        case DE_ID_COPY_VALUE:
            if (!copyRepFrom(rep, argument, DE_ID_PHOTO_LENS)) return -1;
            break;
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(element != 0) || G3_FAILS(rep != 0)) return -1;
            // Elements with another identifier belong to the base class and fall through to it.
            if (element->elementId != DE_ID_PCOEF) break;
            const int status = parseElementDouble(element, &rep->perspectiveCoefficient);
            DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
            return status;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS: {
            auto* node = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(node != 0) || G3_FAILS(rep != 0)) return -1;
            // The test of isDefined comes first, so an undefined lens inserts nothing and does not
            // count as a failure.
            if (isDefined(object) &&
                !insertTextElement(node, DE_ID_PCOEF, fixedText(rep->perspectiveCoefficient, 3)))
                return -1;
            break;
        }
        case DE_ID_GET_LENS_MATRIX:
            if (G3_FAILS(rep != 0)) return -1;
            // The lambda captures the pointer and not the value, so it reads the coefficient as it
            // stands when the matrix is made.
            return answerLensMatrix(baseProc, object, argument, [rep](double scale, double* matrix) {
                photoLensMatrix(scale, rep->perspectiveCoefficient, matrix);
            });
        default:
            break;
    }
    return base(object, message, argument);
}

}  // namespace

bool register_photo_lens() {
    return registerClassWithBase(DE_ID_PHOTO_LENS, DE_ID_LENS, sizeof(PhotoLensRep), &photo_lens_proc,
                                 &baseProc);
}

}  // namespace de

// parallel_lens: an oblique parallel projection whose receding axis is drawn
// at an angle and shortened.
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>

#include "ClassSupport.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Lenses.h"
#include "ValueElements.h"

namespace de {

namespace {

// Keeps the angle and the scale of the receding axis and answers the messages of the lens class
// built on them. Registration passes baseProc to be filled with the procedure of the base class,
// and a message goes on to it through base unless its case returns early. Parsing and serialising
// carry the two numbers from and to tree elements, and the matrix is worked out from them on
// request.
struct ParallelLensRep {
    double vanishingAngle;  // degrees
    double vanishingScale;
};

DEMessageProc baseProc = nullptr;

int base(sDEObject* object, int message, void* argument) {
    return passOn(baseProc, object, message, argument);
}

int parallel_lens_proc(sDEObject* object, int message, void* argument) {
    // A null object leaves rep null, so the cases below that read or write its fields check it
    // first.
    auto* rep = object != nullptr ? repOf<ParallelLensRep>(object, DE_ID_PARALLEL_LENS) : nullptr;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            if (G3_FAILS(rep != 0)) return -1;
            // The starting values are complete, so the lens is defined at once; the message then
            // goes on to the base class.
            rep->vanishingAngle = 45.0;
            rep->vanishingScale = 1.0;
            setDefined(object, true);
            break;
        case DE_ID_COPY_VALUE:
            if (!copyRepFrom(rep, argument, DE_ID_PARALLEL_LENS)) return -1;
            break;
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(element != 0) || G3_FAILS(rep != 0)) return -1;
            double* field = element->elementId == DE_ID_VANISHING_ANGLE   ? &rep->vanishingAngle
                            : element->elementId == DE_ID_VANISHING_SCALE ? &rep->vanishingScale
                                                                          : nullptr;
            // An element that is neither of the two is left to the base class.
            if (field == nullptr) break;
            const int status = parseElementDouble(element, field);
            // Observers are told of a change unless the parse answers -1. The status is returned
            // directly, so the base class does not see an element handled here.
            if (status != -1) DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
            return status;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS: {
            auto* node = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(node != 0) || G3_FAILS(rep != 0)) return -1;
            // An undefined lens writes neither number, but the base class still gets its turn.
            if (isDefined(object) &&
                (!insertTextElement(node, DE_ID_VANISHING_ANGLE, fixedText(rep->vanishingAngle, 3)) ||
                 !insertTextElement(node, DE_ID_VANISHING_SCALE, fixedText(rep->vanishingScale, 6))))
                return -1;
            break;
        }
        case DE_ID_GET_LENS_MATRIX:
            if (G3_FAILS(rep != 0)) return -1;
            // Nothing is cached: the matrix comes from the present fields and the scale handed in,
            // so a changed angle shows at the next request.
            return answerLensMatrix(baseProc, object, argument, [rep](double scale, double* matrix) {
                parallelLensMatrix(scale, rep->vanishingAngle, rep->vanishingScale, matrix);
            });
        default:
            break;
    }
    return base(object, message, argument);
}

}  // namespace

bool register_parallel_lens() {
    return registerClassWithBase(DE_ID_PARALLEL_LENS, DE_ID_LENS, sizeof(ParallelLensRep),
                                 &parallel_lens_proc, &baseProc);
}

}  // namespace de

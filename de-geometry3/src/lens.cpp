// lens: the base of the 3D views' lenses; it holds the scale that zooms the
// projection. Its subclasses give the matrix.
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>

#include <cmath>

#include "ClassSupport.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Lenses.h"
#include "ValueElements.h"

namespace de {

namespace {

// Keeps one scale per lens object and supplies the formulas that turn a scale into a projection
// matrix. The message procedure sets the scale to 1 on creation, copies it, reads and writes it as
// a value element, and answers get and set messages. Cases that break go on to the base class,
// while those that return end the message there. The free functions below share no state with the
// objects and take the scale as an argument.
constexpr double kDegreesToRadians = 0.017453292519943295;

DEMessageProc baseProc = nullptr;

int base(sDEObject* object, int message, void* argument) {
    return passOn(baseProc, object, message, argument);
}

// Without an object rep is null, so each case that uses it checks it first and answers -1.
int lens_proc(sDEObject* object, int message, void* argument) {
    auto* rep = object != nullptr ? repOf<LensRep>(object, DE_ID_LENS) : nullptr;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            if (G3_FAILS(rep != 0)) return -1;
            rep->scale = 1.0;
            setDefined(object, true);
            break;
        case DE_ID_COPY_VALUE: {
            auto* source = static_cast<sDEObject*>(argument);
            auto* sourceRep = source != nullptr ? repOf<LensRep>(source, DE_ID_LENS) : nullptr;
            if (G3_FAILS(rep != 0) || G3_FAILS(sourceRep != 0)) return -1;
            rep->scale = sourceRep->scale;
            break;
        }
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(element != 0) || G3_FAILS(rep != 0)) return -1;
            // Elements other than the scale are left to the base class.
            if (element->elementId != DE_ID_SCALE) break;
            const int status = parseElementDouble(element, &rep->scale);
            DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
            return status;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS: {
            auto* node = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(node != 0) || G3_FAILS(rep != 0)) return -1;
            // A lens that is not defined writes no scale, yet the base class still gets its turn.
            if (isDefined(object) && !insertTextElement(node, DE_ID_SCALE, fixedText(rep->scale, 3))) return -1;
            break;
        }
        case DE_ID_GET_LENS_SCALE:
            if (G3_FAILS(argument != 0) || G3_FAILS(rep != 0)) return -1;
            *static_cast<double*>(argument) = rep->scale;
            return 0;
        case DE_ID_SET_LENS_SCALE:
            if (G3_FAILS(argument != 0) || G3_FAILS(rep != 0)) return -1;
            // Unlike parsing, this sends no change event to the observers.
            rep->scale = *static_cast<const double*>(argument);
            return 0;
        default:
            break;
    }
    return base(object, message, argument);
}

}  // namespace

// Oblique projection, with the matrix filled column by column: entries 8 and 9 shift x and y in
// proportion to depth. With s = 2, vanishingScale = 0.5 and 60 degrees they are -0.5 and about
// -0.866. Entry 10 maps depth 30 to -1 and depth -30 to 1.
void parallelLensMatrix(double s, double angleDegrees, double vanishingScale, double matrix[16]) {
    for (int i = 0; i < 16; ++i) matrix[i] = 0.0;
    const double a = angleDegrees * kDegreesToRadians;
    matrix[0] = s;
    matrix[5] = s;
    matrix[8] = -s * vanishingScale * std::cos(a);
    matrix[9] = -s * vanishingScale * std::sin(a);
    matrix[10] = -1.0 / 30.0;
    matrix[15] = 1.0;
}

// Perspective with w = 1 - p * z. Depth n maps to -1 and depth -60 to 1 after the division by w.
void photoLensMatrix(double s, double p, double matrix[16]) {
    double n = 60.0;
    // Keeps w at 0.1 or more up to the near depth: p = 0.03 gives n = 30 and w = 1 - 0.9 = 0.1
    // there. With p = 0 the depth range is the symmetric -60 to 60.
    if (p > 0.0 && 0.9 / p < 60.0) n = 0.9 / p;
    const double f = 1.0 / (n + 60.0);
    for (int i = 0; i < 16; ++i) matrix[i] = 0.0;
    matrix[0] = s;
    matrix[5] = s;
    matrix[10] = f * ((n - 60.0) * p - 2.0);
    matrix[11] = -p;
    matrix[14] = f * (n - 60.0 + 120.0 * n * p);
    matrix[15] = 1.0;
}

// Exponential scale fixed so that zoom 0 gives 0 and zoom 1 gives 1.
double lensScaleOfZoom(double zoom) { return (std::exp(zoom) - 1.0) / (std::exp(1.0) - 1.0); }
// The limits invert lensScaleOfZoom: scale 0.3 is reached at a zoom of about 0.416, and scale 4 at
// about 2.063. A change to that formula has to be made here too.
double smallestLensZoom() { return std::log(1.0 + 0.3 * (std::exp(1.0) - 1.0)); }
double largestLensZoom() { return std::log(1.0 + 4.0 * (std::exp(1.0) - 1.0)); }

bool register_lens() {
    return registerClassWithBase(DE_ID_LENS, DE_ID_OBJECT, sizeof(LensRep), &lens_proc, &baseProc);
}

}  // namespace de

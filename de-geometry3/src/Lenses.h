// The lens classes' shared pieces: the base lens's data part (the scale) that
// parallel and perspective lenses extend, and their projection matrices.
#ifndef OVX_GEOMETRY3_LENSES_H
#define OVX_GEOMETRY3_LENSES_H

#include "ClassSupport.h"

namespace de {

// Data part of lens.
struct LensRep {
    double scale;
};

// Oblique parallel projection: scale s, receding axis at angleDegrees,
// shortened by vanishingScale; 16 doubles, column after column.
void parallelLensMatrix(double s, double angleDegrees, double vanishingScale, double matrix[16]);

// Perspective projection: scale s, coefficient p (eye at z = 1/p).
void photoLensMatrix(double s, double p, double matrix[16]);

// get_lens_matrix for a lens extending the base lens: the base lens's scale
// and the matrix the argument points to handed to fill(scale, matrix); 0, or
// -1 without a matrix or a scale.
template <class Fill>
int answerLensMatrix(DEMessageProc baseProc, sDEObject* object, void* argument, Fill fill) {
    auto* matrix = static_cast<double*>(argument);
    double scale = 0.0;
    if (G3_FAILS(matrix != 0)) return -1;
    if (passOn(baseProc, object, DE_ID_GET_LENS_SCALE, &scale) < 0) return -1;
    fill(scale, matrix);
    return 0;
}

// The lens scale of a zoom value and the zoom limits of the free lens.
double lensScaleOfZoom(double zoom);
double smallestLensZoom();
double largestLensZoom();

}  // namespace de

#endif

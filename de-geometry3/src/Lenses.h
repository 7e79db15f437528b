// The lens classes' shared pieces: the base lens's data part (the scale) that
// parallel and perspective lenses extend, and their projection matrices.
#ifndef OVX_GEOMETRY3_LENSES_H
#define OVX_GEOMETRY3_LENSES_H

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

// The lens scale of a zoom value and the zoom limits of the free lens.
double lensScaleOfZoom(double zoom);
double smallestLensZoom();
double largestLensZoom();

}  // namespace de

#endif

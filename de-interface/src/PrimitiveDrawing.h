// The pure parts of primitive drawing that the device's command callback
// uses; the callback itself is declared with the device.
#ifndef OVXINTERFACE_SRC_PRIMITIVEDRAWING_H
#define OVXINTERFACE_SRC_PRIMITIVEDRAWING_H

namespace de {

// The zoom of a padlock in a viewport of the given width whose projection
// starts with projection0: pixels per view unit over pixels per centimetre
// of a 96-dpi screen, snapped to 0.25, 0.5, 1, 2, 3 and 4 when near them.
double padlockZoom(int viewportWidth, double projection0);

// The frame (column-major) taking the unit cylinder along x, radius 1, onto
// the segment from p0 along d (of the given length) with radius r.
void segmentFrame(const double d[3], double length, double r, const double p0[3], double m[16]);

// The shared unit cylinder (16 sides around the x axis from 0 to 1) taken by
// the frame m, its texture coordinate s running from s0 to s1.
void glDrawFramedUnitCylinder(const double m[16], double s0, double s1);

}  // namespace de

#endif

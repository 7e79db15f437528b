// The pure parts of primitive drawing that the device's command callback
// uses; the callback itself is declared with the device.
#ifndef OVXINTERFACE_SRC_PRIMITIVEDRAWING_H
#define OVXINTERFACE_SRC_PRIMITIVEDRAWING_H

namespace de {

// The zoom of a padlock in a viewport of the given width whose projection
// starts with projection0: pixels per view unit over pixels per centimetre
// of a 96-dpi screen, snapped to 0.25, 0.5, 1, 2, 3 and 4 when near them.
double padlockZoom(int viewportWidth, double projection0);

}  // namespace de

#endif

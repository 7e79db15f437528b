// Resizing a view from one of its eight size handles.
#ifndef OVXINTERFACE_SRC_SIZEHANDLES_H
#define OVXINTERFACE_SRC_SIZEHANDLES_H

#include <ovxinterface/DEViews.h>

namespace de {

// Moves the edges of values that handle index drags to the pointer (a, b),
// on a page of c by d, snapping to grid g when g > 0. Edges stay on the page
// and leave the view at least 0.5 wide and high; a snapped edge that would
// break either rule keeps its unsnapped place.
void resizeViewValues(DEViewValuesInfo& values, int index, double a, double b, double c, double d, double g);

// The same on the view itself, which is told the new values; its owner
// relayouts. 1 done, 0 when the view gives no values.
int resizeViewFromHandle(sDEObject* view, int index, double a, double b, double c, double d, double g);

// The cursor code of a handle index.
int sizeHandleCursor(int index);

}  // namespace de

#endif

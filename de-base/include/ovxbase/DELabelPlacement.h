// Where a label pinned to a view goes for a pointer over that view.
#ifndef OVXBASE_DELABELPLACEMENT_H
#define OVXBASE_DELABELPLACEMENT_H

#include <ovxbase/BaseExport.h>

struct DEProcessInputEventInfo;

namespace de {

// The offset that draws a label pinned to the event's view with its
// reference point under the pointer (the view's own conversion of the pick
// ray). False without a view or a pick ray, or when the view cannot place
// the point; the offset is then left as it was.
BASE_CPP_API bool pinnedLabelOffsetAt(const DEProcessInputEventInfo* event, double* dx, double* dy);

}  // namespace de

#endif

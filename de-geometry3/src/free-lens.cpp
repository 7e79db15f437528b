// free_lens: the relation that zooms a view's lens from a zoom value the user
// changes by dragging with Shift and Control held.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>
#include <ovxinterface/DEInputEvents.h>

#include <algorithm>

#include "ClassSupport.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Lenses.h"
#include "ValueElements.h"

namespace de {

namespace {

// Keeps one zoom value, changes it while the user drags with Shift and Control held, and has
// operate turn it into a lens scale for the output lens. A drag start creates the data with the
// anchor, moves compute the zoom from that anchor and schedule operate, and the end deletes the
// data. Moves without both keys are declined, which leaves them to the view rotation.
constexpr int kZoomCursor = 17;
constexpr int kDragCursor = 18;
constexpr double kZoomPerPixel = 0.002;

// A zoom of 0 is the start value. lensScaleOfZoom converts it in operate, so the scale itself is
// not stored.
struct FreeLensRep {
    double zoom;
};

// Drag data, from drag start to drag end. The view writes lastHandler before
// each move: 1 when the view rotation took the previous move, 0 the lens,
// -1 none yet.
struct FreeLensManipulationData {
    int lastHandler;
    int anchorX;
    int anchorY;
    double anchorZoom;
};

DEMessageProc baseProc = nullptr;

int base(sDEObject* object, int message, void* argument) {
    return passOn(baseProc, object, message, argument);
}

// A lens that refuses the scale is marked undefined, but its observers are still notified, so they
// do not go on with the old state. Without a lens there is nothing to do and 0 is returned.
int operate(sDEObject* relation, FreeLensRep* rep) {
    sDEObject* lens = DELookupAttributeElement(relation, DE_ID_OUT_LENS, 0, 0, DE_ID_LENS);
    if (lens == nullptr) return 0;
    double scale = lensScaleOfZoom(rep->zoom);
    setDefined(lens, DEProcessMessage(lens, DE_ID_SET_LENS_SCALE, &scale) >= 0);
    if (DENotifyObservers(lens, DE_EVENT_VALUE_CHANGED) < 0) return -1;
    return base(relation, DE_ID_OPERATE, nullptr);
}

int manipulatorInput(sDEObject* relation, FreeLensRep* rep, DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* e = pmi->event;
    if (G3_FAILS(e != 0)) return -1;
    auto* data = static_cast<FreeLensManipulationData*>(pmi->manipulationData);
    switch (e->type) {
        case DE_EVENT_DRAG_START:
            delete data;
            pmi->manipulationData = new FreeLensManipulationData{-1, e->x, e->y, rep->zoom};
            e->cursor = kDragCursor;
            return 1;
        case DE_EVENT_DRAG_MOVE: {
            const int zoomKeys = DE_EVENT_FLAG_SHIFT | DE_EVENT_FLAG_CONTROL;
            // Both bits must be set; Shift or Control alone does not equal the mask. The test
            // comes before the drag data is needed.
            if ((e->flags & zoomKeys) != zoomKeys) return 0;
            if (G3_FAILS(data != 0)) return -1;
            // The rotation took the previous move, or there was none. The zoom is anchored afresh
            // at the pointer, so the distance covered meanwhile does not cause a jump. lastHandler
            // is kept, as the view writes it.
            if (data->lastHandler != 0) {
                *data = FreeLensManipulationData{data->lastHandler, e->x, e->y, rep->zoom};
                return 1;
            }
            // Moving towards smaller y raises the zoom: from anchorY 300 to y 250 adds 50 * 0.002
            // = 0.1.
            const double zoom = data->anchorZoom + (data->anchorY - e->y) * kZoomPerPixel;
            // The result is limited but the anchor is not moved, so a pointer that went past a
            // limit must come back by that excess before the zoom changes again.
            rep->zoom = std::clamp(zoom, smallestLensZoom(), largestLensZoom());
            e->cursor = kZoomCursor;
            DEScheduleOperate(relation);
            return 1;
        }
        case DE_EVENT_DRAG_END:
            delete data;
            pmi->manipulationData = nullptr;
            e->cursor = 0;
            return 4;
        default:
            return 0;
    }
}

int free_lens_proc(sDEObject* object, int message, void* argument) {
    auto* rep = object != nullptr ? repOf<FreeLensRep>(object, DE_ID_FREE_LENS) : nullptr;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            if (G3_FAILS(rep != 0)) return -1;
            rep->zoom = 0.0;
            break;
        case DE_ID_COPY_VALUE: {
            auto* source = static_cast<sDEObject*>(argument);
            auto* sourceRep = source != nullptr ? repOf<FreeLensRep>(source, DE_ID_FREE_LENS) : nullptr;
            if (G3_FAILS(rep != 0) || G3_FAILS(sourceRep != 0)) return -1;
            rep->zoom = sourceRep->zoom;
            break;
        }
        case DE_ID_PARSE_VALUE_ELEMENT: {
            auto* element = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(element != 0) || G3_FAILS(rep != 0)) return -1;
            // The element carries the zoom, not the scale given to the lens; serialization writes
            // the same value under the same id.
            if (element->elementId != DE_ID_SCALE) break;
            return parseElementDouble(element, &rep->zoom) == 1 ? 1 : 0;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS: {
            auto* node = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(node != 0) || G3_FAILS(rep != 0)) return -1;
            if (!insertTextElement(node, DE_ID_SCALE, fixedText(rep->zoom, 3))) return -1;
            break;
        }
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* qaa = static_cast<DEQueryAcceptAttributeInfo*>(argument);
            if (G3_FAILS(qaa != 0)) return -1;
            if (qaa->attributeId == DE_ID_OUT_LENS && qaa->size == 1) return 1;
            break;
        }
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, DE_ID_OUT_LENS);
            break;
        case DE_ID_OPERATE:
            if (G3_FAILS(rep != 0)) return -1;
            return operate(object, rep);
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            if (G3_FAILS(pmi != 0) || G3_FAILS(rep != 0)) return -1;
            return manipulatorInput(object, rep, pmi);
        }
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return 16;
        default:
            break;
    }
    return base(object, message, argument);
}

}  // namespace

// Passes the address of baseProc, through which base hands on the messages this class does not
// finish.
bool register_free_lens() {
    return registerClassWithBase(DE_ID_FREE_LENS, DE_ID_OBJECT, sizeof(FreeLensRep), &free_lens_proc, &baseProc);
}

}  // namespace de

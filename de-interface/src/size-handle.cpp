// The size handle class: one of the eight squares around a selected view;
// dragging it resizes the view on its page, on a grid unless Control is held.
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>

#include <cmath>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"
#include "SizeHandles.h"

namespace de {

namespace {

// Messages reach dispatch, which answers them from the SizeHandle behind the object's rep or
// passes them to baseProc. Setting the view values places the square for a view of that size, and
// getting them returns the square. Input goes through manipulate, which turns the pointer into a
// page position, to resizeViewFromHandle, which reads the view's values, has resizeViewValues
// change them and writes them back. Input and view-value messages need the SizeHandle made at
// creation or by a copy, and answer -1 without it.
DEMessageProc baseProc = nullptr;

struct SizeHandle {
    sDEObject* view;
    int index;
    DEViewValuesInfo values;
};

// Owns sizeHandle: creation and copying delete the old one, destruction deletes the last, so two
// reps must not hold the same pointer.
struct SizeHandleRep {
    SizeHandle* sizeHandle;
};

// Indexed clockwise from the top left corner, so opposite handles, four apart, share a cursor: 0
// and 4 both give 8.
constexpr int kCursors[8] = {8, 5, 7, 6, 8, 5, 7, 6};
constexpr int kControlFlag = 8;
constexpr int kForbiddenCursor = 14;

SizeHandleRep* repOf(sDEObject* handle) { return static_cast<SizeHandleRep*>(DEGetRep(handle, DE_ID_SIZE_HANDLE)); }

int anchorSize(sDEObject* handle) {
    sDEObject* top = handle;
    while (DEGetOwner(top) != nullptr) top = DEGetOwner(top);
    DESettingsIntValueInfo info{u"app_settings/layout_anchor_size", 4};
    return DEProcessMessage(top, DE_ID_GET_SETTINGS_INT_VALUE, &info) == 1 ? info.value : 4;
}

// Index 0, the top left corner, falls to default with x and y at 0. The square lies inside the
// view's edges: with w 100, h 60 and s 4, index 3 gives x = 100 - 4 = 96 and y = 30 - 2 = 28.
void placeSquare(SizeHandle& handle, double w, double h, double s) {
    double x = 0, y = 0;
    switch (handle.index) {
        case 1: x = w / 2 - s / 2; break;
        case 2: x = w - s; break;
        case 3: x = w - s; y = h / 2 - s / 2; break;
        case 4: x = w - s; y = h - s; break;
        case 5: x = w / 2 - s / 2; y = h - s; break;
        case 6: y = h - s; break;
        case 7: y = h / 2 - s / 2; break;
        default: break;
    }
    handle.values = DEViewValuesInfo{s, s, x, y, false};
}

// Nearest multiple of g, a half going up: with g 8, 11 gives 8 and 12 gives 8 * floor(16 / 8) =
// 16. g must not be 0; callers test g > 0 first.
double snapped(double value, double g) { return g * std::floor((value + g / 2) / g); }

// The result 0 stands for no grid, since resizeViewValues snaps when g > 0; Control or a setting
// that can't be read gives it.
double gridSize(sDEObject* handle, const DEProcessInputEventInfo* event) {
    if ((event->flags & kControlFlag) != 0) return 0;
    sDEObject* top = handle;
    while (DEGetOwner(top) != nullptr) top = DEGetOwner(top);
    double g = 0;
    return doubleSetting(top, u"app_settings/layout_grid_size", &g) ? g : 0;
}

int manipulate(sDEObject* object, SizeHandle* handle, DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* e = pmi->event;
    DEBoxHierarchy* box = e->box;
    DEBoxHierarchy* viewBox = box != nullptr ? box->parent : nullptr;
    DEBoxHierarchy* pageBox = viewBox != nullptr ? viewBox->parent : nullptr;
    if (pageBox == nullptr) return 0;
    // Views of this class are refused before the switch, so the forbidden cursor shows whatever
    // the event type.
    if (handle->view != nullptr && DEIsA(handle->view, DE_ID_GNETVIEW3) > 0) {
        e->cursor = kForbiddenCursor;
        return 0;
    }
    const int cursor = sizeHandleCursor(handle->index);
    switch (e->type) {
        case 3:
        case 4:
            e->cursor = cursor;
            return 1;
        case 5: {
            // The handle in the view, the pointer in the handle and the view in the page add up to
            // a page position, which pixelSize scales: (96 + 2 + 50) * 0.5 = 74.
            const double a = (box->x + e->boxX + viewBox->x) * e->pixelSize;
            const double b = (box->y + e->boxY + viewBox->y) * e->pixelSize;
            const double c = pageBox->width * e->pixelSize;
            const double d = pageBox->height * e->pixelSize;
            if (resizeViewFromHandle(handle->view, handle->index, a, b, c, d, gridSize(object, e)) != 1) return 0;
            e->cursor = cursor;
            return 1;
        }
        case 6:
            pmi->manipulationData = nullptr;
            e->cursor = cursor;
            return 2;
        default:
            return 0;
    }
}

int dispatch(sDEObject* object, int message, void* argument) {
    SizeHandleRep* rep = object != nullptr ? repOf(object) : nullptr;
    if (rep == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_COPY_VALUE: {
            auto* source = static_cast<sDEObject*>(argument);
            if (DEFailsHere(source != nullptr, u"size-handle.cpp", __LINE__, u"xobject != 0")) return -1;
            SizeHandleRep* from = repOf(source);
            if (from == nullptr || from->sizeHandle == nullptr) return 1;
            // Made before the old one is deleted, so copying an object onto itself still reads
            // live data. The square stays empty until the next DE_ID_SET_VIEW_VALUES.
            auto* copy = new SizeHandle{from->sizeHandle->view, from->sizeHandle->index, DEViewValuesInfo{}};
            delete rep->sizeHandle;
            rep->sizeHandle = copy;
            return 1;
        }
        case DE_ID_NOTIFY_CREATION:
            if (auto* creation = static_cast<DESizeHandleCreationInfo*>(argument)) {
                delete rep->sizeHandle;
                rep->sizeHandle = new SizeHandle{creation->view, creation->index & 7, DEViewValuesInfo{}};
                DESetObjectStateBits(object, DE_STATE_DEFINED | DE_STATE_NO_SERIALIZE,
                                     DE_STATE_DEFINED | DE_STATE_NO_SERIALIZE);
            }
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            delete rep->sizeHandle;
            rep->sizeHandle = nullptr;
            break;
        case DE_ID_NOTIFY_OWNER_CHANGED:
            // The argument is taken as the new owner; with null the handle has no view, and a
            // resize then answers 0.
            if (rep->sizeHandle != nullptr) rep->sizeHandle->view = static_cast<sDEObject*>(argument);
            break;
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            if (DEFailsHere(pmi != nullptr, u"size-handle.cpp", __LINE__, u"pmi != 0")) return -1;
            if (DEFailsHere(rep->sizeHandle != nullptr, u"size-handle.cpp", __LINE__, u"rep->sizeHandle != 0"))
                return -1;
            if (DEFailsHere(pmi->event != nullptr, u"size-handle.cpp", __LINE__, u"pmi->event != 0")) return -1;
            return manipulate(object, rep->sizeHandle, pmi);
        }
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return 3;
        case DE_ID_GET_VIEW_VALUES: {
            auto* out = static_cast<DEViewValuesInfo*>(argument);
            if (DEFailsHere(out != nullptr, u"size-handle.cpp", __LINE__, u"result != 0")) return -1;
            if (DEFailsHere(rep->sizeHandle != nullptr, u"size-handle.cpp", __LINE__, u"rep->sizeHandle != 0"))
                return -1;
            *out = rep->sizeHandle->values;
            return 1;
        }
        // The width and height are those of the view, not of the square; x and y are ignored.
        // Reading the values back gives the square.
        case DE_ID_SET_VIEW_VALUES: {
            auto* in = static_cast<const DEViewValuesInfo*>(argument);
            if (DEFailsHere(in != nullptr, u"size-handle.cpp", __LINE__, u"vv != 0")) return -1;
            if (DEFailsHere(rep->sizeHandle != nullptr, u"size-handle.cpp", __LINE__, u"rep->sizeHandle != 0"))
                return -1;
            placeSquare(*rep->sizeHandle, in->width, in->height, anchorSize(object));
            return 1;
        }
        default:
            break;
    }
    return baseProc(object, message, argument);
}

// An exception, such as one from new, ends here as -1, the same answer as a failed check.
int size_handle_proc(sDEObject* object, int message, void* argument) {
    try {
        return dispatch(object, message, argument);
    } catch (...) {
        return -1;
    }
}

}  // namespace

int sizeHandleCursor(int index) { return kCursors[index & 7]; }

// a and b are the pointer's x and y on the page, c and d the page's width and height, g the grid
// or 0. A corner runs two of the four blocks, a side one. The moving edge is held to the page,
// then to a size of at least 0.5, and last snapped, unless the snapped place would break either
// limit.
void resizeViewValues(DEViewValuesInfo& v, int k, double a, double b, double c, double d, double g) {
    const bool top = k == 0 || k == 1 || k == 2;
    const bool left = k == 0 || k == 6 || k == 7;
    const bool bottom = k == 4 || k == 5 || k == 6;
    const bool right = k == 2 || k == 3 || k == 4;
    if (top) {
        // The bottom edge stays put: y 20 and height 30 give far 50, and b 23 on a grid of 8 snaps
        // to 24, leaving y 24 and height 26.
        const double far = v.y + v.height;
        if (b < 0) b = 0;
        if (far - b < 0.5) b = far - 0.5;
        if (g > 0) {
            const double s = snapped(b, g);
            if (far - s >= 0.5 && s >= 0) b = s;
        }
        v.height = far - b;
        v.y = b;
    }
    if (left) {
        const double far = v.x + v.width;
        if (a < 0) a = 0;
        if (far - a < 0.5) a = far - 0.5;
        if (g > 0) {
            const double s = snapped(a, g);
            if (far - s >= 0.5 && s >= 0) a = s;
        }
        v.width = far - a;
        v.x = a;
    }
    if (bottom) {
        if (b > d) b = d;
        if (b - v.y < 0.5) b = v.y + 0.5;
        if (g > 0) {
            const double s = snapped(b, g);
            // With d 52, g 8 and b 52 the snapped value is 56, past the page, so the edge stays at
            // 52.
            if (s - v.y >= 0.5 && s <= d) b = s;
        }
        v.height = b - v.y;
    }
    if (right) {
        if (a > c) a = c;
        if (a - v.x < 0.5) a = v.x + 0.5;
        if (g > 0) {
            const double s = snapped(a, g);
            if (s - v.x >= 0.5 && s <= c) a = s;
        }
        v.width = a - v.x;
    }
}

// The values are read first so that fields the resize doesn't touch go back as they came. The
// layout request follows the write, so the owner is asked once the new size has been sent.
int resizeViewFromHandle(sDEObject* view, int index, double a, double b, double c, double d, double g) {
    DEViewValuesInfo values{};
    if (view == nullptr || DEProcessMessage(view, DE_ID_GET_VIEW_VALUES, &values) != 1) return 0;
    resizeViewValues(values, index, a, b, c, d, g);
    DEProcessMessage(view, DE_ID_SET_VIEW_VALUES, &values);
    if (sDEObject* owner = DEGetOwner(view)) {
        DEUpdateWorkspaceLayoutInfo request{};
        DEProcessMessage(owner, DE_ID_UPDATE_WORKSPACE_LAYOUT, &request);
    }
    return 1;
}

bool register_size_handle() {
    return registerInterfaceClass(DE_ID_SIZE_HANDLE, DE_ID_OBJECT, sizeof(SizeHandleRep), &size_handle_proc,
                                  &baseProc, u"size-handle.cpp", __LINE__);
}

}  // namespace de

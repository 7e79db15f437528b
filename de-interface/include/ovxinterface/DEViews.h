// Messages views answer for the objects they show.
#ifndef OVXINTERFACE_DEVIEWS_H
#define OVXINTERFACE_DEVIEWS_H

#include <ovxbase/DEHelpers.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/InterfaceIds.h>

struct DEBoxHierarchy;

// The layers a view uses at most.
#define DE_NB_MAX_VIEW_LAYERS 10

// A view's place and size on its page, centimetres (its instance data;
// get_view_values, set_view_values).
struct DEViewValuesInfo {
    double width;
    double height;
    double x;  // from the page's left edge
    double y;  // downwards from the page's top edge
    bool show_locked;
};

// set_view_attributes; null objects and a zero count leave an attribute as it is.
struct DEViewAttributesInfo {
    sDEObject* layers[DE_NB_MAX_VIEW_LAYERS];
    int nLayers;
    sDEObject* background_color;
    sDEObject* auto_rotate;
};

// The values of the attributes in force.
struct DEViewAttributeValues {
    int layers[DE_NB_MAX_VIEW_LAYERS];
    int nLayers;
    unsigned char background_color[4];  // red, green, blue, alpha
};

// get_view_info (zeroed by the asker).
struct DEViewInfo {
    DEViewValuesInfo values;
    DEViewAttributesInfo attributes;
    DEViewAttributeValues attrValues;
};

// A page's size and number (its instance data; get_page_info, set_page_info).
struct DEPageInfo {
    double width;   // cm
    double height;  // cm
    int number;     // -1: none
    sDEObject* default_layer;
    sDEObject* hidden_layer;
};

// get_elements_layout, from the workspace layout to pages and views.
struct DEElementsLayoutInfo {
    DEBoxHierarchy* box;  // the receiver's box
    int value;            // passed on unchanged
    double scaleX;        // pixels per page unit
    double scaleY;
};

// The creation data of a size handle.
struct DESizeHandleCreationInfo {
    sDEObject* view;
    int index;  // 0 to 7 clockwise from the top left corner
};

// calculate_label_offset: the view answers 1 with the anchor's position in
// its own units.
struct DECalculateLabelOffsetInfo {
    double anchor[4];  // in, homogeneous
    double dx;         // out
    double dy;         // out
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DECalculateLabelOffsetInfo) == 48, "DECalculateLabelOffsetInfo layout");
#endif

// Answer of get_gview3_info: the view's info, its four transformation
// objects and their matrices, each in OpenGL order (column after column).
struct DEGView3Info {
    DEViewInfo view;
    sDEObject* projection;
    sDEObject* clipping;
    sDEObject* surfaceClipping;
    sDEObject* lens;
    double projectionMatrix[16];
    double clippingMatrix[16];
    double surfaceClippingMatrix[16];
    double lensMatrix[16];
};

// Answer of get_tview_info (zeroed by the asker): the view's info, its text
// (null when it has none) and its font, whose family the view owns.
struct DETViewInfo {
    DEViewInfo view;
    sDEObject* inText;
    DEFontInfo font;
};

// Pixels of a view's window per unit of a label's position in that view
// (get_label_pos), across and up: a 3D view draws label positions through
// its lens, any other view at the page's pixel size (cm per pixel).
inline void labelPixelsPerUnit(sDEObject* view, double pixelSize, double* across, double* up) {
    const double perPixel = pixelSize != 0 ? pixelSize : 1.0;
    *across = 1.0 / perPixel;
    *up = 1.0 / perPixel;
    DEGView3Info info{};
    if (view == nullptr || DEProcessMessage(view, DE_ID_GET_GVIEW3_INFO, &info) != 1) return;
    if (info.lensMatrix[0] != 0) *across = info.lensMatrix[0] / perPixel;
    if (info.lensMatrix[5] != 0) *up = info.lensMatrix[5] / perPixel;
}

#endif

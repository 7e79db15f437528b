// The text-kit facade: every TK function packs its arguments into a record
// and sends one class message to text_interface, which the Qt module
// registers. Without that class every call answers -1 (creators null).
#ifndef OVXBASE_DETEXTKIT_H
#define OVXBASE_DETEXTKIT_H

#include <ovxbase/BaseExport.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>

// Opaque handles of the text kit: a rich text, a render target.
typedef struct sTKHandle sTKHandle;
typedef struct sTKRenderDevice sTKRenderDevice;

// The records of the text-kit messages; tk_destroy_text, tk_invalidate_text
// and tk_destroy_device take the handle or device itself.
// tk_create_text.
struct DETkCreateTextInfo {
    sTKHandle* handle;                   // out, starts null
    sDEObject* object;                   // the owner
};

// tk_parse_text.
struct DETkParseTextInfo {
    sTKHandle* handle;
    const DEWChar* markup;
};

// tk_serialize_text.
struct DETkSerializeTextInfo {
    sTKHandle* handle;
    sDEOutStream* out;
};

// tk_get_text_bounding_rect.
struct DETkGetTextBoundingRectInfo {
    sTKHandle* handle;
    sTKRenderDevice* device;             // null: unscaled layout
    int* width;                          // in: wrapping width when > 0; out: width used
    int* height;                         // out
};

// tk_render_text.
struct DETkRenderTextInfo {
    sTKHandle* handle;
    sTKRenderDevice* device;
    int x;
    int y;
    int clipX;
    int clipY;
    int clipWidth;                       // also the layout width
    int clipHeight;
    bool showCursor;
};

// tk_edit_text.
struct DETkEditTextInfo {
    sTKHandle* handle;
    sDEObject* view;
    int qvid;                            // -1 the whole text, else the anchor carrying that object id
    const DEFontInfo* font;
    unsigned char* color;                // red, green, blue, or null
};

// tk_edit_label.
struct DETkEditLabelInfo {
    sTKHandle* handle;
    sDEObject* view;
    int anchor;                          // negative: the label's own text
    int x;                               // point placing the cursor
    int y;
};

// tk_end_edit.
struct DETkEndEditInfo {
    sTKHandle* handle;
    bool commit;
};

// tk_insert_text.
struct DETkInsertTextInfo {
    sTKHandle* handle;
    const DEWChar* text;
};

// tk_insert_html.
struct DETkInsertHtmlInfo {
    sTKHandle* handle;
    const DEWChar* html;
};

// tk_pick_text_element.
struct DETkPickTextElementInfo {
    sTKHandle* handle;
    int x;
    int y;
    int* index;                          // out
    int* facet;                          // out: facet identifier
    int* internalID;                     // out: anchor object id
};

// tk_set_font.
struct DETkSetFontInfo {
    sTKRenderDevice* device;
    const DEFontInfo* font;
    double scale;                        // point size multiplier
};

// tk_create_bitmap_device.
struct DETkCreateBitmapDeviceInfo {
    int width;
    int height;
    unsigned char* background;           // red, green, blue, alpha; null: white; alpha 0: transparent
    sTKRenderDevice* device;             // out
};

// tk_get_bitmap.
struct DETkGetBitmapInfo {
    sTKRenderDevice* device;
    int* width;                          // out
    int* height;                         // out
    const unsigned char** pixels;        // out: 32-bit RGBA rows owned by the device
    unsigned char* tint;                 // optional
};

// tk_set_label_text.
struct DETkSetLabelTextInfo {
    sTKHandle* handle;
    const DEWChar* text;
};

// tk_get_label_text.
struct DETkGetLabelTextInfo {
    sTKHandle* handle;
    sDEOutStream* out;
};

// tk_set_default_font.
struct DETkSetDefaultFontInfo {
    sTKHandle* handle;
    const DEFontInfo* font;
};

// tk_set_facet_attribute.
struct DETkSetFacetAttributeInfo {
    sTKHandle* handle;
    int index;
    const DEWChar* facet;                // null: any
    const DEWChar* attribute;
    const DEWChar* value;
};

// tk_get_facet_attribute.
struct DETkGetFacetAttributeInfo {
    sTKHandle* handle;
    int index;
    const DEWChar* facet;
    const DEWChar* attribute;
    sDEOutStream* out;
};

// tk_modify_anchor_style.
struct DETkModifyAnchorStyleInfo {
    sTKHandle* handle;
    int qvid;
    int styleKind;
    unsigned value;
};

BASE_API sTKHandle* TKCreateText(sDEObject* object);
BASE_API int TKDestroyText(sTKHandle* handle);
BASE_API int TKTextParse(sTKHandle* handle, const DEWChar* markup);
BASE_API int TKTextSerialize(sTKHandle* handle, sDEOutStream* out);
BASE_API int TKGetTextBoundingRect(sTKHandle* handle, sTKRenderDevice* device, int* width, int* height);
BASE_API int TKRenderText(sTKHandle* handle, sTKRenderDevice* device, int x, int y, int clipX, int clipY,
                          int clipWidth, int clipHeight, bool showCursor);
BASE_API int TKEditText(sTKHandle* handle, sDEObject* view, int qvid, const DEFontInfo* font,
                        unsigned char* color);
BASE_API int TKEditLabel(sTKHandle* handle, sDEObject* view, int anchor, int x, int y);
// 1 committed, 2 committed and now empty, 0 nothing open, -1 bad handle.
BASE_API int TKEndEdit(sTKHandle* handle, bool commit);
BASE_API int TKInsertText(sTKHandle* handle, const DEWChar* text);
BASE_API int TKInsertHTML(sTKHandle* handle, const DEWChar* html);
BASE_API int TKInvalidateText(sTKHandle* handle);
BASE_API int TKPickTextElement(sTKHandle* handle, int x, int y, int* index, int* facet, int* internalID);
BASE_API int TKSetFont(sTKRenderDevice* device, const DEFontInfo* font, double scale);
BASE_API sTKRenderDevice* TKCreateBitmapDevice(int width, int height, unsigned char* background);
BASE_API int TKGetBitmap(sTKRenderDevice* device, int* width, int* height, const unsigned char** pixels,
                         unsigned char* tint);
BASE_API int TKDestroyDevice(sTKRenderDevice* device);
BASE_API int TKSetLabelText(sTKHandle* handle, const DEWChar* text);
BASE_API int TKGetLabelText(sTKHandle* handle, sDEOutStream* out);
BASE_API int TKSetDefaultFont(sTKHandle* handle, const DEFontInfo* font);
BASE_API int TKSetFacetAttribute(sTKHandle* handle, int index, const DEWChar* facet, const DEWChar* attribute,
                                 const DEWChar* value);
BASE_API int TKGetFacetAttribute(sTKHandle* handle, int index, const DEWChar* facet, const DEWChar* attribute,
                                 sDEOutStream* out);
BASE_API int TKModifyAnchorStyle(sTKHandle* handle, int qvid, int styleKind, unsigned value);

namespace de {

// The text handle an object answers to get_text_handle; null when it has none.
BASE_CPP_API sTKHandle* getTextHandle(sDEObject* object);

}  // namespace de

#endif

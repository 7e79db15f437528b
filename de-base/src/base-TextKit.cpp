// The text-kit facade: each TK function packs its arguments into the record
// of its message and sends it to the class text_interface. The facade keeps
// no state and checks nothing; the text kit answers every error.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DETextKit.h>

namespace {

// Turns plain function calls into class messages, so callers need no link to the code that does
// the text work. Each record lives on the caller's stack and its address passes through here,
// which means a receiver must not keep it once the call returns. Results come back either as the
// int answer, through pointers stored in the record, or in a record field read after the call. The
// records are filled by position, so each brace list has to follow the field order of its struct.
// The lookup of an object's handle at the end is different: it asks the object itself, not the
// class.
int send(int message, void* argument) {
    return DEProcessClassMessage(DE_ID_TEXT_INTERFACE, message, argument);
}

}  // namespace

BASE_API sTKHandle* TKCreateText(sDEObject* object) {
    // The handle field starts as null and is read only when the answer is exactly 1; with another
    // answer the caller gets null, even if the field was filled.
    DETkCreateTextInfo info{nullptr, object};
    return send(DE_ID_TK_CREATE_TEXT, &info) == 1 ? info.handle : nullptr;
}

BASE_API int TKDestroyText(sTKHandle* handle) {
    // The handle itself is the argument here, with no record around it. TKInvalidateText and
    // TKDestroyDevice do the same, so a receiver must cast the argument according to the message.
    return send(DE_ID_TK_DESTROY_TEXT, handle);
}

BASE_API int TKTextParse(sTKHandle* handle, const DEWChar* markup) {
    // Only the pointer is stored, so the markup must stay valid until the call returns.
    DETkParseTextInfo info{handle, markup};
    return send(DE_ID_TK_PARSE_TEXT, &info);
}

BASE_API int TKTextSerialize(sTKHandle* handle, sDEOutStream* out) {
    DETkSerializeTextInfo info{handle, out};
    return send(DE_ID_TK_SERIALIZE_TEXT, &info);
}

BASE_API int TKGetTextBoundingRect(sTKHandle* handle, sTKRenderDevice* device, int* width, int* height) {
    // The two pointers are passed on unread and unwritten. A caller that looks at width and height
    // after a failing answer should have set them beforehand.
    DETkGetTextBoundingRectInfo info{handle, device, width, height};
    return send(DE_ID_TK_GET_TEXT_BOUNDING_RECT, &info);
}

BASE_API int TKRenderText(sTKHandle* handle, sTKRenderDevice* device, int x, int y, int clipX, int clipY,
                          int clipWidth, int clipHeight, bool showCursor) {
    // Six ints stand side by side, so two swapped by mistake would still compile.
    DETkRenderTextInfo info{handle, device, x, y, clipX, clipY, clipWidth, clipHeight, showCursor};
    return send(DE_ID_TK_RENDER_TEXT, &info);
}

BASE_API int TKEditText(sTKHandle* handle, sDEObject* view, int qvid, const DEFontInfo* font,
                        unsigned char* color) {
    DETkEditTextInfo info{handle, view, qvid, font, color};
    return send(DE_ID_TK_EDIT_TEXT, &info);
}

BASE_API int TKEditLabel(sTKHandle* handle, sDEObject* view, int anchor, int x, int y) {
    DETkEditLabelInfo info{handle, view, anchor, x, y};
    return send(DE_ID_TK_EDIT_LABEL, &info);
}

BASE_API int TKEndEdit(sTKHandle* handle, bool commit) {
    DETkEndEditInfo info{handle, commit};
    return send(DE_ID_TK_END_EDIT, &info);
}

BASE_API int TKInsertText(sTKHandle* handle, const DEWChar* text) {
    DETkInsertTextInfo info{handle, text};
    return send(DE_ID_TK_INSERT_TEXT, &info);
}

BASE_API int TKInsertHTML(sTKHandle* handle, const DEWChar* html) {
    DETkInsertHtmlInfo info{handle, html};
    return send(DE_ID_TK_INSERT_HTML, &info);
}

BASE_API int TKInvalidateText(sTKHandle* handle) {
    return send(DE_ID_TK_INVALIDATE_TEXT, handle);
}

BASE_API int TKPickTextElement(sTKHandle* handle, int x, int y, int* index, int* facet, int* internalID) {
    // The three result pointers have the same type, so their order is not checked by the compiler
    // either.
    DETkPickTextElementInfo info{handle, x, y, index, facet, internalID};
    return send(DE_ID_TK_PICK_TEXT_ELEMENT, &info);
}

BASE_API int TKSetFont(sTKRenderDevice* device, const DEFontInfo* font, double scale) {
    DETkSetFontInfo info{device, font, scale};
    return send(DE_ID_TK_SET_FONT, &info);
}

BASE_API sTKRenderDevice* TKCreateBitmapDevice(int width, int height, unsigned char* background) {
    // The device field comes last and starts as null. Unlike in TKCreateText, any positive answer
    // counts as success.
    DETkCreateBitmapDeviceInfo info{width, height, background, nullptr};
    return send(DE_ID_TK_CREATE_BITMAP_DEVICE, &info) > 0 ? info.device : nullptr;
}

BASE_API int TKGetBitmap(sTKRenderDevice* device, int* width, int* height, const unsigned char** pixels,
                         unsigned char* tint) {
    // pixels points to a pointer, so what comes back is an address; no pixels are copied here.
    DETkGetBitmapInfo info{device, width, height, pixels, tint};
    return send(DE_ID_TK_GET_BITMAP, &info);
}

BASE_API int TKDestroyDevice(sTKRenderDevice* device) {
    return send(DE_ID_TK_DESTROY_DEVICE, device);
}

BASE_API int TKSetLabelText(sTKHandle* handle, const DEWChar* text) {
    DETkSetLabelTextInfo info{handle, text};
    return send(DE_ID_TK_SET_LABEL_TEXT, &info);
}

BASE_API int TKGetLabelText(sTKHandle* handle, sDEOutStream* out) {
    DETkGetLabelTextInfo info{handle, out};
    return send(DE_ID_TK_GET_LABEL_TEXT, &info);
}

BASE_API int TKSetDefaultFont(sTKHandle* handle, const DEFontInfo* font) {
    DETkSetDefaultFontInfo info{handle, font};
    return send(DE_ID_TK_SET_DEFAULT_FONT, &info);
}

BASE_API int TKSetFacetAttribute(sTKHandle* handle, int index, const DEWChar* facet, const DEWChar* attribute,
                                 const DEWChar* value) {
    DETkSetFacetAttributeInfo info{handle, index, facet, attribute, value};
    return send(DE_ID_TK_SET_FACET_ATTRIBUTE, &info);
}

BASE_API int TKGetFacetAttribute(sTKHandle* handle, int index, const DEWChar* facet, const DEWChar* attribute,
                                 sDEOutStream* out) {
    // The attribute's text arrives through out, while the returned int is only the answer to the
    // message.
    DETkGetFacetAttributeInfo info{handle, index, facet, attribute, out};
    return send(DE_ID_TK_GET_FACET_ATTRIBUTE, &info);
}

BASE_API int TKModifyAnchorStyle(sTKHandle* handle, int qvid, int styleKind, unsigned value) {
    DETkModifyAnchorStyleInfo info{handle, qvid, styleKind, value};
    return send(DE_ID_TK_MODIFY_ANCHOR_STYLE, &info);
}

namespace de {

sTKHandle* getTextHandle(sDEObject* object) {
    // The address of the local is the message argument, and what is written there counts only with
    // an answer of exactly 1.
    sTKHandle* handle = nullptr;
    return DEProcessMessage(object, DE_ID_GET_TEXT_HANDLE, &handle) == 1 ? handle : nullptr;
}

}  // namespace de

// The text view pass: the view's rich text laid out by the text kit into a
// bitmap of the view's visible part and copied into the framebuffer; a pick
// pass asks the text kit which anchored object lies under the pointer.
#include <GL/gl.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <algorithm>
#include <cmath>

#include "DEGraphicDeviceToGL.h"
#include "RenderPasses.h"

namespace de {

namespace {

bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"RenderTView.cpp", line, text) != 0;
}

// Truncation toward zero, kept inside a range where sums of a few such
// values still fit an int (a non-finite value counts as 0).
int truncated(double value) {
    constexpr double kLimit = 1e9;
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::max(-kLimit, std::min(kLimit, value)));
}

// A text-kit render device, destroyed with its owner.
class TextDevice {
public:
    TextDevice(int width, int height, unsigned char* background)
        : device_(TKCreateBitmapDevice(width, height, background)) {}
    ~TextDevice() {
        if (device_ != nullptr) TKDestroyDevice(device_);
    }
    TextDevice(const TextDevice&) = delete;
    TextDevice& operator=(const TextDevice&) = delete;

    sTKRenderDevice* get() const { return device_; }

private:
    sTKRenderDevice* device_;
};

// The current viewport and projection, and the view's size in its units.
struct ViewMapping {
    GLint viewport[4];  // x, y, width, height
    GLdouble m[16];     // projection, OpenGL order
    double width;       // W
    double height;      // H

    double vw() const { return viewport[2]; }
    double vh() const { return viewport[3]; }
    // Pixels per view unit.
    double k() const { return vw() * m[0] / 2; }
    // The view's top-left corner in viewport pixels, y downwards.
    int left() const { return truncated(vw() * (m[0] * (-width / 2) + m[12]) / 2 + vw() / 2); }
    int top() const { return truncated(vh() / 2 - vh() * (m[5] * height / 2 + m[13]) / 2); }
};

ViewMapping readMapping(const DEViewInfo& view) {
    ViewMapping mapping{};
    glGetIntegerv(GL_VIEWPORT, mapping.viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, mapping.m);
    mapping.width = view.values.width;
    mapping.height = view.values.height;
    return mapping;
}

// The object the anchor under the pointer designates: an element of the
// text's objects, else a member of the view's owner with that id.
sDEObject* designatedObject(sDEObject* view, sDEObject* text, int index) {
    if (index >= 0 && index < DEGetAttributeSize(text, DE_ID_IN_OBJECTS)) {
        if (sDEObject* object = DEGetAttributeElement(text, DE_ID_IN_OBJECTS, index)) return object;
    }
    sDEObject* owner = DEGetOwner(view);
    return owner != nullptr ? DEGetMemberByID(owner, index) : nullptr;
}

bool pickText(sDEObject* view, sDEObject* text, sTKHandle* handle, const ViewMapping& v, DEPickList* picks) {
    picks->count = 0;
    const int px = truncated(-(v.m[0] * (-v.width / 2) + v.m[12]) * v.vw() / 2);
    const int py = truncated((v.m[5] * v.height / 2 + v.m[13]) * v.vh() / 2);
    int index = -1;
    int facet = 0;
    int internalID = 0;
    if (TKPickTextElement(handle, px, py, &index, &facet, &internalID) != 1) return true;
    sDEObject* object = designatedObject(view, text, index);
    if (object == nullptr || picks->items == nullptr || picks->capacity < 1) return true;
    picks->items[0] = DEPickInfo{};
    picks->items[0].kind = 28;
    picks->items[0].depth = 0;
    picks->items[0].object = object;
    picks->count = 1;
    return true;
}

// The raster position at the viewport's centre.
void rasterAtViewportCentre() {
    pushIdentityMatrices();
    glRasterPos3d(0, 0, 0);
    popMatrices();
}

// The bitmap's rows (bottom row first) along the viewport's top-left corner.
void copyBitmap(const ViewMapping& v, int bottom, int width, int height, const unsigned char* pixels) {
    glBitmap(0, 0, 0, 0, static_cast<GLfloat>(-v.vw() / 2), static_cast<GLfloat>(v.vh() / 2 - bottom), nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

bool drawText(const DETViewInfo& info, sTKHandle* handle, const ViewMapping& v, const DEGlrenderViewInfo* rv) {
    unsigned char background[4];
    std::copy(info.view.attrValues.background_color, info.view.attrValues.background_color + 4, background);
    glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f, background[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if ((rv->flags & DE_RENDER_TEXTS_ONLY) != 0) return true;

    // The text's height at the view's width, no taller than the view.
    TextDevice measure(32, 32, nullptr);
    if (measure.get() == nullptr) return false;
    TKSetFont(measure.get(), &info.font, rv->scale);
    int w = truncated(v.k() * v.width);
    int h = 0;
    if (TKGetTextBoundingRect(handle, measure.get(), &w, &h) != 1) return false;
    h = std::min(h, truncated(v.k() * v.height));
    w = truncated(v.k() * v.width);

    rasterAtViewportCentre();
    const int left = v.left();
    const int top = v.top();
    const int right = std::min(left + w, v.viewport[2]);
    const int bottom = std::min(top + h, v.viewport[3]);
    if (right <= 0 || bottom <= 0) return true;

    TextDevice bitmap(right, bottom, background);
    if (bitmap.get() == nullptr) return false;
    TKSetFont(bitmap.get(), &info.font, rv->scale);
    TKRenderText(handle, bitmap.get(), left, top, left, top, w, h, false);
    int bw = 0;
    int bh = 0;
    const unsigned char* pixels = nullptr;
    // A bitmap of another size than asked for is not copied: its rows would
    // land elsewhere, or past the viewport.
    if (TKGetBitmap(bitmap.get(), &bw, &bh, &pixels, nullptr) == 1 && pixels != nullptr && bw == right &&
        bh == bottom)
        copyBitmap(v, bottom, bw, bh, pixels);
    return true;
}

}  // namespace

bool renderTView(sDEObject* view, const DEGlrenderViewInfo* rv) {
    if (fails(rv != nullptr && view != nullptr, __LINE__, u"rv != 0 && view != 0")) return false;
    DETViewInfo info{};
    const int status = DEProcessMessage(view, DE_ID_GET_TVIEW_INFO, &info);
    if (fails(status >= 0, __LINE__, u"status >= 0") || status == 0 || info.inText == nullptr) return false;
    sTKHandle* handle = nullptr;
    if (DEProcessMessage(info.inText, DE_ID_GET_TEXT_HANDLE, &handle) != 1 || handle == nullptr) return false;

    const ViewMapping mapping = readMapping(info.view);
    if (rv->picks != nullptr) return pickText(view, info.inText, handle, mapping, rv->picks);
    return drawText(info, handle, mapping, rv);
}

}  // namespace de

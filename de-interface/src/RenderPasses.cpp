// The workspace walk: pages painted with their paper and grid, views given
// their viewport and glrender_view, size handles filled, frames drawn; and
// the per-object step the view passes run over their objects.
#include "RenderPasses.h"

#include <GL/gl.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEGraphicDevice.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DEGraphicDeviceToGL.h"
#include "InterfaceSupport.h"
#include "SharedGLData.h"

namespace de {

namespace {

// The state bits the per-object step looks at, and those a number passes
// on to its label.
constexpr unsigned kRenderedStateBits = DE_STATE_SELECTED | DE_STATE_HIGHLIGHTED | DE_STATE_GRAYED |
                                        DE_STATE_CONST_INPUT | DE_STATE_LOCKED | DE_STATE_NO_DISPLAY |
                                        DE_STATE_NO_PICKING;
constexpr unsigned kLabelTargetStateBits =
    DE_STATE_SELECTED | DE_STATE_HIGHLIGHTED | DE_STATE_GRAYED | DE_STATE_CONST_INPUT | DE_STATE_LOCKED;

bool isA(sDEObject* object, int classId) {
    return object != nullptr && DEIsA(object, classId) > 0;
}

bool hasState(sDEObject* object, unsigned bit) {
    return DECheckObjectStateBits(object, bit, bit) > 0;
}

void renderObjectEnumerated(void* user, void* item) {
    renderObjectCallback(static_cast<DERenderVisitor*>(user), static_cast<sDEObject*>(item));
}

unsigned objectStateBits(sDEObject* object) {
    const int bits = DEGetObjectStateBits(object, kRenderedStateBits);
    return bits > 0 ? static_cast<unsigned>(bits) : 0u;
}

}  // namespace

unsigned renderedStateBits(sDEObject* object, unsigned ignored) {
    unsigned bits = objectStateBits(object);
    if (isA(object, DE_ID_GLABEL)) {
        sDEObject* target = getLabelTarget(object);
        if (isA(target, DE_ID_REAL)) bits |= objectStateBits(target) & kLabelTargetStateBits;
    }
    return bits & ~ignored;
}

namespace {

bool isVisibleLayer(const DEGraphicDevice& device, int layer) {
    for (int i = 0; i < device.nblayers; ++i)
        if (device.visibleLayers[i] == layer) return true;
    return false;
}

// A window rectangle, y downwards.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What the walk knows of one node while drawing it.
struct NodeDraw {
    const DEGlrenderDocumentWorkspaceInfo* info;
    DEBoxHierarchy* node;
    PixelRect box;      // absolute position and size
    PixelRect visible;  // the part inside the clip rectangle
    bool picking;
    int glRow(int y, int height) const { return info->windowHeight - y - height; }
};

PixelRect visiblePart(const PixelRect& box, const DEGlrenderDocumentWorkspaceInfo& info) {
    PixelRect part;
    part.x = std::max(box.x, info.clipX);
    part.width = std::min(box.x + box.width, info.clipX + info.clipWidth) - part.x;
    part.y = std::max(box.y, info.clipY);
    part.height = std::min(box.y + box.height, info.clipY + info.clipHeight) - part.y;
    return part;
}

// The smallest rectangle holding both; an empty one holds nothing.
PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// The viewport on the visible part and a projection whose unit square,
// centred on the origin, covers the whole box.
void mapBox(const NodeDraw& n) {
    const PixelRect& c = n.visible;
    const PixelRect& b = n.box;
    glViewport(c.x, n.glRow(c.y, c.height), c.width, c.height);
    const double vx = c.x + n.info->shiftX;
    const double vy = n.info->windowHeight + n.info->shiftY - c.y - c.height;
    const double gy = n.glRow(b.y, b.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMapUnitSquareToRect(vx, vy, c.width, c.height, b.x, gy, b.width, b.height);
}

bool usableSize(double width, double height) {
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

// Indices k of the grid lines k / 2 in [0, size] that fall in the page
// range [from, to], widened by that range on each side: OpenGL keeps its
// matrices in single precision, so on a huge page a line may land a little
// away from where the double mapping puts it.
void gridRange(double size, double from, double to, double& first, double& last) {
    const double span = to - from;
    first = std::max(0.0, std::floor(2 * (from - span)) - 1);
    last = std::min(std::floor(2 * size), std::ceil(2 * (to + span)) + 1);
}

// Grid lines every half unit, only across the visible part of the page:
// a huge page costs no more than the pixels shown. Where lines lie closer
// than a pixel every pixel column (row) is covered, so one line per column
// (row) draws the same picture.
void drawPageGrid(const NodeDraw& n, double width, double height) {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1.0f);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glShadeModel(GL_FLAT);

    const PixelRect& b = n.box;
    const PixelRect& c = n.visible;
    const double unitsPerPixelX = width / b.width;
    const double unitsPerPixelY = height / b.height;
    glColor3ub(204, 204, 224);
    glBegin(GL_LINES);
    // Vertical lines at x = k / 2.
    double first = 0, last = -1;
    gridRange(width, (c.x - b.x) * unitsPerPixelX, (c.x + c.width - b.x) * unitsPerPixelX, first, last);
    if (last - first + 1 <= 3.0 * c.width + 8) {
        for (double k = first; k <= last; ++k) {
            glVertex2d(k / 2, 0.0);
            glVertex2d(k / 2, -height);
        }
    } else {
        const double lastLine = std::floor(2 * width) / 2;
        for (int p = c.x; p < c.x + c.width; ++p) {
            const double x = std::min((p + 0.5 - b.x) * unitsPerPixelX, lastLine);
            glVertex2d(x, 0.0);
            glVertex2d(x, -height);
        }
    }
    // Horizontal lines at y = -k / 2.
    gridRange(height, (c.y - b.y) * unitsPerPixelY, (c.y + c.height - b.y) * unitsPerPixelY, first, last);
    if (last - first + 1 <= 3.0 * c.height + 8) {
        for (double k = first; k <= last; ++k) {
            glVertex2d(0.0, -k / 2);
            glVertex2d(width, -k / 2);
        }
    } else {
        const double lastLine = std::floor(2 * height) / 2;
        for (int p = c.y; p < c.y + c.height; ++p) {
            const double y = std::min((p + 0.5 - b.y) * unitsPerPixelY, lastLine);
            glVertex2d(0.0, -y);
            glVertex2d(width, -y);
        }
    }
    glEnd();
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
}

// Paper and grid. False when the page gives no information; the page is
// then left unpainted (a zero size maps nothing).
bool drawPage(const NodeDraw& n, sDEObject* page) {
    mapBox(n);
    DEPageInfo info{};
    const bool ok = DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &info) >= 0;
    if (!ok || !usableSize(info.width, info.height)) {
        glMatrixMode(GL_MODELVIEW);
        return ok;
    }
    glScaled(1.0 / info.width, 1.0 / info.height, 1.0);
    glTranslated(-info.width / 2, info.height / 2, 0.0);
    glMatrixMode(GL_MODELVIEW);
    if ((n.info->flags & DE_RENDER_WHITE_PAPER) != 0)
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    else
        glClearColor(1.0f, 1.0f, 0.96f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if ((n.info->flags & DE_RENDER_NO_GRID) == 0) drawPageGrid(n, info.width, info.height);
    return true;
}

// The view's contents through glrender_view, in view units. False when the
// view gives no information or fails to draw.
bool drawView(const NodeDraw& n, sDEObject* view) {
    mapBox(n);
    DEViewInfo info{};
    const bool ok = DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &info) >= 0;
    const bool drawn = !n.picking || !hasState(view, DE_STATE_SELECTED);
    if (!ok || !drawn || !usableSize(info.values.width, info.values.height)) {
        glMatrixMode(GL_MODELVIEW);
        return ok;
    }
    glScaled(1.0 / info.values.width, 1.0 / info.values.height, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    DEGlrenderViewInfo rv{n.node, n.info->scale, n.info->picks, n.info->flags};
    const int answer = DEProcessMessage(view, DE_ID_GLRENDER_VIEW, &rv);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return answer >= 0;
}

// A size handle is filled in the inverse of its view's background, or black
// where that inverse would be lost on a middle grey.
void drawSizeHandle(sDEObject* handle) {
    unsigned char rgba[4] = {0, 0, 0, 255};
    sDEObject* owner = DEGetOwner(handle);
    DEViewInfo info{};
    if (isA(owner, DE_ID_VIEW) && DEProcessMessage(owner, DE_ID_GET_VIEW_INFO, &info) == 1) {
        const unsigned char* background = info.attrValues.background_color;
        const int distance = std::abs(255 - 2 * background[0]) + std::abs(255 - 2 * background[1]) +
                             std::abs(255 - 2 * background[2]);
        for (int i = 0; i < 3; ++i)
            rgba[i] = distance <= 60 ? 0 : static_cast<unsigned char>(255 - background[i]);
        rgba[3] = background[3];
    }
    glClearColor(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

enum class FrameKind { None, Page, View };

// A one-pixel outline of the window pixels from (left, bottom) to (right,
// top), OpenGL rows, edges included. Filled strips cover the same pixels
// whatever the viewport and projection around them, where the ends of lines
// through pixel centres may fall either way: a picture printed in tiles
// equals one drawn whole.
void outlinePixels(int left, int bottom, int right, int top) {
    glRecti(left, top, right + 1, top + 1);
    glRecti(left, bottom, right + 1, bottom + 1);
    glRecti(left, bottom, left + 1, top + 1);
    glRecti(right, bottom, right + 1, top + 1);
}

// The frame around the outermost pixels of the node, the page's shadow, and
// the active view's second frame one pixel further out.
void drawFrame(const NodeDraw& n, FrameKind kind, const unsigned char colour[3], bool activeView) {
    const PixelRect& c = n.visible;
    const int H = n.info->windowHeight;
    glViewport(c.x - 3, H - c.height - c.y - 3, c.width + 6, c.height + 6);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(c.x - 3, c.x + c.width + 3, H - c.y - c.height - 3, H - c.y + 3, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glShadeModel(GL_FLAT);
    glLineWidth(1.0f);

    const int x = n.box.x;
    const int y = n.box.y;
    const int w = n.box.width;
    const int h = n.box.height;
    glColor3ub(colour[0], colour[1], colour[2]);
    outlinePixels(x, H - y - h, x + w - 1, H - y - 1);
    if (kind == FrameKind::Page) {
        // Lines through pixel centres.
        glPushMatrix();
        glTranslated(0.5, 0.5, 0.0);
        glLineWidth(3.0f);
        glBegin(GL_LINES);
        glVertex2i(x + w, H - y - 3);
        glVertex2i(x + w, H - y - h - 3);
        glVertex2i(x + w, H - y - h - 1);
        glVertex2i(x + 3, H - y - h - 1);
        glEnd();
        glLineWidth(1.0f);
        glPopMatrix();
    }
    if (kind == FrameKind::View && activeView && (n.info->flags & DE_RENDER_NO_ACTIVE_FRAME) == 0)
        outlinePixels(x - 1, H - y - h - 1, x + w, H - y);
}

// One node (not its children or siblings); false when a page or view failed.
// *descend is cleared when the node's subtree is not to be walked.
bool renderNode(const DEGlrenderDocumentWorkspaceInfo& info, DEBoxHierarchy* node, bool* descend) {
    NodeDraw n{&info,
               node,
               {node->x + info.originX, node->y + info.originY, node->width, node->height},
               {},
               info.picks != nullptr};
    n.visible = visiblePart(n.box, info);
    if (n.visible.width <= 0 || n.visible.height <= 0) return true;
    sDEObject* object = node->object;
    // A box hidden from picking is passed over with its contents; the boxes
    // after it are still picked.
    if (n.picking && hasState(object, DE_STATE_NO_PICKING)) {
        *descend = false;
        return true;
    }
    glScissor(n.visible.x, n.glRow(n.visible.y, n.visible.height), n.visible.width, n.visible.height);
    glEnable(GL_SCISSOR_TEST);

    bool result = true;
    FrameKind frame = FrameKind::None;
    unsigned char colour[3] = {0, 0, 0};
    bool activeView = false;
    if (isA(object, DE_ID_PAGE)) {
        if (!n.picking) {
            result = drawPage(n, object);
            if ((info.flags & DE_RENDER_NO_ACTIVE_FRAME) == 0) frame = FrameKind::Page;
        }
    } else if (isA(object, DE_ID_VIEW)) {
        result = drawView(n, object);
        if (!n.picking) {
            frame = FrameKind::View;
            if (hasState(object, DE_STATE_HIGHLIGHTED) && (info.flags & DE_RENDER_NO_HIGHLIGHT) == 0)
                colour[0] = colour[1] = colour[2] = 128;
            sDEObject* owner = DEGetOwner(object);
            activeView = owner != nullptr && DEGetAttributeElement(owner, DE_ID_ACTIVE_VIEW, 0) == object;
        }
    } else if (isA(object, DE_ID_SIZE_HANDLE)) {
        drawSizeHandle(object);
    }
    if (frame != FrameKind::None &&
        ((info.flags & DE_RENDER_NO_FRAMES) == 0 || hasState(object, DE_STATE_NO_SERIALIZE))) {
        // Frames reach three pixels out of their box, never out of the clip
        // rectangle.
        glScissor(info.clipX, info.windowHeight - info.clipY - info.clipHeight, info.clipWidth, info.clipHeight);
        glEnable(GL_SCISSOR_TEST);
        drawFrame(n, frame, colour, activeView);
    }
    glDisable(GL_SCISSOR_TEST);
    return result;
}

// The animated objects of the 3D views under info->box, measured with the
// viewports and projections the drawing walk gives them.
void measureBoxes(const DEGlrenderDocumentWorkspaceInfo& info, PixelRect& measured) {
    for (DEBoxHierarchy* node = info.box; node != nullptr; node = node->next) {
        NodeDraw n{&info, node, {node->x + info.originX, node->y + info.originY, node->width, node->height}, {}, false};
        n.visible = visiblePart(n.box, info);
        if (n.visible.width <= 0 || n.visible.height <= 0) continue;
        if (isA(node->object, DE_ID_GVIEW3)) {
            mapBox(n);
            DEViewInfo view{};
            if (DEProcessMessage(node->object, DE_ID_GET_VIEW_INFO, &view) >= 0 &&
                usableSize(view.values.width, view.values.height)) {
                glScaled(1.0 / view.values.width, 1.0 / view.values.height, 1.0);
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                GLDeviceBounds bounds;
                DEGlrenderViewInfo rv{node, info.scale, nullptr, info.flags};
                measureGView3(node->object, &rv, bounds);
                glMatrixMode(GL_MODELVIEW);
                glPopMatrix();
                if (!bounds.empty()) {
                    // OpenGL rows back to window rows, inside the view's part.
                    PixelRect part{bounds.left, info.windowHeight - bounds.top - 1, bounds.right - bounds.left + 1,
                                   bounds.top - bounds.bottom + 1};
                    DEGlrenderDocumentWorkspaceInfo inside = info;
                    inside.clipX = n.visible.x;
                    inside.clipY = n.visible.y;
                    inside.clipWidth = n.visible.width;
                    inside.clipHeight = n.visible.height;
                    part = visiblePart(part, inside);
                    if (part.width > 0 && part.height > 0) measured = unite(measured, part);
                }
            }
            glMatrixMode(GL_MODELVIEW);
        }
        if (node->children != nullptr) {
            DEGlrenderDocumentWorkspaceInfo inner = info;
            inner.box = node->children;
            inner.originX += node->x;
            inner.originY += node->y;
            measureBoxes(inner, measured);
        }
    }
}

}  // namespace

void measureAnimatedWorkspace(DEGlrenderDocumentWorkspaceInfo* info) {
    if (info == nullptr) return;
    PixelRect measured;
    DEGlrenderDocumentWorkspaceInfo walk = *info;
    walk.picks = nullptr;
    measureBoxes(walk, measured);
    info->clipX = measured.x;
    info->clipY = measured.y;
    info->clipWidth = measured.width;
    info->clipHeight = measured.height;
}

void initRenderVisitor(DERenderVisitor* visitor, int messageId, DEGraphicDevice* device, bool picking) {
    if (visitor == nullptr) return;
    visitor->callback = &renderObjectEnumerated;
    visitor->user = visitor;
    visitor->messageId = messageId;
    visitor->mDevice = device;
    visitor->picking = picking;
    visitor->pickedObjects.clear();
    visitor->styleModifier = 0;
    visitor->ignoredStateBits = 0;
}

void renderObjectCallback(DERenderVisitor* visitor, sDEObject* object) {
    if (visitor == nullptr || object == nullptr || visitor->mDevice == nullptr) return;
    DEGraphicDevice& device = *visitor->mDevice;

    sDEObject* owner = DEGetOwner(object);
    if (owner != nullptr &&
        DEProcessMessage(owner, DE_ID_REPLAY_CONSTRUCTION_RENDERING_OBJECT_FILTER, object) == 0)
        return;

    const unsigned bits = renderedStateBits(object, visitor->ignoredStateBits);
    if ((bits & DE_STATE_NO_DISPLAY) != 0 && (visitor->picking || (bits & DE_STATE_HIGHLIGHTED) == 0)) return;

    if (visitor->picking) {
        if ((bits & DE_STATE_NO_PICKING) != 0) return;
        visitor->pickedObjects.push_back(object);
        glLoadName(static_cast<GLuint>(visitor->pickedObjects.size() - 1));
    }

    const bool grayed = (bits & DE_STATE_GRAYED) != 0;
    device.stateBits = bits & ~DE_STATE_GRAYED;
    device.graphicAttributes = DEGraphicAttributesValuesInfo{};
    device.graphicAttributes.styleModifier =
        visitor->styleModifier != 0 ? visitor->styleModifier : (grayed ? 1 : 0);
    DEProcessMessage(object, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &device.graphicAttributes);

    if (visitor->styleModifier == 2 && (bits & DE_STATE_HIGHLIGHTED) == 0 &&
        (device.graphicAttributes.gstate & DE_GSTATE_NO_HIDDEN) != 0)
        return;

    if (DEFailsHere(device.nblayers > 0 && device.visibleLayers != nullptr, u"RenderPasses.cpp", __LINE__,
                    u"out->mDevice->nblayers>0"))
        return;
    int& layer = device.graphicAttributes.layers;
    if ((bits & DE_STATE_CONST_INPUT) != 0 || layer == 0) layer = device.visibleLayers[0];
    if (!isVisibleLayer(device, layer)) return;

    if ((bits & DE_STATE_LOCKED) != 0 && device.padlockBitmap == nullptr)
        device.padlockBitmap = memberNamed(DEGetTopOwner(object), u"padlock_bitmap");

    const bool stippled = (layer & 1) == 0;
    if (stippled) glEnable(GL_POLYGON_STIPPLE);
    sDEObject* drawn =
        isA(object, DE_ID_REF) ? DELookupAttributeElement(object, DE_ID_TARGET, 0, 0, 0) : object;
    if (drawn != nullptr) DEProcessMessage(drawn, visitor->messageId, &device);
    glDisable(GL_POLYGON_STIPPLE);
}

bool renderWorkspaceBox(const DEGlrenderDocumentWorkspaceInfo* info) {
    if (info == nullptr) return false;
    bool result = true;
    // Siblings in a loop, children by recursion: the depth is the tree's.
    for (DEBoxHierarchy* node = info->box; node != nullptr; node = node->next) {
        bool descend = true;
        result = renderNode(*info, node, &descend) && result;
        if (descend && node->children != nullptr) {
            DEGlrenderDocumentWorkspaceInfo inner = *info;
            inner.box = node->children;
            inner.originX += node->x;
            inner.originY += node->y;
            result = renderWorkspaceBox(&inner) && result;
        }
    }
    return result;
}

}  // namespace de

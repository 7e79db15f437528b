// The 3D view pass: the document's graphic objects in render order, drawn in
// three depth passes (surfaces, hidden parts, visible lines and points) with
// two lights and fog, or named in selection mode for a pick pass.
#include <GL/gl.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DELights.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "DEGraphicDeviceToGL.h"
#include "InterfaceSupport.h"
#include "Picking.h"
#include "RenderPasses.h"

namespace de {

namespace {

bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"RenderGView3.cpp", line, text) != 0;
}

struct Collector {
    sDEObject* view;
    std::vector<sDEObject*>* objects;
};

// Keeps what a 3D view draws: displayed (or highlighted) graphic objects
// that are not styles, and labels meant for this view or for every view.
void collectRenderableObjectCallback(void* user, void* item) {
    auto* collector = static_cast<Collector*>(user);
    auto* object = static_cast<sDEObject*>(item);
    if (object == nullptr) return;
    const unsigned shown = DE_STATE_NO_DISPLAY | DE_STATE_HIGHLIGHTED;
    if (static_cast<unsigned>(DEGetObjectStateBits(object, shown)) == DE_STATE_NO_DISPLAY) return;
    if (DEIsA(object, DE_ID_GOBJECT) <= 0 || DEIsA(object, DE_ID_GSTYLE) > 0) return;
    if (DEGetClass(object) == DE_ID_GLABEL) {
        sDEObject* relation = DEGetControllingRelation(object);
        sDEObject* inView = relation != nullptr ? DEGetAttributeElement(relation, DE_ID_IN_VIEW, 0) : nullptr;
        if (inView != nullptr && inView != collector->view) return;
    }
    collector->objects->push_back(object);
}

// Ids of 0 first, then ascending ids; equal ids by descending handle.
bool drawnBefore(sDEObject* a, sDEObject* b) {
    const int ida = DEGetID(a);
    const int idb = DEGetID(b);
    if ((ida != 0) != (idb != 0)) return ida == 0;
    if (ida != idb) return ida < idb;
    return std::greater<sDEObject*>()(a, b);
}

// A 50 % checkerboard of 2-pixel cells.
void loadStipplePattern() {
    GLubyte pattern[128];
    for (int row = 0; row < 32; ++row) std::memset(pattern + 4 * row, row % 2 == 0 ? 0xCC : 0x33, 4);
    glPolygonStipple(pattern);
    glDisable(GL_POLYGON_STIPPLE);
}

// The named light's values, else the built-in ones.
void setLight(GLenum light, sDEObject* view, const DEWChar* name, const DELightValueInfo& builtIn) {
    DELightValueInfo value = builtIn;
    sDEObject* member = memberNamed(view, name);
    if (member != nullptr && DEIsA(member, DE_ID_LIGHT) > 0) {
        DELightValueInfo read{};
        if (DEProcessMessage(member, DE_ID_GET_LIGHT_VALUE, &read) == 1) value = read;
    }
    glLightfv(light, GL_POSITION, value.position);
    glLightfv(light, GL_AMBIENT, value.ambient);
    glLightfv(light, GL_DIFFUSE, value.diffuse);
    glLightfv(light, GL_SPECULAR, value.specular);
    glEnable(light);
}

// The figure's place before the eye: the view's projection, pushed back
// into the lens's depth range.
void multiplyFigureTransform(const DEGView3Info& info) {
    glTranslated(0, 0, -50);
    glMultMatrixd(info.projectionMatrix);
}

void setDrawingState(sDEObject* view, const DEGView3Info& info) {
    GLfloat background[4];
    for (int i = 0; i < 4; ++i) background[i] = info.view.attrValues.background_color[i] / 255.0f;
    glClearColor(background[0], background[1], background[2], background[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    loadStipplePattern();
    for (GLenum hint : {GL_PERSPECTIVE_CORRECTION_HINT, GL_POLYGON_SMOOTH_HINT, GL_LINE_SMOOTH_HINT,
                        GL_POINT_SMOOTH_HINT, GL_FOG_HINT})
        glHint(hint, GL_NICEST);

    const GLfloat modelAmbient[4] = {0.5f, 0.5f, 0.5f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);

    // The frontal light stays with the viewer; the main light turns with
    // the figure.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setLight(GL_LIGHT1, view, u"default_frontal_light",
             {{0, 0, 1, 0}, {0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.7f, 0.7f, 0.7f, 1}});
    multiplyFigureTransform(info);
    setLight(GL_LIGHT0, view, u"default_main_light",
             {{0, 0, 1, 0}, {0, 0, 0, 1}, {0.3f, 0.3f, 0.3f, 1}, {0.3f, 0.3f, 0.3f, 1}});

    const GLfloat specular[4] = {0.5f, 0.5f, 0.5f, 1};
    const GLfloat black[4] = {0, 0, 0, 1};
    const GLfloat yellow[4] = {1, 1, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 70);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_BACK, GL_AMBIENT_AND_DIFFUSE, yellow);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);

    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 50);
    glFogf(GL_FOG_END, 100);
    glFogf(GL_FOG_DENSITY, 0.015f);
    glFogfv(GL_FOG_COLOR, background);
    glEnable(GL_FOG);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_BLEND);
}

// State bits the pass does not show.
unsigned ignoredStateBits(sDEObject* view, const DEGlrenderViewInfo* rv) {
    unsigned bits = 0;
    if ((rv->flags & DE_RENDER_NO_HIGHLIGHT) != 0) bits |= DE_STATE_HIGHLIGHTED;
    DEViewValuesInfo values{};
    const bool showLocked = DEProcessMessage(view, DE_ID_GET_VIEW_VALUES, &values) >= 0 && values.show_locked;
    if ((rv->flags & DE_RENDER_NO_PADLOCKS) != 0 || !showLocked) bits |= DE_STATE_LOCKED;
    if ((rv->flags & DE_RENDER_NO_SELECTION) != 0) bits |= DE_STATE_SELECTED | DE_STATE_CONST_INPUT;
    return bits;
}

using ViewFootprints = std::unordered_map<const void*, Footprint>;

// The footprints a walk notes (noted) or draws by (kept); at most one.
struct FootprintUse {
    ViewFootprints* noted = nullptr;
    const ViewFootprints* kept = nullptr;
    GLint viewport[4] = {0, 0, 0, 0};

    // Whether the object may draw in the viewport: always when it is
    // animated or was not noted, else where its footprint reaches.
    bool mayDraw(sDEObject* object, unsigned ignoredStateBits) const {
        if (kept == nullptr) return true;
        if ((renderedStateBits(object, ignoredStateBits) & GL_DEVICE_ANIMATED_STATES) != 0) return true;
        const auto found = kept->find(object);
        return found == kept->end() || found->second.reaches(viewport);
    }
};

FootprintUse footprintUse(const DEGraphicDeviceToGL& device, sDEObject* view, int flags) {
    FootprintUse use;
    if (device.mSharedData == nullptr) return use;
    auto& views = device.mSharedData->footprints;
    if ((flags & DE_RENDER_NOTE_FOOTPRINTS) != 0) {
        use.noted = &views[view];
        use.noted->clear();
    } else if ((flags & DE_RENDER_KEPT_FOOTPRINTS) != 0) {
        const auto found = views.find(view);
        if (found != views.end()) use.kept = &found->second;
    }
    glGetIntegerv(GL_VIEWPORT, use.viewport);
    return use;
}

// One pass over the objects with the device's drawing flags and kernel
// primitive classes.
void drawPass(DEGraphicDeviceToGL& device, DERenderVisitor& visitor, const std::vector<sDEObject*>& order,
              unsigned flags, int primitiveClasses, int styleModifier, const FootprintUse& footprints) {
    device.mFlags = flags;
    device.mDevice.mkDevice.acceptedKinds = primitiveClasses;
    visitor.styleModifier = styleModifier;
    // A frame drawn over a kept one walks only for what it draws.
    if (footprints.kept != nullptr && (flags & GL_DEVICE_NOTHING_BEHIND) != 0) return;
    for (sDEObject* object : order) {
        if (!footprints.mayDraw(object, visitor.ignoredStateBits)) continue;
        device.mFootprint = footprints.noted != nullptr ? &(*footprints.noted)[object] : nullptr;
        renderObjectCallback(&visitor, object);
    }
    device.mFootprint = nullptr;
    glDeviceEndPattern(device);
}

}  // namespace

std::vector<sDEObject*> collectRenderableObjects(sDEObject* view) {
    std::vector<sDEObject*> objects;
    sDEObject* document = view != nullptr ? DEGetOwner(view) : nullptr;
    if (document == nullptr) return objects;
    Collector collector{view, &objects};
    DEObjectEnumerator enumerator{&collectRenderableObjectCallback, &collector};
    DEGetMembersMatchingClass(document, 0, &enumerator);
    std::sort(objects.begin(), objects.end(), &drawnBefore);
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    return objects;
}

namespace {

// The view's information, with its lens put on the projection.
bool beginGView3Pass(sDEObject* view, const DEGlrenderViewInfo* rv, DEGView3Info& info) {
    if (fails(rv != nullptr && view != nullptr, __LINE__, u"rv != 0 && view != 0")) return false;
    if (fails(DEGetOwner(view) != nullptr, __LINE__, u"doc != 0")) return false;
    std::memset(&info, 0, sizeof info);
    const int status = DEProcessMessage(view, DE_ID_GET_GVIEW3_INFO, &info);
    if (fails(status >= 0, __LINE__, u"status >= 0") || status == 0) return false;

    glMatrixMode(GL_PROJECTION);
    glMultMatrixd(info.lensMatrix);
    glTranslated(0, 0, 50);
    glMatrixMode(GL_MODELVIEW);
    return true;
}

}  // namespace

bool measureGView3(sDEObject* view, const DEGlrenderViewInfo* rv, GLDeviceBounds& bounds) {
    DEGView3Info info;
    if (!beginGView3Pass(view, rv, info)) return false;
    const std::vector<sDEObject*> order = collectRenderableObjects(view);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    multiplyFigureTransform(info);
    DEGraphicDeviceToGL device(info.clippingMatrix, info.surfaceClippingMatrix, info.view.attrValues.nLayers,
                               info.view.attrValues.layers, 0, rv->scale);
    if (fails(device.isValid(), __LINE__, u"adapter.isValid()")) return false;
    device.mBounds = &bounds;
    DERenderVisitor visitor;
    initRenderVisitor(&visitor, DE_ID_RENDER_GRAPHIC3, &device.mDevice, false);
    visitor.ignoredStateBits = ignoredStateBits(view, rv);
    for (sDEObject* object : order) {
        if (bounds.wholeViewport) break;
        if ((renderedStateBits(object, visitor.ignoredStateBits) & GL_DEVICE_ANIMATED_STATES) != 0)
            renderObjectCallback(&visitor, object);
    }
    glDeviceEndPattern(device);
    return true;
}

bool renderGView3(sDEObject* view, const DEGlrenderViewInfo* rv) {
    DEGView3Info info;
    if (!beginGView3Pass(view, rv, info)) return false;

    const std::vector<sDEObject*> order = collectRenderableObjects(view);
    if (rv->picks != nullptr) return pickGView3(view, &info, order, rv);

    setDrawingState(view, info);

    DEGraphicDeviceToGL device(info.clippingMatrix, info.surfaceClippingMatrix, info.view.attrValues.nLayers,
                               info.view.attrValues.layers, 0, rv->scale);
    if (fails(device.isValid(), __LINE__, u"adapter.isValid()")) {
        glDisable(GL_FOG);
        return false;
    }
    DERenderVisitor visitor;
    initRenderVisitor(&visitor, DE_ID_RENDER_GRAPHIC3, &device.mDevice, false);
    visitor.ignoredStateBits = ignoredStateBits(view, rv);
    const FootprintUse footprints = footprintUse(device, view, rv->flags);

    // Surfaces, pushed back so that lines on them win the depth test.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0, 1);
    device.mDrawnItems = 0;
    drawPass(device, visitor, order,
             GL_DEVICE_NO_POINTS | GL_DEVICE_NO_CURVES | GL_DEVICE_NO_LABELS | GL_DEVICE_NEARER_SHEETS, 4, 0,
             footprints);

    // Hidden parts: only what lies behind the surfaces drawn.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    // With no surface drawn the depth buffer is still clear and nothing
    // passes the test: the objects still see the pass, OpenGL gets nothing.
    const unsigned nothingBehind = device.mDrawnItems == 0 ? GL_DEVICE_NOTHING_BEHIND : 0;
    drawPass(device, visitor, order, GL_DEVICE_NO_SURFACES | GL_DEVICE_HIDDEN_PARTS | nothingBehind, 3, 2,
             footprints);

    // Visible points and lines.
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    drawPass(device, visitor, order, GL_DEVICE_NO_SURFACES, 3, 0, footprints);

    glDisable(GL_FOG);
    return true;
}

}  // namespace de

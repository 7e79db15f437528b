// The command callback of the OpenGL graphic device: primitives arrive as a
// begin, runs of vertices and an end; each completed primitive is drawn
// with the object's resolved style, colour and size.
#include "PrimitiveDrawing.h"

#include <GL/gl.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEBitmaps.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>
#include <ovxmk/MKGraphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "DEGraphicDeviceToGL.h"
#include "Picking.h"
#include "SharedGLData.h"
#include "SurfaceDrawing.h"
#include "TubeDrawing.h"
#include "Vector3.h"

namespace de {

namespace {

enum AttributeClass { POINT_CLASS = 0, CURVE_CLASS = 1, SURFACE_CLASS = 2 };

// The style, colour and size of the primitive being drawn.
struct ResolvedLook {
    int style = 0;
    unsigned char colour[4] = {0, 0, 0, 255};
    double size = 0.01;
    int pattern = -1;
};

// Divides by the fourth coordinate; false (point unchanged) at infinity.
bool dehomogenise(double p[4]) {
    if (zeroAtBits(p[3], 40) || !std::isfinite(p[3])) return false;
    for (int i = 0; i < 3; ++i) p[i] /= p[3];
    p[3] = 1.0;
    return true;
}

bool hasBit(unsigned mask, unsigned bit) {
    return (mask & bit) != 0;
}

// A point's size at the pulse of its state; at the largest pulse without a
// device.
double pulsedPointSize(unsigned state, double size, const DEGraphicDeviceToGL* device) {
    if (hasBit(state, DE_STATE_HIGHLIGHTED))
        return (0.4 * (device != nullptr ? glDevicePulse(*device, 2) : 1.0) + 1) * size + 0.02;
    if (hasBit(state, DE_STATE_SELECTED | DE_STATE_CONST_INPUT))
        return (0.2 * (device != nullptr ? glDevicePulse(*device, 0.5) : 1.0) + 1) * size + 0.01;
    return size;
}

// Resolves the class's attributes; false when the class is excluded or its
// style is 0.
bool resolveLook(const DEGraphicDeviceToGL& device, int attributeClass, ResolvedLook& look) {
    const DEGraphicAttributesValuesInfo& given = device.mDevice.graphicAttributes;
    const DEGraphicAttributesValuesInfo& defaults = device.mDefaults;
    const unsigned mask = given.mask;
    const unsigned state = device.mDevice.stateBits;
    const bool hidden = hasBit(device.mFlags, GL_DEVICE_HIDDEN_PARTS);
    unsigned colour = 0;
    bool colourGiven = false;
    switch (attributeClass) {
        case POINT_CLASS:
            if (hasBit(device.mFlags, GL_DEVICE_NO_POINTS)) return false;
            look.style = hasBit(mask, 0x1) ? given.pointStyle : defaults.pointStyle;
            colourGiven = hasBit(mask, 0x4);
            colour = colourGiven ? given.pointColors[0] : defaults.pointColors[0];
            look.size = hasBit(mask, 0x2) ? given.pointSize : defaults.pointSize;
            break;
        case CURVE_CLASS:
            if (hasBit(device.mFlags, GL_DEVICE_NO_CURVES)) return false;
            look.style = hasBit(mask, 0x8) ? given.curveStyle : defaults.curveStyle;
            colourGiven = hasBit(mask, 0x20);
            colour = colourGiven ? given.curveColors1[0] : defaults.curveColors1[0];
            look.size = hasBit(mask, 0x10) ? given.curveRadius : defaults.curveRadius;
            break;
        default: {
            if (hasBit(device.mFlags, GL_DEVICE_NO_SURFACES)) return false;
            look.style = hasBit(mask, 0x80) ? given.surfaceStyle : defaults.surfaceStyle;
            const bool own = hasBit(mask, 0x200);
            const unsigned* colours = own ? given.surfaceColors1 : defaults.surfaceColors1;
            int count = own ? given.surfaceColor1Count : defaults.surfaceColor1Count;
            if (count <= 0 || count > DE_GA_MAX_COLORS) count = 1;  // no count: the first entry
            int index = device.mPrimitiveTag % count;
            if (index < 0) index += count;
            colour = colours[index];
            look.size = hasBit(mask, 0x100) ? given.surfaceThickness : defaults.surfaceThickness;
            break;
        }
    }
    if (look.style == 0) return false;
    std::memcpy(look.colour, &colour, 4);
    if (hidden && colourGiven && attributeClass != SURFACE_CLASS) look.colour[3] = 64;
    // A measuring device takes the largest pulse, which holds every other.
    if (attributeClass == POINT_CLASS)
        look.size = pulsedPointSize(state, look.size, device.mBounds != nullptr ? nullptr : &device);
    const bool chosen = hasBit(state, DE_STATE_SELECTED | DE_STATE_CONST_INPUT);
    if (attributeClass == CURVE_CLASS) {
        look.pattern = look.style == 2 ? 2 : look.style == 3 ? 1 : look.style == 4 ? 3 : 0;
    } else if (attributeClass == SURFACE_CLASS) {
        const bool styled = look.style >= 2 && look.style <= 7;
        if (chosen)
            look.pattern = styled ? 14 + look.style : 15;
        else
            look.pattern = styled ? 6 + look.style : (hasBit(state, DE_STATE_HIGHLIGHTED) ? 14 : 7);
    }
    return true;
}

// Column-major 4x4 times a 4-vector.
void transform(const double m[16], const double v[4], double out[4]) {
    for (int r = 0; r < 4; ++r) out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
}

// Binds the primitive's pattern unless it is still bound from the primitive
// before: every texture or texture-matrix change costs the rasterizer a new
// copy of its state, so runs of one pattern keep it. A highlighted primitive
// moves the texture matrix, so the next one binds again.
bool usePattern(DEGraphicDeviceToGL& device, const ResolvedLook& look, bool wobble) {
    if (device.mSharedData == nullptr) return false;
    if (device.mBoundPattern != look.pattern || look.pattern < 0) {
        glDeviceEndPattern(device);
        bindPatternTexture(*device.mSharedData, look.pattern);
        device.mBoundPattern = look.pattern;
    }
    if (wobble && hasBit(device.mDevice.stateBits, DE_STATE_HIGHLIGHTED)) {
        glDeviceWobbleTexture(device, device.mDevice.stateBits);
        device.mBoundPattern = -2;
    }
    return true;
}

// The padlock of a locked point: a quad for picking in selection mode, its
// pixels beside the point otherwise.
void drawPadlock(const DEGraphicDeviceToGL& device, const double p[4]) {
    sDEObject* bitmap = device.mDevice.padlockBitmap;
    if (bitmap == nullptr) return;
    DEBitmapInfo info{};
    if (DEProcessMessage(bitmap, DE_ID_GET_BITMAP_INFO, &info) != 1 || info.pixels == nullptr ||
        info.width <= 0 || info.height <= 0)
        return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    double projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const double z = padlockZoom(viewport[2], projection[0]);
    if (!(z > 0) || !std::isfinite(z)) return;  // no usable zoom from this projection
    const double bw = info.width;
    const double bh = info.height;
    if (hasBit(device.mFlags, GL_DEVICE_SELECTION)) {
        double modelView[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        double eye[4];
        double n[4];
        transform(modelView, p, eye);
        transform(projection, eye, n);
        if (!dehomogenise(n) || viewport[2] <= 0 || viewport[3] <= 0) return;
        const double toX = 2.0 / viewport[2];
        const double toY = 2.0 / viewport[3];
        const double right = n[0] - 2 * z * toX;
        const double left = right - bw * z * toX;
        const double bottom = n[1] + 2 * z * toY;
        const double top = bottom + bh * z * toY;
        pushIdentityMatrices();
        glBegin(GL_QUADS);
        glVertex3d(left, bottom, n[2]);
        glVertex3d(right, bottom, n[2]);
        glVertex3d(right, top, n[2]);
        glVertex3d(left, top, n[2]);
        glEnd();
        popMatrices();
        return;
    }
    glRasterPos3d(p[0], p[1], p[2]);
    glBitmap(0, 0, 0, 0, static_cast<GLfloat>((-2 - bw) * z), static_cast<GLfloat>((bh + 2) * z), nullptr);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    GLfloat zoom[2] = {1, 1};
    glGetFloatv(GL_ZOOM_X, &zoom[0]);
    glGetFloatv(GL_ZOOM_Y, &zoom[1]);
    const GLfloat alpha = hasBit(device.mFlags, GL_DEVICE_HIDDEN_PARTS) ? 0.2f
                          : glIsEnabled(GL_POLYGON_STIPPLE) == GL_TRUE  ? 0.4f
                                                                        : 1.0f;
    glPixelTransferf(GL_ALPHA_SCALE, alpha);
    glPixelZoom(static_cast<GLfloat>(z), static_cast<GLfloat>(-z));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(info.width, info.height, GL_RGBA, GL_UNSIGNED_BYTE, info.pixels);
    glPixelZoom(zoom[0], zoom[1]);
    glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
    if (!blending) glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The shared list of a point style's glyph: the box, the sphere or the
// octahedron.
unsigned glyphList(int style) {
    return style == 2 ? 0 : (style == 3 ? 2 : 1);
}

// How far that glyph reaches from its centre along each axis, in point
// sizes: the box's faces, the sphere's radius, the octahedron's tips.
double glyphReach(int style) {
    return style == 2 ? 1.0 : (style == 3 ? 1.5 : 1.2);
}

void drawPoint(DEGraphicDeviceToGL& device, const ResolvedLook& look) {
    double p[4];
    std::memcpy(p, device.mVertices[0].position, sizeof p);
    if (!dehomogenise(p) || device.mSharedData == nullptr) return;
    glDeviceEndPattern(device);
    glPushMatrix();
    glTranslated(p[0], p[1], p[2]);
    glScaled(look.size, look.size, look.size);
    glCallList(device.mSharedData->listBase + glyphList(look.style));
    glPopMatrix();
    if (hasBit(device.mDevice.stateBits, DE_STATE_LOCKED)) drawPadlock(device, p);
}

}  // namespace

void segmentFrame(const double d[3], double length, double r, const double p0[3], double m[16]) {
    const bool flipped = d[0] < 0;
    const double e[3] = {flipped ? -d[0] : d[0], flipped ? -d[1] : d[1], flipped ? -d[2] : d[2]};
    const double H = e[0] + length;
    const double J = -1.0 / (length * H);
    const double sign = flipped ? -1.0 : 1.0;
    const double frame[16] = {d[0],
                              d[1],
                              d[2],
                              0,
                              sign * r * H * J * e[1],
                              sign * r * (1 + J * e[1] * e[1]),
                              sign * r * J * e[1] * e[2],
                              0,
                              r * H * J * e[2],
                              r * J * e[1] * e[2],
                              r * (1 + J * e[2] * e[2]),
                              0,
                              p0[0],
                              p0[1],
                              p0[2],
                              1};
    std::memcpy(m, frame, sizeof frame);
}

namespace {

constexpr int kCylinderSides = 16;

// One corner of the framed unit cylinder: on ring i (0 at the start, 1 at
// the end) in direction k, with its normal and texture coordinates.
struct CylinderCorner {
    Vector3 position;
    Vector3 normal;
    double s;
    double t;
};

void emitCorner(const CylinderCorner& c) {
    glNormal3d(c.normal.x, c.normal.y, c.normal.z);
    glTexCoord2d(c.s, c.t);
    glVertex3d(c.position.x, c.position.y, c.position.z);
}

}  // namespace

// The frame goes into the vertices rather than onto the modelview: a matrix
// change ends the rasterizer's batch of vertices, and a figure has hundreds
// of segments. The frame's axes across the segment are orthogonal and of
// one length, so the unit normals it takes are its own ring directions,
// normalised. All 16 sides go in one run of triangles, which OpenGL also
// joins with the cylinders of the segments before and after: side k is the
// two triangles the rasterizer makes of the quad strip through (k, 0),
// (k + 1, 0), (k, 1), (k + 1, 1), their corners in the same order, so the
// picture is the strips' own to the pixel.
void glDrawFramedUnitCylinder(const double m[16], double s0, double s1) {
    constexpr int kLevel = kCylinderSides / 4;
    const std::vector<double>& sine = sineTable(kLevel);
    const Vector3 origin(m[12], m[13], m[14]);
    const Vector3 along(m[0], m[1], m[2]);
    const Vector3 first(m[4], m[5], m[6]);
    const Vector3 second(m[8], m[9], m[10]);
    // The unit cylinder's ring direction k is (0, -sin, cos).
    auto ring = [&](int k) {
        return first * -sine[k % kCylinderSides] + second * sine[(k + kLevel) % kCylinderSides];
    };
    // corners[k][i]; direction 16 is direction 0 again, with t = 1.
    CylinderCorner corners[kCylinderSides + 1][2];
    for (int k = 0; k <= kCylinderSides; ++k) {
        const Vector3 direction = ring(k);
        Vector3 normal = direction;
        normalizeAtBits(normal, 40);
        for (int i = 0; i <= 1; ++i) {
            const Vector3 centre = origin + along * static_cast<double>(i);
            corners[k][i] = {centre + direction, normal, s0 + i * (s1 - s0),
                             static_cast<double>(k) / kCylinderSides};
        }
    }
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < kCylinderSides; ++k) {
        const CylinderCorner& v0 = corners[k][0];
        const CylinderCorner& v1 = corners[k + 1][0];
        const CylinderCorner& v2 = corners[k][1];
        const CylinderCorner& v3 = corners[k + 1][1];
        for (const CylinderCorner* c : {&v0, &v1, &v3, &v2, &v0, &v3}) emitCorner(*c);
    }
    glEnd();
}

namespace {

void drawSegment(DEGraphicDeviceToGL& device, const ResolvedLook& look) {
    double p0[4];
    double p1[4];
    std::memcpy(p0, device.mVertices[0].position, sizeof p0);
    std::memcpy(p1, device.mVertices[1].position, sizeof p1);
    dehomogenise(p0);
    dehomogenise(p1);
    double d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!std::isfinite(length)) return;
    const double r = look.size;
    const int arrows = device.mVertices[1].flag & 3;
    if (arrows != 0 && !hasBit(device.mFlags, GL_DEVICE_HIDDEN_PARTS) && !zeroAtBits(length, 40)) {
        glDeviceEndPattern(device);
        double u[3] = {d[0] / length, d[1] / length, d[2] / length};
        if ((arrows & 2) != 0) {
            glDrawCone(12, true, 3 * r, 6 * r, u, p1);
            for (int i = 0; i < 3; ++i) p1[i] -= 6 * r * u[i];
            length -= 6 * r;
        }
        if ((arrows & 1) != 0) {
            const double back[3] = {-u[0], -u[1], -u[2]};
            glDrawCone(12, true, 3 * r, 6 * r, back, p0);
            for (int i = 0; i < 3; ++i) p0[i] += 6 * r * u[i];
            length -= 6 * r;
        }
        for (int i = 0; i < 3; ++i) d[i] = p1[i] - p0[i];
    }
    if (!(length > 0) || device.mSharedData == nullptr) return;
    // The frame needs the length of the moved ends.
    const double frameLength = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(frameLength > 0)) return;
    usePattern(device, look, false);
    double m[16];
    segmentFrame(d, frameLength, r, p0, m);
    // Selection keeps the hits of the geometry alone, so it calls the shared
    // cylinder as it is.
    if (hasBit(device.mFlags, GL_DEVICE_SELECTION)) {
        glPushMatrix();
        glMultMatrixd(m);
        glCallList(device.mSharedData->listBase + 8);
        glPopMatrix();
        return;
    }
    // Drawing: the shared unit cylinder's geometry with its texture
    // coordinate s mapped to (t1 - t0)(s + t0), given with the vertices
    // rather than through the texture matrix, which stays as the pattern set
    // it (a 1D pattern halves s, so the coordinates are doubled).
    const double t0 = device.mVertices[0].parameters[0];
    const double t1 = device.mVertices[1].parameters[0];
    const double halving = look.pattern >= 0 && look.pattern <= 6 ? 2.0 : 1.0;
    glDrawFramedUnitCylinder(m, halving * (t1 - t0) * t0, halving * (t1 - t0) * (1 + t0));
}

// Copies the first count vertex positions, dehomogenised; false when one of
// them lies at infinity.
bool finitePositions(const DEGraphicDeviceToGL& device, int count, double (*points)[4]) {
    for (int i = 0; i < count; ++i) {
        std::memcpy(points[i], device.mVertices[i].position, sizeof points[i]);
        if (!dehomogenise(points[i])) return false;
    }
    return true;
}

void drawTriangle(DEGraphicDeviceToGL& device, const ResolvedLook& look) {
    double p[3][4];
    if (!finitePositions(device, 3, p)) return;
    usePattern(device, look, true);
    const double* t0 = device.mVertices[0].parameters;
    const double* t1 = device.mVertices[1].parameters;
    const double* t2 = device.mVertices[2].parameters;
    const int side = hasBit(device.mFlags, GL_DEVICE_NEARER_SHEETS)
                         ? nearerThickTriangleSheet(p[0], p[1], p[2], look.size)
                         : 0;
    if (side != 0) {
        // The nearer sheet first: the depth test then turns away the other's
        // fragments before they are shaded, except along the rim where it
        // shows beside the nearer one.
        glDrawThickTriangleSheet(p[0], p[1], p[2], true, true, t0, t1, t2, look.size, side);
        glDrawThickTriangleSheet(p[0], p[1], p[2], true, true, t0, t1, t2, look.size, -side);
    } else
        glDrawThickTriangle(p[0], p[1], p[2], true, true, t0, t1, t2, look.size);
}

void drawCubic(DEGraphicDeviceToGL& device, const ResolvedLook& look) {
    double p[4][4];
    if (!finitePositions(device, 4, p)) return;
    double control[12];
    for (int i = 0; i < 4; ++i) std::memcpy(control + 3 * i, p[i], 3 * sizeof(double));
    usePattern(device, look, false);
    glDrawCubicTube(control, 3, true, true, &device.mTextureOffset, look.size);
}

void drawSphere(DEGraphicDeviceToGL& device, const ResolvedLook& look) {
    // (centre, radius) pairs, not homogeneous points.
    const double* sphere = device.mVertices[0].position;
    const double* bound = device.mVertices[1].position;
    const double r = sphere[3];
    if (!(r > 0) || !std::isfinite(r)) return;
    usePattern(device, look, true);
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glDisable(GL_CULL_FACE);
    const bool drawn = glDrawSphereInSphere(bound, sphere, 40, 24, true, true, r, bound[3]);
    if (culling) glEnable(GL_CULL_FACE);
    if (drawn || device.mSharedData == nullptr) return;
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glScaled(r, r, r);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(sphere[0], sphere[1], sphere[2]);
    glScaled(r, r, r);
    glCallList(device.mSharedData->listBase + static_cast<unsigned>(unitSphereList(r)));
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

bool finiteValues(const double* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// Kinds 10 to 12: a tube, cone bands or cylinder bands over the arcs of a
// conic, each arc its start A, control point B and end C.
void drawConicBatch(DEGraphicDeviceToGL& device, const ResolvedLook& look, const MKGraphicCommand& batch) {
    const int kind = device.mActivePrimitive;
    const int count = batch.second;
    const double* arcs = batch.point;
    const double* parameters = batch.attributes;
    if (count <= 0 || arcs == nullptr) return;
    usePattern(device, look, kind != 10);
    if (!finiteValues(arcs, 9)) return;
    Vector3 t = Vector3(arcs + 3) - Vector3(arcs);
    Vector3 u = Vector3(arcs + 6) - Vector3(arcs + 3);
    if (!normalizeAtBits(t, 40) || !normalizeAtBits(u, 40)) return;
    Vector3 n = t.cross(u);
    if (!normalizeAtBits(n, 40)) return;
    Vector3 previousNormal = n.cross(t);
    if (!normalizeAtBits(previousNormal, 40)) return;
    double apex[4] = {0, 0, 0, 1};
    double plane[4] = {0, 0, 0, 0};
    if (kind == 11) {
        std::memcpy(apex, device.mVertices[0].position, sizeof apex);
        if (!dehomogenise(apex)) return;
    } else if (kind == 12) {
        std::memcpy(apex, device.mVertices[0].position, sizeof apex);
        const double* e = device.mVertices[1].position;
        const double size = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
        if (zeroAtBits(size, 40) || !std::isfinite(size) || !finiteValues(apex, 4)) return;
        for (int i = 0; i < 4; ++i) plane[i] = e[i] / size;
    }
    const double binormal[3] = {n.x, n.y, n.z};
    for (int i = 0; i < count; ++i) {
        const double* arc = arcs + 9 * i;
        if (!finiteValues(arc, 9)) return;
        Vector3 endTangent = Vector3(arc + 6) - Vector3(arc + 3);
        if (!normalizeAtBits(endTangent, 40)) return;
        const Vector3 endNormal = n.cross(endTangent);
        const double m0[3] = {previousNormal.x, previousNormal.y, previousNormal.z};
        const double m1[3] = {endNormal.x, endNormal.y, endNormal.z};
        const double t0[3] = {t.x, t.y, t.z};
        const double t1[3] = {endTangent.x, endTangent.y, endTangent.z};
        const double sA = parameters != nullptr ? parameters[2 * i] : 0.0;
        const double sC = parameters != nullptr ? parameters[2 * i + 1] : 0.0;
        if (kind == 10)
            glDrawArcTube(arc + 6, arc, binormal, m0, m1, 3, true, true, look.size, sA, sC);
        else if (kind == 11)
            glDrawConeBand(t0, apex, binormal, arc, arc + 6, t1, true, true, look.size, sA, sC);
        else
            glDrawCylinderBand(apex, plane, arc + 6, arc, binormal, m0, m1, true, true, sA, sC);
        previousNormal = endNormal;
        t = endTangent;
    }
}

bool isConicBatch(int kind) {
    return kind >= 10 && kind <= 12;
}

// A measuring device: an animated point's glyph at its largest pulse (the
// cube round its centre that holds the glyph); any other animated
// primitive, or a locked point with its padlock, may cover the whole view.
void measureCompletedPrimitive(DEGraphicDeviceToGL& device, int kind, const ResolvedLook& look) {
    const unsigned state = device.mDevice.stateBits;
    if (!hasBit(state, GL_DEVICE_ANIMATED_STATES) || device.mBounds->wholeViewport) return;
    double p[4];
    std::memcpy(p, device.mVertices[0].position, sizeof p);
    if (kind != 1 || hasBit(state, DE_STATE_LOCKED) || !dehomogenise(p)) {
        device.mBounds->addViewport();
        return;
    }
    double modelView[16];
    double projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const double r = glyphReach(look.style) * look.size;
    double left = 0, right = 0, bottom = 0, top = 0, side = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const double c[4] = {p[0] + ((corner & 1) ? r : -r), p[1] + ((corner & 2) ? r : -r),
                             p[2] + ((corner & 4) ? r : -r), 1.0};
        double eye[4];
        double n[4];
        transform(modelView, c, eye);
        transform(projection, eye, n);
        // Corners on both sides of the eye, or on it, have no bounded image.
        if (corner == 0) side = n[3];
        if (!(n[3] * side > 0) || !dehomogenise(n)) {
            device.mBounds->addViewport();
            return;
        }
        left = corner == 0 ? n[0] : std::min(left, n[0]);
        right = corner == 0 ? n[0] : std::max(right, n[0]);
        bottom = corner == 0 ? n[1] : std::min(bottom, n[1]);
        top = corner == 0 ? n[1] : std::max(top, n[1]);
    }
    glDeviceAddNdcBounds(device, left, bottom, right, top);
}

// last: the vertex command that completed the primitive (the arcs of a
// conic batch).
void drawCompletedPrimitive(DEGraphicDeviceToGL& device, const MKGraphicCommand& last) {
    glDisable(GL_LIGHT2);
    glDisable(GL_LIGHT3);
    const int kind = device.mActivePrimitive;
    if (kind < 1 || kind > 13) return;
    const int parameters = device.mParametersPerVertex;
    const int attributeClass =
        parameters == 0 ? POINT_CLASS : (parameters == 1 ? CURVE_CLASS : SURFACE_CLASS);
    ResolvedLook look;
    if (!resolveLook(device, attributeClass, look)) return;
    if (device.mBounds != nullptr) {
        measureCompletedPrimitive(device, kind, look);
        return;
    }
    if (hasBit(device.mFlags, GL_DEVICE_NOTHING_BEHIND)) return;
    // What cannot reach the viewport is left out: OpenGL would draw nothing
    // of it (and record no hit in a selection pass), yet transform all of
    // its vertices; a pulse frame's viewport is a small part of the view.
    if (!selectionMayHit(device, kind, look.size)) return;
    if (device.mFootprint != nullptr) noteFootprint(device, kind, look.size, *device.mFootprint);
    ++device.mDrawnItems;
    glColor4ub(look.colour[0], look.colour[1], look.colour[2], look.colour[3]);
    const unsigned state = device.mDevice.stateBits;
    if (attributeClass != SURFACE_CLASS) {
        // A highlighted object is lit as the pointer tool shows it, also when
        // it is a construction's input: both lights together wash it out to
        // the background's white.
        if (hasBit(state, DE_STATE_HIGHLIGHTED)) glEnable(GL_LIGHT2);
        else if (hasBit(state, DE_STATE_SELECTED | DE_STATE_CONST_INPUT)) glEnable(GL_LIGHT3);
    }
    switch (kind) {
        case 1:
            drawPoint(device, look);
            break;
        case 2:
            drawSegment(device, look);
            break;
        case 3:
            drawTriangle(device, look);
            break;
        case 6:
            drawCubic(device, look);
            break;
        case 9:
            drawSphere(device, look);
            break;
        case 10:
        case 11:
        case 12:
            drawConicBatch(device, look, last);
            break;
        default:
            break;  // no producer sends the other kinds; they draw nothing
    }
}

}  // namespace

void glDeviceEndPattern(DEGraphicDeviceToGL& device) {
    if (device.mBoundPattern == -1) return;
    endPatternTexture();
    device.mBoundPattern = -1;
}

double padlockZoom(int viewportWidth, double projection0) {
    const double z = viewportWidth * projection0 / 2 * 0.026458333333333334;
    const double snaps[6][3] = {{0.249, 0.251, 0.25}, {0.49, 0.51, 0.5}, {0.9, 1.1, 1},
                                {1.9, 2.1, 2},        {2.9, 3.1, 3},     {3.9, 4.1, 4}};
    for (const auto& snap : snaps)
        if (z >= snap[0] && z <= snap[1]) return snap[2];
    return z;
}

unsigned char glDeviceDrawPrimitive(void* user, const MKGraphicCommand* command) {
    auto* device = static_cast<DEGraphicDeviceToGL*>(user);
    if (DEFailsHere(device != nullptr, u"PrimitiveDrawing.cpp", __LINE__, u"dev != 0")) return 0;
    if (command == nullptr) return 0;
    switch (command->command) {
        case MK_GRAPHIC_BEGIN:
            device->mActivePrimitive = command->second;
            device->mPrimitiveTag = command->third;
            device->mTextureOffset = 0.0;
            device->mVertexCount = 0;
            device->mVerticesPerPrimitive = mkGraphicVerticesPerPrimitive(command->second);
            device->mParametersPerVertex = mkGraphicAttributesPerVertex(command->second);
            return 1;
        case MK_GRAPHIC_END:
            if (DEFailsHere(device->mActivePrimitive != 0, u"PrimitiveDrawing.cpp", __LINE__,
                            u"dev->mActivePrimitive != MK_NO_PRIMITIVE"))
                return 1;
            device->mActivePrimitive = 0;
            return 1;
        case MK_GRAPHIC_VERTEX: {
            const int perPrimitive = device->mVerticesPerPrimitive > 0 ? device->mVerticesPerPrimitive : 1;
            const int slot = device->mVertexCount % perPrimitive;
            ++device->mVertexCount;
            GLDeviceVertex& vertex = device->mVertices[slot];
            vertex.flag = command->second;
            // The last vertex of a conic batch carries its arcs, read where
            // the primitive is drawn.
            const bool batch = isConicBatch(device->mActivePrimitive) && slot + 1 == perPrimitive;
            for (int i = 0; i < 4; ++i)
                vertex.position[i] = !batch && command->point != nullptr ? command->point[i] : 0.0;
            for (int i = 0; i < 2; ++i)
                vertex.parameters[i] =
                    !batch && command->attributes != nullptr && i < device->mParametersPerVertex
                        ? command->attributes[i]
                        : 0.0;
            if (slot + 1 == perPrimitive) drawCompletedPrimitive(*device, *command);
            return 1;
        }
        default:
            return 1;
    }
}

}  // namespace de

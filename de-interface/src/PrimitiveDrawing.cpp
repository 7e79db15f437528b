// The command callback of the OpenGL graphic device: primitives arrive as a
// begin, runs of vertices and an end; each completed primitive is drawn
// with the object's resolved style, colour and size.
#include <GL/gl.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>
#include <ovxmk/MKGraphics.h>

#include <cmath>
#include <cstring>

#include "DEGraphicDeviceToGL.h"
#include "TubeDrawing.h"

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

bool zeroAtBits(double value, int bits) {
    return !(std::fabs(value) >= std::ldexp(1.0, -bits));
}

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
    if (attributeClass == POINT_CLASS) {
        if (hasBit(state, DE_STATE_HIGHLIGHTED))
            look.size = (0.4 * glDevicePulse(device, 2) + 1) * look.size + 0.02;
        else if (hasBit(state, DE_STATE_SELECTED | DE_STATE_CONST_INPUT))
            look.size = (0.2 * glDevicePulse(device, 0.5) + 1) * look.size + 0.01;
    }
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

void drawPoint(DEGraphicDeviceToGL& device, const ResolvedLook& look) {
    double p[4];
    std::memcpy(p, device.mVertices[0].position, sizeof p);
    if (!dehomogenise(p) || device.mSharedData == nullptr) return;
    const unsigned offset = look.style == 2 ? 0 : (look.style == 3 ? 2 : 1);
    glPushMatrix();
    glTranslated(p[0], p[1], p[2]);
    glScaled(look.size, look.size, look.size);
    glCallList(device.mSharedData->listBase + offset);
    glPopMatrix();
}

// The frame taking the unit cylinder along x onto d with radius r at p0.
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
    bindPatternTexture(*device.mSharedData, look.pattern);
    double m[16];
    segmentFrame(d, frameLength, r, p0, m);
    glPushMatrix();
    glMultMatrixd(m);
    const double t0 = device.mVertices[0].parameters[0];
    const double t1 = device.mVertices[1].parameters[0];
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glScaled(t1 - t0, 1, 1);
    glTranslated(t0, 0, 0);
    glCallList(device.mSharedData->listBase + 8);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    endPatternTexture();
}

void drawCompletedPrimitive(DEGraphicDeviceToGL& device) {
    glDisable(GL_LIGHT2);
    glDisable(GL_LIGHT3);
    const int kind = device.mActivePrimitive;
    if (kind < 1 || kind > 13) return;
    const int parameters = device.mParametersPerVertex;
    const int attributeClass =
        parameters == 0 ? POINT_CLASS : (parameters == 1 ? CURVE_CLASS : SURFACE_CLASS);
    ResolvedLook look;
    if (!resolveLook(device, attributeClass, look)) return;
    glColor4ub(look.colour[0], look.colour[1], look.colour[2], look.colour[3]);
    const unsigned state = device.mDevice.stateBits;
    if (attributeClass != SURFACE_CLASS) {
        if (hasBit(state, DE_STATE_SELECTED | DE_STATE_CONST_INPUT)) glEnable(GL_LIGHT3);
        if (hasBit(state, DE_STATE_HIGHLIGHTED)) glEnable(GL_LIGHT2);
    }
    switch (kind) {
        case 1:
            drawPoint(device, look);
            break;
        case 2:
            drawSegment(device, look);
            break;
        default:
            break;  // curved pieces and surfaces are drawn by their own passes
    }
}

}  // namespace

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
            for (int i = 0; i < 4; ++i)
                vertex.position[i] = command->point != nullptr ? command->point[i] : 0.0;
            for (int i = 0; i < 2; ++i)
                vertex.parameters[i] = command->attributes != nullptr && i < device->mParametersPerVertex
                                           ? command->attributes[i]
                                           : 0.0;
            if (slot + 1 == perPrimitive) drawCompletedPrimitive(*device);
            return 1;
        }
        default:
            return 1;
    }
}

}  // namespace de

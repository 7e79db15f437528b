// The graphic device that turns drawn objects' commands and labels into
// OpenGL drawing for one render pass.
#ifndef OVXINTERFACE_SRC_DEGRAPHICDEVICETOGL_H
#define OVXINTERFACE_SRC_DEGRAPHICDEVICETOGL_H

#include <GL/gl.h>
#include <ovxinterface/DEGraphicDevice.h>

#include <vector>

#include "SharedGLData.h"

namespace de {

// Device flags.
constexpr unsigned GL_DEVICE_NO_POINTS = 1;
constexpr unsigned GL_DEVICE_NO_CURVES = 2;
constexpr unsigned GL_DEVICE_NO_SURFACES = 4;
constexpr unsigned GL_DEVICE_NO_LABELS = 8;
constexpr unsigned GL_DEVICE_HIDDEN_PARTS = 16;
constexpr unsigned GL_DEVICE_SELECTION = 32;
// Thick triangles draw their sheet nearer to the eye first, so that the
// depth test turns away most of the other one early.
constexpr unsigned GL_DEVICE_NEARER_SHEETS = 64;
// The surface pass drew nothing: the depth buffer is still clear, so
// nothing lies behind a surface and the hidden-part pass sends nothing to
// OpenGL.
constexpr unsigned GL_DEVICE_NOTHING_BEHIND = 128;

// The clock the animation of a pass samples, in milliseconds; the engine's
// clock unless replaced (tests fix it).
using RenderClock = double (*)();
RenderClock& renderClock();

struct GLDeviceVertex {
    double position[4];
    double parameters[2];
    int flag;
};

class DEGraphicDeviceToGL {
public:
    DEGraphicDeviceToGL(const double* clippingMatrix, const double* surfaceClippingMatrix, int layerCount,
                        const int* layers, unsigned flags, double scale);
    virtual ~DEGraphicDeviceToGL();
    DEGraphicDeviceToGL(const DEGraphicDeviceToGL&) = delete;
    DEGraphicDeviceToGL& operator=(const DEGraphicDeviceToGL&) = delete;

    // True when the shared resources of the context exist.
    bool isValid() const { return mSharedData != nullptr; }

    DEGraphicDevice mDevice{};
    SharedGLData* mSharedData = nullptr;
    int mActivePrimitive = 0;
    int mPrimitiveTag = 0;
    double mTextureOffset = 0.0;
    GLDeviceVertex mVertices[10]{};
    int mVertexCount = 0;
    int mVerticesPerPrimitive = 1;
    int mParametersPerVertex = 0;
    unsigned mFlags = 0;
    double mPhase = 0.0;
    double mWobbleX = 0.0;
    double mWobbleY = 0.0;
    // The pattern texture left bound after the last primitive, so that a
    // run of primitives in one pattern binds it once; -1 none, -2 bound but
    // its texture matrix moved (bound again before the next use).
    int mBoundPattern = -1;
    // Primitives and labels sent to OpenGL since the pass that reset it.
    int mDrawnItems = 0;
    DEGraphicAttributesValuesInfo mDefaults{};
    std::vector<int> mLayers;
};

void glDeviceDrawText(void* user, const DEGraphicTextInfo* text);
void glDeviceIgnore(void* user, const DEGraphicTextInfo* text);
unsigned char glDeviceDrawPrimitive(void* user, const MKGraphicCommand* command);
// Ends the pattern a primitive left bound; drawing without a pattern and the
// end of a pass call it.
void glDeviceEndPattern(DEGraphicDeviceToGL& device);

// tri(frac(4 k phase)) in [0, 1]: k cycles per second.
double glDevicePulse(const DEGraphicDeviceToGL& device, double k);
void glDeviceWobbleTexture(const DEGraphicDeviceToGL& device, unsigned stateBits);

// Intersects [x, x+width) x [y, y+height) with the area; false when the area
// or the intersection is empty.
bool clipRectToArea(int areaWidth, int areaHeight, int& width, int& x, int& y, int& height, int areaX,
                    int areaY);

// 2x up to 1/2, then 2 - 2x.
double triangleWave(double x);

// Draws in window coordinates for a while: pushes an identity projection
// and model-view (the model-view is current afterwards); popMatrices puts
// both back.
inline void pushIdentityMatrices() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

inline void popMatrices() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace de

#endif

// The graphic device that turns drawn objects' commands and labels into
// OpenGL drawing for one render pass.
#ifndef OVXINTERFACE_SRC_DEGRAPHICDEVICETOGL_H
#define OVXINTERFACE_SRC_DEGRAPHICDEVICETOGL_H

#include <GL/gl.h>
#include <ovxde/DEObject.h>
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

// The state bits whose look moves with the clock: a highlighted object
// pulses and wobbles, a selected one or a construction's input pulses.
constexpr unsigned GL_DEVICE_ANIMATED_STATES = DE_STATE_SELECTED | DE_STATE_HIGHLIGHTED | DE_STATE_CONST_INPUT;

// Window pixels, OpenGL rows (y upwards), edges included; empty while
// left > right.
struct GLDeviceBounds {
    int left = 1;
    int bottom = 1;
    int right = 0;
    int top = 0;
    // The whole viewport was added: nothing can make the bounds larger.
    bool wholeViewport = false;

    bool empty() const { return left > right || bottom > top; }
    void add(int x0, int y0, int x1, int y1);
    // The pixels of the current OpenGL viewport.
    void addViewport();
};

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
    // Non-null: the device draws nothing, and grows these bounds by every
    // pixel that a primitive or label of an animated object (state bits in
    // GL_DEVICE_ANIMATED_STATES) can cover at any phase of its animation.
    GLDeviceBounds* mBounds = nullptr;
    // Non-null while a walk notes footprints: where the device draws for the
    // current object is added to it.
    Footprint* mFootprint = nullptr;
    DEGraphicAttributesValuesInfo mDefaults{};
    std::vector<int> mLayers;
};

void glDeviceDrawText(void* user, const DEGraphicTextInfo* text);
void glDeviceIgnore(void* user, const DEGraphicTextInfo* text);
unsigned char glDeviceDrawPrimitive(void* user, const MKGraphicCommand* command);
// Ends the pattern a primitive left bound; drawing without a pattern and the
// end of a pass call it.
void glDeviceEndPattern(DEGraphicDeviceToGL& device);
// Adds to a measuring device's bounds the window pixels of the rectangle
// from (x0, y0) to (x1, y1) in normalised device coordinates, two pixels
// wider on each side.
void glDeviceAddNdcBounds(DEGraphicDeviceToGL& device, double x0, double y0, double x1, double y1);
// The same rectangle, three pixels wider on each side, added to the
// footprint being noted, if any.
void glDeviceNoteNdcBox(DEGraphicDeviceToGL& device, double x0, double y0, double x1, double y1);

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

// The OpenGL graphic device of a render pass: construction with its defaults
// and animation values, the highlight lights, and label drawing through the
// text kit.
#include "DEGraphicDeviceToGL.h"

#include <GL/gl.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObject.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace de {

namespace {

// Wraps the console's millisecond timer in a plain function, so that its address can serve as the
// initial RenderClock.
double engineClock() {
    return DEGetTimeInMS();
}

// Because of floor the result lies in [0, 1) for negative input too: -0.25 gives 0.75, not -0.25.
double fraction(double x) {
    return x - std::floor(x);
}

// The bytes lie in memory in the order red, green, blue, alpha on every machine, so the numeric
// value of the word depends on byte order: on a little-endian one rgba(204, 0, 0, 255) is
// 0xff0000cc. Take the components out with colourBytes, not with shifts.
unsigned rgba(int r, int g, int b, int a) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                    static_cast<unsigned char>(b), static_cast<unsigned char>(a)};
    unsigned word = 0;
    std::memcpy(&word, bytes, 4);
    return word;
}

void colourBytes(unsigned word, unsigned char bytes[4]) {
    std::memcpy(bytes, &word, 4);
}

// Only element 0 of each colour array is set here; further elements keep what they held. The
// constructor fills mDefaults with this, whereas label drawing reads mDevice.graphicAttributes.
void fillDefaults(DEGraphicAttributesValuesInfo& d) {
    d.mask = 0xffff;
    d.layers = 1;
    d.pointSize = 0.1;
    d.pointStyle = 2;
    d.pointColors[0] = rgba(204, 0, 0, 255);
    d.curveRadius = 0.06;
    d.curveStyle = 1;
    d.curveColors1[0] = rgba(153, 187, 153, 255);
    d.curveColors2[0] = rgba(255, 255, 0, 255);
    d.surfaceThickness = 0.02;
    d.surfaceStyle = 0;
    d.surfaceColors1[0] = rgba(102, 102, 204, 255);
    d.surfaceColors2[0] = rgba(255, 255, 0, 255);
}

// Light 2 lights highlighted objects and pulses at 2 Hz between 0.2 and 0.6;
// light 3 lights selected objects and the inputs of a construction and
// pulses at 0.5 Hz between 0 and 1.
void setHighlightLights(double phase) {
    const GLfloat zero[4] = {0, 0, 0, 1};
    const GLfloat diffuse2[4] = {0.4f, 0.4f, 0.4f, 1};
    // The phase gains 0.25 a second, so 8 * phase makes two cycles a second. As 8 is a whole
    // number, the wave also stays continuous when the phase wraps from 1 to 0.
    const auto a = static_cast<GLfloat>(0.2 + 0.4 * triangleWave(fraction(8 * phase)));
    const GLfloat ambient2[4] = {a, a, a, 1};
    glLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse2);
    glLightfv(GL_LIGHT2, GL_AMBIENT, ambient2);
    glLightfv(GL_LIGHT2, GL_SPECULAR, zero);
    const auto b = static_cast<GLfloat>(triangleWave(fraction(2 * phase)));
    const GLfloat ambient3[4] = {b, b, b, 1};
    glLightfv(GL_LIGHT3, GL_DIFFUSE, zero);
    glLightfv(GL_LIGHT3, GL_AMBIENT, ambient3);
    glLightfv(GL_LIGHT3, GL_SPECULAR, zero);
}

// Column-major 4x4 times a 4-vector.
void transform(const double m[16], const double v[4], double out[4]) {
    for (int r = 0; r < 4; ++r) out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
}

// A text-kit render device, destroyed with the scope.
struct TextDevice {
    // Owned by this struct and may be null when creation failed, so users test it before drawing.
    // Copying is deleted because two owners would destroy the same device twice.
    sTKRenderDevice* device;
    explicit TextDevice(sTKRenderDevice* d) : device(d) {}
    ~TextDevice() {
        if (device != nullptr) TKDestroyDevice(device);
    }
    TextDevice(const TextDevice&) = delete;
    TextDevice& operator=(const TextDevice&) = delete;
};

}  // namespace

// Returns a reference to the one clock of the process, so a caller can assign another function,
// for instance one with a fixed time for repeatable pictures. The clock must return milliseconds;
// each device reads it once, in its constructor.
RenderClock& renderClock() {
    static RenderClock clock = &engineClock;
    return clock;
}

// Rises from 0 at x = 0 to 1 at x = 0.5 and falls back to 0 at x = 1. It expects x in [0, 1] and
// does not repeat by itself, which is why the callers here pass their argument through fraction
// first.
double triangleWave(double x) {
    return 2 * x <= 1 ? 2 * x : 2 - 2 * x;
}

// Needs a current OpenGL context, since it reads the viewport and sets lights. mDevice receives
// this and the address of the layer list, so the object must stay at one address while mDevice is
// in use.
DEGraphicDeviceToGL::DEGraphicDeviceToGL(const double* clippingMatrix, const double* surfaceClippingMatrix,
                                         int layerCount, const int* layers, unsigned flags, double scale) {
    mDevice.textCallback = &glDeviceDrawText;
    mDevice.auxCallback = &glDeviceIgnore;
    mDevice.userData = this;
    mDevice.mkDevice.displayValue1 = 20.0;
    mDevice.mkDevice.displayValue2 = 2.0;
    mDevice.mkDevice.callback = &glDeviceDrawPrimitive;
    mDevice.mkDevice.user = this;
    if (layerCount > 0 && layers != nullptr) {
        // The layers are copied, so the caller's array may go away after construction, while
        // visibleLayers points into the member vector. Changing mLayers later could leave that
        // pointer dangling.
        mLayers.assign(layers, layers + layerCount);
        mDevice.nblayers = layerCount;
        mDevice.visibleLayers = mLayers.data();
    }
    mFlags = flags;
    // One bit for each kind drawn: 1 points, 2 curves, 4 surfaces. With only GL_DEVICE_NO_CURVES
    // set the result is 1 | 0 | 4 = 5.
    mDevice.mkDevice.acceptedKinds = ((flags & GL_DEVICE_NO_POINTS) ? 0 : 1) |
                                     ((flags & GL_DEVICE_NO_CURVES) ? 0 : 2) |
                                     ((flags & GL_DEVICE_NO_SURFACES) ? 0 : 4);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    mDevice.mkDevice.viewportWidth = viewport[2];
    mDevice.mkDevice.viewportHeight = viewport[3];
    fillDefaults(mDefaults);
    mSharedData = acquireSharedGLData(sharedGLDataCache());

    // The animation of the pass, from the clock: the phase runs a quarter
    // turn a second; the wobble moves a highlighted object's pattern.
    const double t = renderClock()() * 0.001;
    mPhase = fraction(0.25 * t);
    // One turn a second in radians. The pattern therefore swings twice a second in x and four
    // times in y, by at most 0.025 texture units each way.
    const double c = 6.28318 * t;
    mWobbleX = 0.025 * std::cos(2 * c);
    mWobbleY = 0.025 * std::sin(4 * c);
    setHighlightLights(mPhase);

    // The pointers themselves are stored, beside the kernel transforms made from their values
    // below, so the caller's matrices must outlive any use of them through mDevice.
    mDevice.surfaceClippingMatrix = surfaceClippingMatrix;
    mDevice.clippingMatrix = clippingMatrix;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (DEFailsHere(mk != nullptr, u"DEGraphicDeviceToGL.cpp", __LINE__, u"mk != 0")) return;
    auto create = DEMathKernelFunction<sMKTransfo3* (*)()>(mk, MK_SLOT_MKCreateTransfo3);
    auto setMatrix =
        DEMathKernelFunction<int (*)(const double*, sMKTransfo3*)>(mk, MK_SLOT_MKSetTransfoDoubleMatrix3);
    mDevice.clippingTransfo = create();
    mDevice.surfaceClippingTransfo = create();
    mDevice.renderScale = scale;
    if (clippingMatrix != nullptr && mDevice.clippingTransfo != nullptr)
        setMatrix(clippingMatrix, mDevice.clippingTransfo);
    if (surfaceClippingMatrix != nullptr && mDevice.surfaceClippingTransfo != nullptr)
        setMatrix(surfaceClippingMatrix, mDevice.surfaceClippingTransfo);
}

DEGraphicDeviceToGL::~DEGraphicDeviceToGL() {
    // Without transforms there is nothing to give back, and the math kernel is not asked for at
    // all.
    if (mDevice.clippingTransfo == nullptr && mDevice.surfaceClippingTransfo == nullptr) return;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (mk == nullptr) return;
    auto destroy = DEMathKernelFunction<int (*)(sMKTransfo3*)>(mk, MK_SLOT_MKDestroyTransfo3);
    if (mDevice.clippingTransfo != nullptr) destroy(mDevice.clippingTransfo);
    if (mDevice.surfaceClippingTransfo != nullptr) destroy(mDevice.surfaceClippingTransfo);
}

void glDeviceIgnore(void*, const DEGraphicTextInfo*) {}

// Corners are inclusive pixels, so x0 == x1 is one column wide, and a box with reversed corners
// counts as empty and is ignored. The first box replaces the fields rather than being merged, as
// the values of an empty bounds are not a real rectangle.
void GLDeviceBounds::add(int x0, int y0, int x1, int y1) {
    if (x0 > x1 || y0 > y1) return;
    if (empty()) {
        left = x0;
        bottom = y0;
        right = x1;
        top = y1;
        return;
    }
    left = std::min(left, x0);
    bottom = std::min(bottom, y0);
    right = std::max(right, x1);
    top = std::max(top, y1);
}

void GLDeviceBounds::addViewport() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The -1 turns a size into an inclusive last pixel: a viewport 800 wide at 0 covers columns 0
    // to 799.
    add(viewport[0], viewport[1], viewport[0] + viewport[2] - 1, viewport[1] + viewport[3] - 1);
    wholeViewport = true;
}

namespace {

// The rectangle from (x0, y0) to (x1, y1) in normalised device coordinates
// as window pixels of the current viewport: (left, bottom, right, top).
struct WindowBox {
    GLint viewport[4] = {0, 0, 0, 0};
    double left, bottom, right, top;

    WindowBox(double x0, double y0, double x1, double y1) {
        glGetIntegerv(GL_VIEWPORT, viewport);
        // Maps -1 to the viewport's first edge and 1 to its far edge: with an origin of 0 and a
        // width of 800, x = 0.5 gives 1.5 * 800 / 2 = 600.
        const auto column = [&](double x) { return viewport[0] + (x + 1) * viewport[2] / 2; };
        const auto row = [&](double y) { return viewport[1] + (y + 1) * viewport[3] / 2; };
        left = column(std::min(x0, x1));
        right = column(std::max(x0, x1));
        bottom = row(std::min(y0, y1));
        top = row(std::max(y0, y1));
    }
};

}  // namespace

void glDeviceAddNdcBounds(DEGraphicDeviceToGL& device, double x0, double y0, double x1, double y1) {
    if (device.mBounds == nullptr) return;
    const double limit = 1e6;
    // Written as a negated "less than" so that NaN, which fails every comparison, also lands here.
    // Such a box has no usable pixel position, so the whole viewport is taken instead.
    if (!(std::fabs(x0) < limit && std::fabs(y0) < limit && std::fabs(x1) < limit && std::fabs(y1) < limit)) {
        device.mBounds->addViewport();
        return;
    }
    // Two pixels more on each side: line widths, smoothing and multisampling
    // reach a little past the geometry.
    const WindowBox box(x0, y0, x1, y1);
    const GLint* viewport = box.viewport;
    // Rounding goes outward before the margin is added: in a viewport 800 wide, -0.5 to 0.5
    // becomes columns 198 to 602. A box wholly outside the viewport ends up with reversed corners
    // after the clamping below, and add then ignores it.
    const int left = static_cast<int>(std::floor(box.left)) - 2;
    const int right = static_cast<int>(std::ceil(box.right)) + 2;
    const int bottom = static_cast<int>(std::floor(box.bottom)) - 2;
    const int top = static_cast<int>(std::ceil(box.top)) + 2;
    // Only the viewport is ever drawn.
    device.mBounds->add(std::max(left, viewport[0]), std::max(bottom, viewport[1]),
                        std::min(right, viewport[0] + viewport[2] - 1), std::min(top, viewport[1] + viewport[3] - 1));
}

// Records the box unclipped and in fractional pixels, three wider on each side. Unlike
// glDeviceAddNdcBounds it does not test for huge or non-finite coordinates, so the callers have to
// pass finite ones.
void glDeviceNoteNdcBox(DEGraphicDeviceToGL& device, double x0, double y0, double x1, double y1) {
    if (device.mFootprint == nullptr) return;
    const WindowBox box(x0, y0, x1, y1);
    device.mFootprint->addBox(box.left - 3, box.bottom - 3, box.right + 3, box.top + 3);
}

// A wave between 0 and 1 with k cycles a second, because 4 * k cancels the quarter turn a second
// of the phase. Whole values of k keep it continuous when the phase wraps.
double glDevicePulse(const DEGraphicDeviceToGL& device, double k) {
    return triangleWave(fraction(4 * k * device.mPhase));
}

void glDeviceWobbleTexture(const DEGraphicDeviceToGL& device, unsigned stateBits) {
    if ((stateBits & DE_STATE_HIGHLIGHTED) == 0) return;
    glMatrixMode(GL_TEXTURE);
    // Multiplies onto the current texture matrix and does not undo it, so a second call adds a
    // second shift unless the matrix is restored in between. The matrix mode is modelview
    // afterwards.
    glTranslated(device.mWobbleX, device.mWobbleY, 0.0);
    glMatrixMode(GL_MODELVIEW);
}

// Intersects the rectangle with the area in place. Note the parameter order: width comes before x
// and y, and height after them. On false, for an empty area or no overlap, the four values are
// unchanged. For an area 800 wide at 0, x = -30 with width 100 becomes x = 0 with width 70.
bool clipRectToArea(int areaWidth, int areaHeight, int& width, int& x, int& y, int& height, int areaX,
                    int areaY) {
    if (areaWidth <= 0 || areaHeight <= 0) return false;
    // The edges are computed in 64 bits, as x + width may exceed the range of int.
    const long long left = std::max<long long>(x, areaX);
    const long long bottom = std::max<long long>(y, areaY);
    const long long right =
        std::min<long long>(static_cast<long long>(x) + width, static_cast<long long>(areaX) + areaWidth);
    const long long top =
        std::min<long long>(static_cast<long long>(y) + height, static_cast<long long>(areaY) + areaHeight);
    if (right <= left || top <= bottom) return false;
    x = static_cast<int>(left);
    y = static_cast<int>(bottom);
    width = static_cast<int>(right - left);
    height = static_cast<int>(top - bottom);
    return true;
}

// Measures the label, projects its position, and then either reports its bounds, draws a pick
// rectangle, or draws frame, leader and pixels. A style set on the caller's text handle for
// measuring and rendering has to be undone on every way out.
void glDeviceDrawText(void* user, const DEGraphicTextInfo* text) {
    auto* device = static_cast<DEGraphicDeviceToGL*>(user);
    if (DEFailsHere(device != nullptr, u"DEGraphicDeviceToGL.cpp", __LINE__, u"dev != 0")) return;
    if ((device->mFlags & GL_DEVICE_NO_LABELS) != 0 || text == nullptr || text->textHandle == nullptr) return;
    if ((device->mFlags & GL_DEVICE_NOTHING_BEHIND) != 0) return;
    ++device->mDrawnItems;
    glDeviceEndPattern(*device);
    sTKHandle* handle = text->textHandle;
    const DEGraphicAttributesValuesInfo& attributes = device->mDevice.graphicAttributes;
    const unsigned state = device->mDevice.stateBits;
    const bool selection = (device->mFlags & GL_DEVICE_SELECTION) != 0;
    const bool hiddenParts = (device->mFlags & GL_DEVICE_HIDDEN_PARTS) != 0;
    // In a bounds pass only labels in an animated state count, and once the whole viewport is
    // covered no further box can enlarge it.
    if (device->mBounds != nullptr && ((state & GL_DEVICE_ANIMATED_STATES) == 0 || device->mBounds->wholeViewport))
        return;

    // Both lights remain off on return, so whatever is drawn next must enable the ones it needs.
    glDisable(GL_LIGHT2);
    glDisable(GL_LIGHT3);
    double M[16];
    double P[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int W = viewport[2];
    const int H = viewport[3];
    // Both sizes are divisors in the conversions from pixels below.
    if (W <= 0 || H <= 0) return;

    unsigned char colour[4];
    colourBytes(attributes.labelColor, colour);
    // The later test wins: with polygon stipple enabled the alpha is 32 even for hidden parts.
    if (hiddenParts) colour[3] = 64;
    if (glIsEnabled(GL_POLYGON_STIPPLE)) colour[3] = 32;
    const double zoom = device->mDevice.renderScale * attributes.pointSize;

    // Measure.
    int w = 0;
    int h = 0;
    bool anchorStyled = false;
    {
        // This small bitmap serves only for measuring; the one for drawing is created later, when
        // the visible size is known.
        TextDevice measure(TKCreateBitmapDevice(16, 16, nullptr));
        if (measure.device == nullptr) return;
        TKSetFont(measure.device, &attributes.labelFont, zoom);
        w = static_cast<int>(1000 * zoom);
        if (!selection && text->anchorId != nullptr && *text->anchorId != 0 &&
            (state & DE_STATE_HIGHLIGHTED) != 0) {
            // Changed before measuring, so that the measured size belongs to the same style that
            // is rendered.
            TKModifyAnchorStyle(handle, *text->anchorId, 3, 1);
            anchorStyled = true;
        }
        TKGetTextBoundingRect(handle, measure.device, &w, &h);
    }
    // Clears the flag, so calling it again does nothing.
    auto restoreAnchor = [&] {
        if (anchorStyled) TKModifyAnchorStyle(handle, *text->anchorId, 3, 0);
        anchorStyled = false;
    };

    // Position in normalised device coordinates.
    const bool anchored = text->anchored && text->anchorPoint != nullptr;
    // Without an anchor the label starts on the view axis, at the depth of the model origin, and
    // only the offsets move it sideways. An anchor point is read as four homogeneous coordinates.
    double e[4] = {0, 0, M[14], 1};
    if (anchored) transform(M, text->anchorPoint, e);
    double n[4];
    transform(P, e, n);
    // A vanishing or non-finite fourth coordinate has no position to draw at.
    if (!(std::fabs(n[3]) > 1e-12) || !std::isfinite(n[3])) {
        restoreAnchor();
        return;
    }
    // The perspective division. A finite divisor can still give an overflow or carry a NaN from
    // the matrices, hence the second test.
    for (int i = 0; i < 3; ++i) n[i] /= n[3];
    if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2])) {
        restoreAnchor();
        return;
    }
    // The offset is scaled by the projection but added after the division, so under perspective it
    // does not shrink with the anchor's distance.
    double x0 = n[0] + P[0] * text->offsetX;
    double y0 = n[1] + P[5] * text->offsetY;
    // P[10] is negative for the usual OpenGL projections, and a smaller depth is nearer, so this
    // term brings the label in front of its anchor.
    const double z0 = (anchored ? n[2] : 0.0) + 0.3 * P[10];
    // Device coordinates span 2 over the viewport: a text 100 pixels wide in a viewport of 800
    // gets dx = 0.25.
    double dx = 2.0 * w / W;
    double dy = 2.0 * h / H;

    if (device->mBounds != nullptr || device->mFootprint != nullptr) {
        // The text, its frame four pixels out, and the leader to the anchor.
        const double fx = 4.0 / W * 2, fy = 4.0 / H * 2;
        double left = x0 - fx, right = x0 + dx + fx, bottom = y0 - fy, top = y0 + dy + fy;
        if (anchored) {
            left = std::min(left, n[0]);
            right = std::max(right, n[0]);
            bottom = std::min(bottom, n[1]);
            top = std::max(top, n[1]);
        }
        if (device->mBounds != nullptr) {
            // A bounds pass ends here without drawing. With only a footprint wanted, the box is
            // noted below and drawing goes on.
            glDeviceAddNdcBounds(*device, left, bottom, right, top);
            restoreAnchor();
            return;
        }
        glDeviceNoteNdcBox(*device, left, bottom, right, top);
    }

    // For picking, the label is a filled rectangle, so a hit between the letters counts as well.
    if (selection) {
        pushIdentityMatrices();
        glBegin(GL_QUADS);
        glVertex3d(x0, y0, z0);
        glVertex3d(x0 + dx, y0, z0);
        glVertex3d(x0 + dx, y0 + dy, z0);
        glVertex3d(x0, y0 + dy, z0);
        glEnd();
        popMatrices();
        if (text->pickedFacet != nullptr && text->anchorId != nullptr) {
            int index = 0;
            // The two numbers are the viewport's lower left corner as seen from the text's upper
            // left corner, y downward. With W = 800, H = 600, x0 = -0.5, y0 = 0 and h = 20 they
            // are -200 and 320.
            TKPickTextElement(handle, -static_cast<int>(W / 2.0 * (1 + x0)),
                              static_cast<int>(H / 2.0 * (1 + y0)) + h, &index, text->pickedFacet,
                              text->anchorId);
        }
        // No style needs restoring here, because it is never changed in a selection pass.
        return;
    }

    // Frame and leader.
    pushIdentityMatrices();
    // In device coordinates 4.0 / W is two pixels, so the frame lies inside the margin measured
    // above. From here on x0 and y0 are the frame's corner, no longer the text's.
    x0 -= 4.0 / W;
    y0 -= 4.0 / H;
    dx += 8.0 / W;
    dy += 8.0 / H;
    // The raster position is set at the viewport's centre, since OpenGL discards pixels drawn from
    // a position that was clipped, and a label's corner may well be off screen. It must happen
    // while the identity matrices are in place; the move to the label follows with glBitmap.
    glRasterPos3d(0, 0, z0);
    if (!hiddenParts && (state & (DE_STATE_SELECTED | DE_STATE_HIGHLIGHTED)) != 0) {
        glColor4ub(colour[0], colour[1], colour[2], 255);
        glBegin(GL_LINE_STRIP);
        glVertex3d(x0, y0, z0);
        glVertex3d(x0 + dx, y0, z0);
        glVertex3d(x0 + dx, y0 + dy, z0);
        glVertex3d(x0, y0 + dy, z0);
        glVertex3d(x0, y0, z0);
        glEnd();
        if (anchored) {
            const double corners[4][2] = {{x0, y0}, {x0 + dx, y0}, {x0 + dx, y0 + dy}, {x0, y0 + dy}};
            double best[2] = {corners[0][0], corners[0][1]};
            // Negative means no candidate yet. The leader ends at the nearest of the four corners
            // and four edge midpoints; on a tie the first one found stays.
            double bestDistance = -1;
            for (int k = 0; k < 4; ++k) {
                const double* a = corners[k];
                const double* b = corners[(k + 1) % 4];
                const double candidates[2][2] = {{a[0], a[1]}, {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2}};
                for (const auto& c : candidates) {
                    const double d = (c[0] - n[0]) * (c[0] - n[0]) + (c[1] - n[1]) * (c[1] - n[1]);
                    if (bestDistance < 0 || d < bestDistance) {
                        bestDistance = d;
                        best[0] = c[0];
                        best[1] = c[1];
                    }
                }
            }
            glBegin(GL_LINE_STRIP);
            // The anchor end is drawn at the label's depth, not at the anchor's own, so the whole
            // line lies in one plane with the frame.
            glVertex3d(n[0], n[1], z0);
            glVertex3d(best[0], best[1], z0);
            glEnd();
        }
    }
    popMatrices();

    const bool cursor = fraction(4 * device->mPhase) > 0.5;  // the caret blinks once a second

    // Pixels.
    const double left = W / 2.0 + W / 2.0 * (n[0] + P[0] * text->offsetX);
    const double bottom = H / 2.0 + H / 2.0 * (n[1] + P[5] * text->offsetY);
    // Rejects NaN and values whose conversion to int would overflow.
    if (!(std::fabs(left) < 1e9) || !(std::fabs(bottom) < 1e9)) {
        restoreAnchor();
        return;
    }
    const int textLeft = static_cast<int>(left);
    const int textBottom = static_cast<int>(bottom);
    int cx = textLeft;
    int cy = textBottom;
    int cw = w;
    int ch = h;
    // Only the visible part is rendered, so the bitmap never exceeds the viewport however large
    // the text is. The coordinates count from the viewport's corner, which is why the area starts
    // at 0, 0.
    if (!clipRectToArea(W, H, cw, cx, cy, ch, 0, 0)) {
        restoreAnchor();
        return;
    }
    // White but fully transparent; the alpha test below drops these pixels.
    unsigned char background[4] = {255, 255, 255, 0};
    TextDevice pixels(TKCreateBitmapDevice(cw, ch, background));
    if (pixels.device == nullptr) {
        restoreAnchor();
        return;
    }
    TKSetFont(pixels.device, &attributes.labelFont, zoom);
    const int clippedLeft = cx - textLeft;
    // Rows are counted from the top of the text. With H = 600, a text at 590 of height 20 keeps 10
    // rows, and (590 + 20) - (590 + 10) = 10 rows are skipped.
    const int clippedTop = (textBottom + h) - (cy + ch);
    // The negative origin shifts the hidden columns and rows out of the bitmap, while w and h
    // remain those of the whole text so that its layout does not change.
    TKRenderText(handle, pixels.device, -clippedLeft, -clippedTop, 0, 0, w, h, cursor);
    restoreAnchor();
    int bw = 0;
    int bh = 0;
    const unsigned char* data = nullptr;
    if (TKGetBitmap(pixels.device, &bw, &bh, &data, colour) != 1 || data == nullptr || bw <= 0 || bh <= 0)
        return;
    // An empty bitmap draws nothing but moves the raster position by whole pixels, without the
    // clipping test. For W = 800 and cx = 370 the move is -30 from the centre.
    glBitmap(0, 0, 0, 0, static_cast<GLfloat>(cx - W / 2), static_cast<GLfloat>(cy - H / 2), nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    // Blending may already be on for the caller, so it is switched off at the end only if it was
    // off here. The alpha test is off on return in any case.
    const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    const bool flashing = !hiddenParts && (state & (DE_STATE_HIGHLIGHTED | DE_STATE_CONST_INPUT)) != 0;
    if (flashing) {
        // Runs from -0.5 to 0.5 twice a second, darkening and brightening the text. Alpha gets no
        // bias, so the letters keep their shape.
        const auto bias = static_cast<GLfloat>(glDevicePulse(*device, 2) - 0.5);
        glPixelTransferf(GL_RED_BIAS, bias);
        glPixelTransferf(GL_GREEN_BIAS, bias);
        glPixelTransferf(GL_BLUE_BIAS, bias);
    }
    glDrawPixels(bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, data);
    if (flashing) {
        // The bias is global state and would tint every later pixel transfer, texture uploads
        // included.
        glPixelTransferf(GL_RED_BIAS, 0);
        glPixelTransferf(GL_GREEN_BIAS, 0);
        glPixelTransferf(GL_BLUE_BIAS, 0);
    }
    glDisable(GL_ALPHA_TEST);
    if (!blending) glDisable(GL_BLEND);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace de

// The OpenGL graphic device: its record at construction, the pulse, wobble
// and caret blink taken from the clock, rectangle clipping, and labels drawn
// as tinted blocks by a text kit that renders solid rectangles.
#include "DEGraphicDeviceToGL.h"

#include <gtest/gtest.h>
#include <ovxbase/DETextKit.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "GLContext.h"
#include "InterfaceFixture.h"

namespace degraphicdevicetogl_test {

namespace {

using ovxtest::GLTestContext;

// A text kit whose every text is a solid block of 40 x 12 pixels in the
// tint colour.
struct SolidBlockKit {
    // Stands behind the opaque sTKRenderDevice handle. The pixel buffer stays empty until a bitmap
    // is asked for.
    struct Device {
        int width;
        int height;
        std::vector<unsigned char> pixels;
    };
    // Point of the last pick request, kept so that a test can check the coordinates the device
    // worked out.
    int pickX = 0;
    int pickY = 0;
    int picks = 0;
    int renders = 0;
    bool lastCursor = false;
    // Creations minus destructions. TearDown expects 0, so a device that is created and never
    // destroyed fails its test.
    int liveDevices = 0;
};
// The text interface is registered as a plain function pointer and can carry no fixture, so it
// finds the current test's counters here. Null outside SetUp and TearDown, which makes the
// interface answer -1.
SolidBlockKit* kit = nullptr;

// Message handler registered as the text interface class. It serves only messages without an
// object; for these the meaning of argument depends on the message, an info struct for most and
// the device itself for the destroy message.
int solidBlockTextInterface(sDEObject* object, int message, void* argument) {
    if (object != nullptr || kit == nullptr) return -1;
    switch (message) {
        case DE_ID_TK_CREATE_BITMAP_DEVICE: {
            auto* info = static_cast<DETkCreateBitmapDeviceInfo*>(argument);
            // The handle is really a SolidBlockKit::Device. Each later message has to cast it back
            // to that type, and the destroy message must delete it as that type so that its pixel
            // vector is freed.
            info->device =
                reinterpret_cast<sTKRenderDevice*>(new SolidBlockKit::Device{info->width, info->height, {}});
            ++kit->liveDevices;
            return 1;
        }
        case DE_ID_TK_DESTROY_DEVICE:
            delete reinterpret_cast<SolidBlockKit::Device*>(argument);
            --kit->liveDevices;
            return 1;
        case DE_ID_TK_SET_FONT:
            return 1;
        // The label tests derive their pixel positions from this size: a block starting at column
        // 150 covers columns 150 to 189, and one starting at row 50 covers rows 50 to 61.
        case DE_ID_TK_GET_TEXT_BOUNDING_RECT: {
            auto* info = static_cast<DETkGetTextBoundingRectInfo*>(argument);
            *info->width = 40;
            *info->height = 12;
            return 1;
        }
        case DE_ID_TK_RENDER_TEXT:
            ++kit->renders;
            kit->lastCursor = static_cast<DETkRenderTextInfo*>(argument)->showCursor;
            return 1;
        // Fills the whole device with the tint, four bytes a pixel, whatever text was rendered
        // before. The caller receives a pointer into the device's own vector, so it holds only
        // until the device is destroyed or its bitmap is requested again.
        case DE_ID_TK_GET_BITMAP: {
            auto* info = static_cast<DETkGetBitmapInfo*>(argument);
            auto* device = reinterpret_cast<SolidBlockKit::Device*>(info->device);
            device->pixels.assign(4 * device->width * device->height, 0);
            for (int i = 0; i < device->width * device->height; ++i)
                std::memcpy(&device->pixels[4 * i], info->tint, 4);
            *info->width = device->width;
            *info->height = device->height;
            *info->pixels = device->pixels.data();
            return 1;
        }
        // Answers with the fixed pair 7 and 3, which the selection test looks for in its own
        // output variables.
        case DE_ID_TK_PICK_TEXT_ELEMENT: {
            auto* info = static_cast<DETkPickTextElementInfo*>(argument);
            kit->pickX = info->x;
            kit->pickY = info->y;
            ++kit->picks;
            *info->facet = 7;
            *info->internalID = 3;
            return 1;
        }
        // Messages not handled above are acknowledged as successful but fill in nothing.
        default:
            return 1;
    }
}

// Clocks return milliseconds, so this one stands still at t = 1 s.
double fixedClock() {
    return 1000.0;
}
double halfSecondClock() {
    return 500.0;
}

// Gives each test a 200 x 100 framebuffer with identity matrices. A point (x, y) then lands on
// pixel (100 + 100x, 50 + 50y), the rule behind the pixel positions in the label tests.
class GraphicDeviceTest : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        ASSERT_EQ(DERegisterClass(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT, 0, &solidBlockTextInterface), 1);
        kit = &blocks;
        // renderClock() hands out a reference to a shared function pointer. A test may replace it
        // again, and the choice lasts until TearDown puts the real clock back.
        de::renderClock() = &fixedClock;
        // The context has to be current and its framebuffer in place before a test constructs a
        // device, because the constructor records the viewport size and sets lights.
        context = std::make_unique<GLTestContext>();
        ASSERT_TRUE(context->makeCurrent());
        ASSERT_TRUE(context->makeFramebuffer(200, 100));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);  // as the render passes set it
        // White background: a pixel that still reads 255, 255, 255 was not touched by a label.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override {
        // Must come after the test body, whose local graphic devices are gone by now, and reads
        // the fixture's own kit rather than the global pointer.
        EXPECT_EQ(blocks.liveDevices, 0);
        kit = nullptr;
        de::renderClock() = [] { return DEGetTimeInMS(); };
        // Releases the shared GL data while the context still exists; after context.reset() there
        // would be no context left to delete it in.
        de::releaseSharedGLData(de::sharedGLDataCache());
        context.reset();
        iftest::InterfaceTest::TearDown();
    }

    // A label record of the device's object: blue, zoom 1.
    void styleLabel(de::DEGraphicDeviceToGL& device, unsigned state) {
        // Scale 10 times point size 0.1 gives the zoom of 1, at which the 40 x 12 block covers 40
        // x 12 pixels.
        device.mDevice.renderScale = 10.0;
        device.mDevice.graphicAttributes.pointSize = 0.1;
        const unsigned char blue[4] = {0, 0, 255, 255};
        // Copied as bytes so that the order red, green, blue, alpha holds in memory whatever the
        // byte order of the machine.
        std::memcpy(&device.mDevice.graphicAttributes.labelColor, blue, 4);
        device.mDevice.stateBits = state;
    }

    // Colour of one framebuffer pixel without its alpha, with y counted from the bottom row. The
    // values are widened to int so that they compare with plain integer lists.
    std::vector<int> rgb(int x, int y) {
        std::vector<unsigned char> p = context->pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    SolidBlockKit blocks;
    std::unique_ptr<GLTestContext> context;
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double origin[4] = {0, 0, 0, 1};
    // Only has to be non-null: the kit never looks behind it, and a null handle would suppress the
    // label.
    sTKHandle* const someText = reinterpret_cast<sTKHandle*>(0x10);
};

TEST_F(GraphicDeviceTest, ConstructionFillsTheRecord) {
    const int layers[2] = {1, 3};
    de::DEGraphicDeviceToGL device(identity, identity, 2, layers, 0, 2.5);
    EXPECT_TRUE(device.isValid());
    EXPECT_EQ(device.mDevice.mkDevice.acceptedKinds, 7);
    EXPECT_EQ(device.mDevice.mkDevice.viewportWidth, 200);
    EXPECT_EQ(device.mDevice.mkDevice.viewportHeight, 100);
    EXPECT_EQ(device.mDevice.mkDevice.displayValue1, 20.0);
    EXPECT_EQ(device.mDevice.mkDevice.displayValue2, 2.0);
    EXPECT_EQ(device.mDevice.mkDevice.user, &device);
    EXPECT_EQ(device.mDevice.userData, &device);
    EXPECT_EQ(device.mDevice.nblayers, 2);
    EXPECT_EQ(device.mDevice.visibleLayers[1], 3);
    // The layer list must be the device's own copy, so its address differs from the caller's array
    // while the contents match.
    EXPECT_NE(device.mDevice.visibleLayers, layers);
    EXPECT_NE(device.mDevice.clippingTransfo, nullptr);
    EXPECT_NE(device.mDevice.surfaceClippingTransfo, nullptr);
    EXPECT_EQ(device.mDevice.renderScale, 2.5);
    // The low 16 bits are all set in the default mask.
    EXPECT_EQ(device.mDefaults.mask, 0xffffu);
    EXPECT_EQ(device.mDefaults.pointStyle, 2);
    EXPECT_EQ(device.mDefaults.surfaceStyle, 0);
    unsigned char red[4];
    std::memcpy(red, &device.mDefaults.pointColors[0], 4);
    EXPECT_EQ(std::vector<int>(red, red + 4), (std::vector<int>{204, 0, 0, 255}));
}

// Each of the three low flag bits takes the same bit out of acceptedKinds, which is 7 without
// flags: flags 2 leave 7 - 2 = 5, flags 5 leave 2, and flags 7 leave 0. A layer count without an
// array, or an array without a count, both end as zero layers.
TEST_F(GraphicDeviceTest, FlagsExcludeKindsAndMissingLayersStayEmpty) {
    de::DEGraphicDeviceToGL none(identity, identity, 0, nullptr, 7, 1.0);
    EXPECT_EQ(none.mDevice.mkDevice.acceptedKinds, 0);
    EXPECT_EQ(none.mDevice.nblayers, 0);
    EXPECT_EQ(none.mDevice.visibleLayers, nullptr);
    const int layer = 1;
    de::DEGraphicDeviceToGL nullLayers(identity, identity, 1, nullptr, 2, 1.0);
    EXPECT_EQ(nullLayers.mDevice.mkDevice.acceptedKinds, 5);
    EXPECT_EQ(nullLayers.mDevice.nblayers, 0);
    de::DEGraphicDeviceToGL noCount(identity, identity, 0, &layer, 5, 1.0);
    EXPECT_EQ(noCount.mDevice.mkDevice.acceptedKinds, 2);
    EXPECT_EQ(noCount.mDevice.nblayers, 0);
}

double quarterSecondClock() {
    return 250.0;
}
double threeQuarterSecondClock() {
    return 1750.0;
}

// Each pass takes its animation from the clock: the phase turns a quarter a
// second; a highlighted object pulses at 2 Hz (light 2 between 0.2 and 0.6),
// a selected one at 0.5 Hz (light 3 between 0 and 1); the wobble moves the
// pattern of a highlighted object and the caret of a typed label blinks
// once a second.
TEST_F(GraphicDeviceTest, PulseWobbleAndCaretFollowTheClock) {
    // Expected values for one clock reading. The pulses rise and fall in straight lines: at 0.5 Hz
    // the way up takes 1 s, so t = 0.25 s gives 0.25, and t = 1.75 s, on the way down, gives 0.25
    // again. Light 2 is 0.2 + 0.4 times the 2 Hz pulse, hence 0.2 or 0.6; light 3 equals the 0.5
    // Hz pulse.
    const struct {
        de::RenderClock clock;
        double phase, pulse2, pulseHalf, wobbleX, wobbleY, light2, light3;
        bool caret;
    } cases[] = {
        // t = 1 s: phase 1/4, 2 Hz at a trough, 0.5 Hz at its crest.
        {&fixedClock, 0.25, 0.0, 1.0, 0.025, 0.0, 0.2, 1.0, false},
        // t = 0.5 s: phase 1/8.
        {&halfSecondClock, 0.125, 0.0, 0.5, 0.025, 0.0, 0.2, 0.5, false},
        // t = 0.25 s: phase 1/16, the 2 Hz pulse at its crest.
        {&quarterSecondClock, 0.0625, 1.0, 0.25, -0.025, 0.0, 0.6, 0.25, false},
        // t = 1.75 s: phase 7/16, the caret shown.
        {&threeQuarterSecondClock, 0.4375, 1.0, 0.25, -0.025, 0.0, 0.6, 0.25, true},
    };
    for (const auto& c : cases) {
        // Must precede the construction, since the device takes its phase, wobble and lights from
        // the clock at that moment.
        de::renderClock() = c.clock;
        de::DEGraphicDeviceToGL device(identity, identity, 0, nullptr, 0, 1.0);
        const double t = c.clock();
        EXPECT_DOUBLE_EQ(device.mPhase, c.phase) << t;
        EXPECT_NEAR(de::glDevicePulse(device, 2), c.pulse2, 1e-9) << t;
        EXPECT_NEAR(de::glDevicePulse(device, 0.5), c.pulseHalf, 1e-9) << t;
        EXPECT_NEAR(device.mWobbleX, c.wobbleX, 1e-4) << t;
        EXPECT_NEAR(device.mWobbleY, c.wobbleY, 1e-3) << t;
        GLfloat ambient2[4], ambient3[4];
        // No drawing has happened yet, so these are the light values left by the constructor.
        glGetLightfv(GL_LIGHT2, GL_AMBIENT, ambient2);
        glGetLightfv(GL_LIGHT3, GL_AMBIENT, ambient3);
        EXPECT_NEAR(ambient2[0], c.light2, 1e-6) << t;
        EXPECT_NEAR(ambient3[0], c.light3, 1e-6) << t;

        styleLabel(device, 0);
        // Fields in order: text, anchor, the two offsets, whether the label follows its anchor,
        // and two places for pick results, here not wanted.
        DEGraphicTextInfo text{someText, origin, 0, 0, true, nullptr, nullptr};
        de::glDeviceDrawText(&device, &text);
        EXPECT_EQ(kit->lastCursor, c.caret) << t;
    }
    // Between two of those moments the wobble moves across.
    de::renderClock() = [] { return 1062.5; };
    // The table has wobbleY at 0 throughout, so a value stuck at zero would pass it. This reading,
    // 1/16 s after the first case, shows that the sideways motion really happens.
    de::DEGraphicDeviceToGL device(identity, identity, 0, nullptr, 0, 1.0);
    EXPECT_GT(std::fabs(device.mWobbleY), 0.02);
}

// Pure integer arithmetic, so it needs neither fixture nor GL context. Rectangles that merely
// touch the area count as outside: x = 100 in an area 100 wide, or x = -10 with width 10.
TEST(ClipRectToArea, IntersectsWithTheArea) {
    struct Case {
        // The rectangle is listed as width, x, y, height, the order in which clipRectToArea takes
        // it. Example: width 40 at x = -10 keeps 30 at x = 0, and height 20 at y = 45 in an area
        // 50 high keeps 5. In the last case x + w is exactly 0, while x - w would overflow an int.
        int areaW, areaH, w, x, y, h, areaX, areaY;
        bool inside;
        int outW, outX, outY, outH;
    };
    const Case cases[] = {
        {100, 50, 10, 5, 5, 10, 0, 0, true, 10, 5, 5, 10},       // wholly inside
        {100, 50, 40, -10, 45, 20, 0, 0, true, 30, 0, 45, 5},    // cut left and top
        {100, 50, 40, 80, -5, 10, 0, 0, true, 20, 80, 0, 5},     // cut right and bottom
        {100, 50, 10, 100, 0, 10, 0, 0, false, 0, 0, 0, 0},      // just right of it
        {100, 50, 10, -10, 0, 10, 0, 0, false, 0, 0, 0, 0},      // just left of it
        {0, 50, 10, 0, 0, 10, 0, 0, false, 0, 0, 0, 0},          // empty area
        {100, 50, 0, 5, 5, 10, 0, 0, false, 0, 0, 0, 0},         // empty rectangle
        {20, 20, 10, 15, 15, 10, 10, 10, true, 10, 15, 15, 10},  // offset area
        {20, 20, 10, 25, 5, 10, 10, 10, true, 5, 25, 10, 5},     // offset area, cut
        {100, 50, 2000000000, -2000000000, 0, 10, 0, 0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Fresh copies, because the function trims the rectangle in place through its arguments.
        int w = c.w, x = c.x, y = c.y, h = c.h;
        const bool inside = de::clipRectToArea(c.areaW, c.areaH, w, x, y, h, c.areaX, c.areaY);
        EXPECT_EQ(inside, c.inside) << c.x << "," << c.y;
        // The trimmed values are compared only for a rectangle that is inside; what they hold
        // after a false result is left open.
        if (inside && c.inside) {
            EXPECT_EQ(w, c.outW);
            EXPECT_EQ(x, c.outX);
            EXPECT_EQ(y, c.outY);
            EXPECT_EQ(h, c.outH);
        }
    }
}

TEST_F(GraphicDeviceTest, ALabelIsATintedBlockAtItsProjectedAnchor) {
    de::DEGraphicDeviceToGL device(identity, identity, 0, nullptr, 0, 10.0);
    styleLabel(device, 0);
    DEGraphicTextInfo text{someText, origin, 0.5, 0.0, true, nullptr, nullptr};
    // Goes through the callback and user pointer stored in the record, the way a renderer reaches
    // the device, whereas the other label tests call glDeviceDrawText directly.
    device.mDevice.textCallback(device.mDevice.userData, &text);
    glFinish();
    // Anchor at the viewport centre (100, 50); offset 0.5 = 50 pixels right.
    EXPECT_EQ(rgb(151, 51), (std::vector<int>{0, 0, 255}));
    // Last column and last row of the block: 150 + 40 - 1 = 189 and 50 + 12 - 1 = 61. The three
    // probes after it lie just outside on the left, above and on the right.
    EXPECT_EQ(rgb(189, 61), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(rgb(149, 51), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(150, 62), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(190, 55), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(blocks.renders, 1);
}

// Flag 16 selects the hidden part look, where the same selected label loses its frame and turns
// translucent.
TEST_F(GraphicDeviceTest, ASelectedLabelIsFramedExceptInTheHiddenPartLook) {
    for (unsigned flags : {0u, 16u}) {
        // Without clearing, the frame drawn in the first pass would still be there when the second
        // checks that it is absent.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        de::DEGraphicDeviceToGL device(identity, identity, 0, nullptr, flags, 10.0);
        styleLabel(device, DE_STATE_SELECTED);
        DEGraphicTextInfo text{someText, origin, 0.0, 0.0, true, nullptr, nullptr};
        de::glDeviceDrawText(&device, &text);
        glFinish();
        // The frame runs 2 pixels outside the block: columns 97/98, rows 47/48.
        auto framed = [&](int x, int y) {
            // Accepts either of two neighbouring columns, as a line on a pixel boundary may be
            // rasterized to one or the other.
            return rgb(x, y) == std::vector<int>{0, 0, 255} || rgb(x + 1, y) == std::vector<int>{0, 0, 255};
        };
        EXPECT_EQ(framed(97, 55), flags == 0) << flags;
        // The block itself: opaque blue, or blue at alpha 64 over white.
        const std::vector<int> inside = rgb(110, 55);
        if (flags == 0) {
            EXPECT_EQ(inside, (std::vector<int>{0, 0, 255}));
        } else {
            // One blend at alpha 64 leaves red at 255 * (1 - 64/255) = 191. Blending the block
            // twice would bring it to about 143, below the lower bound.
            EXPECT_GT(inside[0], 150);
            EXPECT_LT(inside[0], 255);
            EXPECT_EQ(inside[2], 255);
        }
    }
}

TEST_F(GraphicDeviceTest, SelectionModeSendsAQuadAndPicksTheElement) {
    de::DEGraphicDeviceToGL device(identity, identity, 0, nullptr, 32, 10.0);
    styleLabel(device, 0);
    // Start values differ from the kit's 7 and 3, so the final checks prove that both were
    // written.
    int facet = -1;
    int anchor = 0;
    DEGraphicTextInfo text{someText, origin, 0.0, 0.0, true, &facet, &anchor};
    // The quad must keep the caller's current colour, so red is expected below and not the blue of
    // the label.
    glColor4ub(255, 0, 0, 255);
    de::glDeviceDrawText(&device, &text);
    glFinish();
    EXPECT_EQ(rgb(110, 55), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(rgb(141, 55), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(blocks.renders, 0);
    ASSERT_EQ(blocks.picks, 1);
    // The block's upper left corner is at column 100 and height 50 + 12 = 62. Seen from there,
    // with y counted downwards, window point (0, 0) is at (-100, 62).
    EXPECT_EQ(blocks.pickX, -100);
    EXPECT_EQ(blocks.pickY, 62);
    EXPECT_EQ(facet, 7);
    EXPECT_EQ(anchor, 3);
}

TEST_F(GraphicDeviceTest, NothingIsDrawnWithoutTextLabelsOrAFiniteAnchor) {
    // A w of 0 is a point at infinity, which cannot be divided down to a screen position.
    const double atInfinity[4] = {1, 0, 0, 0};
    const double notFinite[4] = {NAN, 0, 0, 1};
    struct Case {
        unsigned flags;
        sTKHandle* handle;
        const double* anchor;
    };
    // Each case has one reason to draw nothing: the flag 8 that turns text off, a missing text, an
    // anchor at infinity, and an anchor that is not a number.
    const Case cases[] = {
        {8, someText, origin}, {0, nullptr, origin}, {0, someText, atInfinity}, {0, someText, notFinite}};
    for (const Case& c : cases) {
        de::DEGraphicDeviceToGL device(identity, identity, 0, nullptr, c.flags, 10.0);
        styleLabel(device, 0);
        DEGraphicTextInfo text{c.handle, c.anchor, 0.0, 0.0, true, nullptr, nullptr};
        de::glDeviceDrawText(&device, &text);
    }
    // Null arguments have to be tolerated as well. The checks that follow cover this call and the
    // whole loop together.
    de::glDeviceDrawText(nullptr, nullptr);
    glFinish();
    EXPECT_EQ(blocks.renders, 0);
    EXPECT_EQ(rgb(110, 55), (std::vector<int>{255, 255, 255}));
}

TEST_F(GraphicDeviceTest, ALabelFixedInTheViewIgnoresItsAnchor) {
    de::DEGraphicDeviceToGL device(identity, identity, 0, nullptr, 0, 10.0);
    styleLabel(device, 0);
    // If this anchor were used, the block would start at pixel (140, 70), since 100 + 90 - 50 =
    // 140 and 50 + 45 - 25 = 70.
    const double farAway[4] = {0.9, 0.9, 0, 1};
    DEGraphicTextInfo text{someText, farAway, -0.5, -0.5, false, nullptr, nullptr};
    de::glDeviceDrawText(&device, &text);
    glFinish();
    // (0, 0) moved by (-0.5, -0.5): lower-left pixel (50, 25).
    EXPECT_EQ(rgb(51, 26), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(rgb(49, 26), (std::vector<int>{255, 255, 255}));
}

}  // namespace

}  // namespace degraphicdevicetogl_test

// The device's command handling and the drawing of points and segments:
// polygons counted in feedback mode, colours read back from a framebuffer.
#include <gtest/gtest.h>
#include <ovxmk/MKGraphics.h>

#include <cstring>
#include <memory>
#include <vector>

#include "DEGraphicDeviceToGL.h"
#include "GLContext.h"
#include "InterfaceFixture.h"
#include "TubeDrawing.h"

namespace {

using ovxtest::GLTestContext;

class PrimitiveDrawingTest : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        context = std::make_unique<GLTestContext>();
        ASSERT_TRUE(context->makeCurrent());
        ASSERT_TRUE(context->makeFramebuffer(200, 200));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        device = std::make_unique<de::DEGraphicDeviceToGL>(identity, identity, 0, nullptr, 0, 1.0);
        ASSERT_TRUE(device->isValid());
    }
    void TearDown() override {
        device.reset();
        de::releaseSharedGLData(de::sharedGLDataCache());
        context.reset();
        iftest::InterfaceTest::TearDown();
    }

    void send(int command, int second = 0, int third = 0, const double* point = nullptr,
              const double* attributes = nullptr) {
        MKGraphicCommand c{command, second, third, point, attributes};
        device->mDevice.mkDevice.callback(device->mDevice.mkDevice.user, &c);
    }

    // Polygons drawn by f in feedback mode.
    template <class F>
    int polygons(F f) {
        std::vector<GLfloat> buffer(1 << 20);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        f();
        const GLint size = glRenderMode(GL_RENDER);
        int count = 0;
        for (GLint i = 0; i < size;) {
            const auto token = static_cast<GLint>(buffer[i]);
            if (token == GL_POLYGON_TOKEN) {
                const auto n = static_cast<GLint>(buffer[i + 1]);
                ++count;
                i += 2 + 3 * n;
            } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                       token == GL_COPY_PIXEL_TOKEN) {
                i += 1 + 3;
            } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                i += 1 + 6;
            } else {
                i += 2;  // pass-through
            }
        }
        return count;
    }

    // A segment from (-x, 0, 0) to (x, 0, 0) with arrow bits.
    void segment(double x, int arrows) {
        const double a[4] = {-x, 0, 0, 1};
        const double b[4] = {x, 0, 0, 1};
        const double t0 = 0;
        const double t1 = 1;
        send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_LINE_PIECES);
        send(MK_GRAPHIC_VERTEX, 0, 0, a, &t0);
        send(MK_GRAPHIC_VERTEX, arrows, 0, b, &t1);
        send(MK_GRAPHIC_END);
    }

    std::vector<int> rgb(int x, int y) {
        std::vector<unsigned char> p = context->pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<GLTestContext> context;
    std::unique_ptr<de::DEGraphicDeviceToGL> device;
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

TEST_F(PrimitiveDrawingTest, APointIsItsStyleGlyphInItsColour) {
    const double at[4] = {0, 0, 0, 1};
    send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_POINTS);
    send(MK_GRAPHIC_VERTEX, 0, 0, at);
    send(MK_GRAPHIC_END);
    glFinish();
    // The default: a box of half-size 0.1 (10 pixels) in (204, 0, 0).
    EXPECT_EQ(rgb(100, 100), (std::vector<int>{204, 0, 0}));
    EXPECT_EQ(rgb(108, 100), (std::vector<int>{204, 0, 0}));
    EXPECT_EQ(rgb(112, 100), (std::vector<int>{255, 255, 255}));
}

TEST_F(PrimitiveDrawingTest, PointsAreSkippedWhenExcludedAtInfinityOrWithoutStyle) {
    const double finite[4] = {0, 0, 0, 1};
    const double infinite[4] = {1, 0, 0, 0};
    auto onePoint = [&](const double* p) {
        return polygons([&] {
            send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_POINTS);
            send(MK_GRAPHIC_VERTEX, 0, 0, p);
            send(MK_GRAPHIC_END);
        });
    };
    EXPECT_EQ(onePoint(finite), 12);  // the box: six quads, fed back as triangles
    EXPECT_EQ(onePoint(infinite), 0);
    device->mFlags = de::GL_DEVICE_NO_POINTS;
    EXPECT_EQ(onePoint(finite), 0);
    device->mFlags = 0;
    device->mDevice.graphicAttributes.mask = 0x1;  // a style of 0 given
    device->mDevice.graphicAttributes.pointStyle = 0;
    EXPECT_EQ(onePoint(finite), 0);
    device->mDevice.graphicAttributes.pointStyle = 3;  // octahedron
    EXPECT_EQ(onePoint(finite), 8);
}

TEST_F(PrimitiveDrawingTest, OneBeginCarriesARunOfPrimitivesAndAnEndStopsDrawing) {
    std::vector<double> points;
    for (int i = 0; i < 6; ++i) points.insert(points.end(), {-0.5 + 0.2 * i, 0, 0, 1});
    const int drawn = polygons([&] {
        send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_POINTS);
        for (int i = 0; i < 6; ++i) send(MK_GRAPHIC_VERTEX, 0, 0, &points[4 * i]);
        send(MK_GRAPHIC_END);
    });
    EXPECT_EQ(drawn, 6 * 12);
    // A vertex after the end keeps the counts of the last kind, draws nothing.
    EXPECT_EQ(polygons([&] { send(MK_GRAPHIC_VERTEX, 0, 0, &points[0]); }), 0);
    // An end without an active primitive changes nothing.
    send(MK_GRAPHIC_END);
    EXPECT_EQ(device->mActivePrimitive, 0);
}

TEST_F(PrimitiveDrawingTest, SegmentsAreCylindersWithArrowHeadsOutsideTheHiddenPartLook) {
    const double axis[3] = {1, 0, 0};
    const double tip[3] = {0, 0, 0};
    const int cone = polygons([&] { de::glDrawCone(12, true, 0.1, 0.2, axis, tip); });
    const int cylinder = polygons([&] { segment(0.5, 0); });
    ASSERT_GT(cone, 0);
    ASSERT_GT(cylinder, 0);
    // Radius 0.06: heads of length 0.36 each.
    EXPECT_EQ(polygons([&] { segment(0.5, 2); }), cylinder + cone);
    EXPECT_EQ(polygons([&] { segment(0.5, 3); }), cylinder + 2 * cone);
    // Shorter than both heads: the cones and no cylinder.
    EXPECT_EQ(polygons([&] { segment(0.3, 3); }), 2 * cone);
    device->mFlags = de::GL_DEVICE_HIDDEN_PARTS;
    EXPECT_EQ(polygons([&] { segment(0.5, 3); }), cylinder);
    device->mFlags = de::GL_DEVICE_NO_CURVES;
    EXPECT_EQ(polygons([&] { segment(0.5, 3); }), 0);
    device->mFlags = 0;
    EXPECT_EQ(polygons([&] { segment(0.0, 0); }), 0);  // zero length
}

TEST_F(PrimitiveDrawingTest, ASegmentCoversItsAxisInItsColour) {
    device->mDevice.graphicAttributes.mask = 0x20 | 0x10;
    const unsigned char green[4] = {0, 200, 0, 255};
    std::memcpy(&device->mDevice.graphicAttributes.curveColors1[0], green, 4);
    device->mDevice.graphicAttributes.curveRadius = 0.05;
    segment(0.5, 0);
    glFinish();
    EXPECT_EQ(rgb(100, 100), (std::vector<int>{0, 200, 0}));
    EXPECT_EQ(rgb(60, 102), (std::vector<int>{0, 200, 0}));
    EXPECT_EQ(rgb(100, 110), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(155, 100), (std::vector<int>{255, 255, 255}));
}

}  // namespace

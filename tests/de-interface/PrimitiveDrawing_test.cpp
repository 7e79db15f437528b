// The device's command handling and the drawing of every kind: polygons
// counted in feedback mode, colours read back from a framebuffer.
#include "PrimitiveDrawing.h"

#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEBitmaps.h>
#include <ovxde/DEMathKernel.h>
#include <ovxmk/MKGraphics.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DEGraphicDeviceToGL.h"
#include "GLContext.h"
#include "GLFeedback.h"
#include "InterfaceFixture.h"
#include "SurfaceDrawing.h"
#include "TubeDrawing.h"
#include "Vector3.h"

namespace primitivedrawing_test {

namespace {

using ovxtest::GLTestContext;

// Fixture for the drawing tests: a 200 x 200 pixel framebuffer under identity matrices, so one
// unit is 100 pixels and the origin is pixel (100, 100). A length of 0.1 is therefore 10 pixels,
// the rule behind the pixel positions in the tests. Primitives reach the device as commands
// through send; results are read back either as polygon counts from feedback mode or as colours
// from the framebuffer.
class PrimitiveDrawingTest : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        // The context has to be current before the GL calls below and before the device is built,
        // since GL calls act on the current context.
        context = std::make_unique<GLTestContext>();
        ASSERT_TRUE(context->makeCurrent());
        ASSERT_TRUE(context->makeFramebuffer(200, 200));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // White is the background the tests look for: a pixel still reading (255, 255, 255) was
        // not drawn on.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        device = std::make_unique<de::DEGraphicDeviceToGL>(identity, identity, 0, nullptr, 0, 1.0);
        ASSERT_TRUE(device->isValid());
    }
    // Takes things down in the reverse order of SetUp: the device goes before the shared GL data
    // it points to, and both go while the context still exists.
    void TearDown() override {
        device.reset();
        de::releaseSharedGLData(de::sharedGLDataCache());
        context.reset();
        iftest::InterfaceTest::TearDown();
    }

    // Plays the part of the math kernel by calling the device's callback with one command. The
    // meaning of second and third depends on the command: a begin carries the primitive kind and,
    // for triangles, a colour tag; a vertex carries arrow bits for a segment or the number of arcs
    // for a conic batch.
    void send(int command, int second = 0, int third = 0, const double* point = nullptr,
              const double* attributes = nullptr) {
        MKGraphicCommand c{command, second, third, point, attributes};
        device->mDevice.mkDevice.callback(device->mDevice.mkDevice.user, &c);
    }

    // Polygons drawn by f in feedback mode.
    template <class F>
    int polygons(F f) {
        // In feedback mode GL writes the transformed primitives as floats into this buffer and
        // leaves the framebuffer alone. The buffer has to be given before the mode is entered. If
        // it overflows, glRenderMode answers a negative size, the loop below does not run and the
        // count is 0.
        std::vector<GLfloat> buffer(1 << 20);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        f();
        // Leaving feedback mode answers the number of floats written, not the number of
        // primitives, so the tokens have to be walked one by one.
        const GLint size = glRenderMode(GL_RENDER);
        int count = 0;
        for (GLint i = 0; i < size;) {
            const auto token = static_cast<GLint>(buffer[i]);
            if (token == GL_POLYGON_TOKEN) {
                // A polygon is its token, its vertex count and three floats a vertex (GL_3D): a
                // triangle takes 2 + 3 * 3 = 11 entries. A wrong step would make the walk read
                // coordinates as tokens.
                const auto n = static_cast<GLint>(buffer[i + 1]);
                ++count;
                i += 2 + 3 * n;
            } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                       token == GL_COPY_PIXEL_TOKEN) {
                // The token and one vertex.
                i += 1 + 3;
            } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                // The token and two vertices.
                i += 1 + 6;
            } else {
                i += 2;  // pass-through
            }
        }
        return count;
    }

    // A segment from (-x, 0, 0) to (x, 0, 0) with arrow bits.
    void segment(double x, int arrows) {
        // The arrow bits go with the second vertex, the one that completes the piece: in the tests
        // 0 gives no head, 2 gives one and 3 gives both. t0 and t1 are the curve parameters at the
        // ends.
        const double a[4] = {-x, 0, 0, 1};
        const double b[4] = {x, 0, 0, 1};
        const double t0 = 0;
        const double t1 = 1;
        send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_LINE_PIECES);
        send(MK_GRAPHIC_VERTEX, 0, 0, a, &t0);
        send(MK_GRAPHIC_VERTEX, arrows, 0, b, &t1);
        send(MK_GRAPHIC_END);
    }

    // Drops alpha, so that a pixel compares with a plain triple. Rows count upwards from the
    // bottom, as in GL.
    std::vector<int> rgb(int x, int y) {
        std::vector<unsigned char> p = context->pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<GLTestContext> context;
    std::unique_ptr<de::DEGraphicDeviceToGL> device;
    // Sixteen entries, column by column as GL reads a matrix. The constructor sets it before SetUp
    // runs, so it is ready when the device is built.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// The glyph spans pixels 90 to 110 around the centre: column 108 is still inside it and column 112
// is background.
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

// Each onePoint call sends a whole begin, vertex and end, so a changed flag or attribute is tried
// on a fresh run. The infinite point has a last coordinate of 0 and so has no place to draw a
// glyph at.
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
    // A mask bit tells the device that the matching attribute is given. Without bit 0x1 the point
    // style below would not replace the default.
    device->mDevice.graphicAttributes.mask = 0x1;  // a style of 0 given
    device->mDevice.graphicAttributes.pointStyle = 0;
    EXPECT_EQ(onePoint(finite), 0);
    device->mDevice.graphicAttributes.pointStyle = 3;  // octahedron
    // An octahedron has eight triangular faces, which tells this glyph from the box with its
    // twelve triangles.
    EXPECT_EQ(onePoint(finite), 8);
}

// One begin may be followed by any number of points, each drawn as its vertex arrives. Six boxes
// of twelve triangles make 72 polygons.
TEST_F(PrimitiveDrawingTest, OneBeginCarriesARunOfPrimitivesAndAnEndStopsDrawing) {
    std::vector<double> points;
    // Four homogeneous coordinates a point, x from -0.5 to 0.5 in steps of 0.2. The vector is
    // filled before its addresses are handed out, since growing it would move the elements.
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

// Counts of a lone cone and a lone cylinder are taken first, and the other cases are stated as
// sums of them, so the test does not depend on how finely either is divided.
TEST_F(PrimitiveDrawingTest, SegmentsAreCylindersWithArrowHeadsOutsideTheHiddenPartLook) {
    const double axis[3] = {1, 0, 0};
    const double tip[3] = {0, 0, 0};
    const int cone = polygons([&] { de::glDrawCone(12, true, 0.1, 0.2, axis, tip); });
    const int cylinder = polygons([&] { segment(0.5, 0); });
    ASSERT_GT(cone, 0);
    ASSERT_GT(cylinder, 0);
    // Radius 0.06: heads of length 0.36 each.
    EXPECT_EQ(polygons([&] { segment(0.5, 2); }), cylinder + cone);
    // The segment is 1 long and its two heads take 2 * 0.36 = 0.72, which leaves 0.28 for the
    // cylinder. The segment of the next case is only 0.6 long, less than 0.72, and so has no
    // cylinder.
    EXPECT_EQ(polygons([&] { segment(0.5, 3); }), cylinder + 2 * cone);
    // Shorter than both heads: the cones and no cylinder.
    EXPECT_EQ(polygons([&] { segment(0.3, 3); }), 2 * cone);
    device->mFlags = de::GL_DEVICE_HIDDEN_PARTS;
    // In the hidden part look the same segment loses both heads and keeps its cylinder.
    EXPECT_EQ(polygons([&] { segment(0.5, 3); }), cylinder);
    device->mFlags = de::GL_DEVICE_NO_CURVES;
    // With curves excluded neither the cylinder nor its heads are drawn.
    EXPECT_EQ(polygons([&] { segment(0.5, 3); }), 0);
    device->mFlags = 0;
    EXPECT_EQ(polygons([&] { segment(0.0, 0); }), 0);  // zero length
}

// The segment runs from pixel 50 to 150 along row 100, and its radius of 0.05 is 5 pixels. So (60,
// 102) lies on it, (100, 110) is beside it and (155, 100) is past its end.
TEST_F(PrimitiveDrawingTest, ASegmentCoversItsAxisInItsColour) {
    // Bit 0x20 gives the curve colour and 0x10 the curve radius; 0x8, left out here, would give
    // the style.
    device->mDevice.graphicAttributes.mask = 0x20 | 0x10;
    const unsigned char green[4] = {0, 200, 0, 255};
    // The colour entry is filled byte by byte in the order red, green, blue, alpha, the order
    // glColor4ubv reads too.
    std::memcpy(&device->mDevice.graphicAttributes.curveColors1[0], green, 4);
    device->mDevice.graphicAttributes.curveRadius = 0.05;
    segment(0.5, 0);
    glFinish();
    EXPECT_EQ(rgb(100, 100), (std::vector<int>{0, 200, 0}));
    EXPECT_EQ(rgb(60, 102), (std::vector<int>{0, 200, 0}));
    EXPECT_EQ(rgb(100, 110), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(155, 100), (std::vector<int>{255, 255, 255}));
}

TEST_F(PrimitiveDrawingTest, DashedSegmentsKeepTheirDashesAndLeaveNoPatternOnWhatFollows) {
    // Dashed (pattern 2), radius 0.05, parameters 0.25 to 3 along (-0.8, 0, 0) to (0.8, 0, 0).
    DEGraphicAttributesValuesInfo& attributes = device->mDevice.graphicAttributes;
    // Style, radius and colour are all given, so none of the defaults takes part in the
    // comparison.
    attributes.mask = 0x8 | 0x10 | 0x20;
    attributes.curveStyle = 2;
    attributes.curveRadius = 0.05;
    const unsigned char green[4] = {0, 200, 0, 255};
    std::memcpy(&attributes.curveColors1[0], green, 4);
    const double t0 = 0.25;
    const double t1 = 3;
    // Reads the pixel row along the segment's axis, then clears both buffers so that the next
    // drawing starts on white. The read has to come before the clear.
    auto axisRow = [&] {
        glFinish();
        std::vector<unsigned char> row(4 * 200);
        glReadPixels(0, 100, 200, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return row;
    };
    // The shared unit cylinder under a texture matrix mapping s to
    // (t1 - t0)(s + t0): the dashes the segment must show.
    const de::SharedGLData& shared = *device->mSharedData;
    de::bindPatternTexture(shared, 2);
    glColor4ubv(green);
    glPushMatrix();
    // Stretches the unit cylinder to the segment's place: it starts at x = -0.8, is 1.6 long and
    // so ends at 0.8, with radius 0.05.
    glTranslated(-0.8, 0, 0);
    glScaled(1.6, 0.05, 0.05);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // GL applies the later call first to a coordinate, so s is shifted by t0 and then scaled by
    // 2.75. s = 0 becomes 0.6875 and s = 1 becomes 3.4375.
    glScaled(t1 - t0, 1, 1);
    glTranslated(t0, 0, 0);
    glCallList(shared.listBase + 8);
    // The pop acts on the stack of the current matrix mode, so the modelview has to be selected
    // again before it.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    de::endPatternTexture();
    const std::vector<unsigned char> expected = axisRow();

    // Two runs: the second finds the pattern still bound.
    for (int run = 0; run < 2; ++run) {
        const double a[4] = {-0.8, 0, 0, 1};
        const double b[4] = {0.8, 0, 0, 1};
        send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_LINE_PIECES);
        send(MK_GRAPHIC_VERTEX, 0, 0, a, &t0);
        send(MK_GRAPHIC_VERTEX, 0, 0, b, &t1);
        send(MK_GRAPHIC_END);
        const std::vector<unsigned char> drawn = axisRow();
        int gaps = 0;
        // The green has no red in it, so a red of 255 means background. The segment covers columns
        // 20 to 180, which leaves about 40 columns beyond its ends; a count above 40 therefore
        // needs gaps between dashes.
        for (int x = 0; x < 200; ++x) gaps += drawn[4 * x] == 255 ? 1 : 0;
        EXPECT_GT(gaps, 40) << run;  // dashed, and beyond its ends
        int differing = 0;
        // Red alone is enough to tell dash from background, so one channel is compared. One column
        // may differ, as where a dash edge falls on a pixel can be decided by rounding.
        for (int x = 0; x < 200; ++x) differing += drawn[4 * x] != expected[4 * x] ? 1 : 0;
        EXPECT_LE(differing, 1) << run;
    }

    // A point after the dashed segment is drawn whole, untextured.
    send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_LINE_PIECES);
    // This segment lies at y = 0.5, row 150, well clear of the point's rows 90 to 110. It is there
    // only to leave the device with a dashed pattern.
    const double a[4] = {-0.8, 0.5, 0, 1};
    const double b[4] = {0.8, 0.5, 0, 1};
    send(MK_GRAPHIC_VERTEX, 0, 0, a, &t0);
    send(MK_GRAPHIC_VERTEX, 0, 0, b, &t1);
    send(MK_GRAPHIC_END);
    // attributes is a reference into the device, so this puts the device itself back to its
    // default look before the point is drawn.
    attributes = DEGraphicAttributesValuesInfo{};
    glTexCoord1d(0.75);  // a gap of the dashes, were they still on
    const double at[4] = {0, 0, 0, 1};
    send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_POINTS);
    send(MK_GRAPHIC_VERTEX, 0, 0, at);
    send(MK_GRAPHIC_END);
    glFinish();
    // The columns are spread over the whole width of the box, so a dash pattern still in force
    // would show as a wrong colour in at least part of it.
    for (int x : {92, 96, 100, 104, 108}) EXPECT_EQ(rgb(x, 100), (std::vector<int>{204, 0, 0})) << x;

    // The end of a pass ends the pattern.
    send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_LINE_PIECES);
    send(MK_GRAPHIC_VERTEX, 0, 0, a, &t0);
    send(MK_GRAPHIC_VERTEX, 0, 0, b, &t1);
    send(MK_GRAPHIC_END);
    // The device keeps a pattern bound from one primitive to the next, so whoever ends a pass has
    // to end the pattern too. Otherwise 1D texturing and the alpha test would act on what is drawn
    // next.
    de::glDeviceEndPattern(*device);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_1D), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), GL_FALSE);
}

// Surfaces draw only with a surface style; style 1 is the plain pattern.
void giveSurfaceStyle(DEGraphicAttributesValuesInfo& attributes, double thickness) {
    // Adds the bits that give surface style and thickness and keeps those already set, so a test
    // may add further attributes before or after this call.
    attributes.mask |= 0x80 | 0x100;
    attributes.surfaceStyle = 1;
    attributes.surfaceThickness = thickness;
}

// Thickness 0 draws each triangle once, 6 polygons in all; a thickness of 0.02 draws it as two
// sheets, 12 polygons.
TEST_F(PrimitiveDrawingTest, OneBeginOfTrianglesDrawsEveryTriangleAsOneOrTwoSheets) {
    std::vector<double> corners;
    // Each pass adds three corners of four coordinates. The triangles are 0.2 wide and start 0.3
    // apart, so they do not touch.
    for (int i = 0; i < 6; ++i) {
        const double x = -0.9 + 0.3 * i;
        corners.insert(corners.end(), {x, 0, 0, 1, x + 0.2, 0, 0, 1, x, 0.2, 0, 1});
    }
    const double texture[2] = {0, 0};
    auto sixTriangles = [&] {
        return ovxtest::feedbackCount([&] {
            send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_TRIANGLES);
            // Every third vertex completes a triangle; 18 vertices in one begin make six.
            for (int i = 0; i < 18; ++i) send(MK_GRAPHIC_VERTEX, 0, 0, &corners[4 * i], texture);
            send(MK_GRAPHIC_END);
        });
    };
    EXPECT_EQ(sixTriangles(), 0);  // the default surface has no style
    giveSurfaceStyle(device->mDevice.graphicAttributes, 0);
    EXPECT_EQ(sixTriangles(), 6);
    giveSurfaceStyle(device->mDevice.graphicAttributes, 0.02);
    EXPECT_EQ(sixTriangles(), 12);
    device->mFlags = de::GL_DEVICE_NO_SURFACES;
    EXPECT_EQ(sixTriangles(), 0);
}

// The tag wraps around the number of colours: with three colours, tag 3 takes entry 0 (red) again
// and tag -1 takes entry 2 (blue). The negative case matters because the plain C++ remainder of -1
// by 3 is -1, an index before the array.
TEST_F(PrimitiveDrawingTest, TrianglesTakeTheColourOfTheirTagAmongTheSurfaceColours) {
    DEGraphicAttributesValuesInfo& attributes = device->mDevice.graphicAttributes;
    giveSurfaceStyle(attributes, 0);
    // Bit 0x200 gives the surface colours; without it the default colour would be used for every
    // tag.
    attributes.mask |= 0x200;
    const unsigned char colours[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int i = 0; i < 3; ++i) std::memcpy(&attributes.surfaceColors1[i], colours[i], 4);
    attributes.surfaceColor1Count = 3;
    // A triangle over the full width of the window at its base, with its top in the middle. Pixel
    // (100, 90) is y = -0.1 on its centre line, far from any edge.
    const double corners[12] = {-1, -1, 0, 1, 1, -1, 0, 1, 0, 1, 0, 1};
    const double texture[2] = {0, 0};
    const std::vector<int> expected[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 0}, {0, 0, 255}};
    const int tags[] = {0, 1, 2, 3, -1};
    for (int i = 0; i < 5; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_TRIANGLES, tags[i]);
        for (int k = 0; k < 3; ++k) send(MK_GRAPHIC_VERTEX, 0, 0, corners + 4 * k, texture);
        send(MK_GRAPHIC_END);
        glFinish();
        EXPECT_EQ(rgb(100, 90), expected[i]) << "tag " << tags[i];
    }
    // No colour count: the first entry.
    attributes.surfaceColor1Count = 0;
    glClear(GL_COLOR_BUFFER_BIT);
    send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_TRIANGLES, 2);
    for (int k = 0; k < 3; ++k) send(MK_GRAPHIC_VERTEX, 0, 0, corners + 4 * k, texture);
    send(MK_GRAPHIC_END);
    glFinish();
    EXPECT_EQ(rgb(100, 90), (std::vector<int>{255, 0, 0}));
}

// Drawing as a 3D view draws (a perspective lens, a turned figure, two-sided
// lighting from a local viewer, fog, the depth test), compared pixel by pixel
// with the drawing the same primitive had through the shared list, the
// modelview and its pattern texture.
class LitViewDrawingTest : public PrimitiveDrawingTest {
protected:
    // Runs after the base SetUp, which leaves both matrices at identity; the frustum is multiplied
    // onto that.
    void SetUp() override {
        PrimitiveDrawingTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        // The near plane is 2 and the far plane 12 units from the eye, with the figure about 5
        // units away.
        glFrustum(-1, 1, -1, 1, 2, 12);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        const GLfloat light0[4] = {1, 2, 3, 0};
        const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1};
        // GL transforms a light's position by the modelview in force at this call. It is the
        // identity here, so the light stays fixed to the eye while turnFigure turns the figure.
        // The last coordinate of 0 makes it a light from a direction.
        glLightfv(GL_LIGHT0, GL_POSITION, light0);
        glLightfv(GL_LIGHT1, GL_SPECULAR, grey);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 70);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        // From here on glColor sets the ambient and diffuse material; with lighting on, the
        // colours sent would otherwise have no effect.
        glEnable(GL_COLOR_MATERIAL);
        // Frames that stretch a unit cylinder also change the length of its normals. GL has to
        // bring them back to unit length, or the lighting would depend on the radius.
        glEnable(GL_NORMALIZE);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        // Fog changes colour with depth, so a primitive drawn at a wrong depth also shows in the
        // comparison. At distance 5 a pixel keeps (9 - 5) / (9 - 4) = 0.8 of its own colour.
        glFogf(GL_FOG_START, 4);
        glFogf(GL_FOG_END, 9);
        glEnable(GL_FOG);
    }

    // The figure turned by the angles (degrees) about x and then y, 5 units
    // in front of the eye; mirrored in x on request.
    static void turnFigure(double aboutX, double aboutY, bool mirrored = false) {
        // Starts from the identity, so turns do not add up from one case to the next. GL applies
        // the last call first to a vertex: it is mirrored, turned about y, turned about x and then
        // moved away from the eye.
        glLoadIdentity();
        glTranslated(0, 0, -5);
        glRotated(aboutX, 1, 0, 0);
        glRotated(aboutY, 0, 1, 0);
        if (mirrored) glScaled(-1, 1, 1);
    }

    template <class F>
    std::vector<unsigned char> picture(F draw) {
        // The depth buffer has to be cleared with the colours: under GL_LESS a second drawing at
        // the same depths as the first would be rejected and the picture would stay white.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        glFinish();
        std::vector<unsigned char> rgba(200 * 200 * 4);
        glReadPixels(0, 0, 200, 200, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // Pixels that differ, and pixels not of the white background in a.
    static int differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int count = 0;
        // Compares red, green and blue of each pixel and leaves alpha out.
        for (size_t i = 0; i < a.size(); i += 4) count += std::memcmp(&a[i], &b[i], 3) != 0 ? 1 : 0;
        return count;
    }
    static int covered(const std::vector<unsigned char>& a) {
        int count = 0;
        // A pixel counts once when any of its three channels is not 255. The tests use this to
        // make sure a picture shows something before they compare it, as two empty pictures would
        // be equal too.
        for (size_t i = 0; i < a.size(); i += 4) count += a[i] != 255 || a[i + 1] != 255 || a[i + 2] != 255;
        return count;
    }
};

// Each segment is drawn twice, once directly through the frame and pattern texture on the
// modelview and once through the device's commands, and the two pictures are compared.
TEST_F(LitViewDrawingTest, ASegmentDrawsAsTheSharedCylinderUnderItsFrameDid) {
    DEGraphicAttributesValuesInfo& attributes = device->mDevice.graphicAttributes;
    // Style and radius are given but not the colour (0x20), so the device draws in its default
    // colour, which the reference drawing sets by hand.
    attributes.mask = 0x8 | 0x10;
    attributes.curveRadius = 0.08;
    const unsigned char colour[4] = {153, 187, 153, 255};  // the default curve colour
    const struct {
        double from[3];
        double to[3];
    } segments[] = {
        {{-1.5, 0.2, 0}, {1.5, -0.3, 0.4}},    // along x
        {{1.2, -1, 0.5}, {-1.3, 1.1, -0.6}},   // against x
        {{0.1, -1.4, 0.2}, {-0.2, 1.3, 0}},    // along y
        {{0.3, 0.2, -1.5}, {-0.1, 0.3, 1.5}},  // along z, towards the eye
    };
    const double t0 = 0.25;
    const double t1 = 3;
    // Plain (style 1, pattern 0) and dashed (style 2, pattern 2).
    for (int style : {1, 2}) {
        attributes.curveStyle = style;
        const int pattern = style == 1 ? 0 : 2;
        for (double aboutY : {0.0, 35.0, 80.0}) {
            turnFigure(25, aboutY);
            for (const auto& segment : segments) {
                const std::vector<unsigned char> before = picture([&] {
                    double d[3];
                    for (int i = 0; i < 3; ++i) d[i] = segment.to[i] - segment.from[i];
                    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                    double frame[16];
                    // Builds the matrix that carries the unit cylinder onto the segment, from its
                    // direction, length, radius and starting point.
                    de::segmentFrame(d, length, 0.08, segment.from, frame);
                    de::bindPatternTexture(*device->mSharedData, pattern);
                    glColor4ubv(colour);
                    glPushMatrix();
                    glMultMatrixd(frame);
                    const double unitEnd[3] = {1, 0, 0};
                    const double origin[3] = {0, 0, 0};
                    // The texture coordinate runs from 2 * 2.75 * 0.25 = 1.375 at the start to 2 *
                    // 2.75 * 1.25 = 6.875 at the end.
                    de::glDrawCylinder(4, 1, true, true, 1.0, 2 * (t1 - t0) * t0, 2 * (t1 - t0) * (1 + t0),
                                       unitEnd, origin);
                    glPopMatrix();
                    de::endPatternTexture();
                });
                const std::vector<unsigned char> after = picture([&] {
                    const double a[4] = {segment.from[0], segment.from[1], segment.from[2], 1};
                    const double b[4] = {segment.to[0], segment.to[1], segment.to[2], 1};
                    send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_LINE_PIECES);
                    send(MK_GRAPHIC_VERTEX, 0, 0, a, &t0);
                    send(MK_GRAPHIC_VERTEX, 0, 0, b, &t1);
                    send(MK_GRAPHIC_END);
                    // Ends the pattern inside the picture, so that it does not reach the reference
                    // drawing of the next segment.
                    de::glDeviceEndPattern(*device);
                });
                // Guards the comparison below, which two blank pictures would pass.
                ASSERT_GT(covered(before), 100);
                // The same pixels in the same colours, but for an edge pixel
                // or two: the frame now multiplies in double precision.
                EXPECT_LE(differing(before, after), 2)
                    << "style " << style << " turned " << aboutY << " from " << segment.from[0];
            }
        }
    }
}

// The framed unit cylinder as it was drawn before its sides became one run
// of triangles: a quad strip per side.
void drawCylinderAsQuadStrips(const double m[16], double s0, double s1) {
    using de::Vector3;
    // The table is read as one turn in 16 steps, indexed modulo 16.
    const std::vector<double>& sine = de::sineTable(4);
    // The matrix is stored by columns: entries 12 to 14 are the starting point, 0 to 2 the axis
    // over its full length, and 4 to 6 and 8 to 10 the two radius vectors.
    const Vector3 origin(m[12], m[13], m[14]);
    const Vector3 along(m[0], m[1], m[2]);
    const Vector3 first(m[4], m[5], m[6]);
    const Vector3 second(m[8], m[9], m[10]);
    // A point of the circle at step k as an offset from the axis. Four steps on is a quarter turn,
    // so the same table also gives the cosine: step 0 is the second radius vector and step 4 is
    // minus the first.
    auto ring = [&](int k) { return first * -sine[k % 16] + second * sine[(k + 4) % 16]; };
    for (int k = 0; k < 16; ++k) {
        const Vector3 nk = ring(k);
        const Vector3 nk1 = ring(k + 1);
        // The offsets have the length of the radius and are kept for the positions; separate
        // copies are brought to unit length as normals.
        Vector3 normalK = nk;
        Vector3 normalK1 = nk1;
        de::normalizeAtBits(normalK, 40);
        de::normalizeAtBits(normalK1, 40);
        glBegin(GL_QUAD_STRIP);
        // The two passes are the two ends of the cylinder; each adds a pair of vertices, and the
        // two pairs make the one quad of this side.
        for (int i = 0; i <= 1; ++i) {
            const double s = s0 + i * (s1 - s0);
            const Vector3 centre = origin + along * static_cast<double>(i);
            const Vector3 p = centre + nk;
            const Vector3 q = centre + nk1;
            glNormal3d(normalK.x, normalK.y, normalK.z);
            // The second texture coordinate goes once around the cylinder, from 0 to 1 in
            // sixteenths. The last side ends at 16 / 16 and not at 0, so the pattern does not run
            // backwards across it.
            glTexCoord2d(s, k / 16.0);
            glVertex3d(p.x, p.y, p.z);
            glNormal3d(normalK1.x, normalK1.y, normalK1.z);
            glTexCoord2d(s, (k + 1) / 16.0);
            glVertex3d(q.x, q.y, q.z);
        }
        glEnd();
    }
}

// The two ways of drawing have to agree in every pixel. That asks for the same vertices, normals
// and texture coordinates, and for quads split into triangles without a visible change.
TEST_F(LitViewDrawingTest, TheFramedCylinderAsOneRunOfTrianglesIsTheQuadStripsPicture) {
    const unsigned char colour[4] = {153, 187, 153, 255};
    const struct {
        double from[3];
        double to[3];
        double radius;
    } segments[] = {
        {{-1.5, 0.2, 0}, {1.5, -0.3, 0.4}, 0.08},   // along x
        {{1.2, -1, 0.5}, {-1.3, 1.1, -0.6}, 0.3},   // against x, thick
        {{0.1, -1.4, 0.2}, {-0.2, 1.3, 0}, 0.05},   // along y
        {{0.3, 0.2, -1.5}, {-0.1, 0.3, 2.5}, 0.2},  // along z, through the near plane
    };
    for (int pattern : {0, 2}) {
        for (double aboutY : {0.0, 35.0, 80.0}) {
            turnFigure(25, aboutY);
            for (const auto& segment : segments) {
                double d[3];
                for (int i = 0; i < 3; ++i) d[i] = segment.to[i] - segment.from[i];
                const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                double frame[16];
                de::segmentFrame(d, length, segment.radius, segment.from, frame);
                // Takes the drawing function as an argument, so that pattern, colour, frame and
                // texture range are the same for both and only the way of sending the sides
                // differs.
                auto draw = [&](void (*cylinder)(const double*, double, double)) {
                    return picture([&] {
                        de::bindPatternTexture(*device->mSharedData, pattern);
                        glColor4ubv(colour);
                        cylinder(frame, 0.5, 7.25);
                        de::endPatternTexture();
                    });
                };
                const std::vector<unsigned char> strips = draw(&drawCylinderAsQuadStrips);
                const std::vector<unsigned char> triangles = draw(&de::glDrawFramedUnitCylinder);
                ASSERT_GT(covered(strips), 100);
                EXPECT_EQ(differing(strips, triangles), 0)
                    << "pattern " << pattern << " turned " << aboutY << " from " << segment.from[0];
            }
        }
    }
}

// The reference draws both sheets directly in a fixed order; the device is asked to send the
// nearer one first. With the depth test on the order may change how much work is done but not the
// picture, which has to match exactly.
TEST_F(LitViewDrawingTest, AThickTriangleDrawsItsNearerSheetFirstAndTheSamePicture) {
    DEGraphicAttributesValuesInfo& attributes = device->mDevice.graphicAttributes;
    giveSurfaceStyle(attributes, 0.02);
    const double corners[12] = {-1.4, -1.2, 0.3, 1, 1.5, -0.9, -0.2, 1, -0.1, 1.4, 0.1, 1};
    const double textures[6] = {0, 0, 2.9, 0.3, 1.3, 2.6};
    const unsigned char colour[4] = {102, 102, 204, 255};  // the default surface colour
    const struct {
        double aboutX;
        double aboutY;
        bool mirrored;
    } turns[] = {{0, 0, false},     {30, 20, false}, {150, 40, false},
                 {200, -30, false}, {30, 20, true},  {190, 10, true}};
    // The turns past 90 degrees about x show the other side of the triangle, and the mirrored ones
    // reverse its sense of rotation. Both can change which sheet is nearer, so the choice cannot
    // rest on the order of the corners alone.
    for (const auto& turn : turns) {
        turnFigure(turn.aboutX, turn.aboutY, turn.mirrored);
        const std::vector<unsigned char> bothSheets = picture([&] {
            de::bindPatternTexture(*device->mSharedData, 7);
            glColor4ubv(colour);
            de::glDrawThickTriangle(corners, corners + 4, corners + 8, true, true, textures, textures + 2,
                                    textures + 4, 0.02);
            de::endPatternTexture();
        });
        auto draw = [&] {
            send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_TRIANGLES);
            for (int k = 0; k < 3; ++k) send(MK_GRAPHIC_VERTEX, 0, 0, corners + 4 * k, textures + 2 * k);
            send(MK_GRAPHIC_END);
        };
        // Asks the device for the nearer sheet first; the flag is taken back after both the
        // feedback and the picture have been drawn.
        device->mFlags = de::GL_DEVICE_NEARER_SHEETS;
        // Feedback lists polygons in the order they were sent, which the finished picture cannot
        // show.
        const std::vector<ovxtest::FeedbackPolygon> sheets = ovxtest::feedbackPolygons(draw);
        const std::vector<unsigned char> nearerFirst = picture([&] {
            draw();
            de::glDeviceEndPattern(*device);
        });
        device->mFlags = 0;
        const std::string turned = std::to_string(turn.aboutX) + " " + std::to_string(turn.aboutY) +
                                   (turn.mirrored ? " mirrored" : "");
        // Has to stop the test here on any other count, since the next check reads both entries.
        ASSERT_EQ(sheets.size(), 2u) << turned;
        // Window depth grows away from the eye, so the smaller sum over the three corners is the
        // nearer sheet.
        EXPECT_LT(sheets[0][0].z + sheets[0][1].z + sheets[0][2].z,
                  sheets[1][0].z + sheets[1][1].z + sheets[1][2].z)
            << turned;
        ASSERT_GT(covered(bothSheets), 2000);
        EXPECT_EQ(differing(bothSheets, nearerFirst), 0) << turned;
    }
}

// mDrawnItems tells a later pass whether an earlier one drew anything. One segment raises it from
// 0 to 1, and a primitive that is left out does not change it.
TEST_F(PrimitiveDrawingTest, AfterASurfacePassThatDrewNothingTheHiddenPartPassSendsNothing) {
    device->mDrawnItems = 0;
    EXPECT_GT(polygons([&] { segment(0.5, 0); }), 0);
    EXPECT_EQ(device->mDrawnItems, 1);
    // The flags of a hidden part pass that follows an empty surface pass: with nothing in front
    // there can be no hidden part, so the segment is not sent at all.
    device->mFlags = de::GL_DEVICE_NO_SURFACES | de::GL_DEVICE_HIDDEN_PARTS | de::GL_DEVICE_NOTHING_BEHIND;
    EXPECT_EQ(polygons([&] { segment(0.5, 0); }), 0);
    EXPECT_EQ(device->mDrawnItems, 1);
    // Excluded primitives are not counted.
    device->mFlags = de::GL_DEVICE_NO_CURVES;
    segment(0.5, 0);
    EXPECT_EQ(device->mDrawnItems, 1);
}

TEST_F(PrimitiveDrawingTest, CubicPiecesOfOneBeginCarryTheTextureOffsetAndAVertexBeforeAnyBeginDrawsNothing) {
    // A second device that has never had a begin. The fixture's send always goes to the fixture's
    // own device, so this one is called directly.
    de::DEGraphicDeviceToGL fresh(identity, identity, 0, nullptr, 0, 1.0);
    const double lone[4] = {0, 0, 0, 1};
    MKGraphicCommand vertex{MK_GRAPHIC_VERTEX, 0, 0, lone, nullptr};
    EXPECT_EQ(ovxtest::feedbackCount([&] { de::glDeviceDrawPrimitive(&fresh, &vertex); }), 0);

    // Two straight pieces of length 0.5 and one at infinity.
    const double points[12][4] = {{-0.5, 0, 0, 1}, {-0.4, 0, 0, 1}, {-0.1, 0, 0, 1}, {0, 0, 0, 1},
                                  {0, 0, 0, 1},    {0.1, 0, 0, 1},  {0.4, 0, 0, 1},  {0.5, 0, 0, 1},
                                  {0, 0, 0, 1},    {1, 0, 0, 0},    {0.4, 0, 0, 1},  {0.5, 0, 0, 1}};
    const double parameter = 0;
    const int kind = 6;
    // Four vertices make one cubic piece. No end is sent, so the run is still open when the next
    // feedback pass goes on with it.
    const int one = ovxtest::feedbackCount([&] {
        send(MK_GRAPHIC_BEGIN, kind);
        for (int i = 0; i < 4; ++i) send(MK_GRAPHIC_VERTEX, 0, 0, points[i], &parameter);
    });
    EXPECT_GT(one, 0);
    // The offset grows by the length drawn, here from x = -0.5 to 0, so that a pattern runs on
    // without a break into the next piece.
    EXPECT_DOUBLE_EQ(device->mTextureOffset, 0.5);
    const int more = ovxtest::feedbackCount([&] {
        // Eight more vertices are two pieces: the first adds its 0.5 to the offset, the second has
        // a point with last coordinate 0 and adds neither polygons nor length. The offset ends at
        // 1.0.
        for (int i = 4; i < 12; ++i) send(MK_GRAPHIC_VERTEX, 0, 0, points[i], &parameter);
        send(MK_GRAPHIC_END);
    });
    EXPECT_EQ(more, one);  // the piece with a point at infinity draws nothing
    EXPECT_DOUBLE_EQ(device->mTextureOffset, 1.0);
    send(MK_GRAPHIC_BEGIN, kind);
    // A new begin starts the pattern over.
    EXPECT_EQ(device->mTextureOffset, 0.0);
}

// Fixture for spheres given by a centre and radius, with a second sphere that bounds them. Results
// are compared with the polygon counts of the shared unit sphere lists.
class SphereDrawingTest : public PrimitiveDrawingTest {
protected:
    void SetUp() override {
        PrimitiveDrawingTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        // Widens the view to 20 units each way. The largest sphere has radius 8 and the farthest
        // centre is at 10, so nothing is clipped; feedback reports polygons after clipping, and a
        // clipped sphere would give another count.
        glOrtho(-20, 20, -20, 20, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        giveSurfaceStyle(device->mDevice.graphicAttributes, 0.02);
    }

    // A sphere (centre, radius) with its bounding sphere.
    int sphere(const double centre[3], double r, const double boundCentre[3], double bound) {
        // Centre and radius share the four numbers of one vertex. The primitive takes two such
        // vertices, the sphere and then its bound.
        const double first[4] = {centre[0], centre[1], centre[2], r};
        const double second[4] = {boundCentre[0], boundCentre[1], boundCentre[2], bound};
        const double texture[2] = {0, 0};
        return ovxtest::feedbackCount(
            [&] {
                send(MK_GRAPHIC_BEGIN, 9);
                send(MK_GRAPHIC_VERTEX, 0, 0, first, texture);
                send(MK_GRAPHIC_VERTEX, 0, 0, second, texture);
                send(MK_GRAPHIC_END);
            },
            size_t(1) << 23);
    }

    // Polygons of the shared unit sphere n.
    int list(int n) {
        // Runs the list by itself; the count does not depend on the radius as long as the sphere
        // stays inside the view.
        return ovxtest::feedbackCount([&] { glCallList(device->mSharedData->listBase + n); }, size_t(1)
                                                                                                  << 23);
    }
};

// A bound with radius 0 or less is no bound. For the radii tried, the list number is 4 plus the
// base-two logarithm: 0.5 takes list 3, 1 takes list 4 and 8 takes list 7.
TEST_F(SphereDrawingTest, AnUnboundedSphereIsTheUnitSphereListOfItsRadius) {
    const double origin[3] = {0, 0, 0};
    EXPECT_EQ(sphere(origin, 0.5, origin, 0), list(3));
    EXPECT_EQ(sphere(origin, 1, origin, 0), list(4));
    EXPECT_EQ(sphere(origin, 8, origin, -1), list(7));
    // A sphere of radius 0 has nothing to draw.
    EXPECT_EQ(sphere(origin, 0, origin, 0), 0);
}

TEST_F(SphereDrawingTest, ABoundingSphereDrawsTheWholeSphereTheCutPartOrNothing) {
    const double origin[3] = {0, 0, 0};
    const double near[3] = {1, 0, 0};
    const double far[3] = {10, 0, 0};
    const int whole = list(4);
    // The sphere reaches at most 1 + 1 = 2 from the bound's centre, less than 5. The next one
    // comes no nearer than 10 - 1 = 9 and is wholly outside.
    EXPECT_EQ(sphere(near, 1, origin, 5), whole);    // inside
    EXPECT_EQ(sphere(far, 1, origin, 5), 0);         // outside
    EXPECT_EQ(sphere(origin, 1, origin, 1), whole);  // concentric, bound not smaller
    EXPECT_EQ(sphere(origin, 1, origin, 0.5), 0);    // concentric, bound smaller
    // Two unit spheres with centres 1 apart cross each other, so only a part is drawn. It is a
    // mesh of its own and not a list, hence a lower limit on its polygons instead of an exact
    // count.
    const int cut = sphere(near, 1, origin, 1);
    EXPECT_GE(cut, 40 * 96);
    EXPECT_NE(cut, whole);
}

// Fixture for primitives that take several conic arcs in one vertex. An arc is nine numbers: its
// start, the point where the tangents at its ends meet, and its end. The first one runs from (1,
// 0, 0) by (1, 1, 0) to (0, 1, 0).
class ConicBatchTest : public PrimitiveDrawingTest {
protected:
    // Two quarter arcs of the unit circle in z = 0, counter-clockwise.
    const double arcs[18] = {1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, -1, 1, 0, -1, 0, 0};
    // Two parameters an arc, its start and its end; the second arc goes on at 1 where the first
    // one stops.
    const double parameters[4] = {0, 1, 1, 2};

    int batch(int kind, const std::vector<const double*>& leading, int count, const double* arcData) {
        const double texture[2] = {0, 0};
        return ovxtest::feedbackCount([&] {
            send(MK_GRAPHIC_BEGIN, kind);
            // The leading vertices come first and in order: none for a tube, the apex for a cone,
            // the apex and then the plane for a cylinder. The last vertex carries the number of
            // arcs and their data.
            for (const double* p : leading) send(MK_GRAPHIC_VERTEX, 0, 0, p, texture);
            send(MK_GRAPHIC_VERTEX, count, 0, arcData, arcData != nullptr ? parameters : nullptr);
            send(MK_GRAPHIC_END);
        });
    }
};

// One arc is drawn directly to learn its count, and a batch has to give that count once for each
// arc.
TEST_F(ConicBatchTest, ATubeFollowsEveryArcOfTheBatch) {
    const double n[3] = {0, 0, 1};
    // The directions at the two ends of the first arc, (0, 1, 0) and (1, 0, 0): each is tangent to
    // the circle there and points away from the arc.
    const double m0[3] = {-1, 0, 0};
    const double m1[3] = {0, -1, 0};
    const int piece = ovxtest::feedbackCount(
        [&] { de::glDrawArcTube(arcs + 6, arcs, n, m0, m1, 3, true, true, 0.06, 0, 1); });
    ASSERT_GT(piece, 0);
    EXPECT_EQ(batch(10, {}, 2, arcs), 2 * piece);
    EXPECT_EQ(batch(10, {}, 1, arcs), piece);
    EXPECT_EQ(batch(10, {}, 0, nullptr), 0);
    // A straight "arc" has no plane: nothing.
    const double straight[9] = {0, 0, 0, 0.5, 0, 0, 1, 0, 0};
    // The three points lie on one line, so they span no plane and no normal can be found for the
    // tube.
    EXPECT_EQ(batch(10, {}, 1, straight), 0);
}

TEST_F(ConicBatchTest, ConeAndCylinderBandsNeedTheirApexAndPlane) {
    giveSurfaceStyle(device->mDevice.graphicAttributes, 0);
    // The last coordinate tells the two apart: with 1 it is a point, the tip of a cone; with 0 it
    // is a direction, the one a cylinder's lines follow.
    const double apex[4] = {0, 0, 1, 1};
    const double atInfinity[4] = {0, 0, 1, 0};
    // The four numbers a, b, c, d stand for the plane ax + by + cz + d = 0, here z = 0.5.
    const double plane[4] = {0, 0, 1, -0.5};
    const double noPlane[4] = {0, 0, 0, 0};
    const int cone = batch(11, {apex}, 2, arcs);
    EXPECT_GT(cone, 0);
    // Both arcs are quarter circles of the same size, so one arc has to give exactly half the
    // polygons of two.
    EXPECT_EQ(batch(11, {apex}, 1, arcs) * 2, cone);
    EXPECT_EQ(batch(11, {atInfinity}, 2, arcs), 0);
    // Generators along z up to z = 0.5: one quad per arc.
    const int cylinder = batch(12, {atInfinity, plane}, 2, arcs);
    EXPECT_GT(cylinder, 0);
    EXPECT_EQ(batch(12, {atInfinity, plane}, 1, arcs) * 2, cylinder);
    // A plane of zeros has no normal, so there is nothing for the cylinder's lines to end on.
    EXPECT_EQ(batch(12, {atInfinity, noPlane}, 2, arcs), 0);
    EXPECT_EQ(batch(12, {apex, plane}, 0, nullptr), 0);
}

TEST(PadlockZoom, SnapsNearTheCommonZooms) {
    // Viewport width 200: a zoom z needs P[0] = z / (100 x 2.54 / 96).
    const double perUnit = 100 * 0.026458333333333334;
    // Each pair is the zoom before and after. 0.95 and 1.05 both go to 1 and 2.08 goes to 2, while
    // 1.2 and 3.5 are not near enough to a common zoom and stay as they are.
    const std::pair<double, double> cases[] = {{0.25, 0.25}, {0.2505, 0.25}, {0.5, 0.5}, {0.95, 1}, {1.05, 1},
                                               {1.2, 1.2},   {2.08, 2},      {3.5, 3.5}, {4.09, 4}, {5, 5}};
    for (const auto& c : cases)
        EXPECT_NEAR(de::padlockZoom(200, c.first / perUnit), c.second, 1e-9) << c.first;
}

// Fixture for a locked point: the device gets a plain blue 16 x 8 bitmap as its padlock and the
// locked state bit, so blue pixels can only come from the padlock.
class PadlockTest : public PrimitiveDrawingTest {
protected:
    void SetUp() override {
        PrimitiveDrawingTest::SetUp();
        bitmap = DECreateObject(DE_ID_BITMAP, nullptr, nullptr);
        ASSERT_NE(bitmap, nullptr);
        std::vector<unsigned char> blue(16 * 8 * 4);
        // The vector starts at zero, so setting blue and alpha alone gives an opaque pure blue.
        for (size_t i = 0; i < blue.size(); i += 4) {
            blue[i + 2] = 255;
            blue[i + 3] = 255;
        }
        DEBitmapInfo info{16, 8, 0, 0, blue.data()};
        ASSERT_EQ(DEProcessMessage(bitmap, DE_ID_SET_BITMAP_INFO, &info), 1);
        device->mDevice.padlockBitmap = bitmap;
        device->mDevice.stateBits = DE_STATE_LOCKED;
    }
    void TearDown() override {
        // Runs before the base TearDown, so the bitmap object is gone before what the base fixture
        // set up is taken down.
        if (bitmap != nullptr) DEDestroyObject(bitmap);
        PrimitiveDrawingTest::TearDown();
    }

    // A view whose padlock zoom before snapping is z.
    static void zoomTo(double z) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The inverse of the zoom calculation for a 200 pixel wide view: a zoom of 1 needs a scale
        // of about 0.378. The origin stays at pixel (100, 100) at any zoom.
        const double p0 = z / (100 * 0.026458333333333334);
        glScaled(p0, p0, 1);
        glMatrixMode(GL_MODELVIEW);
    }

    void point() {
        const double at[4] = {0, 0, 0, 1};
        send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_POINTS);
        send(MK_GRAPHIC_VERTEX, 0, 0, at);
        send(MK_GRAPHIC_END);
    }

    sDEObject* bitmap = nullptr;
};

TEST_F(PadlockTest, InSelectionModeTheLockIsAQuadBesideThePointAtTheSnappedZoom) {
    device->mFlags = de::GL_DEVICE_SELECTION;
    // One zoom that snaps and one that does not, so both the rounding and the plain case are
    // measured.
    for (const auto& c : {std::pair<double, double>{1.05, 1}, {1.2, 1.2}}) {
        zoomTo(c.first);
        const std::vector<ovxtest::FeedbackPolygon> polygons = ovxtest::feedbackPolygons([&] { point(); });
        ASSERT_FALSE(polygons.empty());
        // The quad is the last polygon: lower-right corner 2z left of and 2z
        // above the point at (100, 100), 16z by 8z pixels.
        const ovxtest::FeedbackPolygon& quad = polygons.back();
        // Starts from values outside the window, so the first vertex replaces all four. The
        // extremes do not depend on the order in which the corners come.
        double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
        for (const auto& v : quad) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            bottom = std::min(bottom, v.y);
            top = std::max(top, v.y);
        }
        // With z = 1 the quad spans x 82 to 98 and y 102 to 110; with z = 1.2 it spans x 78.4 to
        // 97.6 and y 102.4 to 112.
        const double z = c.second;
        EXPECT_NEAR(right, 100 - 2 * z, 1e-3) << c.first;
        EXPECT_NEAR(left, 100 - 2 * z - 16 * z, 1e-3) << c.first;
        EXPECT_NEAR(bottom, 100 + 2 * z, 1e-3) << c.first;
        EXPECT_NEAR(top, 100 + 2 * z + 8 * z, 1e-3) << c.first;
    }
}

TEST_F(PadlockTest, ALockedPointShowsItsPadlockAboveLeftUnlessUnlocked) {
    zoomTo(1.05);
    point();
    glFinish();
    // Zoom 1: the padlock covers x 82..97, y 102..109.
    EXPECT_EQ(rgb(90, 105), (std::vector<int>{0, 0, 255}));
    // Row 112 is above the padlock, and column 99 on the next line lies in the gap between the
    // padlock and the point.
    EXPECT_EQ(rgb(90, 112), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(99, 105), (std::vector<int>{255, 255, 255}));
    glClear(GL_COLOR_BUFFER_BIT);
    // The bitmap is still set, so the missing padlock is due to the state bit alone.
    device->mDevice.stateBits = 0;
    point();
    glFinish();
    EXPECT_EQ(rgb(90, 105), (std::vector<int>{255, 255, 255}));
}

// The kernel's own discretizers feeding the device: a circle as a tube of
// conic arcs, a cone as its band and rim, a sphere as a unit-sphere list.
class KernelDrawingTest : public PrimitiveDrawingTest {
protected:
    // The kernel's functions are reached through the table kept in mk, so it has to be there
    // before any helper below is used.
    void SetUp() override {
        PrimitiveDrawingTest::SetUp();
        mk = DEGetMathKernelInstance();
        ASSERT_NE(mk, nullptr);
    }
    void TearDown() override {
        // The helpers put each kernel object they create in one of these lists, so it is destroyed
        // here even when a test stops early.
        for (sMKPoint3* p : points) call<int (*)(sMKPoint3*)>(MK_SLOT_MKDestroyPoint3)(p);
        for (sMKConic3* c : conics) call<int (*)(sMKConic3*)>(MK_SLOT_MKDestroyConic3)(c);
        for (sMKQuadric3* q : quadrics) call<int (*)(sMKQuadric3*)>(MK_SLOT_MKDestroyQuadric3)(q);
        PrimitiveDrawingTest::TearDown();
    }

    template <class F>
    F call(int slot) {
        // Answers the function in a slot of the kernel's table as type F. The compiler cannot
        // check that F fits the slot, so each call has to spell out the right signature.
        return DEMathKernelFunction<F>(mk, slot);
    }
    sMKPoint3* point(double x, double y, double z) {
        sMKPoint3* p = call<sMKPoint3* (*)()>(MK_SLOT_MKCreatePoint3)();
        const double coordinates[4] = {x, y, z, 1};
        call<int (*)(const double*, sMKPoint3*)>(MK_SLOT_MKSetPointDoubleCoordinates3)(coordinates, p);
        points.push_back(p);
        return p;
    }
    // The circle of radius 0.5 around the origin in z = 0.
    sMKConic3* circle() {
        sMKConic3* c = call<sMKConic3* (*)()>(MK_SLOT_MKCreateConic3)();
        conics.push_back(c);
        auto byThree =
            call<int (*)(sMKPoint3*, sMKPoint3*, sMKPoint3*, sMKConic3*)>(MK_SLOT_MKGetCircleByThreePoints3);
        EXPECT_EQ(byThree(point(0.5, 0, 0), point(0, 0.5, 0), point(-0.5, 0, 0), c), 1);
        return c;
    }
    sMKQuadric3* quadric() {
        sMKQuadric3* q = call<sMKQuadric3* (*)()>(MK_SLOT_MKCreateQuadric3)();
        quadrics.push_back(q);
        return q;
    }
    int drawConic(sMKConic3* conic) {
        // The subset is needed only for the length of the call, so it is made and destroyed here
        // and no test has to keep it.
        sMKConicSubset3* subset = call<sMKConicSubset3* (*)()>(MK_SLOT_MKCreateConicSubset3)();
        const int drawn = ovxtest::feedbackCount([&] {
            call<int (*)(sMKConicSubset3*, sMKConic3*, MKGraphicDevice*)>(MK_SLOT_MKDiscretizeGraphicConic3)(
                subset, conic, &device->mDevice.mkDevice);
        });
        call<int (*)(sMKConicSubset3*)>(MK_SLOT_MKDestroyConicSubset3)(subset);
        return drawn;
    }
    int drawQuadric(sMKQuadric3* quadric) {
        sMKQuadricSubset3* subset = call<sMKQuadricSubset3* (*)()>(MK_SLOT_MKCreateQuadricSubset3)();
        const int drawn = ovxtest::feedbackCount([&] {
            call<int (*)(sMKQuadricSubset3*, sMKQuadric3*, MKGraphicDevice*)>(
                MK_SLOT_MKDiscretizeGraphicQuadric3)(subset, quadric, &device->mDevice.mkDevice);
        });
        call<int (*)(sMKQuadricSubset3*)>(MK_SLOT_MKDestroyQuadricSubset3)(subset);
        return drawn;
    }

    const MKFunctionTable* mk = nullptr;
    std::vector<sMKPoint3*> points;
    std::vector<sMKConic3*> conics;
    std::vector<sMKQuadric3*> quadrics;
};

TEST_F(KernelDrawingTest, ACircleIsATubeThroughItsPoints) {
    sMKConic3* c = circle();
    EXPECT_GT(drawConic(c), 0);
    // Feedback left no pixels, so the circle is discretized again in normal mode to read its
    // colours.
    glClear(GL_COLOR_BUFFER_BIT);
    sMKConicSubset3* subset = call<sMKConicSubset3* (*)()>(MK_SLOT_MKCreateConicSubset3)();
    call<int (*)(sMKConicSubset3*, sMKConic3*, MKGraphicDevice*)>(MK_SLOT_MKDiscretizeGraphicConic3)(
        subset, c, &device->mDevice.mkDevice);
    call<int (*)(sMKConicSubset3*)>(MK_SLOT_MKDestroyConicSubset3)(subset);
    glFinish();
    // The default curve colour on the circle, nothing at its centre.
    for (const auto& at : {std::pair<int, int>{150, 100}, {100, 150}, {50, 100}, {100, 50}, {135, 135}})
        EXPECT_EQ(rgb(at.first, at.second), (std::vector<int>{153, 187, 153}))
            << at.first << " " << at.second;
    // A radius of 0.5 is 50 pixels. The samples are the four ends of the axes and a diagonal
    // point, 100 + 50 * 0.707 = 135; the centre has to stay background, as the circle is a curve
    // and not a disc.
    EXPECT_EQ(rgb(100, 100), (std::vector<int>{255, 255, 255}));
}

TEST_F(KernelDrawingTest, AConeAndASphereReachTheDeviceAsBandsAndAList) {
    giveSurfaceStyle(device->mDevice.graphicAttributes, 0);
    // The count of the circle alone, which is also the rim of the cone below. The call leaves the
    // circle as the last entry of conics, where the cone takes it from.
    const int rims = drawConic(circle());
    sMKQuadric3* cone = quadric();
    ASSERT_EQ(call<int (*)(sMKConic3*, sMKPoint3*, sMKQuadric3*)>(MK_SLOT_MKGetConeByConicAndPoint3)(
                  conics.back(), point(0, 0, 0.5), cone),
              1);
    EXPECT_GT(drawQuadric(cone), rims);  // the band besides its rim
    device->mFlags = de::GL_DEVICE_NO_SURFACES;
    // Without surfaces the band is left out and the rim, a curve, is still drawn, so exactly the
    // circle's count remains.
    EXPECT_EQ(drawQuadric(cone), rims);
    device->mFlags = 0;

    sMKQuadric3* sphere = quadric();
    ASSERT_EQ(call<int (*)(sMKPoint3*, sMKPoint3*, sMKQuadric3*)>(MK_SLOT_MKGetSphereByCenterAndPoint3)(
                  point(0, 0, 0), point(0.5, 0, 0), sphere),
              1);
    // List 3 is the unit sphere for radius 0.5, the radius given by the centre and the point (0.5,
    // 0, 0).
    const int unitSphere = ovxtest::feedbackCount([&] { glCallList(device->mSharedData->listBase + 3); });
    EXPECT_EQ(drawQuadric(sphere), unitSphere);
}

}  // namespace

}  // namespace primitivedrawing_test

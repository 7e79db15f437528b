// The off-screen OpenGL context: its size, a cleared colour read back, and
// selection-mode picking in its compatibility profile.
#include "offscreen-gl-context.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <memory>

#include "QtShellTesting.h"

namespace offscreen_gl_context_test {

namespace {

using ovxtest::QtShellTest;

// The whole buffer is cleared to one colour, so reading back a single pixel tells whether the
// clear reached the context's own buffer.
TEST_F(QtShellTest, OffscreenContextClearsAndReadsBack) {
    std::unique_ptr<deqt::OffscreenGLContext> context(deqt::createOffscreenGLContext(1024, 1024, nullptr));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->width(), 1024);
    EXPECT_EQ(context->height(), 1024);
    ASSERT_TRUE(context->makeCurrent());
    // The function table is looked up for this context and its calls act on the current one, so
    // makeCurrent has to come first.
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context->context());
    ASSERT_NE(gl, nullptr);
    gl->glViewport(0, 0, 1024, 1024);
    gl->glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    unsigned char pixel[4] = {0, 0, 0, 0};
    gl->glReadPixels(1000, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The clear colour times 255: 0.2 gives 51, 0.4 gives 102, 0.6 gives 153. One unit either way
    // allows for rounding in the driver.
    EXPECT_NEAR(pixel[0], 51, 1);
    EXPECT_NEAR(pixel[1], 102, 1);
    EXPECT_NEAR(pixel[2], 153, 1);
    EXPECT_EQ(pixel[3], 255);
    context->doneCurrent();
}

TEST_F(QtShellTest, OffscreenContextPicksAQuadInSelectionMode) {
    std::unique_ptr<deqt::OffscreenGLContext> context(deqt::createOffscreenGLContext(1024, 1024, nullptr));
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->makeCurrent());
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context->context());
    ASSERT_NE(gl, nullptr);
    GLuint hits[64] = {};
    // Returns the number of hits: glRenderMode gives the count for the mode being left, here
    // GL_SELECT. The select buffer has to be set before that mode is entered.
    auto pick = [&](double x, double y) {
        gl->glSelectBuffer(64, hits);
        gl->glRenderMode(GL_SELECT);
        gl->glInitNames();
        // glLoadName replaces the top of the name stack and is an error on an empty one, so a
        // placeholder is pushed first.
        gl->glPushName(0);
        gl->glMatrixMode(GL_PROJECTION);
        gl->glLoadIdentity();
        // A 5 x 5 pixel pick box around (x, y) of a 1024 x 1024 window.
        GLdouble sx = 1024.0 / 5.0, sy = 1024.0 / 5.0;
        // Stored by columns, the offsets in the last four. For x = 200 the pixel lies at -0.609375
        // in clip space; times 204.8 that is -124.8, and the offset (1024 - 400) / 5 = 124.8
        // brings it to 0.
        GLdouble m[16] = {
            sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, (1024.0 - 2.0 * x) / 5.0, (1024.0 - 2.0 * y) / 5.0, 0, 1};
        gl->glLoadMatrixd(m);
        gl->glOrtho(0, 1024, 0, 1024, -1, 1);
        gl->glMatrixMode(GL_MODELVIEW);
        gl->glLoadIdentity();
        gl->glLoadName(7);
        gl->glBegin(GL_QUADS);
        gl->glVertex2d(100, 100);
        gl->glVertex2d(300, 100);
        gl->glVertex2d(300, 300);
        gl->glVertex2d(100, 300);
        gl->glEnd();
        gl->glFlush();
        return gl->glRenderMode(GL_RENDER);
    };
    ASSERT_EQ(pick(200, 200), 1);
    // A hit record holds its number of names, the least and greatest depth, then the names, so the
    // loaded 7 is at index 3.
    EXPECT_EQ(hits[0], 1u);
    EXPECT_EQ(hits[3], 7u);
    EXPECT_EQ(pick(600, 600), 0);
    context->doneCurrent();
}

TEST_F(QtShellTest, OffscreenContextRefusesImpossibleSizes) {
    // Refused sizes come back as null: a zero side, a negative one, and 1048576 pixels a side.
    EXPECT_EQ(deqt::createOffscreenGLContext(0, 100, nullptr), nullptr);
    EXPECT_EQ(deqt::createOffscreenGLContext(100, -1, nullptr), nullptr);
    EXPECT_EQ(deqt::createOffscreenGLContext(1 << 20, 1 << 20, nullptr), nullptr);
}

}  // namespace

}  // namespace offscreen_gl_context_test

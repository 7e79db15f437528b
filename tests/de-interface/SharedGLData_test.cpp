// The pattern textures and display lists cached per OpenGL context: their
// contents, one set for contexts that share objects, release and reuse.
#include "SharedGLData.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "GLContext.h"
#include "InterfaceFixture.h"

namespace sharedgldata_test {

namespace {

using ovxtest::GLTestContext;

class SharedGLDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        first = std::make_unique<GLTestContext>();
        ASSERT_TRUE(first->valid());
        ASSERT_TRUE(first->makeCurrent());
    }
    void TearDown() override {
        // Release every context this test mapped, each with itself current.
        for (GLTestContext* c : {first.get(), sharing.get(), separate.get()}) {
            if (c != nullptr && c->makeCurrent()) de::releaseSharedGLData(cache);
        }
        EXPECT_TRUE(cache.empty());
        GLTestContext::clearCurrent();
    }

    std::vector<unsigned char> texels(GLenum target, unsigned texture) {
        std::vector<unsigned char> out(target == GL_TEXTURE_1D ? 128 * 4 : 128 * 128 * 4);
        glBindTexture(target, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(target, 0);
        return out;
    }

    de::SharedGLDataCache cache;
    std::unique_ptr<GLTestContext> first, sharing, separate;
};

TEST_F(SharedGLDataTest, BuildsTwentyTwoTexturesAndNineConsecutiveLists) {
    de::SharedGLData* set = de::acquireSharedGLData(cache);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->refCount, 1);
    ASSERT_NE(set->listBase, 0u);
    for (int n = 0; n < de::SHARED_GL_LIST_COUNT; ++n) EXPECT_TRUE(glIsList(set->listBase + n)) << n;
    for (int k = 0; k < de::SHARED_GL_TEXTURE_COUNT; ++k) EXPECT_TRUE(glIsTexture(set->textures[k])) << k;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SharedGLDataTest, PatternTexelsAsUploaded) {
    de::SharedGLData* set = de::acquireSharedGLData(cache);
    ASSERT_NE(set, nullptr);
    // Dash and dot: clear from 5 to 32 and from 96 to 123.
    std::vector<unsigned char> dashDot = texels(GL_TEXTURE_1D, set->textures[3]);
    for (int x = 0; x < 128; ++x) {
        const bool clear = (x >= 5 && x <= 32) || (x >= 96 && x <= 123);
        EXPECT_EQ(dashDot[4 * x + 3], clear ? 0 : 255) << x;
    }
    // Dots: opaque where x mod 32 < 8.
    std::vector<unsigned char> dots = texels(GL_TEXTURE_1D, set->textures[1]);
    for (int x = 0; x < 128; ++x) EXPECT_EQ(dots[4 * x + 3], x % 32 < 8 ? 255 : 0) << x;
    // The grey curve pattern.
    std::vector<unsigned char> grey = texels(GL_TEXTURE_1D, set->textures[6]);
    EXPECT_EQ(grey[0], 128);
    EXPECT_EQ(grey[3], 255);
    // Selected plain surface: diamonds of two colours on clear white.
    std::vector<unsigned char> selected = texels(GL_TEXTURE_2D, set->textures[15]);
    auto at = [&](const std::vector<unsigned char>& t, int x, int y) { return &t[4 * (128 * y + x)]; };
    const unsigned char* even = at(selected, 32, 32);   // cell (0, 0)
    const unsigned char* odd = at(selected, 96, 32);    // cell (1, 0)
    const unsigned char* between = at(selected, 0, 0);  // outside every diamond
    EXPECT_EQ(std::vector<int>(even, even + 4), (std::vector<int>{255, 255, 102, 255}));
    EXPECT_EQ(std::vector<int>(odd, odd + 4), (std::vector<int>{102, 102, 255, 255}));
    EXPECT_EQ(std::vector<int>(between, between + 4), (std::vector<int>{255, 255, 255, 0}));
    // Style 16 is the small disc of 8 with the same diamonds over it.
    std::vector<unsigned char> disc = texels(GL_TEXTURE_2D, set->textures[16]);
    EXPECT_EQ(at(disc, 64, 64)[3], 255);
    EXPECT_EQ(at(disc, 64 + 16, 64)[3], 0);
    EXPECT_EQ(at(disc, 96, 96)[2], 102);  // even cell (1, 1): yellow diamond
}

TEST_F(SharedGLDataTest, SecondAcquireInTheSameContextAnswersTheSameSet) {
    de::SharedGLData* set = de::acquireSharedGLData(cache);
    EXPECT_EQ(de::acquireSharedGLData(cache), set);
    EXPECT_EQ(set->refCount, 1);
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(SharedGLDataTest, SharingContextsUseOneSetUntilTheLastIsReleased) {
    de::SharedGLData* set = de::acquireSharedGLData(cache);
    sharing = std::make_unique<GLTestContext>(first.get());
    ASSERT_TRUE(sharing->makeCurrent());
    EXPECT_EQ(de::acquireSharedGLData(cache), set);
    EXPECT_EQ(set->refCount, 2);
    ASSERT_TRUE(first->makeCurrent());
    de::releaseSharedGLData(cache);
    EXPECT_EQ(set->refCount, 1);
    ASSERT_TRUE(sharing->makeCurrent());
    EXPECT_TRUE(glIsList(set->listBase + 8));
    EXPECT_TRUE(glIsTexture(set->textures[21]));
}

TEST_F(SharedGLDataTest, AContextWithItsOwnObjectsGetsItsOwnSet) {
    de::SharedGLData* set = de::acquireSharedGLData(cache);
    separate = std::make_unique<GLTestContext>();
    ASSERT_TRUE(separate->makeCurrent());
    de::SharedGLData* own = de::acquireSharedGLData(cache);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, set);
    EXPECT_EQ(own->refCount, 1);
    EXPECT_EQ(set->refCount, 1);
    EXPECT_EQ(cache.size(), 2u);
}

TEST_F(SharedGLDataTest, ReleaseWithoutAContextOrForAnUnknownOneDoesNothing) {
    de::acquireSharedGLData(cache);
    separate = std::make_unique<GLTestContext>();
    ASSERT_TRUE(separate->makeCurrent());
    de::releaseSharedGLData(cache);  // never acquired here
    GLTestContext::clearCurrent();
    de::releaseSharedGLData(cache);
    EXPECT_EQ(de::acquireSharedGLData(cache), nullptr);
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(SharedGLDataTest, DestroyingAllDeletesASharedSetOnce) {
    de::acquireSharedGLData(cache);
    sharing = std::make_unique<GLTestContext>(first.get());
    ASSERT_TRUE(sharing->makeCurrent());
    de::acquireSharedGLData(cache);
    de::destroyAllSharedGLData(cache);  // a double free would trip the sanitizer
    EXPECT_TRUE(cache.empty());
}

// Where an object drew, against the viewport of a frame drawn in a part of
// the window: boxes overlap it, thick segments come within their half width
// of it (also a long one passing by its corner), anything unbounded reaches
// it always.
TEST(Footprint, ReachesTheViewportWhereItsShapesComeWithinTheirWidth) {
    const int viewport[4] = {100, 50, 40, 20};  // [100, 140] x [50, 70]
    struct Case {
        const char* what;
        de::Footprint::Shape shape;
        bool reaches;
    };
    const Case cases[] = {
        {"a box inside", {110, 55, 120, 60, -1}, true},
        {"a box touching a corner", {60, 40, 100, 50, -1}, true},
        {"a box beside", {141, 55, 150, 60, -1}, false},
        {"a segment through", {0, 0, 300, 130, 1}, true},
        {"a segment ending inside", {120, 60, 500, 500, 1}, true},
        {"a segment past the corner, out of its width", {130, 90, 160, 60, 5}, false},
        {"the same, wider", {130, 90, 160, 60, 15}, true},
        {"a point-like segment near an edge", {145, 60, 145, 60, 5}, true},
        {"a point-like segment away", {146, 60, 146, 60, 5}, false},
        {"a vertical segment beside", {142, 0, 142, 100, 1.5}, false},
        {"a vertical segment just touching", {142, 0, 142, 100, 2}, true},
    };
    for (const Case& c : cases) {
        de::Footprint footprint;
        if (c.shape.radius < 0)
            footprint.addBox(c.shape.x0, c.shape.y0, c.shape.x1, c.shape.y1);
        else
            footprint.addSegment(c.shape.x0, c.shape.y0, c.shape.x1, c.shape.y1, c.shape.radius);
        EXPECT_EQ(footprint.reaches(viewport), c.reaches) << c.what;
    }
    de::Footprint none;
    EXPECT_FALSE(none.reaches(viewport));
    de::Footprint unbounded;
    unbounded.addSegment(0, 0, std::numeric_limits<double>::infinity(), 0, 1);
    EXPECT_TRUE(unbounded.reaches(viewport));
}

TEST(SphereFace, RefusesABadFaceCountCentreOrRadius) {
    GLTestContext context;
    ASSERT_TRUE(context.makeCurrent());
    const double centre[3] = {0, 0, 0};
    // Nothing is drawn, so no begin is left open.
    de::glDrawSphereFace(6, centre, 4, true, true, 1.0);
    de::glDrawSphereFace(0, centre, 0, true, true, 1.0);
    de::glDrawSphereFace(0, nullptr, 4, true, true, 1.0);
    de::glDrawSphereFace(0, centre, 4, true, true, 0.0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLTestContext::clearCurrent();
}

TEST(MapUnitSquare, PlacesTheSquareOnThePixelRectangle) {
    GLTestContext context;
    ASSERT_TRUE(context.makeCurrent());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    de::glMapUnitSquareToRect(0, 0, 200, 100, 50, 20, 40, 10);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // (-1/2, -1/2) and (1/2, 1/2) land on the rectangle's corners, in
    // coordinates whose origin is the viewport centre, scaled by 2/w, 2/h.
    auto map = [&](double x, double y, double out[2]) {
        out[0] = m[0] * x + m[4] * y + m[12];
        out[1] = m[1] * x + m[5] * y + m[13];
    };
    double low[2];
    double high[2];
    map(-0.5, -0.5, low);
    map(0.5, 0.5, high);
    EXPECT_NEAR(low[0], 2.0 * (50 - 100) / 200, 1e-6);   // GL keeps single precision
    EXPECT_NEAR(low[1], 2.0 * (20 - 50) / 100, 1e-6);    // GL keeps single precision
    EXPECT_NEAR(high[0], 2.0 * (90 - 100) / 200, 1e-6);  // GL keeps single precision
    EXPECT_NEAR(high[1], 2.0 * (30 - 50) / 100, 1e-6);   // GL keeps single precision
    GLTestContext::clearCurrent();
}

class ReleaseMessageTest : public iftest::InterfaceTest {};

TEST_F(ReleaseMessageTest, TheDocumentClassReleasesTheCurrentContext) {
    GLTestContext context;
    ASSERT_TRUE(context.makeCurrent());
    de::SharedGLData* set = de::acquireSharedGLData(de::sharedGLDataCache());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(DEProcessClassMessage(DE_ID_DOCUMENT, DE_ID_GLRELEASE_CONTEXT_DATA, nullptr), 1);
    EXPECT_EQ(de::sharedGLDataCache().count(context.handle()), 0u);
    EXPECT_EQ(DEProcessClassMessage(DE_ID_DOCUMENT, DE_ID_GLRELEASE_CONTEXT_DATA, nullptr), 1);
    GLTestContext::clearCurrent();
}

}  // namespace

}  // namespace sharedgldata_test

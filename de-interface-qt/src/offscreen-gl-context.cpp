// The off-screen OpenGL context.
#include "offscreen-gl-context.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <QWidget>

namespace deqt {

namespace {

// Larger surfaces are refused before the driver is asked.
constexpr int kLargestSide = 16384;

}  // namespace

// Teardown runs in the order framebuffer, context, surface, because the framebuffer is a GL object
// of the context and the context is made current on the surface. Objects given up halfway by
// createOffscreenGLContext also end here, so each pointer may still be null.
OffscreenGLContext::~OffscreenGLContext() {
    if (mContext && mSurface && mFramebuffer) {
        // The framebuffer is released with its context current.
        if (mContext->makeCurrent(mSurface.get())) {
            mFramebuffer.reset();
            mContext->doneCurrent();
        }
    }
    // After the branch above this reset does nothing; it matters when the context could not be
    // made current.
    mFramebuffer.reset();
    mContext.reset();
    mSurface.reset();
}

int OffscreenGLContext::width() const {
    return mFramebuffer ? mFramebuffer->width() : -1;
}

int OffscreenGLContext::height() const {
    return mFramebuffer ? mFramebuffer->height() : -1;
}

bool OffscreenGLContext::makeCurrent() {
    if (!mContext || !mSurface || !mContext->makeCurrent(mSurface.get())) return false;
    return !mFramebuffer || mFramebuffer->bind();
}

void OffscreenGLContext::doneCurrent() {
    if (!mContext) return;
    if (mFramebuffer) mFramebuffer->release();
    mContext->doneCurrent();
}

// Builds the surface, then the context, then the framebuffer. Each early return destroys the
// partly built object through the unique_ptr.
OffscreenGLContext* createOffscreenGLContext(int width, int height, QWidget* parent) {
    (void)parent;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return nullptr;
    std::unique_ptr<OffscreenGLContext> result(new OffscreenGLContext);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    result->mSurface = std::make_unique<QOffscreenSurface>();
    result->mSurface->setFormat(format);
    result->mSurface->create();
    if (!result->mSurface->isValid()) return nullptr;
    result->mContext = std::make_unique<QOpenGLContext>();
    result->mContext->setFormat(format);
    if (!result->mContext->create()) return nullptr;
    if (!result->mContext->makeCurrent(result->mSurface.get())) return nullptr;
    GLint largest = 0;
    result->mContext->functions()->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    // The driver's own limit applies to each side: with a limit of 8192, 10000 x 100 is refused
    // although its area is small. An answer of 0 counts as no limit known.
    if (largest > 0 && (width > largest || height > largest)) {
        result->mContext->doneCurrent();
        return nullptr;
    }
    result->mFramebuffer = std::make_unique<QOpenGLFramebufferObject>(
        width, height, QOpenGLFramebufferObject::CombinedDepthStencil);
    bool ok = result->mFramebuffer->isValid();
    // The new context is handed over not current, so the caller calls makeCurrent before drawing.
    result->mContext->doneCurrent();
    if (!ok) return nullptr;
    return result.release();
}

}  // namespace deqt

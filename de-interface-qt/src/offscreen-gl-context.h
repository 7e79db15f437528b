// The off-screen OpenGL context every off-screen rendering draws into: a
// compatibility-profile context on an off-screen surface, drawing into a
// depth-buffered framebuffer object bound while the context is current.
#ifndef DEQT_OFFSCREEN_GL_CONTEXT_H
#define DEQT_OFFSCREEN_GL_CONTEXT_H

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QWidget;

namespace deqt {

class OffscreenGLContext {
public:
    ~OffscreenGLContext();
    OffscreenGLContext(const OffscreenGLContext&) = delete;
    OffscreenGLContext& operator=(const OffscreenGLContext&) = delete;

    int width() const;  // -1 without a framebuffer
    int height() const;
    // Makes the context current with its framebuffer bound for drawing and
    // reading; false when that fails.
    bool makeCurrent();
    void doneCurrent();
    QOpenGLContext* context() const { return mContext.get(); }

private:
    friend OffscreenGLContext* createOffscreenGLContext(int width, int height, QWidget* parent);
    OffscreenGLContext() = default;

    std::unique_ptr<QOffscreenSurface> mSurface;
    std::unique_ptr<QOpenGLContext> mContext;
    std::unique_ptr<QOpenGLFramebufferObject> mFramebuffer;
};

// A context of width x height pixels, or null when none can be made. The
// caller deletes it.
OffscreenGLContext* createOffscreenGLContext(int width, int height, QWidget* parent);

}  // namespace deqt

#endif

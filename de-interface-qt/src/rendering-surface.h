// The native window a document's rendering area shows its figure in, with
// the OpenGL context that draws it. Frames are drawn into a framebuffer of
// the surface's own, which keeps the last frame: a frame that changed only a
// rectangle resolves and shows that rectangle alone, so a small change costs
// little also where OpenGL runs on the processor. The window takes neither
// the pointer nor the keyboard: both reach the widget it lies in.
#ifndef DEQT_RENDERING_SURFACE_H
#define DEQT_RENDERING_SURFACE_H

#include <QImage>
#include <QRect>
#include <QSize>
#include <QWindow>

#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

namespace deqt {

class RenderingSurface : public QWindow {
public:
    RenderingSurface();
    ~RenderingSurface() override;

    // Called when the window wants a frame: after requestUpdate(), and when
    // it is exposed (then the whole frame must be shown again).
    void setFrameHandler(std::function<void(bool exposed)> handler) { mFrameDue = std::move(handler); }
    // Called, with the context current, before the context goes away: what
    // was made for it is released there.
    void setReleaseHandler(std::function<void()> handler) { mReleasing = std::move(handler); }

    QOpenGLContext* context() const { return mContext.get(); }
    // Makes the context current (made first when there is none) with a frame
    // of `size` device pixels and `samples` samples per pixel bound; the
    // frame is made anew when either differs. False when that fails.
    bool makeCurrent(const QSize& size, int samples);
    void doneCurrent();
    // The framebuffer frames are drawn into, 0 without one.
    unsigned frameFramebuffer() const;
    // Releases the context and its frames; the next makeCurrent() makes a
    // new context.
    void releaseContext();
    // Puts `part` of the frame (device pixels, y downwards) on the screen,
    // the whole frame when `part` is empty. False when the window is not
    // shown or nothing could be drawn.
    bool present(const QRect& part);
    // The frame as last drawn, opaque, as the window shows it.
    QImage frameImage();
    // The frame was drawn without being shown: the next present shows it
    // whole.
    void showWholeNext() { mShowWhole = true; }

protected:
    void exposeEvent(QExposeEvent* event) override;
    bool event(QEvent* event) override;

private:
    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
    bool makeContext();
    void findCopySubBuffer();
    // The frame with one sample per pixel, resolved in `part` (GL
    // coordinates) when the frame has several.
    QOpenGLFramebufferObject* resolved(const QRect& part);

    std::unique_ptr<QOpenGLContext> mContext;
    std::unique_ptr<QOffscreenSurface> mOffscreen;
    std::unique_ptr<QOpenGLFramebufferObject> mFrame;
    std::unique_ptr<QOpenGLFramebufferObject> mResolved;
    std::function<void(bool)> mFrameDue;
    std::function<void()> mReleasing;
    // The window system's copy of a rectangle of the back buffer to the
    // screen, where it has one (GLX); otherwise the whole frame is swapped.
    CopySubBuffer mCopySubBuffer = nullptr;
    void* mDisplay = nullptr;
    // The screen lost what it showed, or never had the frame: the next
    // present shows it whole.
    bool mShowWhole = true;
};

}  // namespace deqt

#endif

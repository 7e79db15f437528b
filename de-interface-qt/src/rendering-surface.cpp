// The native window of a rendering area.
#include "rendering-surface.h"

#include <QExposeEvent>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QtGui/qguiapplication_platform.h>
#include <QtGui/qopenglcontext_platform.h>

#include <cstring>

namespace deqt {

namespace {

QSurfaceFormat surfaceFormat() {
    // The window only receives finished frames: the depth buffer and the
    // samples belong to the frame the figure is drawn into.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(0);
    format.setAlphaBufferSize(0);
    format.setSamples(0);
    return format;
}

// A rectangle of device pixels, y downwards, as OpenGL counts it in a frame
// `height` pixels high.
QRect toGL(const QRect& rect, int height) {
    return QRect(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

}  // namespace

RenderingSurface::RenderingSurface() {
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(surfaceFormat());
    setFlags(Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
}

RenderingSurface::~RenderingSurface() {
    releaseContext();
}

bool RenderingSurface::makeContext() {
    mContext = std::make_unique<QOpenGLContext>();
    mContext->setFormat(surfaceFormat());
    mContext->setShareContext(QOpenGLContext::globalShareContext());
    if (!mContext->create()) {
        mContext.reset();
        return false;
    }
    findCopySubBuffer();
    mShowWhole = true;
    return true;
}

// GLX_MESA_copy_sub_buffer shows a rectangle of the back buffer without a
// swap; it is looked up only where Qt draws through GLX.
void RenderingSurface::findCopySubBuffer() {
    mCopySubBuffer = nullptr;
    mDisplay = nullptr;
    auto* glx = mContext->nativeInterface<QNativeInterface::QGLXContext>();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!glx || !x11 || !x11->display()) return;
    using QueryExtensions = const char* (*)(void* display, int screen);
    auto query = reinterpret_cast<QueryExtensions>(mContext->getProcAddress("glXQueryExtensionsString"));
    if (!query) return;
    const char* extensions = query(x11->display(), 0);
    if (!extensions) return;
    const char* name = "GLX_MESA_copy_sub_buffer";
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        const char after = at[std::strlen(name)];
        if ((at == extensions || at[-1] == ' ') && (after == ' ' || after == '\0')) {
            mCopySubBuffer = reinterpret_cast<CopySubBuffer>(mContext->getProcAddress("glXCopySubBufferMESA"));
            mDisplay = x11->display();
            return;
        }
    }
}

bool RenderingSurface::makeCurrent(const QSize& size, int samples) {
    if (!mContext && !makeContext()) return false;
    QSurface* target = this;
    if (!handle()) {
        // Not on the screen yet: the frame can still be drawn and read.
        if (!mOffscreen) {
            mOffscreen = std::make_unique<QOffscreenSurface>(screen());
            mOffscreen->setFormat(surfaceFormat());
            mOffscreen->create();
        }
        target = mOffscreen.get();
    }
    if (!mContext->makeCurrent(target)) return false;
    if (size.isEmpty()) return false;
    if (!mFrame || mFrame->size() != size || mFrame->format().samples() != samples) {
        mResolved.reset();
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        format.setSamples(samples);
        mFrame = std::make_unique<QOpenGLFramebufferObject>(size, format);
        if (!mFrame->isValid()) {
            mFrame.reset();
            return false;
        }
        mShowWhole = true;
    }
    return mFrame->bind();
}

void RenderingSurface::doneCurrent() {
    if (mContext) mContext->doneCurrent();
}

unsigned RenderingSurface::frameFramebuffer() const {
    return mFrame ? mFrame->handle() : 0;
}

void RenderingSurface::releaseContext() {
    if (!mContext) return;
    QSurface* target = handle() ? static_cast<QSurface*>(this) : mOffscreen.get();
    const bool current = target && mContext->makeCurrent(target);
    if (current && mReleasing) mReleasing();
    // Frames left without a current context are freed with the context.
    mResolved.reset();
    mFrame.reset();
    if (current) mContext->doneCurrent();
    mContext.reset();
    mCopySubBuffer = nullptr;
    mDisplay = nullptr;
    mShowWhole = true;
}

QOpenGLFramebufferObject* RenderingSurface::resolved(const QRect& part) {
    if (mFrame->format().samples() == 0) return mFrame.get();
    if (!mResolved || mResolved->size() != mFrame->size()) {
        mResolved = std::make_unique<QOpenGLFramebufferObject>(mFrame->size());
        if (!mResolved->isValid()) {
            mResolved.reset();
            return nullptr;
        }
    }
    QOpenGLFramebufferObject::blitFramebuffer(mResolved.get(), part, mFrame.get(), part);
    return mResolved.get();
}

bool RenderingSurface::present(const QRect& part) {
    if (!mContext || !mFrame || !handle() || !isExposed()) return false;
    if (!mContext->makeCurrent(this)) return false;
    const QRect whole(QPoint(0, 0), mFrame->size());
    const bool sub = !part.isEmpty() && !mShowWhole && mCopySubBuffer != nullptr;
    const QRect shown = toGL(sub ? part & whole : whole, whole.height());
    mContext->functions()->glDisable(GL_SCISSOR_TEST);
    QOpenGLFramebufferObject* source = resolved(shown);
    if (!source) return false;
    // The window's back buffer receives the frame where it lies; the window
    // may already have another size, and gets a new frame for it next.
    const int windowHeight = static_cast<int>(height() * devicePixelRatio());
    const QRect target(shown.x(), windowHeight - whole.height() + shown.y(), shown.width(), shown.height());
    QOpenGLFramebufferObject::blitFramebuffer(nullptr, target, source, shown);
    if (sub) {
        mCopySubBuffer(mDisplay, static_cast<unsigned long>(winId()), target.x(), target.y(), target.width(),
                       target.height());
    } else {
        mContext->swapBuffers(this);
    }
    mShowWhole = false;
    mFrame->bind();
    return true;
}

QImage RenderingSurface::frameImage() {
    if (!mFrame) return QImage();
    QOpenGLFramebufferObject* source = resolved(QRect(QPoint(0, 0), mFrame->size()));
    QImage image = source ? source->toImage() : QImage();
    mFrame->bind();
    if (image.isNull()) return image;
    // The window shows the frame's colours as they are, whatever blending
    // left in its alpha: the picture is made opaque with the same values.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] |= 0xff000000u;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

void RenderingSurface::exposeEvent(QExposeEvent* event) {
    QWindow::exposeEvent(event);
    if (!isExposed()) return;
    mShowWhole = true;
    if (mFrameDue) mFrameDue(true);
}

bool RenderingSurface::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) {
        if (mFrameDue) mFrameDue(false);
        return true;
    }
    return QWindow::event(event);
}

}  // namespace deqt

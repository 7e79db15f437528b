// OpenGL contexts for rendering tests without a window system: EGL on Mesa's
// surfaceless platform with the software rasterizer, compatibility profile,
// and a framebuffer object to draw into and read back.
#ifndef OVX_TESTS_GLCONTEXT_H
#define OVX_TESTS_GLCONTEXT_H

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <vector>

namespace ovxtest {

// The surfaceless display, initialised once per process.
inline EGLDisplay glTestDisplay() {
    // The lambda runs on the first call only, and its result is kept either way: after a failure,
    // later calls return EGL_NO_DISPLAY again without another attempt.
    static EGLDisplay display = [] {
        // Set before any display is opened, since Mesa reads the variable while it chooses a
        // driver; the last argument replaces a value already in the environment.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (d == EGL_NO_DISPLAY || eglInitialize(d, &major, &minor) != EGL_TRUE) return EGL_NO_DISPLAY;
        // EGL starts out bound to OpenGL ES, so without this call eglCreateContext would not make
        // desktop OpenGL contexts.
        eglBindAPI(EGL_OPENGL_API);
        return d;
    }();
    return display;
}

// One compatibility-profile context, optionally sharing the objects of
// another; made current with makeCurrent().
class GLTestContext {
public:
    explicit GLTestContext(const GLTestContext* shareWith = nullptr) {
        display_ = glTestDisplay();
        // Nothing is thrown on failure: context_ stays EGL_NO_CONTEXT, which valid() reports and
        // makeCurrent() turns into false.
        if (display_ == EGL_NO_DISPLAY) return;
        const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
        // No config is named because the context is never paired with an EGL surface. If shareWith
        // has no context of its own, its handle is EGL_NO_CONTEXT and the new context simply
        // shares nothing.
        context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR,
                                    shareWith != nullptr ? shareWith->context_ : EGL_NO_CONTEXT, attributes);
    }
    ~GLTestContext() {
        if (context_ == EGL_NO_CONTEXT) return;
        // GL deletes act on whichever context is current, so the framebuffer is released only when
        // that is this one; another current context is left current and untouched.
        if (eglGetCurrentContext() == context_) {
            releaseFramebuffer();
            // EGL puts off destroying a context that is still current, so it is detached first.
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(display_, context_);
    }
    // A copy would hold the same handle and destroy the context a second time.
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    bool valid() const { return context_ != EGL_NO_CONTEXT; }
    EGLContext handle() const { return context_; }
    bool makeCurrent() const {
        // With no surface attached there is no default framebuffer to draw into, so drawing needs
        // makeFramebuffer() after this.
        return valid() && eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    static void clearCurrent() {
        eglMakeCurrent(glTestDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }

    // A framebuffer of RGBA8 colour and 24-bit depth, bound, with the
    // viewport set to it. The context must be current.
    bool makeFramebuffer(int width, int height) {
        auto genFramebuffers = proc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
        auto bindFramebuffer = proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
        auto genRenderbuffers = proc<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers");
        auto bindRenderbuffer = proc<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer");
        auto storage = proc<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage");
        auto attach = proc<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer");
        auto status = proc<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
        // Checked before any object is generated, so this failure leaves framebuffer_ at 0 and
        // nothing to release.
        if (!genFramebuffers || !bindFramebuffer || !genRenderbuffers || !bindRenderbuffer || !storage ||
            !attach || !status)
            return false;
        genFramebuffers(1, &framebuffer_);
        bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        genRenderbuffers(2, renderbuffers_);
        bindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
        storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
        bindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
        storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
        // Draw and read buffer choices belong to the bound framebuffer object, so they must come
        // after the bind above.
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        // Without a surface the context had no size from which to take an initial viewport.
        glViewport(0, 0, width, height);
        width_ = width;
        height_ = height;
        // An incomplete framebuffer returns false but keeps its names, so the destructor can still
        // delete them.
        return status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    // The RGBA bytes of pixel (x, y), origin at the lower left.
    std::vector<unsigned char> pixel(int x, int y) const {
        std::vector<unsigned char> rgba(4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Reads from the framebuffer bound in the current context; if GL rejects the call, the
        // four bytes stay zero.
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

private:
    template <class Proc>
    static Proc proc(const char* name) {
        // Nothing checks that Proc matches the named function, so each caller must pair them
        // correctly.
        return reinterpret_cast<Proc>(eglGetProcAddress(name));
    }
    void releaseFramebuffer() {
        if (framebuffer_ == 0) return;
        auto bindFramebuffer = proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
        auto deleteFramebuffers = proc<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
        auto deleteRenderbuffers = proc<PFNGLDELETERENDERBUFFERSPROC>("glDeleteRenderbuffers");
        bindFramebuffer(GL_FRAMEBUFFER, 0);
        deleteFramebuffers(1, &framebuffer_);
        deleteRenderbuffers(2, renderbuffers_);
        framebuffer_ = 0;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    // GL never generates the name 0, so it marks that no framebuffer exists.
    GLuint framebuffer_ = 0;
    // Index 0 holds colour, index 1 depth.
    GLuint renderbuffers_[2] = {};
    int width_ = 0;
    int height_ = 0;
};

}  // namespace ovxtest

#endif

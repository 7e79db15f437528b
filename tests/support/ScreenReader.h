// What the X server shows: the root window's pixels of a window's on-screen
// area, read through a connection of its own, and the same area as a screen
// capture tool (xwd -root) rebuilds it, so that a window which renders right
// on its own (QWidget::grab) but stays black or stale on the screen, or comes
// out black in a capture, is seen as such.
//
// ScreenReader reads the display of DISPLAY (or a named one). VirtualScreen
// starts a display of the test's own (a virtual X server with a small window
// manager, twm, reparenting and framing every top-level window as a desktop
// would) and points DISPLAY at it while it lives, so that a test sees the
// screen as a user's desktop shows it without disturbing the suite's display.
// The program's connections to it must be closed (the application gone)
// before it ends: a client whose server goes away is ended by its library.
//
// Link the test program with ovx_test_screen (libX11).
#ifndef OVX_TESTS_SCREENREADER_H
#define OVX_TESTS_SCREENREADER_H

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's macros would clash with the names of Qt and of the tests that follow.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef Expose
#undef CursorShape
#undef Unsorted
#undef GrayScale
#undef Always
#undef Above
#undef Below
#undef Complex
#undef DestroyAll

namespace ovxtest {

class ScreenReader {
public:
    // Opens a connection to the display (nullptr: DISPLAY).
    explicit ScreenReader(const char* display = nullptr) : display_(XOpenDisplay(display)) {}
    ~ScreenReader() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool valid() const { return display_ != nullptr; }

    QRect screenRect() const {
        if (display_ == nullptr) return {};
        const int screen = DefaultScreen(display_);
        return {0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
    }

    // The area of the X window on the root window, in device pixels, as the
    // server has it (whatever the window manager did to place it); empty when
    // the window is unknown.
    QRect windowArea(unsigned long window) const {
        if (display_ == nullptr || window == 0) return {};
        XWindowAttributes attributes;
        if (!quietly([&] { return XGetWindowAttributes(display_, window, &attributes) != 0; })) return {};
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return {x, y, attributes.width, attributes.height};
    }

    // The on-screen area of a widget: its native window's area, narrowed to
    // the widget's rectangle when the widget is a child without a window.
    QRect widgetArea(const QWidget* widget) const {
        if (widget == nullptr) return {};
        const QWidget* top = widget->window();
        const QRect window = windowArea(top->winId());
        if (window.isEmpty()) return {};
        const qreal ratio = top->devicePixelRatioF();
        const QPoint offset = widget->mapTo(top, QPoint(0, 0));
        return QRect(window.topLeft() + QPoint(qRound(offset.x() * ratio), qRound(offset.y() * ratio)),
                     QSize(qRound(widget->width() * ratio), qRound(widget->height() * ratio)));
    }

    // The area of the window's frame on the root window, borders included,
    // as xwininfo -frame measures it: the window manager's frame around the
    // window (the top-level ancestor below the root), or the window itself
    // without a window manager; empty when the window is unknown.
    QRect frameArea(unsigned long window) const {
        if (display_ == nullptr || window == 0) return {};
        const Window root = DefaultRootWindow(display_);
        Window frame = window;
        for (;;) {
            Window treeRoot = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!quietly([&] { return XQueryTree(display_, frame, &treeRoot, &parent, &children, &count) != 0; }))
                return {};
            if (children != nullptr) XFree(children);
            if (parent == root || parent == 0) break;
            frame = parent;
        }
        XWindowAttributes attributes;
        if (!quietly([&] { return XGetWindowAttributes(display_, frame, &attributes) != 0; })) return {};
        const int border = attributes.border_width;
        return {attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border};
    }

    // The window the window manager is asked to keep this one over
    // (WM_TRANSIENT_FOR), 0 for none.
    unsigned long transientFor(unsigned long window) const {
        if (display_ == nullptr || window == 0) return 0;
        Window owner = 0;
        if (!quietly([&] { return XGetTransientForHint(display_, window, &owner) != 0; })) return 0;
        return owner;
    }

    // True while the window is mapped and viewable.
    bool viewable(unsigned long window) const {
        if (display_ == nullptr || window == 0) return false;
        XWindowAttributes attributes;
        return quietly([&] { return XGetWindowAttributes(display_, window, &attributes) != 0; }) &&
               attributes.map_state == IsViewable;
    }

    // The root window's pixels of the area (clipped to the screen), as RGB32;
    // a null image when nothing of it is on the screen.
    QImage read(const QRect& area) const {
        const QRect clipped = area.intersected(screenRect());
        if (display_ == nullptr || clipped.isEmpty()) return {};
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), clipped.x(), clipped.y(),
                                  static_cast<unsigned>(clipped.width()), static_cast<unsigned>(clipped.height()),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) return {};
        QImage result(clipped.size(), QImage::Format_RGB32);
        const int redShift = shiftOf(image->red_mask);
        const int greenShift = shiftOf(image->green_mask);
        const int blueShift = shiftOf(image->blue_mask);
        for (int y = 0; y < clipped.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < clipped.width(); ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                line[x] = qRgb(channel(pixel, image->red_mask, redShift), channel(pixel, image->green_mask, greenShift),
                               channel(pixel, image->blue_mask, blueShift));
            }
        }
        XDestroyImage(image);
        return result;
    }

    // What the screen shows of the widget's area.
    QImage readWidget(const QWidget* widget) const { return read(widgetArea(widget)); }

    // The area (clipped to the screen) as the capture tool xwd makes it of
    // the whole screen, as RGB32. The tool rebuilds the screen from the
    // windows one visual and colormap at a time instead of reading the root
    // window at once, so a window can be painted on the screen and black in
    // every capture. A null image when the tool is missing or fails.
    QImage capture(const QRect& area) const {
        const QRect clipped = area.intersected(screenRect());
        if (display_ == nullptr || clipped.isEmpty()) return {};
        QProcess xwd;
        xwd.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-display"),
                                          QString::fromLocal8Bit(DisplayString(display_))});
        if (!xwd.waitForFinished(20000) || xwd.exitStatus() != QProcess::NormalExit || xwd.exitCode() != 0) return {};
        const QImage whole = fromXwd(xwd.readAllStandardOutput());
        if (whole.isNull() || !whole.rect().contains(clipped)) return {};
        return whole.copy(clipped);
    }
    QImage captureWidget(const QWidget* widget) const { return capture(widgetArea(widget)); }

    // True when a client (a window manager) already redirects the root
    // window's top-level windows.
    bool windowManagerRuns() const {
        if (display_ == nullptr) return false;
        const Window root = DefaultRootWindow(display_);
        XWindowAttributes attributes;
        XGetWindowAttributes(display_, root, &attributes);
        const bool taken = !quietly([&] {
            XSelectInput(display_, root, attributes.your_event_mask | SubstructureRedirectMask);
            XSync(display_, 0);
            return true;
        });
        if (!taken) {
            XSelectInput(display_, root, attributes.your_event_mask);
            XSync(display_, 0);
        }
        return taken;
    }

    // Waits until the server has handled every request sent so far on this
    // connection.
    void sync() const {
        if (display_ != nullptr) XSync(display_, 0);
    }

private:
    // An XWD file (the header in big-endian order, then the colour entries,
    // then the pixels in the header's byte order) as RGB32; true-colour
    // images of 24 or 32 bits per pixel only.
    static QImage fromXwd(const QByteArray& data) {
        constexpr int kHeaderFields = 25;
        if (data.size() < kHeaderFields * 4) return {};
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
        auto field = [bytes](int index) {
            const unsigned char* p = bytes + 4 * index;
            return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
        };
        const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
        const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
        const unsigned long masks[3] = {field(14), field(15), field(16)};
        const qint64 start = qint64{headerSize} + qint64{colours} * 12;
        const int pixelBytes = static_cast<int>(bitsPerPixel / 8);
        if ((pixelBytes != 3 && pixelBytes != 4) || width == 0 || height == 0 ||
            start + qint64{bytesPerLine} * height > data.size() || qint64{width} * pixelBytes > bytesPerLine)
            return {};
        QImage result(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
        const int shifts[3] = {shiftOf(masks[0]), shiftOf(masks[1]), shiftOf(masks[2])};
        for (uint32_t y = 0; y < height; ++y) {
            const unsigned char* row = bytes + start + qint64{bytesPerLine} * y;
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(static_cast<int>(y)));
            for (uint32_t x = 0; x < width; ++x) {
                const unsigned char* p = row + qint64{x} * pixelBytes;
                unsigned long pixel = 0;
                for (int b = 0; b < pixelBytes; ++b)
                    pixel |= static_cast<unsigned long>(p[byteOrder == 0 ? b : pixelBytes - 1 - b]) << (8 * b);
                line[x] = qRgb(channel(pixel, masks[0], shifts[0]), channel(pixel, masks[1], shifts[1]),
                               channel(pixel, masks[2], shifts[2]));
            }
        }
        return result;
    }

    static int shiftOf(unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1UL) == 0) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    }
    static int channel(unsigned long pixel, unsigned long mask, int shift) {
        const unsigned long max = mask >> shift;
        if (max == 0) return 0;
        return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
    }

    // Runs the requests with X errors caught: answers false when one failed.
    template <class F>
    bool quietly(F requests) const {
        static int failures = 0;
        XSync(display_, 0);
        failures = 0;
        auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) {
            ++failures;
            return 0;
        });
        const bool ok = requests();
        XSync(display_, 0);
        XSetErrorHandler(previous);
        return ok && failures == 0;
    }

    Display* display_;
};

// Pixel comparisons for screen images.

// True when every pixel of the image has one colour (a black or blank
// rectangle), or the image is null.
inline bool singleColour(const QImage& image) {
    if (image.isNull()) return true;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (line[x] != first) return false;
    }
    return true;
}

// The share (0 … 1) of pixels whose channels differ by more than the
// tolerance; 1 when the sizes differ.
inline double differingShare(const QImage& a, const QImage& b, int tolerance = 24) {
    if (a.isNull() || b.isNull() || a.size() != b.size()) return 1.0;
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    long differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x)
            if (std::abs(qRed(l[x]) - qRed(r[x])) > tolerance || std::abs(qGreen(l[x]) - qGreen(r[x])) > tolerance ||
                std::abs(qBlue(l[x]) - qBlue(r[x])) > tolerance)
                ++differing;
    }
    return static_cast<double>(differing) / (static_cast<double>(left.width()) * left.height());
}

// What the screen shows of a widget compared with its own rendering, read
// until they match or the time runs out (the server composes a moment after
// the program paints). Events of the calling thread are processed meanwhile.
struct ScreenCheck {
    QImage screen;        // the last screen image of the widget's area
    QImage own;           // the widget's own rendering, at the screen's size
    double differing = 1; // the share of differing pixels of the two
    bool painted = false; // the screen area holds more than one colour
    QImage captured;              // the area in a screen capture (xwd)
    double capturedDiffering = 1; // its share of pixels differing from own
    bool capturedPainted = false; // the captured area holds more than one colour
};

inline ScreenCheck compareWithScreen(const ScreenReader& reader, QWidget* widget, int waitMs = 3000,
                                     double tolerated = 0.02) {
    ScreenCheck check;
    QDeadlineTimer deadline(waitMs);
    do {
        QCoreApplication::processEvents();
        reader.sync();
        check.screen = reader.readWidget(widget);
        const QImage grabbed = widget->grab().toImage();
        check.own = grabbed.size() == check.screen.size()
                        ? grabbed
                        : grabbed.scaled(check.screen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        check.painted = !singleColour(check.screen);
        check.differing = differingShare(check.screen, check.own);
        // A capture costs a tenth of a second: taken once the screen is right.
        if (check.painted && check.differing <= tolerated) {
            check.captured = reader.captureWidget(widget);
            check.capturedPainted = !singleColour(check.captured);
            check.capturedDiffering = differingShare(check.captured, check.own);
            if (check.capturedPainted && check.capturedDiffering <= tolerated) break;
        }
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return check;
}

// A virtual X server of the test's own, with twm managing its windows when
// asked: DISPLAY names it while the object lives (the former value comes
// back after). Both processes end with the object.
class VirtualScreen {
public:
    explicit VirtualScreen(bool windowManager = true, const char* geometry = "1280x1024x24") {
        if (const char* display = getenv("DISPLAY")) previous_ = std::string(display);
        if (!startServer(geometry)) return;
        setenv("DISPLAY", name_.c_str(), 1);
        if (windowManager && !startWindowManager()) {
            stop();
            return;
        }
        ready_ = true;
    }
    ~VirtualScreen() { stop(); }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool ready() const { return ready_; }
    const std::string& name() const { return name_; }

private:
    bool startServer(const char* geometry) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return false;
        server_ = fork();
        if (server_ == 0) {
            close(pipeFds[0]);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry, "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        if (server_ < 0) {
            close(pipeFds[0]);
            return false;
        }
        // The server writes its display number once it accepts connections.
        std::string number;
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            pollfd p{pipeFds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            const ssize_t got = read(pipeFds[0], &c, 1);
            if (got <= 0 || c == '\n') break;
            number += c;
        }
        close(pipeFds[0]);
        if (number.empty()) return false;
        name_ = ":" + number;
        return true;
    }

    bool startWindowManager() {
        char rcName[] = "/tmp/ovx-twmrc-XXXXXX";
        const int rc = mkstemp(rcName);
        if (rc < 0) return false;
        rcFile_ = rcName;
        // New windows go where the program puts them (no placing by hand);
        // the server's built-in font, as no font package may be there.
        const char text[] =
            "UsePPosition \"on\"\nRandomPlacement\nNoGrabServer\n"
            "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
            "IconManagerFont \"fixed\"\n";
        const bool written = write(rc, text, sizeof text - 1) == static_cast<ssize_t>(sizeof text - 1);
        close(rc);
        if (!written) return false;
        windowManager_ = fork();
        if (windowManager_ == 0) {
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            setenv("LC_ALL", "C", 1);  // one charset: the built-in font has no others
            execlp("twm", "twm", "-display", name_.c_str(), "-f", rcFile_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (windowManager_ < 0) return false;
        ScreenReader reader(name_.c_str());
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            if (reader.windowManagerRuns()) {
                // It claims the root first and reads its fonts after: still
                // there a moment later, it runs.
                QThread::msleep(200);
                if (waitpid(windowManager_, nullptr, WNOHANG) == windowManager_) {
                    windowManager_ = 0;
                    return false;
                }
                return true;
            }
            if (waitpid(windowManager_, nullptr, WNOHANG) == windowManager_) {
                windowManager_ = 0;
                return false;
            }
            QThread::msleep(20);
        }
        return false;
    }

    static void end(pid_t& pid) {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = 0;
                return;
            }
            QThread::msleep(10);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }

    void stop() {
        end(windowManager_);
        end(server_);
        if (!rcFile_.empty()) unlink(rcFile_.c_str());
        rcFile_.clear();
        if (!name_.empty()) {
            if (previous_) setenv("DISPLAY", previous_->c_str(), 1);
            else unsetenv("DISPLAY");
        }
        ready_ = false;
    }

    std::optional<std::string> previous_;
    std::string name_;
    std::string rcFile_;
    pid_t server_ = 0;
    pid_t windowManager_ = 0;
    bool ready_ = false;
};

}  // namespace ovxtest

#endif

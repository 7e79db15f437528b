// The processor time the desktop program spends while a point pulses under
// the pointer or as a selection: the program runs as a process of its own on
// the display of DISPLAY (an X screen with a window manager), the points are
// found on the screen (the red blobs of the document's view box) and the real
// pointer is moved and clicked through the XTest extension, so any build of
// Orvel3D can be measured the same way. For each case a fresh program with
// fresh user folders opens its document; once its window is drawn and the
// pointer has rested for the settling time, the user and system time of the
// process over the measured seconds is printed as "<case> <cpu seconds>".
//
//   ProgramCpu --program <Orvel3D> [--case hover|selected|hover-1000]
//              [--settle 3] [--seconds 10] [--examples <folder>]
//
// The program runs on the software rasterizer with one thread. Any failure
// (the program does not start or ends, its window or its points never show,
// the point does not pulse) ends this program with a message and exit code 1.
#include <QImage>
#include <QLineF>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "GeneratedDocument.h"
#include "RedBlobs.h"
#include "ScreenReader.h"

// The screen reader has taken Xlib's macros away (they clash with Qt); the
// XTest header needs two of them back while it is read.
#define Bool int
#define Status int
#include <X11/extensions/XTest.h>
#undef Bool
#undef Status

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A failure that ends the measurement with its message.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

std::string describe(QPoint p) { return "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")"; }
std::string describe(const QRect& r) { return describe(r.topLeft()) + "-" + describe(r.bottomRight()); }

// --- Options ---------------------------------------------------------------

struct Options {
    fs::path program;
    std::vector<std::string> cases{"hover", "selected", "hover-1000"};
    double settle = 3;
    double seconds = 10;
    fs::path examples;  // empty: the examples folder of the program's build
};

const char* const kUsage =
    "usage: ProgramCpu --program <Orvel3D> [--case hover|selected|hover-1000] [--settle 3] [--seconds 10] "
    "[--examples <folder with points-and-line.ovx>]";

double positiveNumber(const std::string& flag, const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value > 0) || value > 3600)
        throw Failure(flag + " needs a number of seconds, not \"" + text + "\"");
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) throw Failure(flag + " lacks its value\n" + kUsage);
        const std::string value = argv[++i];
        if (flag == "--program") options.program = value;
        else if (flag == "--examples") options.examples = value;
        else if (flag == "--settle") options.settle = positiveNumber(flag, value);
        else if (flag == "--seconds") options.seconds = positiveNumber(flag, value);
        else if (flag == "--case") {
            if (value != "hover" && value != "selected" && value != "hover-1000")
                throw Failure("unknown case \"" + value + "\"\n" + kUsage);
            options.cases = {value};
        } else throw Failure("unknown option " + flag + "\n" + kUsage);
    }
    if (options.program.empty()) throw Failure(kUsage);
    if (access(options.program.c_str(), X_OK) != 0)
        throw Failure("the program " + options.program.string() + " is missing or cannot be run");
    if (options.examples.empty()) options.examples = fs::absolute(options.program).parent_path().parent_path() / "examples";
    return options;
}

// --- Folders ---------------------------------------------------------------

// A temporary folder, removed with everything in it at the end.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const char* prefix) {
        std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) throw Failure("cannot create a temporary folder in " + pattern);
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The user folders of one fresh start: home, the XDG folders and the runtime
// folder (the user's alone, as a session's is).
void prepareUserFolders(const fs::path& root) {
    for (const char* name : {"home", "config", "data", "cache", "state", "run"}) fs::create_directories(root / name);
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
}

void setUserEnvironment(const fs::path& root) {
    const struct {
        const char* name;
        std::string value;
    } variables[] = {
        {"HOME", (root / "home").string()},
        {"XDG_CONFIG_HOME", (root / "config").string()},
        {"XDG_DATA_HOME", (root / "data").string()},
        {"XDG_CACHE_HOME", (root / "cache").string()},
        {"XDG_STATE_HOME", (root / "state").string()},
        {"XDG_RUNTIME_DIR", (root / "run").string()},
        // The software rasterizer on one thread, no session bus, X.
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
        {"GALLIUM_DRIVER", "llvmpipe"},
        {"LP_NUM_THREADS", "0"},
        {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
        {"QT_QPA_PLATFORM", "xcb"},
    };
    for (const auto& v : variables) setenv(v.name, v.value.c_str(), 1);
}

// --- The program's process -------------------------------------------------

// Orvel3D on one document, with fresh user folders and its output in a log;
// ended (SIGTERM, then SIGKILL after a grace period) with the object.
class ProgramProcess {
public:
    ProgramProcess(const fs::path& program, const fs::path& document) : folders_("ovx-program-cpu") {
        prepareUserFolders(folders_.path());
        log_ = folders_.path() / "program.log";
        pid_ = fork();
        if (pid_ == 0) execute(program, document);
        if (pid_ < 0) throw Failure(std::string("cannot start the program: ") + std::strerror(errno));
    }
    ~ProgramProcess() { end(); }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Throws when the process has ended, with its exit and its log's end.
    void checkRunning() {
        if (pid_ <= 0) throw Failure("the program is not running");
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return;
        pid_ = 0;
        const std::string how = WIFEXITED(status) ? "with exit code " + std::to_string(WEXITSTATUS(status))
                                                  : "by signal " + std::to_string(WTERMSIG(status));
        throw Failure("the program ended " + how + logTail());
    }

    // The user and system time of all the process's threads, in seconds.
    double cpuSeconds() {
        checkRunning();
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The command name (field 2) may hold spaces: the fields after it
        // start behind its closing parenthesis, at field 3 (the state).
        const size_t close = text.rfind(')');
        if (close == std::string::npos) throw Failure("cannot read /proc/" + std::to_string(pid_) + "/stat");
        std::istringstream fields(text.substr(close + 1));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index == 14) utime = std::stoull(field);
            if (index == 15) stime = std::stoull(field);
        }
        if (!fields) throw Failure("cannot read the times of /proc/" + std::to_string(pid_) + "/stat");
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    void end() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            pause(0.02);
        }
        pid_ = 0;
    }

    // The last lines the program wrote, for a failure's message.
    std::string logTail() const {
        std::ifstream in(log_);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.empty()) return "";
        if (text.size() > 2000) text = "..." + text.substr(text.size() - 2000);
        return "; its output:\n" + text;
    }

private:
    [[noreturn]] void execute(const fs::path& program, const fs::path& document) {
        setUserEnvironment(folders_.path());
        if (!freopen("/dev/null", "r", stdin) || !freopen(log_.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0)
            _exit(126);
        std::string p = program.string(), d = document.string();
        char* argv[] = {p.data(), d.data(), nullptr};
        execv(argv[0], argv);
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }

    TemporaryFolder folders_;
    fs::path log_;
    pid_t pid_ = 0;
};

// --- X input ---------------------------------------------------------------

// The real pointer of the display, moved and clicked through XTest.
class Pointer {
public:
    Pointer() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) throw Failure("cannot open the display (DISPLAY unset or unreachable)");
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            XCloseDisplay(display_);
            throw Failure("the X server lacks the XTest extension");
        }
    }
    ~Pointer() { XCloseDisplay(display_); }
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    // Moves there in two steps (a pixel short first), as a hand arrives.
    void moveTo(QPoint p) {
        XTestFakeMotionEvent(display_, -1, p.x() - 1, p.y() - 1, 0);
        XSync(display_, 0);
        pause(0.05);
        XTestFakeMotionEvent(display_, -1, p.x(), p.y(), 0);
        XSync(display_, 0);
    }

    void click() {
        XTestFakeButtonEvent(display_, 1, 1, 0);
        XSync(display_, 0);
        pause(0.08);
        XTestFakeButtonEvent(display_, 1, 0, 0);
        XSync(display_, 0);
    }

private:
    Display* display_;
};

// --- What the screen shows -------------------------------------------------

bool isDark(QRgb c) { return qRed(c) < 64 && qGreen(c) < 64 && qBlue(c) < 64; }
bool isPureWhite(QRgb c) { return qRed(c) >= 252 && qGreen(c) >= 252 && qBlue(c) >= 252; }
// Around the view box lies the page: light, neither dark nor the pure white
// of a title bar.
bool isPage(QRgb c) { return !isDark(c) && !isPureWhite(c); }

// The black frame of a view box on the page is a dark row with the page
// above (its top) or below (its bottom).
bool isTopEdge(const QImage& image, int x, int y) {
    return y > 0 && isDark(image.pixel(x, y)) && isPage(image.pixel(x, y - 1));
}
bool isBottomEdge(const QImage& image, int x, int y) {
    return y + 1 < image.height() && isDark(image.pixel(x, y)) && isPage(image.pixel(x, y + 1));
}

// The first row below the top edge [left, right] whose bottom edge spans
// nearly the same width, or -1.
int bottomEdgeBelow(const QImage& image, int left, int right, int top) {
    const int width = right - left + 1;
    for (int y = top + 50; y + 1 < image.height(); ++y) {
        int spanned = 0;
        for (int x = left; x <= right; ++x) spanned += isBottomEdge(image, x, y) ? 1 : 0;
        if (spanned * 20 >= width * 19) return y;
    }
    return -1;
}

// The inside of the largest view box of the screen (its frame left out),
// or nothing.
std::optional<QRect> findViewInside(const QImage& image) {
    std::optional<QRect> best;
    for (int y = 1; y < image.height(); ++y)
        for (int x = 0; x < image.width();) {
            if (!isTopEdge(image, x, y)) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < image.width() && isTopEdge(image, x, y)) ++x;
            const int right = x - 1;
            if (right - left < 150) continue;
            const int bottom = bottomEdgeBelow(image, left, right, y);
            if (bottom < 0) continue;
            // The frame's thickness, from its left side half-way down.
            int thickness = 0;
            while (thickness < 4 && isDark(image.pixel(left + thickness, (y + bottom) / 2))) ++thickness;
            const QRect inside(QPoint(left + thickness, y + thickness), QPoint(right - thickness, bottom - thickness));
            if (!best || inside.width() * inside.height() > best->width() * best->height()) best = inside;
        }
    return best;
}

// The centres of the points shown in the view: red blobs large enough to be
// a whole point, with red around their centre (not a sliver beside a line).
std::vector<QPoint> pointsShown(const QImage& screen, const QRect& inside) {
    const QImage view = screen.copy(inside);
    std::vector<QPoint> points;
    for (const QPoint& c : ovxtest::redBlobs(view, 100)) {
        bool solid = true;
        for (int dy = -3; dy <= 3 && solid; dy += 3)
            for (int dx = -3; dx <= 3 && solid; dx += 3)
                solid = view.rect().contains(c + QPoint(dx, dy)) && ovxtest::isPointRed(view.pixel(c + QPoint(dx, dy)));
        if (solid) points.push_back(c + inside.topLeft());
    }
    return points;
}

// Keeps the screen image of a failure for a look by hand.
std::string keptScreen(const QImage& screen, const std::string& name) {
    const fs::path path = fs::temp_directory_path() / ("program-cpu-" + name + "-screen.png");
    return screen.save(QString::fromStdString(path.string())) ? " (the screen: " + path.string() + ")" : "";
}

struct DrawnView {
    QImage screen;
    QRect inside;
    std::vector<QPoint> points;
};

// Waits until the program's view box shows at least `fewest` points, the
// same ones on two readings in a row.
DrawnView waitForView(const ovxtest::ScreenReader& reader, ProgramProcess& program, size_t fewest,
                      const std::string& name) {
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    DrawnView last;
    for (;;) {
        program.checkRunning();
        DrawnView now;
        now.screen = reader.read(reader.screenRect());
        if (const auto inside = findViewInside(now.screen)) {
            now.inside = *inside;
            now.points = pointsShown(now.screen, now.inside);
        }
        if (now.points.size() >= fewest && now.inside == last.inside && now.points == last.points) return now;
        if (Clock::now() > deadline) {
            const std::string what = now.inside.isEmpty() ? "the program's view box never showed"
                                                          : "the view box shows " + std::to_string(now.points.size()) +
                                                                " points, " + std::to_string(fewest) + " expected";
            throw Failure(what + keptScreen(now.screen, name));
        }
        last = now;
        pause(0.25);
    }
}

bool differs(QRgb a, QRgb b) {
    constexpr int kTolerance = 24;
    return std::abs(qRed(a) - qRed(b)) > kTolerance || std::abs(qGreen(a) - qGreen(b)) > kTolerance ||
           std::abs(qBlue(a) - qBlue(b)) > kTolerance;
}

// True when the red pixels of the point at the centre change colour within
// the time: the point pulses (highlighted or selected).
bool pulses(const ovxtest::ScreenReader& reader, QPoint centre, double seconds) {
    const QRect area(centre - QPoint(12, 12), QSize(25, 25));
    const QImage first = reader.read(area);
    std::vector<QPoint> red;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (ovxtest::isPointRed(first.pixel(x, y))) red.emplace_back(x, y);
    if (red.size() < 30) return false;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        pause(0.1);
        const QImage now = reader.read(area);
        if (now.size() != first.size()) return false;
        const auto changed = std::count_if(red.begin(), red.end(),
                                           [&](QPoint p) { return differs(first.pixel(p), now.pixel(p)); });
        if (static_cast<size_t>(changed) * 5 >= red.size()) return true;
    }
    return false;
}

// The share of the segment between two points that the screen shows drawn
// over (not the view's white).
double drawnShare(const QImage& screen, QPoint from, QPoint to) {
    constexpr int kSamples = 9;
    int drawn = 0;
    for (int i = 1; i <= kSamples; ++i) {
        const double t = 0.1 + 0.8 * (i - 1) / (kSamples - 1);
        const QPoint p = from + (to - from) * t;
        drawn += isPureWhite(screen.pixel(p)) ? 0 : 1;
    }
    return static_cast<double>(drawn) / kSamples;
}

// The point off the line (C of the example): of the three, the one left
// over when the two are taken that the drawn line joins.
std::optional<QPoint> offTheLine(const QImage& screen, const std::vector<QPoint>& three) {
    std::vector<double> shares;  // the segment opposite each point
    for (size_t i = 0; i < 3; ++i) shares.push_back(drawnShare(screen, three[(i + 1) % 3], three[(i + 2) % 3]));
    const size_t line = static_cast<size_t>(std::max_element(shares.begin(), shares.end()) - shares.begin());
    for (size_t i = 0; i < 3; ++i)
        if (i == line ? shares[i] < 0.75 : shares[i] >= 0.5) return std::nullopt;  // no single line
    return three[line];
}

// An empty spot of the view (pure white for 20 pixels around), the one
// nearest the wished place; nothing when the view has none.
std::optional<QPoint> emptySpot(const QImage& screen, const QRect& inside, QPoint wished) {
    auto empty = [&](QPoint c) {
        for (int y = c.y() - 20; y <= c.y() + 20; ++y)
            for (int x = c.x() - 20; x <= c.x() + 20; ++x)
                if (!isPureWhite(screen.pixel(x, y))) return false;
        return true;
    };
    std::optional<QPoint> best;
    const QRect places = inside.adjusted(25, 25, -25, -25);
    for (int y = places.top(); y <= places.bottom(); y += 10)
        for (int x = places.left(); x <= places.right(); x += 10) {
            const QPoint c(x, y);
            if ((!best || (c - wished).manhattanLength() < (*best - wished).manhattanLength()) && empty(c)) best = c;
        }
    return best;
}

// --- The cases ---------------------------------------------------------------

// Leaves the pointer on the bare screen, away from where the program's
// windows open.
void parkPointer(Pointer& pointer, const ovxtest::ScreenReader& reader) {
    pointer.moveTo(reader.screenRect().bottomRight());
}

// The pointer comes into the program's window from the bare screen. The
// window manager hands the keyboard focus to the window under the pointer;
// the window as it opens is framed and focused before the pointer ever was
// in it, so the pointer enters it, leaves for the bare screen and comes back,
// as a hand does, before the view is expected to take hover and clicks.
void enterWindow(Pointer& pointer, const ovxtest::ScreenReader& reader, const DrawnView& view) {
    pointer.moveTo(view.inside.center());
    pause(0.3);
    parkPointer(pointer, reader);
    pause(0.3);
}

// The example drawn, and where its point C is.
QPoint pointC(const ovxtest::ScreenReader& reader, ProgramProcess& program, Pointer& pointer, const std::string& name) {
    const DrawnView view = waitForView(reader, program, 3, name);
    if (view.points.size() != 3)
        throw Failure("the example's view shows " + std::to_string(view.points.size()) + " points, not 3" +
                      keptScreen(view.screen, name));
    const std::optional<QPoint> c = offTheLine(view.screen, view.points);
    if (!c) throw Failure("no line joins two of the example's points" + keptScreen(view.screen, name));
    enterWindow(pointer, reader, view);
    std::fprintf(stderr, "%s: view %s, points %s %s %s, C %s\n", name.c_str(), describe(view.inside).c_str(),
                 describe(view.points[0]).c_str(), describe(view.points[1]).c_str(), describe(view.points[2]).c_str(),
                 describe(*c).c_str());
    return *c;
}

// The example's point C hovered.
void hoverExample(const ovxtest::ScreenReader& reader, ProgramProcess& program, Pointer& pointer) {
    const QPoint c = pointC(reader, program, pointer, "hover");
    pointer.moveTo(c);
    if (!pulses(reader, c, 2.0))
        throw Failure("point C at " + describe(c) + " does not pulse under the pointer" +
                      keptScreen(reader.read(reader.screenRect()), "hover"));
}

// The example's point C selected by a click, the pointer then on empty space
// (the nearest to a place above C, away from the line).
void selectInExample(const ovxtest::ScreenReader& reader, ProgramProcess& program, Pointer& pointer) {
    const QPoint c = pointC(reader, program, pointer, "selected");
    pointer.moveTo(c);
    pause(0.3);
    pointer.click();
    pause(0.3);
    const QImage screen = reader.read(reader.screenRect());
    const std::optional<QRect> inside = findViewInside(screen);
    const std::optional<QPoint> spot = inside ? emptySpot(screen, *inside, c - QPoint(0, 100)) : std::nullopt;
    if (!spot) throw Failure("the view has no empty spot" + keptScreen(screen, "selected"));
    pointer.moveTo(*spot);
    pause(0.3);  // the hover over C gone
    if (!pulses(reader, c, 2.5))
        throw Failure("point C at " + describe(c) + " does not pulse after a click on it" +
                      keptScreen(reader.read(reader.screenRect()), "selected"));
}

// A point of the generated document hovered: the one shown nearest the
// centre of the view box that pulses under the pointer.
void hoverGenerated(const ovxtest::ScreenReader& reader, ProgramProcess& program, Pointer& pointer) {
    DrawnView view = waitForView(reader, program, 1, "hover-1000");
    enterWindow(pointer, reader, view);
    const QPoint centre = view.inside.center();
    std::sort(view.points.begin(), view.points.end(), [&](QPoint a, QPoint b) {
        return (a - centre).manhattanLength() < (b - centre).manhattanLength();
    });
    const size_t tried = std::min<size_t>(view.points.size(), 8);
    for (size_t i = 0; i < tried; ++i) {
        pointer.moveTo(view.points[i]);
        if (pulses(reader, view.points[i], 1.5)) {
            std::fprintf(stderr, "hover-1000: view %s, %zu points shown, the one at %s pulses\n",
                         describe(view.inside).c_str(), view.points.size(), describe(view.points[i]).c_str());
            return;
        }
    }
    throw Failure("none of the " + std::to_string(tried) + " points nearest the view's centre pulses under the pointer" +
                  keptScreen(view.screen, "hover-1000"));
}

// The program's processor time over the measured seconds of one case.
double measure(const Options& options, const std::string& name, const fs::path& document) {
    if (!fs::is_regular_file(document)) throw Failure("the document " + document.string() + " is missing");
    ovxtest::ScreenReader reader;
    if (!reader.valid()) throw Failure("cannot read the screen of the display");
    Pointer pointer;
    parkPointer(pointer, reader);
    ProgramProcess program(options.program, document);
    if (name == "hover") hoverExample(reader, program, pointer);
    else if (name == "selected") selectInExample(reader, program, pointer);
    else hoverGenerated(reader, program, pointer);
    pause(options.settle);
    const double before = program.cpuSeconds();
    pause(options.seconds);
    const double after = program.cpuSeconds();
    program.end();
    return after - before;
}

fs::path documentOf(const Options& options, const std::string& name, const TemporaryFolder& session) {
    if (name != "hover-1000") return options.examples / "points-and-line.ovx";
    const fs::path path = session.path() / "generated-1000.ovx";
    if (!fs::exists(path) && !appbench::writeGeneratedDocument(path.string(), 1000))
        throw Failure("cannot write the generated document " + path.string());
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    std::string name = "options";
    try {
        const Options options = parseOptions(argc, argv);
        if (getenv("DISPLAY") == nullptr) throw Failure("needs a display with a window manager: DISPLAY is unset");
        TemporaryFolder session("ovx-program-cpu-documents");
        for (const std::string& c : options.cases) {
            name = c;
            const double seconds = measure(options, c, documentOf(options, c, session));
            std::printf("%s %.2f\n", c.c_str(), seconds);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ProgramCpu: %s: %s\n", name.c_str(), e.what());
        return 1;
    }
    return 0;
}

// The program started as a process per iteration, until its first frame:
// OVX_EXIT_AFTER_FIRST_FRAME=1 ends it normally once its document area has
// shown one. It runs the Orvel3D beside this program with temporary user
// folders (one instance per user), on the example and on a generated
// document of 10,000 objects. Run it under a display: xvfb-run -a.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "GeneratedDocument.h"

namespace fs = std::filesystem;

namespace {

fs::path buildFolder() {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    return fs::path(std::string(self, static_cast<size_t>(n))).parent_path().parent_path();
}

// Temporary user folders and the generated document, removed at the end.
class Session {
public:
    Session() {
        char pattern[] = "/tmp/ovx-appbench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        root_ = pattern;
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "run");
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    }
    ~Session() {
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const fs::path& root() const { return root_; }
    // The generated document of that many objects, written once.
    fs::path document(int objects) {
        const fs::path path = root_ / ("generated-" + std::to_string(objects) + ".ovx");
        if (!fs::exists(path) && !appbench::writeGeneratedDocument(path.string(), objects)) return {};
        return path;
    }

private:
    fs::path root_;
};

Session& session() {
    static Session s;
    return s;
}

// Runs the program on one document until its first frame; answers its exit
// code (-1: it did not end within two minutes and was killed) and adds the
// processor time of its threads to cpuMs.
int runToFirstFrame(const fs::path& program, const fs::path& document, double& cpuMs) {
    const pid_t pid = fork();
    if (pid == 0) {
        const fs::path& root = session().root();
        setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("OVX_EXIT_AFTER_FIRST_FRAME", "1", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        if (!freopen("/dev/null", "w", stdout)) _exit(120);
        const std::string log = (root / "program.log").string();
        if (!freopen(log.c_str(), "a", stderr)) _exit(120);
        std::string p = program.string(), d = document.string();
        char* argv[] = {p.data(), d.data(), nullptr};
        execv(argv[0], argv);
        _exit(127);
    }
    if (pid < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    cpuMs += ms(usage.ru_utime) + ms(usage.ru_stime);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void startToFirstFrame(benchmark::State& state, const fs::path& document) {
    // Without a display the document area shows no frame.
    if (getenv("DISPLAY") == nullptr) return state.SkipWithError("needs a display: run it under xvfb-run -a");
    const fs::path program = buildFolder() / "bin" / "Orvel3D";
    if (!fs::exists(program)) return state.SkipWithError("Orvel3D is not built beside the benchmark");
    if (session().root().empty() || document.empty() || !fs::exists(document))
        return state.SkipWithError("no temporary folder or document");
    // The program's processor time (all its threads, llvmpipe's among them):
    // it shows how much of the time is the machine's load.
    double cpuMs = 0;
    for (auto _ : state) {
        const int code = runToFirstFrame(program, document, cpuMs);
        if (code != 0) {
            state.SkipWithError(("the program ended with " + std::to_string(code) + ", see " +
                                 (session().root() / "program.log").string())
                                    .c_str());
            break;
        }
    }
    state.counters["program_cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

// The example of the program's folder: its page, 3D view, three points and a line.
void BM_ColdStartExampleToFirstFrame(benchmark::State& state) {
    startToFirstFrame(state, buildFolder() / "examples" / "points-and-line.ovx");
}
BENCHMARK(BM_ColdStartExampleToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The whole start with a generated document of that many objects: the
// opening's share is the difference to the example's start.
void BM_ColdStartGeneratedToFirstFrame(benchmark::State& state) {
    startToFirstFrame(state, session().document(static_cast<int>(state.range(0))));
    state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ColdStartGeneratedToFirstFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();

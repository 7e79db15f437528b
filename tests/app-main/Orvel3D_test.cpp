// The program started as a process on a copied tree (the program copied,
// its libraries linked, the data files copied) with temporary user folders:
// start-up failures and their console texts, the second start, the crash
// flag while running.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvel3d_test {

namespace fs = std::filesystem;

namespace {

// Builds a private program tree for each test, runs the real executable in it as a child process
// and judges it from outside, by exit code, captured stderr and the crash entry in session.ini.
// start() forks and records the pid, wait() polls for the end and forgets the pid, and run() joins
// the two. Tests that need a live instance call start() and then listening() before they go on.
// Whatever is still recorded at the end is killed by TearDown before the tree is deleted.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProgramTree : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid and test name keep test programs running side by side out of each other's trees.
        root = fs::temp_directory_path() / ("ovx-app-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        const fs::path build = OVX_BUILD_DIR;
        fs::create_directories(root / "bin");
        for (const auto& entry : fs::directory_iterator(build / "bin")) {
            const std::string name = entry.path().filename().string();
            if (name == "Orvel3D") fs::copy_file(entry.path(), root / "bin" / name);
            else if (name.rfind("lib", 0) == 0 && name.find(".so") != std::string::npos)
                fs::create_symlink(entry.path(), root / "bin" / name);
        }
        for (const char* folder : {"etc", "templates", "examples"})
            fs::copy(build / folder, root / folder, fs::copy_options::recursive);
        for (const char* folder : {"run", "config"}) fs::create_directories(root / folder);
        // The XDG rules want the runtime folder open to its owner alone, whatever the umask gave
        // it.
        fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    }
    // Reaping each child before remove_all means no process is still writing into the tree while
    // it is deleted.
    void TearDown() override {
        for (pid_t pid : running) {
            kill(pid, SIGCONT);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(root);
    }

    // Starts the program; its stderr goes to a file named after the start.
    pid_t start(const std::vector<std::string>& arguments, const std::string& log) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Set after the fork, so these variables reach the program but leave the test process
            // unchanged.
            setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            if (getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
            else setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
            const std::string err = (root / log).string();
            // _exit leaves without running the exit handlers or flushing the buffers copied from
            // the test process; 120 marks a failed redirection, 127 a failed exec.
            if (!freopen(err.c_str(), "w", stderr)) _exit(120);
            if (!freopen("/dev/null", "w", stdout)) _exit(120);
            std::vector<std::string> all{(root / "bin" / "Orvel3D").string()};
            all.insert(all.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            // The pointers refer into the strings of all, which must not change from here until
            // execv.
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        running.push_back(pid);
        return pid;
    }
    // The exit code, or -1 when the process did not end in time.
    int wait(pid_t pid, int seconds = 60) {
        // Twenty polls of 50 ms make a second, so the default 60 gives 1200 polls.
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                // A reaped pid may be reused by the system, so TearDown must no longer signal it.
                running.erase(std::remove(running.begin(), running.end(), pid), running.end());
                // Death by a signal reads as in a shell, for example 128 + 9 = 137 for SIGKILL.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The pid stays recorded, so TearDown still ends the process.
        return -1;
    }
    int run(const std::vector<std::string>& arguments, const std::string& log) { return wait(start(arguments, log)); }
    std::string crashFlag() { return readFile(root / "config" / "Orvel3D-2.1" / "session.ini"); }
    // Waits until the running instance listens.
    bool listening() {
        // At most 600 polls of 50 ms, about 30 seconds; a session.ini not yet written reads as
        // empty text and just means another round.
        for (int i = 0; i < 600; ++i) {
            if (fs::exists(root / "run" / "Orvel3D.app") && crashFlag().find("crash=1") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    fs::path root;
    std::vector<pid_t> running;
};

TEST_F(ProgramTree, WithoutTheKernelTheEngineDoesNotStart) {
    fs::remove(root / "bin" / "libovxmkh64.so");
    EXPECT_EQ(run({}, "err"), 1);
    EXPECT_NE(readFile(root / "err").find("ERROR: Could not initialize the OVX Engine.\n"), std::string::npos);
}

TEST_F(ProgramTree, MissingDataFilesEndTheStartWithTheirTexts) {
    fs::remove(root / "etc" / "colors.ovx");
    fs::remove(root / "etc" / "styles.ovx");
    EXPECT_EQ(run({}, "err"), 3);
    const std::string err = readFile(root / "err");
    // Both texts are expected from one run: a failed colors file does not keep styles from being
    // tried.
    EXPECT_NE(err.find("ERROR: Loading colors.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("ERROR: Loading styles.\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("Loading constants."), std::string::npos) << err;

    fs::copy(OVX_BUILD_DIR "/etc/colors.ovx", root / "etc" / "colors.ovx");
    fs::copy(OVX_BUILD_DIR "/etc/styles.ovx", root / "etc" / "styles.ovx");
    fs::remove(root / "etc" / "images.ovx");
    EXPECT_EQ(run({}, "err2"), 3);
    const std::string err2 = readFile(root / "err2");
    EXPECT_NE(err2.find("ERROR: Loading images.\n"), std::string::npos) << err2;
    EXPECT_EQ(err2.find("Loading colors."), std::string::npos) << err2;  // ends before the other files
}

TEST_F(ProgramTree, ASecondStartIsHandedToTheRunningInstance) {
    fs::remove(root / "etc" / "settings.ovx");  // a missing settings file does not stop the start
    const pid_t first = start({}, "first");
    ASSERT_TRUE(listening()) << readFile(root / "first");
    EXPECT_EQ(run({"-new"}, "second"), 0) << readFile(root / "second");
    EXPECT_EQ(run({"a;b.ovx"}, "third"), 0) << readFile(root / "third");
    EXPECT_EQ(readFile(root / "second"), "");

    // A stopped process still exists and leaves its runtime entry in place but cannot reply, so
    // this start must give up by itself with code 3.
    kill(first, SIGSTOP);
    EXPECT_EQ(run({"-new"}, "stopped"), 3);
    EXPECT_NE(readFile(root / "stopped").find("ERROR: The running Orvel3D did not answer."), std::string::npos);
    kill(first, SIGCONT);

    // Sent after SIGCONT, since a stopped process would not act on SIGTERM until continued. Exit
    // code 0 then shows the signal was handled; dying from it would give 128 + 15 = 143.
    kill(first, SIGTERM);  // closes the main window as its close box does
    EXPECT_EQ(wait(first), 0) << readFile(root / "first");
    EXPECT_NE(crashFlag().find("crash=0"), std::string::npos);
}

TEST_F(ProgramTree, AfterTheFirstFrameTheProgramEndsNormallyWhenAsked) {
    // start() takes no environment, so the variable is set here for the child to inherit at the
    // fork, and removed right after so that later starts do not get it.
    setenv("OVX_EXIT_AFTER_FIRST_FRAME", "1", 1);
    const pid_t pid = start({(root / "examples" / "points-and-line.ovx").string()}, "first-frame.log");
    unsetenv("OVX_EXIT_AFTER_FIRST_FRAME");
    EXPECT_EQ(wait(pid, 120), 0) << readFile(root / "first-frame.log");
    EXPECT_NE(crashFlag().find("crash=0"), std::string::npos);  // a normal end
}

}  // namespace

}  // namespace orvel3d_test

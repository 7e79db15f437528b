// Helpers of the loading tests: a console that records what it receives and
// the folder the libraries were built into.
#ifndef OVX_TESTS_LOADING_LOADINGSUPPORT_H
#define OVX_TESTS_LOADING_LOADINGSUPPORT_H

#include <ovxde/DEConsole.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace ovxtest {

// Each call as one entry: "<marker n>" for a marker, the text for a write.
struct RecordingConsole {
    std::vector<std::u16string> calls;

    static void marker(void* user, int code) {
        static_cast<RecordingConsole*>(user)->calls.push_back(
            u"<marker " + std::u16string(1, static_cast<char16_t>(u'0' + code)) + u">");
    }
    static void write(void* user, const DEWChar* text, int count) {
        static_cast<RecordingConsole*>(user)->calls.emplace_back(text, static_cast<size_t>(count));
    }
    void install() {
        DEConsole record = {&RecordingConsole::marker, &RecordingConsole::write, this};
        DESetConsole(&record);
    }
};

// The folder of the running test program: every library is built beside it.
inline std::string programFolder() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string whole(path, length > 0 ? static_cast<size_t>(length) : 0);
    return whole.substr(0, whole.rfind('/'));
}

}  // namespace ovxtest

#endif

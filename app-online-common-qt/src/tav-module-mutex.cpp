#include "tav-module-mutex.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace app {

namespace {

struct ModuleMutex {
    int fd = -1;
    int count = 0;
};

ModuleMutex& moduleMutex() {
    static ModuleMutex mutex;
    return mutex;
}

// The lock file of the name, or empty without a runtime folder or a name
// that could leave it.
std::string lockPath(const char* name) {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (name == nullptr || *name == 0 || folder == nullptr || *folder == 0) return std::string();
    const std::string n(name);
    if (n.find('/') != std::string::npos || n == "." || n == "..") return std::string();
    return std::string(folder) + "/" + n + ".lock";
}

}  // namespace

std::string moduleFileOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return std::string();
    char resolved[PATH_MAX];
    return realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
}

void holdModuleMutex(const char* name, int reason) {
    if (name == nullptr || *name == 0) return;
    ModuleMutex& m = moduleMutex();
    if (reason == kModuleAttach) {
        if (m.count <= 0) {
            const std::string path = lockPath(name);
            const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
                ::close(fd);
                m.fd = -1;
            } else {
                m.fd = fd;
            }
        }
        ++m.count;
    } else if (reason == kModuleDetach) {
        if (--m.count <= 0) {
            if (m.fd >= 0) ::close(m.fd);
            m.fd = -1;
            m.count = 0;
        }
    }
}

int moduleMutexCount() { return moduleMutex().count; }

bool isModuleMutexFree(const char* name) {
    const std::string path = lockPath(name);
    if (path.empty()) return true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    // Another open file description: the module's own shared lock counts
    // against it as any other holder's would.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

}  // namespace app

// The mutex a loaded embedding module holds, so that other programs (an
// installer) can tell it is in use: a shared lock on the file
// $XDG_RUNTIME_DIR/<name>.lock, taken at the first attach of the module and
// let go when as many detaches followed.
#ifndef OVX_ONLINE_TAV_MODULE_MUTEX_H
#define OVX_ONLINE_TAV_MODULE_MUTEX_H

#include <string>

namespace app {

// The absolute path of the library (or program) holding that address.
std::string moduleFileOf(const void* address);

// Reasons, as the module's entry receives them.
constexpr int kModuleDetach = 0;
constexpr int kModuleAttach = 1;

// Attach: the first takes the lock (a failure leaves none, the count still
// rises); detach: the count drops and at 0 the lock is let go. Other reasons,
// and a missing or empty name, change nothing.
void holdModuleMutex(const char* name, int reason);
// The module's count of attaches not yet detached.
int moduleMutexCount();
// Whether another process or file holder could take the lock for itself:
// false while some module holds it.
bool isModuleMutexFree(const char* name);

}  // namespace app

#endif

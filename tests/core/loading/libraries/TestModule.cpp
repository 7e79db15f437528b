// A module library for the loading tests. Its entry points are chosen at
// build time: TEST_MODULE_INIT (InitModule with its result), TEST_MODULE_EXIT
// (ExitModule), TEST_MODULE_INFO (GetModuleInfo with its value).
#include <ovxde/DEIdentifiers.h>

#include "TestModuleProbe.h"

namespace {
TestModuleProbe* probe = nullptr;
}

#ifdef TEST_MODULE_INIT
extern "C" OVX_EXPORT int InitModule(void* argument) {
    probe = static_cast<TestModuleProbe*>(argument);
    if (probe != nullptr) ++probe->initCalls;
    // A module registers its identifiers through the one core of the process.
    DESetStringIndex(u"test_module_identifier", 9000);
    return TEST_MODULE_INIT;
}
#endif

#ifdef TEST_MODULE_EXIT
extern "C" OVX_EXPORT int ExitModule() {
    if (probe == nullptr) return 0;
    ++probe->exitCalls;
    return probe->exitResult;
}
#endif

#ifdef TEST_MODULE_INFO
extern "C" OVX_EXPORT int GetModuleInfo() {
    if (probe != nullptr) ++probe->infoCalls;
    return TEST_MODULE_INFO;
}
#endif

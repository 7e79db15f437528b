// Entry points of the kernel library.
#include <ovxmk/MKLibrary.h>

#include "library/LibraryHooks.h"
#include "library/Object.h"

namespace mk {

// Stand-ins for programs that link this family without the families that own
// these tables (their tests); in the kernel library the definitions of the
// reals and linear families take their place.
__attribute__((weak)) bool buildRealApproximationTable() {
    return true;
}
__attribute__((weak)) void destroyRealApproximationTable() {}
__attribute__((weak)) void createTopologies() {}
__attribute__((weak)) void destroyTopologies() {}

namespace {
MKConsole* console = nullptr;
}

MKConsole* libraryConsole() {
    return console;
}

}  // namespace mk

MK_API int MKInitLibraryInternal(MKConsole* console) {
    if (console == nullptr) return -1;
    return mk::guarded([&] {
        mk::console = console;
        mk::buildRealApproximationTable();
        mk::createTopologies();
        return 1;
    });
}

MK_API int MKFreeLibraryInternal() {
    return mk::guarded([] {
        mk::destroyTopologies();
        mk::destroyRealApproximationTable();
        return 1;
    });
}

MK_API int MKGetLibraryVersion() {
    return 318;
}

// A stand-in math kernel for the loading tests. Built as a library that
// exports none of the kernel's names, and (with TEST_KERNEL_ENTRY_POINTS) as
// one with the library entry points and a way to write to the console it
// was given.
#include <ovxmk/MKTypes.h>

extern "C" OVX_EXPORT int TestKernelMarker() {
    return 1;
}

#ifdef TEST_KERNEL_ENTRY_POINTS
namespace {
MKConsole* console = nullptr;
int initCalls = 0;
}  // namespace

MK_API int MKInitLibraryInternal(MKConsole* record) {
    console = record;
    ++initCalls;
    return 1;
}

// Tells the console it is being freed, as a debug message.
MK_API int MKFreeLibraryInternal() {
    if (console != nullptr) {
        console->marker(console->user, 1);
        console->write(console->user, u"freed", 5);
        console->marker(console->user, 4);
    }
    return 1;
}

MK_API int MKGetLibraryVersion() {
    return 7;
}

extern "C" OVX_EXPORT int TestKernelInitCalls() {
    return initCalls;
}

// One message through the console record: marker(code), the text, marker(4).
extern "C" OVX_EXPORT void TestKernelWrite(int code, const DEWChar* text, int count) {
    console->marker(console->user, code);
    console->write(console->user, text, count);
    console->marker(console->user, 4);
}
#endif

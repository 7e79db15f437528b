// The console the math kernel writes to.
#include "KernelConsole.h"

#include "Console.h"

namespace de {

namespace {

// Relays the math kernel's messages to the core console. The kernel's record starts with no-op
// callbacks until setMathKernelConsole copies others in. The adapters ignore their own user
// pointer and pass on the core console's.
void noOpMarker(void*, int) {}
void noOpWrite(void*, const DEWChar*, int) {}

}  // namespace

MKConsole& mathKernelConsole() {
    static MKConsole console = {noOpMarker, noOpWrite, nullptr};
    return console;
}

int setMathKernelConsole(const DEConsole* console) {
    if (console == nullptr || console->marker == nullptr || console->write == nullptr) return -1;
    MKConsole& record = mathKernelConsole();
    record.marker = console->marker;
    record.write = console->write;
    record.user = console->user;
    return 0;
}

void mathKernelConsoleMarker(void*, int code) {
    // A code other than these three is reported as an error.
    int level = code == DEDebug || code == DEWarning || code == DEEnd ? code : DEError;
    const DEConsole& console = de::console();
    console.marker(console.user, level);
    if (code != DEEnd) {
        static const DEWChar prefix[] = u"[MathKernel] ";
        // 13 is the 12 characters of the bracketed name plus the space, without the terminating
        // null.
        console.write(console.user, prefix, 13);
    }
}

void mathKernelConsoleWrite(void*, const DEWChar* text, int count) {
    const DEConsole& console = de::console();
    console.write(console.user, text, count);
}

}  // namespace de

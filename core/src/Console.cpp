// The engine console and failure reporting.
#include "Console.h"

#include <ovxde/DEConsole.h>

namespace {

// Keeps one console record and sends messages out through it. DESetConsole copies the host's
// struct into it, or the no-op record for null, and fills empty callbacks, so writeMessage can
// call both without a check. DEGetConsole copies the record out, so a host can save it and install
// it again later.
void noOpMarker(void*, int) {}
void noOpWrite(void*, const DEWChar*, int) {}

constexpr DEConsole kNoOpConsole = {noOpMarker, noOpWrite, nullptr};

DEConsole currentConsole = kNoOpConsole;

}  // namespace

namespace de {

const DEConsole& console() { return currentConsole; }

void writeMessage(int level, std::initializer_list<std::u16string_view> pieces) {
    const DEConsole& out = currentConsole;
    out.marker(out.user, level);
    for (std::u16string_view piece : pieces) writeString(out, piece);
    out.marker(out.user, DEEnd);
}

}  // namespace de

DE_API const int DEDebug = 1;
DE_API const int DEWarning = 2;
DE_API const int DEError = 3;
DE_API const int DEEnd = 4;

DE_API int DESetConsole(const DEConsole* console) {
    if (console == nullptr) {
        currentConsole = kNoOpConsole;
        return 0;
    }
    currentConsole = *console;
    // A host may leave a callback empty; the core always calls both.
    if (currentConsole.marker == nullptr) currentConsole.marker = noOpMarker;
    if (currentConsole.write == nullptr) currentConsole.write = noOpWrite;
    return 1;
}

DE_API int DEGetConsole(DEConsole* console) {
    if (console == nullptr) return -1;
    *console = currentConsole;
    return 1;
}

DE_API int DEFails(int condition) {
    // The argument is what should hold: nonzero returns 0 silently, while DEFails(0) reports an
    // error and returns 1.
    if (condition != 0) return 0;
    de::writeMessage(DEError, {u"Assertion failed"});
    return 1;
}

// Gives the same answer as DEFails but writes no message.
DE_API int DEFailsHere(int condition, const DEWChar*, int, const DEWChar*) {
    return condition == 0 ? 1 : 0;
}

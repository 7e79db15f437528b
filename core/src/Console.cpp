// The engine console and failure reporting.
#include <ovxde/DEConsole.h>

namespace {

void noOpMarker(void*, int) {}
void noOpWrite(void*, const DEWChar*, int) {}

DEConsole currentConsole = {noOpMarker, noOpWrite, nullptr};

}  // namespace

DE_API const int DEDebug = 1;
DE_API const int DEWarning = 2;
DE_API const int DEError = 3;
DE_API const int DEEnd = 4;

DE_API int DESetConsole(const DEConsole* console) {
    if (console == nullptr) {
        currentConsole = {noOpMarker, noOpWrite, nullptr};
        return 0;
    }
    currentConsole = *console;
    return 1;
}

DE_API int DEGetConsole(DEConsole* console) {
    if (console == nullptr) return -1;
    *console = currentConsole;
    return 1;
}

DE_API int DEFails(int condition) {
    if (condition != 0) return 0;
    static const DEWChar text[] = u"Assertion failed";
    currentConsole.marker(currentConsole.user, DEError);
    currentConsole.write(currentConsole.user, text, 16);
    currentConsole.marker(currentConsole.user, DEEnd);
    return 1;
}

DE_API int DEFailsHere(int condition, const DEWChar*, int, const DEWChar*) {
    return condition == 0 ? 1 : 0;
}

// The engine console and failure reporting.
#ifndef OVXDE_DECONSOLE_H
#define OVXDE_DECONSOLE_H

#include <ovxde/DEExport.h>

typedef void (*DEMarkerProc)(void* user, int code);
typedef void (*DEWriteProc)(void* user, const DEWChar* text, int count);

// Three words, copied by value.
struct DEConsole {
    DEMarkerProc marker;
    DEWriteProc write;
    void* user;
};

// Receiver of texts: the console's write callback without a marker.
struct sDEOutStream {
    DEWriteProc write;
    void* user;
};

// Marker codes: a message is marker(level), text pieces, marker(DEEnd).
DE_API const int DEDebug;    // 1
DE_API const int DEWarning;  // 2
DE_API const int DEError;    // 3
DE_API const int DEEnd;      // 4

DE_API int DESetConsole(const DEConsole* console);
DE_API int DEGetConsole(DEConsole* console);
DE_API int DEFails(int condition);
DE_API int DEFailsHere(int condition, const DEWChar* sourceFile, int line, const DEWChar* conditionText);

#endif

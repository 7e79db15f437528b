// Clipboard data exchanged by the engine's clipboard and its system member.
#ifndef OVXINTERFACE_DECLIPBOARD_H
#define OVXINTERFACE_DECLIPBOARD_H

#include <ovxde/DEObject.h>

// Clipboard formats.
#define DE_CLIPBOARD_RICH_TEXT 0
#define DE_CLIPBOARD_PNG 1
#define DE_CLIPBOARD_LOCAL_FILES 2
#define DE_CLIPBOARD_LAYOUT 3
#define DE_CLIPBOARD_INTERNAL 4
#define DE_CLIPBOARD_DOCUMENT 5
#define DE_CLIPBOARD_INTEROBJ 6

// set_clipboard_data, get_clipboard_data, has_clipboard_data.
struct DEClipboardData {
    int format;
    const char* data;  // NUL-terminated bytes; on get, valid until the next get
};

// copy_to_clipboard to a document.
struct DECopyToClipboardInfo {
    int format;            // DE_CLIPBOARD_DOCUMENT
    sDEObject* part;       // the page or view to copy; null: the whole document
    int unused;
    sDEObject* clipboard;  // the engine clipboard that receives the data
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DECopyToClipboardInfo) == 32, "DECopyToClipboardInfo layout");
#endif

#endif

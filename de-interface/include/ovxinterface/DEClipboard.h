// Clipboard data exchanged by the engine's clipboard and its system member.
#ifndef OVXINTERFACE_DECLIPBOARD_H
#define OVXINTERFACE_DECLIPBOARD_H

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

#endif

// Records of the dialogs every part of the system may run: message boxes,
// the file dialog, the printer's dialogs, the font and template dialogs.
// Qt-free.
#ifndef OVXINTERFACEQT_DEDIALOGS_H
#define OVXINTERFACEQT_DEDIALOGS_H

#include <ovxde/DEConsole.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEObject.h>

// Buttons of a message box, also its answers.
#define DE_MB_OK 1u
#define DE_MB_YES 2u
#define DE_MB_NO 4u
#define DE_MB_CANCEL 8u

// Kinds of a message box; other kinds are information boxes.
#define DE_MB_QUESTION 1
#define DE_MB_WARNING 2
#define DE_MB_CRITICAL 3
#define DE_MB_ABOUT 4
#define DE_MB_RICH_TEXT 6

// run_message_box_dialog to the application; run_modal_dialog to a
// message_box_dialog.
struct DEMessageBoxDialogInfo {
    int timeoutMs;               // plain boxes: closes itself after this time when > 0
    unsigned buttons;            // DE_MB_OK, DE_MB_YES, DE_MB_NO, DE_MB_CANCEL
    int kind;                    // DE_MB_QUESTION ... DE_MB_RICH_TEXT, else information
    unsigned answer;             // out: the button that closed the box (Cancel when none)
    const unsigned short* text;  // zero-terminated 16-bit text, or null
};

// run_modal_dialog to a file_dialog.
struct DEFileDialogInfo {
    int mode;                            // 1 open a document, 3 export, other: save a document
    const unsigned short* initialPath;   // proposed path or name, or null
    sDEOutStream* outputPath;            // required: receives the chosen path in one write
    sDEOutStream* outputFilter;          // or null: the selected filter's text
    bool htmlFilter;                     // export: offer the HTML filter
    bool pngFilters;                     // export: offer the two PNG filters
};

// run_page_setup_dialog (unread), run_preview_dialog and run_print_dialog
// to the printer interface.
struct DEPrintDialogInfo {
    sDEObject* document;  // required
    sDEObject* page;      // the document's active page, or null
    sDEObject* view;      // the document's active view, or null
};

// run_modal_dialog to a font_dialog: the font shown; on answer 1 the font
// chosen, its family copied into the caller's buffer.
struct DEFontDialogInfo {
    DEFontInfo font;     // family: the caller's buffer, or null
    int familyCapacity;  // 16-bit units of the family buffer, terminator included
};

// run_modal_dialog to a template_selection_dialog: on an answer of 1 the
// chosen template's path, zero-terminated, in the caller's buffer; a path
// that does not fit answers -1 and leaves an empty text.
struct DETemplateSelectionDialogInfo {
    const DEWChar* folder;  // the templates' folder, or null (not read)
    DEWChar* fileName;      // out: the path
    int capacity;           // 16-bit units of fileName
};

// load_document_preview to the application: the preview picture a document
// file carries (its first bitmap element), a new unowned bitmap object the
// caller destroys.
struct DELoadDocumentPreviewInfo {
    const DEWChar* path;  // in
    sDEObject* bitmap;    // out
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEPrintDialogInfo) == 24, "DEPrintDialogInfo layout");
static_assert(sizeof(DEFontDialogInfo) == 24, "DEFontDialogInfo layout");
static_assert(sizeof(DETemplateSelectionDialogInfo) == 24, "DETemplateSelectionDialogInfo layout");
static_assert(sizeof(DELoadDocumentPreviewInfo) == 16, "DELoadDocumentPreviewInfo layout");
#endif

#endif

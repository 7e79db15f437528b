// The font dialog class: run_modal_dialog runs Qt's font dialog on a
// DEFontDialogInfo over the top-level widget of the creating window.
#include "font-dialog.h"

#include <ovxinterfaceqt/DEDialogs.h>

#include "DialogSupport.h"
#include "QtUtils.h"

namespace deqt {

namespace {

const DEWChar* const kSource = u"font-dialog";

DEMessageProc baseProc = nullptr;

// What the data part keeps: the parent of Qt's dialog, or null.
struct FontDialog {
    QWidget* parent;
};

FontDialog* makeFontDialog(sDEObject*, QWidget* parent) { return new FontDialog{parent}; }

int runFontDialogRecord(FontDialog* dialog, DEFontDialogInfo* info) { return runFontDialog(info, dialog->parent) ? 1 : 0; }

const DialogClass<FontDialog, DEFontDialogInfo> kDialogClass{kSource, DE_ID_FONT_DIALOG, makeFontDialog,
                                                              runFontDialogRecord, 0};

}  // namespace

int font_dialog_proc(sDEObject* object, int message, void* argument) {
    return dialogProc(kDialogClass, baseProc, object, message, argument);
}

bool register_font_dialog() {
    baseProc = DEGetClassMessageProc(DE_ID_WINDOW);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_FONT_DIALOG, DE_ID_WINDOW, sizeof(DialogRep<FontDialog>), font_dialog_proc) > 0;
}

}  // namespace deqt

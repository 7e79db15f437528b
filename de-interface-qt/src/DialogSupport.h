// What the modal dialog classes (the file dialog, the message box) share: the
// slot of the runner a test puts in place of the Qt dialog, and the class
// procedure that makes, runs and deletes the dialog object.
#ifndef OVX_INTERFACEQT_DIALOGSUPPORT_H
#define OVX_INTERFACEQT_DIALOGSUPPORT_H

#include <ovxinterfaceqt/DEWindows.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>
#include <type_traits>

#include "ModuleIds.h"

namespace deqt {

// The runner in place of the Qt dialog; empty until a test sets one.
template <class Runner>
Runner& runnerSlot() {
    static Runner runner;
    return runner;
}

// The data part of a dialog class: its dialog object, made on creation.
template <class Dialog>
struct DialogRep {
    Dialog* dialog;
};

// What a dialog class tells the shared procedure.
template <class Dialog, class Info>
struct DialogClass {
    const DEWChar* source;  // the failure reports' source
    int classId;
    // The dialog object over the top-level widget of the parent window (null
    // when it has none).
    Dialog* (*make)(sDEObject* object, QWidget* parent);
    // run_modal_dialog with a present dialog and record.
    int (*run)(Dialog* dialog, Info* info);
    // The answer of run_modal_dialog without a record.
    int missingRecordAnswer = -1;
    // Whether the window base keeps the dialog as the object's widget (its
    // geometry then loads and saves with the window's settings).
    bool dialogIsWindow = false;
};

// Ends a dialog's button row with "buttonOk" (the default: accepts) and
// "buttonCancel" (rejects).
inline void addOkCancelButtons(QDialog* dialog, QHBoxLayout* row, QPushButton** ok, QPushButton** cancel) {
    *ok = new QPushButton(dialog);
    (*ok)->setObjectName(QStringLiteral("buttonOk"));
    (*ok)->setDefault(true);
    (*ok)->setAutoDefault(true);
    row->addWidget(*ok);
    *cancel = new QPushButton(dialog);
    (*cancel)->setObjectName(QStringLiteral("buttonCancel"));
    (*cancel)->setAutoDefault(true);
    row->addWidget(*cancel);
    QObject::connect(*ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// The dialog as the window base's widget, when it is one.
template <class Dialog>
QWidget* windowWidgetOf(Dialog* dialog) {
    if constexpr (std::is_base_of_v<QWidget, Dialog>) return dialog;
    else return nullptr;
}

template <class Dialog, class Info>
int dialogProc(const DialogClass<Dialog, Info>& c, DEMessageProc baseProc, sDEObject* object, int message,
               void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    auto* rep = static_cast<DialogRep<Dialog>*>(DEGetRep(object, c.classId));
    if (DEQT_FAILS(c.source, rep != 0)) return -1;
    switch (message) {
        case DE_ID_NOTIFY_CREATION: {
            rep->dialog = nullptr;
            auto* parentWindow = static_cast<sDEObject*>(argument);
            if (DEQT_FAILS(c.source, parentWindow != 0)) return -1;
            DEChildWindowCreationData data{};
            const int status = DEProcessMessage(parentWindow, DE_ID_GET_CHILD_WINDOW_CREATION_DATA, &data);
            if (DEQT_FAILS(c.source, status >= 0)) return -1;
            rep->dialog = c.make(object, data.parent != nullptr ? data.parent->window() : nullptr);
            return baseProc(object, message, c.dialogIsWindow ? windowWidgetOf(rep->dialog) : nullptr);
        }
        case DE_ID_RUN_MODAL_DIALOG: {
            if (DEQT_FAILS(c.source, rep->dialog != 0)) return -1;
            auto* info = static_cast<Info*>(argument);
            if (info == nullptr && c.missingRecordAnswer >= 0) return c.missingRecordAnswer;
            if (DEQT_FAILS(c.source, info != 0)) return -1;
            return c.run(rep->dialog, info);
        }
        case DE_ID_NOTIFY_DESTRUCTION: {
            const int answer = baseProc(object, message, argument);
            delete rep->dialog;
            rep->dialog = nullptr;
            return answer;
        }
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace deqt

#endif

// The print progress dialogs.
#include "print-progress-dialog.h"

#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the modal form with a status line, a progress bar and three buttons, and lets a running
// print be suspended, resumed or cancelled from it. The job itself runs in the caller, which
// reports pages and tiles here and processes events in between. Suspending traps that event
// processing in a nested loop, so the job stands still until the loop exits. Cancelling merely
// hides the dialog, and the caller takes the lost visibility as its signal to stop.
PrintProgressDialogUI::PrintProgressDialogUI(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    setObjectName(QStringLiteral("PrintProgressDialogUI"));
    setModal(true);
    auto* main = new QHBoxLayout(this);
    main->setObjectName(QStringLiteral("PrintProgressDialogUILayout"));
    main->setContentsMargins(11, 11, 11, 11);
    main->setSpacing(6);
    main->setSizeConstraint(QLayout::SetFixedSize);
    buttonGroup1 = new QGroupBox(this);
    buttonGroup1->setObjectName(QStringLiteral("buttonGroup1"));
    auto* group = new QVBoxLayout(buttonGroup1);
    group->setContentsMargins(11, 11, 11, 11);
    group->setSpacing(6);
    textLabeltPageStatus = new QLabel(buttonGroup1);
    textLabeltPageStatus->setObjectName(QStringLiteral("textLabeltPageStatus"));
    group->addWidget(textLabeltPageStatus);
    progressBar = new QProgressBar(buttonGroup1);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setMinimumWidth(300);
    group->addWidget(progressBar);
    main->addWidget(buttonGroup1);
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("layout2"));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    buttonSuspend = new QPushButton(this);
    buttonSuspend->setObjectName(QStringLiteral("buttonSuspend"));
    buttonSuspend->setAutoDefault(true);
    buttonSuspend->setDefault(true);
    buttonResume = new QPushButton(this);
    buttonResume->setObjectName(QStringLiteral("buttonResume"));
    buttonResume->setAutoDefault(true);
    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setAutoDefault(true);
    for (QPushButton* b : {buttonSuspend, buttonResume, buttonCancel}) {
        b->setShortcut(QKeySequence());
        column->addWidget(b);
    }
    column->addStretch();
    main->addLayout(column);
    languageChange();
    resize(QSize(469, 114).expandedTo(minimumSizeHint()));
    // The call is virtual, so Cancel reaches the override in PrintProgressDialog, which first
    // frees a suspended job.
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PrintProgressDialogUI::languageChange() {
    setWindowTitle(tr("print_dialog_title_string"));
    buttonGroup1->setTitle(tr("print_status_string"));
    textLabeltPageStatus->setText(tr("print_page_status_string"));
    buttonSuspend->setText(tr("suspend_button_string"));
    buttonResume->setText(tr("resume_button_string"));
    buttonCancel->setText(tr("cancel_button_string"));
}

namespace deqt {

PrintProgressDialog::PrintProgressDialog(QWidget* parent) : PrintProgressDialogUI(parent) {
    connect(buttonResume, &QPushButton::clicked, this, &PrintProgressDialog::slotSuspendResume);
    connect(buttonSuspend, &QPushButton::clicked, this, &PrintProgressDialog::slotSuspendResume);
    buttonResume->setEnabled(false);
}

PrintProgressDialog::~PrintProgressDialog() {
    // Nobody waits in the loop of a dialog that is gone.
    if (mSuspended) slotSuspendResume();
}

// Starts from the translated template at each call, because the placeholders are gone from the
// label once numbers have replaced them.
void PrintProgressDialog::setPage(int current, int total) {
    QString text = tr("print_page_status_string");
    text.replace(QStringLiteral("${0}"), QString::number(current));
    text.replace(QStringLiteral("${1}"), QString::number(total));
    textLabeltPageStatus->setText(text);
}

void PrintProgressDialog::setProgress(int current, int total) {
    // The range goes first, since QProgressBar ignores a value outside its current range. A total
    // of 0 shows Qt's busy indicator.
    progressBar->setRange(0, total);
    progressBar->setValue(current);
}

// Suspending does not return until a second call, made from inside the nested loop, resumes.
// Enabling one button at a time keeps a click from asking for the state already reached.
void PrintProgressDialog::slotSuspendResume() {
    mSuspended = !mSuspended;
    buttonResume->setEnabled(mSuspended);
    buttonSuspend->setEnabled(!mSuspended);
    if (mSuspended) {
        // Held here, between two tiles, until the user resumes.
        QEventLoop loop;
        mLoop = &loop;
        loop.exec();
        mLoop = nullptr;
    } else if (mLoop) {
        // Merely asks the loop to end; the suspended call further up the stack then returns from
        // exec() and clears mLoop itself.
        mLoop->exit();
    }
}

void PrintProgressDialog::reject() {
    // Without this the job would stay stuck in the nested loop and could not notice that the
    // dialog is hidden.
    if (mSuspended) slotSuspendResume();
    hide();
}

BitmapProgressDialog::BitmapProgressDialog(QWidget* parent) : PrintProgressDialog(parent) {
    // Virtual calls in the base constructor stop at the base version, so the bitmap texts need
    // this second call.
    languageChange();
}

void BitmapProgressDialog::languageChange() {
    PrintProgressDialogUI::languageChange();
    setWindowTitle(tr("copy_bitmap_dialog_title_string"));
    buttonGroup1->setTitle(QString());
    textLabeltPageStatus->setText(QString());
}

}  // namespace deqt

// The progress dialogs of printing and of copying a document as a bitmap:
// the page and tile progress, with suspend, resume and cancel.
#ifndef DEQT_PRINT_PROGRESS_DIALOG_H
#define DEQT_PRINT_PROGRESS_DIALOG_H

#include <QDialog>

class QEventLoop;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The designer form of the dialog.
class PrintProgressDialogUI : public QDialog {
    Q_OBJECT
public:
    explicit PrintProgressDialogUI(QWidget* parent);

    QGroupBox* buttonGroup1;
    QLabel* textLabeltPageStatus;
    QProgressBar* progressBar;
    QPushButton* buttonSuspend;
    QPushButton* buttonResume;
    QPushButton* buttonCancel;

protected slots:
    virtual void languageChange();
};

namespace deqt {

class PrintProgressDialog : public PrintProgressDialogUI {
    Q_OBJECT
public:
    explicit PrintProgressDialog(QWidget* parent);
    ~PrintProgressDialog() override;

    void setPage(int current, int total);
    void setProgress(int current, int total);
    bool isSuspended() const { return mSuspended; }

public slots:
    void slotSuspendResume();
    void reject() override;

private:
    bool mSuspended = false;
    QEventLoop* mLoop = nullptr;
};

class BitmapProgressDialog : public PrintProgressDialog {
    Q_OBJECT
public:
    explicit BitmapProgressDialog(QWidget* parent);

protected slots:
    void languageChange() override;
};

}  // namespace deqt

#endif

// The print preview: a picture of the page or view that would be printed,
// the choice of what to print, the print quality and the scale, the page
// set-up and printing. Every picture and every print goes through the
// printer interface.
#ifndef DEQT_PRINT_PREVIEW_DIALOG_H
#define DEQT_PRINT_PREVIEW_DIALOG_H

#include <QDialog>
#include <QList>
#include <QSize>

#include "QtUtils.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

// The form of the dialog.
class PrintPreviewDialogUI : public QDialog {
    Q_OBJECT
public:
    explicit PrintPreviewDialogUI(QWidget* parent);

    QFrame* previewFrame;
    QLabel* PreviewArea;
    QLabel* textLabel1_3;
    QComboBox* comboBoxPrintWhat;
    QLabel* textLabel1_2_2_2;
    QComboBox* comboPrintQuality;
    QLabel* textLabel1;
    QSpinBox* scale;
    QLabel* textLabel1_2;
    QCheckBox* AdjustToPaperCheckBox;
    QPushButton* pushButtonPrintFormat;
    QPushButton* pushButtonPrint;
    QPushButton* buttonCancel;

public slots:
    virtual void pushButtonPrint_clicked();
    virtual void pushButtonPrintFormat_clicked();
    virtual void scale_valueChanged(int value);
    virtual void AdjustToPaperCheckBox_clicked();
    virtual void AdjustToPaperCheckBox_stateChanged(int state);
    virtual void comboBoxPrintWhat_activated(int index);
    virtual void comboPrintQuality_activated(int index);

protected slots:
    virtual void languageChange();
};

namespace deqt {

class PrinterInterface;

class PrintPreviewDialog : public PrintPreviewDialogUI {
    Q_OBJECT
public:
    explicit PrintPreviewDialog(QWidget* parent);

    void updatePreview();
    void updateScaleControl();
    bool eventFilter(QObject* object, QEvent* event) override;
    // The picture's size for paper of w x h inches: 300 pixels along the
    // longer side.
    static QSize pictureSize(double w, double h);

    // Reads the printer interface's settings, changes them and writes them
    // back.
    template <class Change>
    void changeSettings(Change change);

    PrinterInterface* printerInterface = nullptr;
    bool adjustToPaper = false;
    QList<ChoiceItem> qualityChoices;

protected slots:
    void reject() override;
    void pushButtonPrint_clicked() override;
    void pushButtonPrintFormat_clicked() override;
    void AdjustToPaperCheckBox_stateChanged(int state) override;
    void comboBoxPrintWhat_activated(int index) override;
    void comboPrintQuality_activated(int index) override;
    void scale_valueChanged(int value) override;
};

// Opens the preview modally for the printer interface; returns when it is
// closed.
void runPrintPreviewDialog(PrinterInterface* pi, QWidget* parent);

}  // namespace deqt

#endif

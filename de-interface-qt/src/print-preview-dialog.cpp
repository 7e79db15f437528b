// The print preview dialog.
#include "print-preview-dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "printer-interface.h"

namespace {

// Builds the print preview dialog and keeps its controls, the printer's settings and the preview
// picture in step. The base class lays out the widgets and connects their signals, and the derived
// dialog handles them through the PrinterInterface it is given. Most handlers follow one path:
// write a setting, adjust the scale control, then render the preview again. runPrintPreviewDialog
// has to set the printer and fill the choices before the dialog is shown.
QSpacerItem* verticalSpacer() { return new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding); }

// Only reports the call: these base handlers do no work themselves.
void notImplemented(const char* signature) {
    qWarning("PrintPreviewDialogUI::%s: Not implemented yet", signature);
}

}  // namespace

PrintPreviewDialogUI::PrintPreviewDialogUI(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PrintPreviewDialogUI"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::ClickFocus);
    setSizeGripEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("PrintPreviewDialogUILayout"));
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    // The dialog takes the size its layout asks for and cannot be resized by the user.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    previewFrame = new QFrame(this);
    previewFrame->setObjectName(QStringLiteral("previewFrame"));
    previewFrame->setFrameShape(QFrame::Panel);
    previewFrame->setFrameShadow(QFrame::Sunken);
    auto* frameLayout = new QGridLayout(previewFrame);
    frameLayout->setObjectName(QStringLiteral("previewFrameLayout"));
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(6);
    PreviewArea = new QLabel(previewFrame);
    PreviewArea->setObjectName(QStringLiteral("PreviewArea"));
    // Leaves room for the 310 x 310 pixmap that updatePreview makes, so the dialog does not change
    // size when the placeholder text gives way to the picture.
    PreviewArea->setMinimumSize(320, 320);
    PreviewArea->setAlignment(Qt::AlignCenter);
    PreviewArea->setWordWrap(true);
    // The pixmap is shown pixel for pixel, since updatePreview already renders at the final size.
    PreviewArea->setScaledContents(false);
    frameLayout->addWidget(PreviewArea, 0, 0);
    grid->addWidget(previewFrame, 0, 0);
    grid->addItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 1);

    auto* column = new QGridLayout;
    column->setObjectName(QStringLiteral("layout22"));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    textLabel1_3 = new QLabel(this);
    textLabel1_3->setObjectName(QStringLiteral("textLabel1_3"));
    column->addWidget(textLabel1_3, 0, 0);
    comboBoxPrintWhat = new QComboBox(this);
    comboBoxPrintWhat->setObjectName(QStringLiteral("comboBoxPrintWhat"));
    comboBoxPrintWhat->setMinimumWidth(200);
    comboBoxPrintWhat->setFocusPolicy(Qt::NoFocus);
    column->addWidget(comboBoxPrintWhat, 1, 0);
    column->addItem(verticalSpacer(), 2, 0);
    textLabel1_2_2_2 = new QLabel(this);
    textLabel1_2_2_2->setObjectName(QStringLiteral("textLabel1_2_2_2"));
    column->addWidget(textLabel1_2_2_2, 3, 0);
    comboPrintQuality = new QComboBox(this);
    comboPrintQuality->setObjectName(QStringLiteral("comboPrintQuality"));
    comboPrintQuality->setFocusPolicy(Qt::NoFocus);
    column->addWidget(comboPrintQuality, 4, 0);
    column->addItem(verticalSpacer(), 5, 0);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->setObjectName(QStringLiteral("layout9"));
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    scale = new QSpinBox(this);
    scale->setObjectName(QStringLiteral("scale"));
    scale->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Percent: the settings hold the same value as a factor, from 0.1 to 10.
    scale->setRange(10, 1000);
    scale->setSingleStep(10);
    scale->setValue(100);
    // The value counts once typed and confirmed, not at every digit.
    scale->setKeyboardTracking(false);
    textLabel1_2 = new QLabel(this);
    textLabel1_2->setObjectName(QStringLiteral("textLabel1_2"));
    scaleRow->addWidget(textLabel1);
    scaleRow->addWidget(scale);
    scaleRow->addWidget(textLabel1_2);
    column->addLayout(scaleRow, 6, 0);
    AdjustToPaperCheckBox = new QCheckBox(this);
    AdjustToPaperCheckBox->setObjectName(QStringLiteral("AdjustToPaperCheckBox"));
    AdjustToPaperCheckBox->setChecked(true);
    column->addWidget(AdjustToPaperCheckBox, 7, 0);
    column->addItem(verticalSpacer(), 8, 0);
    pushButtonPrintFormat = new QPushButton(this);
    pushButtonPrintFormat->setObjectName(QStringLiteral("pushButtonPrintFormat"));
    pushButtonPrintFormat->setFocusPolicy(Qt::NoFocus);
    pushButtonPrintFormat->setAutoDefault(false);
    column->addWidget(pushButtonPrintFormat, 9, 0);
    pushButtonPrint = new QPushButton(this);
    pushButtonPrint->setObjectName(QStringLiteral("pushButtonPrint"));
    pushButtonPrint->setFocusPolicy(Qt::NoFocus);
    // The one button that may act as the default for the Enter key; the other two have this turned
    // off.
    pushButtonPrint->setAutoDefault(true);
    column->addWidget(pushButtonPrint, 10, 0);
    column->addItem(verticalSpacer(), 11, 0);
    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setFocusPolicy(Qt::NoFocus);
    buttonCancel->setAutoDefault(false);
    column->addWidget(buttonCancel, 12, 0);
    grid->addLayout(column, 0, 2);

    // The texts have to be set before the size hint is read below, because label and button widths
    // depend on them.
    languageChange();
    const QSize hint = minimumSizeHint();
    resize(std::max(610, hint.width()), std::max(401, hint.height()));

    // Connected last, so the initial setValue and setChecked above reach no handler.
    connect(buttonCancel, &QPushButton::clicked, this, &PrintPreviewDialogUI::reject);
    connect(pushButtonPrint, &QPushButton::clicked, this, &PrintPreviewDialogUI::pushButtonPrint_clicked);
    connect(pushButtonPrintFormat, &QPushButton::clicked, this, &PrintPreviewDialogUI::pushButtonPrintFormat_clicked);
    connect(scale, &QSpinBox::valueChanged, this, &PrintPreviewDialogUI::scale_valueChanged);
    connect(AdjustToPaperCheckBox, &QCheckBox::stateChanged, this,
            &PrintPreviewDialogUI::AdjustToPaperCheckBox_stateChanged);
    connect(comboBoxPrintWhat, &QComboBox::activated, this, &PrintPreviewDialogUI::comboBoxPrintWhat_activated);
    connect(comboPrintQuality, &QComboBox::activated, this, &PrintPreviewDialogUI::comboPrintQuality_activated);
}

void PrintPreviewDialogUI::languageChange() {
    setWindowTitle(tr("print_preview_string"));
    // Setting a label's text discards its pixmap, so calling this later would replace the preview
    // with the placeholder until the next updatePreview.
    PreviewArea->setText(tr("tsd_no_preview_available"));
    textLabel1_3->setText(tr("print_what_string"));
    textLabel1_2_2_2->setText(tr("settings_print_quality_string"));
    textLabel1->setText(tr("print_scale_string"));
    textLabel1_2->setText(QStringLiteral("%"));
    AdjustToPaperCheckBox->setText(tr("print_adjust_to_paper_string"));
    pushButtonPrintFormat->setText(tr("print_format_button_string"));
    pushButtonPrint->setText(tr("print_button_string"));
    buttonCancel->setText(tr("cancel_button_string"));
}

void PrintPreviewDialogUI::pushButtonPrint_clicked() { notImplemented("pushButtonPrint_clicked()"); }
void PrintPreviewDialogUI::pushButtonPrintFormat_clicked() { notImplemented("pushButtonPrintFormat_clicked()"); }
void PrintPreviewDialogUI::scale_valueChanged(int) { notImplemented("scale_valueChanged(int)"); }
void PrintPreviewDialogUI::AdjustToPaperCheckBox_clicked() { notImplemented("AdjustToPaperCheckBox_clicked()"); }
void PrintPreviewDialogUI::AdjustToPaperCheckBox_stateChanged(int) {
    notImplemented("AdjustToPaperCheckBox_stateChanged(int)");
}
void PrintPreviewDialogUI::comboBoxPrintWhat_activated(int) { notImplemented("comboBoxPrintWhat_activated(int)"); }
void PrintPreviewDialogUI::comboPrintQuality_activated(int) { notImplemented("comboPrintQuality_activated(int)"); }

namespace deqt {

PrintPreviewDialog::PrintPreviewDialog(QWidget* parent) : PrintPreviewDialogUI(parent) {
    setWindowModality(Qt::ApplicationModal);
    if (auto* editor = scale->findChild<QLineEdit*>()) editor->installEventFilter(this);
}

QSize PrintPreviewDialog::pictureSize(double w, double h) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(w > 0) || !(h > 0)) return QSize(0, 0);
    // The longer side becomes 300 pixels and the other is cut to a whole number: paper of 8.5 x 11
    // gives 231 x 300, and 11 x 8.5 gives 300 x 231.
    if (w < h) return QSize(static_cast<int>(300 * w / h), 300);
    return QSize(300, static_cast<int>(300 * h / w));
}

bool PrintPreviewDialog::eventFilter(QObject* object, QEvent* event) {
    if (object == scale->findChild<QLineEdit*>()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The spin box takes the typed value and gives up the focus;
                // the default button is not pressed.
                scale->interpretText();
                setFocus();
                return true;
            }
        }
        // All other events go on to the editor, so ordinary typing is unaffected.
        return false;
    }
    return QDialog::eventFilter(object, event);
}

template <class Change>
void PrintPreviewDialog::changeSettings(Change change) {
    // Reads all settings, lets change alter its own field and writes everything back, so the
    // fields a handler does not mention keep their values. Without a printer nothing happens.
    if (!printerInterface) return;
    PrintSettings settings{};
    printerInterface->getSettings(&settings);
    change(settings);
    printerInterface->setSettings(&settings);
}

void PrintPreviewDialog::updatePreview() {
    if (!printerInterface) return;
    double w = 0, h = 0;
    printerInterface->paperSizeInches(&w, &h);
    const QSize size = pictureSize(w, h);
    const QImage picture = printerInterface->renderPreview(size.width(), size.height(), this);
    // The longest side of 300 plus a margin of 5 all round; the grey that stays uncovered is the
    // background behind the sheet.
    QPixmap pixmap(310, 310);
    pixmap.fill(Qt::gray);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // The outline starts one pixel outside the picture, which is drawn at (5, 5), so the picture
    // does not paint over its top and left edges.
    painter.drawRect(4, 4, size.width() + 2, size.height() + 2);
    // If rendering gave no picture, the empty white sheet remains as the preview.
    if (!picture.isNull()) painter.drawImage(5, 5, picture);
    // Painting must be finished before the pixmap is handed to the label.
    painter.end();
    PreviewArea->setPixmap(pixmap);
}

void PrintPreviewDialog::updateScaleControl() {
    if (adjustToPaper && printerInterface) {
        // The fitting zoom is shown in whole percent without its sign, cut rather than rounded:
        // 0.756 shows as 75. The spin box limits it to 10 to 1000. When the number changes,
        // setValue emits valueChanged, which leads to scale_valueChanged; an unchanged number
        // emits nothing.
        scale->setValue(static_cast<int>(std::fabs(printerInterface->fitZoom() * 100)));
        scale->setEnabled(false);
    } else {
        // Turning the fit off leaves the last fitted number in place as the starting point for
        // manual scaling.
        scale->setEnabled(true);
    }
}

void PrintPreviewDialog::reject() { QDialog::reject(); }

void PrintPreviewDialog::pushButtonPrint_clicked() {
    // Only an answer of 1 closes the dialog; with any other it stays open. Closing goes through
    // reject, so the result of exec does not tell whether something was printed.
    if (printerInterface && printerInterface->print(this) == 1) reject();
}

void PrintPreviewDialog::pushButtonPrintFormat_clicked() {
    if (!printerInterface) return;
    printerInterface->pageSetup(this);
    // The page setup may change the paper and with it the fitting zoom, so the scale is brought up
    // to date before the preview is drawn.
    updateScaleControl();
    updatePreview();
}

void PrintPreviewDialog::AdjustToPaperCheckBox_stateChanged(int state) {
    // Qt reports 0 for unchecked and 2 for checked, hence the comparison with zero.
    adjustToPaper = state != 0;
    updateScaleControl();
    // Needed even after the scale update, which triggers no redraw of its own when the number
    // stays the same.
    updatePreview();
}

void PrintPreviewDialog::comboBoxPrintWhat_activated(int index) {
    // Indexed by the combo box entry, so the order must match printWhatChoices: entry 1 is the
    // current page. A further entry needs a value here and a higher bound below.
    static const int kPrintWhat[] = {PRINT_CURRENT_VIEW, PRINT_CURRENT_PAGE, PRINT_ALL_PAGES};
    if (index >= 0 && index < 3) changeSettings([index](PrintSettings& s) { s.printWhat = kPrintWhat[index]; });
    updateScaleControl();
    updatePreview();
}

void PrintPreviewDialog::comboPrintQuality_activated(int index) {
    // qualityChoices runs parallel to the combo box entries, so the same index serves both.
    if (!printerInterface || index < 0 || index >= qualityChoices.size()) return;
    // The choice carries a key, which the printer translates into the number the settings store.
    // The preview is not redrawn for a new quality.
    const int quality = printerInterface->qualityForKey(qualityChoices[index].key);
    changeSettings([quality](PrintSettings& s) { s.quality = quality; });
}

void PrintPreviewDialog::scale_valueChanged(int value) {
    // Percent to factor: 150 is stored as 1.5.
    changeSettings([value](PrintSettings& s) { s.scale = value * 0.01; });
    updatePreview();
}

void runPrintPreviewDialog(PrinterInterface* pi, QWidget* parent) {
    PrintPreviewDialog dialog(parent);
    dialog.printerInterface = pi;
    // The printer is used without a null test, so callers must pass one. The reset comes before
    // any of the settings made below, which it could otherwise undo.
    pi->resetSettings();
    dialog.scale->setEnabled(false);
    {
        // Unchecking the box would run its handler and render a preview before the choices are
        // filled in. With the signal blocked, adjustToPaper has to be cleared by hand below.
        const QSignalBlocker quiet(dialog.AdjustToPaperCheckBox);
        dialog.AdjustToPaperCheckBox->setChecked(false);
    }
    dialog.adjustToPaper = false;

    for (const ChoiceItem& item : pi->printWhatChoices()) dialog.comboBoxPrintWhat->addItem(item.text);
    // setCurrentIndex does not emit activated, which comes only from the user, so the handler does
    // not run and the setting is written separately.
    dialog.comboBoxPrintWhat->setCurrentIndex(1);
    // The settings follow the entry shown: the current page.
    dialog.changeSettings([](PrintSettings& s) { s.printWhat = PRINT_CURRENT_PAGE; });

    QString key;
    pi->currentQualityKey(key);
    dialog.qualityChoices = pi->printQualityChoices();
    for (int i = 0; i < dialog.qualityChoices.size(); ++i) {
        dialog.comboPrintQuality->addItem(dialog.qualityChoices[i].text);
        // If no key matches, the first entry stays selected, as a combo box selects the first item
        // added to it.
        if (dialog.qualityChoices[i].key == key) dialog.comboPrintQuality->setCurrentIndex(i);
    }
    // With the fit off, this enables the scale box that was disabled above.
    dialog.updateScaleControl();
    dialog.updatePreview();
    if (parent) dialog.move(parent->pos() + QPoint(30, 30));
    // Blocks until the dialog closes. The dialog lives on the stack and only borrows the printer,
    // which must outlast this call.
    dialog.exec();
}

}  // namespace deqt

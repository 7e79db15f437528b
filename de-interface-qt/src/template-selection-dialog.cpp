// The template selection dialog's form, behaviour and engine class.
#include "template-selection-dialog.h"

#include <ovxinterface/DESettings.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogSupport.h"
#include "ModuleIds.h"
#include "window.h"

namespace deqt {

namespace {

// Lets the user pick a document template from a folder and writes the chosen file's path into the
// caller's buffer. Engine messages enter at template_selection_dialog_proc, which sets the title
// itself and leaves the rest to dialogProc; the class table there leads to run(). run() reads the
// folder through templateItems, fills the list, shows the dialog and copies the path. Previews are
// loaded when a row is first highlighted. The last choice is shared by the whole process through
// chosenTemplateKey(). Registration has to come first, because it sets baseProc.
const DEWChar* const kSource = u"template-selection-dialog";

DEMessageProc baseProc = nullptr;

// The text is looked up at the time of the call, so a change of language shows only after
// languageChange runs again.
QString uiText(const char* key) { return QApplication::translate("TemplateSelectionDialogUI", key); }

// The preview of a template with a one-pixel black frame, or a null picture.
QPixmap framedPreview(sDEObject* owner, const QString& path) {
    if (owner == nullptr) return QPixmap();
    const std::u16string p = path.toStdU16String();
    DELoadDocumentPreviewInfo preview{p.c_str(), nullptr};
    if (DEProcessMessage(owner, DE_ID_LOAD_DOCUMENT_PREVIEW, &preview) <= 0 || preview.bitmap == nullptr) return QPixmap();
    const QPixmap picture = pixmapFromBitmapObject(preview.bitmap);
    // Destroyed before the picture is tested, so the bitmap object is released on both ways out.
    DEDestroyObject(preview.bitmap);
    if (picture.isNull()) return QPixmap();
    // One extra pixel on each side: a 128 x 96 picture gives 130 x 98, and drawing it at (1, 1)
    // leaves the black fill visible as the frame.
    QPixmap framed(picture.width() + 2, picture.height() + 2);
    framed.fill(Qt::black);
    QPainter painter(&framed);
    painter.drawPixmap(1, 1, picture);
    return framed;
}

}  // namespace

// Returns a reference to one static string, so run() changes the remembered key by assigning to
// it.
QString& chosenTemplateKey() {
    static QString key;
    return key;
}

QList<TemplateItem> templateItems(sDEObject* settings) {
    QList<TemplateItem> items;
    QString folder;
    if (settings == nullptr || !getSettingsString(settings, QStringLiteral("app_settings/template_directory"), &folder) ||
        folder.isEmpty())
        return items;
    // QDir matches name filters without regard to case unless told otherwise, so "A.OVX" is listed
    // too. A folder that does not exist gives an empty list.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.ovx")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        TemplateItem item;
        // Drops the four characters of the extension: "report.ovx" becomes "report".
        item.key = file.chopped(4);
        item.path = folder + QLatin1Char('/') + file;
        QString text;
        // The shown text comes from a settings string named after the key, such as
        // "report_template_string"; if that is missing or empty, the key itself is shown.
        if (appendNamedString(settings, item.key + QStringLiteral("_template_string"), text) && !text.isEmpty())
            item.text = text;
        else
            item.text = item.key;
        items.append(item);
    }
    return items;
}

TemplateSelectionDialogUI::TemplateSelectionDialogUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("TemplateSelectionDialogUI"));
    setModal(modal);
    setMinimumSize(200, 200);
    setSizeGripEnabled(false);
    TemplateSelectionDialogUILayout = new QVBoxLayout(this);
    TemplateSelectionDialogUILayout->setObjectName(QStringLiteral("TemplateSelectionDialogUILayout"));
    TemplateSelectionDialogUILayout->setContentsMargins(11, 11, 11, 11);
    TemplateSelectionDialogUILayout->setSpacing(6);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    TemplateSelectionDialogUILayout->setSizeConstraint(QLayout::SetFixedSize);
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    TemplateSelectionDialogUILayout->addWidget(textLabel1);

    layout3 = new QHBoxLayout();
    layout3->setObjectName(QStringLiteral("layout3"));
    layout3->setSpacing(6);
    listTemplates = new QListWidget(this);
    listTemplates->setObjectName(QStringLiteral("listTemplates"));
    listTemplates->setMinimumSize(300, 250);
    layout3->addWidget(listTemplates);
    buttonGroup1 = new QGroupBox(this);
    buttonGroup1->setObjectName(QStringLiteral("buttonGroup1"));
    auto* column = new QVBoxLayout(buttonGroup1);
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);
    column->setAlignment(Qt::AlignTop);
    // This stretch and the one below the label share the spare height and keep the preview in the
    // middle.
    column->addStretch();
    pixmapLabel = new QLabel(buttonGroup1);
    pixmapLabel->setObjectName(QStringLiteral("pixmapLabel"));
    pixmapLabel->setMinimumSize(128, 140);
    pixmapLabel->setScaledContents(false);
    pixmapLabel->setAlignment(Qt::AlignCenter);
    pixmapLabel->setWordWrap(true);
    column->addWidget(pixmapLabel);
    column->addStretch();
    layout3->addWidget(buttonGroup1);
    TemplateSelectionDialogUILayout->addLayout(layout3);

    layoutDialogButtons = new QHBoxLayout();
    layoutDialogButtons->setObjectName(QStringLiteral("layoutDialogButtons"));
    layoutDialogButtons->setSpacing(6);
    layoutDialogButtons->addStretch();
    addOkCancelButtons(this, layoutDialogButtons, &buttonOk, &buttonCancel);
    TemplateSelectionDialogUILayout->addLayout(layoutDialogButtons);

    // Must follow the creation of all labels and buttons, since it sets a text on each of them.
    // The qualified name states that no override runs during construction.
    TemplateSelectionDialogUI::languageChange();
    resize(QSize(500, 400).expandedTo(minimumSizeHint()));
}

void TemplateSelectionDialogUI::languageChange() {
    setWindowTitle(uiText("tsd_caption_string"));
    textLabel1->setText(uiText("tsd_list_caption_string"));
    buttonGroup1->setTitle(uiText("tsd_preview_string"));
    // A QLabel holds either a text or a picture, so this text stands until itemHighlighted sets a
    // pixmap.
    pixmapLabel->setText(uiText("tsd_no_preview_available"));
    buttonOk->setText(uiText("ok_button_string"));
    buttonCancel->setText(uiText("cancel_button_string"));
}

TemplateSelectionDialog::TemplateSelectionDialog(sDEObject* object, QWidget* parent)
    : TemplateSelectionDialogUI(parent, nullptr, true,
                                Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      object_(object) {
    connect(listTemplates, &QListWidget::currentRowChanged, this, &TemplateSelectionDialog::itemHighlighted);
    // A double click and Return both activate an item.
    connect(listTemplates, &QListWidget::itemActivated, this, &QDialog::accept);
}

void TemplateSelectionDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) languageChange();
    TemplateSelectionDialogUI::changeEvent(event);
}

// Shows the preview of a row. The list reports -1 when no row is current, which clears the label.
void TemplateSelectionDialog::itemHighlighted(int index) {
    if (index < 0 || index >= templates_.size()) {
        pixmapLabel->setPixmap(QPixmap());
        return;
    }
    // A reference, so the loaded preview stays in templates_ and is not loaded again. A preview
    // that could not be loaded stays null and is tried again at the next highlight.
    TemplateItem& item = templates_[index];
    if (item.preview.isNull()) item.preview = framedPreview(DEGetOwner(object_), item.path);
    pixmapLabel->setPixmap(item.preview);
}

int TemplateSelectionDialog::run(DETemplateSelectionDialogInfo* info) {
    if (DEQT_FAILS(kSource, object_ != 0)) return -1;
    sDEObject* owner = DEGetOwner(object_);
    // Covers the reading of settings and folder; it is restored before the first return below,
    // which keeps Qt's stack of override cursors balanced.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString& remembered = chosenTemplateKey();
    // The settings' default counts only while nothing is remembered. Once taken over it stays
    // remembered, even if the dialog is cancelled.
    if (remembered.isEmpty() && owner != nullptr) {
        QString key;
        if (getSettingsString(owner, QStringLiteral("app_settings/default_template"), &key)) remembered = key;
    }
    {
        // Keeps clear() and addItem() from calling itemHighlighted while the list is filled. Row i
        // of the list has to stay item i of templates_, since rows are used as indexes into it.
        const QSignalBlocker quiet(listTemplates);
        templates_ = templateItems(owner);
        listTemplates->clear();
        for (const TemplateItem& item : templates_) listTemplates->addItem(item.text);
    }
    int current = 0;
    // Without a matching key, current stays 0 and the first template is preselected.
    for (int i = 0; i < templates_.size(); ++i) {
        if (templates_[i].key == remembered) {
            current = i;
            break;
        }
    }
    QApplication::restoreOverrideCursor();
    if (templates_.isEmpty()) return 0;
    {
        // Blocked because the preview is requested by the direct call below, which also works when
        // the row was already current and no signal would come.
        const QSignalBlocker quiet(listTemplates);
        listTemplates->setCurrentRow(current);
    }
    itemHighlighted(current);
    if (owner != nullptr) DEProcessMessage(object_, DE_ID_LOAD_WINDOW_INFO, owner);
    updateGeometry();
    const int result = exec();
    // The window info is saved after a cancel as well.
    if (owner != nullptr) DEProcessMessage(object_, DE_ID_SAVE_WINDOW_INFO, owner);
    if (result == QDialog::Rejected) return 0;
    chosenPath_.clear();
    const int row = listTemplates->currentRow();
    if (row >= 0 && row < templates_.size()) {
        chosenPath_ = templates_[row].path;
        // Remembered before the buffer is checked, so a path that does not fit still decides the
        // next preselection.
        remembered = templates_[row].key;
    }
    if (chosenPath_.isEmpty()) return 0;
    // A path that does not fit is no path: the caller opens nothing.
    if (info->fileName == nullptr || info->capacity < 1) return -1;
    // Equality fails too, because the terminating zero needs a place: a capacity of 260 takes at
    // most 259 characters.
    if (chosenPath_.size() >= info->capacity) {
        info->fileName[0] = 0;
        return -1;
    }
    return qStringToWideBuffer(info->fileName, info->capacity, chosenPath_) ? 1 : -1;
}

namespace {

TemplateSelectionDialog* makeDialog(sDEObject* object, QWidget* parent) { return new TemplateSelectionDialog(object, parent); }

int runDialog(TemplateSelectionDialog* dialog, DETemplateSelectionDialogInfo* info) { return dialog->run(info); }

// Ties the engine class to the two functions above, through which dialogProc creates and runs the
// dialog.
const DialogClass<TemplateSelectionDialog, DETemplateSelectionDialogInfo> kDialogClass{
    kSource, DE_ID_TEMPLATE_SELECTION_DIALOG, makeDialog, runDialog, -1, true};

}  // namespace

int template_selection_dialog_proc(sDEObject* object, int message, void* argument) {
    if (object != nullptr && message == DE_ID_SET_WINDOW_TITLE) {
        auto* rep = static_cast<DialogRep<TemplateSelectionDialog>*>(DEGetRep(object, DE_ID_TEMPLATE_SELECTION_DIALOG));
        if (DEQT_FAILS(kSource, rep != 0) || DEQT_FAILS(kSource, rep->dialog != 0)) return -1;
        if (DEQT_FAILS(kSource, argument != 0)) return -1;
        // The argument is read as UTF-16 text up to its terminating zero.
        rep->dialog->setWindowTitle(QString::fromUtf16(static_cast<const char16_t*>(argument)));
        return 0;
    }
    return dialogProc(kDialogClass, baseProc, object, message, argument);
}

// The window class must already be registered: its message procedure is fetched here and handed to
// dialogProc with each message. Each object's data is one DialogRep.
bool register_template_selection_dialog() {
    baseProc = DEGetClassMessageProc(DE_ID_WINDOW);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_TEMPLATE_SELECTION_DIALOG, DE_ID_WINDOW, sizeof(DialogRep<TemplateSelectionDialog>),
                           template_selection_dialog_proc) > 0;
}

}  // namespace deqt

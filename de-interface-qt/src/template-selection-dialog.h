// The template selection dialog: lists the documents of the template folder,
// previews the highlighted one and answers the chosen file's path. The same
// list serves the settings dialog's choice of the default template.
#ifndef DEQT_TEMPLATE_SELECTION_DIALOG_H
#define DEQT_TEMPLATE_SELECTION_DIALOG_H

#include <ovxinterfaceqt/DEDialogs.h>

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

#include "QtUtils.h"

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace deqt {

// One template: its key (the file name without ".ovx"), its text, no object;
// its path and, once shown, its framed preview.
struct TemplateItem : ChoiceItem {
    QString path;
    QPixmap preview;
};

// The templates of the folder "app_settings/template_directory" of the
// settings object, sorted by name without regard to case; empty without
// settings object or folder.
QList<TemplateItem> templateItems(sDEObject* settings);

// The key of the template chosen last in this process (empty at first).
QString& chosenTemplateKey();

class TemplateSelectionDialogUI : public QDialog {
    Q_OBJECT
public:
    TemplateSelectionDialogUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    QVBoxLayout* TemplateSelectionDialogUILayout;
    QLabel* textLabel1;
    QHBoxLayout* layout3;
    QListWidget* listTemplates;
    QGroupBox* buttonGroup1;
    QLabel* pixmapLabel;
    QHBoxLayout* layoutDialogButtons;
    QPushButton* buttonOk;
    QPushButton* buttonCancel;

protected slots:
    virtual void languageChange();
};

class TemplateSelectionDialog : public TemplateSelectionDialogUI {
    Q_OBJECT
public:
    TemplateSelectionDialog(sDEObject* object, QWidget* parent);

    // run_modal_dialog: 1 chosen (path copied), 0 cancelled or no template,
    // -1 when the path does not fit the caller's buffer.
    int run(DETemplateSelectionDialogInfo* info);
    const QList<TemplateItem>& templates() const { return templates_; }

public slots:
    void itemHighlighted(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    sDEObject* object_;
    QList<TemplateItem> templates_;
    QString chosenPath_;
};

int template_selection_dialog_proc(sDEObject* object, int message, void* argument);
bool register_template_selection_dialog();

}  // namespace deqt

#endif

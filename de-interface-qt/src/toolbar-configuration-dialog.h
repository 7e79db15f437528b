// The toolbar configuration dialog: the document's tool sets as columns of
// tool cells, rearranged by drag and drop, with a pool of the tools not on
// the bar and a pool of separators; OK stores the arrangement in the
// document as its own tool bar.
#ifndef DEQT_TOOLBAR_CONFIGURATION_DIALOG_H
#define DEQT_TOOLBAR_CONFIGURATION_DIALOG_H

#include <ovxde/DEObject.h>

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QPixmap>

#include "ToolbarConfigurationModel.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace deqt {

class ToolbarConfigurationDialogUI : public QDialog {
    Q_OBJECT
public:
    ToolbarConfigurationDialogUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    QVBoxLayout* ToolbarConfigurationDialogUILayout;
    QHBoxLayout* layout0;
    QLabel* helpText;
    QHBoxLayout* layout1;
    QWidget* drawingArea;
    QHBoxLayout* layoutDialogButtons;
    QPushButton* buttonReset;
    QPushButton* buttonRestore;
    QPushButton* buttonOk;
    QPushButton* buttonCancel;

protected slots:
    virtual void languageChange();
};

class ToolbarConfigurationDialog : public ToolbarConfigurationDialogUI {
    Q_OBJECT
public:
    ToolbarConfigurationDialog(sDEObject* object, QWidget* parent);
    ~ToolbarConfigurationDialog() override;

    // run_modal_dialog: 1 after the dialog ran (the document's tool bar
    // replaced when accepted), -1 when nothing could be loaded.
    int run(sDEObject* document);
    // Loads the document's tool bar without showing the dialog.
    bool load(sDEObject* document);

    ToolbarConfigurationModel& model() { return model_; }
    // The last picture of the drawing area.
    const QImage& picture() const { return picture_; }
    // The text of the tool tip shown, empty when none is.
    const QString& shownToolTip() const { return shownTip_; }
    void paintDrawingArea();

public slots:
    void languageChange() override;
    void resetToFull();
    void resetToEmbedded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void reset(bool full);
    void changed();
    void growToArea();
    void keepOnScreen();
    void hoverChanged();
    void showToolTip();
    void drawColumn(QPainter& painter, const ToolsMenu& column, int dx, int dy, int extraFlags) const;
    void drawCell(QPainter& painter, int x, int y, int w, int h, int flags, sDEObject* bitmap) const;
    const QPixmap& pictureOf(sDEObject* bitmap, int w, int h) const;

    sDEObject* object_;
    ToolbarConfigurationModel model_;
    QImage picture_;
    mutable QHash<sDEObject*, QPixmap> pictures_;
    QTimer* tipTimer_;
    ToolbarPlace tipPlace_;
    QString shownTip_;
};

int toolbar_configuration_dialog_proc(sDEObject* object, int message, void* argument);
bool register_toolbar_configuration_dialog();

}  // namespace deqt

#endif

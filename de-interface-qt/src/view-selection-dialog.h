// The view selection dialog: one toggle button per view preset; it answers
// the chosen preset as an identifier and remembers it as the default.
#ifndef DEQT_VIEW_SELECTION_DIALOG_H
#define DEQT_VIEW_SELECTION_DIALOG_H

#include <ovxde/DEObject.h>

#include <QDialog>
#include <QString>

class QGroupBox;
class QPushButton;
class QVBoxLayout;

namespace deqt {

class ViewSelectionDialogUI : public QDialog {
    Q_OBJECT
public:
    ViewSelectionDialogUI(QWidget* parent, const char* name, Qt::WindowFlags flags);

    QVBoxLayout* ViewSelectionDialogUILayout;
    QGroupBox* groupCentralViews;
    QGroupBox* groupParallelViews;
    QPushButton* buttonOk;
    QPushButton* buttonCancel;

protected slots:
    virtual void languageChange();
};

class ViewSelectionDialog : public ViewSelectionDialogUI {
    Q_OBJECT
public:
    ViewSelectionDialog(sDEObject* object, QWidget* parent);

    int processMessage(int message, void* argument);
    // The preset shown as chosen: an identifier, or -1.
    int currentPreset() const { return preset_; }
    // Sets the buttons up for that preset, with bitmaps for a screen whose
    // available area is that many pixels high.
    void setupButtons(int preset, int screenHeight);

    // The bitmap suffix for a screen whose available area is that high.
    static QString bitmapSuffix(int screenHeight);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void buttonClicked();

private:
    int run();
    int initialPreset();
    void updateButtons();

    sDEObject* object_;
    int preset_ = -1;
};

int view_selection_dialog_proc(sDEObject* object, int message, void* argument);
bool register_view_selection_dialog();

}  // namespace deqt

#endif

// The view palette: shows and edits the display attributes of the active
// view of the active document (hidden layer, locked objects, background
// colour, automatic rotation).
#ifndef DEQT_VIEW_PALETTE_H
#define DEQT_VIEW_PALETTE_H

#include <ovxde/DEObject.h>

#include <QList>
#include <QWidget>

#include "QtUtils.h"

// Declares a form class that only builds and labels the controls, and a derived palette that ties
// them to the active view. Data flows in through refresh and out through the update slots, which
// look up the active view anew on each call. setTarget has to run first, as it supplies the object
// through which the view is found.
class QCheckBox;
class QGridLayout;
class QLabel;
class QSlider;
class QToolButton;

namespace deqt {

class ViewPaletteUI : public QWidget {
    Q_OBJECT
public:
    ViewPaletteUI(QWidget* parent, const char* name, Qt::WindowFlags flags);

    // The controls are children of the form, so Qt deletes them with it.
    QGridLayout* ViewPaletteUILayout;
    QCheckBox* checkBoxShowHidden;
    QCheckBox* checkBoxShowLocked;
    QLabel* textAutorotate;
    QSlider* sliderAutorotate;
    QToolButton* buttonBackgroundColor;
    QLabel* textBackgroundColor;

protected slots:
    virtual void languageChange();
};

class ViewPalette : public ViewPaletteUI {
    Q_OBJECT
public:
    explicit ViewPalette(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ViewPalette() override;

    void setTarget(sDEObject* object);
    void refresh();
    // The rotation choices, fastest first.
    const QList<ChoiceItem>& choices() const { return choices_; }

public slots:
    void updateLayers();
    void updateShowLocked();
    void updateBackgroundColor();
    void updateAutorotate();
    void sliderAutorotateReleased();

protected slots:
    // Also retitles a surrounding dock and refreshes the controls.
    void languageChange() override;
    void colorHovered();

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectControls();
    void disconnectControls();
    sDEObject* activeView() const;
    sDEObject* documentOfView(sDEObject* view) const;
    void markRecoveryState(sDEObject* view);

    // Null until setTarget; its owner receives the changes the user makes.
    sDEObject* object_ = nullptr;
    // Indexed by slider position, so the order and the slider's range must change together.
    QList<ChoiceItem> choices_;
    bool connected_ = false;
};

int view_palette_proc(sDEObject* object, int message, void* argument);
bool register_view_palette();

}  // namespace deqt

#endif

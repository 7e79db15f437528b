// The animation palette: starts and stops the animation of the active
// document and edits the animation of the selected point (frozen or not, its
// speed in centimetres per second).
#ifndef DEQT_ANIMATION_PALETTE_H
#define DEQT_ANIMATION_PALETTE_H

#include <ovxde/DEObject.h>

#include <QWidget>

// Splits the palette into two classes: AnimationPaletteUI holds the layout and the controls as
// public pointers, and AnimationPalette derives from it and adds the target object and the slots
// that take the user's input. The slider has separate slots for press, change and release. The
// message procedure and the registration function are the entry points outside the classes.
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;

namespace deqt {

class AnimationPaletteUI : public QWidget {
    Q_OBJECT
public:
    AnimationPaletteUI(QWidget* parent, const char* name, Qt::WindowFlags flags);

    QGridLayout* AnimationPaletteUILayout;
    QPushButton* pushButtonStartAnimation;
    QPushButton* pushButtonStopAnimation;
    QCheckBox* checkBoxObjectAnimationFrozenState;
    QSlider* sliderObjectAnimationSpeed;
    QLabel* labelSpeedValue;

protected slots:
    // Virtual, so that a call through the base class reaches the palette's override. A call made
    // while the base constructor runs still lands here, because the derived part does not exist
    // yet.
    virtual void languageChange();
};

class AnimationPalette : public AnimationPaletteUI {
    Q_OBJECT
public:
    explicit AnimationPalette(QWidget* parent = nullptr, const char* name = nullptr,
                              Qt::WindowFlags flags = Qt::WindowFlags());

    void setTarget(sDEObject* object);
    void refresh();

protected slots:
    void checkBoxObjectFrozenPressed();
    void sliderSpeedReleased();
    void sliderSpeedChanged();
    void sliderSpeedPressed();
    void buttonStartPressed();
    void buttonStopPressed();
    void languageChange() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void connectControls();
    void disconnectControls();
    void setDocumentAnimation(int state);

    // Null while no target is set, so code that uses it has to allow for that.
    sDEObject* object_ = nullptr;
    int pressedValue_ = 0;
};

int animation_palette_proc(sDEObject* object, int message, void* argument);
bool register_animation_palette();

}  // namespace deqt

#endif

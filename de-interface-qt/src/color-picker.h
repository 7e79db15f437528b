// The colour picker: a popup menu whose only item is a ColorBox showing the
// colours of a palette object; the chosen colour object is read with
// currentColor.
#ifndef DEQT_COLOR_PICKER_H
#define DEQT_COLOR_PICKER_H

#include <ovxde/DEObject.h>

#include <QMenu>
#include <QWidgetAction>
#include <vector>

class QTimer;

namespace deqt {

class ColorBox;

class ColorPicker : public QMenu {
    Q_OBJECT
public:
    // A palette that does not describe itself leaves the popup empty.
    ColorPicker(sDEObject* palette, sDEObject* current, QWidget* parent, const QString& name = QString());
    ~ColorPicker() override;

    // The colour object of the current cell; null when there is none.
    sDEObject* currentColor() const;
    // Makes the cell of that object current; another object clears it.
    void setCurrentColor(sDEObject* color);
    ColorBox* box() const { return box_; }
    // The popup's only item; null for an empty popup.
    QWidgetAction* boxAction() const { return boxAction_; }
    // The engine colour of an object as 0xRRGGBB.
    static unsigned rgbOf(sDEObject* color);

signals:
    void picked(unsigned int color);
    void hovered(unsigned int color);

protected slots:
    void colorPicked(unsigned int color);
    void colorHovered(unsigned int color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ColorBox* box_ = nullptr;
    QWidgetAction* boxAction_ = nullptr;
    std::vector<sDEObject*> colors_;
    bool releaseGuard_ = false;
    QTimer* guardTimer_ = nullptr;
};

// Runs the picker as a popup at the button's top-left corner; true when a
// colour was picked, false when the popup was dismissed.
bool runColorPicker(ColorPicker& picker, QWidget* button);

}  // namespace deqt

#endif

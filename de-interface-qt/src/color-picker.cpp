// The colour picker popup.
#include "color-picker.h"

#include <ovxbase/BaseIds.h>
#include <ovxbase/DEValues.h>
#include <ovxinterface/DEPalettes.h>
#include <ovxinterface/InterfaceIds.h>

#include <QMouseEvent>
#include <QTimer>
#include <QWidgetAction>
#include <algorithm>

#include "color-box.h"

namespace deqt {

namespace {

// A release this soon after the popup opened ends the click that opened it.
constexpr int kReleaseGuardMs = 100;

PaletteDescription describe(const DEPaletteValueInfo& value) {
    PaletteDescription description;
    description.count = value.count;
    description.type = value.paletteType;
    description.itemSize = value.paletteItemSize;
    description.hexaBase = value.paletteHexaBase;
    description.rectWidth = value.paletteRectWidth;
    return description;
}

}  // namespace

// Packs the components as 0xRRGGBB: 255, 128, 0 gives 0xff8000. A null colour, or one that reports
// an error, gives 0, which is black.
unsigned ColorPicker::rgbOf(sDEObject* color) {
    DEColorValueInfo value{};
    if (!color || DEProcessMessage(color, DE_ID_GET_COLOR_VALUE, &value) < 0) return 0;
    return (unsigned(value.red) << 16) | (unsigned(value.green) << 8) | unsigned(value.blue);
}

ColorPicker::ColorPicker(sDEObject* palette, sDEObject* current, QWidget* parent, const QString& name)
    : QMenu(parent) {
    setObjectName(name.isEmpty() ? QStringLiteral("ColorPicker") : name);
    DEPaletteValueInfo value{};
    const int answer = palette ? DEProcessMessage(palette, DE_ID_GET_PALETTE_VALUE, &value) : -1;
    // A palette that cannot describe itself is reported on the console.
    if (DEFails(answer == 0 ? 1 : 0)) return;
    std::unique_ptr<PaletteGeometry> geometry = createPaletteGeometry(describe(value));

    box_ = new ColorBox(this);
    connect(box_, &ColorBox::picked, this, &ColorPicker::colorPicked);
    connect(box_, &ColorBox::hovered, this, &ColorPicker::colorHovered);
    boxAction_ = new QWidgetAction(this);
    boxAction_->setDefaultWidget(box_);
    addAction(boxAction_);

    // Without a colour array the count is 0, so the copy below covers an empty range.
    const int count = value.colors ? std::max(value.count, 0) : 0;
    colors_.assign(value.colors, value.colors + count);
    std::vector<unsigned> rgb;
    int currentIndex = -1;
    for (int i = 0; i < count; ++i) {
        rgb.push_back(rgbOf(colors_[i]));
        // Compared by object, not by colour value; if the object occurs twice, the first place
        // wins. The index equals the cell number in the box, and currentColor relies on that.
        if (current && colors_[i] == current && currentIndex < 0) currentIndex = i;
    }
    box_->setColors(rgb.data(), count, currentIndex, std::move(geometry));

    releaseGuard_ = true;
    guardTimer_ = new QTimer(this);
    guardTimer_->setSingleShot(true);
    guardTimer_->start(kReleaseGuardMs);
    box_->installEventFilter(this);
}

ColorPicker::~ColorPicker() {
    // The box still exists when this body ends, so the filter is taken off before the base classes
    // are torn down.
    if (box_) box_->removeEventFilter(this);
}

sDEObject* ColorPicker::currentColor() const {
    if (!box_) return nullptr;
    const int cell = box_->current();
    return cell >= 0 && cell < static_cast<int>(colors_.size()) ? colors_[cell] : nullptr;
}

// Null or a colour that is not in the palette leaves no cell current.
void ColorPicker::setCurrentColor(sDEObject* color) {
    if (!box_) return;
    auto it = color ? std::find(colors_.begin(), colors_.end(), color) : colors_.end();
    box_->setCurrent(it == colors_.end() ? -1 : static_cast<int>(it - colors_.begin()));
}

void ColorPicker::colorPicked(unsigned int color) {
    // The item is activated as a click on it would: the popups close and
    // report it.
    if (boxAction_) {
        boxAction_->activate(QAction::Trigger);
        // Walks up through the parents as long as they are menus, so a picker opened as a submenu
        // closes the whole chain. The first parent of another kind ends the walk.
        for (QWidget* menu = this; qobject_cast<QMenu*>(menu); menu = menu->parentWidget()) menu->hide();
    }
    emit picked(color);
}

bool runColorPicker(ColorPicker& picker, QWidget* button) {
    bool picked = false;
    QObject::connect(&picker, &ColorPicker::picked, &picker, [&picked] { picked = true; });
    // Opens over the button's top left corner and blocks until the popup closes. Hiding it in
    // colorPicked only asks this inner loop to end, so picked is still emitted before exec
    // returns.
    picker.exec(button->mapToGlobal(QPoint(0, 0)));
    return picked;
}

void ColorPicker::colorHovered(unsigned int color) {
    if (boxAction_) emit QMenu::hovered(boxAction_);
    emit hovered(color);
}

bool ColorPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                // A press inside the box starts a new click, so its release must count even within
                // the guard time.
                releaseGuard_ = false;
                guardTimer_->stop();
                break;
            case QEvent::MouseButtonRelease:
                // Only the first release is examined. The time runs from construction: a release
                // after 60 ms is swallowed here and the box never sees it, while one after 150 ms
                // goes through and picks a colour.
                if (releaseGuard_) {
                    releaseGuard_ = false;
                    if (guardTimer_->isActive()) {
                        guardTimer_->stop();
                        return true;
                    }
                }
                break;
            default:
                break;
        }
    }
    return QMenu::eventFilter(watched, event);
}

}  // namespace deqt

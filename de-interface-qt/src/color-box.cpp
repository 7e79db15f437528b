// The colour picker's cells.
#include "color-box.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace deqt {

// Shows a palette as polygons and turns mouse positions into colours. setColors fills colors_ and
// cells_ in step, so one index serves both, and painting and hit testing read the same polygons.
// Moving the mouse shifts only the rim and emits hovered; pressing and releasing also change the
// current cell and emit pressed and picked. Mouse tracking is on, so hovering works without a
// button held.
ColorBox::ColorBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ColorBox"));
    setMouseTracking(true);
}

ColorBox::~ColorBox() {
    setColors(nullptr, 0, -1, nullptr);
}

void ColorBox::setColors(const unsigned* colors, int count, int current,
                         std::unique_ptr<PaletteGeometry> geometry) {
    geometry_.reset();
    cells_.clear();
    colors_.clear();
    highlightShape_.clear();
    current_ = -1;
    highlighted_ = -1;
    if (!colors || count <= 0) {
        update();
        return;
    }
    geometry_ = geometry ? std::move(geometry) : defaultPaletteGeometry(count);
    setMinimumSize(geometry_->size());
    const int cells = geometry_->count();
    for (int i = 0; i < cells; ++i) {
        // The geometry decides the number of cells. With 10 cells and 8 colours, cells 8 and 9 get
        // an empty polygon, which is neither painted nor hit; colours beyond the last cell are
        // dropped.
        if (i < count) {
            colors_.append(colors[i] & 0xffffffu);
            cells_.append(geometry_->cellShape(i).translated(geometry_->cellPosition(i)));
        } else {
            colors_.append(0);
            cells_.append(QPolygon());
        }
    }
    highlightShape_ = geometry_->highlightShape();
    setCurrent(current >= 0 && current < count ? current : -1);
}

void ColorBox::setCurrent(int index) {
    current_ = index >= 0 && index < cells_.size() && !cells_[index].isEmpty() ? index : -1;
    moveHighlight(current_);
}

void ColorBox::moveHighlight(int cell) {
    if (cell == highlighted_) return;
    highlighted_ = cell;
    update();
}

int ColorBox::cellContaining(const QPoint& point) const {
    for (int i = 0; i < cells_.size(); ++i)
        if (!cells_[i].isEmpty() && cells_[i].containsPoint(point, Qt::OddEvenFill)) return i;
    return -1;
}

int ColorBox::cellAt(const QPoint& point) const {
    // The exact point comes first, so the tolerance cannot take a hit away from the cell under the
    // mouse. In a gap at x=10 the tries are 10, 12 and 8, so the right neighbour wins.
    for (int dx : {0, 2, -2}) {
        const int cell = cellContaining(point + QPoint(dx, 0));
        if (cell >= 0) return cell;
    }
    return -1;
}

void ColorBox::mouseMoveEvent(QMouseEvent* event) {
    const int cell = cellAt(event->position().toPoint());
    if (cell < 0) {
        moveHighlight(current_);
        return;
    }
    // The hovered cell is current while receivers of hovered ask for it.
    moveHighlight(cell);
    // Paints at once, so the rim has moved before the receivers of hovered run.
    repaint();
    const int previous = current_;
    current_ = cell;
    emit hovered(colors_[cell]);
    current_ = previous;
}

void ColorBox::mousePressEvent(QMouseEvent* event) {
    const int cell = cellAt(event->position().toPoint());
    if (cell < 0) return;
    setCurrent(cell);
    emit pressed(colors_[cell]);
    update();
}

void ColorBox::mouseReleaseEvent(QMouseEvent* event) {
    const int cell = cellAt(event->position().toPoint());
    // A release in a gap picks nothing, but a cell made current by the press stays current.
    if (cell < 0) return;
    setCurrent(cell);
    emit picked(colors_[cell]);
    update();
}

void ColorBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    QWidget* parent = parentWidget();
    painter.fillRect(rect(), parent ? parent->palette().brush(parent->backgroundRole()) : palette().window());
    // The rim: a black polygon behind the cell, one pixel larger.
    if (highlighted_ >= 0 && highlighted_ < cells_.size() && geometry_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        // Drawn before the cells, so that the cell covers its middle and only the edge remains
        // visible.
        painter.drawPolygon(highlightShape_.translated(geometry_->cellPosition(highlighted_)));
    }
    painter.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < cells_.size(); ++i) {
        if (cells_[i].isEmpty()) continue;
        painter.setBrush(QColor::fromRgb(0xff000000u | colors_[i]));
        painter.drawPolygon(cells_[i]);
    }
}

void ColorBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

}  // namespace deqt

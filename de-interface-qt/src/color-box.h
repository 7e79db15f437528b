// The cells of the colour picker: one polygon per colour, laid out by a
// palette geometry, with a black rim around the current cell.
#ifndef DEQT_COLOR_BOX_H
#define DEQT_COLOR_BOX_H

#include <QPolygon>
#include <QVector>
#include <QWidget>
#include <memory>

#include "palette-geometry.h"

namespace deqt {

class ColorBox : public QWidget {
    Q_OBJECT
public:
    explicit ColorBox(QWidget* parent = nullptr);
    ~ColorBox() override;

    // Replaces the cells: colours 0xRRGGBB, the current index (-1 none) and
    // the geometry (null: a default grid). No colours only empties the box.
    void setColors(const unsigned* colors, int count, int current, std::unique_ptr<PaletteGeometry> geometry);

    int current() const { return current_; }
    // Makes a cell current (-1 or an index out of range: none); the rim follows.
    void setCurrent(int index);
    int cellCount() const { return cells_.size(); }
    unsigned colorAt(int cell) const { return colors_.value(cell); }
    // The cell under a point, with 2 pixels of tolerance sideways for the
    // gaps between cells; -1 for none.
    int cellAt(const QPoint& point) const;
    // Outline of a cell in the box, empty for a cell without colour.
    QPolygon cellPolygon(int cell) const { return cells_.value(cell); }
    // The cell the rim is drawn around, -1 when hidden.
    int highlightedCell() const { return highlighted_; }
    const PaletteGeometry* geometry() const { return geometry_.get(); }

signals:
    void picked(unsigned int color);
    void hovered(unsigned int color);
    void pressed(unsigned int color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int cellContaining(const QPoint& point) const;
    void moveHighlight(int cell);

    int current_ = -1;
    QVector<unsigned> colors_;
    QVector<QPolygon> cells_;
    std::unique_ptr<PaletteGeometry> geometry_;
    QPolygon highlightShape_;
    int highlighted_ = -1;
};

}  // namespace deqt

#endif

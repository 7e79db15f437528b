// The layouts of the colour picker's cells: a honeycomb or a grid.
#ifndef DEQT_PALETTE_GEOMETRY_H
#define DEQT_PALETTE_GEOMETRY_H

#include <QPoint>
#include <QPolygon>
#include <QSize>
#include <QVector>
#include <memory>

namespace deqt {

// What a palette tells about its layout.
struct PaletteDescription {
    int count = 0;      // colours
    int type = 0;       // 1 honeycomb, 2 grid
    int itemSize = 0;   // cell size in pixels
    int hexaBase = 0;   // cells along one side of the honeycomb
    int rectWidth = 0;  // cells per row of the grid
};

class PaletteGeometry {
public:
    virtual ~PaletteGeometry() = default;
    virtual int count() const = 0;
    virtual QPolygon cellShape(int cell) const = 0;
    virtual int adjacentCells(int cell, int* out) const = 0;
    virtual QPoint cellPosition(int cell) const = 0;
    virtual QSize size() const = 0;
    virtual QPolygon highlightShape() const = 0;
    virtual void describe(PaletteDescription& description) const = 0;
};

class PaletteHexagonal : public PaletteGeometry {
public:
    PaletteHexagonal(int n, int count, int c);
    int count() const override;
    QPolygon cellShape(int cell) const override;
    int adjacentCells(int cell, int* out) const override;
    QPoint cellPosition(int cell) const override;
    QSize size() const override;
    QPolygon highlightShape() const override;
    void describe(PaletteDescription& description) const override;
    int extraRows() const { return x_; }
    // Cells of each row, extra rows included.
    QVector<int> rowSizes() const;

private:
    struct Row {
        int cells;
        int first;
        int last;
    };
    int n_;
    int e_;
    int count_;
    int c_;
    int g_;
    int f_;
    QVector<Row> rows_;
    int x_ = 0;
};

class PaletteRectangular : public PaletteGeometry {
public:
    PaletteRectangular(int columns, int count, int s);
    int count() const override { return count_; }
    QPolygon cellShape(int cell) const override;
    int adjacentCells(int cell, int* out) const override;
    QPoint cellPosition(int cell) const override;
    QSize size() const override;
    QPolygon highlightShape() const override;
    void describe(PaletteDescription& description) const override;

private:
    int columns_;
    int rows_;
    int count_;
    int s_;
};

// The geometry a palette describes; null for an unknown type.
std::unique_ptr<PaletteGeometry> createPaletteGeometry(const PaletteDescription& description);
// The grid used when a palette names no geometry.
std::unique_ptr<PaletteGeometry> defaultPaletteGeometry(int count);

}  // namespace deqt

#endif

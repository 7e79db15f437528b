// The honeycomb and grid layouts of the colour picker.
#include "palette-geometry.h"

#include <algorithm>
#include <cmath>

namespace deqt {

// Computes where the cells of a colour picker lie, in pixels, for two layouts behind one
// interface. A constructor clamps its arguments and derives row data once, and the position, size
// and adjacency queries read only that. In the honeycomb a position is a cell's centre, in the
// grid its top left corner, and each shape is drawn relative to that point. Both factories at the
// end build a layout, from a description or from a bare colour count.
PaletteHexagonal::PaletteHexagonal(int n, int count, int c)
    : n_(std::max(n, 1)), count_(std::max(count, 0)), c_(std::max(c, 1)) {
    // A honeycomb with n cells a side holds 3n(n - 1) + 1 cells: for n = 3 that is 19, in rows of
    // 3, 4, 5, 4 and 3.
    e_ = 3 * n_ * (n_ - 1) + 1;
    g_ = static_cast<int>(c_ * std::sqrt(3.0) * 0.5);
    f_ = 2 * n_ - 1;
    int next = 0;
    auto add = [&](int cells) {
        rows_.append({cells, next, next + cells - 1});
        next += cells;
    };
    for (int r = 0; r < n_; ++r) add(n_ + r);
    for (int r = n_; r < f_; ++r) add(2 * n_ - 2 - (r - n_));
    // Extra rows by their real capacities: a gap, then f - 1 and f in turn,
    // until every colour has a cell.
    if (count_ > e_) {
        // The gap is a row of no cells whose last lies one below its first, so cellPosition's
        // search steps over it while it still takes up a row's height.
        add(0);
        x_ = 1;
        int placed = e_;
        // With n = 3 and 25 colours, rows of 4 and 5 follow the 19 cells. That makes 28 places,
        // three of them without a colour.
        while (placed < count_) {
            const int cells = (x_ % 2 == 1) ? f_ - 1 : f_;
            add(cells);
            placed += cells;
            ++x_;
        }
    }
}

// Counts places, not colours, so it can exceed count_: 28 in the example above.
int PaletteHexagonal::count() const { return rows_.isEmpty() ? 0 : rows_.back().last + 1; }

QVector<int> PaletteHexagonal::rowSizes() const {
    QVector<int> sizes;
    for (const Row& row : rows_) sizes.append(row.cells);
    return sizes;
}

QPolygon PaletteHexagonal::cellShape(int) const {
    const int h = c_ / 2;
    return QPolygon({QPoint(g_, h), QPoint(0, c_), QPoint(-g_, h), QPoint(-g_, -h), QPoint(0, -c_), QPoint(g_, -h)});
}

QPolygon PaletteHexagonal::highlightShape() const {
    const int h = c_ / 2;
    return QPolygon({QPoint(g_ + 1, h + 1), QPoint(0, c_ + 1), QPoint(-g_ - 1, h + 1), QPoint(-g_ - 1, -h - 1),
                     QPoint(0, -c_ - 1), QPoint(g_ + 1, -h - 1)});
}

QPoint PaletteHexagonal::cellPosition(int cell) const {
    if (cell < 0 || cell >= count_) return QPoint(0, 0);
    int r = 0;
    while (r < rows_.size() && rows_[r].last < cell) ++r;
    int k = 0;
    // Half the missing cells indent a short row. With p adding a further half cell on alternate
    // rows, neighbouring rows interlock and the widest row starts at x = g_.
    if (r < rows_.size()) k = cell - rows_[r].first + (f_ - rows_[r].cells + 1) / 2;
    const int p = (n_ % 2 == 1) ? (r + 1) % 2 : r % 2;
    return QPoint(k * (2 * g_ + 1) + g_ * p, c_ + r * (3 * c_ / 2 + 1));
}

int PaletteHexagonal::adjacentCells(int cell, int* out) const {
    // The cells whose centres lie one cell apart.
    const QPoint at = cellPosition(cell);
    const int reach = 2 * g_ + 2;
    int written = 0;
    // Places beyond the last colour are left out because cellPosition puts them all at (0, 0),
    // where they would pass for neighbours of the first cells.
    for (int i = 0; i < std::min(count(), count_); ++i) {
        if (i == cell) continue;
        const QPoint d = cellPosition(i) - at;
        if (d.manhattanLength() <= reach + 3 * c_ / 2 && std::abs(d.y()) <= 3 * c_ / 2 + 1 &&
            std::abs(d.x()) <= reach) {
            if (out) out[written] = i;
            ++written;
        }
    }
    return written;
}

QSize PaletteHexagonal::size() const {
    return QSize(f_ * (2 * g_ + 1) + 1, (x_ + f_ - 1) * (3 * c_ / 2 + 1) + 2 * c_ + 1);
}

void PaletteHexagonal::describe(PaletteDescription& description) const {
    description.type = 1;
    description.itemSize = c_;
    description.hexaBase = n_;
}

PaletteRectangular::PaletteRectangular(int columns, int count, int s)
    : columns_(std::max(columns, 1)), count_(std::max(count, 0)), s_(std::max(s, 1)) {
    // Rounds up: 10 colours in 4 columns need 3 rows.
    rows_ = (count_ + columns_ - 1) / columns_;
}

QPolygon PaletteRectangular::cellShape(int) const {
    return QPolygon({QPoint(0, 0), QPoint(0, s_), QPoint(s_, s_), QPoint(s_, 0)});
}

QPolygon PaletteRectangular::highlightShape() const {
    return QPolygon({QPoint(-1, -1), QPoint(-1, s_ + 1), QPoint(s_ + 1, s_ + 1), QPoint(s_ + 1, -1)});
}

QPoint PaletteRectangular::cellPosition(int cell) const {
    return QPoint((cell % columns_) * (s_ + 1) + 1, (cell / columns_) * (s_ + 1) + 1);
}

int PaletteRectangular::adjacentCells(int cell, int* out) const {
    int written = 0;
    const int row = cell / columns_, column = cell % columns_;
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            // The column is checked before the index is formed, since a step off either side would
            // otherwise land in the next or previous row.
            if ((dr == 0 && dc == 0) || column + dc < 0 || column + dc >= columns_) continue;
            const int i = (row + dr) * columns_ + column + dc;
            if (i < 0 || i >= count_) continue;
            if (out) out[written] = i;
            ++written;
        }
    }
    return written;
}

QSize PaletteRectangular::size() const { return QSize(columns_ * (s_ + 1) + 1, rows_ * (s_ + 1) + 1); }

void PaletteRectangular::describe(PaletteDescription& description) const {
    description.type = 2;
    description.itemSize = s_;
    description.rectWidth = columns_;
}

std::unique_ptr<PaletteGeometry> createPaletteGeometry(const PaletteDescription& d) {
    if (d.type == 1) return std::make_unique<PaletteHexagonal>(d.hexaBase, d.count, d.itemSize);
    if (d.type == 2) return std::make_unique<PaletteRectangular>(d.rectWidth, d.count, d.itemSize);
    return nullptr;
}

std::unique_ptr<PaletteGeometry> defaultPaletteGeometry(int count) {
    // One column more than the truncated root, so at least one even for no colours: 16 colours
    // give 5 columns and 4 rows.
    const int columns = static_cast<int>(std::sqrt(static_cast<double>(std::max(count, 0)))) + 1;
    return std::make_unique<PaletteRectangular>(columns, count, 6);
}

}  // namespace deqt

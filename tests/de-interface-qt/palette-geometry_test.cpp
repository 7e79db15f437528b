// The honeycomb and grid layouts of the colour picker.
#include "palette-geometry.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace palette_geometry_test {

namespace {

TEST(PaletteGeometry, HoneycombOfThree) {
    deqt::PaletteHexagonal honeycomb(3, 19, 10);
    EXPECT_EQ(honeycomb.count(), 19);
    // The rows add up to 19, exactly the colours asked for, so no extra rows follow.
    EXPECT_EQ(honeycomb.rowSizes(), (QVector<int>{3, 4, 5, 4, 3}));
    EXPECT_EQ(honeycomb.extraRows(), 0);
    EXPECT_EQ(honeycomb.size(), QSize(86, 85));
    // Neighbouring rows are offset by half a cell; the widest row starts at g.
    EXPECT_EQ(honeycomb.cellPosition(7), QPoint(8, 10 + 2 * 16));
    // The x values of the first three rows fit a half cell of 8.66 (10 times half the root of 3)
    // cut to whole pixels: 8.66 gives 8, 17.32 gives 17, 25.98 gives 25.
    EXPECT_EQ(honeycomb.cellPosition(0), QPoint(25, 10));
    EXPECT_EQ(honeycomb.cellPosition(3), QPoint(17, 26));
    // Cells run from 0 to 18; an index past the last gives the origin.
    EXPECT_EQ(honeycomb.cellPosition(19), QPoint(0, 0));
    EXPECT_EQ(honeycomb.cellShape(0).size(), 6);
    EXPECT_EQ(honeycomb.highlightShape().boundingRect().width(), honeycomb.cellShape(0).boundingRect().width() + 2);
}

TEST(PaletteGeometry, ExtraRowsHoldEveryColour) {
    deqt::PaletteHexagonal twenty(3, 20, 10);
    EXPECT_EQ(twenty.extraRows(), 2);
    // The twentieth colour no longer fits the 19 cells: an empty row keeps a gap, then a row of 4
    // takes it. Both count as extra rows, and cell 19 lands in row 6.
    EXPECT_EQ(twenty.rowSizes(), (QVector<int>{3, 4, 5, 4, 3, 0, 4}));
    EXPECT_EQ(twenty.cellPosition(19).y(), 10 + 6 * 16);
    for (int count : {24, 25, 40, 60}) {
        deqt::PaletteHexagonal honeycomb(3, count, 10);
        EXPECT_GE(honeycomb.count(), count) << count;
        std::set<std::pair<int, int>> places;
        for (int i = 0; i < count; ++i) {
            QPoint p = honeycomb.cellPosition(i);
            // The insert fails on a place already taken, so two colours sharing a cell are caught.
            EXPECT_TRUE(places.insert({p.x(), p.y()}).second) << count << " cell " << i;
            EXPECT_LT(p.y(), honeycomb.size().height()) << count << " cell " << i;
        }
    }
}

TEST(PaletteGeometry, Grids) {
    auto grid = deqt::defaultPaletteGeometry(10);
    // The numbers fit 4 columns and 3 rows, 7 pixels apart after a 1 pixel edge; cell 5 is then
    // the second of the second row, at 1 + 7 = 8 both ways.
    EXPECT_EQ(grid->size(), QSize(29, 22));
    EXPECT_EQ(grid->cellPosition(5), QPoint(8, 8));
    deqt::PaletteDescription description;
    description.type = 2;
    description.rectWidth = 8;
    description.itemSize = 12;
    description.count = 17;
    auto made = deqt::createPaletteGeometry(description);
    ASSERT_NE(made, nullptr);
    // 17 items in rows of 8 need 3 rows. With a 12 pixel item and 1 pixel between, that is 8 * 13
    // + 1 = 105 by 3 * 13 + 1 = 40.
    EXPECT_EQ(made->size(), QSize(105, 40));
    description.type = 5;
    EXPECT_EQ(deqt::createPaletteGeometry(description), nullptr);
    // The description is reused, so rectWidth is still 8 here; the size must nevertheless be that
    // of the honeycomb of three above.
    description.type = 1;
    description.hexaBase = 3;
    description.itemSize = 10;
    description.count = 19;
    EXPECT_EQ(deqt::createPaletteGeometry(description)->size(), QSize(86, 85));
}

}  // namespace

}  // namespace palette_geometry_test

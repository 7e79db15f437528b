// Tiles of a print job put on a page: copied row by row into an image of
// 32-bit pixels, drawn by the painter on any other device or when the page is
// clipped or scaled. Either way each pixel lands, opaque, where the tile's
// corners map.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cmath>

#include "print-job.h"

namespace print_job_test {

namespace {

// Three by two pixels whose alpha bytes are no part of the picture; every
// colour is exact in a 16-bit page too.
constexpr unsigned int kTilePixels[6] = {0x00FF0000u, 0x8000FF00u, 0x000000FFu,
                                         0x00FFFFFFu, 0x12000000u, 0x00FF00FFu};
constexpr int kTileX = 4;
constexpr int kTileY = 5;

struct TileCase {
    const char* what;
    QImage::Format format;
    QTransform transform;
    QRect clip;  // logical; empty: none
};

// The pixel the page should show at (x, y): the tile's, opaque, where the
// pixel's centre falls inside the tile (and the clip), else the page's black.
QRgb expectedAt(const TileCase& c, int x, int y) {
    const QPointF logical = c.transform.inverted().map(QPointF(x + 0.5, y + 0.5));
    if (!c.clip.isEmpty() && !QRectF(c.clip).contains(logical)) return 0xFF000000u;
    const int column = static_cast<int>(std::floor(logical.x())) - kTileX;
    const int row = static_cast<int>(std::floor(logical.y())) - kTileY;
    if (column < 0 || column >= 3 || row < 0 || row >= 2) return 0xFF000000u;
    return kTilePixels[row * 3 + column] | 0xFF000000u;
}

TEST(PrintJobTiles, ATileLandsOpaqueWhereItsCornersMapOnEveryPage) {
    const TileCase cases[] = {
        {"RGB32 page", QImage::Format_RGB32, QTransform(), QRect()},
        {"ARGB32 page, moved", QImage::Format_ARGB32, QTransform::fromTranslate(2, 1), QRect()},
        {"premultiplied page", QImage::Format_ARGB32_Premultiplied, QTransform(), QRect()},
        {"16-bit page", QImage::Format_RGB16, QTransform(), QRect()},
        {"clipped to the first column", QImage::Format_RGB32, QTransform(), QRect(kTileX, 0, 1, 16)},
        {"twice the size", QImage::Format_ARGB32, QTransform::fromScale(2, 2), QRect()},
        {"over the page's edge", QImage::Format_RGB32, QTransform::fromTranslate(10, 9), QRect()},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.what);
        QImage page(16, 16, c.format);
        page.fill(Qt::black);
        QPainter painter(&page);
        painter.setTransform(c.transform);
        if (!c.clip.isEmpty()) painter.setClipRect(c.clip);
        const DEPrintNextTileInfo tile{kTilePixels, 3, 2, kTileX, kTileY};
        deqt::drawTile(&painter, painter.combinedTransform(), tile);
        painter.end();
        const QImage shown = page.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(shown.pixel(x, y), expectedAt(c, x, y)) << "at " << x << ", " << y;
    }
}

}  // namespace

}  // namespace print_job_test

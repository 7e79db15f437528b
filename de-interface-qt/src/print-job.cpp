// The print job.
#include "print-job.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cstdint>

#include "ModuleIds.h"
#include "offscreen-gl-context.h"

namespace deqt {

namespace {

// Renders a document in tiles through an off-screen OpenGL context and places the tiles on a
// painter. The constructor makes the context first, because its size sets the tile side, then the
// print object. run alternates between reading the state and fetching a tile, making the context
// current only around each rendering call. The caller's draw function receives each tile and can
// pass it to drawTile, which copies rows directly where the target allows and otherwise uses the
// painter.
constexpr int kSurfaceSide = 1024;

// The image the painter paints on when its pixels may be written as a
// tile's rows: 32 bits a pixel, not shared, nothing clipped or blended.
QImage* imageForRows(QPainter* painter) {
    QPaintDevice* device = painter->device();
    if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    const bool rows = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                      format == QImage::Format_ARGB32_Premultiplied;
    const QPainter::CompositionMode mode = painter->compositionMode();
    const bool opaque = mode == QPainter::CompositionMode_SourceOver || mode == QPainter::CompositionMode_Source;
    // A shared image has to be refused: scanLine would detach it, and the rows would go to a copy
    // other than the pixels the painter is working on.
    return rows && opaque && image->isDetached() && !painter->hasClipping() && painter->opacity() >= 1.0 ? image
                                                                                                         : nullptr;
}

}  // namespace

QRect tileDeviceRect(const QTransform& toDevice, const DEPrintNextTileInfo& tile) {
    // Both corners are rounded, not the size. At a scale of 0.3, two tiles 5 wide cover pixels 0
    // to 2 and 2 to 3, with neither gap nor overlap.
    const QPoint a = toDevice.map(QPointF(tile.x, tile.y)).toPoint();
    const QPoint b = toDevice.map(QPointF(tile.x + tile.width, tile.y + tile.height)).toPoint();
    return QRect(a.x(), a.y(), b.x() - a.x(), b.y() - a.y());
}

void drawTile(QPainter* painter, const QTransform& toDevice, const DEPrintNextTileInfo& tile) {
    const QRect target = tileDeviceRect(toDevice, tile);
    QImage* page = imageForRows(painter);
    // Equal sizes rule out scaled and mirrored tiles, and the containment test keeps the raw
    // writes below inside the image.
    if (page != nullptr && target.width() == tile.width && target.height() == tile.height &&
        page->rect().contains(target)) {
        for (int row = 0; row < tile.height; ++row) {
            const unsigned int* from = tile.pixels + static_cast<std::size_t>(row) * tile.width;
            auto* to = reinterpret_cast<std::uint32_t*>(page->scanLine(target.y() + row)) + target.x();
            for (int column = 0; column < tile.width; ++column) to[column] = from[column] | 0xFF000000u;
        }
        return;
    }
    // This image wraps the tile's pixels without copying them, so they must stay valid until
    // drawImage returns.
    const QImage image(reinterpret_cast<const uchar*>(tile.pixels), tile.width, tile.height, tile.width * 4,
                       QImage::Format_RGB32);
    painter->save();
    // The target is already in device pixels; the painter's own transformations would move or
    // scale it a second time.
    painter->resetTransform();
    painter->setViewTransformEnabled(false);
    painter->drawImage(target, image);
    painter->restore();
}

PrintJob::PrintJob(sDEObject* document, const PrintJobRequest& request, QWidget* parent) {
    // Each early return leaves a member null, so valid() is false and the tile calls answer -1.
    if (document == nullptr || request.layout == nullptr || !DEGetClassMessageProc(DE_ID_PRINT)) return;
    mContext.reset(createOffscreenGLContext(kSurfaceSide, kSurfaceSide, parent));
    if (!mContext) return;
    DEPrintInitInfo init{document,
                         request.layout,
                         std::min(mContext->width(), mContext->height()),
                         request.oversampling,
                         true,
                         {request.background[0], request.background[1], request.background[2], request.background[3]},
                         request.x,
                         request.y,
                         request.width,
                         request.height,
                         request.textDevice};
    mPrint = DECreateObject(DE_ID_PRINT, document, &init);
}

PrintJob::~PrintJob() {
    // Cached rendering data can be released only while its context is current, so this comes
    // before the context is reset. If it cannot be made current, the release is skipped.
    if (mContext && mContext->makeCurrent()) {
        DEProcessClassMessage(DE_ID_DOCUMENT, DE_ID_GLRELEASE_CONTEXT_DATA, nullptr);
        mContext->doneCurrent();
    }
    mContext.reset();
    if (mPrint) DEDestroyObject(mPrint);
}

DEPrintStateInfo PrintJob::state() const {
    // The initial -1 also covers a job without a print object.
    DEPrintStateInfo info{0, 0, -1};
    if (mPrint && DEProcessMessage(mPrint, DE_ID_GET_PRINT_STATE, &info) < 0) info.state = -1;
    return info;
}

int PrintJob::nextTile(DEPrintNextTileInfo* tile) {
    if (!valid() || !mContext->makeCurrent()) return -1;
    const int answer = DEProcessMessage(mPrint, DE_ID_PRINT_NEXT_TILE, tile);
    mContext->doneCurrent();
    return answer;
}

int PrintJob::toBitmap(sDEObject* bitmap, bool incremental) {
    if (!valid() || !mContext->makeCurrent()) return -1;
    DEPrintToBitmapInfo info{bitmap, incremental};
    const int answer = DEProcessMessage(mPrint, DE_ID_PRINT_TO_BITMAP, &info);
    mContext->doneCurrent();
    return answer;
}

int PrintJob::run(const std::function<bool(const DEPrintStateInfo&)>& progress,
                  const std::function<void(const DEPrintNextTileInfo&)>& draw) {
    // State 0 means that tiles remain, and any other value ends the loop. An invalid job starts at
    // -1 and is returned without drawing.
    DEPrintStateInfo s = state();
    while (s.state == 0) {
        if (progress && !progress(s)) return 0;
        // Zeroed for each round, so a call that fills in no tile leaves width and height at 0 and
        // draw is not called.
        DEPrintNextTileInfo tile{};
        const int answer = nextTile(draw ? &tile : nullptr);
        if (answer < 0) return -1;
        if (draw && tile.width > 0 && tile.height > 0) draw(tile);
        s = state();
    }
    return s.state;
}

}  // namespace deqt

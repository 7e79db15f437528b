// The print job.
#include "print-job.h"

#include <algorithm>

#include "ModuleIds.h"
#include "offscreen-gl-context.h"

namespace deqt {

namespace {

constexpr int kSurfaceSide = 1024;

}  // namespace

PrintJob::PrintJob(sDEObject* document, const PrintJobRequest& request, QWidget* parent) {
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
    if (mContext && mContext->makeCurrent()) {
        DEProcessClassMessage(DE_ID_DOCUMENT, DE_ID_GLRELEASE_CONTEXT_DATA, nullptr);
        mContext->doneCurrent();
    }
    mContext.reset();
    if (mPrint) DEDestroyObject(mPrint);
}

DEPrintStateInfo PrintJob::state() const {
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
    DEPrintStateInfo s = state();
    while (s.state == 0) {
        if (progress && !progress(s)) return 0;
        DEPrintNextTileInfo tile{};
        const int answer = nextTile(draw ? &tile : nullptr);
        if (answer < 0) return -1;
        if (draw && tile.width > 0 && tile.height > 0) draw(tile);
        s = state();
    }
    return s.state;
}

}  // namespace deqt

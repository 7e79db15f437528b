// A print job: the interface module's print object drawing a document tile
// by tile into an off-screen OpenGL context of 1024 x 1024 pixels. Every
// off-screen picture goes through it: printing, the print preview, the
// document window's picture of a page or view, the rendering area's picture
// when it cannot paint on screen, and the browser control's drawing.
#ifndef DEQT_PRINT_JOB_H
#define DEQT_PRINT_JOB_H

#include <ovxde/DEObject.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DERendering.h>

#include <functional>
#include <memory>

class QPainter;
class QRect;
class QTransform;
class QWidget;

namespace deqt {

class OffscreenGLContext;

// What the print object is asked to draw; the tile side comes from the
// context.
struct PrintJobRequest {
    DEDocumentWorkspaceLayoutInfo* layout = nullptr;  // at the output resolution
    int oversampling = 1;
    unsigned char background[4] = {0, 0, 0, 0};
    int x = 0;  // output pixels; width or height 0: up to the edge
    int y = 0;
    int width = 0;
    int height = 0;
    sTKRenderDevice* textDevice = nullptr;  // text views left to it
};

class PrintJob {
public:
    // The context and a print object owned by the document; valid() tells
    // whether both could be made.
    PrintJob(sDEObject* document, const PrintJobRequest& request, QWidget* parent);
    // Releases what rendering cached for the context, then the context and
    // the print object.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    bool valid() const { return mPrint != nullptr && mContext != nullptr; }
    // get_print_state; the state is -1 when the print object does not answer.
    DEPrintStateInfo state() const;
    // print_next_tile with the context current: into the record, or with
    // none into the target bitmap. The new state, -1 on failure.
    int nextTile(DEPrintNextTileInfo* tile);
    // print_to_bitmap with the context current.
    int toBitmap(sDEObject* bitmap, bool incremental);
    // The tiles that remain, one by one: before each, progress (when given)
    // sees the state and stops the loop by answering false; each tile goes
    // to draw when given, else into the target bitmap. The last state (0
    // when stopped).
    int run(const std::function<bool(const DEPrintStateInfo&)>& progress,
            const std::function<void(const DEPrintNextTileInfo&)>& draw);

private:
    std::unique_ptr<OffscreenGLContext> mContext;
    sDEObject* mPrint = nullptr;
};

// The rectangle of device pixels a tile covers: its corners mapped by
// toDevice and rounded, so that neighbouring tiles share their edges exactly.
QRect tileDeviceRect(const QTransform& toDevice, const DEPrintNextTileInfo& tile);
// Puts a tile on the painter's device, opaque (the framebuffer's alpha is no
// part of the picture), over tileDeviceRect. Into an image of 32-bit pixels
// at the tile's own size, unclipped and painted over, its rows are copied as
// they are; on any other device the painter draws it.
void drawTile(QPainter* painter, const QTransform& toDevice, const DEPrintNextTileInfo& tile);

}  // namespace deqt

#endif

// The print class: a document's workspace drawn at a resolution far above
// the screen's, tile by tile, into the OpenGL context that is current. The
// document is laid out once at the print resolution; each tile runs the
// workspace walk with its offset, is read back from the bound framebuffer
// object and averaged n by n into 32-bit output pixels, handed to the caller
// or written into a bitmap object. Texts of text views can be left out of
// the OpenGL pass and drawn through the text kit by print_text.
#include <GL/gl.h>
#include <GL/glext.h>
#include <ovxbase/DEBitmaps.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxbase/DETextKit.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DEViews.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "InterfaceClasses.h"

namespace de {

namespace {

DEMessageProc baseProc = nullptr;

// Flags of the tile passes: no grid, white paper, no page frames, shadows,
// active-view frame, highlight, selection or padlocks; frames of a view
// printed alone only when its object is not serialized; texts left to
// print_text when a text device is given.
constexpr int kPrintFlags = DE_RENDER_NO_GRID | DE_RENDER_WHITE_PAPER | DE_RENDER_NO_ACTIVE_FRAME |
                            DE_RENDER_NO_HIGHLIGHT | DE_RENDER_NO_SELECTION | DE_RENDER_NO_PADLOCKS;
// 2.54 / 96: the magnification of a centimetre's pixels relative to a
// screen of 96 pixels per inch.
constexpr double kScreenInchRatio = 0.026458333333333334;
// Larger tiles than any framebuffer holds are refused.
constexpr int kLargestTile = 16384;

struct PrintState {
    sDEObject* document = nullptr;
    int state = 0;  // 0 more tiles to come, 1 finished, -1 failed
    int tilePixels = 0;
    int oversampling = 1;
    bool flip = false;
    int columns = 0;
    int rows = 0;
    int column = 0;
    int row = 0;
    DEGlrenderDocumentWorkspaceInfo workspaceInfo{};
    std::vector<unsigned char> pixels;  // tilePixels^2 RGBA read back
    std::vector<unsigned int> tileOut;  // the output pixels of the last tile
    DEDocumentWorkspaceLayoutInfo layout{};
    int tileWidth = 0;
    int tileHeight = 0;
    int x0 = 0;  // rendered pixels
    int y0 = 0;
    int width = 0;
    int height = 0;
    float clearColour[4] = {0, 0, 0, 0};
    sTKRenderDevice* textDevice = nullptr;
    DEBitmapInfo bitmapInfo{};
    sDEObject* bitmap = nullptr;  // the target of print_to_bitmap
};

bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"print.cpp", line, text) != 0;
}

PrintState** stateOf(sDEObject* object) {
    return static_cast<PrintState**>(DEGetRep(object, DE_ID_PRINT));
}

int clampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT32_MAX));
}

int roundedToInt(double value) {
    if (!(value > 0)) return 0;
    return value >= INT32_MAX ? INT32_MAX : static_cast<int>(std::lround(value));
}

int ceilDiv(int a, int b) {
    return static_cast<int>((static_cast<std::int64_t>(a) + b - 1) / b);
}

// The part to print, in rendered pixels, kept inside the laid-out workspace
// (extent: the root box's width or height).
void clampRegion(int& origin, int& size, int requestedSize, int extent) {
    origin = std::clamp(origin, 0, std::max(extent, 0));
    if (requestedSize == 0) size = extent;
    if (static_cast<std::int64_t>(origin) + size > extent) size = extent - origin;
    if (size < 0) size = 0;
}

// Steps 2 to 7 of the creation: the layout at the print resolution and the
// tile grid.
void prepare(PrintState& s, const DEPrintInitInfo& init) {
    const int n = s.oversampling;
    s.layout.pixelsPerCmX *= n;
    s.layout.pixelsPerCmY *= n;
    s.layout.width = clampToInt(static_cast<std::int64_t>(s.layout.width) * n);
    s.layout.height = clampToInt(static_cast<std::int64_t>(s.layout.height) * n);
    s.layout.root = nullptr;

    DEGlrenderDocumentWorkspaceInfo& w = s.workspaceInfo;
    w = DEGlrenderDocumentWorkspaceInfo{};
    w.clipWidth = s.tilePixels;
    w.clipHeight = s.tilePixels;
    w.windowHeight = s.tilePixels;
    w.flags = kPrintFlags | (s.layout.view != nullptr ? DE_RENDER_NO_FRAMES : 0) |
              (s.textDevice != nullptr ? DE_RENDER_TEXTS_ONLY : 0);

    DEProcessMessage(s.document, DE_ID_RESET_DOCUMENT_STATE, nullptr);
    for (int set : {0, 1}) {
        DEDocumentSetInfo info{set, 0, nullptr, nullptr};
        DEProcessMessage(s.document, DE_ID_CLEAR_DOCUMENT_SET, &info);
    }
    const int laidOut = DEProcessMessage(s.document, DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT, &s.layout);
    if (laidOut < 0 || s.layout.root == nullptr) {
        s.state = -1;
        return;
    }
    w.box = s.layout.root;
    w.scale = s.layout.zoom * s.layout.pixelsPerCmX * kScreenInchRatio;

    clampRegion(s.x0, s.width, init.width, s.layout.root->width);
    clampRegion(s.y0, s.height, init.height, s.layout.root->height);
    if (s.width <= 0 || s.height <= 0) {
        // Nothing to print: finished, without tiles.
        s.width = s.height = 0;
        s.state = 1;
        return;
    }
    s.columns = ceilDiv(s.width, s.tilePixels);
    s.rows = ceilDiv(s.height, s.tilePixels);
}

PrintState* createState(const DEPrintInitInfo& init) {
    const int n = init.oversampling;
    if (fails(n >= 1, __LINE__, u"initData->oversampling >= 1")) return nullptr;
    if (fails(init.tileSize >= n && init.tileSize <= kLargestTile, __LINE__, u"initData->tileSize >= n")) return nullptr;
    if (fails(init.document != nullptr && init.layoutRequest != nullptr, __LINE__, u"initData->layoutRequest != 0"))
        return nullptr;
    auto* s = new (std::nothrow) PrintState;
    if (s == nullptr) return nullptr;
    try {
        s->document = init.document;
        s->oversampling = n;
        s->tilePixels = n * (init.tileSize / n);
        s->flip = init.flip;
        const size_t side = static_cast<size_t>(s->tilePixels);
        s->pixels.resize(side * side * 4);
        s->tileOut.resize((side / n) * (side / n));
    } catch (const std::bad_alloc&) {
        delete s;
        return nullptr;
    }
    s->layout = *init.layoutRequest;
    for (int i = 0; i < 4; ++i) s->clearColour[i] = init.background[i] / 255.0f;
    s->x0 = clampToInt(static_cast<std::int64_t>(init.x) * n);
    s->y0 = clampToInt(static_cast<std::int64_t>(init.y) * n);
    s->width = static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(init.width) * n, INT32_MIN, INT32_MAX));
    s->height = static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(init.height) * n, INT32_MIN, INT32_MAX));
    s->textDevice = init.textDevice;
    prepare(*s, init);
    return s;
}

void destroyState(PrintState* s) {
    if (s == nullptr) return;
    if (s->layout.root != nullptr) DEDestroyBoxHierarchy(s->layout.root);
    delete s;
}

// The framebuffer object the tile is read from; 0 when none is bound.
GLint readFramebuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    while (glGetError() != GL_NO_ERROR) {
    }
    return bound;
}

// Averages the rendered rows (bottom row first) n by n into tileOut.
void averageTile(PrintState& s) {
    const int n = s.oversampling;
    const int readWidth = n * s.tileWidth;
    const unsigned area = static_cast<unsigned>(n * n);
    for (int j = 0; j < s.tileHeight; ++j) {
        const int outRow = s.flip ? s.tileHeight - 1 - j : j;
        unsigned int* out = &s.tileOut[static_cast<size_t>(outRow) * s.tileWidth];
        for (int i = 0; i < s.tileWidth; ++i) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < n; ++dy) {
                const unsigned char* p = &s.pixels[4 * (static_cast<size_t>(j * n + dy) * readWidth + i * n)];
                for (int dx = 0; dx < n; ++dx, p += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
            }
            out[i] = (sum[3] / area) << 24 | (sum[0] / area) << 16 | (sum[1] / area) << 8 | (sum[2] / area);
        }
    }
}

void advance(PrintState& s) {
    if (++s.row < s.rows) return;
    s.row = 0;
    if (++s.column >= s.columns) s.state = 1;
}

// Renders the next tile into tileOut; the new state. Nothing is done once
// the state is not 0.
int renderNextTile(PrintState& s) {
    s.tileWidth = s.tileHeight = 0;
    if (s.state != 0) return s.state;
    const int n = s.oversampling;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    s.workspaceInfo.originX = -(s.tilePixels * s.column + s.x0);
    s.workspaceInfo.originY = -(s.tilePixels * s.row + s.y0);
    glClearColor(s.clearColour[0], s.clearColour[1], s.clearColour[2], s.clearColour[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const int rendStat = DEProcessMessage(s.document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &s.workspaceInfo);
    if (fails(rendStat >= 0, __LINE__, u"rendStat >= 0")) return s.state = -1;
    glFinish();
    // Never the window's back buffer: the tile lies in the framebuffer
    // object of the off-screen context.
    if (fails(readFramebuffer() != 0, __LINE__, u"framebuffer != 0")) return s.state = -1;
    s.tileWidth = (s.column == s.columns - 1 ? s.width - s.column * s.tilePixels : s.tilePixels) / n;
    s.tileHeight = (s.row == s.rows - 1 ? s.height - s.row * s.tilePixels : s.tilePixels) / n;
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, s.tilePixels - n * s.tileHeight, n * s.tileWidth, n * s.tileHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 s.pixels.data());
    averageTile(s);
    advance(s);
    return s.state;
}

// Renders the next tile into the target bitmap at its place.
int renderTileIntoBitmap(PrintState& s) {
    if (s.bitmap == nullptr) return -1;
    DEBitmapInfo now{};
    if (DEProcessMessage(s.bitmap, DE_ID_GET_BITMAP_INFO, &now) < 0 || now.pixels == nullptr ||
        now.width != s.bitmapInfo.width || now.height != s.bitmapInfo.height)
        return -1;
    const int n = s.oversampling;
    const int x = s.tilePixels * s.column / n;
    const int y = s.tilePixels * s.row / n;
    const int answer = renderNextTile(s);
    if (answer < 0) return answer;
    const int w = std::min(s.tileWidth, now.width - x);
    const int h = std::min(s.tileHeight, now.height - y);
    for (int r = 0; r < h; ++r) {
        const unsigned int* in = &s.tileOut[static_cast<size_t>(r) * s.tileWidth];
        unsigned char* out = now.pixels + 4 * (static_cast<size_t>(y + r) * now.width + x);
        for (int c = 0; c < w; ++c, out += 4) {
            const unsigned int p = in[c];
            out[0] = static_cast<unsigned char>(p >> 16);
            out[1] = static_cast<unsigned char>(p >> 8);
            out[2] = static_cast<unsigned char>(p);
            out[3] = static_cast<unsigned char>(p >> 24);
        }
    }
    return answer;
}

int printToBitmap(PrintState& s, const DEPrintToBitmapInfo& r) {
    if (s.state != 0 || s.column != 0 || s.row != 0 || r.bitmap == nullptr) return -1;
    const int n = s.oversampling;
    DEBitmapInfo wanted{s.width / n, s.height / n,
                        roundedToInt(s.layout.pixelsPerCmX * 100 / n), roundedToInt(s.layout.pixelsPerCmY * 100 / n),
                        nullptr};
    if (DEProcessMessage(r.bitmap, DE_ID_SET_BITMAP_INFO, &wanted) != 1) return -1;
    s.bitmapInfo = DEBitmapInfo{};
    if (DEProcessMessage(r.bitmap, DE_ID_GET_BITMAP_INFO, &s.bitmapInfo) != 1 ||
        s.bitmapInfo.width != wanted.width || s.bitmapInfo.height != wanted.height)
        return -1;
    s.bitmap = r.bitmap;
    int answer = renderTileIntoBitmap(s);
    if (r.incremental) return answer;
    while (answer == 0) answer = renderTileIntoBitmap(s);
    return answer;
}

// Renders the texts of the text views under node (x, y: the position of
// its parent) and of its later siblings. A view that cannot be read is
// skipped with its children.
void printTexts(const PrintState& s, const DEBoxHierarchy* node, int x, int y) {
    for (; node != nullptr; node = node->next) {
        const int nx = x + node->x;
        const int ny = y + node->y;
        if (node->object != nullptr && DEIsA(node->object, DE_ID_TVIEW) > 0) {
            DETViewInfo info{};
            const int status = DEProcessMessage(node->object, DE_ID_GET_TVIEW_INFO, &info);
            fails(status >= 0, __LINE__, u"status >= 0");
            sTKHandle* handle = nullptr;
            if (status <= 0 || info.inText == nullptr ||
                DEProcessMessage(info.inText, DE_ID_GET_TEXT_HANDLE, &handle) != 1 || handle == nullptr)
                continue;
            TKSetFont(s.textDevice, &info.font, s.layout.zoom);
            TKRenderText(handle, s.textDevice, nx, ny, nx, ny, node->width, node->height, false);
        }
        printTexts(s, node->children, nx, ny);
    }
}

int printText(const PrintState* s) {
    if (s == nullptr || s->layout.root == nullptr || s->textDevice == nullptr) return -1;
    // The root is the document's box, never a text view: it is drawn as a
    // parent, without its siblings.
    printTexts(*s, s->layout.root->children, s->layout.root->x, s->layout.root->y);
    return 1;
}

int print_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    PrintState** rep = stateOf(object);
    if (rep == nullptr) return -1;
    PrintState*& s = *rep;
    switch (message) {
        case DE_ID_NOTIFY_CREATION: {
            s = nullptr;
            const auto* init = static_cast<const DEPrintInitInfo*>(argument);
            if (fails(init != nullptr, __LINE__, u"initData != 0")) return -1;
            s = createState(*init);
            if (s == nullptr) return -1;
            return baseProc(object, message, argument);
        }
        case DE_ID_NOTIFY_DESTRUCTION:
            destroyState(s);
            s = nullptr;
            return baseProc(object, message, argument);
        case DE_ID_GET_PRINT_STATE: {
            auto* info = static_cast<DEPrintStateInfo*>(argument);
            if (fails(info != nullptr, __LINE__, u"stateData != 0") || s == nullptr) return -1;
            *info = DEPrintStateInfo{s->columns * s->rows, s->column * s->rows + s->row, s->state};
            return 0;
        }
        case DE_ID_PRINT_NEXT_TILE: {
            if (s == nullptr) return -1;
            auto* next = static_cast<DEPrintNextTileInfo*>(argument);
            if (next == nullptr) return renderTileIntoBitmap(*s);
            next->x = s->column * s->tilePixels / s->oversampling;
            next->y = s->row * s->tilePixels / s->oversampling;
            next->pixels = s->tileOut.data();
            const int answer = renderNextTile(*s);
            next->width = s->tileWidth;
            next->height = s->tileHeight;
            return answer;
        }
        case DE_ID_PRINT_TEXT:
            return printText(s);
        case DE_ID_PRINT_TO_BITMAP: {
            const auto* r = static_cast<const DEPrintToBitmapInfo*>(argument);
            if (fails(r != nullptr, __LINE__, u"bitmapData != 0") || s == nullptr) return -1;
            return printToBitmap(*s, *r);
        }
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

bool register_print() {
    return registerInterfaceClass(DE_ID_PRINT, DE_ID_OBJECT, sizeof(void*), &print_proc, &baseProc, u"print.cpp",
                                  __LINE__);
}

}  // namespace de

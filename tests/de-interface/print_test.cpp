// Printing by tiles: the tile grid and its order, the averaging of n x n
// rendered pixels, flipped and unflipped rows, pictures put together from
// tiles against one large render, printing into a bitmap, the text walk,
// and the failures (no framebuffer, a failing pass, bad creation data).
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <ovxbase/DEBitmaps.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxbase/DETextKit.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DEViews.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "BaseObjects.h"
#include "GLContext.h"
#include "WorkspaceFixture.h"

namespace print_test {

namespace {

using ovxtest::GLTestContext;

// What the pattern views saw and answer.
struct PrintLog {
    std::vector<int> flags;         // of every glrender_view
    std::map<sDEObject*, int> answers;  // glrender_view answers, 0 by default
};

PrintLog& printLog() {
    static PrintLog log;
    return log;
}

int patternViewClass() {
    return DEGetStringIndex(u"print_test_pattern_view", 1);
}

// A view drawing three flat rectangles in its own units, their edges away
// from pixel centres at the resolutions used here.
int patternViewProc(sDEObject* object, int message, void* argument) {
    DEMessageProc base = DEGetClassMessageProc(DE_ID_VIEW);
    if (object == nullptr || message != DE_ID_GLRENDER_VIEW) return base(object, message, argument);
    const auto* rv = static_cast<const DEGlrenderViewInfo*>(argument);
    printLog().flags.push_back(rv->flags);
    glDisable(GL_DEPTH_TEST);
    glColor3ub(255, 0, 0);
    glRectd(-7.13, -2.37, -1.21, 2.29);
    glColor3ub(0, 160, 0);
    glRectd(0.37, -2.61, 6.83, 0.77);
    glColor3ub(0, 0, 255);
    glRectd(-3.07, 1.13, 5.41, 2.87);
    auto found = printLog().answers.find(object);
    return found != printLog().answers.end() ? found->second : 0;
}

// A text kit that records where texts are rendered.
struct TextRender {
    int x, y, clipX, clipY, clipWidth, clipHeight;
    bool operator==(const TextRender& o) const {
        return x == o.x && y == o.y && clipX == o.clipX && clipY == o.clipY && clipWidth == o.clipWidth &&
               clipHeight == o.clipHeight;
    }
};
std::vector<TextRender>& textRenders() {
    static std::vector<TextRender> renders;
    return renders;
}
std::vector<double>& fontScales() {
    static std::vector<double> scales;
    return scales;
}

int recordingTextKit(sDEObject* object, int message, void* argument) {
    if (object != nullptr) return -1;
    if (message == DE_ID_TK_SET_FONT) {
        fontScales().push_back(static_cast<DETkSetFontInfo*>(argument)->scale);
        return 1;
    }
    if (message == DE_ID_TK_RENDER_TEXT) {
        const auto* r = static_cast<DETkRenderTextInfo*>(argument);
        textRenders().push_back({r->x, r->y, r->clipX, r->clipY, r->clipWidth, r->clipHeight});
        return 1;
    }
    return -1;
}

// Text views and their texts: a view answers get_tview_info as given.
std::map<sDEObject*, sDEObject*>& viewTexts() {
    static std::map<sDEObject*, sDEObject*> texts;
    return texts;
}
std::map<sDEObject*, int>& tviewAnswers() {
    static std::map<sDEObject*, int> answers;
    return answers;
}
int printTextViewClass() {
    return DEGetStringIndex(u"print_test_text_view", 1);
}
int printTextClass() {
    return DEGetStringIndex(u"print_test_text", 1);
}
int textViewProc(sDEObject* object, int message, void* argument) {
    DEMessageProc base = DEGetClassMessageProc(DE_ID_TVIEW);
    if (object == nullptr || message != DE_ID_GET_TVIEW_INFO) return base(object, message, argument);
    auto* info = static_cast<DETViewInfo*>(argument);
    info->inText = viewTexts()[object];
    info->font = DEFontInfo{nullptr, 10, 0};
    auto found = tviewAnswers().find(object);
    return found != tviewAnswers().end() ? found->second : 1;
}
int textProc(sDEObject* object, int message, void* argument) {
    if (object != nullptr && message == DE_ID_GET_TEXT_HANDLE) {
        *static_cast<sTKHandle**>(argument) = reinterpret_cast<sTKHandle*>(0x10);
        return 1;
    }
    return object_proc(object, message, argument);
}

// A finished print as one picture of 0xAARRGGBB pixels, row by row in the
// order the tiles give them.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned> pixels;
    unsigned at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class PrintTiles : public iftest::Workspace {
protected:
    void SetUp() override {
        iftest::Workspace::SetUp();
        printLog() = PrintLog{};
        textRenders().clear();
        fontScales().clear();
        tviewAnswers().clear();
        viewTexts().clear();
        ASSERT_GT(DERegisterClass(patternViewClass(), DE_ID_VIEW, 0, &patternViewProc), 0);
        ASSERT_TRUE(context.makeCurrent());
        ASSERT_TRUE(context.makeFramebuffer(1024, 1024));
        sheet = page(20, 10);
        patterned = patternView(sheet, 2, 2, 16, 6);
    }
    void TearDown() override {
        for (sDEObject* p : prints) DEDestroyObject(p);
        iftest::Workspace::TearDown();
    }

    sDEObject* patternView(sDEObject* onPage, double x, double y, double w, double h) {
        sDEObject* v = DECreateObject(patternViewClass(), document, nullptr);
        DEViewValuesInfo values{w, h, x, y, false};
        DEProcessMessage(v, DE_ID_SET_VIEW_VALUES, &values);
        addView(onPage, v);
        return v;
    }
    static void addView(sDEObject* onPage, sDEObject* v) {
        std::vector<sDEObject*> views;
        for (int i = 0; i < DEGetAttributeSize(onPage, DE_ID_VIEWS); ++i)
            views.push_back(DEGetAttributeElement(onPage, DE_ID_VIEWS, i));
        views.push_back(v);
        DESetAttribute(onPage, DE_ID_VIEWS, static_cast<int>(views.size()), views.data());
    }

    // A request for the page alone at ppcm pixels per centimetre.
    DEDocumentWorkspaceLayoutInfo pageRequest(double ppcm, sDEObject* alone = nullptr) {
        DEDocumentWorkspaceLayoutInfo r{};
        r.flags = DE_LAYOUT_SINGLE;
        r.pixelsPerCmX = r.pixelsPerCmY = ppcm;
        r.zoom = 1.0;
        r.page = alone != nullptr ? alone : sheet;
        return r;
    }
    sDEObject* print(DEDocumentWorkspaceLayoutInfo request, int tileSize, int n, bool flip = true, int x = 0,
                     int y = 0, int width = 0, int height = 0, sTKRenderDevice* text = nullptr) {
        DEPrintInitInfo init{document, &request, tileSize, n, flip, {10, 20, 30, 255}, x, y, width, height, text};
        sDEObject* p = DECreateObject(DE_ID_PRINT, document, &init);
        if (p != nullptr) prints.push_back(p);
        return p;
    }
    static DEPrintStateInfo state(sDEObject* p) {
        DEPrintStateInfo s{0, 0, -7};
        EXPECT_EQ(DEProcessMessage(p, DE_ID_GET_PRINT_STATE, &s), 0);
        return s;
    }
    // Every tile's place and size.
    static std::vector<DEPrintNextTileInfo> allTiles(sDEObject* p) {
        std::vector<DEPrintNextTileInfo> tiles;
        for (int answer = 0; answer == 0;) {
            DEPrintNextTileInfo tile{};
            answer = DEProcessMessage(p, DE_ID_PRINT_NEXT_TILE, &tile);
            if (answer >= 0) tiles.push_back(tile);
        }
        return tiles;
    }
    // The picture of a print, each tile copied at its place; rows of
    // unflipped tiles are turned the right way up.
    static Picture render(sDEObject* p, bool flip = true) {
        std::vector<std::pair<DEPrintNextTileInfo, std::vector<unsigned>>> tiles;
        int answer = 0;
        Picture picture;
        while (answer == 0) {
            DEPrintNextTileInfo tile{};
            answer = DEProcessMessage(p, DE_ID_PRINT_NEXT_TILE, &tile);
            if (answer < 0) return Picture{};
            tiles.emplace_back(tile, std::vector<unsigned>(tile.pixels, tile.pixels + tile.width * tile.height));
            picture.width = std::max(picture.width, tile.x + tile.width);
            picture.height = std::max(picture.height, tile.y + tile.height);
        }
        picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
        for (const auto& [tile, pixels] : tiles)
            for (int r = 0; r < tile.height; ++r)
                for (int c = 0; c < tile.width; ++c) {
                    const int from = flip ? r : tile.height - 1 - r;
                    picture.pixels[static_cast<size_t>(tile.y + r) * picture.width + tile.x + c] =
                        pixels[static_cast<size_t>(from) * tile.width + c];
                }
        return picture;
    }

    GLTestContext context;
    sDEObject* sheet = nullptr;
    sDEObject* patterned = nullptr;
    std::vector<sDEObject*> prints;
};

TEST_F(PrintTiles, TileGridSizesAndOrder) {
    struct Case {
        int tileSize, n, width, height;
        int tilePixels;              // expected tile side, output pixels
        int columns, rows;           // expected grid
        int lastWidth, lastHeight;  // output size of the last column and row
    };
    // The page is 200 x 100 output pixels at 10 pixels a centimetre.
    const Case cases[] = {
        {1000, 3, 0, 0, 333, 1, 1, 200, 100},  // 999 rendered pixels, 333 output
        {512, 2, 700, 0, 256, 1, 1, 200, 100},  // clamped to the page's 200
        {64, 2, 0, 0, 32, 7, 4, 8, 4},          // 400 x 200 rendered, tiles of 64
        {100, 1, 150, 70, 100, 2, 1, 50, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tile " << c.tileSize << " n " << c.n);
        sDEObject* p = print(pageRequest(10), c.tileSize, c.n, true, 0, 0, c.width, c.height);
        ASSERT_NE(p, nullptr);
        const DEPrintStateInfo s = state(p);
        EXPECT_EQ(s.tileCount, c.columns * c.rows);
        EXPECT_EQ(s.currentTile, 0);
        EXPECT_EQ(s.state, 0);
        const std::vector<DEPrintNextTileInfo> tiles = allTiles(p);
        ASSERT_EQ(static_cast<int>(tiles.size()), c.columns * c.rows);
        // Column by column, each from top to bottom.
        for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
            const int column = i / c.rows, row = i % c.rows;
            EXPECT_EQ(tiles[i].x, column * c.tilePixels);
            EXPECT_EQ(tiles[i].y, row * c.tilePixels);
            EXPECT_EQ(tiles[i].width, column == c.columns - 1 ? c.lastWidth : c.tilePixels);
            EXPECT_EQ(tiles[i].height, row == c.rows - 1 ? c.lastHeight : c.tilePixels);
        }
        EXPECT_EQ(state(p).state, 1);
        EXPECT_EQ(state(p).currentTile, c.columns * c.rows);
    }
}

TEST_F(PrintTiles, PrintedWidthAndOversamplingGiveTheColumns) {
    // 700 output pixels wide with n = 2 on tiles of 512: three columns, the
    // last one (1400 - 1024) / 2 = 188 pixels wide.
    sDEObject* wide = page(70, 5);
    sDEObject* p = print(pageRequest(10, wide), 512, 2);
    ASSERT_NE(p, nullptr);
    const std::vector<DEPrintNextTileInfo> tiles = allTiles(p);
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[2].x, 512);
    EXPECT_EQ(tiles[2].width, 188);
    // An A4 page at 150 dots per inch with n = 2 on 1024 pixels: 1240 x
    // 1754 output pixels in 3 x 4 tiles.
    sDEObject* a4 = page(21, 29.7);
    sDEObject* job = print(pageRequest(150 / 2.54, a4), 1024, 2);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(state(job).tileCount, 12);
}

TEST_F(PrintTiles, OversampledPixelsAreTheAverageOfARenderAtTheHigherResolution) {
    // n = 2 at 10.3 pixels a centimetre against n = 1 at 20.6, averaged here.
    Picture fine = render(print(pageRequest(20.6), 1024, 1));
    Picture coarse = render(print(pageRequest(10.3), 1024, 2));
    ASSERT_EQ(fine.width, 412);
    ASSERT_EQ(coarse.width, fine.width / 2);
    ASSERT_EQ(coarse.height, fine.height / 2);
    int mixed = 0;
    for (int y = 0; y < coarse.height; ++y)
        for (int x = 0; x < coarse.width; ++x) {
            unsigned expected = 0;
            for (int shift : {24, 16, 8, 0}) {
                unsigned sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += fine.at(2 * x + dx, 2 * y + dy) >> shift & 0xFF;
                expected |= (sum / 4) << shift;
            }
            ASSERT_EQ(coarse.at(x, y), expected) << x << ", " << y;
            if (fine.at(2 * x, 2 * y) != fine.at(2 * x + 1, 2 * y + 1)) ++mixed;
        }
    EXPECT_GT(mixed, 10);  // edges fall inside blocks: the average is seen
}

TEST_F(PrintTiles, TiledPictureEqualsOneLargeRender) {
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        const Picture whole = render(print(pageRequest(10.3), 1024, n));
        const Picture tiled = render(print(pageRequest(10.3), 66, n));
        ASSERT_GT(whole.width, 0);
        EXPECT_EQ(whole.width, tiled.width);
        EXPECT_EQ(whole.height, tiled.height);
        EXPECT_TRUE(whole.pixels == tiled.pixels);
    }
    // The picture itself: the clear colour never shows on the page; white
    // paper, and the view's red rectangle where it was drawn.
    const Picture p = render(print(pageRequest(10), 1024, 1));
    EXPECT_EQ(p.at(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(p.at(20 + 80 - 50, 20 + 30), 0xFFFF0000u);  // view centre (100, 50) less 5 cm, same row
}

TEST_F(PrintTiles, RowsComeTopFirstOnlyWhenFlipped) {
    // A view showing red at its top, nothing at its bottom: with n = 1 the
    // pixels are the rendered ones repacked as 0xAARRGGBB.
    const Picture flipped = render(print(pageRequest(10), 1024, 1, true), true);
    const Picture unflipped = render(print(pageRequest(10), 1024, 1, false), true);
    ASSERT_EQ(flipped.height, 100);
    // Row 50 - 20 = 30 (2.29 cm above the view's centre is red at x = 50).
    const int redRow = 40, whiteRow = 95;
    EXPECT_EQ(flipped.at(50, redRow), 0xFFFF0000u);
    EXPECT_EQ(flipped.at(50, whiteRow), 0xFFFFFFFFu);
    // Unflipped, the same rows come from the bottom of the tile.
    EXPECT_EQ(unflipped.at(50, flipped.height - 1 - redRow), 0xFFFF0000u);
    EXPECT_EQ(unflipped.at(50, flipped.height - 1 - whiteRow), 0xFFFFFFFFu);
}

TEST_F(PrintTiles, PrintsIntoABitmapAtItsResolution) {
    const Picture reference = render(print(pageRequest(300 / 2.54), 1024, 2));
    for (bool incremental : {false, true}) {
        SCOPED_TRACE(incremental);
        sDEObject* p = print(pageRequest(300 / 2.54), 256, 2);
        sDEObject* bitmap = DECreateObject(DE_ID_BITMAP, nullptr, nullptr);
        DEPrintToBitmapInfo request{bitmap, incremental};
        int answer = DEProcessMessage(p, DE_ID_PRINT_TO_BITMAP, &request);
        if (incremental) {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(state(p).currentTile, 1);
            while (answer == 0) answer = DEProcessMessage(p, DE_ID_PRINT_NEXT_TILE, nullptr);
        }
        EXPECT_EQ(answer, 1);
        DEBitmapInfo info{};
        ASSERT_EQ(DEProcessMessage(bitmap, DE_ID_GET_BITMAP_INFO, &info), 1);
        ASSERT_EQ(info.width, reference.width);
        ASSERT_EQ(info.height, reference.height);
        EXPECT_EQ(info.xPixelsPerMetre, 11811);
        EXPECT_EQ(info.yPixelsPerMetre, 11811);
        int differences = 0;
        for (int i = 0; i < info.width * info.height; ++i) {
            const unsigned char* b = info.pixels + 4 * i;
            const unsigned r = reference.pixels[i];
            if (b[0] != (r >> 16 & 0xFF) || b[1] != (r >> 8 & 0xFF) || b[2] != (r & 0xFF) || b[3] != r >> 24)
                ++differences;
        }
        EXPECT_EQ(differences, 0);
        // Only before the first tile.
        EXPECT_EQ(DEProcessMessage(p, DE_ID_PRINT_TO_BITMAP, &request), -1);
        DEDestroyObject(bitmap);
    }
}

TEST_F(PrintTiles, ABitmapThatRefusesTheSizeStopsBeforeAnyTile) {
    sDEObject* p = print(pageRequest(10), 64, 1);
    sDEObject* notABitmap = DECreateObject(DE_ID_OBJECT, nullptr, nullptr);
    DEPrintToBitmapInfo request{notABitmap, false};
    EXPECT_EQ(DEProcessMessage(p, DE_ID_PRINT_TO_BITMAP, &request), -1);
    DEPrintToBitmapInfo none{nullptr, false};
    EXPECT_EQ(DEProcessMessage(p, DE_ID_PRINT_TO_BITMAP, &none), -1);
    EXPECT_EQ(DEProcessMessage(p, DE_ID_PRINT_TO_BITMAP, nullptr), -1);
    EXPECT_EQ(state(p).currentTile, 0);
    EXPECT_TRUE(printLog().flags.empty());
    // Without a target bitmap, a tile cannot go into one.
    EXPECT_EQ(DEProcessMessage(p, DE_ID_PRINT_NEXT_TILE, nullptr), -1);
    DEDestroyObject(notABitmap);
}

TEST_F(PrintTiles, RegionsAreClampedAndAnEmptyOneFinishesAtOnce) {
    // From (150, 80) to the edge: 50 x 20 output pixels.
    std::vector<DEPrintNextTileInfo> tiles = allTiles(print(pageRequest(10), 1024, 1, true, 150, 80));
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].width, 50);
    EXPECT_EQ(tiles[0].height, 20);
    // Negative origins start at the edge; sizes beyond it stop there.
    tiles = allTiles(print(pageRequest(10), 1024, 1, true, -40, -3, 5000, 5000));
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].width, 200);
    EXPECT_EQ(tiles[0].height, 100);
    // Nothing left to print: finished with no tile; no bitmap is made.
    for (auto [x, width] : {std::pair{250, 0}, std::pair{0, -5}}) {
        sDEObject* p = print(pageRequest(10), 1024, 1, true, x, 0, width, 0);
        ASSERT_NE(p, nullptr);
        const DEPrintStateInfo s = state(p);
        EXPECT_EQ(s.state, 1);
        EXPECT_EQ(s.tileCount, 0);
        DEPrintNextTileInfo tile{};
        EXPECT_EQ(DEProcessMessage(p, DE_ID_PRINT_NEXT_TILE, &tile), 1);
        EXPECT_EQ(tile.width, 0);
        sDEObject* bitmap = DECreateObject(DE_ID_BITMAP, nullptr, nullptr);
        DEPrintToBitmapInfo request{bitmap, false};
        EXPECT_EQ(DEProcessMessage(p, DE_ID_PRINT_TO_BITMAP, &request), -1);
        DEDestroyObject(bitmap);
    }
}

TEST_F(PrintTiles, FailuresAreFinal) {
    // No framebuffer object bound: the tile cannot be read.
    {
        GLTestContext bare;
        ASSERT_TRUE(bare.makeCurrent());
        sDEObject* p = print(pageRequest(10), 64, 1);
        DEPrintNextTileInfo tile{};
        EXPECT_EQ(DEProcessMessage(p, DE_ID_PRINT_NEXT_TILE, &tile), -1);
        EXPECT_EQ(state(p).state, -1);
        EXPECT_EQ(DEProcessMessage(p, DE_ID_PRINT_NEXT_TILE, &tile), -1);
        ASSERT_TRUE(context.makeCurrent());
    }
    // A failing workspace pass.
    printLog().answers[patterned] = -1;
    printLog().flags.clear();
    sDEObject* p = print(pageRequest(10), 64, 1);
    DEPrintNextTileInfo tile{};
    EXPECT_EQ(DEProcessMessage(p, DE_ID_PRINT_NEXT_TILE, &tile), -1);
    printLog().answers.clear();
    EXPECT_EQ(DEProcessMessage(p, DE_ID_PRINT_NEXT_TILE, &tile), -1);
    EXPECT_EQ(state(p).state, -1);
    EXPECT_EQ(printLog().flags.size(), 1u);
    // Creation data that cannot make a print: the object has no print state
    // and every print message answers -1.
    DEDocumentWorkspaceLayoutInfo request = pageRequest(10);
    DEPrintInitInfo zeroN{document, &request, 64, 0, true, {}, 0, 0, 0, 0, nullptr};
    DEPrintInitInfo smallTile{document, &request, 2, 3, true, {}, 0, 0, 0, 0, nullptr};
    DEPrintInitInfo noLayout{document, nullptr, 64, 1, true, {}, 0, 0, 0, 0, nullptr};
    for (DEPrintInitInfo* init : {&zeroN, &smallTile, &noLayout, static_cast<DEPrintInitInfo*>(nullptr)}) {
        sDEObject* bad = DECreateObject(DE_ID_PRINT, document, init);
        ASSERT_NE(bad, nullptr);
        DEPrintStateInfo s{};
        EXPECT_EQ(DEProcessMessage(bad, DE_ID_GET_PRINT_STATE, &s), -1);
        EXPECT_EQ(DEProcessMessage(bad, DE_ID_PRINT_NEXT_TILE, &tile), -1);
        EXPECT_EQ(DEProcessMessage(bad, DE_ID_PRINT_NEXT_TILE, nullptr), -1);
        EXPECT_EQ(DEProcessMessage(bad, DE_ID_PRINT_TEXT, nullptr), -1);
        DEPrintToBitmapInfo toBitmap{nullptr, false};
        EXPECT_EQ(DEProcessMessage(bad, DE_ID_PRINT_TO_BITMAP, &toBitmap), -1);
        DEDestroyObject(bad);
    }
}

TEST_F(PrintTiles, CreationClearsTheSelectionAndPassesThePrintFlags) {
    ovxtest::setDefined(patterned);
    DESetObjectStateBits(patterned, DE_STATE_SELECTED, DE_STATE_SELECTED);
    DEDocumentSetInfo selected{1, 1, &patterned, nullptr};
    DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &selected);
    DEDocumentSetInfo size{1, 0, nullptr, nullptr};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET_SIZE, &size), 1);
    allTiles(print(pageRequest(10), 1024, 1));
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET_SIZE, &size), 0);
    // The page: no grid, white paper, no frames or highlight; a view alone
    // is framed only when not serialized; texts left out with a text device.
    DEDocumentWorkspaceLayoutInfo alone = pageRequest(10);
    alone.page = nullptr;
    alone.view = patterned;
    allTiles(print(alone, 1024, 1));
    allTiles(print(pageRequest(10), 1024, 1, true, 0, 0, 0, 0, reinterpret_cast<sTKRenderDevice*>(0x20)));
    EXPECT_EQ(printLog().flags, (std::vector<int>{0xF5, 0xF7, 0xFD}));
}

TEST_F(PrintTiles, TextsAreRenderedWhereTheirViewsLie) {
    ASSERT_GT(DERegisterClass(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT, 0, &recordingTextKit), 0);
    ASSERT_GT(DERegisterClass(printTextViewClass(), DE_ID_TVIEW, 0, &textViewProc), 0);
    ASSERT_GT(DERegisterClass(printTextClass(), DE_ID_OBJECT, 0, &textProc), 0);
    // Three text views after the pattern view; the second cannot be read.
    sDEObject* texts[3];
    const double places[3][2] = {{1, 1}, {5, 6}, {12, 7}};
    for (int i = 0; i < 3; ++i) {
        texts[i] = DECreateObject(printTextViewClass(), document, nullptr);
        DEViewValuesInfo values{3, 2, places[i][0], places[i][1], false};
        DEProcessMessage(texts[i], DE_ID_SET_VIEW_VALUES, &values);
        viewTexts()[texts[i]] = DECreateObject(printTextClass(), document, nullptr);
        addView(sheet, texts[i]);
    }
    tviewAnswers()[texts[1]] = 0;
    DEDocumentWorkspaceLayoutInfo request = pageRequest(10);
    request.zoom = 1.5;
    sDEObject* p = print(request, 512, 1, true, 0, 0, 0, 0, reinterpret_cast<sTKRenderDevice*>(0x20));
    EXPECT_EQ(DEProcessMessage(p, DE_ID_PRINT_TEXT, nullptr), 1);
    // At the layout's pixels, the bad view skipped alone, the font at the zoom.
    EXPECT_EQ(textRenders(), (std::vector<TextRender>{{15, 15, 15, 15, 45, 30}, {180, 105, 180, 105, 45, 30}}));
    EXPECT_EQ(fontScales(), (std::vector<double>{1.5, 1.5}));
    // Without a text device there is nothing to render into.
    EXPECT_EQ(DEProcessMessage(print(request, 512, 1), DE_ID_PRINT_TEXT, nullptr), -1);
}

}  // namespace

}  // namespace print_test

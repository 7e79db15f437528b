// The text view pass with a view that answers a hand-filled get_tview_info
// and a text kit whose text is a red block of the laid-out width: the block
// copied at the view's top-left corner, only its visible part when the view
// is scrolled, the background alone for texts-only drawing, and the object
// under the pointer from the text's anchors.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <vector>

#include "GLContext.h"
#include "InterfaceFixture.h"
#include "RenderPasses.h"

namespace rendertview_test {

namespace {

// A text kit drawing every text as a red block, textHeight pixels tall and
// as wide as the layout width, at the position it is rendered at.
struct BlockKit {
    struct Device {
        int width;
        int height;
        unsigned char background[4];
        std::vector<unsigned char> pixels;  // bottom row first
    };
    int textHeight = 30;
    int renders = 0;
    int renderX = 0, renderY = 0, renderWidth = 0;
    int liveDevices = 0;
    int pickAnswer = 1;
    int pickIndex = 0;
    int pickX = 0, pickY = 0;
};
BlockKit* kit = nullptr;

int blockTextInterface(sDEObject* object, int message, void* argument) {
    if (object != nullptr || kit == nullptr) return -1;
    switch (message) {
        case DE_ID_TK_CREATE_BITMAP_DEVICE: {
            auto* info = static_cast<DETkCreateBitmapDeviceInfo*>(argument);
            auto* device = new BlockKit::Device{info->width, info->height, {255, 255, 255, 255}, {}};
            if (info->background != nullptr)
                for (int i = 0; i < 4; ++i) device->background[i] = info->background[i];
            device->pixels.resize(4 * info->width * info->height);
            for (int i = 0; i < info->width * info->height; ++i)
                for (int c = 0; c < 4; ++c) device->pixels[4 * i + c] = device->background[c];
            info->device = reinterpret_cast<sTKRenderDevice*>(device);
            ++kit->liveDevices;
            return 1;
        }
        case DE_ID_TK_DESTROY_DEVICE:
            delete reinterpret_cast<BlockKit::Device*>(argument);
            --kit->liveDevices;
            return 1;
        case DE_ID_TK_SET_FONT:
            return 1;
        case DE_ID_TK_GET_TEXT_BOUNDING_RECT: {
            auto* info = static_cast<DETkGetTextBoundingRectInfo*>(argument);
            *info->height = kit->textHeight;
            return 1;
        }
        case DE_ID_TK_RENDER_TEXT: {
            auto* info = static_cast<DETkRenderTextInfo*>(argument);
            auto* device = reinterpret_cast<BlockKit::Device*>(info->device);
            ++kit->renders;
            kit->renderX = info->x;
            kit->renderY = info->y;
            kit->renderWidth = info->clipWidth;
            for (int row = info->y; row < info->y + kit->textHeight; ++row)
                for (int column = info->x; column < info->x + info->clipWidth; ++column) {
                    if (row < 0 || row >= device->height || column < 0 || column >= device->width) continue;
                    unsigned char* p = &device->pixels[4 * ((device->height - 1 - row) * device->width + column)];
                    p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
                }
            return 1;
        }
        case DE_ID_TK_GET_BITMAP: {
            auto* info = static_cast<DETkGetBitmapInfo*>(argument);
            auto* device = reinterpret_cast<BlockKit::Device*>(info->device);
            *info->width = device->width;
            *info->height = device->height;
            *info->pixels = device->pixels.data();
            return 1;
        }
        case DE_ID_TK_PICK_TEXT_ELEMENT: {
            auto* info = static_cast<DETkPickTextElementInfo*>(argument);
            kit->pickX = info->x;
            kit->pickY = info->y;
            *info->index = kit->pickIndex;
            return kit->pickAnswer;
        }
        default:
            return -1;
    }
}

// What the stand-ins of the text view and its text answer.
struct Answers {
    DETViewInfo info{};
    int infoAnswer = 1;
    int handleAnswer = 1;
};
Answers* answers = nullptr;

int textViewClass() {
    return DEGetStringIndex(u"test_text_view", 1);
}
int textClass() {
    return DEGetStringIndex(u"test_rich_text", 1);
}

int textViewProc(sDEObject* object, int message, void* argument) {
    if (object != nullptr && message == DE_ID_GET_TVIEW_INFO && answers != nullptr) {
        *static_cast<DETViewInfo*>(argument) = answers->info;
        return answers->infoAnswer;
    }
    return object_proc(object, message, argument);
}

int textProc(sDEObject* object, int message, void* argument) {
    if (object != nullptr && message == DE_ID_QUERY_ACCEPT_ATTRIBUTE) return 1;
    if (object != nullptr && message == DE_ID_GET_TEXT_HANDLE && answers != nullptr) {
        *static_cast<sTKHandle**>(argument) = reinterpret_cast<sTKHandle*>(0x10);
        return answers->handleAnswer;
    }
    return object_proc(object, message, argument);
}

class TextViewPass : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        ASSERT_EQ(DERegisterClass(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT, 0, &blockTextInterface), 1);
        ASSERT_GT(DERegisterClass(textViewClass(), DE_ID_OBJECT, 0, &textViewProc), 0);
        ASSERT_GT(DERegisterClass(textClass(), DE_ID_OBJECT, 0, &textProc), 0);
        kit = &blocks;
        answers = &stated;
        ASSERT_TRUE(context.makeCurrent());
        ASSERT_TRUE(context.makeFramebuffer(kWidth, kHeight));
        document = makeDocument();
        view = DECreateObject(textViewClass(), document, nullptr);
        text = DECreateObject(textClass(), document, nullptr);
        ASSERT_TRUE(view != nullptr && text != nullptr);
        stated.info.view.values = DEViewValuesInfo{kViewWidth, kViewHeight, 0, 0, true};
        const unsigned char blue[4] = {0, 0, 255, 255};
        std::copy(blue, blue + 4, stated.info.view.attrValues.background_color);
        stated.info.inText = text;
        stated.info.font = DEFontInfo{nullptr, 12, 0};
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        EXPECT_EQ(blocks.liveDevices, 0);
        kit = nullptr;
        answers = nullptr;
        iftest::InterfaceTest::TearDown();
    }

    // The walk's mapping of the view onto the whole framebuffer, its top-left
    // corner moved by (dx, dy) pixels (scrolled up and left when negative).
    void mapView(int dx = 0, int dy = 0) {
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glTranslated(2.0 * dx / kWidth, -2.0 * dy / kHeight, 0);
        glScaled(2.0 / kViewWidth, 2.0 / kViewHeight, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // A pick pass's mapping: a 4 x 4 pick region centred on the pointer at
    // (x, y) pixels from the view's top-left corner fills the viewport.
    void mapPick(int x, int y) {
        glViewport(0, 0, 4, 4);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double a = 0.5 * kWidth / kViewWidth;
        const double b = 0.5 * kHeight / kViewHeight;
        glTranslated(-0.5 * x + a * kViewWidth / 2, 0.5 * y - b * kViewHeight / 2, 0);
        glScaled(a, b, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    bool render(int flags = 0, DEPickList* picks = nullptr) {
        DEGlrenderViewInfo rv{nullptr, 1.0, picks, flags};
        return de::renderTView(view, &rv);
    }

    // Pixel (x, y) from the framebuffer's top-left corner: 'r' red, 'b'
    // blue, 'w' white, '?' anything else.
    char at(int x, int y) {
        const std::vector<unsigned char> p = context.pixel(x, kHeight - 1 - y);
        if (p[0] == 255 && p[1] == 0 && p[2] == 0) return 'r';
        if (p[0] == 0 && p[1] == 0 && p[2] == 255) return 'b';
        if (p[0] == 255 && p[1] == 255 && p[2] == 255) return 'w';
        return '?';
    }

    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;
    static constexpr double kViewWidth = 20;  // 10 pixels a unit
    static constexpr double kViewHeight = 10;
    BlockKit blocks;
    Answers stated;
    ovxtest::GLTestContext context;
    sDEObject* document = nullptr;
    sDEObject* view = nullptr;
    sDEObject* text = nullptr;
};

TEST_F(TextViewPass, TheTextIsCopiedAtTheViewsTopLeftCorner) {
    mapView();
    ASSERT_TRUE(render());
    EXPECT_EQ(blocks.renders, 1);
    EXPECT_EQ(blocks.renderX, 0);
    EXPECT_EQ(blocks.renderY, 0);
    EXPECT_EQ(blocks.renderWidth, 200);  // the view's width in pixels
    // 30 rows of text, then the background down to the bottom.
    for (int x : {0, 100, 199}) {
        EXPECT_EQ(at(x, 0), 'r') << x;
        EXPECT_EQ(at(x, 29), 'r') << x;
        EXPECT_EQ(at(x, 30), 'b') << x;
        EXPECT_EQ(at(x, 99), 'b') << x;
    }
}

TEST_F(TextViewPass, AScrolledViewShowsTheVisiblePartInPlace) {
    // The view's top-left corner lies 50 pixels left of and 10 above the
    // visible area: the text keeps its place, its first 10 rows are cut.
    mapView(-50, -10);
    ASSERT_TRUE(render());
    EXPECT_EQ(blocks.renderX, -50);
    EXPECT_EQ(blocks.renderY, -10);
    EXPECT_EQ(at(0, 0), 'r');
    EXPECT_EQ(at(149, 19), 'r');
    EXPECT_EQ(at(150, 0), 'b');  // past the view's right edge
    EXPECT_EQ(at(0, 20), 'b');

    // Scrolled entirely out of the area: cleared, no text.
    blocks.renders = 0;
    mapView(-300, 0);
    ASSERT_TRUE(render());
    EXPECT_EQ(blocks.renders, 0);
    EXPECT_EQ(at(0, 0), 'b');
}

TEST_F(TextViewPass, ATallTextIsCutAtTheViewsBottom) {
    blocks.textHeight = 400;
    mapView();
    ASSERT_TRUE(render());
    EXPECT_EQ(at(0, 0), 'r');
    EXPECT_EQ(at(199, 99), 'r');
}

TEST_F(TextViewPass, TextsOnlyDrawingLeavesTheBackground) {
    mapView();
    ASSERT_TRUE(render(DE_RENDER_TEXTS_ONLY));
    EXPECT_EQ(blocks.renders, 0);
    EXPECT_EQ(at(0, 0), 'b');
    EXPECT_EQ(at(199, 99), 'b');
}

TEST_F(TextViewPass, AViewWithoutItsTextFails) {
    mapView();
    stated.infoAnswer = 0;  // no text
    EXPECT_FALSE(render());
    stated.infoAnswer = 1;
    stated.handleAnswer = 0;  // a text without a handle
    EXPECT_FALSE(render());
    stated.handleAnswer = 1;
    stated.info.inText = nullptr;
    EXPECT_FALSE(render());
    EXPECT_EQ(blocks.renders, 0);
    EXPECT_EQ(at(0, 0), 'w');  // nothing drawn, not even cleared
}

TEST_F(TextViewPass, APickNamesTheAnchoredObjectUnderThePointer) {
    sDEObject* anchored[2] = {DECreateObject(DE_ID_OBJECT, document, nullptr),
                              DECreateObject(DE_ID_OBJECT, document, nullptr)};
    ASSERT_EQ(DESetAttribute(text, DE_ID_IN_OBJECTS, 2, anchored), 1);
    sDEObject* member = DECreateObject(DE_ID_OBJECT, document, nullptr);
    ASSERT_EQ(DEAssignSpecificID(member, 7), 1);

    struct Case {
        int answer;
        int index;
        sDEObject* expected;  // null: no entry
    };
    const Case cases[] = {
        {1, 1, anchored[1]},  // an anchor's index among the text's objects
        {1, 7, member},       // past them: the member of that id
        {1, 5, nullptr},      // neither
        {0, 0, nullptr},      // nothing under the pointer
    };
    for (const Case& c : cases) {
        blocks.pickAnswer = c.answer;
        blocks.pickIndex = c.index;
        std::vector<DEPickInfo> items(2);
        items[0].kind = -1;
        DEPickList picks{};
        picks.count = 9;
        picks.capacity = 2;
        picks.items = items.data();
        mapPick(70, 30);
        ASSERT_TRUE(render(0, &picks)) << c.index;
        EXPECT_EQ(blocks.pickX, 70);
        EXPECT_EQ(blocks.pickY, 30);
        if (c.expected == nullptr) {
            EXPECT_EQ(picks.count, 0) << c.index;
            continue;
        }
        ASSERT_EQ(picks.count, 1) << c.index;
        EXPECT_EQ(items[0].kind, 28);
        EXPECT_EQ(items[0].depth, 0);
        EXPECT_EQ(items[0].object, c.expected) << c.index;
        EXPECT_EQ(items[0].object2, nullptr);
    }
    EXPECT_EQ(blocks.renders, 0);

    // A list without room for an entry stays empty.
    blocks.pickAnswer = 1;
    blocks.pickIndex = 0;
    DEPickList full{};
    ASSERT_TRUE(render(0, &full));
    EXPECT_EQ(full.count, 0);
}

}  // namespace

}  // namespace rendertview_test

// The palette class: its colours (its own or the ones beside it), its layout
// read from and written to document elements.
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEPalettes.h>

#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "WideText.h"

namespace palette_test {

namespace {

// Sends a palette layout texts and colours, then checks what it hands back as a value record and
// as serialized text. The palette is created inside holder, so colours made in holder later lie
// beside it, while its own colours come only from the attribute. Layout goes in through parse and
// comes out through DE_ID_GET_PALETTE_VALUE or saved. SetUp runs the base fixture first, then
// makes holder, then the palette that needs it.
class PaletteTest : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        holder = makeDocument();
        ASSERT_NE(holder, nullptr);
        palette = DECreateObject(DE_ID_PALETTE, holder, nullptr);
        ASSERT_NE(palette, nullptr);
    }
    // The tree lives only for this one message, so the palette has to take what it needs from the
    // text before the call returns.
    int parse(int element, const char16_t* text) {
        sDETreeRep* tree = DECreateTreeRep(element, text);
        const int answer = DEProcessMessage(palette, DE_ID_PARSE_VALUE_ELEMENT, tree);
        DEDestroyTreeRep(tree);
        return answer;
    }
    std::string saved() {
        sDETreeRep* tree = DESerializeObject(palette);
        std::string text;
        // The lambda captures nothing and reaches the string through the user pointer; it appends,
        // so text arriving in several pieces still ends up whole.
        sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                             *static_cast<std::string*>(user) +=
                                 ovxtest::u8(std::u16string(chars, chars + count));
                         },
                         &text};
        DESerializeTreeRep(tree, &out);
        DEDestroyTreeRep(tree);
        return text;
    }

    sDEObject* holder = nullptr;
    sDEObject* palette = nullptr;
};

TEST_F(PaletteTest, OwnColoursInAttributeOrderWithTheLayoutRead) {
    sDEObject* colors[3];
    for (sDEObject*& c : colors) c = DECreateObject(DE_ID_COLOR, holder, nullptr);
    // Neither creation order nor a gap may show in the result: 2, 0, int, 1 has to come back as
    // colours 2, 0, 1.
    sDEObject* ordered[4] = {colors[2], colors[0], DECreateObject(DE_ID_INT, holder, nullptr), colors[1]};
    ASSERT_GT(DESetAttribute(palette, DE_ID_PALETTE_COLORS, 4, ordered), 0);
    EXPECT_EQ(parse(DE_ID_PALETTE_TYPE, u"Hexagonal"), 1);
    EXPECT_EQ(parse(DE_ID_PALETTE_HEXA_BASE, u"3"), 1);
    EXPECT_EQ(parse(DE_ID_PALETTE_ITEM_SIZE, u"10"), 1);

    DEPaletteValueInfo info{};
    ASSERT_EQ(DEProcessMessage(palette, DE_ID_GET_PALETTE_VALUE, &info), 0);
    ASSERT_EQ(info.count, 3);  // the int is no colour
    EXPECT_EQ(info.colors[0], colors[2]);
    EXPECT_EQ(info.colors[1], colors[0]);
    EXPECT_EQ(info.colors[2], colors[1]);
    EXPECT_EQ(info.paletteType, DE_PALETTE_HEXAGONAL);
    EXPECT_EQ(info.paletteHexaBase, 3);
    EXPECT_EQ(info.paletteItemSize, 10);
    // Asked again, the palette hands out a fresh array of the same colours.
    DEPaletteValueInfo again{};
    ASSERT_EQ(DEProcessMessage(palette, DE_ID_GET_PALETTE_VALUE, &again), 0);
    EXPECT_EQ(again.count, 3);
    EXPECT_EQ(again.colors[0], colors[2]);
}

TEST_F(PaletteTest, ColoursBesideItWhenItHasNoneAndRefusalsOtherwise) {
    DEPaletteValueInfo info{};
    info.count = 77;
    EXPECT_EQ(DEProcessMessage(palette, DE_ID_GET_PALETTE_VALUE, &info), -1);
    EXPECT_EQ(info.count, 77);  // untouched
    EXPECT_EQ(DEProcessMessage(palette, DE_ID_GET_PALETTE_VALUE, nullptr), -1);

    // These are only created in holder and not set as an attribute, which turns the earlier -1
    // into 0.
    sDEObject* a = DECreateObject(DE_ID_COLOR, holder, nullptr);
    sDEObject* b = DECreateObject(DE_ID_COLOR, holder, nullptr);
    ASSERT_EQ(DEProcessMessage(palette, DE_ID_GET_PALETTE_VALUE, &info), 0);
    ASSERT_EQ(info.count, 2);
    // Unlike the attribute, neighbours have no promised order, so both are accepted.
    EXPECT_TRUE((info.colors[0] == a && info.colors[1] == b) || (info.colors[0] == b && info.colors[1] == a));
    EXPECT_EQ(info.paletteType, 0);
}

TEST_F(PaletteTest, LayoutElements) {
    // Type names are case-sensitive, and a refused one leaves the palette undefined with no type
    // to save.
    EXPECT_EQ(parse(DE_ID_PALETTE_TYPE, u"hexagonal"), -1);
    EXPECT_EQ(DECheckObjectStateBits(palette, DE_STATE_DEFINED, DE_STATE_DEFINED), 0);
    EXPECT_EQ(saved().find("palette_type"), std::string::npos);

    EXPECT_EQ(parse(DE_ID_PALETTE_TYPE, u"Rectangular"), 1);
    EXPECT_EQ(parse(DE_ID_PALETTE_RECT_WIDTH, u"8"), 1);
    // Accepted although the type is rectangular, but left out when saving, as the last check
    // shows.
    EXPECT_EQ(parse(DE_ID_PALETTE_HEXA_BASE, u"4"), 1);
    EXPECT_EQ(parse(DE_ID_PALETTE_ITEM_SIZE, u"12"), 1);
    // The failed parse must keep the earlier 12, which the saved text then shows.
    EXPECT_NE(parse(DE_ID_PALETTE_ITEM_SIZE, u"twelve"), 1);
    const std::string text = saved();
    const auto size = text.find("<palette_item_size>12</palette_item_size>");
    const auto type = text.find("<palette_type>Rectangular</palette_type>");
    const auto width = text.find("<palette_rect_width>8</palette_rect_width>");
    ASSERT_NE(size, std::string::npos) << text;
    ASSERT_NE(type, std::string::npos) << text;
    ASSERT_NE(width, std::string::npos) << text;
    // Saved order is size, type, width, although the size was parsed last.
    EXPECT_LT(size, type);
    EXPECT_LT(type, width);
    EXPECT_EQ(text.find("palette_hexa_base"), std::string::npos) << text;
}

}  // namespace

}  // namespace palette_test

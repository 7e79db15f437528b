// A document of drawn objects, styles, labels, a bitmap, relations and a
// macro instance saves, reads back and saves to the same text, whatever the
// process locale.
#include <ovxbase/DEBitmaps.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>

#include "DrawnDoubles.h"
#include "RelationScene.h"
#include "WideText.h"

namespace base_drawndocument_test {

using namespace ovxtest;

namespace {

// Builds one document that contains many kinds of objects, saves it, reads the text back and
// compares a second save with the first.
class DrawnDocument : public RelationScene {
protected:
    void SetUp() override {
        RelationScene::SetUp();
        // build() creates objects by these class ids, so the classes have to be registered before
        // it runs.
        ASSERT_TRUE(FakeTextKit::registerClass());
        ASSERT_TRUE(FakeView::registerClass());
        ASSERT_TRUE(AnchoredLabel::registerClass());
        ASSERT_TRUE(TestPoint::registerClass(u"test_point"));
    }
    void build() {
        // The document gets its ID first. Its members get theirs together at the end of build(),
        // once all of them exist.
        DEAssignID(document);
        sDEObject* style = named(DECreateObject(DE_ID_GSTYLE, document, nullptr), u"test_point_style");
        set(style, DE_ID_POINT_COLOR, {makeColor(document, 200, 100, 0)});
        set(style, DE_ID_POINT_SIZE, {makeReal(document, 1.25)});
        set(style, DE_ID_BASE_POINT_SIZE, {makeReal(document, 0.1)});
        sDEObject* point = DECreateObject(TestPoint::id(), document, nullptr);
        setDefined(point);
        set(point, DE_ID_GRAPHIC_STYLE, {style});
        parseElement(point, DE_ID_GSTATE, u"no_hidden");
        // The family name contains a letter outside ASCII, so the conversion of the text is tested
        // along with the font.
        parseElement(point, DE_ID_FONT_FAMILY, u"Sans \u00e9");
        parseElement(point, DE_ID_FONT_POINT, u"11");
        sDEObject* animation = DECreateObject(DE_ID_ANIMATION_DATA, point, nullptr);
        parseElement(animation, DE_ID_SPEED, u"0.3");
        parseElement(animation, DE_ID_STATE, u"animated");

        sDEObject* view = DECreateObject(FakeView::classId(), document, nullptr);
        // The first pass makes an anchored label tied to the point, the second a free label tied
        // to the view. The choices by i inside the loop all follow this split.
        for (int i = 0; i < 2; ++i) {
            sDEObject* relation =
                DECreateObject(i ? DE_ID_FREE_LABEL : AnchoredLabel::classId(), document, nullptr);
            sDEObject* label = DECreateObject(DE_ID_GLABEL, document, nullptr);
            set(relation, DE_ID_OUT_LABEL, {label});
            set(relation, i ? DE_ID_IN_VIEW : DE_ID_IN_OBJECT, {i ? view : point});
            // One value contains an embedded object element, the other markup and an entity. Both
            // have to come back from the saved document unchanged.
            parseElement(label, DE_ID_VALUE, i ? u"<b>free</b> &amp; text" : u"P<zkobject index=0 facet=x/>");
            // -2/3 has no finite decimal form and is saved as -0.667. The comparison therefore
            // covers a rounded number, which must not change again on the second save.
            DELabelOffsetInfo offset{0.1 + i, -2.0 / 3.0};
            DEProcessMessage(label, DE_ID_SET_LABEL_OFFSET, &offset);
        }

        sDEObject* bitmap = DECreateObject(DE_ID_BITMAP, document, nullptr);
        unsigned char pixels[5 * 3 * 4];
        // 5 by 3 pixels of 4 bytes make 60 bytes. The conversion keeps the low 8 bits: byte 15 is
        // 255, and byte 16 is 272 - 256 = 16.
        for (size_t i = 0; i < sizeof pixels; ++i) pixels[i] = static_cast<unsigned char>(i * 17);
        // The info only points to the local array, so the message has to be sent while the array
        // still exists.
        DEBitmapInfo image{5, 3, 2835, 2835, pixels};
        DEProcessMessage(bitmap, DE_ID_SET_BITMAP_INFO, &image);

        sDEObject* sum = relation(DE_ID_INT_SUM);
        set(sum, DE_ID_IN_POS_INTS, {makeInt(document, 5), makeInt(document, 7)});
        set(sum, DE_ID_OUT_INT, {makeInt(document, 0)});
        sDEObject* expression = DECreateObject(DE_ID_EXPRESSION, document, nullptr);
        DEProcessMessage(expression, DE_ID_SET_EXPRESSION, const_cast<DEWChar*>(u"$0*2"));
        sDEObject* formula = relation(DE_ID_EXPRESSION_INSTANCE);
        set(formula, DE_ID_IN_EXPRESSION, {expression});
        set(formula, DE_ID_IN_OBJECTS, {makeReal(document, 1.5)});
        set(formula, DE_ID_OUT_REAL, {makeReal(document, 0.0)});
        // Only a facet name is set here and no input object, so the document also holds a relation
        // that isn't fully connected.
        sDEObject* facet = relation(DE_ID_REAL_FACET_OF_OBJECT);
        DEProcessMessage(facet, DE_ID_SET_INPUT_FACET, const_cast<DEWChar*>(u"x"));

        sDEObject* macro = makeDoublingMacro(document);
        sDEObject* instance = DECreateObject(DE_ID_MACRO_INSTANCE, document, nullptr);
        set(instance, DE_ID_IN_MACRO, {macro});
        set(instance, DEGetStringIndex(u"m_in", 0), {makeInt(document, 4)});
        set(instance, DEGetStringIndex(u"m_out", 0), {makeInt(document, 0)});
        // The instance is activated after its macro, input and output are attached. The state bit
        // is set before the message, so the bit is already in place when the object is told of the
        // change.
        DESetObjectStateBits(instance, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
        DEProcessMessage(instance, DE_ID_NOTIFY_ACTIVITY_CHANGED, nullptr);

        DEAssignIDToMembers(document);
        // Pending work runs before the first save. The test does the same for the copy, otherwise
        // the two texts could show different stages of the computation.
        DEProcessTasks(0);
    }
    // Turns an object into a tree and the tree into text. The tree belongs to this function and is
    // destroyed once the text is complete.
    static std::string save(sDEObject* object) {
        sDETreeRep* tree = DESerializeObject(object);
        std::u16string text;
        sDEOutStream out{
            [](void* user, const DEWChar* t, int n) { static_cast<std::u16string*>(user)->append(t, n); },
            &text};
        DESerializeTreeRep(tree, &out);
        DEDestroyTreeRep(tree);
        return u8(text);
    }
};

TEST_F(DrawnDocument, SavesReadsBackAndSavesTheSameText) {
    // Built once, outside the loop: each locale saves the same document, and only the process
    // locale differs.
    build();
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // A locale that isn't installed is passed over, so the test may cover only the C locale.
        if (std::setlocale(LC_ALL, locale) == nullptr) continue;
        const std::string first = save(document);
        // These checks keep the comparison meaningful. If a kind of object were missing from both
        // saves, the texts would still be equal.
        ASSERT_NE(first.find("png_data"), std::string::npos);
        ASSERT_NE(first.find("no_hidden defined"), std::string::npos);
        ASSERT_NE(first.find("0.30000000"), std::string::npos);
        ASSERT_NE(first.find("-0.667"), std::string::npos);
        ASSERT_NE(first.find("zkobject"), std::string::npos);
        ASSERT_NE(first.find("<macro_instance"), std::string::npos);
        ASSERT_NE(first.find("expression_instance"), std::string::npos);
        // Setting OVX_SHOW_DOCUMENT prints the saved text, which helps in finding the difference
        // when the comparison fails.
        if (std::getenv("OVX_SHOW_DOCUMENT") != nullptr) std::cout << first << std::endl;
        sDETreeRep* tree = DEParseTreeRepFromString(first.data(), static_cast<int>(first.size()));
        ASSERT_NE(tree, nullptr);
        // The copy is read without an owner, so nothing else destroys it and the loop has to do so
        // at its end.
        sDEObject* copy = DEParseObject(tree, nullptr, nullptr);
        // Released before the check of copy, because a failing ASSERT leaves the function and
        // would skip it.
        DEDestroyTreeRep(tree);
        ASSERT_NE(copy, nullptr);
        DEProcessTasks(0);
        EXPECT_EQ(save(copy), first) << locale;
        DEDestroyObject(copy);
    }
    // The locale belongs to the whole process, so it is set back for the tests that run
    // afterwards.
    std::setlocale(LC_ALL, "C");
}

}  // namespace

}  // namespace base_drawndocument_test

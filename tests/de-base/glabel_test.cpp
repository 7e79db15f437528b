// Labels as drawn texts: drawing through the device, text facets, number
// settings, values, the implicit number of a picked facet and saving.
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DEHelpers.h>

#include <clocale>

#include "LabelScene.h"
#include "WideText.h"

namespace glabel_test {

using namespace ovxtest;

namespace {

using Glabel = LabelScene;

TEST_F(Glabel, DrawingHandsTheTextAnchoredOrPinned) {
    makeLabel();
    DELabelOffsetInfo shift{0.25, -0.5};
    // Set before drawing, because the device receives the offset together with the text.
    DEProcessMessage(label, DE_ID_SET_LABEL_OFFSET, &shift);
    RecordingDevice recorder;
    DEProcessMessage(label, DE_ID_RENDER_GRAPHIC3, &recorder.device);
    ASSERT_EQ(recorder.calls.size(), 1u);
    const RecordingDevice::Call& anchored = recorder.calls[0];
    EXPECT_EQ(anchored.user, &recorder);
    EXPECT_TRUE(anchored.anchored);
    EXPECT_EQ(anchored.anchor[0], 1.0);
    EXPECT_EQ(anchored.anchor[3], 1.0);
    EXPECT_EQ(anchored.offsetX, 0.25);
    EXPECT_NE(anchored.text, nullptr);
    // Asserted, not just expected, because the test writes through both pointers next.
    ASSERT_NE(anchored.pickedFacet, nullptr);
    ASSERT_NE(anchored.anchorId, nullptr);

    // The renderer writes what lies under the mouse back into the label.
    *anchored.pickedFacet = DE_ID_X;
    *anchored.anchorId = 3;
    // The facet comes back as the answer of the message, the anchor id through its argument.
    int index = 0;
    EXPECT_EQ(DEProcessMessage(label, DE_ID_GET_LABEL_PICKED_FACET, &index), DE_ID_X);
    EXPECT_EQ(index, 3);

    // With a view on the relation the label is pinned: it is handed over without an anchor, and
    // the anchor's coordinate is 0. This drawing adds to the list that "anchored" refers into, so
    // the checks below index the list again.
    setOne(relation, DE_ID_IN_VIEW, view);
    DEProcessMessage(label, DE_ID_RENDER_GRAPHIC3, &recorder.device);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_FALSE(recorder.calls[1].anchored);
    EXPECT_EQ(recorder.calls[1].anchor[0], 0.0);
}

TEST_F(Glabel, NothingIsDrawnWithoutRelationOrDefinedObject) {
    RecordingDevice recorder;
    // A label without a relation answers -1, while an undefined object or label answers 0. The
    // device gets no call in any of these cases.
    sDEObject* loose = DECreateObject(DE_ID_GLABEL, document, nullptr);
    EXPECT_EQ(DEProcessMessage(loose, DE_ID_RENDER_GRAPHIC3, &recorder.device), -1);
    makeLabel();
    setDefined(point, false);
    EXPECT_EQ(DEProcessMessage(label, DE_ID_RENDER_GRAPHIC3, &recorder.device), 0);
    setDefined(label, false);
    EXPECT_EQ(DEProcessMessage(label, DE_ID_RENDER_GRAPHIC3, &recorder.device), 0);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(Glabel, TextFacetsComeFromTheMarkupTheTargetOrTheName) {
    sDEObject* target = makeReal(document, 1.0);
    makeLabel();
    ASSERT_EQ(parseElement(label, DE_ID_VALUE, u"<b>A</b>"), 1);
    // appendTextFacet adds to the text it is given, so the text is cleared before each further
    // facet.
    std::u16string text;
    ASSERT_TRUE(de::appendTextFacet(label, u"value", text));
    EXPECT_EQ(u8(text), "<b>A</b>");
    text.clear();
    ASSERT_TRUE(de::appendTextFacet(label, u"type", text));
    EXPECT_EQ(u8(text), "name");

    // A label showing a facet of its own object: class "_" facet.
    makeLabel(point);
    // The text consists of one facet of the labelled point, so the type is the point's class,
    // "test_point", joined to "x".
    parseElement(label, DE_ID_VALUE, u"x = <zkobject index=0 facet=x/>");
    text.clear();
    ASSERT_TRUE(de::appendTextFacet(label, u"type", text));
    EXPECT_EQ(u8(text), "test_point_x");

    // A label of another target asks the target first.
    makeLabel(target);
    // The real answers for itself, so the label's own "name" is not used.
    text.clear();
    ASSERT_TRUE(de::appendTextFacet(label, u"type", text));
    EXPECT_EQ(u8(text), "real");
}

// Before anything is set the precision answers 0, meaning there is none to report; after setting 4
// the same message answers 1 and returns 4.
TEST_F(Glabel, NumberSettingsLiveInTheTextsFacetAttributes) {
    makeLabel();
    int value = 0;
    EXPECT_EQ(DEProcessMessage(label, DE_ID_GET_NUMBER_PRECISION, &value), 0);
    // The setting messages take a pointer to the number, hence the named variables.
    int four = 4;
    EXPECT_EQ(DEProcessMessage(label, DE_ID_SET_NUMBER_PRECISION, &four), 1);
    EXPECT_EQ(DEProcessMessage(label, DE_ID_GET_NUMBER_PRECISION, &value), 1);
    EXPECT_EQ(value, 4);
    int one = 1;
    EXPECT_EQ(DEProcessMessage(label, DE_ID_SET_NUMBER_ALLOW_APPROX, &one), 1);
    EXPECT_EQ(DEProcessMessage(label, DE_ID_GET_NUMBER_ALLOW_APPROX, &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(DEProcessMessage(label, DE_ID_GET_PRIMITIVE_DIMENSION, nullptr), 4);
}

TEST_F(Glabel, ValuesCarryTheLabelScaleAndItsOwnAttributes) {
    makeLabel();
    // A color set on the label itself is the one reported. The point size is not set yet and comes
    // out as 1.0.
    setOne(label, DE_ID_LABEL_COLOR, makeColor(document, 0, 128, 0));
    DEGraphicAttributesValuesInfo v{};
    ASSERT_EQ(DEProcessMessage(label, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &v), 1);
    EXPECT_EQ(v.pointSize, 1.0);
    EXPECT_EQ(v.labelColor, rgba(0, 128, 0));
    // DESetAttribute takes an array of objects. The temporary vector lives until the end of this
    // statement, so its data stays valid during the call.
    DESetAttribute(label, DE_ID_BASE_POINT_SIZE, 1, std::vector<sDEObject*>{makeReal(document, 1.5)}.data());
    // Cleared so that the 1.5 must come from this message and not from the earlier answer.
    v = DEGraphicAttributesValuesInfo{};
    ASSERT_EQ(DEProcessMessage(label, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &v), 1);
    EXPECT_EQ(v.pointSize, 1.5);
}

// The style is found by its name, the class of the labelled object followed by "_style". The label
// has no color of its own here, so it takes 1, 2, 3 from the style.
TEST_F(Glabel, ALabelIsStyledAsTheObjectItLabels) {
    makeLabel();
    sDEObject* style = named(DECreateObject(DE_ID_GSTYLE, document, nullptr), u"test_point_style");
    setOne(style, DE_ID_LABEL_COLOR, makeColor(document, 1, 2, 3));
    DEGraphicAttributesValuesInfo v{};
    ASSERT_EQ(DEProcessMessage(label, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &v), 1);
    EXPECT_EQ(v.labelColor, rgba(1, 2, 3));
}

TEST_F(Glabel, AKindFourPickMakesARealFacetOfTheTarget) {
    makeLabel(point);
    RecordingDevice recorder;
    // Drawing comes first because the device call supplies the pointer through which the test
    // later sets the picked facet.
    DEProcessMessage(label, DE_ID_RENDER_GRAPHIC3, &recorder.device);
    ASSERT_EQ(recorder.calls.size(), 1u);
    DEPickInfo items[2]{};
    // Item 0 has the kind a label handles; item 1 has another kind and serves the check further
    // down.
    items[0].kind = 4;
    items[1].kind = 5;
    DEPickList list{};
    list.count = 2;
    list.capacity = 2;
    list.items = items;
    DECreateImplicitObjects cio{&list, 0, document};
    // No facet picked yet.
    EXPECT_EQ(DEProcessMessage(label, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), 0);
    *recorder.calls[0].pickedFacet = DE_ID_Y;
    // The same request that answered 0 succeeds now that a facet is picked.
    EXPECT_EQ(DEProcessMessage(label, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), 1);
    // The first implicit object is the number, the second the relation that computes it from the
    // point's facet "y".
    sDEObject* real = items[0].implicit[0];
    sDEObject* facet = items[0].implicit[1];
    ASSERT_NE(real, nullptr);
    ASSERT_NE(facet, nullptr);
    EXPECT_EQ(DEGetClass(real), DE_ID_REAL);
    EXPECT_EQ(DEGetClass(facet), DE_ID_REAL_FACET_OF_OBJECT);
    EXPECT_EQ(DEGetAttributeElement(facet, DE_ID_IN_OBJECT, 0), point);
    WrittenElements written(facet);
    EXPECT_EQ(u8(written.text(DE_ID_FACET)), "y");
    // Another kind passes on; an index beyond the list is refused.
    cio.index = 1;
    EXPECT_EQ(DEProcessMessage(label, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), 0);
    // The list holds two items, so 2 is the first index outside it. It answers -1, distinct from
    // the 0 for a kind passed on.
    cio.index = 2;
    EXPECT_EQ(DEProcessMessage(label, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), -1);
}

TEST_F(Glabel, SavesItsMarkupAndOffsetWhateverTheLocale) {
    makeLabel();
    // This locale writes a decimal comma, so reading and saving "0.125" shows that the point is
    // kept. Where it isn't installed setlocale returns null and the test runs in the current
    // locale.
    const char* locale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    parseElement(label, DE_ID_VALUE, u"<i>P</i>");
    EXPECT_EQ(parseElement(label, DE_ID_X, u"0.125"), 1);
    EXPECT_EQ(parseElement(label, DE_ID_Y, u"-2.5"), 1);
    // A text that is no number answers 0 and leaves the offset at -2.5, which is saved with three
    // decimals as "-2.500".
    EXPECT_EQ(parseElement(label, DE_ID_Y, u"abc"), 0);
    WrittenElements written(label);
    EXPECT_EQ(u8(written.text(DE_ID_VALUE)), "<i>P</i>");
    EXPECT_EQ(u8(written.text(DE_ID_X)), "0.125");
    EXPECT_EQ(u8(written.text(DE_ID_Y)), "-2.500");
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    if (locale != nullptr) std::setlocale(LC_ALL, "C");
    // Markup the text kit refuses leaves the label undefined.
    EXPECT_EQ(parseElement(label, DE_ID_VALUE, u"<bad"), 0);
    EXPECT_EQ(DEGetObjectStateBits(label, DE_STATE_DEFINED), 0);
}

}  // namespace

}  // namespace glabel_test

// Drawn objects: attribute records, values with their cache, gstate and
// font elements, the animation member and copies.
#include <ovxbase/DEAnimationData.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DEStyles.h>

#include <cstring>

#include "BaseModuleFixture.h"
#include "BaseObjects.h"
#include "DrawnDoubles.h"
#include "WideText.h"

namespace gobject_test {

using namespace ovxtest;

namespace {

// Checks how drawn objects take in attribute records, turn them into values and cache the result.
// Each test gets a fresh root document, creates its points, labels, styles and value objects under
// it and talks to them by message. Reading works on two levels: info() yields the attribute
// objects themselves, while localValues() and values() yield the numbers and colours taken from
// them, the former without looking at styles. Computed values stay cached, so a test that changes
// a value object in place has to send DE_ID_OPERATE before it can expect new ones.
class Gobject : public BaseModuleTest {
protected:
    // A failed ASSERT here leaves SetUp at once and the test body is skipped, but TearDown still
    // runs, so later members may still be null there.
    void SetUp() override {
        BaseModuleTest::SetUp();
        ASSERT_TRUE(TestPoint::registerClass(u"test_point"));
        ASSERT_TRUE(TestPlane::registerClass(u"test_plane"));
        ASSERT_TRUE(FakeTextKit::registerClass());
        ASSERT_TRUE(FakeDocument::registerClass());
        root = FakeDocument::create();
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        // The root goes before the base class shuts down, because destroying objects still needs
        // the module. It is null when SetUp stopped at a registration.
        if (root != nullptr) DEDestroyObject(root);
        BaseModuleTest::TearDown();
    }
    sDEObject* point() { return DECreateObject(TestPoint::id(), root, nullptr); }

    // The record starts zeroed, so a field the object leaves alone reads as null or 0. The check
    // is an EXPECT because ASSERT cannot be used in a function that returns a value.
    static DEGraphicAttributesInfo info(sDEObject* object) {
        DEGraphicAttributesInfo record{};
        EXPECT_EQ(DEProcessMessage(object, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &record), 1);
        return record;
    }
    // Asks for the object's own attributes only. The answer is handed back raw, since some tests
    // expect -1, and the reset keeps the results of an earlier call from passing as new ones.
    static int localValues(sDEObject* object, DEGraphicAttributesValuesInfo* values) {
        *values = DEGraphicAttributesValuesInfo{};
        return DEProcessMessage(object, DE_ID_GET_GRAPHIC_ATTRIBUTES_LOCAL_VALUES, values);
    }
    // Asks for the values with styles taken into account. The reset has to come before
    // styleModifier is stored, or it would wipe the modifier.
    static int values(sDEObject* object, DEGraphicAttributesValuesInfo* values, int modifier = 0) {
        *values = DEGraphicAttributesValuesInfo{};
        values->styleModifier = modifier;
        return DEProcessMessage(object, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, values);
    }

    sDEObject* root = nullptr;
};

TEST_F(Gobject, CreationNeedsAClassMaskAndStylesStartDefined) {
    sDEObject* p = point();
    ASSERT_NE(p, nullptr);
    // The mask says which attributes the class can carry: 0x9007 has the three low point bits plus
    // bits 12 and 15. The label's 0xF000 below shares those two high bits but has no point bits.
    EXPECT_EQ(info(p).mask, 0x9007u);
    EXPECT_EQ(info(p).gstate, 0);
    sDEObject* style = DECreateObject(DE_ID_GSTYLE, root, nullptr);
    // A style carries all 16 bits, so it can hold attributes for any drawn class, and its gstate
    // starts at 2, the defined bit, where a point starts at 0.
    EXPECT_EQ(info(style).mask, 0xFFFFu);
    EXPECT_EQ(info(style).gstate, 2);
    sDEObject* label = DECreateObject(DE_ID_GLABEL, root, nullptr);
    EXPECT_EQ(info(label).mask, 0xF000u);
    // A bare gobject gets no mask: its creation answers -1 and it draws nothing.
    sDEObject* bare = DECreateObject(DE_ID_GOBJECT, root, nullptr);
    // The object still comes back non-null; only its mask of 0 shows that it has no attributes to
    // draw with.
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(info(bare).mask, 0u);
}

TEST_F(Gobject, GstateElementsReadAndWriteTheirBitNames) {
    sDEObject* p = point();
    // Naming no_hidden alone gives 3, which is bit 1 for the name plus bit 2 for defined. Both
    // names are therefore written out below.
    EXPECT_EQ(parseElement(p, DE_ID_GSTATE, u"no_hidden"), 1);
    EXPECT_EQ(info(p).gstate, 3);
    {
        WrittenElements written(p);
        EXPECT_EQ(u8(written.text(DE_ID_GSTATE)), "no_hidden defined");
    }
    // Parsing replaces the old state and does not add to it: 3 becomes 2, so the no_hidden bit is
    // gone.
    EXPECT_EQ(parseElement(p, DE_ID_GSTATE, u"defined"), 1);
    EXPECT_EQ(info(p).gstate, 2);
    // A null text resets gstate to 0, and a gstate of 0 writes no element at all.
    EXPECT_EQ(parseElement(p, DE_ID_GSTATE, nullptr), 1);
    EXPECT_EQ(info(p).gstate, 0);
    WrittenElements written(p);
    EXPECT_EQ(written.count(DE_ID_GSTATE), 0);
}

TEST_F(Gobject, FontElementsRoundTripAndEmptyTheValuesCache) {
    sDEObject* label = DECreateObject(DE_ID_GLABEL, root, nullptr);
    EXPECT_EQ(parseElement(label, DE_ID_FONT_FAMILY, u"Serif"), 1);
    EXPECT_EQ(parseElement(label, DE_ID_FONT_POINT, u"14"), 1);
    EXPECT_EQ(parseElement(label, DE_ID_FONT_STYLE, u"bold"), 1);
    // An unknown style name is refused and leaves the font as it was: the style read below is
    // still 1, from bold.
    EXPECT_EQ(parseElement(label, DE_ID_FONT_STYLE, u"heavy"), -1);
    DEGraphicAttributesValuesInfo v;
    ASSERT_EQ(localValues(label, &v), 1);
    // The three elements parsed one by one end up in a single font, announced by one mask bit. The
    // font fields mean something only with that bit set, hence the fatal check.
    ASSERT_NE(v.mask & DE_GA_LABEL_FONT, 0u);
    EXPECT_EQ(u8(v.labelFont.family), "Serif");
    EXPECT_EQ(v.labelFont.pointSize, 14);
    EXPECT_EQ(v.labelFont.style, 1u);
    WrittenElements written(label);
    EXPECT_EQ(u8(written.text(DE_ID_FONT_FAMILY)), "Serif");
    EXPECT_EQ(u8(written.text(DE_ID_FONT_POINT)), "14");
}

TEST_F(Gobject, SetAppliesOnlyTheBitsOfTheClassMask) {
    sDEObject* color = makeColor(root, 255, 0, 0);
    sDEObject* style = makeInt(root, 2);
    sDEObject* label = DECreateObject(DE_ID_GLABEL, root, nullptr);
    DEGraphicAttributesInfo record{};
    record.pointColor = color;
    record.labelColor = color;
    // The label's mask 0xF000 has no point bits, so pointColor is dropped without an error and the
    // message still answers 0. Only labelColor arrives, as the same object and not as a copy.
    EXPECT_EQ(DEProcessMessage(label, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &record), 0);
    EXPECT_EQ(DEGetAttributeSize(label, DE_ID_POINT_COLOR), 0);
    EXPECT_EQ(DEGetAttributeElement(label, DE_ID_LABEL_COLOR, 0), color);

    sDEObject* p = point();
    record = DEGraphicAttributesInfo{};
    record.pointStyle = style;
    record.surfaceStyle = style;
    record.graphicStyle = DECreateObject(DE_ID_GSTYLE, root, nullptr);
    // A gstate of 1 reads back as 3 because setting adds the defined bit, just as parsing does.
    // surfaceStyle lies outside the point's mask and reads back null.
    record.gstate = 1;
    EXPECT_EQ(DEProcessMessage(p, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &record), 0);
    const DEGraphicAttributesInfo read = info(p);
    EXPECT_EQ(read.pointStyle, style);
    EXPECT_EQ(read.surfaceStyle, nullptr);
    EXPECT_EQ(read.graphicStyle, nullptr);
    EXPECT_EQ(read.gstate, 3);
}

TEST_F(Gobject, AttributeObjectsCountOnlyWhenDefinedAndOfTheirClass) {
    sDEObject* p = point();
    // One value has the right class but is undefined, the other is defined but an int where a real
    // is needed. Both are passed over as if the attribute were absent, and the request itself
    // still succeeds.
    sDEObject* undefinedInt = makeInt(root, 3);
    setDefined(undefinedInt, false);
    setOne(p, DE_ID_POINT_STYLE, undefinedInt);
    setOne(p, DE_ID_POINT_SIZE, makeInt(root, 3));  // not a real
    const DEGraphicAttributesInfo read = info(p);
    EXPECT_EQ(read.pointStyle, nullptr);
    EXPECT_EQ(read.pointSize, nullptr);
}

TEST_F(Gobject, ASeqOfTenColoursGivesTheFirstEight) {
    sDEObject* seq = DECreateObject(DE_ID_SEQ, root, nullptr);
    sDEObject* colors[10];
    // The index goes into the red channel, so the loop below can tell that the first eight were
    // taken and that their order was kept.
    for (int i = 0; i < 10; ++i) colors[i] = makeColor(root, static_cast<unsigned char>(i), 0, 0);
    ASSERT_EQ(DESetAttribute(seq, DE_ID_ELEMENTS, 10, colors), 1);
    sDEObject* p = point();
    setOne(p, DE_ID_POINT_COLOR, seq);
    DEGraphicAttributesValuesInfo v;
    ASSERT_EQ(localValues(p, &v), 1);
    EXPECT_EQ(v.mask, DE_GA_POINT_COLOR);
    // Colours 8 and 9 are cut off silently; a sequence that is too long is no failure.
    EXPECT_EQ(v.pointColorCount, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v.pointColors[i], rgba(static_cast<unsigned char>(i), 0, 0)) << i;

    // An element that is not a defined colour fails the whole request.
    setDefined(colors[3], false);
    // The eight colours are cached by now, so the change to colors[3] shows only after the cache
    // is emptied.
    DEProcessMessage(p, DE_ID_OPERATE, nullptr);
    EXPECT_EQ(localValues(p, &v), -1);
}

TEST_F(Gobject, ASizeNeedsItsBaseSize) {
    sDEObject* p = point();
    setOne(p, DE_ID_POINT_SIZE, makeReal(root, 2.0));
    DEGraphicAttributesValuesInfo v;
    // A size is a factor times a base size. With the factor 2.0 alone the request still answers 1,
    // and only the size bit is missing from the mask.
    ASSERT_EQ(localValues(p, &v), 1);
    EXPECT_EQ(v.mask & DE_GA_POINT_SIZE, 0u);

    // The size then comes from the object's style.
    sDEObject* style = DECreateObject(DE_ID_GSTYLE, root, nullptr);
    setOne(style, DE_ID_POINT_SIZE, makeReal(root, 3.0));
    setOne(style, DE_ID_BASE_POINT_SIZE, makeReal(root, 0.5));
    setOne(p, DE_ID_GRAPHIC_STYLE, style);
    ASSERT_EQ(values(p, &v), 1);
    ASSERT_NE(v.mask & DE_GA_POINT_SIZE, 0u);
    // The result is 3.0 * 0.5 = 1.5, both numbers from the style. The object's own factor 2.0 is
    // not paired with the style's base, which would give 1.0.
    EXPECT_DOUBLE_EQ(v.pointSize, 1.5);

    setOne(p, DE_ID_BASE_POINT_SIZE, makeReal(root, 4.0));
    DEProcessMessage(p, DE_ID_CREATE_LINKS, nullptr);
    ASSERT_EQ(values(p, &v), 1);
    // With a base of its own the object wins over its style: 2.0 * 4.0 = 8.0. The earlier request
    // has not replaced its factor by the style's 3.0, or this would be 12.0.
    EXPECT_DOUBLE_EQ(v.pointSize, 8.0);
}

TEST_F(Gobject, TheCacheKeepsValuesUntilOperate) {
    sDEObject* p = point();
    sDEObject* pointStyle = makeInt(root, 1);
    setOne(p, DE_ID_POINT_STYLE, pointStyle);
    DEGraphicAttributesValuesInfo v;
    ASSERT_EQ(localValues(p, &v), 1);
    EXPECT_EQ(v.pointStyle, 1);
    int three = 3;
    // The message goes to the value object and not to the point, so the point goes on serving the
    // cached 1 until it is operated itself.
    DEProcessMessage(pointStyle, DE_ID_SET_INT_VALUE, &three);
    ASSERT_EQ(localValues(p, &v), 1);
    EXPECT_EQ(v.pointStyle, 1);  // cached
    DEProcessMessage(p, DE_ID_OPERATE, nullptr);
    ASSERT_EQ(localValues(p, &v), 1);
    EXPECT_EQ(v.pointStyle, 3);
}

TEST_F(Gobject, AFontChangedInPlaceIsAppliedAndNotServedStale) {
    sDEObject* label = DECreateObject(DE_ID_GLABEL, root, nullptr);
    DEWChar family[] = u"Sans";
    DEGraphicAttributesInfo record{};
    record.labelFont = DEFontInfo{family, 10, 0};
    EXPECT_EQ(DEProcessMessage(label, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &record), 0);
    DEGraphicAttributesValuesInfo v;
    ASSERT_EQ(localValues(label, &v), 1);
    EXPECT_EQ(v.labelFont.pointSize, 10);
    EXPECT_NE(v.labelFont.family, family);  // the object keeps its own copy

    // Get, modify in place, set: the object's own buffer comes back.
    record = info(label);
    // record.labelFont.family now points into the object's own storage, so the set must not free
    // that name before it has copied it. It must also notice the new size and style although the
    // pointer is unchanged.
    record.labelFont.pointSize = 20;
    record.labelFont.style = 2;
    EXPECT_EQ(DEProcessMessage(label, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &record), 0);
    // No DE_ID_OPERATE is sent here: setting the record has to drop the cached 10 point font by
    // itself.
    ASSERT_EQ(localValues(label, &v), 1);
    EXPECT_EQ(u8(v.labelFont.family), "Sans");
    EXPECT_EQ(v.labelFont.pointSize, 20);
    EXPECT_EQ(v.labelFont.style, 2u);
}

TEST_F(Gobject, OneAnimationMemberIsAcceptedAndSaved) {
    sDEObject* p = point();
    sDEObject* first = DECreateObject(DE_ID_ANIMATION_DATA, p, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DEGetObjectStateBits(first, DE_STATE_NO_SERIALIZE), 0);
    DEQueryAcceptMemberInfo ask{DE_ID_ANIMATION_DATA};
    // The query and the creation have to agree: with one animation member present the query
    // answers 0 and a second creation returns null.
    EXPECT_EQ(DEProcessMessage(p, DE_ID_QUERY_ACCEPT_MEMBER, &ask), 0);
    EXPECT_EQ(DECreateObject(DE_ID_ANIMATION_DATA, p, nullptr), nullptr);
    // The limit counts living members, so destroying the first makes room for another.
    DEDestroyObject(first);
    EXPECT_EQ(DEProcessMessage(p, DE_ID_QUERY_ACCEPT_MEMBER, &ask), 1);
}

TEST_F(Gobject, ACopyStartsWithoutFontAndGstate) {
    sDEObject* p = point();
    sDEObject* pointStyle = makeInt(root, 2);
    setOne(p, DE_ID_POINT_STYLE, pointStyle);
    parseElement(p, DE_ID_GSTATE, u"no_hidden");
    parseElement(p, DE_ID_FONT_FAMILY, u"Serif");
    sDEObjectSet* set = DECreateObjectSet();
    // Only the point is in the set. Its point style object is not cloned, so the copy refers to
    // the very same object.
    DEInsertObjectInSet(set, p);
    sDECloneTable* table = DECreateCloneTable();
    ASSERT_GE(DECloneObjects(set, table, root, 0), 0);
    // The clone is looked up while the table still exists. It was created under root, so it
    // outlives both the table and the set.
    sDEObject* copy = DEGetClone(table, p);
    DEDestroyCloneTable(table);
    DEDestroyObjectSet(set);
    ASSERT_NE(copy, nullptr);
    const DEGraphicAttributesInfo read = info(copy);
    // The mask is in place on the copy, while the source's gstate of 3 and its font family are not
    // carried over.
    EXPECT_EQ(read.mask, 0x9007u);
    EXPECT_EQ(read.pointStyle, pointStyle);
    EXPECT_EQ(read.labelFont.family, nullptr);
    EXPECT_EQ(read.gstate, 0);
}

TEST_F(Gobject, TypeFacetIsTheClassNameAndSubtypesFollowTheClass) {
    sDEObject* p = point();
    std::u16string type;
    ASSERT_TRUE(de::appendTextFacet(p, u"type", type));
    EXPECT_EQ(u8(type), "test_point");
    sDEObject* other = point();
    sDEObject* plane = DECreateObject(TestPlane::id(), root, nullptr);
    EXPECT_EQ(DEProcessMessage(p, DE_ID_CHECK_SUBTYPE, &other), 1);
    EXPECT_EQ(DEProcessMessage(p, DE_ID_CHECK_SUBTYPE, &plane), 0);
    // A valid argument that holds a null object is a plain no, 0, and not the -1 given for a
    // missing argument.
    sDEObject* none = nullptr;
    EXPECT_EQ(DEProcessMessage(p, DE_ID_CHECK_SUBTYPE, &none), 0);
    EXPECT_EQ(DEProcessMessage(p, DE_ID_QUERY_ACCEPT_NAME_LABEL, nullptr), 1);
}

TEST_F(Gobject, CyclicStylesEndTheChain) {
    sDEObject* a = DECreateObject(DE_ID_GSTYLE, root, nullptr);
    sDEObject* b = DECreateObject(DE_ID_GSTYLE, root, nullptr);
    // The chain runs p, a, b and back to a. The point style 3 is found on b, but no style holds a
    // point colour, so that search goes round the whole ring and has to stop by itself.
    setOne(a, DE_ID_GRAPHIC_STYLE, b);
    setOne(b, DE_ID_GRAPHIC_STYLE, a);
    setOne(b, DE_ID_POINT_STYLE, makeInt(root, 3));
    sDEObject* p = point();
    setOne(p, DE_ID_GRAPHIC_STYLE, a);
    DEGraphicAttributesValuesInfo v;
    ASSERT_EQ(values(p, &v), 1);
    EXPECT_EQ(v.pointStyle, 3);
    EXPECT_EQ(v.mask & DE_GA_POINT_COLOR, 0u);

    DEGraphicAttributesInfo merged{};
    sDEObject* objects[1] = {p};
    DEMergeGraphicAttributesInfo merge{&merged, 1, objects};
    // The merge goes to the class and not to an object, and it has to survive the same ring of
    // styles.
    EXPECT_EQ(DEProcessClassMessage(DE_ID_GOBJECT, DE_ID_GET_MERGE_GRAPHIC_ATTRIBUTES_INFO, &merge), 1);
    EXPECT_NE(merged.pointStyle, nullptr);
}

TEST_F(Gobject, MissingArgumentsAnswerMinusOne) {
    sDEObject* p = point();
    for (int message : {DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO,
                        DE_ID_GET_GRAPHIC_ATTRIBUTES_LOCAL_VALUES, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES,
                        DE_ID_PARSE_VALUE_ELEMENT, DE_ID_SERIALIZE_VALUE_ELEMENTS})
        EXPECT_EQ(DEProcessMessage(p, message, nullptr), -1) << message;
    EXPECT_EQ(DEProcessClassMessage(DE_ID_GOBJECT, DE_ID_GET_MERGE_GRAPHIC_ATTRIBUTES_INFO, nullptr), -1);
}

}  // namespace

}  // namespace gobject_test

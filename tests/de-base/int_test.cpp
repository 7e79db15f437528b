// The int class and layer, which shares its procedure.
#include <climits>

#include "BaseTesting.h"

namespace int_test {

namespace {

using Int = ovxtest::BaseObjectsTest;

// The start value -77 is one no test expects, so a message that leaves it untouched shows up in
// the caller's comparison too. EXPECT is used because ASSERT needs a void function.
int valueOf(sDEObject* object) {
    int value = -77;
    EXPECT_EQ(DEProcessMessage(object, DE_ID_GET_INT_VALUE, &value), 1);
    return value;
}

TEST_F(Int, ReadsSaturatingDecimalsAndWritesThemWhenDefined) {
    for (int classId : {DE_ID_INT, DE_ID_LAYER}) {
        sDEObject* number = make(classId);
        EXPECT_EQ(valueElements(number), "") << "undefined: no value element";
        watch(number);
        EXPECT_EQ(parse(number, DE_ID_VALUE, u"  -42"), 1);
        EXPECT_EQ(valueOf(number), -42);
        EXPECT_TRUE(isDefined(number));
        EXPECT_EQ(valueElements(number), "<value>-42</value>");
        // The text is beyond INT_MAX (2147483647), so the value stops there instead of wrapping,
        // and the number still counts as read.
        EXPECT_EQ(parse(number, DE_ID_VALUE, u"99999999999"), 1);
        EXPECT_EQ(valueOf(number), INT_MAX);
        EXPECT_EQ(parse(number, DE_ID_VALUE, u"many"), 0);
        EXPECT_FALSE(isDefined(number));
        // The three parses since watch() notify once each, the unreadable "many" included, since
        // it takes the definedness away.
        EXPECT_EQ(notifications(), 3);
        EXPECT_EQ(valueElements(number), "");
    }
}

TEST_F(Int, SetNotifiesOnlyAChange) {
    sDEObject* number = make(DE_ID_INT);
    watch(number);
    int value = 5;
    EXPECT_EQ(DEProcessMessage(number, DE_ID_SET_INT_VALUE, &value), 1);
    EXPECT_EQ(notifications(), 1);
    // Setting 5 over 5 answers 0 and leaves the count at 1; a null argument is told apart from
    // this by its -1.
    EXPECT_EQ(DEProcessMessage(number, DE_ID_SET_INT_VALUE, &value), 0);
    EXPECT_EQ(notifications(), 1);
    EXPECT_EQ(valueOf(number), 5);
    EXPECT_EQ(DEProcessMessage(number, DE_ID_SET_INT_VALUE, nullptr), -1);
}

TEST_F(Int, ALayerIsAnIntThatReadsBackFromADocument) {
    sDEObject* layer = make(DE_ID_LAYER);
    EXPECT_EQ(DEIsA(layer, DE_ID_INT), 1);
    ASSERT_EQ(parse(layer, DE_ID_VALUE, u"3"), 1);
    std::string xml = saved(layer);
    EXPECT_NE(xml.find("<value>3</value>"), std::string::npos) << xml;
}

}  // namespace

}  // namespace int_test

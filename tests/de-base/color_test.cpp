// The color class: "#RRGGBB" texts, notifications on change.
#include <ovxbase/DEValues.h>

#include "BaseTesting.h"

namespace color_test {

namespace {

using Color = ovxtest::BaseObjectsTest;

// The fields start at 1 to 4, so a zero in the result was written by the message and not left over
// from here.
DEColorValueInfo valueOf(sDEObject* color) {
    DEColorValueInfo info{1, 2, 3, 4};
    EXPECT_EQ(DEProcessMessage(color, DE_ID_GET_COLOR_VALUE, &info), 0);
    return info;
}

TEST_F(Color, ReadsHashTextsOfSevenCharacters) {
    sDEObject* color = make(DE_ID_COLOR);
    DEColorValueInfo zero = valueOf(color);
    EXPECT_EQ(zero.red + zero.green + zero.blue + zero.alpha, 0);
    EXPECT_FALSE(isDefined(color));
    watch(color);

    // The pairs give FF = 255, 80 = 128 and 00 = 0. The text has no alpha, and parsing sets it to
    // 255.
    EXPECT_EQ(parse(color, DE_ID_VALUE, u"#FF8000"), 1);
    DEColorValueInfo read = valueOf(color);
    EXPECT_EQ(read.red, 255);
    EXPECT_EQ(read.green, 128);
    EXPECT_EQ(read.blue, 0);
    EXPECT_EQ(read.alpha, 255);
    EXPECT_TRUE(isDefined(color));
    EXPECT_EQ(notifications(), 1);
    EXPECT_EQ(valueElements(color), "<value>#FF8000</value>");

    // Seven characters without the hash change nothing.
    EXPECT_EQ(parse(color, DE_ID_VALUE, u"xFF8000"), 0);
    EXPECT_TRUE(isDefined(color));
    EXPECT_EQ(valueOf(color).green, 128);
    EXPECT_EQ(notifications(), 1);

    // Another length makes the color undefined; it is then not written.
    EXPECT_EQ(parse(color, DE_ID_VALUE, u"FF8000"), 0);
    EXPECT_FALSE(isDefined(color));
    EXPECT_EQ(notifications(), 2);
    EXPECT_EQ(valueElements(color), "");

    // Six characters with a hash still have the wrong length. The next text has seven, and its
    // digits in mixed case are written back in upper case.
    EXPECT_EQ(parse(color, DE_ID_VALUE, u"#a0b0c"), 0);
    EXPECT_EQ(parse(color, DE_ID_VALUE, u"#0a0B0c"), 1);
    EXPECT_EQ(valueElements(color), "<value>#0A0B0C</value>");
    // Characters that are no hexadecimal digits end their pair's number.
    EXPECT_EQ(parse(color, DE_ID_VALUE, u"#G1\u00e9\u00e9Z9"), 1);
    // Each pair begins with a character that is no digit, so G1 and Z9 give 0 although a digit
    // follows. The text still counts as read.
    EXPECT_EQ(valueElements(color), "<value>#000000</value>");
}

TEST_F(Color, NotifiesOnlyWhenAByteChanges) {
    sDEObject* color = make(DE_ID_COLOR);
    watch(color);
    DEColorValueInfo value{10, 20, 30, 40};
    EXPECT_EQ(DEProcessMessage(color, DE_ID_SET_COLOR_VALUE, &value), 0);
    EXPECT_EQ(notifications(), 1);
    // The same four bytes again are accepted with 0 but notify nobody. Alpha is stored as given
    // here, 40, unlike the 255 a text gives.
    EXPECT_EQ(DEProcessMessage(color, DE_ID_SET_COLOR_VALUE, &value), 0);
    EXPECT_EQ(notifications(), 1);
    EXPECT_EQ(valueOf(color).alpha, 40);
    EXPECT_EQ(DEProcessMessage(color, DE_ID_SET_COLOR_VALUE, nullptr), -1);
}

}  // namespace

}  // namespace color_test

// The string class.
#include "BaseTesting.h"

namespace string_test {

namespace {

using String = ovxtest::BaseObjectsTest;

// Reading answers 0 even when text was written, so success shows in the stream and not in the
// answer.
std::u16string valueOf(sDEObject* string) {
    ovxtest::StreamText text;
    EXPECT_EQ(DEProcessMessage(string, DE_ID_GET_STRING_VALUE, &text.stream), 0);
    return text.text;
}

TEST_F(String, AnEmptyStringWritesNothingAtAll) {
    sDEObject* string = make(DE_ID_STRING);
    EXPECT_TRUE(isDefined(string));
    // The bit gives the string a state that could be saved. It is still left out, because an empty
    // string drops all its elements, not just the value.
    DESetObjectStateBits(string, DE_STATE_LOCKED, DE_STATE_LOCKED);
    int answer = -5;
    EXPECT_EQ(valueElements(string, &answer), "");
    EXPECT_EQ(answer, 0);
}

TEST_F(String, SetAndParseReplaceTheTextWithoutNotifying) {
    sDEObject* string = make(DE_ID_STRING);
    watch(string);
    // The argument is the text itself, cast because messages take a plain void pointer. Markup
    // characters are stored unescaped.
    EXPECT_EQ(DEProcessMessage(string, DE_ID_SET_STRING_VALUE, const_cast<char16_t*>(u"caf\u00e9 <&>")), 0);
    EXPECT_EQ(valueOf(string), u"caf\u00e9 <&>");
    // This character takes two UTF-16 units, and both have to come through the parser.
    EXPECT_EQ(parse(string, DE_ID_VALUE, u"\U0001F600"), 1);
    EXPECT_EQ(valueOf(string), u"\U0001F600");
    // Null is accepted and empties the string, unlike for an int, which refuses it.
    EXPECT_EQ(DEProcessMessage(string, DE_ID_SET_STRING_VALUE, nullptr), 0);
    EXPECT_EQ(valueOf(string), u"");
    EXPECT_EQ(notifications(), 0);
}

TEST_F(String, TakesNoAttributesAndCopiesItsText) {
    sDEObject* string = make(DE_ID_STRING);
    sDEObject* other = make(DE_ID_STRING);
    EXPECT_EQ(DESetAttribute(string, DE_ID_TARGET, 1, &other), -1);
    EXPECT_EQ(parse(other, DE_ID_VALUE, u"copied"), 1);
    DEProcessMessage(string, DE_ID_COPY_VALUE, other);
    EXPECT_EQ(valueOf(string), u"copied");
}

}  // namespace

}  // namespace string_test

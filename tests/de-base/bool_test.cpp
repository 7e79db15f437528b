// The bool class.
#include "BaseTesting.h"

namespace bool_test {

namespace {

using Bool = ovxtest::BaseObjectsTest;

// Leading white space and upper case are accepted, and true is written back in lower case. "yes"
// answers 0 and also clears the defined state, so each of the two parses notifies once.
TEST_F(Bool, ReadsAndWritesTrueAndFalse) {
    sDEObject* flag = make(DE_ID_BOOL);
    watch(flag);
    EXPECT_EQ(parse(flag, DE_ID_VALUE, u" TRUE"), 1);
    EXPECT_TRUE(isDefined(flag));
    EXPECT_EQ(valueElements(flag), "<value>true</value>");
    EXPECT_EQ(parse(flag, DE_ID_VALUE, u"yes"), 0);
    EXPECT_FALSE(isDefined(flag));
    EXPECT_EQ(valueElements(flag), "");
    EXPECT_EQ(notifications(), 2);
}

TEST_F(Bool, SetComparesTruthNotWords) {
    sDEObject* flag = make(DE_ID_BOOL);
    int value = 1;
    ASSERT_EQ(DEProcessMessage(flag, DE_ID_SET_BOOL_VALUE, &value), 0);
    watch(flag);
    // 2 differs from the stored 1 as a number but not in truth, so nothing is notified.
    value = 2;
    EXPECT_EQ(DEProcessMessage(flag, DE_ID_SET_BOOL_VALUE, &value), 0);
    EXPECT_EQ(notifications(), 0);
    value = 0;
    EXPECT_EQ(DEProcessMessage(flag, DE_ID_SET_BOOL_VALUE, &value), 0);
    EXPECT_EQ(notifications(), 1);
    // Starts at 9 so that reading 0 proves the message wrote it.
    int read = 9;
    EXPECT_EQ(DEProcessMessage(flag, DE_ID_GET_BOOL_VALUE, &read), 0);
    EXPECT_EQ(read, 0);
}

}  // namespace

}  // namespace bool_test

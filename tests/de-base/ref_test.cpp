// The ref class: its target, and value changes passed on.
#include <ovxbase/DEHelpers.h>

#include "BaseTesting.h"

namespace ref_test {

namespace {

using Ref = ovxtest::BaseObjectsTest;

TEST_F(Ref, AnswersItsTargetAndPassesChangesOn) {
    sDEObject* value = make(DE_ID_INT);
    sDEObject* ref = make(DE_ID_REF);
    // A pointer that is not null, and is never followed, shows that the message clears the result
    // itself when there is no target.
    sDEObject* target = reinterpret_cast<sDEObject*>(1);
    EXPECT_EQ(DEProcessMessage(ref, DE_ID_GET_TARGET, &target), 0);
    EXPECT_EQ(target, nullptr);
    // The same valid object twice, so that the count of two is the one thing that can be refused.
    sDEObject* two[2] = {value, value};
    EXPECT_EQ(DESetAttribute(ref, DE_ID_TARGET, 2, two), -1) << "one target only";
    ASSERT_EQ(DESetAttribute(ref, DE_ID_TARGET, 1, &value), 1);
    EXPECT_EQ(DEProcessMessage(ref, DE_ID_GET_TARGET, &target), 1);
    EXPECT_EQ(target, value);
    EXPECT_EQ(DEProcessMessage(ref, DE_ID_GET_TARGET, nullptr), -1);

    // The links have to exist before the value changes, as they carry the change to the ref. The
    // observer watches the ref, not the int, so the one notification must have been passed on.
    ASSERT_GE(DEProcessMessage(ref, DE_ID_CREATE_LINKS, nullptr), 0);
    watch(ref);
    int number = 8;
    DEProcessMessage(value, DE_ID_SET_INT_VALUE, &number);
    EXPECT_EQ(notifications(), 1);
}

}  // namespace

}  // namespace ref_test

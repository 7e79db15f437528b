// The seq class and its elements: value changes passed on.
#include <ovxbase/DEHelpers.h>

#include "BaseTesting.h"

namespace seq_test {

namespace {

using Seq = ovxtest::BaseObjectsTest;

TEST_F(Seq, PassesChangesOfItsElementsOnToItsObservers) {
    sDEObject* values[2] = {make(DE_ID_INT), make(DE_ID_INT)};
    sDEObject* sequence = make(DE_ID_SEQ);
    ASSERT_EQ(DESetAttribute(sequence, DE_ID_ELEMENTS, 2, values), 1);
    // The sequence has to be linked to its elements, and further down the element to the sequence,
    // before a change can travel the whole way.
    ASSERT_GE(DEProcessMessage(sequence, DE_ID_CREATE_LINKS, nullptr), 0);

    sDEObject* index = make(DE_ID_INT);
    ASSERT_EQ(parse(index, DE_ID_VALUE, u"1"), 1);
    sDEObject* element = make(DE_ID_SEQ_ELEMENT);
    ASSERT_EQ(DESetAttribute(element, DE_ID_TARGET, 1, &sequence), 1);
    ASSERT_EQ(DESetAttribute(element, DE_ID_INDEX, 1, &index), 1);
    ASSERT_GE(DEProcessMessage(element, DE_ID_CREATE_LINKS, nullptr), 0);
    // Indices count from zero: index 1 gives the second value.
    EXPECT_EQ(DEDereference(element), values[1]);

    watch(element);
    int number = 3;
    // The changed value is not the one the element refers to. The element still notifies once,
    // because it hears of a change from the sequence and not from its own value.
    DEProcessMessage(values[0], DE_ID_SET_INT_VALUE, &number);
    EXPECT_EQ(notifications(), 1) << "through the sequence to its element";
}

}  // namespace

}  // namespace seq_test

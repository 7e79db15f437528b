// if: the ref follows the condition; object_copy_of_object: the copy keeps
// its own state.
#include "RelationScene.h"

namespace if_test {

using namespace ovxtest;

namespace {

using If = RelationScene;

// Runs the relations if and object_copy_of_object on small documents. Each test wires inputs and
// an output to a relation, runs it and reads the output, then changes an input and runs it again,
// so later steps also show that an old result is replaced. The first test takes the condition
// through missing, true, false and undefined.
TEST_F(If, TheRefPointsAtTheSelectedObject) {
    sDEObject* choice = relation(DE_ID_IF);
    sDEObject* yes = makeInt(document, 1);
    sDEObject* no = makeInt(document, 2);
    sDEObject* undecided = makeInt(document, 3);
    sDEObject* out = DECreateObject(DE_ID_REF, document, nullptr);
    set(choice, DE_ID_IN_TRUE_OBJECT, {yes});
    set(choice, DE_ID_IN_FALSE_OBJECT, {no});
    set(choice, DE_ID_IN_UNDEF_OBJECT, {undecided});
    set(choice, DE_ID_OUT_REF, {out});
    EXPECT_EQ(run(choice), 0);
    // A missing condition counts as undefined, so the third object is selected.
    EXPECT_EQ(DEGetAttributeElement(out, DE_ID_TARGET, 0), undecided);
    sDEObject* condition = makeBool(document, true);
    set(choice, DE_ID_IN_CONDITION, {condition});
    EXPECT_EQ(run(choice), 0);
    EXPECT_EQ(DEDereference(out), yes);
    int no_ = 0;
    DEProcessMessage(condition, DE_ID_SET_BOOL_VALUE, &no_);
    EXPECT_EQ(run(choice), 0);
    EXPECT_EQ(DEDereference(out), no);
    setDefined(condition, false);
    // With an undefined condition and nothing to select, the ref is emptied; it does not go on
    // pointing at the object from the last run.
    DEClearAttribute(choice, DE_ID_IN_UNDEF_OBJECT);
    EXPECT_EQ(run(choice), 0);
    EXPECT_EQ(DEGetAttributeSize(out, DE_ID_TARGET), 0);
}

TEST_F(If, ACopyTakesTheValueButKeepsItsState) {
    sDEObject* copy = relation(DE_ID_OBJECT_COPY_OF_OBJECT);
    sDEObject* source = makeInt(document, 42);
    sDEObject* out = makeInt(document, 0);
    // The second argument names the bits to change and the third their new values, so this selects
    // and locks the output and clears no-display.
    DESetObjectStateBits(out, DE_STATE_SELECTED | DE_STATE_LOCKED | DE_STATE_NO_DISPLAY,
                         DE_STATE_SELECTED | DE_STATE_LOCKED);
    // The output comes first and the input second.
    sDEObject* pair[2] = {out, source};
    EXPECT_EQ(DEProcessMessage(copy, DE_ID_SET_IO_ATTRIBUTES, pair), 1);
    run(copy);
    EXPECT_EQ(intValue(out), 42);
    EXPECT_TRUE(defined(out));
    EXPECT_EQ(DEGetObjectStateBits(out, DE_STATE_SELECTED | DE_STATE_LOCKED | DE_STATE_NO_DISPLAY),
              static_cast<int>(DE_STATE_SELECTED | DE_STATE_LOCKED));
    // Objects it lies on: its input.
    std::vector<sDEObject*> reported;
    DEGetObjectsOnInfo on{
        [](void* user, sDEObject* o) { static_cast<std::vector<sDEObject*>*>(user)->push_back(o); },
        &reported};
    EXPECT_EQ(DEProcessMessage(copy, DE_ID_GET_OBJECTS_ON, &on), 0);
    EXPECT_EQ(reported, std::vector<sDEObject*>{source});
    // An undefined input leaves the copy undefined; a missing pair clears both.
    setDefined(source, false);
    run(copy);
    EXPECT_FALSE(defined(out));
    // Half a pair is accepted with 1 but leaves the relation without an input, and so with no
    // objects to report, which the last line sees as -1.
    sDEObject* half[2] = {out, nullptr};
    EXPECT_EQ(DEProcessMessage(copy, DE_ID_SET_IO_ATTRIBUTES, half), 1);
    EXPECT_EQ(DEGetAttributeSize(copy, DE_ID_IN_OBJECT), 0);
    EXPECT_EQ(DEProcessMessage(copy, DE_ID_GET_OBJECTS_ON, &on), -1);
}

}  // namespace

}  // namespace if_test

// Macro instances: linking, cloning once on activation with the instance's
// own inputs, members added by hand, and instances read back from a file.
#include <ovxde/DEObjectTree.h>

#include <iostream>
#include <sstream>

#include "RelationScene.h"

namespace macro_instance_test {

using namespace ovxtest;

namespace {

// Captures what is written to std::cerr while it lives.
struct CerrCapture {
    // Must stay declared before the saved pointer: members are built in this order, and the
    // constructor hands this stream's buffer to std::cerr while setting the pointer.
    std::ostringstream text;
    std::streambuf* saved;
    CerrCapture() : saved(std::cerr.rdbuf(text.rdbuf())) {}
    // The body runs before the members are destroyed, so std::cerr has its old buffer back before
    // the one it was writing to goes away.
    ~CerrCapture() { std::cerr.rdbuf(saved); }
};

int memberCount(sDEObject* owner) {
    DEObjectEnumerator none{nullptr, nullptr};
    return DEGetMembersMatchingClass(owner, 0, &none);
}

class MacroInstance : public RelationScene {
protected:
    // Builds the macro and one instance of it. The instance holds its own input and output under
    // attributes named after the macro's members, m_in and m_out, and this shared name is what
    // ties an attribute to the member it replaces.
    void SetUp() override {
        RelationScene::SetUp();
        // The macro doubles its input: out = in + in.
        macro = DECreateObject(DE_ID_MACRO, document, nullptr);
        sDEObject* in = named(makeInt(macro, 0), u"m_in");
        // The state bits mark which members stand for the inputs and outputs of the macro. The sum
        // between them gets no such bit, and it is what the instance clones.
        DESetObjectStateBits(in, DE_STATE_MACRO_IN, DE_STATE_MACRO_IN);
        sDEObject* result = named(makeInt(macro, 0), u"m_out");
        DESetObjectStateBits(result, DE_STATE_MACRO_OUT, DE_STATE_MACRO_OUT);
        sDEObject* sum = named(DECreateObject(DE_ID_INT_SUM, macro, nullptr), u"m_sum");
        set(sum, DE_ID_IN_POS_INTS, {in, in});
        set(sum, DE_ID_OUT_INT, {result});

        input = makeInt(document, 21);
        output = makeInt(document, 0);
        instance = DECreateObject(DE_ID_MACRO_INSTANCE, document, nullptr);
        // The ID lets a test find the same instance again in a copy of the document.
        DEAssignID(instance);
        set(instance, DE_ID_IN_MACRO, {macro});
        set(instance, DEGetStringIndex(u"m_in", 0), {input});
        set(instance, DEGetStringIndex(u"m_out", 0), {output});
    }
    // The state bit alone does not start the cloning; the message that follows does. The bit is
    // set first so that the instance finds itself active when it is told. Without an argument the
    // fixture's instance is meant.
    void activate(sDEObject* which = nullptr) {
        sDEObject* target = which ? which : instance;
        DESetObjectStateBits(target, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
        DEProcessMessage(target, DE_ID_NOTIFY_ACTIVITY_CHANGED, nullptr);
    }

    sDEObject* macro = nullptr;
    sDEObject* input = nullptr;
    sDEObject* output = nullptr;
    sDEObject* instance = nullptr;
};

TEST_F(MacroInstance, ClonesOnceWithItsOwnInputs) {
    // Linking succeeds but adds no members; cloning waits for the activation.
    EXPECT_EQ(DEProcessMessage(instance, DE_ID_CREATE_LINKS, nullptr), 0);
    EXPECT_EQ(memberCount(instance), 0);
    CerrCapture log;
    activate();
    // The second activation must neither clone again nor write a complaint, hence one member and
    // an empty log below.
    activate();
    EXPECT_EQ(log.text.str(), "");
    // Of the macro's three members only the sum is copied. The input and output are not, since the
    // instance's own objects take their place.
    ASSERT_EQ(memberCount(instance), 1);
    sDEObject* sum = DEGetMemberByID(instance, DEGetStringIndex(u"m_sum", 0));
    ASSERT_NE(sum, nullptr);
    EXPECT_NE(sum, DEGetMemberByID(macro, DEGetStringIndex(u"m_sum", 0)));
    // Index 1 is the second of the two summands. Both named m_in in the macro, so each use has to
    // be replaced, not just the first.
    EXPECT_EQ(DEGetAttributeElement(sum, DE_ID_IN_POS_INTS, 1), input);
    EXPECT_EQ(DEGetAttributeElement(sum, DE_ID_OUT_INT, 0), output);
    // The clone works on the instance's objects: 21 + 21 = 42 arrives in the output made by SetUp.
    DEProcessMessage(sum, DE_ID_OPERATE, nullptr);
    EXPECT_EQ(intValue(output), 42);
    EXPECT_NE(DEGetObjectStateBits(instance, DE_STATE_ACTIVE), 0);
    EXPECT_EQ(DEGetObjectStateBits(instance, DE_STATE_INACTIVABLE), 0);
}

TEST_F(MacroInstance, AnAttributeWithoutMacroMemberStopsLinksAndCloning) {
    set(instance, DEGetStringIndex(u"m_missing", 1), {input});
    // The macro has no member m_missing, so linking fails with -1, and a later activation leaves
    // the instance empty rather than cloning part of the macro.
    EXPECT_EQ(DEProcessMessage(instance, DE_ID_CREATE_LINKS, nullptr), -1);
    activate();
    EXPECT_EQ(memberCount(instance), 0);
}

TEST_F(MacroInstance, AMemberAddedByHandMakesItInactivable) {
    activate();
    // Capturing begins after the activation, so the text compared below comes from the member
    // added by hand alone.
    CerrCapture log;
    makeInt(instance, 1);
    EXPECT_EQ(log.text.str(), "Member added in macro instance\n");
    EXPECT_NE(DEGetObjectStateBits(instance, DE_STATE_INACTIVABLE), 0);
    // The instance is switched off as well as marked, so the two bits have to be checked
    // separately.
    EXPECT_EQ(DEGetObjectStateBits(instance, DE_STATE_ACTIVE), 0);
}

TEST_F(MacroInstance, AnInstanceReadBackDoesNotCloneAgain) {
    activate();
    ASSERT_EQ(memberCount(instance), 1);
    sDETreeRep* tree = DESerializeObject(document);
    ASSERT_NE(tree, nullptr);
    // The capture covers the parsing too: a member that comes back from the file must not be
    // reported as one added by hand.
    CerrCapture log;
    sDEObject* copy = DEParseObject(tree, nullptr, nullptr);
    DEDestroyTreeRep(tree);
    ASSERT_NE(copy, nullptr);
    sDEObject* reread = DEGetMemberByID(copy, DEGetID(instance));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(memberCount(reread), 1);
    // The reread instance already has its sum, so activating it leaves the count at 1 and does not
    // make it inactivable.
    activate(reread);
    EXPECT_EQ(memberCount(reread), 1);
    EXPECT_EQ(log.text.str(), "");
    EXPECT_EQ(DEGetObjectStateBits(reread, DE_STATE_INACTIVABLE), 0);
    // The copy was parsed without an owner, so the test destroys it itself.
    DEDestroyObject(copy);
}

TEST_F(MacroInstance, WithoutMacroItStaysEmpty) {
    DEClearAttribute(instance, DE_ID_IN_MACRO);
    // A missing macro is no error, unlike an attribute that matches no member: linking answers 0
    // here, not -1.
    EXPECT_EQ(DEProcessMessage(instance, DE_ID_CREATE_LINKS, nullptr), 0);
    activate();
    EXPECT_EQ(memberCount(instance), 0);
}

}  // namespace

}  // namespace macro_instance_test

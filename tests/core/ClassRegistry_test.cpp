// Class registration, data layout, dispatch and the root class's answers.
#include <ovxde/DETreeRep.h>

#include <cstring>
#include <string>

#include "Object.h"
#include "ObjectTesting.h"
#include "WideText.h"

namespace classregistry_test {

using namespace ovxtest;

namespace {

// kPoint derives from kShape, which derives from the root class. Their own parts are 8 and 40
// bytes, the numbers behind the offsets checked below.
constexpr int kShape = 7002;
constexpr int kPoint = 7500;

// Journals the message first and then lets the root class answer, so a test sees both the delivery
// and the root's result.
int shape_proc(sDEObject* object, int message, void* argument) {
    record(object, message, argument);
    return object_proc(object, message, argument);
}
// Goes through shape_proc instead of recording by itself, so a message to a point is journalled
// once and still reaches the root.
int point_proc(sDEObject* object, int message, void* argument) {
    return shape_proc(object, message, argument);
}

class ClassRegistryTest : public ObjectTest {
protected:
    // The base has to be registered before the derived class, since a class registered with an
    // unknown base gets no base at all. If the ids are already known, these calls leave the first
    // registration in place.
    void SetUp() override {
        ObjectTest::SetUp();
        DERegisterClass(kShape, de::kObjectClass, 40, shape_proc);
        DERegisterClass(kPoint, kShape, 8, point_proc);
    }
};

TEST_F(ClassRegistryTest, PartsFollowTheBasesInTheDataBlock) {
    // The refused call asks for 4 bytes. The offset of 40 checked below shows that the first size
    // still counts.
    EXPECT_EQ(DERegisterClass(kShape, de::kObjectClass, 4, shape_proc), -1);  // first registration stays
    sDEObject* point = make(kPoint);
    auto* block = static_cast<unsigned char*>(DEGetRep(point, kShape));
    ASSERT_NE(block, nullptr);
    // The part of kShape takes bytes 0 to 39, so the part of kPoint begins at 40 and the block
    // ends at 40 + 8 = 48. The root class adds no bytes of its own.
    EXPECT_EQ(DEGetRep(point, kPoint), block + 40);
    EXPECT_EQ(de::fromHandle(point)->classRecord->dataEnd, 48);
    // The whole block starts zeroed.
    unsigned char zeros[48] = {};
    EXPECT_EQ(std::memcmp(block, zeros, 48), 0);
}

TEST_F(ClassRegistryTest, RepIsOnlyGivenForClassesOfTheObjectsChain) {
    sDEObject* shape = make(kShape);
    EXPECT_NE(DEGetRep(shape, kShape), nullptr);
    EXPECT_EQ(DEGetRep(shape, kPoint), nullptr);  // would lie past the 40-byte block
    EXPECT_EQ(DEGetRep(shape, kThing), nullptr);
    EXPECT_EQ(DEGetRep(shape, 99999), nullptr);
    EXPECT_EQ(DEGetRep(nullptr, kShape), nullptr);
    EXPECT_EQ(DEGetRep(make(kRefusing), kRefusing), nullptr);  // chain of size 0: no block
}

TEST_F(ClassRegistryTest, DerivationTests) {
    sDEObject* point = make(kPoint);
    // Class 0 stands for any class, so every object matches it. A null object answers -1, which
    // keeps "no object" apart from the plain "no" of 0.
    EXPECT_EQ(DEIsA(point, 0), 1);
    EXPECT_EQ(DEIsA(nullptr, 0), -1);
    EXPECT_EQ(DEIsA(point, kShape), 1);
    EXPECT_EQ(DEIsA(point, de::kObjectClass), 1);
    EXPECT_EQ(DEIsA(point, kThing), 0);
    EXPECT_EQ(DEIsA(point, 99999), 0);
    // The wildcard 0 matches even an id that was never registered, while a real base such as the
    // root class does not.
    EXPECT_EQ(DEIsClassA(99999, 0), 1);
    EXPECT_EQ(DEIsClassA(99999, de::kObjectClass), 0);
    // A class counts as derived from itself, and derivation runs one way only: a point is a shape,
    // a shape is not a point.
    EXPECT_EQ(DEIsClassA(kPoint, kPoint), 1);
    EXPECT_EQ(DEIsClassA(kPoint, de::kObjectClass), 1);
    EXPECT_EQ(DEIsClassA(kShape, kPoint), 0);
    EXPECT_EQ(DEGetClassMessageProc(kPoint), &point_proc);
    EXPECT_EQ(DEGetClassMessageProc(99999), nullptr);
}

TEST_F(ClassRegistryTest, UnknownBaseGivesAClassWithoutBase) {
    constexpr int kOrphan = 7600;
    DERegisterClass(kOrphan, 98765, 12, shape_proc);
    sDEObject* orphan = make(kOrphan);
    // With no base in front of it, the part of the class starts at the very beginning of the data
    // block.
    EXPECT_EQ(DEGetRep(orphan, kOrphan), de::fromHandle(orphan)->data.get());
    // The registry's chain does not contain the root class, although shape_proc still passes
    // messages on to object_proc by a direct call. Derivation answers follow the registration, not
    // what the procedure calls.
    EXPECT_EQ(DEIsA(orphan, de::kObjectClass), 0);
}

TEST_F(ClassRegistryTest, Dispatch) {
    // No object or no class answers -1, while a known class that does not handle the message
    // answers 0. Callers can tell the two apart.
    EXPECT_EQ(DEProcessMessage(nullptr, 1, nullptr), -1);
    EXPECT_EQ(DEProcessClassMessage(99999, 1, nullptr), -1);
    EXPECT_EQ(DEProcessClassMessage(de::kObjectClass, 424242, nullptr), 0);
    sDEObject* thing = make();
    // Cleared after creation, so that the single entry expected below is the dispatched message
    // and nothing that make() caused.
    journal().clear();
    int argument = 0;
    EXPECT_EQ(DEProcessMessage(thing, 424242, &argument), 0);
    ASSERT_EQ(journal().size(), 1u);
    EXPECT_EQ(journal()[0], (Message{thing, 424242, &argument}));
}

TEST_F(ClassRegistryTest, RootCopiesDefinedAndInactivableAndHides) {
    sDEObject* source = make();
    sDEObject* target = make();
    DESetObjectStateBits(source, 0x1F1F7F,
                         DE_STATE_DEFINED | DE_STATE_ACTIVE | DE_STATE_SELECTED | DE_STATE_INACTIVABLE);
    DESetObjectStateBits(target, 0x1F1F7F, DE_STATE_LOCKED | DE_STATE_HIGHLIGHTED);
    EXPECT_EQ(DEProcessMessage(target, de::kCopyValue, source), 0);
    // Of the source's four bits only DEFINED and INACTIVABLE arrive; ACTIVE and SELECTED stay
    // behind. The target loses its own LOCKED and HIGHLIGHTED, and gains NO_DISPLAY and
    // NO_PICKING, which neither object had.
    EXPECT_EQ(DEGetObjectStateBits(target, 0xFFFFFFFF),
              static_cast<int>(DE_STATE_DEFINED | DE_STATE_INACTIVABLE | DE_STATE_NO_DISPLAY |
                               DE_STATE_NO_PICKING));
    EXPECT_EQ(DEProcessMessage(target, de::kCopyValue, nullptr), -1);
}

TEST_F(ClassRegistryTest, RootLabel) {
    sDEObject* thing = make();
    std::u16string written;
    int calls = 0;
    // The callback is a lambda without captures, because it has to convert to a plain function
    // pointer. Everything it needs therefore travels through the one user pointer.
    struct Sink {
        std::u16string* text;
        int* calls;
    } sink{&written, &calls};
    sDEOutStream out{[](void* user, const DEWChar* text, int count) {
                         auto* s = static_cast<Sink*>(user);
                         s->text->append(text, count);
                         ++*s->calls;
                     },
                     &sink};
    EXPECT_EQ(DEProcessMessage(thing, de::kGetObjectLabel, &out), 0);
    EXPECT_EQ(calls, 1);  // also for the empty label
    EXPECT_EQ(DEProcessMessage(thing, de::kSetObjectLabel, const_cast<DEWChar*>(u"A'")), 1);
    EXPECT_EQ(DEProcessMessage(thing, de::kGetObjectLabel, &out), 0);
    // The sink appends, so this also shows that the first call, made while the label was empty,
    // contributed no characters.
    EXPECT_EQ(u8(written), "A'");
    // A null argument is a valid request that clears the label. For reading, in contrast, null
    // leaves no stream to write to and answers -1.
    EXPECT_EQ(DEProcessMessage(thing, de::kSetObjectLabel, nullptr), 1);
    EXPECT_TRUE(de::fromHandle(thing)->label.empty());
    EXPECT_EQ(DEProcessMessage(thing, de::kGetObjectLabel, nullptr), -1);
}

// Flattens the direct children into "id=text;" in list order, so that one string comparison checks
// ids, texts and order together. Deeper levels are not visited, and a null text shows as "(null)".
std::string childTexts(const sDETreeRep* element) {
    std::string out;
    for (const sDETreeRep* c = element->child; c != nullptr; c = c->next) {
        out += std::to_string(c->elementId) + "=" + (c->text ? u8(c->text) : "(null)") + ";";
    }
    return out;
}

TEST_F(ClassRegistryTest, RootWritesStateAndLabelInFrontOfTheChildren) {
    sDEObject* thing = make();
    sDETreeRep* element = DECreateTreeRep(kThing, nullptr);
    // This child stands for what is already in the element. It has to end up last, behind the
    // state and the label.
    DEInsertTreeRepChild(element, DECreateTreeRep(9000, u"x"));

    // DEFINED and ACTIVE are not written to a document and the label is empty, so no element is
    // added and the answer is still 0.
    DESetObjectStateBits(thing, 0x1F1F7F, DE_STATE_DEFINED | DE_STATE_ACTIVE);
    EXPECT_EQ(DEProcessMessage(thing, de::kSerializeValueElements, element), 0);
    EXPECT_EQ(childTexts(element), "9000=x;");  // nothing to write

    // Every bit a document keeps, the ones above bit 7 included.
    DESetObjectStateBits(thing, 0x1F1F7F,
                         DE_STATE_DEFINED | DE_STATE_LOCKED | DE_STATE_NO_DISPLAY | DE_STATE_NO_SERIALIZE |
                             DE_STATE_NO_PICKING | DE_STATE_INACTIVABLE | DE_STATE_MACRO_IN |
                             DE_STATE_MACRO_OUT | DE_STATE_MACRO_OPT | DE_STATE_NO_UNDO);
    DEProcessMessage(thing, de::kSetObjectLabel, const_cast<DEWChar*>(u"P"));
    EXPECT_EQ(DEProcessMessage(thing, de::kSerializeValueElements, element), 0);
    // DEFINED, INACTIVABLE and NO_UNDO were set too but have no word in the text. The state
    // element comes first, then the label, then the child that was there before.
    EXPECT_EQ(childTexts(element),
              "1027=locked no_display no_serialize no_picking macro_in macro_out macro_opt;1007=P;9000=x;");
    EXPECT_EQ(DEProcessMessage(thing, de::kSerializeValueElements, nullptr), -1);
    DEDestroyTreeRep(element);
}

TEST_F(ClassRegistryTest, RootReadsStateAndKeepsTheEnginesOwnBits) {
    sDEObject* thing = make();
    // Parsing replaces the bits a document can hold and keeps the others. In the first row
    // MACRO_IN is not in the text and goes, LOCKED and NO_DISPLAY come in, and DEFINED and ACTIVE
    // stay. The order and case of the words do not matter. An unknown word answers -1 and changes
    // nothing, whereas a null text is valid and clears the document's bits, as LOCKED in the last
    // row.
    struct Case {
        const char16_t* text;
        uint32_t before;
        int answer;
        uint32_t after;
    } cases[] = {
        {u"no_display locked", DE_STATE_DEFINED | DE_STATE_ACTIVE | DE_STATE_MACRO_IN, 1,
         DE_STATE_DEFINED | DE_STATE_ACTIVE | DE_STATE_NO_DISPLAY | DE_STATE_LOCKED},
        {u"MACRO_OPT no_picking", DE_STATE_INACTIVABLE, 1,
         DE_STATE_INACTIVABLE | DE_STATE_MACRO_OPT | DE_STATE_NO_PICKING},
        // Bits the engine keeps for itself are not taken from a document.
        {u"defined active no_serialize", DE_STATE_INACTIVABLE, 1,
         DE_STATE_INACTIVABLE | DE_STATE_NO_SERIALIZE},
        {u"nonsense", DE_STATE_DEFINED | DE_STATE_LOCKED, -1, DE_STATE_DEFINED | DE_STATE_LOCKED},
        {u"", DE_STATE_DEFINED | DE_STATE_LOCKED, -1, DE_STATE_DEFINED | DE_STATE_LOCKED},
        {nullptr, DE_STATE_DEFINED | DE_STATE_ACTIVE | DE_STATE_LOCKED, 1,
         DE_STATE_DEFINED | DE_STATE_ACTIVE},
    };
    for (const Case& c : cases) {
        // Written straight into the object, so each row starts from exactly these bits, whatever
        // the row before left.
        de::fromHandle(thing)->state = c.before;
        sDETreeRep* element = DECreateTreeRep(de::kStateElement, c.text);
        EXPECT_EQ(DEProcessMessage(thing, de::kParseValueElement, element), c.answer)
            << (c.text ? u8(c.text) : "null");
        EXPECT_EQ(de::fromHandle(thing)->state, c.after) << (c.text ? u8(c.text) : "null");
        DEDestroyTreeRep(element);
    }
}

TEST_F(ClassRegistryTest, StateWrittenThenReadGivesTheSameBits) {
    sDEObject* source = make();
    sDEObject* target = make();
    const uint32_t kept = DE_STATE_LOCKED | DE_STATE_NO_DISPLAY | DE_STATE_NO_PICKING | DE_STATE_MACRO_OUT;
    DESetObjectStateBits(source, 0x1F1F7F, kept);
    sDETreeRep* element = DECreateTreeRep(kThing, nullptr);
    DEProcessMessage(source, de::kSerializeValueElements, element);
    // The source has no label, so the state element is the only child written and can be handed to
    // the parser as it is.
    ASSERT_NE(element->child, nullptr);
    EXPECT_EQ(DEProcessMessage(target, de::kParseValueElement, element->child), 1);
    // Compared under the mask, because the target may carry bits of its own that a document does
    // not hold.
    EXPECT_EQ(de::fromHandle(target)->state & de::kSerializableStateMask, kept);
    DEDestroyTreeRep(element);
}

TEST_F(ClassRegistryTest, RootReadsLabelAndIgnoresOtherElements) {
    sDEObject* thing = make();
    sDETreeRep* label = DECreateTreeRep(de::kLabelElement, u"M_1");
    sDETreeRep* empty = DECreateTreeRep(de::kLabelElement, nullptr);
    sDETreeRep* other = DECreateTreeRep(9001, u"1");
    // The answers tell the caller what happened to the element: 1 when it was taken, 0 when it is
    // not one the root knows, -1 when there is none.
    EXPECT_EQ(DEProcessMessage(thing, de::kParseValueElement, label), 1);
    EXPECT_EQ(u8(de::fromHandle(thing)->label), "M_1");
    EXPECT_EQ(DEProcessMessage(thing, de::kParseValueElement, other), 0);
    // Comes after "M_1" was read, so that the clearing by a label element without text is visible.
    EXPECT_EQ(DEProcessMessage(thing, de::kParseValueElement, empty), 1);
    EXPECT_TRUE(de::fromHandle(thing)->label.empty());
    EXPECT_EQ(DEProcessMessage(thing, de::kParseValueElement, nullptr), -1);
    // The three elements were never linked to each other, so each one is destroyed by itself.
    DEDestroyTreeRep(label);
    DEDestroyTreeRep(empty);
    DEDestroyTreeRep(other);
}

// Runs last in this program: it clears the registry.
TEST_F(ClassRegistryTest, ZzMessagesToObjectsOfAClearedClassAnswerMinusOne) {
    sDEObject* thing = make();
    // The object outlives its class here. It must answer every question below without the class:
    // -1 for messages, null for its data, 0 for derivation.
    de::clearClassRegistry();
    EXPECT_EQ(DEProcessMessage(thing, 424242, nullptr), -1);
    EXPECT_EQ(DEGetRep(thing, kThing), nullptr);
    EXPECT_EQ(DEIsA(thing, kThing), 0);
    EXPECT_EQ(DEGetClassMessageProc(de::kObjectClass), nullptr);
    // The root goes in before the test classes, which name it as their base.
    EXPECT_EQ(de::registerRootClass(), 1);
    registerTestClasses();
    EXPECT_EQ(DEProcessMessage(thing, 424242, nullptr), -1);  // its class record is gone for good
    // Destruction does not depend on the class and still succeeds.
    EXPECT_EQ(DEDestroyObject(thing), 1);
    // Messages no longer reach the class's procedure, so the test takes the handle out of the list
    // itself.
    liveObjects().erase(thing);
}

}  // namespace

}  // namespace classregistry_test

// Construction input without a window: scripted clicks, moves and keys sent
// to a document whose active tool is a construction tool holding the line
// constructor, with the real geometry module making the objects.
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DETreeRep.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxmk/MKConics.h>

#include <vector>

#include "Document.h"
#include "InterfaceFixture.h"
#include "PickEvents.h"

namespace constructioninput_test {

namespace {

// A constructor whose objects answer 1 with their own prompt and one feedback
// object each.
constexpr int kProbeConstructor = 9110;
std::vector<sDEObject*>& probeFeedback() {
    static std::vector<sDEObject*> made;
    return made;
}

int probeConstructorProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return 0x801;
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT: {
            auto* pci = static_cast<DEProcessConstructorInputInfo*>(argument);
            pci->prompt = DEGetID(object);
            sDEObject* hint = DECreateObject(DE_ID_REAL, pci->owner, nullptr);
            probeFeedback().push_back(hint);
            pci->feedbackAdder->callback(pci->feedbackAdder->user, hint);
            return 1;
        }
        default:
            return object_proc(object, message, argument);
    }
}

// A constructor that completes on its first pick with an object of its own
// and keeps no input (flags bit 0), as a construction placed by a click does.
constexpr int kPlacingConstructor = 9111;

int placingConstructorProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return 1921;
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT: {
            auto* pci = static_cast<DEProcessConstructorInputInfo*>(argument);
            if (pci->nInput < 1) return 1;
            pci->flags |= 1;
            // A stand-in relation and its defined output.
            for (int i = 0; i < 2; ++i) {
                sDEObject* made = DECreateObject(DE_ID_REAL, pci->owner, nullptr);
                DESetObjectStateBits(made, DE_STATE_DEFINED, DE_STATE_DEFINED);
                pci->adder->callback(pci->adder->user, made);
            }
            return 2;
        }
        default:
            return object_proc(object, message, argument);
    }
}

class ConstructionInput : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        state = de::documentOf(document);
        sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
        ASSERT_NE(page, nullptr);
        view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
        ASSERT_NE(view, nullptr);
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
        tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, tool, nullptr), nullptr);
        state->activeTool = tool;
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
        baseline = objectCount();
    }

    // One event at (x, y) with a pick of nothing under a ray straight down.
    int send(int type, double x = 0, double y = 0, int keyKind = -1, int flags = 0) {
        return sendPick(type, iftest::pickOfNothing(), x, y, keyKind, flags);
    }
    // The same with the pick given.
    int sendPick(int type, DEPickInfo item, double x = 0, double y = 0, int keyKind = -1, int flags = 0) {
        return iftest::sendPickEvent(document, type, item, x, y, keyKind, flags);
    }
    int objectCount(int classId = 0) {
        DEObjectEnumerator none{[](void*, void*) {}, nullptr};
        return DEGetMembersMatchingClass(document, classId, &none);
    }
    int stackSize(int stack) {
        DEOperateDocumentStackInfo info{stack, 0};
        return DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &info);
    }
    int operate(int stack) {
        DEOperateDocumentStackInfo info{stack, 1};
        return DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &info);
    }

    sDEObject* document = nullptr;
    sDEObject* view = nullptr;
    sDEObject* tool = nullptr;
    de::Document* state = nullptr;
    int baseline = 0;
};

TEST_F(ConstructionInput, TheToolJoinsTheMasksOfItsMembers) {
    const int mask = DEProcessMessage(tool, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr);
    EXPECT_EQ(mask & 0x40, 0x40);
    EXPECT_EQ(mask & 0x81, 0x81);
    sDEObject* empty = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
    EXPECT_EQ(DEProcessMessage(empty, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 0);
    DEProcessConstructorInputInfo pci{};
    EXPECT_EQ(DEProcessMessage(empty, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci), 0);
    EXPECT_EQ(DEProcessMessage(empty, DE_ID_PROCESS_CONSTRUCTOR_INPUT, nullptr), -1);
}

TEST_F(ConstructionInput, OfTwoMembersAnsweringOneTheFirstIsKept) {
    ASSERT_GT(DERegisterClass(kProbeConstructor, DE_ID_OBJECT, 0, &probeConstructorProc), 0);
    probeFeedback().clear();
    sDEObject* probes = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
    sDEObject* first = DECreateObject(kProbeConstructor, probes, nullptr);
    sDEObject* second = DECreateObject(kProbeConstructor, probes, nullptr);
    DEAssignID(first);
    DEAssignID(second);
    EXPECT_EQ(DEProcessMessage(probes, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 0x841);
    std::vector<sDEObject*> created, feedback;
    DEObjectEnumerator createdAdder{
        [](void* user, void* item) {
            static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
        },
        &created};
    DEObjectEnumerator feedbackAdder{createdAdder.callback, &feedback};
    DEProcessConstructorInputInfo pci{};
    pci.owner = document;
    pci.pickIndex = -1;
    pci.adder = &createdAdder;
    pci.feedbackAdder = &feedbackAdder;
    const int before = objectCount(DE_ID_REAL);
    EXPECT_EQ(DEProcessMessage(probes, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci), 1);
    EXPECT_EQ(pci.prompt, DEGetID(first));
    EXPECT_TRUE(created.empty());
    ASSERT_EQ(probeFeedback().size(), 2u);
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0], probeFeedback()[0]);
    // The second member's feedback object is gone.
    EXPECT_EQ(objectCount(DE_ID_REAL), before + 1);
}

TEST_F(ConstructionInput, TwoClicksMakeTwoFreePointsAndTheirLineInOneUndoStep) {
    const std::size_t titles = iftest::windowLog().titles.size();
    EXPECT_EQ(send(1, 1, 2), 1);
    EXPECT_EQ(state->acceptedInputs.size(), 1u);
    EXPECT_EQ(objectCount(), baseline + 2);
    EXPECT_EQ(stackSize(1), 0);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 0);

    EXPECT_EQ(send(1, 4, 6), 2);
    EXPECT_TRUE(state->acceptedInputs.empty());
    EXPECT_TRUE(state->constructionSteps.empty());
    EXPECT_EQ(objectCount(), baseline + 6);
    EXPECT_EQ(objectCount(DE_ID_FREE_POINT_IN_SPACE3), 2);
    EXPECT_EQ(objectCount(DE_ID_POINT3), 2);
    EXPECT_EQ(objectCount(DE_ID_LINE_BY_TWO_POINTS3), 1);
    EXPECT_EQ(objectCount(DE_ID_LINE3), 1);
    std::vector<sDEObject*> lines;
    DEObjectEnumerator collect{
        [](void* user, void* item) {
            static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
        },
        &lines};
    DEGetMembersMatchingClass(document, DE_ID_LINE3, &collect);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(DECheckObjectStateBits(lines[0], DE_STATE_DEFINED, DE_STATE_DEFINED), 0);
    EXPECT_GT(DECheckObjectStateBits(lines[0], DE_STATE_NO_SERIALIZE | DE_STATE_NO_PICKING, 0), 0);
    EXPECT_NE(DEGetID(lines[0]), 0);

    EXPECT_EQ(stackSize(1), 1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
    ASSERT_GT(iftest::windowLog().titles.size(), titles);
    EXPECT_TRUE(iftest::windowLog().dirty.back());

    // Undo removes the six objects, redo brings them back.
    EXPECT_GE(operate(1), 0);
    EXPECT_EQ(objectCount(), baseline);
    EXPECT_GE(operate(2), 0);
    EXPECT_EQ(objectCount(), baseline + 6);
    EXPECT_EQ(objectCount(DE_ID_LINE3), 1);
    EXPECT_EQ(objectCount(DE_ID_POINT3), 2);
}

TEST_F(ConstructionInput, AClickKeepingNoInputLeavesNoFreePointBehind) {
    ASSERT_GT(DERegisterClass(kPlacingConstructor, DE_ID_OBJECT, 0, &placingConstructorProc), 0);
    sDEObject* placing = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
    ASSERT_NE(DECreateObject(kPlacingConstructor, placing, nullptr), nullptr);
    state->activeTool = placing;
    const int reals = objectCount(DE_ID_REAL);
    EXPECT_EQ(send(1, 1, 2), 2);
    EXPECT_EQ(objectCount(DE_ID_REAL), reals + 2);
    EXPECT_EQ(objectCount(DE_ID_FREE_POINT_IN_SPACE3), 0);
    EXPECT_EQ(objectCount(DE_ID_POINT3), 0);
    EXPECT_TRUE(state->acceptedInputs.empty());
}

// Picks on a vector and a conic become the line of the vector, the point
// where the vector meets a line, and the conic itself.
TEST_F(ConstructionInput, PicksOnVectorsAndConicsGiveTheirImplicitObjects) {
    const auto valued = [&](int classId, const char16_t* value, int element = DE_ID_VALUE) {
        sDEObject* object = DECreateObject(classId, document, nullptr);
        sDETreeRep* node = DECreateTreeRep(element, value);
        EXPECT_EQ(DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, node), 1);
        DEDestroyTreeRep(node);
        return object;
    };
    sDEObject* vector = valued(DE_ID_VECTOR3, u"(2,0,0)");
    sDETreeRep* origin = DECreateTreeRep(DE_ID_ORIGIN, u"(-1,0,0,1)");
    ASSERT_EQ(DEProcessMessage(vector, DE_ID_PARSE_VALUE_ELEMENT, origin), 1);
    DEDestroyTreeRep(origin);
    sDEObject* line = valued(DE_ID_SUBLINE3, u"(0,-1,0,1)(0,1,0,1)");
    sDEObject* arc = valued(DE_ID_SUBCONIC3, u"(3,0,0,1)(4,1,0,1)(5,0,0,1)");
    sDEObject* conic = DECreateObject(DE_ID_CONIC3, document, nullptr);
    ASSERT_NE(conic, nullptr);
    DEConic3Info circle{};
    DESubconic3Info of{};
    ASSERT_EQ(DEProcessMessage(conic, DE_ID_GET_CONIC3_INFO, &circle), 1);
    ASSERT_EQ(DEProcessMessage(arc, DE_ID_GET_SUBCONIC3_INFO, &of), 1);
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    DEMathKernelFunction<decltype(&::MKCopyConic3)>(mk, MK_SLOT_MKCopyConic3)(of.conic, circle.conic);
    circle.type = 7;
    DEProcessMessage(conic, DE_ID_SET_CONIC3_INFO, &circle);
    DESetObjectStateBits(conic, DE_STATE_DEFINED, DE_STATE_DEFINED);
    baseline = objectCount();

    // A point where the vector meets the segment, then a free point: a line.
    DEPickInfo crossing{};
    crossing.kind = 7;
    crossing.object = vector;
    crossing.object2 = line;
    EXPECT_EQ(sendPick(1, crossing), 1);
    EXPECT_EQ(send(1, 4, 6), 2);
    EXPECT_EQ(objectCount(DE_ID_POINT_BY_TWO_COPLANAR_LINES3), 1);
    EXPECT_EQ(objectCount(DE_ID_LINE_BY_TWO_POINTS3), 1);

    // The pole of the vector's line with respect to the conic.
    sDEObject* polar = DECreateObject(DE_ID_POLAR_POINT_BY_LINE_AND_CONIC3, tool, nullptr);
    ASSERT_NE(polar, nullptr);
    DEPickInfo carrier{};
    carrier.kind = 14;
    carrier.object = vector;
    EXPECT_EQ(sendPick(1, carrier), 1);
    DEPickInfo curve{};
    curve.kind = 2;
    curve.object = conic;
    EXPECT_EQ(sendPick(1, curve), 2);
    EXPECT_EQ(objectCount(DE_ID_LINE_OF_VECTOR3), 1);
    EXPECT_EQ(objectCount(DE_ID_POLAR_POINT_BY_LINE_AND_CONIC3), 1);
}

TEST_F(ConstructionInput, AHoverPreviewVanishesAtTheNextEvent) {
    EXPECT_EQ(send(3, 1, 1), 1);
    EXPECT_EQ(objectCount(), baseline + 2);
    EXPECT_TRUE(state->constructionSteps.empty());
    EXPECT_EQ(send(0), 0);
    EXPECT_EQ(objectCount(), baseline);
    // A move after the first click previews the line, and the next move
    // replaces that preview.
    EXPECT_EQ(send(1, 1, 1), 1);
    EXPECT_EQ(objectCount(), baseline + 2);
    state->sets[4].clear();
    EXPECT_EQ(send(3, 3, 1), 1);
    EXPECT_EQ(objectCount(), baseline + 6);
    EXPECT_EQ(send(3, 5, 1), 1);
    EXPECT_EQ(objectCount(), baseline + 6);
    EXPECT_EQ(send(0), 0);
    EXPECT_EQ(objectCount(), baseline + 2);
    EXPECT_EQ(stackSize(1), 0);
}

TEST_F(ConstructionInput, BackspaceStepsBackAndEscapeCancelsThenDropsTheTool) {
    EXPECT_EQ(send(1, 1, 1), 1);
    EXPECT_EQ(objectCount(), baseline + 2);
    EXPECT_EQ(send(9, 0, 0, 3), 1);
    EXPECT_TRUE(state->acceptedInputs.empty());
    EXPECT_EQ(objectCount(), baseline);
    EXPECT_EQ(state->activeTool, tool);

    EXPECT_EQ(send(1, 1, 1), 1);
    EXPECT_EQ(send(9, 0, 0, 2), 1);
    EXPECT_TRUE(state->acceptedInputs.empty());
    EXPECT_EQ(objectCount(), baseline);
    EXPECT_EQ(state->activeTool, tool);
    // Escape with nothing picked goes back to the document's default tool.
    sDEObject* arrow = DECreateObject(DE_ID_ARROW_TOOL, document, nullptr);
    sDEObject* ref = DECreateObject(DE_ID_REF, document, nullptr);
    ASSERT_GT(DEAssignSpecificID(ref, DEGetStringIndex(u"default_document_tool", 1)), 0);
    ASSERT_GT(DESetAttribute(ref, DE_ID_TARGET, 1, &arrow), 0);
    EXPECT_EQ(send(9, 0, 0, 2), 1);
    EXPECT_EQ(state->activeTool, arrow);
    EXPECT_EQ(stackSize(1), 0);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 0);
}

}  // namespace

}  // namespace constructioninput_test

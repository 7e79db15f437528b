// Construction input beyond plain constructions: raising a free point above
// a picked point with Shift, new intersection points and cut polyhedra going
// to the page's hidden layer, and the completion of a redefinition. Scripted
// constructors stand for the construction classes of later modules.
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEMathKernel.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxmk/MKLinear.h>

#include <algorithm>
#include <vector>

#include "Document.h"
#include "InterfaceFixture.h"
#include "ShippedTools.h"

namespace constructionsteps_test {

namespace {

constexpr int kScriptedConstructor = 9130;
constexpr int kScriptedRedefinition = 9131;
constexpr int kTwoPointsRelation = 9132;  // an intersection of two points
constexpr int kOnePointRelation = 9133;   // a relation with one output point
constexpr int kCutRelation = 9134;        // a cut of a polyhedron

void collect(void* user, void* item) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
}

std::vector<sDEObject*> membersOf(sDEObject* owner, int classId) {
    std::vector<sDEObject*> members;
    DEObjectEnumerator enumerator{&collect, &members};
    DEGetMembersMatchingClass(owner, classId, &enumerator);
    return members;
}

bool contains(const std::vector<sDEObject*>& list, sDEObject* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

// Relations of the script: they take every attribute and link their inputs
// and outputs.
template <int Base>
int scriptedRelationProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE:
            return 1;
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, DE_ID_OUT_POINTS);
            DELinkOutputAttribute(object, DE_ID_OUT_POINT);
            DELinkInputAttribute(object, DE_ID_IN_POLYNET);
            return 1;
        case DE_ID_OPERATE:
            return 0;
        default:
            return DEGetClassMessageProc(Base)(object, message, argument);
    }
}

// What the scripted constructor makes when it completes: two points and
// their intersection relation, or a cut of the polyhedron it was given.
struct Script {
    bool cut = false;
    sDEObject* polyhedron = nullptr;
};

Script& script() {
    static Script s;
    return s;
}

void report(DEObjectEnumerator* adder, sDEObject* object) {
    adder->callback(adder->user, object);
}

int scriptedConstructorProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return 0x781;
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT: {
            auto* pci = static_cast<DEProcessConstructorInputInfo*>(argument);
            pci->prompt = 0;
            if (pci->pickIndex < 0) return 0;
            if (pci->nInput < 2) return 1;
            if (script().cut) {
                sDEObject* cut = DECreateObject(kCutRelation, pci->owner, nullptr);
                DESetAttribute(cut, DE_ID_IN_POLYNET, 1, &script().polyhedron);
                report(pci->adder, cut);
            } else {
                sDEObject* first = DECreateObject(DE_ID_POINT3, pci->owner, nullptr);
                sDEObject* second = DECreateObject(DE_ID_POINT3, pci->owner, nullptr);
                sDEObject* relation = DECreateObject(kTwoPointsRelation, pci->owner, nullptr);
                sDEObject* points[2] = {first, second};
                DESetAttribute(relation, DE_ID_OUT_POINTS, 2, points);
                for (sDEObject* made : {first, second, relation}) report(pci->adder, made);
            }
            return 2;
        }
        default:
            return object_proc(object, message, argument);
    }
}

// A redefinition: the first input, a point defined by a relation, is
// redefined as the second. The click that completes takes the relation out
// of operation and makes the copy relation.
int scriptedRedefinitionProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return 0x7C1;
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT: {
            auto* pci = static_cast<DEProcessConstructorInputInfo*>(argument);
            pci->prompt = 0;
            if (pci->pickIndex < 0) return 0;
            sDEObject* candidate = pci->input[pci->nInput - 1];
            if (pci->nInput == 1) return DEGetControllingRelation(candidate) != nullptr ? 1 : 0;
            if (DEIsA(candidate, DE_ID_POINT3) <= 0 || candidate == pci->input[0]) return 0;
            if (pci->preview != 0) return 1;
            sDEObject* relation = DEGetControllingRelation(pci->input[0]);
            DESetObjectStateBits(relation, DE_STATE_NO_OPERATE, DE_STATE_NO_OPERATE);
            report(pci->suspendedAdder, relation);
            report(pci->adder, DECreateObject(DE_ID_OBJECT_COPY_OF_OBJECT, pci->owner, nullptr));
            return 2;
        }
        default:
            return DEGetClassMessageProc(DE_ID_REDEFINITION_TOOL)(object, message, argument);
    }
}

class ConstructionSteps : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        ASSERT_GT(DERegisterClass(kScriptedConstructor, DE_ID_OBJECT, 0, &scriptedConstructorProc), 0);
        ASSERT_GT(
            DERegisterClass(kScriptedRedefinition, DE_ID_REDEFINITION_TOOL, 0, &scriptedRedefinitionProc), 0);
        ASSERT_GT(DERegisterClass(kTwoPointsRelation, DE_ID_POINTS_BY_LINE_AND_CONIC3, 0,
                                  &scriptedRelationProc<DE_ID_POINTS_BY_LINE_AND_CONIC3>),
                  0);
        ASSERT_GT(DERegisterClass(kOnePointRelation, DE_ID_OBJECT, 0, &scriptedRelationProc<DE_ID_OBJECT>),
                  0);
        ASSERT_GT(DERegisterClass(kCutRelation, DE_ID_POLYNET_INTERSECTION_WITH_HALF_SPACE3, 0,
                                  &scriptedRelationProc<DE_ID_POLYNET_INTERSECTION_WITH_HALF_SPACE3>),
                  0);
        script() = Script{};
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        state = de::documentOf(document);
        sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
        ASSERT_NE(page, nullptr);
        view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
        DESetAttribute(page, DE_ID_VIEWS, 1, &view);
        visible = DECreateObject(DE_ID_INT, document, nullptr);
        DESetObjectStateBits(visible, DE_STATE_DEFINED, DE_STATE_DEFINED);
        ASSERT_GT(DESetAttribute(view, DE_ID_LAYERS, 1, &visible), 0);
        hidden = DECreateObject(DE_ID_INT, document, nullptr);
        ASSERT_GT(DEAssignSpecificID(hidden, DEGetStringIndex(u"hidden_layer", 1)), 0);
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
    }

    void use(sDEObject* tool) { state->activeTool = tool; }
    sDEObject* lineTool() {
        sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
        DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, tool, nullptr);
        return tool;
    }
    sDEObject* point(double x, double y, double z) {
        sDEObject* p = DECreateObject(DE_ID_POINT3, document, nullptr);
        sMKPoint3* handle = nullptr;
        EXPECT_EQ(DEProcessMessage(p, DE_ID_GET_MK_HANDLE, &handle), 1);
        const double c[4] = {x, y, z, 1};
        DEMathKernelFunction<decltype(&::MKSetPointDoubleCoordinates3)>(
            DEGetMathKernelInstance(), MK_SLOT_MKSetPointDoubleCoordinates3)(c, handle);
        DESetObjectStateBits(p, DE_STATE_DEFINED, DE_STATE_DEFINED);
        DEAssignID(p);
        return p;
    }
    static std::vector<double> affine(sDEObject* p) {
        double xyz[3] = {0, 0, 0};
        DEProcessMessage(p, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz);
        return {xyz[0], xyz[1], xyz[2]};
    }
    // An event whose picks are the object itself (when given) and then
    // nothing, under a slanted ray going down from (x, y, 10).
    int send(int type, double x, double y, sDEObject* picked = nullptr, int flags = 0, int keyKind = -1) {
        std::vector<DEPickInfo> items;
        if (picked != nullptr) {
            DEPickInfo item{};
            item.kind = 1;
            item.object = picked;
            items.push_back(item);
        }
        if (offerNothing) {
            DEPickInfo nothing{};
            nothing.kind = 30;
            items.push_back(nothing);
        }
        DEPickList picks{};
        picks.count = static_cast<int>(items.size());
        picks.capacity = picks.count;
        picks.items = items.data();
        picks.hasRay = true;
        picks.rayOrigin[0] = x;
        picks.rayOrigin[1] = y;
        picks.rayOrigin[2] = 10;
        picks.rayDirection[0] = 0.6;
        picks.rayDirection[2] = -0.8;
        DEProcessInputEventInfo event{};
        event.type = type;
        event.flags = flags;
        event.keyKind = keyKind;
        event.picks = type == 9 ? nullptr : &picks;
        const int answer = DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event);
        lastCursor = event.cursor;
        return answer;
    }
    sDEObject* layerOf(sDEObject* object) { return DEGetAttributeElement(object, DE_ID_GRAPHIC_LAYERS, 0); }

    sDEObject* document = nullptr;
    sDEObject* view = nullptr;
    sDEObject* visible = nullptr;
    sDEObject* hidden = nullptr;
    de::Document* state = nullptr;
    int lastCursor = 0;
    bool offerNothing = true;  // a pick of nothing follows the picked object
};

TEST_F(ConstructionSteps, ShiftOverAPointRaisesTheFreePointAboveIt) {
    use(lineTool());
    sDEObject* p = point(2, 3, 0);
    // Hovering over P with Shift: the free point of the pick of nothing
    // comes to P and is the candidate instead of P.
    EXPECT_EQ(send(3, 7, 7, p, 4), 1);
    EXPECT_TRUE(state->verticalPlacement);
    ASSERT_EQ(state->acceptedInputs.size(), 1u);
    sDEObject* raised = state->acceptedInputs[0];
    EXPECT_NE(raised, p);
    EXPECT_EQ(DEIsA(raised, DE_ID_POINT3), 1);
    EXPECT_EQ(affine(raised), affine(p));
    EXPECT_EQ(state->fpisCreation.x, 2);
    EXPECT_EQ(state->fpisCreation.y, 3);

    // Further moves with Shift keep the point on the vertical line through P
    // (the ray passes beside it).
    EXPECT_EQ(send(3, 0, 4, nullptr, 4), 1);
    ASSERT_EQ(state->acceptedInputs.size(), 1u);
    const std::vector<double> above = affine(state->acceptedInputs[0]);
    EXPECT_DOUBLE_EQ(above[0], 2);
    EXPECT_DOUBLE_EQ(above[1], 3);
    EXPECT_NE(above[2], 0);
    EXPECT_TRUE(state->verticalPlacement);

    // Escape ends only the vertical placement; a click ends it too.
    EXPECT_EQ(send(9, 0, 0, nullptr, 0, 2), 1);
    EXPECT_FALSE(state->verticalPlacement);
    EXPECT_EQ(send(3, 5, 1, p, 4), 1);
    EXPECT_TRUE(state->verticalPlacement);
    EXPECT_EQ(send(1, 5, 1, p), 1);
    EXPECT_FALSE(state->verticalPlacement);
    EXPECT_EQ(state->acceptedInputs.size(), 1u);
    EXPECT_EQ(state->acceptedInputs[0], p);
}

TEST_F(ConstructionSteps, TheSecondPointOfANewIntersectionGoesToTheHiddenLayer) {
    sDEObject* tool = DECreateObject(kScriptedConstructor, document, nullptr);
    use(tool);
    EXPECT_EQ(send(1, 0, 0), 1);
    EXPECT_EQ(send(1, 1, 0), 2);
    const std::vector<sDEObject*> relations = membersOf(document, kTwoPointsRelation);
    ASSERT_EQ(relations.size(), 1u);
    sDEObject* first = DEGetAttributeElement(relations[0], DE_ID_OUT_POINTS, 0);
    sDEObject* second = DEGetAttributeElement(relations[0], DE_ID_OUT_POINTS, 1);
    EXPECT_EQ(layerOf(first), visible);
    EXPECT_EQ(layerOf(second), hidden);

    // Without a hidden layer on the page both stay visible.
    DEDestroyObject(hidden);
    EXPECT_EQ(send(1, 0, 0), 1);
    EXPECT_EQ(send(1, 1, 0), 2);
    for (sDEObject* relation : membersOf(document, kTwoPointsRelation)) {
        if (relation == relations[0]) continue;
        EXPECT_EQ(layerOf(DEGetAttributeElement(relation, DE_ID_OUT_POINTS, 1)), visible);
    }
}

TEST_F(ConstructionSteps, ACutPolyhedronGoesToTheHiddenLayerWhenTheCutIsMade) {
    script().cut = true;
    script().polyhedron = point(0, 0, 0);  // a drawn object standing for the polyhedron
    DESetAttribute(script().polyhedron, DE_ID_GRAPHIC_LAYERS, 1, &visible);
    use(DECreateObject(kScriptedConstructor, document, nullptr));
    EXPECT_EQ(send(1, 0, 0), 1);
    EXPECT_EQ(send(3, 1, 0), 1);  // a preview does not hide it
    EXPECT_EQ(layerOf(script().polyhedron), visible);
    EXPECT_EQ(send(1, 1, 0), 2);
    EXPECT_EQ(layerOf(script().polyhedron), hidden);
}

class Redefinition : public ConstructionSteps {
protected:
    virtual sDEObject* makeTool() { return DECreateObject(kScriptedRedefinition, document, nullptr); }
    // P, defined by a relation, and an object copying P's value.
    void SetUp() override {
        ConstructionSteps::SetUp();
        sDEObject* tool = makeTool();
        ASSERT_NE(tool, nullptr);
        use(tool);
        redefined = point(1, 1, 1);
        follower = point(0, 0, 0);
        copy = DECreateObject(DE_ID_OBJECT_COPY_OF_OBJECT, document, nullptr);
        sDEObject* pair[2] = {follower, redefined};
        DEProcessMessage(copy, DE_ID_SET_IO_ATTRIBUTES, pair);
        DEProcessMessage(copy, DE_ID_CREATE_LINKS, nullptr);
    }
    sDEObject* define(int relationClass, sDEObject* other = nullptr) {
        sDEObject* relation = DECreateObject(relationClass, document, nullptr);
        if (other != nullptr) {
            sDEObject* points[2] = {other, redefined};
            DESetAttribute(relation, DE_ID_OUT_POINTS, 2, points);
        } else {
            DESetAttribute(relation, DE_ID_OUT_POINT, 1, &redefined);
        }
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        EXPECT_EQ(DEGetControllingRelation(redefined), relation);
        return relation;
    }
    // Picks P, hovers, then clicks in empty space: P becomes a free point.
    sDEObject* redefineAsFreePoint() {
        EXPECT_EQ(send(1, 1, 1, redefined), 1);
        EXPECT_EQ(send(3, 4, 5), 1);
        EXPECT_EQ(send(1, 4, 5), 2);
        EXPECT_EQ(lastCursor, 13);
        const std::vector<sDEObject*> free = membersOf(document, DE_ID_FREE_POINT_IN_SPACE3);
        EXPECT_EQ(free.size(), 1u);
        return free.empty() ? nullptr : DEGetAttributeElement(free[0], DE_ID_OUT_POINT, 0);
    }

    sDEObject* redefined = nullptr;
    sDEObject* follower = nullptr;
    sDEObject* copy = nullptr;
};

TEST_F(Redefinition, TheNewDefinitionTakesTheLinksAndTheRedefinedPointGoes) {
    define(kOnePointRelation);
    sDEObject* definition = redefineAsFreePoint();
    ASSERT_NE(definition, nullptr);
    const std::vector<sDEObject*> points = membersOf(document, DE_ID_POINT3);
    EXPECT_FALSE(contains(points, redefined));
    EXPECT_TRUE(membersOf(document, kOnePointRelation).empty());
    EXPECT_EQ(DEGetAttributeElement(copy, DE_ID_IN_OBJECT, 0), definition);
    EXPECT_NE(DEGetID(definition), 0);
    // Only the copy relation made before remains; the construction's own went.
    EXPECT_EQ(membersOf(document, DE_ID_OBJECT_COPY_OF_OBJECT).size(), 1u);
    EXPECT_TRUE(state->acceptedInputs.empty());
    EXPECT_TRUE(state->createdObjects.empty());
}

TEST_F(Redefinition, AnIntersectionKeepsAHiddenPointInPlaceOfTheRedefinedOne) {
    sDEObject* other = point(-1, -1, -1);
    sDEObject* relation = define(kTwoPointsRelation, other);
    sDEObject* definition = redefineAsFreePoint();
    ASSERT_NE(definition, nullptr);
    ASSERT_TRUE(contains(membersOf(document, kTwoPointsRelation), relation));
    ASSERT_EQ(DEGetAttributeSize(relation, DE_ID_OUT_POINTS), 2);
    EXPECT_EQ(DEGetAttributeElement(relation, DE_ID_OUT_POINTS, 0), other);
    sDEObject* replacement = DEGetAttributeElement(relation, DE_ID_OUT_POINTS, 1);
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, redefined);
    EXPECT_NE(replacement, definition);
    EXPECT_GT(DECheckObjectStateBits(replacement, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY), 0);
    EXPECT_GT(DECheckObjectStateBits(relation, DE_STATE_NO_OPERATE, 0), 0);
    EXPECT_NE(DEGetID(replacement), 0);
    EXPECT_FALSE(contains(membersOf(document, DE_ID_POINT3), redefined));
    EXPECT_EQ(DEGetAttributeElement(copy, DE_ID_IN_OBJECT, 0), definition);
}

// Redefined as an existing point Q: Q takes P's style, P's name label (its
// own goes) and P's animation (its own goes).
TEST_F(Redefinition, TheNewDefinitionTakesTheStyleNameLabelAndAnimation) {
    define(kOnePointRelation);
    sDEObject* q = point(3, 3, 3);
    const auto nameLabel = [&](sDEObject* object) {
        sDEObject* label = DECreateObject(DE_ID_GLABEL, document, nullptr);
        sDEObject* relation = DECreateObject(DE_ID_LABEL_RELATION, document, nullptr);
        DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label);
        DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &object);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        EXPECT_EQ(de::getNameLabel(object), label);
        return relation;
    };
    sDEObject* keptRelation = nameLabel(redefined);
    sDEObject* keptLabel = de::getNameLabel(redefined);
    nameLabel(q);
    sDEObject* animation = DECreateObject(DE_ID_ANIMATION_DATA, redefined, nullptr);
    DECreateObject(DE_ID_ANIMATION_DATA, q, nullptr);
    sDEObject* style = DECreateObject(DE_ID_INT, document, nullptr);
    DESetObjectStateBits(style, DE_STATE_DEFINED, DE_STATE_DEFINED);
    ASSERT_GT(DESetAttribute(redefined, DE_ID_POINT_STYLE, 1, &style), 0);

    EXPECT_EQ(send(1, 1, 1, redefined), 1);
    EXPECT_EQ(send(1, 3, 3, q), 2);
    EXPECT_FALSE(contains(membersOf(document, DE_ID_POINT3), redefined));
    EXPECT_EQ(DEGetAttributeElement(q, DE_ID_POINT_STYLE, 0), style);
    EXPECT_EQ(DEGetAttributeElement(keptRelation, DE_ID_IN_OBJECT, 0), q);
    EXPECT_EQ(de::getNameLabel(q), keptLabel);
    EXPECT_EQ(membersOf(document, DE_ID_GLABEL), std::vector<sDEObject*>{keptLabel});
    EXPECT_EQ(membersOf(document, DE_ID_LABEL_RELATION), std::vector<sDEObject*>{keptRelation});
    EXPECT_EQ(membersOf(q, DE_ID_ANIMATION_DATA), std::vector<sDEObject*>{animation});
    EXPECT_EQ(DEGetAttributeElement(copy, DE_ID_IN_OBJECT, 0), q);
}

TEST_F(Redefinition, BackspaceAndEscapeGiveTheRelationBackItsPoint) {
    sDEObject* relation = define(kOnePointRelation);
    for (int key : {3, 2}) {
        EXPECT_EQ(send(1, 1, 1, redefined), 1);
        EXPECT_EQ(send(9, 0, 0, nullptr, 0, key), 1) << key;
        EXPECT_TRUE(state->acceptedInputs.empty());
        EXPECT_TRUE(contains(membersOf(document, DE_ID_POINT3), redefined));
        EXPECT_EQ(DEGetControllingRelation(redefined), relation);
    }
}

// The program's redefinition tool, as the tool bar offers it, in place of
// the scripted one.
class RedefinitionTool : public Redefinition {
protected:
    sDEObject* makeTool() override { return iftest::toolOnTheBar(application, u"redefinition_tool"); }
    // A point computed from P by a relation of its own.
    sDEObject* dependentOf(sDEObject* p, double x) {
        sDEObject* dependent = point(x, 0, 0);
        sDEObject* relation = DECreateObject(kOnePointRelation, document, nullptr);
        DESetAttribute(relation, DE_ID_IN_POLYNET, 1, &p);
        DESetAttribute(relation, DE_ID_OUT_POINT, 1, &dependent);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        return dependent;
    }
};

TEST_F(RedefinitionTool, APointBecomesAFreePointByAHoverAndAClick) {
    define(kOnePointRelation);
    DEOperateDocumentStackInfo stack{1, 0};
    const int steps = DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &stack);
    sDEObject* definition = redefineAsFreePoint();
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &stack), steps + 1);
    ASSERT_NE(definition, nullptr);
    EXPECT_FALSE(contains(membersOf(document, DE_ID_POINT3), redefined));
    EXPECT_TRUE(membersOf(document, kOnePointRelation).empty());
    EXPECT_EQ(DEGetAttributeElement(copy, DE_ID_IN_OBJECT, 0), definition);
    EXPECT_EQ(membersOf(document, DE_ID_OBJECT_COPY_OF_OBJECT).size(), 1u);
    EXPECT_TRUE(state->acceptedInputs.empty());
}

TEST_F(RedefinitionTool, APointDependingOnTheRedefinedOneIsRefused) {
    sDEObject* relation = define(kOnePointRelation);
    sDEObject* child = dependentOf(redefined, 5);
    sDEObject* grandchild = dependentOf(child, 6);
    offerNothing = false;
    for (sDEObject* definition : {child, grandchild, redefined}) {
        EXPECT_EQ(send(1, 1, 1, redefined), 1);
        EXPECT_EQ(send(1, 5, 0, definition), 0) << "no cycle";
        ASSERT_EQ(state->acceptedInputs.size(), 1u);
        EXPECT_EQ(send(9, 0, 0, nullptr, 0, 2), 1);
        EXPECT_EQ(DEGetControllingRelation(redefined), relation);
        EXPECT_GT(DECheckObjectStateBits(relation, DE_STATE_NO_OPERATE, 0), 0);
    }
    EXPECT_TRUE(membersOf(document, DE_ID_OBJECT_COPY_OF_OBJECT) == std::vector<sDEObject*>{copy});
    // An independent constructed point is taken.
    sDEObject* other = dependentOf(point(7, 7, 7), 7);
    EXPECT_EQ(send(1, 1, 1, redefined), 1);
    EXPECT_EQ(send(1, 5, 0, other), 2);
    EXPECT_FALSE(contains(membersOf(document, DE_ID_POINT3), redefined));
    EXPECT_EQ(DEGetAttributeElement(copy, DE_ID_IN_OBJECT, 0), other);
}

// A point without a relation is no point to redefine; a redefinition shown
// while hovering goes with Escape.
TEST_F(RedefinitionTool, OnlyAConstructedPointStartsAndEscapeGivesItBack) {
    sDEObject* relation = define(kOnePointRelation);
    offerNothing = false;
    EXPECT_EQ(send(1, 9, 9, point(9, 9, 9)), 0) << "a point of no relation";
    EXPECT_TRUE(state->acceptedInputs.empty());
    EXPECT_EQ(send(1, 1, 1, redefined), 1);
    offerNothing = true;
    EXPECT_EQ(send(3, 4, 5), 1);
    EXPECT_EQ(send(9, 0, 0, nullptr, 0, 2), 1);
    EXPECT_TRUE(state->acceptedInputs.empty());
    EXPECT_EQ(DEGetControllingRelation(redefined), relation);
    EXPECT_GT(DECheckObjectStateBits(relation, DE_STATE_NO_OPERATE, 0), 0);
    EXPECT_TRUE(membersOf(document, DE_ID_FREE_POINT_IN_SPACE3).empty());
}

// Asked directly: inputs that name no object answer -1, other counts 0.
TEST_F(RedefinitionTool, InputsThatDoNotDereferenceAnswerMinusOne) {
    define(kOnePointRelation);
    sDEObject* tool = state->activeTool;
    sDEObject* emptyRef = DECreateObject(DE_ID_REF, document, nullptr);
    ASSERT_NE(emptyRef, nullptr);
    DEPickInfo item{};
    item.kind = 1;
    item.object = redefined;
    DEPickList picks{};
    picks.count = picks.capacity = 1;
    picks.items = &item;
    DEProcessInputEventInfo event{};
    event.type = 1;
    event.picks = &picks;
    const auto ask = [&](std::vector<sDEObject*> inputs) {
        DEProcessConstructorInputInfo pci{};
        pci.nInput = static_cast<int>(inputs.size());
        pci.input = inputs.data();
        pci.event = &event;
        pci.owner = document;
        pci.prompt = 77;
        const int answer = DEProcessMessage(tool, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
        EXPECT_TRUE(answer == 1 || pci.prompt == 0) << answer;
        return answer;
    };
    EXPECT_EQ(ask({emptyRef}), -1);
    EXPECT_EQ(ask({nullptr}), -1);
    EXPECT_EQ(ask({redefined, emptyRef}), -1);
    EXPECT_EQ(ask({emptyRef, redefined}), -1);
    EXPECT_EQ(ask({redefined}), 1);
    EXPECT_EQ(ask({redefined, follower, follower}), 0);
    EXPECT_EQ(ask({}), 0);
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_PROCESS_CONSTRUCTOR_INPUT, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 1985);
    DEQueryAcceptMemberInfo member{DE_ID_POINT3};
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_QUERY_ACCEPT_MEMBER, &member), 0);
}

}  // namespace

}  // namespace constructionsteps_test

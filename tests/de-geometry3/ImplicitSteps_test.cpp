// Picks made in two steps: an intermediate object (an edge, a face, a
// common line) made and set aside, then the result on it. Fake relation
// classes stand for the intermediate's and the result's relations, so that
// the order of the entry's slots and what is left after each failure show.
#include <gtest/gtest.h>
#include <ovxinterface/DEPicking.h>

#include <vector>

#include "Geometry3Fixture.h"
#include "ImplicitObjects.h"

namespace implicitsteps_test {

namespace {

using de::implicit::OwnRow;
using de::implicit::TwoSteps;

constexpr int kFakeIntermediate = 9301;
constexpr int kFakeResult = 9302;
constexpr int kFakePair = 9303;

// What the fake relations do: their placement answer and whether their
// outputs come out defined.
struct FakeBehaviour {
    int place = 1;
    bool defines = true;
};
FakeBehaviour& behaviour(int classId) {
    static FakeBehaviour intermediate, result, pair;
    return classId == kFakeIntermediate ? intermediate : classId == kFakeResult ? result : pair;
}

int fakeProc(sDEObject* object, int message, void* argument) {
    const FakeBehaviour& b = behaviour(DEGetClass(object));
    switch (message) {
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE:
            return 1;
        case DE_ID_SET_POSITION_FROM_PICK_VECTOR:
            return b.place;
        case DE_ID_OPERATE:
            for (int attribute : {DE_ID_OUT_SUBLINE, DE_ID_OUT_POINT, DE_ID_OUT_POINTS})
                for (int i = 0; i < DEGetAttributeSize(object, attribute); ++i)
                    de::setDefined(DEGetAttributeElement(object, attribute, i), b.defines);
            // The pair's points at x = 0 and x = 5 on the x axis.
            for (int i = 0; i < DEGetAttributeSize(object, DE_ID_OUT_POINTS); ++i) {
                sMKPoint3* h = nullptr;
                DEProcessMessage(DEGetAttributeElement(object, DE_ID_OUT_POINTS, i), DE_ID_GET_MK_HANDLE, &h);
                const double c[4] = {5.0 * i, 0, 0, 1};
                MK(DEGetMathKernelInstance(), MKSetPointDoubleCoordinates3)(c, h);
            }
            return 0;
        default:
            return object_proc(object, message, argument);
    }
}

class ImplicitSteps : public g3test::Geometry3Test {
protected:
    void SetUp() override {
        Geometry3Test::SetUp();
        for (int id : {kFakeIntermediate, kFakeResult, kFakePair}) {
            ASSERT_EQ(DERegisterClass(id, DE_ID_OBJECT, 0, &fakeProc), 1);
            behaviour(id) = FakeBehaviour{};
        }
        receiver = make(DE_ID_SUBPLANE3);
        // Down the z axis, through the fake pair's first point.
        cio = pickRequest(17, receiver);
        baseline = memberCount();
    }

    // A hidden edge (placed), then a free point on it (placed) or a pair.
    int run(TwoSteps how, bool pair = false) {
        const OwnRow edge{0, kFakeIntermediate, DE_ID_IN_SUBPLANE, DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3, true};
        const OwnRow point{0, kFakeResult, DE_ID_IN_LINE, DE_ID_OUT_POINT, DE_ID_POINT3, true};
        return de::implicit::twoSteps(
            &cio, how, [&] { return de::implicit::makeOwn(&cio, edge, receiver); },
            [&](sDEObject* made, bool& unplaced) {
                return pair ? de::implicit::makePointPair(&cio, kFakePair, {{DE_ID_IN_LINE, {made}}})
                            : de::implicit::makeOwn(&cio, point, made, &unplaced);
            });
    }

    std::vector<int> slotClasses() {
        std::vector<int> out;
        for (sDEObject* slot : entry.implicit) out.push_back(slot != nullptr ? DEGetClass(slot) : 0);
        return out;
    }

    sDEObject* receiver = nullptr;
    DECreateImplicitObjects cio{};
    int baseline = 0;
};

TEST_F(ImplicitSteps, TheResultComesFirstAndTheHiddenIntermediateAfterIt) {
    EXPECT_EQ(run({true, true}), 1);
    EXPECT_EQ(slotClasses(),
              (std::vector<int>{DE_ID_POINT3, kFakeResult, DE_ID_SUBLINE3, kFakeIntermediate, 0}));
    EXPECT_EQ(DECheckObjectStateBits(entry.implicit[2], DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY), 1);
    EXPECT_EQ(DECheckObjectStateBits(entry.implicit[0], DE_STATE_NO_DISPLAY, 0), 1);
    EXPECT_EQ(memberCount(), baseline + 4);

    // A pair of points: both points and their relation, then the edge.
    entry = DEPickInfo{};
    EXPECT_EQ(run({false, false}, true), 1);
    EXPECT_EQ(slotClasses(),
              (std::vector<int>{DE_ID_POINT3, DE_ID_POINT3, kFakePair, DE_ID_SUBLINE3, kFakeIntermediate}));
    EXPECT_EQ(DECheckObjectStateBits(entry.implicit[3], DE_STATE_NO_DISPLAY, 0), 1);
}

TEST_F(ImplicitSteps, AResultThatIsNotMadeTakesTheIntermediateWithIt) {
    behaviour(kFakeResult).defines = false;
    EXPECT_EQ(run({true, true}), 0);
    EXPECT_EQ(slotClasses(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(memberCount(), baseline);
    // An intermediate that is not made: nothing at all.
    behaviour(kFakeIntermediate).place = 0;
    EXPECT_EQ(run({true, true}), 0);
    EXPECT_EQ(memberCount(), baseline);
    behaviour(kFakeIntermediate).place = -1;
    EXPECT_EQ(run({true, true}), -1);
    EXPECT_EQ(memberCount(), baseline);
}

// A point on an edge or a face that cannot be placed keeps the intermediate;
// a point on a crossing curve that cannot be placed undoes everything and
// puts the entry's first slots back.
TEST_F(ImplicitSteps, AnUnplacedPointKeepsOrUndoesTheIntermediate) {
    behaviour(kFakeResult).place = 0;
    EXPECT_EQ(run({true, true}), 0);
    EXPECT_EQ(slotClasses(), (std::vector<int>{DE_ID_SUBLINE3, kFakeIntermediate, 0, 0, 0}));
    EXPECT_EQ(memberCount(), baseline + 2);

    sDEObject* earlier = make(DE_ID_REAL);
    entry = DEPickInfo{};
    entry.implicit[0] = earlier;
    const int withEarlier = memberCount();
    behaviour(kFakeResult).place = -1;
    EXPECT_EQ(run({false, false}), -1);
    EXPECT_EQ(slotClasses(), (std::vector<int>{DE_ID_REAL, 0, 0, 0, 0}));
    EXPECT_EQ(memberCount(), withEarlier);
}

}  // namespace

}  // namespace implicitsteps_test

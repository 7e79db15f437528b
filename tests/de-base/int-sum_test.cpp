// int_sum and int_lt: sums and differences in 64 bits, comparison.
#include <climits>

#include "RelationScene.h"

namespace int_sum_test {

using namespace ovxtest;

namespace {

using IntSum = RelationScene;

// Runs int_sum and int_lt on ints made in the document. The sum adds the positive list and
// subtracts the negative one, and only the final result has to fit in an int; a result outside
// that range or an undefined input leaves the output undefined, while the run itself still answers
// 0.
TEST_F(IntSum, AddsThePositiveAndSubtractsTheNegative) {
    struct Case {
        std::vector<int> positive;
        std::vector<int> negative;
        bool defined;
        int sum;
    };
    // In the last row 0 - INT_MIN is 2^31, one more than INT_MAX, so negating a single term is
    // enough to leave the range.
    const Case cases[] = {
        {{5, 7}, {2}, true, 10},
        {{}, {}, true, 0},
        {{}, {3}, true, -3},
        {{INT_MAX, 1}, {2}, true, INT_MAX - 1},  // leaves int on the way, comes back
        {{INT_MAX, 1}, {}, false, 0},
        {{}, {INT_MIN}, false, 0},
    };
    for (const Case& c : cases) {
        sDEObject* sum = relation(DE_ID_INT_SUM);
        std::vector<sDEObject*> pos, neg;
        for (int v : c.positive) pos.push_back(makeInt(document, v));
        for (int v : c.negative) neg.push_back(makeInt(document, v));
        if (!pos.empty()) set(sum, DE_ID_IN_POS_INTS, pos);
        if (!neg.empty()) set(sum, DE_ID_IN_NEG_INTS, neg);
        sDEObject* out = undefinedInt();
        set(sum, DE_ID_OUT_INT, {out});
        EXPECT_EQ(run(sum), 0);
        EXPECT_EQ(defined(out), c.defined);
        if (c.defined) {
            EXPECT_EQ(intValue(out), c.sum);
        }
    }
}

TEST_F(IntSum, AnUndefinedTermLeavesTheSumUndefined) {
    sDEObject* sum = relation(DE_ID_INT_SUM);
    set(sum, DE_ID_IN_POS_INTS, {makeInt(document, 1), undefinedInt(4)});
    // The output starts out defined, so the run has to take that state away and not merely skip
    // writing.
    sDEObject* out = makeInt(document, 0);
    set(sum, DE_ID_OUT_INT, {out});
    EXPECT_EQ(run(sum), 0);
    EXPECT_FALSE(defined(out));
}

TEST_F(IntSum, LessThanComparesExactlyTwoInts) {
    sDEObject* lt = relation(DE_ID_INT_LT);
    // A single int is refused when the attribute is set, before anything runs.
    EXPECT_EQ(set(lt, DE_ID_IN_INTS, {makeInt(document, 1)}), -1);
    ASSERT_EQ(set(lt, DE_ID_IN_INTS, {makeInt(document, 1), makeInt(document, 2)}), 1);
    // It starts as false, so the 1 read below must come from comparing 1 < 2.
    sDEObject* out = makeBool(document, false);
    set(lt, DE_ID_OUT_BOOL, {out});
    EXPECT_EQ(run(lt), 0);
    int value = 0;
    DEProcessMessage(out, DE_ID_GET_BOOL_VALUE, &value);
    EXPECT_EQ(value, 1);
    set(lt, DE_ID_IN_INTS, {makeInt(document, 1), undefinedInt()});
    // The output still holds the true of the first run and has to become undefined.
    EXPECT_EQ(run(lt), 0);
    EXPECT_FALSE(defined(out));
}

}  // namespace

}  // namespace int_sum_test

// int_product: factors in order, undefined factors, zero, and results
// outside int.
#include <climits>

#include "RelationScene.h"

namespace int_product_test {

using namespace ovxtest;

namespace {

using IntProduct = RelationScene;

// Runs int_product over a table of factor lists, each with a relation and an output of its own,
// and checks both whether the product is defined and what it is. A factor 0 decides the result
// wherever it stands, even beside an undefined or overflowing factor.
TEST_F(IntProduct, MultipliesItsFactors) {
    constexpr int kUndefined = INT_MIN + 7;  // marks an undefined factor
    struct Case {
        std::vector<int> factors;
        bool defined;
        int product;
    };
    // INT_MIN is still in range: -65536 * 32768 is exactly -2^31. The last row comes to about
    // 2^94, which would not fit in 64 bits either, so overflow has to be noticed on the way.
    const Case cases[] = {
        {{}, true, 1},
        {{3, -4, 5}, true, -60},
        {{kUndefined, 0}, true, 0},
        {{kUndefined, 2}, false, 0},
        {{0, kUndefined}, true, 0},
        {{65536, 65536}, false, 0},    // 2^32 is no int
        {{65536, 65536, 0}, true, 0},  // a later factor 0 still gives 0
        {{-65536, 32768}, true, INT_MIN},
        {{INT_MAX, INT_MAX, INT_MAX, 2}, false, 0},
    };
    for (const Case& c : cases) {
        sDEObject* product = relation(DE_ID_INT_PRODUCT);
        std::vector<sDEObject*> factors;
        for (int f : c.factors) factors.push_back(f == kUndefined ? undefinedInt() : makeInt(document, f));
        // An empty list leaves the attribute unset, and the product of no factors is 1.
        if (!factors.empty()) {
            ASSERT_EQ(set(product, DE_ID_IN_INTS, factors), 1);
        }
        // The output starts undefined, so a defined result can only come from the run.
        sDEObject* out = undefinedInt(99);
        set(product, DE_ID_OUT_INT, {out});
        EXPECT_EQ(run(product), 0);
        EXPECT_EQ(defined(out), c.defined) << c.factors.size();
        if (c.defined) {
            EXPECT_EQ(intValue(out), c.product) << c.factors.size();
        }
    }
}

TEST_F(IntProduct, WithoutOutputThereIsNothingToCompute) {
    sDEObject* product = relation(DE_ID_INT_PRODUCT);
    set(product, DE_ID_IN_INTS, {makeInt(document, 2)});
    // A missing output is no error: the run still answers 0.
    EXPECT_EQ(run(product), 0);
    DEQueryAcceptAttributeInfo ask{2, DE_ID_OUT_INT};
    EXPECT_EQ(DEProcessMessage(product, DE_ID_QUERY_ACCEPT_ATTRIBUTE, &ask), 0);
}

}  // namespace

}  // namespace int_product_test

// The chunked ordered set behind member sets and referrers: after any mix of
// insertions and removals it holds what an ordered tree would, in the same
// order, across chunk boundaries, splits and chunks emptied to nothing.
#include "ChunkedSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace chunkedset_test {

namespace {

struct Counted {
    std::uintptr_t key;
    int count;
};
struct CountedKey {
    std::uintptr_t operator()(const Counted& item) const { return item.key; }
};
using Set = de::ChunkedSet<Counted, CountedKey>;
// A set of one item holds it in place.
using InlineSet = de::ChunkedSet<Counted, CountedKey, true>;
constexpr int kChunk = static_cast<int>(Set::kChunk);

// The set against the model: same keys and counts in the same order, and
// every key found or not as the model says.
template <class Set>
void expectSame(const Set& set, const std::map<std::uintptr_t, int>& model, const std::string& where) {
    using Items = std::vector<std::pair<std::uintptr_t, int>>;
    Items seen;
    for (const Counted& item : set) seen.emplace_back(item.key, item.count);
    ASSERT_EQ(seen, Items(model.begin(), model.end())) << where;
    EXPECT_EQ(set.size(), model.size()) << where;
    EXPECT_EQ(set.empty(), model.empty()) << where;
    for (const auto& [key, count] : model) {
        auto it = set.find(key);
        ASSERT_NE(it, set.end()) << where << " key " << key;
        EXPECT_EQ(it->count, count) << where;
        // Iterating from a found item goes on in order.
        auto next = model.upper_bound(key);
        ++it;
        if (next == model.end())
            EXPECT_EQ(it, set.end()) << where;
        else
            EXPECT_EQ(it->key, next->first) << where;
    }
    for (std::uintptr_t absent : {std::uintptr_t{0}, std::uintptr_t{1}, std::uintptr_t{999999}})
        EXPECT_EQ(set.count(absent), model.count(absent)) << where;
}

// Keys in the orders a figure meets: creation order (ascending, descending
// runs as memory comes in lower runs), reuse of freed memory (shuffled).
std::vector<std::uintptr_t> keysInOrder(const std::string& order, int n) {
    std::vector<std::uintptr_t> keys;
    for (int i = 0; i < n; ++i) keys.push_back(static_cast<std::uintptr_t>(10 + 2 * i));
    if (order == "descending") std::reverse(keys.begin(), keys.end());
    if (order == "runs") {
        // Ascending runs of 300, each run below the one before.
        std::vector<std::uintptr_t> runs;
        for (int start = n - n % 300; start >= 0; start -= 300)
            for (int i = start; i < std::min(n, start + 300); ++i) runs.push_back(keys[static_cast<size_t>(i)]);
        keys = runs;
    }
    if (order == "shuffled") std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    return keys;
}

template <class Set>
void holdsWhatAnOrderedMapHolds() {
    for (const std::string order : {"ascending", "descending", "runs", "shuffled"}) {
        for (int n : {1, 2, kChunk, kChunk + 1, 5 * kChunk + 3, 3000}) {
            const std::string where = order + " " + std::to_string(n);
            Set set;
            std::map<std::uintptr_t, int> model;
            for (std::uintptr_t key : keysInOrder(order, n)) {
                auto [it, added] = set.insert(Counted{key, 0});
                ASSERT_TRUE(added) << where;
                ASSERT_EQ(it->key, key) << where;
                it->count = static_cast<int>(key % 7);
                model[key] = static_cast<int>(key % 7);
            }
            expectSame(set, model, where);
            // A key already there is not added again and keeps its item.
            auto again = set.insert(Counted{model.begin()->first, 99});
            EXPECT_FALSE(again.second) << where;
            EXPECT_EQ(again.first->count, model.begin()->second) << where;
            // Lowest first (as an owner's destruction removes its members),
            // then every other of the rest, then the rest.
            for (int i = 0; i < n / 3; ++i) {
                ASSERT_EQ(set.erase(model.begin()->first), 1u) << where;
                model.erase(model.begin());
            }
            EXPECT_EQ(set.erase(5), 0u) << where;
            expectSame(set, model, where + " front removed");
            bool odd = false;
            for (auto it = model.begin(); it != model.end();) {
                if ((odd = !odd)) {
                    ASSERT_EQ(set.erase(it->first), 1u) << where;
                    it = model.erase(it);
                } else {
                    ++it;
                }
            }
            expectSame(set, model, where + " every other removed");
            // Holes are filled again.
            for (std::uintptr_t key : keysInOrder("shuffled", n)) {
                if (set.insert(Counted{key, 1}).second) model[key] = 1;
            }
            expectSame(set, model, where + " refilled");
            while (!model.empty()) {
                ASSERT_EQ(set.erase(model.rbegin()->first), 1u) << where;
                model.erase(std::prev(model.end()));
            }
            expectSame(set, model, where + " emptied");
            EXPECT_EQ(set.begin(), set.end()) << where;
        }
    }
}

TEST(ChunkedSet, HoldsWhatAnOrderedMapHoldsWhateverTheOrder) {
    holdsWhatAnOrderedMapHolds<Set>();
    holdsWhatAnOrderedMapHolds<InlineSet>();
}

template <class Set>
void randomMixMatchesTheModel() {
    std::mt19937 random(11);
    Set set;
    std::map<std::uintptr_t, int> model;
    for (int step = 0; step < 20000; ++step) {
        const auto key = static_cast<std::uintptr_t>(random() % 1500);
        if (random() % 3 != 0) {
            if (set.insert(Counted{key, step}).second) model[key] = step;
        } else {
            ASSERT_EQ(set.erase(key), model.erase(key));
        }
        if (step % 2500 == 0) expectSame(set, model, "step " + std::to_string(step));
    }
    expectSame(set, model, "end");
    Set moved(std::move(set));
    EXPECT_TRUE(set.empty());
    expectSame(moved, model, "moved");
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.find(model.begin()->first), moved.end());
}

TEST(ChunkedSet, RandomMixMatchesTheModelAndMovesWhole) {
    randomMixMatchesTheModel<Set>();
    randomMixMatchesTheModel<InlineSet>();
}

// One item in place, a second one, back to one and none: each step as the
// model says, and a one-item set moves whole.
TEST(ChunkedSet, OneItemInPlaceTurnsIntoAChunkAndBack) {
    InlineSet set;
    std::map<std::uintptr_t, int> model;
    const std::uintptr_t steps[][2] = {{40, 1}, {40, 1}, {20, 1}, {40, 0}, {20, 0}, {30, 1}, {10, 1}, {30, 0}};
    for (const auto& step : steps) {
        if (step[1] != 0) {
            const bool added = set.insert(Counted{step[0], static_cast<int>(step[0])}).second;
            EXPECT_EQ(added, model.emplace(step[0], static_cast<int>(step[0])).second) << step[0];
        } else {
            EXPECT_EQ(set.erase(step[0]), model.erase(step[0])) << step[0];
        }
        expectSame(set, model, "after " + std::to_string(step[0]));
    }
    InlineSet moved(std::move(set));
    EXPECT_TRUE(set.empty());
    expectSame(moved, model, "moved");
    InlineSet assigned;
    assigned.insert(Counted{99, 0});
    assigned = std::move(moved);
    expectSame(assigned, model, "assigned");
}

}  // namespace

}  // namespace chunkedset_test

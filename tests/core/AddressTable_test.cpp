// The table from addresses to records behind the task queue's nodes of the
// other kinds: removals inside runs of colliding slots, also where a run
// wraps past the table's end, keep every other address found, and any mix
// of insertions, removals, growth and clearing holds what a map would.
#include "AddressTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace addresstable_test {

namespace {

using Table = de::AddressTable<int>;

// Addresses on cache lines, as objects lie; never read.
const void* address(std::uintptr_t line) {
    return reinterpret_cast<const void*>(line << 6);
}

// `perHome` addresses for each home slot asked for, in a table of the first size.
std::vector<const void*> addressesWithHomes(const Table& table, const std::vector<std::size_t>& homes,
                                            int perHome) {
    std::vector<const void*> found;
    std::vector<int> counts(homes.size(), 0);
    for (std::uintptr_t line = 1; found.size() < homes.size() * static_cast<std::size_t>(perHome); ++line) {
        const auto at = std::find(homes.begin(), homes.end(), table.homeOf(address(line)));
        if (at == homes.end()) continue;
        int& count = counts[static_cast<std::size_t>(at - homes.begin())];
        if (count == perHome) continue;
        ++count;
        found.push_back(address(line));
    }
    return found;
}

void expectHolds(const Table& table, const std::map<const void*, int*>& expected, const std::vector<const void*>& all) {
    EXPECT_EQ(table.size(), expected.size());
    for (const void* key : all) {
        const auto it = expected.find(key);
        EXPECT_EQ(table.find(key), it != expected.end() ? it->second : nullptr);
    }
}

}  // namespace

// Three homes at the table's end and start, three addresses each: one run of
// nine slots across the end. Each address taken out alone, then all of them
// one after another, leaves every other one found.
TEST(AddressTable, RemovalsInsideARunThatWrapsPastTheEnd) {
    const std::size_t last = Table::kFirstSlots - 1;
    Table probe;
    const std::vector<const void*> keys = addressesWithHomes(probe, {last - 1, last, 0}, 3);
    std::vector<int> records(keys.size());
    for (std::size_t removed = 0; removed < keys.size(); ++removed) {
        Table table;
        std::map<const void*, int*> expected;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            table.insert(keys[k], &records[k]);
            expected[keys[k]] = &records[k];
        }
        EXPECT_EQ(table.erase(keys[removed]), &records[removed]);
        expected.erase(keys[removed]);
        expectHolds(table, expected, keys);
        table.insert(keys[removed], &records[removed]);
        expected[keys[removed]] = &records[removed];
        expectHolds(table, expected, keys);
    }
    std::vector<std::size_t> order(keys.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = (k * 4) % keys.size();
    Table table;
    std::map<const void*, int*> expected;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        table.insert(keys[k], &records[k]);
        expected[keys[k]] = &records[k];
    }
    for (std::size_t k : order) {
        EXPECT_EQ(table.erase(keys[k]), &records[k]);
        expected.erase(keys[k]);
        expectHolds(table, expected, keys);
    }
}

// Random insertions and removals over addresses spaced as objects are and
// over addresses crowded onto a few homes, through several growths, then a
// clear and more: the table answers as a map does after every step.
TEST(AddressTable, HoldsWhatAMapHoldsThroughGrowthAndClearing) {
    Table probe;
    std::vector<const void*> keys = addressesWithHomes(probe, {3, 4, 5, 100, 200}, 40);
    for (std::uintptr_t k = 0; k < 3000; ++k) keys.push_back(address(0x100000 + 5 * k));
    std::vector<int> records(keys.size());
    std::mt19937 random(20261217u);
    Table table;
    std::map<const void*, int*> expected;
    for (int round = 0; round < 2; ++round) {
        for (int step = 0; step < 20000; ++step) {
            const std::size_t k = random() % keys.size();
            const bool present = expected.count(keys[k]) != 0;
            if (!present) {
                table.insert(keys[k], &records[k]);
                expected[keys[k]] = &records[k];
            } else if (random() % 3 == 0) {
                EXPECT_EQ(table.erase(keys[k]), &records[k]);
                expected.erase(keys[k]);
            }
            ASSERT_EQ(table.size(), expected.size());
            ASSERT_LE(2 * table.size(), table.capacity());
            if (step % 2500 == 0) expectHolds(table, expected, keys);
        }
        expectHolds(table, expected, keys);
        const std::size_t capacity = table.capacity();
        EXPECT_GT(capacity, Table::kFirstSlots);
        table.clear();
        expected.clear();
        EXPECT_EQ(table.capacity(), capacity);
        expectHolds(table, expected, keys);
    }
}

}  // namespace addresstable_test

// The dense slots of points and lines: distinct, aligned slots across many
// blocks, contents kept while other slots come and go, slots given back
// handed out again, every slot back starting over in the first order, and
// (under the address sanitizer) a slot given back reported when read.
#include "linear/DenseSlots.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <vector>

namespace denseslots_test {

using mk::LinearSystems::DenseSlots;

namespace {

constexpr std::size_t kSlot = 48;

void fill(void* slot, unsigned tag) {
    auto* bytes = static_cast<unsigned char*>(slot);
    for (std::size_t i = 0; i < kSlot; ++i) bytes[i] = static_cast<unsigned char>(tag * 31 + i);
}

bool holds(const void* slot, unsigned tag) {
    const auto* bytes = static_cast<const unsigned char*>(slot);
    for (std::size_t i = 0; i < kSlot; ++i)
        if (bytes[i] != static_cast<unsigned char>(tag * 31 + i)) return false;
    return true;
}

}  // namespace

TEST(DenseSlotsTest, SlotsStayApartAcrossBlocksAndComeBackWhenGivenBack) {
    DenseSlots slots(kSlot);
    // Enough slots for several blocks.
    std::vector<void*> made;
    for (unsigned i = 0; i < 3000; ++i) {
        made.push_back(slots.allocate());
        fill(made.back(), i);
    }
    std::set<std::uintptr_t> addresses;
    for (void* slot : made) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 16, 0u);
        addresses.insert(reinterpret_cast<std::uintptr_t>(slot));
    }
    EXPECT_EQ(addresses.size(), made.size());
    // No two slots overlap.
    for (auto it = addresses.begin(); std::next(it) != addresses.end(); ++it)
        EXPECT_GE(*std::next(it) - *it, kSlot);

    std::set<void*> givenBack;
    for (unsigned i = 0; i < made.size(); i += 2) {
        slots.release(made[i]);
        givenBack.insert(made[i]);
    }
    std::set<void*> again;
    for (std::size_t i = 0; i < givenBack.size(); ++i) {
        void* slot = slots.allocate();
        again.insert(slot);
        fill(slot, 7777);
    }
    EXPECT_EQ(again, givenBack);
    for (unsigned i = 1; i < made.size(); i += 2) EXPECT_TRUE(holds(made[i], i)) << i;
    // With none given back, the next slot is a new one.
    EXPECT_EQ(addresses.count(reinterpret_cast<std::uintptr_t>(slots.allocate())), 0u);
}

TEST(DenseSlotsTest, OnceEverySlotIsBackSlotsComeAgainInTheirFirstOrder) {
    DenseSlots slots(kSlot);
    std::vector<void*> first;
    for (unsigned i = 0; i < 2000; ++i) first.push_back(slots.allocate());
    // Given back in an order of their own, the last one ending the run.
    for (unsigned i = 0; i < first.size(); i += 3) slots.release(first[i]);
    for (unsigned i = 0; i < first.size(); ++i)
        if (i % 3 != 0) slots.release(first[i]);
    std::vector<void*> second;
    for (unsigned i = 0; i < first.size(); ++i) {
        second.push_back(slots.allocate());
        fill(second.back(), i);
    }
    EXPECT_EQ(second, first);
    for (unsigned i = 0; i < second.size(); ++i) EXPECT_TRUE(holds(second[i], i)) << i;
}

#if defined(__SANITIZE_ADDRESS__)
TEST(DenseSlotsDeathTest, ReadingASlotGivenBackIsReported) {
    DenseSlots slots(kSlot);
    auto* slot = static_cast<volatile unsigned char*>(slots.allocate());
    slot[40] = 1;
    slots.release(const_cast<unsigned char*>(slot));
    EXPECT_DEATH((void)slot[40], "use-after-poison");
}
#endif

}  // namespace denseslots_test

// The memory of engine objects: blocks aligned to cache lines, carved side by
// side in creation order, reused per size, never overlapping, and large
// blocks from the ordinary heap.
#include "ObjectPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace objectpool_test {

namespace {

using de::ObjectPool;

bool aligned(const void* block) {
    return reinterpret_cast<std::uintptr_t>(block) % ObjectPool::kBlockAlignment == 0;
}

TEST(ObjectPool, BlocksAreAlignedWritableAndApart) {
    ObjectPool pool;
    // Sizes around the line and around the largest pooled block, and enough
    // blocks to need more than one run.
    const std::size_t sizes[] = {0, 1, 63, 64, 65, 584, 640, 4095, 4096, 4097, 100000};
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    for (int round = 0; round < 600; ++round) {
        for (std::size_t size : sizes) {
            auto* block = static_cast<unsigned char*>(pool.allocate(size));
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(aligned(block)) << size;
            std::memset(block, round & 0xFF, size);
            blocks.emplace_back(block, size);
        }
    }
    // No two blocks share a byte.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
    for (const auto& b : blocks) {
        const auto start = reinterpret_cast<std::uintptr_t>(b.first);
        spans.emplace_back(start, start + (b.second == 0 ? 1 : b.second));
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
    for (const auto& b : blocks) pool.release(b.first, b.second);
}

TEST(ObjectPool, CarvesInOrderAndReusesFreedBlocksOfTheSameSize) {
    ObjectPool pool;
    auto* first = static_cast<unsigned char*>(pool.allocate(600));
    auto* second = static_cast<unsigned char*>(pool.allocate(600));
    // Objects made one after another lie side by side.
    EXPECT_EQ(second, first + ObjectPool::blockSize(600));
    pool.release(first, 600);
    // A block of another size class does not take the freed one...
    void* other = pool.allocate(100);
    EXPECT_NE(other, first);
    // ...one of the same size does.
    EXPECT_EQ(pool.allocate(590), first);
    pool.release(other, 100);
    pool.release(second, 600);
    pool.release(first, 590);
    pool.release(nullptr, 10);
}

}  // namespace

}  // namespace objectpool_test

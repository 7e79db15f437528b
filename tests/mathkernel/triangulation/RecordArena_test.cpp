// The storage the record pools of a triangulation share.
#include "triangulation/RecordArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace recordarena_test {

using mk::RecordArena;

TEST(RecordArena, CarvesBlocksOneAfterTheOtherAndKnowsThem) {
    RecordArena arena;
    int outside = 0;
    EXPECT_FALSE(arena.owns(&outside));
    // Blocks follow one another in a chunk, then in a new one when the next
    // does not fit.
    const std::size_t sizes[] = {100, 64 << 10, 1 << 20, 1 << 20, 3 << 20, 40};
    unsigned char* blocks[6];
    for (int i = 0; i < 6; ++i) {
        blocks[i] = static_cast<unsigned char*>(arena.allocate(sizes[i]));
        ASSERT_NE(blocks[i], nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % alignof(std::max_align_t), 0u);
        EXPECT_TRUE(arena.owns(blocks[i]));
        EXPECT_TRUE(arena.owns(blocks[i] + sizes[i] - 1));
        std::memset(blocks[i], i + 1, sizes[i]);
    }
    EXPECT_EQ(blocks[1], blocks[0] + 128);
    EXPECT_EQ(blocks[2], blocks[1] + (64 << 10));
    // The second chunk is twice the first: the 3 MiB block follows the
    // 1 MiB one.
    EXPECT_EQ(blocks[4], blocks[3] + (1 << 20));
    // The blocks do not overlap: each still holds its own bytes.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(blocks[i][0], i + 1);
        EXPECT_EQ(blocks[i][sizes[i] - 1], i + 1);
    }

    RecordArena other;
    other.takeFrom(arena);
    EXPECT_FALSE(arena.owns(blocks[0]));
    EXPECT_TRUE(other.owns(blocks[4]));
    other.release();
    EXPECT_FALSE(other.owns(blocks[0]));
    EXPECT_NE(other.allocate(10), nullptr);
}

TEST(RecordArena, RefusesWhatCannotBeAllocated) {
    RecordArena arena;
    EXPECT_EQ(arena.allocate(static_cast<std::size_t>(-1)), nullptr);
    EXPECT_EQ(arena.allocate(static_cast<std::size_t>(-1) - 10), nullptr);
    // A refusal leaves the arena usable.
    EXPECT_NE(arena.allocate(1000), nullptr);
}

}  // namespace recordarena_test

// Storage of the triangulation's records of one kind: blocks of growing
// size, handed out in order, so that records made one after the other lie
// side by side and the walks through the structure stay in few cache lines.
// A failed allocation is an answer (null), not an exception.
#ifndef OVXMK_NETS_RECORDPOOL_H
#define OVXMK_NETS_RECORDPOOL_H


#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "LargePages.h"
#include "triangulation/RecordArena.h"

namespace mk {

template <class Record>
class RecordPool {
    static_assert(std::is_trivially_copyable<Record>::value, "plain records only");

public:
    // arena: where the pool takes its middle-sized blocks (null: from the
    // heap); it must outlive the pool's blocks.
    explicit RecordPool(RecordArena* arena = nullptr) : arena_(arena) {}
    ~RecordPool() { release(); }
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // A zero-filled record; null when no block can be allocated.
    Record* allocate() {
        if (size_ == capacity_ && !grow()) return nullptr;
        Record* record = at(size_);
        std::memset(static_cast<void*>(record), 0, sizeof(Record));
        ++size_;
        return record;
    }

    // Takes back the record handed out last (any other record stays).
    void giveBack(const Record* record) {
        if (size_ > 0 && at(size_ - 1) == record) --size_;
    }

    // The records handed out, in the order they were.
    long size() const { return size_; }
    Record* at(long i) const {
        if (i >= kDoublingRecords)
            return blocks_[kDoublingBlocks + (i - kDoublingRecords) / kLargestBlock] +
                   (i - kDoublingRecords) % kLargestBlock;
        // Block k < kDoublingBlocks holds kFirstBlock * 2^k records and
        // starts at record kFirstBlock * (2^k - 1).
        const unsigned long scaled = static_cast<unsigned long>(i / kFirstBlock + 1);
        const int k = static_cast<int>(sizeof(unsigned long) * 8 - 1) - __builtin_clzl(scaled);
        return blocks_[k] + (i - kFirstBlock * ((1L << k) - 1));
    }

    // Forgets every record but keeps the blocks: the next records are made
    // in memory the pool already holds (no fresh pages from the system).
    void recycle() { size_ = 0; }

    void release() {
        for (long k = 0; k < blockCount_; ++k) freeBlock(blocks_[k], blockBytes(k));
        std::free(blocks_);
        blocks_ = nullptr;
        blockCount_ = blockSlots_ = 0;
        size_ = capacity_ = 0;
    }

    // Takes over other's records; other is left empty. Blocks from other's
    // arena stay valid only when this pool's arena takes over other's.
    void takeFrom(RecordPool& other) {
        release();
        blocks_ = other.blocks_;
        blockCount_ = other.blockCount_;
        blockSlots_ = other.blockSlots_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.blocks_ = nullptr;
        other.blockCount_ = other.blockSlots_ = 0;
        other.size_ = other.capacity_ = 0;
    }

private:
    // Blocks double from kFirstBlock records up to kLargestBlock, then stay
    // at that size: small triangulations take little, and a large one takes
    // its memory in few large blocks.
    static constexpr long kFirstBlock = 32;
    static constexpr int kDoublingBlocks = 16;
    static constexpr long kLargestBlock = kFirstBlock << kDoublingBlocks;
    static constexpr long kDoublingRecords = kFirstBlock * ((1L << kDoublingBlocks) - 1);
    static long blockSize(long k) { return k < kDoublingBlocks ? kFirstBlock << k : kLargestBlock; }
    static std::size_t blockBytes(long k) {
        return sizeof(Record) * static_cast<std::size_t>(blockSize(k));
    }

    // Blocks of at least kMappedBlock bytes are mapped from the system on
    // their own, in whole large pages (at the price of the rest of the first
    // such block's large page).
    static constexpr std::size_t kMappedBlock = std::size_t(2) << 20;

    // Blocks from kArenaBlock bytes up to kMappedBlock come from the arena
    // (from the heap when it has none or no room): the small ones of small
    // triangulations stay in the heap, and a middle-sized triangulation does
    // not grow the heap top only for it to be given back, and faulted in
    // again page by page, at the next triangulation.
    static constexpr std::size_t kArenaBlock = std::size_t(16) << 10;

    void* allocateBlock(std::size_t bytes) {
        if (bytes >= kMappedBlock) return ovx::mapLargePages(bytes);
        if (arena_ != nullptr && bytes >= kArenaBlock) {
            if (void* block = arena_->allocate(bytes)) return block;
        }
        return std::malloc(bytes);
    }

    void freeBlock(void* block, std::size_t bytes) {
        if (block == nullptr) return;
        if (bytes >= kMappedBlock) ovx::unmapLargePages(block, bytes);
        else if (arena_ == nullptr || !arena_->owns(block)) std::free(block);
    }

    bool grow() {
        if (blockCount_ == blockSlots_) {
            const long slots = blockSlots_ == 0 ? 8 : 2 * blockSlots_;
            void* grown = std::realloc(blocks_, sizeof(Record*) * static_cast<std::size_t>(slots));
            if (grown == nullptr) return false;
            blocks_ = static_cast<Record**>(grown);
            blockSlots_ = slots;
        }
        void* block = allocateBlock(blockBytes(blockCount_));
        if (block == nullptr) return false;
        blocks_[blockCount_] = static_cast<Record*>(block);
        capacity_ += blockSize(blockCount_);
        ++blockCount_;
        return true;
    }

    RecordArena* arena_ = nullptr;
    Record** blocks_ = nullptr;
    long blockCount_ = 0;
    long blockSlots_ = 0;
    long size_ = 0;
    long capacity_ = 0;
};

}  // namespace mk

#endif

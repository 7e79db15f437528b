#include "linear/DenseSlots.h"

#include <sanitizer/asan_interface.h>

#include <new>

namespace mk {
namespace LinearSystems {

namespace {

// Each block holds its link to the next one in front of its slots.
constexpr std::size_t kBlockBytes = 32 * 1024;
constexpr std::size_t kBlockHeader = 16;

// The pools made so far, newest first (each links to the one before).
DenseSlots* newestPool = nullptr;
std::mutex poolsMutex;

}  // namespace

// When the kernel is unloaded (or the process ends), the blocks of the pools
// with no slot in use go back to the heap: nothing would find them again.
struct BlocksGivenBackAtUnload {
    ~BlocksGivenBackAtUnload() {
        std::lock_guard<std::mutex> lock(poolsMutex);
        for (DenseSlots* pool = newestPool; pool != nullptr; pool = pool->nextPool_)
            pool->releaseBlocksIfUnused();
    }
};

namespace {
BlocksGivenBackAtUnload blocksGivenBackAtUnload;
}  // namespace

DenseSlots::DenseSlots(std::size_t slotSize) noexcept : slotSize_(slotSize) {
    std::lock_guard<std::mutex> lock(poolsMutex);
    nextPool_ = newestPool;
    newestPool = this;
}

DenseSlots::~DenseSlots() {
    {
        std::lock_guard<std::mutex> lock(poolsMutex);
        for (DenseSlots** link = &newestPool; *link != nullptr; link = &(*link)->nextPool_) {
            if (*link == this) {
                *link = nextPool_;
                break;
            }
        }
    }
    inUse_ = 0;
    releaseBlocksIfUnused();
}

// Under the address sanitizer a slot is poisoned while it is not handed out,
// so that a value used after its destruction is still reported.
void* DenseSlots::allocate() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_ != nullptr) {
        FreeSlot* slot = free_;
        ASAN_UNPOISON_MEMORY_REGION(slot, slotSize_);
        free_ = slot->next;
        ++inUse_;
        return slot;
    }
    if (next_ == nullptr || static_cast<std::size_t>(end_ - next_) < slotSize_) {
        // The next block kept (its slots all given back), else a new one.
        Block* block = current_ != nullptr ? current_->next : oldest_;
        if (block == nullptr) {
            block = static_cast<Block*>(::operator new(kBlockBytes));
            block->next = nullptr;
            (current_ != nullptr ? current_->next : oldest_) = block;
            ASAN_POISON_MEMORY_REGION(reinterpret_cast<unsigned char*>(block) + kBlockHeader,
                                      kBlockBytes - kBlockHeader);
        }
        current_ = block;
        next_ = reinterpret_cast<unsigned char*>(block) + kBlockHeader;
        end_ = reinterpret_cast<unsigned char*>(block) + kBlockBytes;
    }
    void* slot = next_;
    next_ += slotSize_;
    ASAN_UNPOISON_MEMORY_REGION(slot, slotSize_);
    ++inUse_;
    return slot;
}

void DenseSlots::release(void* slot) noexcept {
    if (slot == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto* freed = static_cast<FreeSlot*>(slot);
    freed->next = free_;
    free_ = freed;
    ASAN_POISON_MEMORY_REGION(slot, slotSize_);
    if (--inUse_ == 0) {
        // Every slot is back: cut them again from the start of the first
        // block.
        free_ = nullptr;
        current_ = nullptr;
        next_ = end_ = nullptr;
    }
}

bool DenseSlots::releaseBlocksIfUnused() noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inUse_ != 0) return false;
    while (oldest_ != nullptr) {
        Block* block = oldest_;
        oldest_ = block->next;
        ASAN_UNPOISON_MEMORY_REGION(block, kBlockBytes);
        ::operator delete(block);
    }
    free_ = nullptr;
    current_ = nullptr;
    next_ = end_ = nullptr;
    return true;
}

}  // namespace LinearSystems
}  // namespace mk

// Object memory in large-page runs.
#include "ObjectPool.h"

#include <new>

#include "LargePages.h"

namespace de {

ObjectPool* ObjectPool::engine() {
#if defined(__SANITIZE_ADDRESS__)
    return nullptr;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return nullptr;
#endif
#endif
    // Objects may still be destroyed while the process ends, after every
    // static has gone: the engine's pool stays until the process is gone.
    static ObjectPool* const pool = new ObjectPool;
    return pool;
}

ObjectPool::~ObjectPool() {
    for (void* run : runs_) ovx::unmapLargePages(run, kRunBytes);
}

void* ObjectPool::carve(std::size_t size) {
    if (static_cast<std::size_t>(end_ - next_) < size) {
        runs_.reserve(runs_.size() + 1);
        void* run = ovx::mapLargePages(kRunBytes);
        if (run == nullptr) throw std::bad_alloc();
        runs_.push_back(run);
        // The rest of the previous run stays unused: runs are large and
        // blocks small.
        next_ = static_cast<unsigned char*>(run);
        end_ = next_ + kRunBytes;
    }
    void* block = next_;
    next_ += size;
    return block;
}

void* ObjectPool::allocate(std::size_t bytes) {
    const std::size_t size = blockSize(bytes == 0 ? 1 : bytes);
    if (size > kLargestPooledBlock) return ::operator new(size, std::align_val_t{kBlockAlignment});
    FreeBlock*& list = free_[size / kBlockAlignment - 1];
    if (list != nullptr) {
        FreeBlock* block = list;
        list = block->next;
        return block;
    }
    return carve(size);
}

void ObjectPool::release(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    const std::size_t size = blockSize(bytes == 0 ? 1 : bytes);
    if (size > kLargestPooledBlock) {
        ::operator delete(block, std::align_val_t{kBlockAlignment});
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    FreeBlock*& list = free_[size / kBlockAlignment - 1];
    freed->next = list;
    list = freed;
}

}  // namespace de

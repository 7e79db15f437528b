// The memory of engine objects. Objects are carved in creation order out of
// large runs mapped in whole 2 MiB pages (aligned to them and advised for
// them), so that the objects of one construction lie side by side and a long
// recomputation walks them without a page-table miss per object. Freed
// blocks are kept on one list per size and handed out again.
#ifndef OVXDE_OBJECTPOOL_H
#define OVXDE_OBJECTPOOL_H

#include <cstddef>
#include <vector>

namespace de {

class ObjectPool {
public:
    // Blocks are multiples of a cache line and aligned to one.
    static constexpr std::size_t kBlockAlignment = 64;
    // Larger blocks come from the ordinary heap.
    static constexpr std::size_t kLargestPooledBlock = 4096;
    static constexpr std::size_t kRunBytes = std::size_t{2} << 20;

    // The pool of the engine's objects. Without it (builds checked by the
    // address sanitizer, which must see every object's memory as heap), null.
    static ObjectPool* engine();

    ObjectPool() = default;
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // A block of at least `bytes`, aligned to kBlockAlignment; throws
    // std::bad_alloc when no memory is left.
    void* allocate(std::size_t bytes);
    // Gives back a block that allocate made for the same `bytes`.
    void release(void* block, std::size_t bytes) noexcept;

    static std::size_t blockSize(std::size_t bytes) {
        return (bytes + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t kClasses = kLargestPooledBlock / kBlockAlignment;

    void* carve(std::size_t size);

    FreeBlock* free_[kClasses] = {};
    unsigned char* next_ = nullptr;  // the unused rest of the newest run
    unsigned char* end_ = nullptr;
    std::vector<void*> runs_;
};

}  // namespace de

#endif

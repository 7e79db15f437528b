// Fixed-size slots for the values a figure makes by the thousand (points and
// lines of space), carved one after another from large blocks. Values made
// one after another lie side by side, so that a recomputation that walks a
// figure's objects in the order they were made walks their values in
// address order, through as few cache lines as the values fill, without the
// heap's block headers and the unrelated blocks between them. A slot given
// back is the next one handed out; once every slot is back (a figure
// destroyed whole), slots are handed out again from the start of the first
// block, so that a figure built anew lies as the first one did. The blocks
// are kept until the kernel is unloaded (or the process ends) with no slot
// in use.
#ifndef OVXMK_LINEAR_DENSESLOTS_H
#define OVXMK_LINEAR_DENSESLOTS_H

#include <cstddef>
#include <mutex>
#include <new>

namespace mk {
namespace LinearSystems {

class DenseSlots {
public:
    // Slots of the given size, a multiple of 16 (the alignment of the heap's
    // blocks).
    explicit DenseSlots(std::size_t slotSize) noexcept;
    // Gives every block back: no slot of the pool may be used after it.
    ~DenseSlots();
    DenseSlots(const DenseSlots&) = delete;
    DenseSlots& operator=(const DenseSlots&) = delete;

    // A free slot; throws std::bad_alloc when no block can be had.
    void* allocate();
    // Gives a slot of this pool back (null is ignored).
    void release(void* slot) noexcept;
    // Gives every block back to the heap when no slot is in use (the pool
    // stays usable); false when some slot still is.
    bool releaseBlocksIfUnused() noexcept;

private:
    friend struct BlocksGivenBackAtUnload;

    struct FreeSlot {
        FreeSlot* next;
    };
    struct Block {
        Block* next;
    };

    std::mutex mutex_;
    const std::size_t slotSize_;
    FreeSlot* free_ = nullptr;
    unsigned char* next_ = nullptr;  // the next slot of the current block
    unsigned char* end_ = nullptr;   // the end of the current block
    Block* oldest_ = nullptr;        // the blocks, oldest first
    Block* current_ = nullptr;       // the block slots are cut from
    std::size_t inUse_ = 0;          // slots handed out and not given back
    DenseSlots* nextPool_ = nullptr;  // the pools made before this one
};

// The pool of the slots of class T, made on first use in static storage and
// never destroyed: values may be destroyed while the process exits, after
// the kernel's own static objects. Its blocks go back to the heap when the
// kernel is unloaded with none of them in use.
template <class T>
DenseSlots& denseSlotsOf() {
    alignas(DenseSlots) static unsigned char storage[sizeof(DenseSlots)];
    static DenseSlots* const slots = new (storage) DenseSlots((sizeof(T) + 15) / 16 * 16);
    return *slots;
}

}  // namespace LinearSystems
}  // namespace mk

#endif

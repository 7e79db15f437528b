// A table from objects, by their address, to records of the caller's, in
// pages of its own: open addressing with linear probing, kept at most half
// full. Records are only pointed to, so they never move; the table's slots
// do (a removal moves the slots after it back into the gap where their
// probe allows, so that no mark of removed slots is left behind).
#ifndef OVXDE_ADDRESSTABLE_H
#define OVXDE_ADDRESSTABLE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Pages.h"

namespace de {

template <class Record>
class AddressTable {
public:
    // Slots of the first table: one page.
    static constexpr std::size_t kFirstSlots = 256;

    // std::bad_alloc when no page is left.
    AddressTable() : slots_(mapSlots(kFirstSlots)), capacity_(kFirstSlots) {}
    ~AddressTable() { unmapSlots(slots_, capacity_); }
    AddressTable(const AddressTable&) = delete;
    AddressTable& operator=(const AddressTable&) = delete;

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }

    // Where the probe for the address starts. Objects lie on cache lines:
    // the bits above the line, mixed by a multiplication.
    std::size_t homeOf(const void* key) const {
        const auto line = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key) >> 6);
        return static_cast<std::size_t>((line * 0x9E3779B97F4A7C15ull) >> 32) & (capacity_ - 1);
    }

    // The record of the address; null when it has none.
    Record* find(const void* key) const {
        for (std::size_t i = homeOf(key); slots_[i].key != nullptr; i = next(i))
            if (slots_[i].key == key) return slots_[i].record;
        return nullptr;
    }

    // For an address that has no record. std::bad_alloc, the table as it
    // was, when a larger table is needed and no page is left.
    void insert(const void* key, Record* record) {
        if (2 * (size_ + 1) > capacity_) grow();
        place(Slot{key, record});
        ++size_;
    }

    // The record of an address that has one, taken out.
    Record* erase(const void* key) {
        std::size_t gap = homeOf(key);
        while (slots_[gap].key != key) gap = next(gap);
        Record* record = slots_[gap].record;
        for (std::size_t i = next(gap); slots_[i].key != nullptr; i = next(i)) {
            // A slot whose probe starts cyclically in (gap, i] is found
            // before the gap is reached: it stays.
            const std::size_t home = homeOf(slots_[i].key);
            if (gap < i ? (gap < home && home <= i) : (gap < home || home <= i)) continue;
            slots_[gap] = slots_[i];
            gap = i;
        }
        slots_[gap] = Slot{};
        --size_;
        return record;
    }

    // Every address taken out, the size kept.
    void clear() {
        std::memset(static_cast<void*>(slots_), 0, capacity_ * sizeof(Slot));
        size_ = 0;
    }

private:
    struct Slot {
        const void* key = nullptr;
        Record* record = nullptr;
    };

    static Slot* mapSlots(std::size_t count) { return static_cast<Slot*>(mapPages(count * sizeof(Slot))); }
    static void unmapSlots(Slot* slots, std::size_t count) { unmapPages(slots, count * sizeof(Slot)); }

    std::size_t next(std::size_t i) const { return (i + 1) & (capacity_ - 1); }
    void place(const Slot& slot) {
        std::size_t i = homeOf(slot.key);
        while (slots_[i].key != nullptr) i = next(i);
        slots_[i] = slot;
    }
    void grow() {
        Slot* const old = slots_;
        const std::size_t oldCapacity = capacity_;
        slots_ = mapSlots(2 * oldCapacity);
        capacity_ = 2 * oldCapacity;
        for (std::size_t i = 0; i < oldCapacity; ++i)
            if (old[i].key != nullptr) place(old[i]);
        unmapSlots(old, oldCapacity);
    }

    Slot* slots_;
    std::size_t capacity_;  // a power of two
    std::size_t size_ = 0;
};

}  // namespace de

#endif

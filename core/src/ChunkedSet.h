// A compact ordered set: its items lie in sorted arrays ("chunks") of at most
// kChunk items each, found through a sorted array of the chunks.
#ifndef OVXDE_CHUNKEDSET_H
#define OVXDE_CHUNKEDSET_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace de {

// An ordered set of small, trivially copyable items, unique by a key that
// KeyOf reads and that orders with <. An item costs its own bytes and a part
// of a chunk's spare room (a one-item set is one block of a header and the
// item), against about five times that in a tree node; finding an item
// searches the chunks and then one chunk, and inserting or erasing moves at
// most one chunk's items (and, once in kChunk insertions, the chunk array).
// Items added in ascending order fill their chunks. The handle is one word:
// null when empty, else the only chunk (its low bit set) or the chunk array.
// Inserting and erasing invalidate every iterator and pointer to an item.
// With kInlineOne, a set of one item holds it in place, without a block.
template <class T, bool kInlineOne>
struct ChunkedSetSlot {
    T item;
};
template <class T>
struct ChunkedSetSlot<T, false> {};

template <class T, class KeyOf, bool kInlineOne = false>
class ChunkedSet : private ChunkedSetSlot<T, kInlineOne> {
    static_assert(std::is_trivially_copyable<T>::value, "items are moved as bytes");

public:
    static constexpr uint32_t kChunk = 128;

private:
    struct Chunk {
        uint32_t size;
        uint32_t capacity;
        T* items() { return reinterpret_cast<T*>(this + 1); }
        const T* items() const { return reinterpret_cast<const T*>(this + 1); }
    };
    static_assert(alignof(T) <= sizeof(Chunk), "items follow the header");
    using Chunks = std::vector<Chunk*>;

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const T& operator*() const { return *item_; }
        const T* operator->() const { return item_; }
        const_iterator& operator++() {
            if (++item_ == chunkEnd_ && next_ != stop_) enter(*next_++);
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return item_ == other.item_; }
        bool operator!=(const const_iterator& other) const { return item_ != other.item_; }

    private:
        friend class ChunkedSet;
        void enter(Chunk* chunk) {
            item_ = chunk->items();
            chunkEnd_ = item_ + chunk->size;
        }

        T* item_ = nullptr;
        T* chunkEnd_ = nullptr;
        Chunk* const* next_ = nullptr;  // the chunks after the current one
        Chunk* const* stop_ = nullptr;
    };

    // Items may be changed through an iterator as long as their key stays.
    class iterator : public const_iterator {
    public:
        iterator() = default;
        T& operator*() const { return *this->item_; }
        T* operator->() const { return this->item_; }
        iterator& operator++() {
            const_iterator::operator++();
            return *this;
        }

    private:
        friend class ChunkedSet;
        explicit iterator(const const_iterator& it) : const_iterator(it) {}
    };

    using key_type = std::decay_t<decltype(KeyOf()(std::declval<const T&>()))>;
    using value_type = T;

    ChunkedSet() = default;
    ChunkedSet(const ChunkedSet&) = delete;
    ChunkedSet& operator=(const ChunkedSet&) = delete;
    ChunkedSet(ChunkedSet&& other) noexcept : ChunkedSetSlot<T, kInlineOne>(other), bits_(other.bits_) {
        other.bits_ = 0;
    }
    ChunkedSet& operator=(ChunkedSet&& other) noexcept {
        if (this != &other) {
            clear();
            static_cast<ChunkedSetSlot<T, kInlineOne>&>(*this) = other;
            bits_ = other.bits_;
            other.bits_ = 0;
        }
        return *this;
    }
    ~ChunkedSet() { clear(); }

    bool empty() const { return bits_ == 0; }
    std::size_t size() const {
        if (inlined()) return 1;
        std::size_t n = 0;
        forEachChunk([&](const Chunk* c) { n += c->size; });
        return n;
    }
    std::size_t count(const key_type& key) const { return find(key) != end() ? 1 : 0; }

    const_iterator begin() const { return at(0, 0); }
    const_iterator end() const {
        const_iterator it;
        if (inlined()) {
            it.item_ = inlineItem() + 1;
        } else if (Chunk* only = single()) {
            it.item_ = only->items() + only->size;
        } else if (const Chunks* chunks = index()) {
            Chunk* last = chunks->back();
            it.item_ = last->items() + last->size;
        }
        it.chunkEnd_ = it.item_;
        return it;
    }
    iterator begin() { return iterator(static_cast<const ChunkedSet*>(this)->begin()); }
    iterator end() { return iterator(static_cast<const ChunkedSet*>(this)->end()); }

    const_iterator find(const key_type& key) const {
        if (inlined()) return KeyOf()(*inlineItem()) == key ? begin() : end();
        const Place place = locate(key);
        if (place.chunk == nullptr || place.position == place.chunk->size ||
            KeyOf()(place.chunk->items()[place.position]) != key)
            return end();
        return at(place.chunkIndex, place.position);
    }
    iterator find(const key_type& key) { return iterator(static_cast<const ChunkedSet*>(this)->find(key)); }

    // Adds the item unless one with its key is there; the item with the key,
    // and whether it is new. Throws std::bad_alloc with the set unchanged.
    std::pair<iterator, bool> insert(const T& item) {
        const key_type key = KeyOf()(item);
        if constexpr (kInlineOne) {
            if (bits_ == 0) {
                this->item = item;
                bits_ = kInline;
                return {begin(), true};
            }
            if (bits_ == kInline) {
                if (KeyOf()(this->item) == key) return {begin(), false};
                // A second item: both go into a chunk.
                Chunk* chunk = makeChunk(2);
                putInto(chunk, 0, this->item);
                bits_ = reinterpret_cast<uintptr_t>(chunk) | kSingle;
            }
        }
        Place place = locate(key);
        if (place.chunk != nullptr && place.position < place.chunk->size &&
            KeyOf()(place.chunk->items()[place.position]) == key)
            return {iterator(at(place.chunkIndex, place.position)), false};
        place = insertAt(place, item);
        return {iterator(at(place.chunkIndex, place.position)), true};
    }

    // 1 when an item with the key was there and is gone, else 0.
    std::size_t erase(const key_type& key) {
        if (inlined()) {
            if (KeyOf()(*inlineItem()) != key) return 0;
            bits_ = 0;
            return 1;
        }
        const Place place = locate(key);
        if (place.chunk == nullptr || place.position == place.chunk->size ||
            KeyOf()(place.chunk->items()[place.position]) != key)
            return 0;
        eraseAt(place);
        return 1;
    }

    void clear() noexcept {
        if (inlined()) {
            bits_ = 0;
            return;
        }
        forEachChunk([](const Chunk* c) { freeChunk(const_cast<Chunk*>(c)); });
        if (Chunks* chunks = index()) delete chunks;
        bits_ = 0;
    }

private:
    static constexpr uintptr_t kSingle = 1;
    // The handle of a set whose only item is in place (no block has it).
    static constexpr uintptr_t kInline = 2;

    bool inlined() const { return kInlineOne && bits_ == kInline; }
    T* inlineItem() const {
        if constexpr (kInlineOne)
            return const_cast<T*>(&this->item);
        else
            return nullptr;
    }

    struct Place {
        Chunk* chunk;           // null only in an empty set
        std::size_t chunkIndex;
        uint32_t position;      // where the key is or would go in the chunk
    };

    Chunk* single() const { return (bits_ & kSingle) != 0 ? reinterpret_cast<Chunk*>(bits_ & ~kSingle) : nullptr; }
    Chunks* index() const {
        return bits_ != 0 && (bits_ & kSingle) == 0 && !inlined() ? reinterpret_cast<Chunks*>(bits_) : nullptr;
    }
    std::size_t chunkCount() const {
        if (single() != nullptr) return 1;
        const Chunks* chunks = index();
        return chunks != nullptr ? chunks->size() : 0;
    }
    Chunk* chunkAt(std::size_t i) const {
        if (Chunk* only = single()) return only;
        return (*index())[i];
    }

    template <class F>
    void forEachChunk(F f) const {
        if (Chunk* only = single()) {
            f(only);
        } else if (const Chunks* chunks = index()) {
            for (const Chunk* c : *chunks) f(c);
        }
    }

    const_iterator at(std::size_t chunkIndex, uint32_t position) const {
        const_iterator it;
        if (inlined()) {
            it.item_ = inlineItem();
            it.chunkEnd_ = it.item_ + 1;
            return it;
        }
        if (Chunk* only = single()) {
            it.enter(only);
        } else if (const Chunks* chunks = index()) {
            it.enter((*chunks)[chunkIndex]);
            it.next_ = chunks->data() + chunkIndex + 1;
            it.stop_ = chunks->data() + chunks->size();
        } else {
            return it;
        }
        it.item_ += position;
        // An iterator at the end of a chunk other than the last is the
        // first item of the next one.
        if (it.item_ == it.chunkEnd_ && it.next_ != it.stop_) it.enter(*it.next_++);
        return it;
    }

    static uint32_t lowerBound(const Chunk* chunk, const key_type& key) {
        const T* items = chunk->items();
        uint32_t low = 0, high = chunk->size;
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            if (KeyOf()(items[middle]) < key)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    // The chunk that holds the key or would take it: the first whose last
    // key is not below it, or the last chunk.
    Place locate(const key_type& key) const {
        if (Chunk* only = single()) return {only, 0, lowerBound(only, key)};
        const Chunks* chunks = index();
        if (chunks == nullptr) return {nullptr, 0, 0};
        std::size_t low = 0, high = chunks->size() - 1;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            const Chunk* c = (*chunks)[middle];
            if (KeyOf()(c->items()[c->size - 1]) < key)
                low = middle + 1;
            else
                high = middle;
        }
        Chunk* chunk = (*chunks)[low];
        return {chunk, low, lowerBound(chunk, key)};
    }

    static Chunk* makeChunk(uint32_t capacity) {
        void* block = ::operator new(sizeof(Chunk) + capacity * sizeof(T));
        Chunk* chunk = static_cast<Chunk*>(block);
        chunk->size = 0;
        chunk->capacity = capacity;
        return chunk;
    }
    static void freeChunk(Chunk* chunk) noexcept { ::operator delete(static_cast<void*>(chunk)); }

    static void putInto(Chunk* chunk, uint32_t position, const T& item) {
        T* items = chunk->items();
        std::memmove(static_cast<void*>(items + position + 1), items + position,
                     (chunk->size - position) * sizeof(T));
        std::memcpy(static_cast<void*>(items + position), &item, sizeof(T));
        ++chunk->size;
    }

    // Replaces the chunk at the index by another (the handle when single).
    void replaceChunk(std::size_t chunkIndex, Chunk* chunk) {
        if (single() != nullptr)
            bits_ = reinterpret_cast<uintptr_t>(chunk) | kSingle;
        else
            (*index())[chunkIndex] = chunk;
    }

    // Adds a chunk at the index of the chunk array, making the array when
    // the set held one chunk. On a failure the new chunk is freed.
    void addChunk(std::size_t chunkIndex, Chunk* chunk) {
        try {
            if (Chunk* only = single()) {
                Chunks* chunks = new Chunks;
                try {
                    chunks->reserve(2);
                } catch (...) {
                    delete chunks;
                    throw;
                }
                chunks->push_back(only);
                chunks->insert(chunks->begin() + static_cast<std::ptrdiff_t>(chunkIndex), chunk);
                bits_ = reinterpret_cast<uintptr_t>(chunks);
            } else {
                Chunks* chunks = index();
                chunks->insert(chunks->begin() + static_cast<std::ptrdiff_t>(chunkIndex), chunk);
            }
        } catch (...) {
            freeChunk(chunk);
            throw;
        }
    }

    // Puts the item into a chunk below kChunk items, which doubles when full.
    Place putGrowing(const Place& place, const T& item) {
        Chunk* chunk = place.chunk;
        if (chunk->size < chunk->capacity) {
            putInto(chunk, place.position, item);
            return place;
        }
        Chunk* bigger = makeChunk(chunk->capacity * 2 < kChunk ? chunk->capacity * 2 : kChunk);
        std::memcpy(static_cast<void*>(bigger->items()), chunk->items(), chunk->size * sizeof(T));
        bigger->size = chunk->size;
        putInto(bigger, place.position, item);
        replaceChunk(place.chunkIndex, bigger);
        freeChunk(chunk);
        return {bigger, place.chunkIndex, place.position};
    }

    Place insertAt(const Place& place, const T& item) {
        if (place.chunk == nullptr) {
            Chunk* chunk = makeChunk(1);
            putInto(chunk, 0, item);
            bits_ = reinterpret_cast<uintptr_t>(chunk) | kSingle;
            return {chunk, 0, 0};
        }
        Chunk* chunk = place.chunk;
        if (chunk->size < kChunk) return putGrowing(place, item);
        if (place.position == chunk->size) {
            // Past the end of a full chunk: the front of the next one, or a
            // chunk of its own (ascending insertions fill chunk after chunk).
            if (place.chunkIndex + 1 < chunkCount()) {
                Chunk* next = chunkAt(place.chunkIndex + 1);
                if (next->size < kChunk) return putGrowing({next, place.chunkIndex + 1, 0}, item);
            }
            Chunk* fresh = makeChunk(1);
            putInto(fresh, 0, item);
            addChunk(place.chunkIndex + 1, fresh);
            return {fresh, place.chunkIndex + 1, 0};
        }
        if (place.position == 0) {
            // Before the start of a full chunk: the end of the previous one,
            // or a chunk of its own.
            if (place.chunkIndex > 0) {
                Chunk* previous = chunkAt(place.chunkIndex - 1);
                if (previous->size < kChunk)
                    return putGrowing({previous, place.chunkIndex - 1, previous->size}, item);
            }
            Chunk* fresh = makeChunk(1);
            putInto(fresh, 0, item);
            addChunk(place.chunkIndex, fresh);
            return {fresh, place.chunkIndex, 0};
        }
        // A full chunk splits where the item goes: the items above move to a
        // chunk of their own and the item ends this one, so that ascending
        // insertions in the middle of the set fill this chunk again.
        const uint32_t above = chunk->size - place.position;
        uint32_t capacity = 1;
        while (capacity < above) capacity *= 2;
        Chunk* upper = makeChunk(capacity);
        addChunk(place.chunkIndex + 1, upper);
        std::memcpy(static_cast<void*>(upper->items()), chunk->items() + place.position, above * sizeof(T));
        upper->size = above;
        chunk->size = place.position;
        putInto(chunk, place.position, item);
        return place;
    }

    void eraseAt(const Place& place) noexcept {
        Chunk* chunk = place.chunk;
        T* items = chunk->items();
        std::memmove(static_cast<void*>(items + place.position), items + place.position + 1,
                     (chunk->size - place.position - 1) * sizeof(T));
        if (--chunk->size > 0) return;
        freeChunk(chunk);
        if (single() != nullptr) {
            bits_ = 0;
            return;
        }
        Chunks* chunks = index();
        chunks->erase(chunks->begin() + static_cast<std::ptrdiff_t>(place.chunkIndex));
        if (chunks->size() == 1) {
            Chunk* only = chunks->front();
            delete chunks;
            bits_ = reinterpret_cast<uintptr_t>(only) | kSingle;
        }
    }

    uintptr_t bits_ = 0;
};

}  // namespace de

#endif

// The attributes of an object: a small map from attribute id to elements.
#ifndef OVXDE_ATTRIBUTEMAP_H
#define OVXDE_ATTRIBUTEMAP_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace de {

class Object;

// One element of an attribute: the id under which it is looked up while it is
// unresolved, and the resolved object.
struct AttributeElement {
    int id = 0;
    Object* object = nullptr;
};

// The elements of one attribute. Most attributes hold one element, which is
// kept in place (in the attribute map's entry) instead of in a block of its
// own, so that an operate reads its inputs without another cache line.
class Attribute {
public:
    using value_type = AttributeElement;
    using iterator = AttributeElement*;
    using const_iterator = const AttributeElement*;

    Attribute() noexcept : one_() {}
    explicit Attribute(size_t count) : one_() {
        if (count > UINT32_MAX) throw std::length_error("attribute");
        if (count > 1) {
            heap_ = new AttributeElement[count]();
            capacity_ = static_cast<uint32_t>(count);
        }
        size_ = static_cast<uint32_t>(count);
    }
    Attribute(std::initializer_list<AttributeElement> elements) : Attribute(elements.size()) {
        std::copy(elements.begin(), elements.end(), begin());
    }
    Attribute(const Attribute& other) : Attribute(other.size_) { std::copy(other.begin(), other.end(), begin()); }
    Attribute(Attribute&& other) noexcept : one_(), size_(other.size_), capacity_(other.capacity_) {
        std::memcpy(static_cast<void*>(&one_), &other.one_, sizeof one_);
        other.one_ = AttributeElement();
        other.size_ = 0;
        other.capacity_ = 1;
    }
    Attribute& operator=(Attribute other) noexcept {
        swap(other);
        return *this;
    }
    ~Attribute() {
        if (onHeap()) delete[] heap_;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    AttributeElement* data() { return onHeap() ? heap_ : &one_; }
    const AttributeElement* data() const { return onHeap() ? heap_ : &one_; }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    AttributeElement& operator[](size_t i) { return data()[i]; }
    const AttributeElement& operator[](size_t i) const { return data()[i]; }

    void push_back(const AttributeElement& element) {
        if (size_ == capacity_) {
            Attribute bigger(size_t{capacity_} * 2);
            std::copy(begin(), end(), bigger.begin());
            bigger.size_ = size_;
            swap(bigger);
        }
        data()[size_++] = element;
    }

private:
    bool onHeap() const { return capacity_ > 1; }
    // The element kept in place and the block pointer share their bytes,
    // which move as they are.
    void swap(Attribute& other) noexcept {
        unsigned char bytes[sizeof one_];
        std::memcpy(bytes, static_cast<void*>(&one_), sizeof bytes);
        std::memcpy(static_cast<void*>(&one_), &other.one_, sizeof bytes);
        std::memcpy(static_cast<void*>(&other.one_), bytes, sizeof bytes);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    union {
        AttributeElement one_;    // while the capacity is 1
        AttributeElement* heap_;  // above
    };
    uint32_t size_ = 0;
    uint32_t capacity_ = 1;
};

// Attributes by ascending id, in one sorted array: an object holds a few
// attributes, looked up on every operate, so a search over adjacent entries
// beats a tree. The array lies in one block with its size, behind one
// pointer, which is null while the object holds no attribute (so that
// asking whether there are any reads nothing more). The operations are those
// of an ordered map; adding or erasing an attribute invalidates iterators.
class AttributeMap {
public:
    using value_type = std::pair<int, Attribute>;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    AttributeMap() = default;
    AttributeMap(const AttributeMap&) = delete;
    AttributeMap& operator=(const AttributeMap&) = delete;
    ~AttributeMap() { clear(); }

    iterator begin() { return block_ ? block_->items() : nullptr; }
    iterator end() { return block_ ? block_->items() + block_->size : nullptr; }
    const_iterator begin() const { return const_cast<AttributeMap*>(this)->begin(); }
    const_iterator end() const { return const_cast<AttributeMap*>(this)->end(); }
    size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return block_ == nullptr; }

    iterator find(int id) {
        iterator it = lowerBound(id);
        return it != end() && it->first == id ? it : end();
    }
    // The element at the index of the attribute with this id, or null (a
    // negative index lies beyond every attribute's size).
    AttributeElement* element(int id, int index) {
        value_type* entry = entryOf(id);
        if (entry == nullptr || static_cast<size_t>(index) >= entry->second.size()) return nullptr;
        return entry->second.data() + index;
    }
    // The same for a map of a few attributes (at most kScanned), which
    // answers null for every id of a larger one: the scan alone, small
    // enough to be inlined where every operate reads its attributes.
    AttributeElement* scannedElement(int id, int index) {
        Block* block = block_;
        if (block == nullptr) return nullptr;
        value_type* entry = block->items();
        uint32_t left = block->size;
        if (left > kScanned) return nullptr;
        for (;;) {
            if (entry->first >= id) break;
            ++entry;
            if (--left == 0) return nullptr;
        }
        if (entry->first != id || static_cast<size_t>(index) >= entry->second.size()) return nullptr;
        return entry->second.data() + index;
    }
    const_iterator find(int id) const { return const_cast<AttributeMap*>(this)->find(id); }
    size_t count(int id) const { return find(id) != end() ? 1 : 0; }
    Attribute& at(int id) {
        iterator it = find(id);
        if (it == end()) throw std::out_of_range("attribute");
        return it->second;
    }
    const Attribute& at(int id) const { return const_cast<AttributeMap*>(this)->at(id); }
    Attribute& operator[](int id) {
        iterator it = lowerBound(id);
        if (it != end() && it->first == id) return it->second;
        const size_t index = block_ ? static_cast<size_t>(it - block_->items()) : 0;
        return insertAt(index, id)->second;
    }
    iterator erase(const_iterator position) {
        const size_t index = static_cast<size_t>(position - block_->items());
        value_type* entry = block_->items() + index;
        entry->~value_type();
        const uint32_t rest = block_->size - static_cast<uint32_t>(index) - 1;
        // Entries move as their bytes (see Attribute).
        std::memmove(static_cast<void*>(entry), static_cast<const void*>(entry + 1), rest * sizeof(value_type));
        if (--block_->size == 0) {
            ::operator delete(static_cast<void*>(block_));
            block_ = nullptr;
            return nullptr;
        }
        return block_->items() + index;
    }
    size_t erase(int id) {
        iterator it = find(id);
        if (it == end()) return 0;
        erase(it);
        return 1;
    }
    void clear() noexcept {
        if (block_ == nullptr) return;
        for (value_type& entry : *this) entry.~value_type();
        ::operator delete(static_cast<void*>(block_));
        block_ = nullptr;
    }

private:
    struct Block {
        uint32_t size;
        uint32_t capacity;
        value_type* items() { return reinterpret_cast<value_type*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(value_type) == 0, "entries follow the header");

    // Up to this many attributes a scan beats the binary search.
    static constexpr size_t kScanned = 8;

    // The entry with this id, or null: a few are scanned (they lie in one or
    // two cache lines), more are searched.
    value_type* entryOf(int id) {
        if (block_ == nullptr) return nullptr;
        if (block_->size > kScanned) {
            iterator it = find(id);
            return it != end() ? it : nullptr;
        }
        for (value_type *entry = block_->items(), *last = entry + block_->size; entry != last; ++entry) {
            if (entry->first >= id) return entry->first == id ? entry : nullptr;
        }
        return nullptr;
    }

    iterator lowerBound(int id) {
        return std::lower_bound(begin(), end(), id, [](const value_type& entry, int key) { return entry.first < key; });
    }

    // A new, empty attribute at the index; the block grows by one entry up
    // to a few, then by half.
    iterator insertAt(size_t index, int id) {
        const uint32_t size = block_ ? block_->size : 0;
        if (block_ == nullptr || size == block_->capacity) {
            const uint32_t capacity = size < 8 ? size + 1 : size + size / 2;
            auto* bigger = static_cast<Block*>(::operator new(sizeof(Block) + capacity * sizeof(value_type)));
            bigger->size = size;
            bigger->capacity = capacity;
            if (block_ != nullptr) {
                std::memcpy(static_cast<void*>(bigger->items()), static_cast<const void*>(block_->items()),
                            size * sizeof(value_type));
                ::operator delete(static_cast<void*>(block_));
            }
            block_ = bigger;
        }
        value_type* entry = block_->items() + index;
        std::memmove(static_cast<void*>(entry + 1), static_cast<const void*>(entry), (size - index) * sizeof(value_type));
        new (entry) value_type(id, Attribute());
        ++block_->size;
        return entry;
    }

    Block* block_ = nullptr;
};

}  // namespace de

#endif

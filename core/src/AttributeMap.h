// The attributes of an object: a small map from attribute id to elements.
#ifndef OVXDE_ATTRIBUTEMAP_H
#define OVXDE_ATTRIBUTEMAP_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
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
        if (count > 1) {
            heap_ = new AttributeElement[count]();
            capacity_ = count;
        }
        size_ = count;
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
            Attribute bigger(capacity_ * 2);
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
    size_t size_ = 0;
    size_t capacity_ = 1;
};

// Attributes by ascending id, in one sorted array: an object holds a few
// attributes, looked up on every operate, so a search over adjacent entries
// beats a tree. The operations are those of an ordered map.
class AttributeMap {
public:
    using value_type = std::pair<int, Attribute>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    iterator find(int id) {
        iterator it = lowerBound(id);
        return it != items_.end() && it->first == id ? it : items_.end();
    }
    // The attribute with this id, or null.
    Attribute* lookup(int id) {
        if (items_.size() > kScanned) {
            iterator it = find(id);
            return it != items_.end() ? &it->second : nullptr;
        }
        for (value_type& entry : items_) {
            if (entry.first >= id) return entry.first == id ? &entry.second : nullptr;
        }
        return nullptr;
    }
    const_iterator find(int id) const { return const_cast<AttributeMap*>(this)->find(id); }
    size_t count(int id) const { return find(id) != end() ? 1 : 0; }
    Attribute& at(int id) {
        iterator it = find(id);
        if (it == items_.end()) throw std::out_of_range("attribute");
        return it->second;
    }
    const Attribute& at(int id) const { return const_cast<AttributeMap*>(this)->at(id); }
    Attribute& operator[](int id) {
        iterator it = lowerBound(id);
        if (it == items_.end() || it->first != id) it = items_.emplace(it, id, Attribute());
        return it->second;
    }
    iterator erase(const_iterator it) { return items_.erase(it); }
    size_t erase(int id) {
        iterator it = find(id);
        if (it == items_.end()) return 0;
        items_.erase(it);
        return 1;
    }
    void clear() { items_.clear(); }

private:
    // Up to this many attributes a scan beats the binary search.
    static constexpr size_t kScanned = 8;

    iterator lowerBound(int id) {
        return std::lower_bound(items_.begin(), items_.end(), id,
                                [](const value_type& entry, int key) { return entry.first < key; });
    }

    std::vector<value_type> items_;
};

}  // namespace de

#endif

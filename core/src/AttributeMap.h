// The attributes of an object: a small map from attribute id to elements.
#ifndef OVXDE_ATTRIBUTEMAP_H
#define OVXDE_ATTRIBUTEMAP_H

#include <algorithm>
#include <cstddef>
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
using Attribute = std::vector<AttributeElement>;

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
    iterator lowerBound(int id) {
        return std::lower_bound(items_.begin(), items_.end(), id,
                                [](const value_type& entry, int key) { return entry.first < key; });
    }

    std::vector<value_type> items_;
};

}  // namespace de

#endif

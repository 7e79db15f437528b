// Members of an object that most objects leave empty, kept behind a pointer
// so that the empty ones cost one pointer in the object.
#ifndef OVXDE_LAZYMAP_H
#define OVXDE_LAZYMAP_H

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace de {

// An ordered map made with its first entry, with the operations of the map.
// Once made it stays until clear(), so that erasing while others hold
// iterators leaves them valid as the map's own erase does.
template <class Map>
class LazyMap {
public:
    using key_type = typename Map::key_type;
    using mapped_type = typename Map::mapped_type;
    using value_type = typename Map::value_type;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    iterator begin() { return map_ ? map_->begin() : none().begin(); }
    iterator end() { return map_ ? map_->end() : none().end(); }
    const_iterator begin() const { return map_ ? map_->cbegin() : none().cbegin(); }
    const_iterator end() const { return map_ ? map_->cend() : none().cend(); }
    bool empty() const { return !map_ || map_->empty(); }
    std::size_t size() const { return map_ ? map_->size() : 0; }
    std::size_t count(const key_type& key) const { return map_ ? map_->count(key) : 0; }
    iterator find(const key_type& key) { return map_ ? map_->find(key) : none().end(); }
    const_iterator find(const key_type& key) const { return map_ ? map_->find(key) : none().cend(); }
    mapped_type& operator[](const key_type& key) {
        if (!map_) map_ = std::make_unique<Map>();
        return (*map_)[key];
    }
    void erase(iterator it) { map_->erase(it); }
    void clear() { map_.reset(); }

private:
    // The empty map that an unmade one reads (never changed; it stays until
    // the process is gone, as objects may be read while it ends).
    static Map& none() {
        static Map* const empty = new Map;
        return *empty;
    }

    std::unique_ptr<Map> map_;
};

// An object's label: most objects have none.
class Label {
public:
    const std::u16string& text() const { return text_ ? *text_ : none(); }
    operator const std::u16string&() const { return text(); }
    bool empty() const { return !text_ || text_->empty(); }
    Label& operator=(std::u16string text) {
        if (text.empty())
            text_.reset();
        else if (text_)
            *text_ = std::move(text);
        else
            text_ = std::make_unique<std::u16string>(std::move(text));
        return *this;
    }

private:
    static const std::u16string& none() {
        static const std::u16string* const empty = new std::u16string;
        return *empty;
    }

    std::unique_ptr<std::u16string> text_;
};

}  // namespace de

#endif

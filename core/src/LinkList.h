// One side of an object's links, held in one contiguous array.
#ifndef OVXDE_LINKLIST_H
#define OVXDE_LINKLIST_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <functional>
#include <utility>
#include <vector>

namespace de {

class Object;

// One side of a link. Stored in the observer's subject links (target: the
// subject) and in the subject's observer links (target: the observer).
struct LinkInfo {
    LinkInfo() = default;
    LinkInfo(Object* target, int event, int action) : target(target), event(event), action(action) {}

    // The link has this event and this action (one compare of both).
    bool is(int wantedEvent, int wantedAction) const { return key() == key(wantedEvent, wantedAction); }
    // The event and the action as one value, to compare with key(event, action).
    uint64_t key() const {
        uint64_t have;
        std::memcpy(&have, &event, sizeof have);
        return have;
    }
    static uint64_t key(int event, int action) { return pack(event, action); }

    Object* target = nullptr;
    int event = 0;
    int action = 0;

private:
    static uint64_t pack(int first, int second) {
        const int pair[2] = {first, second};
        uint64_t packed;
        std::memcpy(&packed, pair, sizeof packed);
        return packed;
    }
};
static_assert(sizeof(LinkInfo) == 16, "a link is one pointer and two ints");

// Links ordered by target address, then event, then action.
struct LinkOrder {
    bool operator()(const LinkInfo& a, const LinkInfo& b) const {
        if (a.target != b.target) return std::less<const Object*>()(a.target, b.target);
        if (a.event != b.event) return a.event < b.event;
        return a.action < b.action;
    }
};

// The links of one side, in link order, each triple once: a sorted array
// with the operations of an ordered set. Objects have few links each, and
// the hot walks (notification, the input and output scans of the task
// queue) read them in order, so one array beats a tree of nodes. The first
// few links are kept inside the list itself (inside its object), so that a
// relation's links and a point's observers are read without another cache
// line; longer lists move to the heap.
//
// A walk that performs actions while the list may change under it (a
// notification) reads the array in place through a Walk; the first change
// while the walk lasts gives the walk its own copy of the array as it was,
// so the walk goes on over the links it started with. The walks under way
// are kept in one list for all link lists (they nest as notifications do,
// a few deep), so that a list itself is a pointer and two counts.
class LinkList {
public:
    using value_type = LinkInfo;
    using const_iterator = const LinkInfo*;
    using iterator = const_iterator;

    class Walk;

    LinkList() = default;
    LinkList(const LinkList& other) { assign(other.begin(), other.size()); }
    LinkList& operator=(const LinkList& other) {
        if (this != &other) {
            willChange();
            size_ = 0;
            assign(other.begin(), other.size());
        }
        return *this;
    }
    ~LinkList();

    const_iterator begin() const { return data_; }
    const_iterator end() const { return data_ + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const_iterator lower_bound(const LinkInfo& key) const { return std::lower_bound(begin(), end(), key, LinkOrder()); }
    const_iterator find(const LinkInfo& key) const {
        const_iterator it = lower_bound(key);
        return it != end() && !LinkOrder()(key, *it) ? it : end();
    }
    size_t count(const LinkInfo& key) const { return find(key) != end() ? 1 : 0; }

    // The first link with the event (end() when none) and in *count how many
    // links have it. The list is read once after each change and the answer
    // kept until the next: an object with thousands of observers is asked
    // for its controlling relation at the operate of each of them.
    const_iterator firstWithEvent(int event, size_t* count) const {
        if (indexedEvent_ != event || !indexed_) {
            indexedFirst_ = size_;
            indexedCount_ = 0;
            for (uint32_t i = 0; i < size_; ++i) {
                if (data_[i].event != event) continue;
                if (indexedCount_++ == 0) indexedFirst_ = i;
            }
            indexedEvent_ = event;
            indexed_ = true;
        }
        *count = indexedCount_;
        return data_ + indexedFirst_;
    }

    std::pair<const_iterator, bool> insert(const LinkInfo& link) {
        // Links mostly arrive in address order: try the end first.
        if (size_ == 0 || LinkOrder()(data_[size_ - 1], link)) {
            willChange();
            reserveOneMore();
            data_[size_] = link;
            ++size_;
            return {end() - 1, true};
        }
        const_iterator it = lower_bound(link);
        if (it != end() && !LinkOrder()(link, *it)) return {it, false};
        willChange();
        const size_t at = static_cast<size_t>(it - data_);
        reserveOneMore();
        std::memmove(data_ + at + 1, data_ + at, (size_ - at) * sizeof(LinkInfo));
        data_[at] = link;
        ++size_;
        return {data_ + at, true};
    }
    size_t erase(const LinkInfo& key) {
        const_iterator it = find(key);
        if (it == end()) return 0;
        erase(it);
        return 1;
    }
    const_iterator erase(const_iterator it) { return erase(it, it + 1); }
    const_iterator erase(const_iterator first, const_iterator last) {
        if (first == last) return first;
        willChange();
        const size_t at = static_cast<size_t>(first - data_);
        const size_t gone = static_cast<size_t>(last - first);
        std::memmove(data_ + at, data_ + at + gone, (size_ - at - gone) * sizeof(LinkInfo));
        size_ -= static_cast<uint32_t>(gone);
        return data_ + at;
    }
    void clear() {
        if (size_ == 0) return;
        willChange();
        size_ = 0;
    }

private:
    static constexpr uint32_t kInline = 4;

    bool onHeap() const { return data_ != inline_; }
    void reserveOneMore() {
        if (size_ < capacity_) return;
        grow(static_cast<size_t>(capacity_) * 2);
    }
    void grow(size_t capacity) {
        auto* bigger = static_cast<LinkInfo*>(::operator new(capacity * sizeof(LinkInfo)));
        std::memcpy(bigger, data_, size_ * sizeof(LinkInfo));
        if (onHeap()) ::operator delete(data_);
        data_ = bigger;
        capacity_ = static_cast<uint32_t>(capacity);
    }
    void assign(const LinkInfo* links, size_t count) {
        if (count > capacity_) grow(count);
        std::memcpy(data_, links, count * sizeof(LinkInfo));
        size_ = static_cast<uint32_t>(count);
    }
    void willChange();

    // The walks under way, innermost first.
    static inline Walk* walks_ = nullptr;

    LinkInfo* data_ = inline_;
    uint32_t size_ = 0;
    uint32_t capacity_ = kInline;
    // firstWithEvent's answer for indexedEvent_ while indexed_.
    mutable bool indexed_ = false;
    mutable int indexedEvent_ = 0;
    mutable uint32_t indexedFirst_ = 0;
    mutable uint32_t indexedCount_ = 0;
    LinkInfo inline_[kInline];
};
static_assert(std::is_trivially_copyable<LinkInfo>::value, "links are moved as bytes");

// A walk over a list's links as they were when the walk began.
class LinkList::Walk {
public:
    explicit Walk(LinkList& list) : list_(&list), next_(walks_) { walks_ = this; }
    ~Walk() {
        for (Walk** w = &walks_; *w != nullptr; w = &(*w)->next_) {
            if (*w == this) {
                *w = next_;
                break;
            }
        }
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // The links the walk began with.
    struct Items {
        const LinkInfo* data;
        size_t count;
        size_t size() const { return count; }
        const LinkInfo& operator[](size_t i) const { return data[i]; }
    };
    Items items() const { return copied_ ? Items{copy_.data(), copy_.size()} : Items{list_->data_, list_->size_}; }
    // The list has changed since the walk began (or is gone).
    bool changed() const { return copied_; }

private:
    friend class LinkList;
    LinkList* list_;  // null once the list is gone
    Walk* next_;
    bool copied_ = false;
    std::vector<LinkInfo> copy_;
};

inline void LinkList::willChange() {
    indexed_ = false;
    for (Walk* w = walks_; w != nullptr; w = w->next_) {
        if (w->list_ != this || w->copied_) continue;
        w->copy_.assign(begin(), end());
        w->copied_ = true;
    }
}

inline LinkList::~LinkList() {
    if (onHeap()) ::operator delete(data_);
    for (Walk* w = walks_; w != nullptr; w = w->next_) {
        if (w->list_ != this) continue;
        // The walk ends with its object; it reads nothing more.
        w->copied_ = true;
        w->list_ = nullptr;
    }
}

}  // namespace de

#endif

// One side of an object's links, held in one contiguous array.
#ifndef OVXDE_LINKLIST_H
#define OVXDE_LINKLIST_H

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace de {

class Object;

// One side of a link. Stored in the observer's subject links (target: the
// subject) and in the subject's observer links (target: the observer).
class LinkInfo {
public:
    LinkInfo(Object* target, int event, int action) : target(target), event(event), action(action) {}
    virtual ~LinkInfo() = default;
    LinkInfo(const LinkInfo&) = default;
    LinkInfo& operator=(const LinkInfo&) = default;

    Object* target;
    int event;
    int action;
};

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
// queue) read them in order, so one array beats a tree of nodes.
//
// A walk that performs actions while the list may change under it (a
// notification) reads the array in place through a Walk; the first change
// while the walk lasts gives the walk its own copy of the array as it was,
// so the walk goes on over the links it started with.
class LinkList {
public:
    using value_type = LinkInfo;
    using const_iterator = std::vector<LinkInfo>::const_iterator;
    using iterator = const_iterator;

    class Walk;

    LinkList() = default;
    LinkList(const LinkList& other) : items_(other.items_) {}
    LinkList& operator=(const LinkList& other) {
        if (this != &other) {
            willChange();
            items_ = other.items_;
        }
        return *this;
    }
    ~LinkList();

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    const_iterator lower_bound(const LinkInfo& key) const {
        return std::lower_bound(items_.begin(), items_.end(), key, LinkOrder());
    }
    const_iterator find(const LinkInfo& key) const {
        const_iterator it = lower_bound(key);
        return it != items_.end() && !LinkOrder()(key, *it) ? it : items_.end();
    }
    size_t count(const LinkInfo& key) const { return find(key) != items_.end() ? 1 : 0; }

    std::pair<const_iterator, bool> insert(const LinkInfo& link) {
        // Links mostly arrive in address order: try the end first.
        if (items_.empty() || LinkOrder()(items_.back(), link)) {
            willChange();
            items_.push_back(link);
            return {items_.end() - 1, true};
        }
        const_iterator it = lower_bound(link);
        if (it != items_.end() && !LinkOrder()(link, *it)) return {it, false};
        willChange();
        return {items_.insert(it, link), true};
    }
    size_t erase(const LinkInfo& key) {
        const_iterator it = find(key);
        if (it == items_.end()) return 0;
        erase(it);
        return 1;
    }
    const_iterator erase(const_iterator it) {
        willChange();
        return items_.erase(it);
    }
    const_iterator erase(const_iterator first, const_iterator last) {
        if (first == last) return first;
        willChange();
        return items_.erase(first, last);
    }
    void clear() {
        if (items_.empty()) return;
        willChange();
        items_.clear();
    }

private:
    void willChange();

    std::vector<LinkInfo> items_;
    Walk* walks_ = nullptr;
};

// A walk over a list's links as they were when the walk began.
class LinkList::Walk {
public:
    explicit Walk(LinkList& list) : list_(&list), next_(list.walks_) { list.walks_ = this; }
    ~Walk() {
        if (list_ == nullptr) return;
        for (Walk** w = &list_->walks_; *w != nullptr; w = &(*w)->next_) {
            if (*w == this) {
                *w = next_;
                break;
            }
        }
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // The links the walk began with.
    const std::vector<LinkInfo>& items() const { return copied_ ? copy_ : list_->items_; }
    // The list has changed since the walk began (or is gone).
    bool changed() const { return copied_; }

private:
    friend class LinkList;
    LinkList* list_;
    Walk* next_;
    bool copied_ = false;
    std::vector<LinkInfo> copy_;
};

inline void LinkList::willChange() {
    for (Walk* w = walks_; w != nullptr; w = w->next_) {
        if (w->copied_) continue;
        w->copy_ = items_;
        w->copied_ = true;
    }
}

inline LinkList::~LinkList() {
    for (Walk* w = walks_; w != nullptr;) {
        Walk* next = w->next_;
        // The walk ends with its object; it reads nothing more.
        w->copied_ = true;
        w->list_ = nullptr;
        w->next_ = nullptr;
        w = next;
    }
}

}  // namespace de

#endif

// One side of an object's links, in link order.
#ifndef OVXDE_LINKLIST_H
#define OVXDE_LINKLIST_H

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <type_traits>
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
static_assert(std::is_trivially_copyable<LinkInfo>::value, "links are moved as bytes");

// Links ordered by target address, then event, then action.
struct LinkOrder {
    bool operator()(const LinkInfo& a, const LinkInfo& b) const {
        if (a.target != b.target) return std::less<const Object*>()(a.target, b.target);
        if (a.event != b.event) return a.event < b.event;
        return a.action < b.action;
    }
};

// The links of one side, in link order, each triple once, with the
// operations of an ordered set. The hot walks (notification, the input and
// output scans of the task queue) read the links in order, so they lie in
// arrays, not in a tree of nodes:
// - a short list is one sorted array; its first few links are kept inside
//   the list itself (inside its object), so that a relation's links and a
//   point's observers are read without another cache line;
// - a long list (an object observed by thousands of relations) is a sorted
//   run of blocks of at most kBlock links, found through a sorted index of
//   the blocks. Adding or removing a link moves at most one block's links,
//   and the index only when a block is split or dropped (once per
//   kBlock / 2 changes or more), so a change costs a binary search and a
//   bounded move whatever the length of the list.
// The links are read in spans: each span is a contiguous, ordered run of
// links, the spans in order; a short list is one span.
//
// A walk that performs actions while the list may change under it (a
// notification) reads the list in place through a Walk; the first change
// while the walk lasts gives the walk its own copy of the links as they were,
// so the walk goes on over the links it started with. The walks under way
// are kept in one list for all link lists (they nest as notifications do,
// a few deep).
class LinkList {
    struct Block;

public:
    using value_type = LinkInfo;

    // A contiguous run of links.
    struct Span {
        const LinkInfo* data;
        size_t size;
        const LinkInfo* begin() const { return data; }
        const LinkInfo* end() const { return data + size; }
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LinkInfo;
        using difference_type = std::ptrdiff_t;
        using pointer = const LinkInfo*;
        using reference = const LinkInfo&;

        const_iterator() = default;
        reference operator*() const { return *at_; }
        pointer operator->() const { return at_; }
        const_iterator& operator++() {
            if (++at_ == spanEnd_ && block_ != nullptr && block_ + 1 != lastBlock_) enter(block_ + 1);
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        friend class LinkList;
        const_iterator(const LinkInfo* at, const LinkInfo* spanEnd) : at_(at), spanEnd_(spanEnd) {}
        const_iterator(Block* const* block, Block* const* lastBlock, size_t offset) : block_(block), lastBlock_(lastBlock) {
            enter(block);
            at_ += offset;
        }
        void enter(Block* const* block) {
            block_ = block;
            at_ = (*block)->links;
            spanEnd_ = at_ + (*block)->count;
        }

        const LinkInfo* at_ = nullptr;
        const LinkInfo* spanEnd_ = nullptr;
        Block* const* block_ = nullptr;  // null in a short list
        Block* const* lastBlock_ = nullptr;
    };
    using iterator = const_iterator;

    class Walk;

    LinkList() = default;
    LinkList(const LinkList& other) { assign(other); }
    LinkList& operator=(const LinkList& other) {
        if (this != &other) {
            willChange();
            clear();
            assign(other);
        }
        return *this;
    }
    ~LinkList();

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const_iterator begin() const {
        if (!blocked()) return const_iterator(data_, data_ + size_);
        return const_iterator(index(), index() + head()->blocks, 0);
    }
    const_iterator end() const {
        if (!blocked()) return const_iterator(data_ + size_, data_ + size_);
        Block* last = index()[head()->blocks - 1];
        return const_iterator(last->links + last->count, last->links + last->count);
    }

    // The spans in order: spanCount() of them, span(i) each.
    size_t spanCount() const { return blocked() ? head()->blocks : 1; }
    Span span(size_t i) const {
        if (!blocked()) return {data_, size_};
        const Block* block = index()[i];
        return {block->links, block->count};
    }
    // Calls f on the links in order until it answers true; whether it did.
    // The hot walks read the links this way: a short list is one loop.
    template <class F>
    bool anyOf(F f) const {
        if (!blocked()) {
            for (const LinkInfo *link = data_, *last = data_ + size_; link != last; ++link) {
                if (f(*link)) return true;
            }
            return false;
        }
        for (uint32_t b = 0; b < head()->blocks; ++b) {
            const Block* block = index()[b];
            for (uint32_t i = 0; i < block->count; ++i) {
                if (f(block->links[i])) return true;
            }
        }
        return false;
    }
    // Where the first links lie (to ask for them from memory).
    const LinkInfo* firstLinks() const { return blocked() ? index()[0]->links : data_; }

    const_iterator lower_bound(const LinkInfo& key) const {
        if (!blocked()) return const_iterator(std::lower_bound(data_, data_ + size_, key, LinkOrder()), data_ + size_);
        const size_t b = blockFor(key);
        if (b == head()->blocks) return end();
        const Block* block = index()[b];
        const LinkInfo* at = std::lower_bound(block->links, block->links + block->count, key, LinkOrder());
        return const_iterator(index() + b, index() + head()->blocks, static_cast<size_t>(at - block->links));
    }
    const_iterator find(const LinkInfo& key) const {
        const_iterator it = lower_bound(key);
        return it != end() && !LinkOrder()(key, *it) ? it : end();
    }
    size_t count(const LinkInfo& key) const { return find(key) != end() ? 1 : 0; }

    // The first link with the event (end() when none) and in *count how many
    // links have it. A long list is read once after each change and the
    // answer kept (in its index) until the next: an object with thousands of
    // observers is asked for its controlling relation at the operate of each
    // of them. A short list is read each time.
    const_iterator firstWithEvent(int event, size_t* count) const {
        if (!blocked()) {
            const LinkInfo* first = nullptr;
            size_t found = 0;
            for (const LinkInfo *link = data_, *last = data_ + size_; link != last; ++link) {
                if (link->event != event) continue;
                if (first == nullptr) first = link;
                ++found;
            }
            *count = found;
            return first == nullptr ? end() : const_iterator(first, data_ + size_);
        }
        Index* index = head();
        if (index->indexedEvent != event || index->indexedEvent == kNotIndexed) {
            index->indexedCount = 0;
            index->indexedSpan = 0;
            index->indexedOffset = 0;
            bool found = false;
            for (size_t s = 0, n = spanCount(); s < n && !found; ++s) {
                const Span links = span(s);
                for (size_t i = 0; i < links.size; ++i) {
                    if (links.data[i].event != event) continue;
                    index->indexedSpan = static_cast<uint32_t>(s);
                    index->indexedOffset = static_cast<uint32_t>(i);
                    found = true;
                    break;
                }
            }
            if (found) {
                for (const_iterator it = at(index->indexedSpan, index->indexedOffset); it != end(); ++it)
                    index->indexedCount += it->event == event ? 1 : 0;
            }
            index->indexedEvent = event;
        }
        *count = index->indexedCount;
        return index->indexedCount == 0 ? end() : at(index->indexedSpan, index->indexedOffset);
    }

    // Adds the link; false when it was there already.
    bool insert(const LinkInfo& link) {
        if (!blocked()) {
            // Links mostly arrive in address order: try the end first.
            LinkInfo* at = data_ + size_;
            if (size_ != 0 && !LinkOrder()(data_[size_ - 1], link)) {
                at = std::lower_bound(data_, data_ + size_, link, LinkOrder());
                if (at != data_ + size_ && !LinkOrder()(link, *at)) return false;
            }
            willChange();
            if (size_ == kShortMost) {
                toBlocks();
                return insertBlocked(link);
            }
            const size_t position = static_cast<size_t>(at - data_);
            if (size_ == capacity_) grow(static_cast<size_t>(capacity_) * 2);
            std::memmove(data_ + position + 1, data_ + position, (size_ - position) * sizeof(LinkInfo));
            data_[position] = link;
            ++size_;
            return true;
        }
        const Block* last = index()[head()->blocks - 1];
        if (!LinkOrder()(last->links[last->count - 1], link) && count(link) != 0) return false;
        willChange();
        return insertBlocked(link);
    }
    size_t erase(const LinkInfo& key) {
        if (!blocked()) {
            LinkInfo* at = std::lower_bound(data_, data_ + size_, key, LinkOrder());
            if (at == data_ + size_ || LinkOrder()(key, *at)) return 0;
            willChange();
            std::memmove(at, at + 1, (size_ - 1 - static_cast<size_t>(at - data_)) * sizeof(LinkInfo));
            --size_;
            return 1;
        }
        const size_t b = blockFor(key);
        if (b == head()->blocks) return 0;
        Block* block = index()[b];
        LinkInfo* at = std::lower_bound(block->links, block->links + block->count, key, LinkOrder());
        if (at == block->links + block->count || LinkOrder()(key, *at)) return 0;
        willChange();
        std::memmove(at, at + 1, (block->count - 1 - static_cast<size_t>(at - block->links)) * sizeof(LinkInfo));
        --block->count;
        --size_;
        afterErase(b);
        return 1;
    }
    // Removes the link at it; the link after it.
    const_iterator erase(const_iterator it) {
        const LinkInfo key = *it;
        erase(key);
        return lower_bound(key);
    }
    // Removes the links from first up to last.
    void erase(const_iterator first, const_iterator last) {
        std::vector<LinkInfo> keys(first, last);
        for (const LinkInfo& key : keys) erase(key);
    }
    void clear() {
        if (size_ == 0) return;
        willChange();
        freeStorage();
        data_ = inline_;
        size_ = 0;
        capacity_ = kInline;
    }

private:
    // Links kept inside the list: with them the list is one cache line.
    static constexpr uint32_t kInline = 3;
    // A list of more links is kept in blocks.
    static constexpr uint32_t kShortMost = 128;
    static constexpr uint32_t kBlock = 128;
    static constexpr int kNotIndexed = INT_MIN;

    struct Block {
        uint32_t count;
        LinkInfo links[kBlock];
    };
    // The head of a long list's index, followed by the blocks in order,
    // with firstWithEvent's answer for indexedEvent (kNotIndexed: none kept).
    struct Index {
        uint32_t blocks;
        uint32_t capacity;
        int indexedEvent;
        uint32_t indexedSpan;
        uint32_t indexedOffset;
        uint32_t indexedCount;
    };
    static_assert(sizeof(Index) % alignof(Block*) == 0, "the block pointers follow the head");

    // A long list: data_ holds its index (capacity_ is then 0).
    bool blocked() const { return capacity_ == 0; }
    Index* head() const { return reinterpret_cast<Index*>(data_); }
    Block** index() const { return reinterpret_cast<Block**>(head() + 1); }
    static Index* newIndex(uint32_t capacity) {
        auto* index = static_cast<Index*>(::operator new(sizeof(Index) + capacity * sizeof(Block*)));
        *index = Index{0, capacity, kNotIndexed, 0, 0, 0};
        return index;
    }

    const_iterator at(uint32_t spanIndex, uint32_t offset) const {
        if (!blocked()) return const_iterator(data_ + offset, data_ + size_);
        return const_iterator(index() + spanIndex, index() + head()->blocks, offset);
    }

    // The first block whose last link is not before the key (head()->blocks when
    // none).
    size_t blockFor(const LinkInfo& key) const {
        Block* const* first = index();
        Block* const* found = std::lower_bound(first, first + head()->blocks, key, [](const Block* block, const LinkInfo& k) {
            return LinkOrder()(block->links[block->count - 1], k);
        });
        return static_cast<size_t>(found - first);
    }

    static Block* newBlock() {
        auto* block = static_cast<Block*>(::operator new(sizeof(Block)));
        block->count = 0;
        return block;
    }

    // Room for one more block pointer in the index, at position.
    void insertBlock(size_t position, Block* block) {
        if (head()->blocks == head()->capacity) {
            Index* bigger = newIndex(head()->capacity * 2);
            std::memcpy(reinterpret_cast<Block**>(bigger + 1), index(), head()->blocks * sizeof(Block*));
            bigger->blocks = head()->blocks;
            ::operator delete(data_);
            data_ = reinterpret_cast<LinkInfo*>(bigger);
        }
        Block** blocks = index();
        std::memmove(blocks + position + 1, blocks + position, (head()->blocks - position) * sizeof(Block*));
        blocks[position] = block;
        ++head()->blocks;
    }
    void removeBlock(size_t position) {
        Block** blocks = index();
        ::operator delete(blocks[position]);
        std::memmove(blocks + position, blocks + position + 1, (head()->blocks - position - 1) * sizeof(Block*));
        --head()->blocks;
    }

    // The short array becomes blocks of half a block each.
    void toBlocks() {
        LinkInfo* links = data_;
        const uint32_t count = size_;
        Index* made_index = newIndex(16);
        auto* blocks = reinterpret_cast<Block**>(made_index + 1);
        uint32_t made = 0;
        for (uint32_t from = 0; from < count; from += kBlock / 2) {
            Block* block = newBlock();
            block->count = std::min(kBlock / 2, count - from);
            std::memcpy(block->links, links + from, block->count * sizeof(LinkInfo));
            blocks[made++] = block;
        }
        if (links != inline_) ::operator delete(links);
        made_index->blocks = made;
        data_ = reinterpret_cast<LinkInfo*>(made_index);
        capacity_ = 0;
    }
    // Back to one array once the list is short again.
    void toArray() {
        const uint32_t count = size_;
        uint32_t capacity = kInline;
        while (capacity < count) capacity *= 2;
        auto* links = capacity == kInline ? inline_ : static_cast<LinkInfo*>(::operator new(capacity * sizeof(LinkInfo)));
        uint32_t at = 0;
        Block** blocks = index();
        for (uint32_t b = 0; b < head()->blocks; ++b) {
            std::memcpy(links + at, blocks[b]->links, blocks[b]->count * sizeof(LinkInfo));
            at += blocks[b]->count;
            ::operator delete(blocks[b]);
        }
        ::operator delete(data_);
        data_ = links;
        capacity_ = capacity;
    }

    bool insertBlocked(const LinkInfo& link) {
        size_t b = blockFor(link);
        if (b == head()->blocks) --b;  // after every link: the last block
        Block* block = index()[b];
        if (block->count == kBlock) {
            // Split in halves; the link goes into the half that holds its place.
            Block* upper = newBlock();
            upper->count = kBlock / 2;
            std::memcpy(upper->links, block->links + kBlock / 2, (kBlock / 2) * sizeof(LinkInfo));
            block->count = kBlock / 2;
            insertBlock(b + 1, upper);
            if (LinkOrder()(block->links[block->count - 1], link)) block = upper;
        }
        LinkInfo* at = std::lower_bound(block->links, block->links + block->count, link, LinkOrder());
        std::memmove(at + 1, at, (block->count - static_cast<size_t>(at - block->links)) * sizeof(LinkInfo));
        *at = link;
        ++block->count;
        ++size_;
        return true;
    }

    // Keeps the blocks at least a quarter full: a short block is merged into
    // a neighbour when both fit in one, and the list becomes one array again
    // once it is short.
    void afterErase(size_t b) {
        if (size_ <= kShortMost / 2) {
            toArray();
            return;
        }
        Block** blocks = index();
        if (blocks[b]->count >= kBlock / 4 || head()->blocks == 1) return;
        if (blocks[b]->count == 0) {
            removeBlock(b);
            return;
        }
        const size_t left = b > 0 && (b + 1 == head()->blocks || blocks[b - 1]->count <= blocks[b + 1]->count) ? b - 1 : b;
        Block* into = blocks[left];
        Block* from = blocks[left + 1];
        if (into->count + from->count > kBlock * 3 / 4) return;
        std::memcpy(into->links + into->count, from->links, from->count * sizeof(LinkInfo));
        into->count += from->count;
        removeBlock(left + 1);
    }

    void grow(size_t capacity) {
        auto* bigger = static_cast<LinkInfo*>(::operator new(capacity * sizeof(LinkInfo)));
        std::memcpy(bigger, data_, size_ * sizeof(LinkInfo));
        if (data_ != inline_) ::operator delete(data_);
        data_ = bigger;
        capacity_ = static_cast<uint32_t>(capacity);
    }
    void assign(const LinkList& other) {
        if (!other.blocked()) {
            if (other.size_ > capacity_) grow(other.size_);
            std::memcpy(data_, other.data_, other.size_ * sizeof(LinkInfo));
            size_ = other.size_;
            return;
        }
        for (const LinkInfo& link : other) insert(link);
    }
    void freeStorage() {
        if (blocked()) {
            Block** blocks = index();
            for (uint32_t b = 0; b < head()->blocks; ++b) ::operator delete(blocks[b]);
            ::operator delete(data_);
        } else if (data_ != inline_) {
            ::operator delete(data_);
        }
    }
    void willChange();

    // The walks under way, innermost first.
    static inline Walk* walks_ = nullptr;

    // The links (a short list) or the index of the blocks (a long one).
    LinkInfo* data_ = inline_;
    uint32_t size_ = 0;
    uint32_t capacity_ = kInline;  // of the array; 0 for a long list
    LinkInfo inline_[kInline];
};

// A walk over a list's links as they were when the walk began, from one
// link on.
class LinkList::Walk {
public:
    Walk(LinkList& list, const_iterator from, size_t position)
        : list_(&list), next_(walks_), at_(from), position_(position) {
        walks_ = this;
    }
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

    // The current link, null once the walk is over.
    const LinkInfo* current() const {
        if (copied_) return position_ < copy_.size() ? &copy_[position_] : nullptr;
        return at_ != list_->end() ? &*at_ : nullptr;
    }
    // On to the next link.
    void advance() {
        ++position_;
        if (!copied_) ++at_;
    }
    // The list has changed since the walk began (or is gone).
    bool changed() const { return copied_; }

private:
    friend class LinkList;
    LinkList* list_;  // null once the list is gone
    Walk* next_;
    const_iterator at_;  // while the list is read in place
    size_t position_;    // of the current link among the links of the start
    bool copied_ = false;
    std::vector<LinkInfo> copy_;
};

inline void LinkList::willChange() {
    if (blocked()) head()->indexedEvent = kNotIndexed;
    for (Walk* w = walks_; w != nullptr; w = w->next_) {
        if (w->list_ != this || w->copied_) continue;
        w->copy_.assign(begin(), end());
        w->copied_ = true;
    }
}

inline LinkList::~LinkList() {
    freeStorage();
    for (Walk* w = walks_; w != nullptr; w = w->next_) {
        if (w->list_ != this) continue;
        // The walk ends with its object; it reads nothing more.
        w->copied_ = true;
        w->list_ = nullptr;
    }
}

}  // namespace de

#endif

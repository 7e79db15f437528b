// The link lists: an ordered set of links whatever their number, read in
// order in place or through walks that outlive changes.
#include "LinkList.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace linklist_test {
namespace {

using de::LinkInfo;
using de::LinkList;
using de::LinkOrder;

// Fake targets: only their addresses are compared.
de::Object* target(size_t i) {
    static char bytes[4096];
    return reinterpret_cast<de::Object*>(bytes + i);
}

std::vector<LinkInfo> contents(const LinkList& list) {
    return std::vector<LinkInfo>(list.begin(), list.end());
}

std::vector<LinkInfo> contentsBySpans(const LinkList& list) {
    std::vector<LinkInfo> links;
    for (size_t s = 0; s < list.spanCount(); ++s) {
        const LinkList::Span span = list.span(s);
        links.insert(links.end(), span.data, span.data + span.size);
    }
    return links;
}

bool same(const std::vector<LinkInfo>& a, const std::vector<LinkInfo>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].target != b[i].target || a[i].key() != b[i].key()) return false;
    }
    return true;
}

// Random inserts and erases, growing the list to thousands of links and
// shrinking it again, against an ordered set: the same links in the same
// order after every step, read by iterator and by spans, with the answers
// of insert, erase, find and firstWithEvent.
TEST(LinkListTest, KeepsTheOrderOfASetThroughGrowthAndShrinking) {
    std::mt19937 random(7);
    LinkList list;
    std::set<LinkInfo, LinkOrder> model;
    const auto check = [&]() {
        const std::vector<LinkInfo> expected(model.begin(), model.end());
        ASSERT_EQ(list.size(), model.size());
        ASSERT_TRUE(same(contents(list), expected));
        ASSERT_TRUE(same(contentsBySpans(list), expected));
        size_t withEvent = 0;
        for (const LinkInfo& link : model) withEvent += link.event == 3 ? 1 : 0;
        size_t count = 0;
        LinkList::const_iterator first = list.firstWithEvent(3, &count);
        ASSERT_EQ(count, withEvent);
        if (count > 0) {
            EXPECT_EQ(first->event, 3);
        }
    };
    // Phases: in order at the end, at random places, mostly erasing.
    for (int phase = 0; phase < 3; ++phase) {
        for (int step = 0; step < 3000; ++step) {
            const size_t where = phase == 0 ? static_cast<size_t>(step) : random() % 3000;
            const LinkInfo link(target(where), static_cast<int>(random() % 4), static_cast<int>(random() % 2));
            const bool erase = phase == 2 ? random() % 5 != 0 : phase == 1 && random() % 3 == 0;
            if (erase) {
                const LinkInfo key = model.empty() ? link : *std::next(model.begin(), random() % model.size());
                EXPECT_EQ(list.erase(key), model.erase(key));
            } else {
                EXPECT_EQ(list.insert(link), model.insert(link).second);
            }
            EXPECT_EQ(list.count(link), model.count(link));
            if (step % 97 == 0) check();
        }
        check();
    }
    // Erasing through iterators down to nothing.
    while (!list.empty()) {
        LinkList::const_iterator it = list.lower_bound(*std::next(model.begin(), model.size() / 2));
        const LinkInfo key = *it;
        LinkList::const_iterator next = list.erase(it);
        model.erase(key);
        const auto expected = model.lower_bound(key);
        if (expected == model.end())
            EXPECT_TRUE(next == list.end());
        else
            EXPECT_TRUE(next->target == expected->target && next->key() == expected->key());
    }
    check();
    // A copy of a long list is equal to it.
    for (size_t i = 0; i < 1000; ++i) list.insert(LinkInfo(target(999 - i), 1, 2));
    const LinkList copy = list;
    EXPECT_TRUE(same(contents(copy), contents(list)));
}

// A walk over a long list goes on over the links it began with once the list
// changes under it, from the same place.
TEST(LinkListTest, WalkKeepsItsLinksWhenTheListChanges) {
    LinkList list;
    for (size_t i = 0; i < 600; ++i) list.insert(LinkInfo(target(2 * i), 1, 2));
    const std::vector<LinkInfo> before = contents(list);
    LinkList::const_iterator from = list.begin();
    for (int i = 0; i < 250; ++i) ++from;
    LinkList::Walk walk(list, from, 250);
    std::vector<LinkInfo> seen;
    for (const LinkInfo* link = walk.current(); link != nullptr; walk.advance(), link = walk.current()) {
        seen.push_back(*link);
        if (seen.size() == 10) {
            // Dropping every link of the list and adding others.
            for (const LinkInfo& gone : before) list.erase(gone);
            for (size_t i = 0; i < 300; ++i) list.insert(LinkInfo(target(2 * i + 1), 1, 2));
            EXPECT_TRUE(walk.changed());
        }
    }
    EXPECT_TRUE(same(seen, std::vector<LinkInfo>(before.begin() + 250, before.end())));
}

}  // namespace
}  // namespace linklist_test

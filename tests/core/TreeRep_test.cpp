// Tree representations: construction, insertion order, equality, copying.
#include "TreeRep.h"

#include <ovxde/DETreeRep.h>

#include <gtest/gtest.h>

#include <string>

namespace treerep_test {

namespace {

using de::TreeRepPtr;

TEST(TreeRep, CreateCopiesTheText) {
    DEWChar text[] = u"abc";
    TreeRepPtr node(DECreateTreeRep(7, text));
    ASSERT_TRUE(node);
    text[0] = u'x';
    EXPECT_EQ(std::u16string(node->text), u"abc");
    EXPECT_EQ(node->elementId, 7);
    EXPECT_EQ(node->objectId, 0);
    EXPECT_EQ(node->kind, DE_TREEREP_VALUE);
    EXPECT_EQ(node->undo, 0);
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(node->child, nullptr);
}

TEST(TreeRep, NullAndEmptyTextsDiffer) {
    TreeRepPtr none(DECreateTreeRep(7, nullptr));
    TreeRepPtr empty(DECreateTreeRep(7, u""));
    ASSERT_TRUE(none && empty);
    EXPECT_EQ(none->text, nullptr);
    ASSERT_NE(empty->text, nullptr);
    EXPECT_EQ(empty->text[0], 0);
    EXPECT_EQ(DEAreTreeRepEqual(none.get(), empty.get()), 0);
}

// A node keeps its text in the same block; texts of any length read back
// whole, and a text a caller put in place of it is freed with the node.
TEST(TreeRep, TextsOfAnyLengthLiveWithTheirNode) {
    for (size_t length : {size_t(1), size_t(3), size_t(4), size_t(31), size_t(32), size_t(100000)}) {
        std::u16string text(length, u'a');
        text.back() = u'\u00e9';
        TreeRepPtr node(DECreateTreeRep(7, text.c_str()));
        ASSERT_TRUE(node);
        EXPECT_EQ(std::u16string(node->text), text) << length;
        TreeRepPtr copy(de::copyTreeRep(node.get()));
        ASSERT_TRUE(copy);
        EXPECT_EQ(std::u16string(copy->text), text) << length;
    }
    TreeRepPtr node(DECreateTreeRep(7, u"own"));
    ASSERT_TRUE(node);
    node->text = new DEWChar[4]{u'n', u'e', u'w', 0};
    TreeRepPtr copy(de::copyTreeRep(node.get()));
    EXPECT_EQ(std::u16string(copy->text), u"new");
}

TEST(TreeRep, InsertedListsGoInFront) {
    TreeRepPtr parent(DECreateTreeRep(1, nullptr));
    sDETreeRep* x = DECreateTreeRep(10, nullptr);
    sDETreeRep* y = DECreateTreeRep(11, nullptr);
    x->next = y;
    EXPECT_EQ(DEInsertTreeRepChild(parent.get(), x), 0);
    EXPECT_EQ(DEInsertTreeRepChild(parent.get(), DECreateTreeRep(12, nullptr)), 0);
    std::vector<int> order;
    for (sDETreeRep* c = parent->child; c; c = c->next) order.push_back(c->elementId);
    EXPECT_EQ(order, (std::vector<int>{12, 10, 11}));

    de::insertTreeRepChild(parent.get(), DECreateTreeRep(13, nullptr));
    EXPECT_EQ(parent->child->elementId, 13);
    EXPECT_EQ(parent->child->next->elementId, 12);

    EXPECT_EQ(DEInsertTreeRepChild(nullptr, parent.get()), -1);
    EXPECT_EQ(DEInsertTreeRepChild(parent.get(), nullptr), -1);
    de::insertTreeRepChild(nullptr, nullptr);  // nothing happens
}

TEST(TreeRep, EqualityRules) {
    TreeRepPtr a(DECreateTreeRep(1, u"A"));
    TreeRepPtr b(DECreateTreeRep(1, u"A"));
    EXPECT_EQ(DEAreTreeRepEqual(a.get(), a.get()), 1);
    EXPECT_EQ(DEAreTreeRepEqual(a.get(), b.get()), 1);
    // Object id, kind and undo flag take no part.
    b->objectId = -3;
    b->kind = DE_TREEREP_OBJECT;
    b->undo = 1;
    EXPECT_EQ(DEAreTreeRepEqual(a.get(), b.get()), 1);
    EXPECT_EQ(DEAreTreeRepEqual(a.get(), nullptr), -1);
    EXPECT_EQ(DEAreTreeRepEqual(nullptr, nullptr), -1);

    struct Case { int idA; const DEWChar* textA; int idB; const DEWChar* textB; int equal; };
    const Case cases[] = {
        {1, u"A", 2, u"A", 0},   {1, u"A", 1, u"a", 0},     {1, u"A", 1, u"AB", 0},
        {1, nullptr, 1, u"", 0}, {1, nullptr, 1, nullptr, 1}, {1, u"", 1, u"", 1},
    };
    for (const Case& c : cases) {
        TreeRepPtr x(DECreateTreeRep(c.idA, c.textA));
        TreeRepPtr y(DECreateTreeRep(c.idB, c.textB));
        EXPECT_EQ(DEAreTreeRepEqual(x.get(), y.get()), c.equal) << c.idA << " " << c.idB;
    }
}

TEST(TreeRep, EqualityCoversSiblingsAndChildren) {
    TreeRepPtr a(DECreateTreeRep(1, nullptr));
    TreeRepPtr b(DECreateTreeRep(1, nullptr));
    DEInsertTreeRepChild(a.get(), DECreateTreeRep(2, u"x"));
    DEInsertTreeRepChild(b.get(), DECreateTreeRep(2, u"x"));
    EXPECT_EQ(DEAreTreeRepEqual(a.get(), b.get()), 1);
    // Same content, different following siblings.
    a->child->next = DECreateTreeRep(3, nullptr);
    EXPECT_EQ(DEAreTreeRepEqual(a->child, b->child), 0);
    EXPECT_EQ(DEAreTreeRepEqual(a.get(), b.get()), 0);
    b->child->next = DECreateTreeRep(3, nullptr);
    EXPECT_EQ(DEAreTreeRepEqual(a.get(), b.get()), 1);
    // A difference deep down.
    DEInsertTreeRepChild(a->child->next, DECreateTreeRep(4, u"deep"));
    DEInsertTreeRepChild(b->child->next, DECreateTreeRep(4, u"Deep"));
    EXPECT_EQ(DEAreTreeRepEqual(a.get(), b.get()), 0);
}

TEST(TreeRep, CopyTakesTheSubtreeButNotTheSiblings) {
    TreeRepPtr list(DECreateTreeRep(1, nullptr));
    list->objectId = -4;
    list->kind = DE_TREEREP_OBJECT;
    list->undo = 1;
    list->next = DECreateTreeRep(9, u"sibling");
    DEInsertTreeRepChild(list.get(), DECreateTreeRep(3, u"c"));
    DEInsertTreeRepChild(list.get(), DECreateTreeRep(2, u"b"));
    TreeRepPtr copy(de::copyTreeRep(list.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_EQ(copy->objectId, -4);
    EXPECT_EQ(copy->kind, DE_TREEREP_OBJECT);
    EXPECT_EQ(copy->undo, 0);
    EXPECT_EQ(DEAreTreeRepEqual(copy->child, list->child), 1);
    EXPECT_NE(copy->child, list->child);
    EXPECT_EQ(de::copyTreeRep(nullptr), nullptr);
}

TEST(TreeRep, DestroyFreesSiblingsAndDeepTrees) {
    EXPECT_EQ(DEDestroyTreeRep(nullptr), -1);
    sDETreeRep* parent = DECreateTreeRep(1, nullptr);
    DEInsertTreeRepChild(parent, DECreateTreeRep(2, u"a"));
    DEInsertTreeRepChild(parent, DECreateTreeRep(3, u"b"));
    // Freeing the first child frees all of the parent's children.
    EXPECT_EQ(DEDestroyTreeRep(parent->child), 0);
    parent->child = nullptr;
    EXPECT_EQ(DEDestroyTreeRep(parent), 0);

    // A chain far deeper than any call stack would take.
    sDETreeRep* root = DECreateTreeRep(1, nullptr);
    sDETreeRep* node = root;
    for (int i = 0; i < 200000; ++i) {
        node->child = DECreateTreeRep(1, u"t");
        node = node->child;
    }
    sDETreeRep* other = DECreateTreeRep(1, nullptr);
    node = other;
    for (int i = 0; i < 200000; ++i) {
        node->child = DECreateTreeRep(1, u"t");
        node = node->child;
    }
    EXPECT_EQ(DEAreTreeRepEqual(root, other), 1);
    EXPECT_EQ(DEDestroyTreeRep(root), 0);   // leaks show under the sanitizer
    EXPECT_EQ(DEDestroyTreeRep(other), 0);
}

}  // namespace

}  // namespace treerep_test

/*
 * Edits and queries a set on [-1, 1] held as a binary tree whose leaves are inside or outside.
 * visitInterval descends to the leaves an interval touches, splits those it covers in part and
 * changes the kind of the others; contains follows one path down, and forEachLeaf walks the leaves
 * in order. Values are compared under the threshold given by bits, so nearly equal ones count as
 * one. The constructors and reset all set root_, and the walks dereference it unchecked.
 */
#include "subsets/BSPTree1.h"

#include <cmath>
#include <utility>
#include <vector>

#include "reals/Tolerance.h"

namespace mk {

namespace {

using Node = BSPTree1::Node;

// A tree may be deep: every walk keeps its own stack instead of recursing.
std::unique_ptr<Node> copyNodes(const Node& source) {
    auto top = std::make_unique<Node>();
    std::vector<std::pair<const Node*, Node*>> pending{{&source, top.get()}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        to->kind = from->kind;
        to->split = from->split;
        if (from->kind != BSPTree1::kSplit) continue;
        to->left = std::make_unique<Node>();
        to->right = std::make_unique<Node>();
        pending.emplace_back(from->left.get(), to->left.get());
        pending.emplace_back(from->right.get(), to->right.get());
    }
    return top;
}

const Node& leftmostLeaf(const Node* node) {
    while (node->kind == BSPTree1::kSplit) node = node->left.get();
    return *node;
}

const Node& rightmostLeaf(const Node* node) {
    while (node->kind == BSPTree1::kSplit) node = node->right.get();
    return *node;
}

void splitLeaf(Node& leaf, double at) {
    leaf.left = std::make_unique<Node>();
    leaf.right = std::make_unique<Node>();
    // Both children take over the kind before the leaf becomes a split, so the set itself is
    // unchanged.
    leaf.left->kind = leaf.kind;
    leaf.right->kind = leaf.kind;
    leaf.kind = BSPTree1::kSplit;
    leaf.split = at;
}

}  // namespace

Node::~Node() {
    const auto isLeaf = [](const std::unique_ptr<Node>& child) {
        return !child || child->kind != BSPTree1::kSplit;
    };
    // Leaf children own nothing further, so destroying them as members ends one level down. Each
    // node emptied in the loop below also returns here at once.
    if (isLeaf(left) && isLeaf(right)) return;
    // Unlink the subtrees first so that destroying a deep tree never recurses.
    std::vector<std::unique_ptr<Node>> pending;
    if (left) pending.push_back(std::move(left));
    if (right) pending.push_back(std::move(right));
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        if (node->left) pending.push_back(std::move(node->left));
        if (node->right) pending.push_back(std::move(node->right));
    }
}

BSPTree1::BSPTree1(bool inside) : root_(std::make_unique<Node>()) {
    root_->kind = inside ? kInside : kOutside;
}

BSPTree1::BSPTree1(const BSPTree1& other) : root_(copyNodes(*other.root_)) {}

BSPTree1& BSPTree1::operator=(const BSPTree1& other) {
    if (this != &other) root_ = copyNodes(*other.root_);
    return *this;
}

BSPTree1::~BSPTree1() = default;

void BSPTree1::reset(bool inside) {
    auto leaf = std::make_unique<Node>();
    leaf->kind = inside ? kInside : kOutside;
    root_ = std::move(leaf);
}

void BSPTree1::visitInterval(double lo, double hi, int operation, int bits) {
    // NaN would pass the lo > hi test below, so it is refused here.
    if (std::isnan(lo) || std::isnan(hi)) return;
    if (compareAbsolute(lo, bits, -1.0) < 0) lo = -1.0;
    if (compareAbsolute(hi, bits, 1.0) > 0) hi = 1.0;
    // Clamping leaves an interval beyond the chart reversed: [2, 3] becomes lo 2, hi 1 and is
    // dropped.
    if (lo > hi) {
        if (compareAbsolute(lo, bits, hi) > 0) return;
        hi = lo;  // equal under the threshold: one point
    }
    const int wanted = operation == kMakeInside ? kInside : kOutside;

    // p and q bound the node's range, lo and hi the part of the interval still to be applied
    // within it.
    struct Task {
        Node* node;
        double p, q, lo, hi;
    };
    std::vector<Task> tasks{{root_.get(), -1.0, 1.0, lo, hi}};
    while (!tasks.empty()) {
        Task task = tasks.back();
        tasks.pop_back();
        Node* node = task.node;
        double p = task.p, q = task.q, a = task.lo, b = task.hi;
        // Removing [-0.5, 0.5] from a single inside leaf splits it at -0.5, splits the right part
        // at 0.5 and marks the middle leaf outside; the leaves are then inside, outside, inside.
        while (true) {
            if (node->kind == kSplit) {
                const double s = node->split;
                if (compareAbsolute(s, bits, a) <= 0) {
                    p = s;
                    node = node->right.get();
                } else if (compareAbsolute(b, bits, s) > 0) {
                    // The interval straddles s: the left part waits on the stack with its end at
                    // s, and the right part goes on with p and a both at s, so neither is split at
                    // s again.
                    tasks.push_back({node->left.get(), p, s, a, s});
                    p = a = s;
                    node = node->right.get();
                } else {
                    q = s;
                    node = node->left.get();
                }
                continue;
            }
            // Leaving a matching leaf whole keeps repeated operations from growing the tree.
            if (node->kind == wanted) break;
            if (compareAbsolute(p, bits, a) < 0) {
                splitLeaf(*node, a);
                p = a;
                node = node->right.get();
            } else if (compareAbsolute(b, bits, q) < 0) {
                splitLeaf(*node, b);
                q = b;
                node = node->left.get();
            } else {
                node->kind = wanted;
                break;
            }
        }
    }
}

// Descends to the leaf that holds t, a value equal to a split going left. When t lies on an end of
// that leaf, the leaf across that end is compared with it.
int BSPTree1::contains(double t, int bits) const {
    double lower = -1.0, upper = 1.0;
    const Node* below = nullptr;
    const Node* above = nullptr;
    const Node* node = root_.get();
    while (node->kind == kSplit) {
        if (compareAbsolute(t, bits, node->split) <= 0) {
            upper = node->split;
            above = node->right.get();
            node = node->left.get();
        } else {
            lower = node->split;
            below = node->left.get();
            node = node->right.get();
        }
    }
    const int atLower = compareAbsolute(t, bits, lower);
    const int atUpper = compareAbsolute(t, bits, upper);
    if (atLower < 0 || atUpper > 0) return kOutside;
    if (atLower > 0 && atUpper < 0) return node->kind;
    // Beyond the chart counts as outside, so t = 1 gives 2 in an inside leaf and 0 in an outside
    // one.
    int neighbour = kOutside;
    if (atLower == 0) {
        if (below != nullptr) neighbour = rightmostLeaf(below).kind;
    } else if (above != nullptr) {
        neighbour = leftmostLeaf(above).kind;
    }
    return neighbour == node->kind ? node->kind : 2;
}

void BSPTree1::forEachLeaf(const std::function<void(double, double, int)>& visit) const {
    struct Range {
        const Node* node;
        double lower, upper;
    };
    // The stack holds raw node pointers, so visit must not reset or assign this tree.
    std::vector<Range> pending{{root_.get(), -1.0, 1.0}};
    while (!pending.empty()) {
        Range range = pending.back();
        pending.pop_back();
        if (range.node->kind == kSplit) {
            // Right first so that the left part is visited first.
            pending.push_back({range.node->right.get(), range.node->split, range.upper});
            pending.push_back({range.node->left.get(), range.lower, range.node->split});
        } else {
            visit(range.lower, range.upper, range.node->kind);
        }
    }
}

}  // namespace mk

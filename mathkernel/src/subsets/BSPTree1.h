// A set of parameters of one curve chart, t in [-1, 1], kept as a binary
// partition: a split node cuts its range at a value (the left part holds the
// values at or below it), a leaf is inside or outside the set. Leaves are
// never merged; a tree only grows until it is reset to a single leaf.
#ifndef OVXMK_SUBSETS_BSPTREE1_H
#define OVXMK_SUBSETS_BSPTREE1_H

#include <functional>
#include <memory>

namespace mk {

class BSPTree1 {
public:
    enum Kind { kOutside = 0, kInside = 1, kSplit = 2 };
    // Operations of visitInterval.
    enum Operation { kMakeInside = 0, kMakeOutside = 1 };

    struct Node {
        int kind = kInside;
        double split = 0.0;
        std::unique_ptr<Node> left;   // the part at or below split
        std::unique_ptr<Node> right;  // the part above split
        ~Node();
    };

    explicit BSPTree1(bool inside = true);
    BSPTree1(const BSPTree1& other);
    BSPTree1& operator=(const BSPTree1& other);
    virtual ~BSPTree1();

    // The whole chart becomes one leaf, inside or outside.
    void reset(bool inside);
    // Makes [lo, hi] inside (operation 0) or outside (operation 1); the
    // interval is clamped to the chart, and an empty or reversed one changes
    // nothing.
    void visitInterval(double lo, double hi, int operation, int bits);
    // 0 outside, 1 inside, 2 on a boundary between inside and outside or at
    // a chart end of an inside leaf.
    int contains(double t, int bits) const;
    // Calls visit(lower, upper, kind) for every leaf from left to right.
    void forEachLeaf(const std::function<void(double, double, int)>& visit) const;

    const Node& root() const { return *root_; }

private:
    std::unique_ptr<Node> root_;
};

}  // namespace mk

#endif

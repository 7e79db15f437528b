// The layout tree of a workspace: creating, freeing and searching boxes.
#include <ovxbase/DELayoutTree.h>

#include <new>

namespace {

// Keeps boxes in a tree of first-child and next-sibling links, where each box stores its position
// relative to its parent. DEPickBox walks down from a point, converting it to each box's own
// coordinates, while DEGetObjectBoxInHierarchy adds the offsets up on its way back. Creation fills
// a single box and destruction takes a whole sibling chain with its subtrees.
bool isUnpickable(sDEObject* object) { return DEGetObjectStateBits(object, DE_STATE_NO_PICKING) > 0; }

}  // namespace

// Only the parent pointer is recorded: the caller still has to hook the box into the parent's
// children or a sibling's next.
DE_API DEBoxHierarchy* DECreateBoxHierarchy(int x, int y, int width, int height, sDEObject* object,
                                            DEBoxHierarchy* parent) {
    auto* bh = new (std::nothrow) DEBoxHierarchy{};
    if (bh == nullptr) return nullptr;
    bh->x = x;
    bh->y = y;
    bh->width = width;
    bh->height = height;
    bh->object = object;
    bh->parent = parent;
    return bh;
}

// Frees the following siblings too, and leaves pointers to node held by a parent or an earlier
// sibling as they are, so unlink it first.
DE_API int DEDestroyBoxHierarchy(DEBoxHierarchy* node) {
    if (node == nullptr) return 0;
    int answer = 1;
    // Siblings in a loop, children by recursion: a long row of boxes never
    // deepens the stack.
    while (node != nullptr) {
        // Read before the delete, since node is gone afterwards.
        DEBoxHierarchy* next = node->next;
        if (node->children != nullptr && DEDestroyBoxHierarchy(node->children) < 0) answer = -1;
        delete node;
        node = next;
    }
    return answer;
}

DE_API DEBoxHierarchy* DEPickBox(DEBoxHierarchy* tree, int x, int y, int* px, int* py, int classFilter,
                                 int tolerance) {
    if (tree == nullptr || px == nullptr || py == nullptr) return nullptr;
    // Widened because the difference of two ints can overflow an int.
    const long long rx = static_cast<long long>(x) - tree->x;
    const long long ry = static_cast<long long>(y) - tree->y;
    // A box at x 50 with width 10 and tolerance 2 accepts x from 48 to 61.
    if (rx < -static_cast<long long>(tolerance) || ry < -static_cast<long long>(tolerance) ||
        rx >= static_cast<long long>(tree->width) + tolerance || ry >= static_cast<long long>(tree->height) + tolerance)
        return nullptr;
    const int relX = static_cast<int>(rx);
    const int relY = static_cast<int>(ry);
    if (tree->object != nullptr) {
        // Hides the whole subtree, as the children are not visited.
        if (isUnpickable(tree->object)) return nullptr;
        // The outermost match ends the descent; if nothing matches, the deepest box hit is still
        // the answer.
        if (classFilter != 0 && DEIsA(tree->object, classFilter) > 0) {
            *px = relX;
            *py = relY;
            return tree;
        }
    }
    DEBoxHierarchy* found = nullptr;
    int foundX = 0;
    int foundY = 0;
    for (DEBoxHierarchy* child = tree->children; child != nullptr; child = child->next) {
        int cx = 0;
        int cy = 0;
        if (DEBoxHierarchy* hit = DEPickBox(child, relX, relY, &cx, &cy, classFilter, tolerance)) {
            found = hit;  // a later sibling lies on top
            foundX = cx;
            foundY = cy;
        }
    }
    if (found != nullptr) {
        *px = foundX;
        *py = foundY;
        return found;
    }
    *px = relX;
    *py = relY;
    return tree;
}

// Depth first, starting with tree and its later siblings. A child at x 5 in a box at x 10 yields
// 15. On false the outputs stay untouched.
DE_API bool DEGetObjectBoxInHierarchy(DEBoxHierarchy* tree, sDEObject* object, DEBoxHierarchy** box, int* x,
                                      int* y) {
    for (DEBoxHierarchy* node = tree; node != nullptr; node = node->next) {
        if (node->object == object) {
            if (x != nullptr) *x = node->x;
            if (y != nullptr) *y = node->y;
            if (box != nullptr) *box = node;
            return true;
        }
        int cx = 0;
        int cy = 0;
        if (DEGetObjectBoxInHierarchy(node->children, object, box, &cx, &cy)) {
            if (x != nullptr) *x = node->x + cx;
            if (y != nullptr) *y = node->y + cy;
            return true;
        }
    }
    return false;
}

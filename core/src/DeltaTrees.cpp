// Difference trees between two object elements, behind undo and redo.
#include "ClassRegistry.h"
#include "Guard.h"
#include "ObjectElements.h"
#include "TreeRep.h"

#include <ovxde/DEConsole.h>
#include <ovxde/DEObjectTree.h>

#include <algorithm>
#include <vector>

namespace de {

namespace {

// Kind ascending; object elements by object id descending, then element id;
// the other kinds by element id.
bool keyBefore(const sDETreeRep* a, const sDETreeRep* b) {
    if (a->kind != b->kind) return a->kind < b->kind;
    if (a->kind == DE_TREEREP_OBJECT && a->objectId != b->objectId) return a->objectId > b->objectId;
    return a->elementId < b->elementId;
}

std::vector<const sDETreeRep*> sortedChildren(const sDETreeRep* element) {
    std::vector<const sDETreeRep*> children;
    for (const sDETreeRep* child = element->child; child != nullptr; child = child->next) children.push_back(child);
    std::stable_sort(children.begin(), children.end(), keyBefore);
    return children;
}

// Appends children at the end of a tree, in order.
class Appender {
public:
    explicit Appender(sDETreeRep* root) : tail_(&root->child) {
        while (*tail_ != nullptr) tail_ = &(*tail_)->next;
    }
    bool append(sDETreeRep* node) {
        if (node == nullptr) return false;
        *tail_ = node;
        tail_ = &node->next;
        return true;
    }

private:
    sDETreeRep** tail_;
};

sDETreeRep* makeIdElement(int objectId) { return createTreeRep(kIdElement, objectReference(objectId), true); }

// The element that removes a: a value or attribute element without text, or
// destroy_object naming the member.
sDETreeRep* removalOf(const sDETreeRep* a) {
    if (a->kind != DE_TREEREP_OBJECT) return createTreeRep(a->elementId, {}, false);
    TreeRepPtr removal(createTreeRep(kDestroyObject, {}, false));
    if (!removal) return nullptr;
    sDETreeRep* id = makeIdElement(a->objectId);
    if (id == nullptr) return nullptr;
    insertTreeRepChild(removal.get(), id);
    return removal.release();
}

// Turns a nested difference tree into the element of the member it describes.
bool makeMemberElement(sDETreeRep* delta, const sDETreeRep* member) {
    sDETreeRep* id = makeIdElement(member->objectId);
    if (id == nullptr) return false;
    delta->elementId = member->elementId;
    delta->objectId = member->objectId;
    delta->kind = DE_TREEREP_OBJECT;
    insertTreeRepChild(delta, id);
    return true;
}

int buildDeltaTrees(const sDETreeRep* first, const sDETreeRep* second, sDETreeRep* forward,
                    sDETreeRep* backward) {
    const std::vector<const sDETreeRep*> a = sortedChildren(first);
    const std::vector<const sDETreeRep*> b = sortedChildren(second);
    Appender toForward(forward);
    Appender toBackward(backward);
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && keyBefore(a[i], b[j]))) {
            // Only in the first version: removed.
            if (!toForward.append(removalOf(a[i])) || !toBackward.append(copyTreeRep(a[i]))) return -1;
            ++i;
        } else if (i == a.size() || keyBefore(b[j], a[i])) {
            // Only in the second version: added.
            if (!toForward.append(copyTreeRep(b[j])) || !toBackward.append(removalOf(b[j]))) return -1;
            ++j;
        } else if (a[i]->kind != DE_TREEREP_OBJECT) {
            if (!areTextsEqual(a[i]->text, b[j]->text)) {
                if (!toBackward.append(createTreeRep(a[i]->elementId, a[i]->text)) ||
                    !toForward.append(createTreeRep(b[j]->elementId, b[j]->text)))
                    return -1;
            }
            ++i;
            ++j;
        } else {
            TreeRepPtr nestedForward(createTreeRep(kDelta, {}, false));
            TreeRepPtr nestedBackward(createTreeRep(kDelta, {}, false));
            if (!nestedForward || !nestedBackward) return -1;
            const int nested = buildDeltaTrees(a[i], b[j], nestedForward.get(), nestedBackward.get());
            if (nested < 0) return -1;
            if (nested == 1) {
                if (!makeMemberElement(nestedForward.get(), a[i]) || !makeMemberElement(nestedBackward.get(), a[i]))
                    return -1;
                toForward.append(nestedForward.release());
                toBackward.append(nestedBackward.release());
            }
            ++i;
            ++j;
        }
    }
    const bool forwardEmpty = forward->child == nullptr;
    const bool backwardEmpty = backward->child == nullptr;
    if (forwardEmpty != backwardEmpty) {
        DEFails(0);
        return -1;
    }
    return forwardEmpty ? 0 : 1;
}

}  // namespace

}  // namespace de

DE_API int DEBuildDeltaTrees(const sDETreeRep* first, const sDETreeRep* second, sDETreeRep** forward,
                             sDETreeRep** backward) {
    if (first == nullptr || second == nullptr || forward == nullptr || backward == nullptr) return -1;
    if (*forward != nullptr || *backward != nullptr) return -1;
    return de::guarded(-1, [&] {
        de::TreeRepPtr f(de::createTreeRep(de::kDelta, {}, false));
        de::TreeRepPtr w(de::createTreeRep(de::kDelta, {}, false));
        if (!f || !w) return -1;
        const int result = de::buildDeltaTrees(first, second, f.get(), w.get());
        if (result == 0) return 0;  // both trees freed, outputs stay null
        // On a failure the trees made so far belong to the caller.
        *forward = f.release();
        *backward = w.release();
        return result;
    });
}

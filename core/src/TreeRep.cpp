// Tree representations.
#include "TreeRep.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace de {

namespace {

// A node and its text are one block: the text follows the node, so that
// reading a node brings its text along instead of another trip through the
// heap.
constexpr size_t kTextOffset = sizeof(sDETreeRep);
static_assert(kTextOffset % alignof(DEWChar) == 0, "the text follows the node aligned");

DEWChar* inlineText(sDETreeRep* node) {
    return reinterpret_cast<DEWChar*>(reinterpret_cast<unsigned char*>(node) + kTextOffset);
}

void freeNode(sDETreeRep* node) {
    // A text set apart from the block came from new[].
    if (node->text != nullptr && node->text != inlineText(node)) delete[] node->text;
    node->~sDETreeRep();
    ::operator delete(static_cast<void*>(node));
}

}  // namespace

sDETreeRep* createTreeRep(int elementId, std::u16string_view text, bool hasText) {
    size_t bytes = kTextOffset;
    if (hasText) {
        if (text.size() > (SIZE_MAX - kTextOffset) / sizeof(DEWChar) - 1) return nullptr;
        bytes += (text.size() + 1) * sizeof(DEWChar);
    }
    void* block = ::operator new(bytes, std::nothrow);
    if (block == nullptr) return nullptr;
    auto* node = new (block) sDETreeRep{elementId, nullptr, 0, DE_TREEREP_VALUE, 0, nullptr, nullptr};
    if (hasText) {
        node->text = inlineText(node);
        if (!text.empty()) std::memcpy(node->text, text.data(), text.size() * sizeof(DEWChar));
        node->text[text.size()] = 0;
    }
    return node;
}

sDETreeRep* createTreeRep(int elementId, const DEWChar* text) {
    return text != nullptr ? createTreeRep(elementId, text, true) : createTreeRep(elementId, {}, false);
}

void insertTreeRepChild(sDETreeRep* parent, sDETreeRep* node) {
    if (parent == nullptr || node == nullptr) return;
    node->next = parent->child;
    parent->child = node;
}

sDETreeRep* copyTreeRep(const sDETreeRep* node) {
    if (node == nullptr) return nullptr;
    TreeRepPtr copy(createTreeRep(node->elementId, node->text));
    if (!copy) return nullptr;
    copy->objectId = node->objectId;
    copy->kind = node->kind;
    // Children, in order, appended behind each other.
    sDETreeRep** tail = &copy->child;
    for (const sDETreeRep* child = node->child; child != nullptr; child = child->next) {
        sDETreeRep* childCopy = copyTreeRep(child);
        if (childCopy == nullptr) return nullptr;
        *tail = childCopy;
        tail = &childCopy->next;
    }
    return copy.release();
}

bool areTextsEqual(const DEWChar* a, const DEWChar* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::u16string_view(a) == std::u16string_view(b);
}

namespace {

// Equality of two sibling lists, walked with an explicit stack so that deep
// trees cannot exhaust the call stack.
bool areListsEqual(const sDETreeRep* a, const sDETreeRep* b) {
    std::vector<std::pair<const sDETreeRep*, const sDETreeRep*>> pending{{a, b}};
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        for (; x != nullptr || y != nullptr; x = x->next, y = y->next) {
            if (x == y) break;
            if (x == nullptr || y == nullptr) return false;
            if (x->elementId != y->elementId) return false;
            if (!areTextsEqual(x->text, y->text)) return false;
            if (x->child != nullptr || y->child != nullptr) pending.emplace_back(x->child, y->child);
        }
    }
    return true;
}

}  // namespace

}  // namespace de

DE_API sDETreeRep* DECreateTreeRep(int elementId, const DEWChar* text) {
    return de::createTreeRep(elementId, text);
}

DE_API int DEDestroyTreeRep(sDETreeRep* tree) {
    if (tree == nullptr) return -1;
    // Every node met is either freed at once or its child list is queued.
    std::vector<sDETreeRep*> lists{tree};
    while (!lists.empty()) {
        sDETreeRep* node = lists.back();
        lists.pop_back();
        while (node != nullptr) {
            sDETreeRep* next = node->next;
            if (node->child != nullptr) lists.push_back(node->child);
            de::freeNode(node);
            node = next;
        }
    }
    return 0;
}

DE_API int DEInsertTreeRepChild(sDETreeRep* parent, sDETreeRep* list) {
    if (parent == nullptr || list == nullptr) return -1;
    sDETreeRep* last = list;
    while (last->next != nullptr) last = last->next;
    last->next = parent->child;
    parent->child = list;
    return 0;
}

DE_API int DEAreTreeRepEqual(const sDETreeRep* a, const sDETreeRep* b) {
    if (a == nullptr || b == nullptr) return -1;
    return de::areListsEqual(a, b) ? 1 : 0;
}

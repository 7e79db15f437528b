// Core-internal operations on tree representations.
#ifndef OVXDE_TREEREP_H
#define OVXDE_TREEREP_H

#include <ovxde/DETreeRep.h>

#include <memory>
#include <string_view>

namespace de {

// Owns a whole tree (the node, its descendants and its siblings).
struct TreeRepDeleter {
    void operator()(sDETreeRep* tree) const { DEDestroyTreeRep(tree); }
};
using TreeRepPtr = std::unique_ptr<sDETreeRep, TreeRepDeleter>;

// A new node holding a copy of text (a null data pointer gives a null text).
sDETreeRep* createTreeRep(int elementId, std::u16string_view text, bool hasText);
// A new node holding a copy of text, or no text when text is null.
sDETreeRep* createTreeRep(int elementId, const DEWChar* text);
// Puts one node in front of the parent's children; nothing when either is null.
void insertTreeRepChild(sDETreeRep* parent, sDETreeRep* node);
// The node with its subtree, without its following siblings; undo flag 0.
// Null when memory runs out.
sDETreeRep* copyTreeRep(const sDETreeRep* node);
// Texts compare equal when both are null or both hold the same characters.
bool areTextsEqual(const DEWChar* a, const DEWChar* b);

}  // namespace de

#endif

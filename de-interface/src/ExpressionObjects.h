// The objects that make a computed number and its label, shared by the tools
// that put formulas into a view: the expression instance wired to its
// formula and result, the free label showing a target in a view, and the
// label offset of a pointer position in a view's box.
#ifndef OVXINTERFACE_SRC_EXPRESSIONOBJECTS_H
#define OVXINTERFACE_SRC_EXPRESSIONOBJECTS_H

#include <ovxde/DEObject.h>

#include <vector>

struct DEProcessInputEventInfo;

namespace de {

// The instance computes real from expression over inputs: its attributes
// are set (links it had before are dropped), then links, activity and value.
void linkExpressionInstance(sDEObject* instance, sDEObject* expression, const std::vector<sDEObject*>& inputs,
                            sDEObject* real);

// A free label relation and its label.
struct FreeLabel {
    sDEObject* relation = nullptr;
    sDEObject* label = nullptr;
};

// A free label of target in view, made in owner and reported to adder (the
// relation, then the label), linked, computed, with markup as its text and
// the offset (dx, dy). Both null when they could not be made.
FreeLabel makeFreeLabel(sDEObject* owner, sDEObject* target, sDEObject* view, const DEWChar* markup, double dx,
                        double dy, DEObjectEnumerator* adder);

}  // namespace de

#endif

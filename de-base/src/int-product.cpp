// The int_product relation: the product of the ints, computed in 64 bits.
#include <climits>
#include <cstdint>

#include "BaseClasses.h"
#include "GuardedProc.h"
#include "RelationSupport.h"

namespace de {

namespace {

// Multiplies a list of ints into one output int, with 0 deciding the result whatever the other
// factors are. relationProc calls operate on behalf of int_product_proc, and registration must
// come first because it supplies baseProc. An empty list gives 1.
DEMessageProc baseProc = nullptr;

int operate(sDEObject* relation) {
    sDEObject* out = DELookupAttributeElement(relation, DE_ID_OUT_INT, 0, 0, DE_ID_INT);
    if (out == nullptr) return 0;
    std::int64_t product = 1;
    bool defined = true;
    // Once the product leaves int it stays undefined unless a factor 0 comes.
    bool outside = false;
    const int count = DEGetAttributeSize(relation, DE_ID_IN_INTS);
    for (int i = 0; i < count; ++i) {
        sDEObject* element = DELookupAttributeElement(relation, DE_ID_IN_INTS, i, 1, DE_ID_INT);
        // The loop goes on after an undefined factor because a later 0 still makes the product
        // defined.
        if (element == nullptr) {
            defined = false;
            continue;
        }
        int value = 0;
        if (DEProcessMessage(element, DE_ID_GET_INT_VALUE, &value) < 0) return -1;
        if (value == 0) {
            product = 0;
            defined = true;
            outside = false;
            break;
        }
        if (!outside) {
            // Cannot overflow: the product is still within int here, so the result is at most 2^31
            // * 2^31 = 2^62 in size. For 65536, 65536, 0 the second step gives 2^32 and sets
            // outside, then the 0 resets the result to 0.
            product *= value;
            if (product < INT_MIN || product > INT_MAX) outside = true;
        }
    }
    if (!defined || outside) {
        setDefinedAndNotify(out, false);
        return 0;
    }
    int result = static_cast<int>(product);
    DEProcessMessage(out, DE_ID_SET_INT_VALUE, &result);
    setDefinedAndNotify(out, true);
    return 0;
}

int int_product_proc(sDEObject* object, int message, void* argument) {
    return relationProc(baseProc, object, message, argument, DE_ID_OUT_INT, {DE_ID_IN_INTS},
                        {{DE_ID_IN_INTS, -1}, {DE_ID_OUT_INT, 1}}, &operate);
}

}  // namespace

int registerIntProductClass() {
    return registerBaseClass(DE_ID_INT_PRODUCT, DE_ID_OBJECT, 0, &guardedProc<&int_product_proc>, &baseProc);
}

}  // namespace de

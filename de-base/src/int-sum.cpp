// The int_sum relation: the sum of the positive ints minus the sum of the
// negative ints, computed in 64 bits.
#include <climits>
#include <cstdint>

#include "BaseClasses.h"
#include "GuardedProc.h"
#include "RelationSupport.h"

namespace de {

namespace {

DEMessageProc baseProc = nullptr;

// Adds (sign 1) or subtracts (sign -1) every element; 1 all defined, 0 an
// element missing or undefined, -1 a value query failed.
int accumulate(sDEObject* relation, int attribute, int sign, std::int64_t* sum) {
    const int count = DEGetAttributeSize(relation, attribute);
    for (int i = 0; i < count; ++i) {
        sDEObject* element = DELookupAttributeElement(relation, attribute, i, 1, DE_ID_INT);
        if (element == nullptr) return 0;
        int value = 0;
        if (DEProcessMessage(element, DE_ID_GET_INT_VALUE, &value) < 0) return -1;
        *sum += sign * static_cast<std::int64_t>(value);
        // Beyond 2^62 the sum can no longer come back into int; stop before
        // the 64 bits overflow.
        if (*sum > (std::int64_t(1) << 62) || *sum < -(std::int64_t(1) << 62)) return 2;
    }
    return 1;
}

int operate(sDEObject* relation) {
    sDEObject* out = DELookupAttributeElement(relation, DE_ID_OUT_INT, 0, 0, DE_ID_INT);
    if (out == nullptr) return 0;
    std::int64_t sum = 0;
    int answer = accumulate(relation, DE_ID_IN_POS_INTS, 1, &sum);
    if (answer == 1) answer = accumulate(relation, DE_ID_IN_NEG_INTS, -1, &sum);
    if (answer < 0) return -1;
    if (answer != 1 || sum < INT_MIN || sum > INT_MAX) {
        setDefinedAndNotify(out, false);
        return 0;
    }
    int value = static_cast<int>(sum);
    DEProcessMessage(out, DE_ID_SET_INT_VALUE, &value);
    setDefinedAndNotify(out, true);
    return 0;
}

int int_sum_proc(sDEObject* object, int message, void* argument) {
    return relationProc(baseProc, object, message, argument, DE_ID_OUT_INT,
                        {DE_ID_IN_POS_INTS, DE_ID_IN_NEG_INTS},
                        {{DE_ID_IN_POS_INTS, -1}, {DE_ID_IN_NEG_INTS, -1}, {DE_ID_OUT_INT, 1}}, &operate);
}

}  // namespace

int registerIntSumClass() {
    return registerBaseClass(DE_ID_INT_SUM, DE_ID_OBJECT, 0, &guardedProc<&int_sum_proc>, &baseProc);
}

}  // namespace de

// The conic type of a computed conic.
#include "ConicConstructions.h"

namespace de::construction {

int affineConicType(const MKFunctionTable* mk, sMKConic3* conic) {
    const int kind = MK(mk, MKGetAffineKindOfConic3)(conic);
    if (kind < 0) return 0;
    return kind == 7 ? 1 : kind;
}

}  // namespace de::construction

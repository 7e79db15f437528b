/*
 * Limits a free translation to the direction of the relation's input line, looked up at each
 * query.
 */
#include "PerpendicularLines.h"

#include "Geometry3Utils.h"

namespace de::construction {

int alongInputLine(sDEObject* relation, DEQueryFreeTranslateConstraintsInfo* out) {
    return setLineDirectionConstraint(input(relation, DE_ID_IN_LINE, 0, true), nullptr, out);
}

}  // namespace de::construction

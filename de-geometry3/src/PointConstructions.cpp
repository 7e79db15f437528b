/*
 * Answers whether an object lies on two others at once by searching findObjectsOnBoth's list; a
 * failed lookup gives -1.
 */
#include "PointConstructions.h"

#include <algorithm>

#include "Geometry3Utils.h"

namespace de::construction {

int isOnBoth(sDEObject* object, sDEObject* a, sDEObject* b) {
    std::vector<sDEObject*> common;
    if (findObjectsOnBoth(common, a, b) < 0) return -1;
    return std::find(common.begin(), common.end(), object) != common.end() ? 1 : 0;
}

}  // namespace de::construction

// The vertex arrays of the sub-kinds: count point handles owned by the array.
#include "Geometry3Utils.h"
#include "Kernel.h"

namespace de {

// Resetting the pointer and the count makes a second call harmless.
void clearVertexArray(const MKFunctionTable* mk, int& count, sMKPoint3**& vertices) {
    if (vertices != nullptr) {
        for (int i = 0; i < count; ++i)
            if (vertices[i] != nullptr && mk != nullptr) MK(mk, MKDestroyPoint3)(vertices[i]);
        delete[] vertices;
    }
    vertices = nullptr;
    count = 0;
}

// Keeps the handles that fit and moves them without copying the points: going from 3 to 5 keeps 0
// to 2 and creates 3 and 4, going from 5 to 3 destroys 3 and 4.
bool resizeVertexArray(const MKFunctionTable* mk, int& count, sMKPoint3**& vertices, int n) {
    if (n == count) return true;
    if (n <= 0) {
        clearVertexArray(mk, count, vertices);
        return true;
    }
    if (mk == nullptr) return false;
    sMKPoint3** fresh = new sMKPoint3*[n]();
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        if (i < count) {
            fresh[i] = vertices[i];
        } else {
            fresh[i] = MK(mk, MKCreatePoint3)();
            // A failed creation leaves a null entry; the array still takes its new size and the
            // call returns false.
            ok = ok && fresh[i] != nullptr;
        }
    }
    for (int i = n; i < count; ++i) MK(mk, MKDestroyPoint3)(vertices[i]);
    delete[] vertices;
    vertices = fresh;
    count = n;
    return ok;
}

bool copyVertexArray(const MKFunctionTable* mk, int& count, sMKPoint3**& vertices, int sourceCount,
                     sMKPoint3* const* source) {
    // Tested before resizing, so a refused source leaves the target unchanged. A null source with
    // count 0 is valid and empties the target.
    if (sourceCount > 0 && source == nullptr) return false;
    if (!resizeVertexArray(mk, count, vertices, sourceCount)) return false;
    bool ok = true;
    // After the first failure the remaining points are not copied.
    for (int i = 0; i < count; ++i)
        ok = ok && source[i] != nullptr && vertices[i] != nullptr &&
             MK(mk, MKCopyPoint3)(source[i], vertices[i]) >= 0;
    return ok;
}

}  // namespace de

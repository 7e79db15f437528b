// Object sets.
#include "ObjectSet.h"

#include <new>
#include <vector>

#include "Guard.h"

using de::fromHandle;

// Keeps sets of object pointers behind a C interface: each call checks its handles, converts them
// and works on the one ordered container in the set. Null arguments give -1, while 1 and 0 tell
// whether an insertion, removal or look-up found something to do. Destroying a set leaves its
// objects alone.
DE_API sDEObjectSet* DECreateObjectSet(void) {
    return de::guarded<sDEObjectSet*>(nullptr,
                                      [&]() -> sDEObjectSet* { return new (std::nothrow) sDEObjectSet(); });
}

DE_API int DEDestroyObjectSet(sDEObjectSet* set) {
    return de::guarded<int>(-1, [&]() -> int {
        if (set == nullptr) return -1;
        delete set;
        return 0;
    });
}

DE_API int DEInsertObjectInSet(sDEObjectSet* set, sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int {
        if (set == nullptr || object == nullptr) return -1;
        // A duplicate leaves the set unchanged and gives 0.
        return set->objects.insert(fromHandle(object)).second ? 1 : 0;
    });
}

DE_API int DERemoveObjectFromSet(sDEObjectSet* set, sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int {
        if (set == nullptr || object == nullptr) return -1;
        return set->objects.erase(fromHandle(object)) != 0 ? 1 : 0;
    });
}

DE_API int DEIsObjectInSet(sDEObjectSet* set, sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int {
        if (set == nullptr || object == nullptr) return -1;
        return set->objects.count(fromHandle(object)) != 0 ? 1 : 0;
    });
}

DE_API int DEGetObjectsInSet(sDEObjectSet* set, const DEObjectEnumerator* enumerator) {
    return de::guarded<int>(-1, [&]() -> int {
        if (set == nullptr) return -1;
        // Enumerates a copy of the pointers, so changing the set meanwhile cannot invalidate the
        // walk.
        return de::enumerate(std::vector<de::Object*>(set->objects.begin(), set->objects.end()), enumerator);
    });
}

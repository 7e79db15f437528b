// Clone tables.
#include "CloneTable.h"

#include <new>
#include <vector>

#include "Guard.h"

using de::fromHandle;
using de::toHandle;

// Keeps a map from source objects to their clones for callers that hold the table by pointer. A
// caller creates a table, records pairs, looks clones up by source or enumerates them all, and
// finally destroys the table.
DE_API sDECloneTable* DECreateCloneTable(void) {
    return de::guarded<sDECloneTable*>(
        nullptr, [&]() -> sDECloneTable* { return new (std::nothrow) sDECloneTable(); });
}

DE_API int DEDestroyCloneTable(sDECloneTable* table) {
    return de::guarded<int>(-1, [&]() -> int {
        if (table == nullptr) return -1;
        delete table;
        return 0;
    });
}

DE_API sDEObject* DEGetClone(sDECloneTable* table, sDEObject* source) {
    return de::guarded<sDEObject*>(nullptr, [&]() -> sDEObject* {
        if (table == nullptr || source == nullptr) return nullptr;
        auto it = table->clones.find(fromHandle(source));
        return it == table->clones.end() ? nullptr : toHandle(it->second);
    });
}

DE_API int DESetClone(sDECloneTable* table, sDEObject* source, sDEObject* clone) {
    return de::guarded<int>(-1, [&]() -> int {
        if (table == nullptr || source == nullptr || clone == nullptr) return -1;
        // Setting a source again replaces its earlier clone.
        table->clones[fromHandle(source)] = fromHandle(clone);
        return 0;
    });
}

DE_API int DEGetAllClones(sDECloneTable* table, const DEObjectEnumerator* enumerator) {
    return de::guarded<int>(-1, [&]() -> int {
        if (table == nullptr || enumerator == nullptr) return -1;
        // The clones are copied out first, so an enumerator callback that changes the table cannot
        // disturb the loop over the map.
        std::vector<de::Object*> clones;
        for (const auto& entry : table->clones) clones.push_back(entry.second);
        return de::enumerate(clones, enumerator);
    });
}

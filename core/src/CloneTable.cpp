// Clone tables.
#include "CloneTable.h"

#include <new>
#include <vector>

using de::fromHandle;
using de::toHandle;

DE_API sDECloneTable* DECreateCloneTable(void) {
    return new (std::nothrow) sDECloneTable();
}

DE_API int DEDestroyCloneTable(sDECloneTable* table) {
    if (table == nullptr) return -1;
    delete table;
    return 0;
}

DE_API sDEObject* DEGetClone(sDECloneTable* table, sDEObject* source) {
    if (table == nullptr || source == nullptr) return nullptr;
    auto it = table->clones.find(fromHandle(source));
    return it == table->clones.end() ? nullptr : toHandle(it->second);
}

DE_API int DESetClone(sDECloneTable* table, sDEObject* source, sDEObject* clone) {
    if (table == nullptr || source == nullptr || clone == nullptr) return -1;
    table->clones[fromHandle(source)] = fromHandle(clone);
    return 0;
}

DE_API int DEGetAllClones(sDECloneTable* table, const DEObjectEnumerator* enumerator) {
    if (table == nullptr || enumerator == nullptr) return -1;
    std::vector<de::Object*> clones;
    for (const auto& entry : table->clones) clones.push_back(entry.second);
    return de::enumerate(clones, enumerator);
}

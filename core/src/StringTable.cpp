// The table of interned identifiers.
#include "StringTable.h"

#include "Guard.h"

#include <ovxde/DEIdentifiers.h>

#include <climits>

namespace de {

// Binds names and ids one to one in two maps, so that either finds the other. Explicit bindings
// and ids made on demand both go through bind, which keeps nextFree_ above every bound id until
// INT_MAX is taken. The C functions at the end work on one shared table.
int StringTable::bind(const DEWChar* name, int id) {
    if (name == nullptr || id <= 0) return -1;
    std::u16string key(name);
    auto byName = names_.find(key);
    if (byName != names_.end()) return byName->second == id ? id : 0;
    if (ids_.count(id) != 0) return 0;
    auto inserted = ids_.emplace(id, key).first;
    try {
        names_.emplace(std::move(key), id);
    } catch (...) {
        ids_.erase(inserted);  // both maps keep the same pairs
        throw;
    }
    // Binding id 40 when nextFree_ is 1 moves it to 41, so ids 1 to 39 are not handed out by
    // index. At INT_MAX it stays put, as adding 1 would overflow.
    if (id >= nextFree_) nextFree_ = id == INT_MAX ? INT_MAX : id + 1;
    return id;
}

int StringTable::index(const DEWChar* name, bool create) {
    if (name == nullptr) return 0;
    std::u16string key(name);
    auto byName = names_.find(key);
    if (byName != names_.end()) return byName->second;
    if (!create) return 0;
    // The id space is exhausted once INT_MAX is bound.
    if (ids_.count(nextFree_) != 0) return 0;
    return bind(key.c_str(), nextFree_);
}

const DEWChar* StringTable::name(int id) const {
    auto byId = ids_.find(id);
    return byId == ids_.end() ? nullptr : byId->second.c_str();
}

void StringTable::clear() {
    names_.clear();
    ids_.clear();
    nextFree_ = 1;
}

StringTable& StringTable::instance() {
    // Built on first use, so callers need not mind the order of static construction.
    static StringTable table;
    return table;
}

void clearStringTable() { StringTable::instance().clear(); }

}  // namespace de

DE_API int DESetStringIndex(const DEWChar* name, int id) {
    return de::guarded(0, [&] { return de::StringTable::instance().bind(name, id); });
}

DE_API int DEGetStringIndex(const DEWChar* name, int create) {
    return de::guarded(0, [&] { return de::StringTable::instance().index(name, create != 0); });
}

DE_API const DEWChar* DEGetString(int id) { return de::StringTable::instance().name(id); }

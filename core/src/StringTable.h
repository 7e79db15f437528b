// The table of interned identifiers: names (wide text) bound to positive ids.
#ifndef OVXDE_STRINGTABLE_H
#define OVXDE_STRINGTABLE_H

#include <ovx/DEWChar.h>

#include <map>
#include <string>

namespace de {

// Both maps always hold the same pairs. Names live in the node of the
// id-to-name map, so a pointer handed out by name() stays valid until the
// pair is removed by clear(); later insertions never move it.
class StringTable {
public:
    StringTable() = default;
    virtual ~StringTable() = default;
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // -1 for a null name or id <= 0; id when bound now or already bound to
    // this id; 0 when the name or the id is bound otherwise.
    int bind(const DEWChar* name, int id);
    // The id of name; 0 when unbound and create is false, else a new id.
    int index(const DEWChar* name, bool create);
    // The bound name or nullptr.
    const DEWChar* name(int id) const;
    void clear();

    static StringTable& instance();

private:
    std::map<std::u16string, int> names_;
    std::map<int, std::u16string> ids_;
    int nextFree_ = 1;
};

// Empties the engine's table; the next free id goes back to 1.
void clearStringTable();

}  // namespace de

#endif

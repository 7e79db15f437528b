// Settings nodes addressed by "/"-separated paths: the record of a settings
// object and the resolution of a path to a node and a key.
#ifndef OVXINTERFACE_SRC_SETTINGSPATHS_H
#define OVXINTERFACE_SRC_SETTINGSPATHS_H

#include <ovxde/DEObject.h>

#include <map>
#include <string>

namespace de {

// The values of one settings node; a key holds one type at a time.
struct SettingsRecord {
    sDEObject* object = nullptr;
    std::map<int, int> ints;
    std::map<int, double> doubles;
    std::map<int, std::u16string> strings;

    void erase(int key) {
        ints.erase(key);
        doubles.erase(key);
        strings.erase(key);
    }
    // Typed lookups; a string that reads completely as the type is converted
    // once and cached in the typed map.
    bool findInt(int key, int* value);
    bool findDouble(int key, double* value);
    const std::u16string* findString(int key) const;
};

// The record of the last node of a path and the key id, or a null record.
struct SettingsSlot {
    SettingsRecord* record = nullptr;
    int key = 0;
};

// Walks the path from node; with create, missing nodes and names are made.
SettingsSlot resolveSettingsPath(sDEObject* node, const DEWChar* path, bool create);
// The same path behind the prefix "default_", never creating.
SettingsSlot resolveDefaultSettingsPath(sDEObject* node, const DEWChar* path);

}  // namespace de

#endif

// The registry of the embeddings: keys and string values the plug-ins and the
// control write when they register and read when they start, kept in one file
// of the user's configuration folder ($XDG_CONFIG_HOME/Orvel3D-2.1/registry).
// Two roots, "machine" and "classes". A path's components are separated by
// "\" alone; key and value names are compared without regard to case. The
// file is replaced as a whole, so that a reader never sees half a change.
#ifndef OVX_ONLINE_TAV_REGISTRY_H
#define OVX_ONLINE_TAV_REGISTRY_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace app {

enum class RegistryRoot { Machine, Classes };

// The class id of the embedded-document component (the online control): its
// registration under CLSID\<id> of the classes root names its version.
inline constexpr char kEmbeddedDocumentClassId[] = "{5B3D2F1C-7A94-4E61-9C2B-0E8A6F3D1A01}";

// The store's file.
QString registryStorePath();

// Every component of the path but the last is a key, created when missing;
// the last is the name of a string value, set to the data when the data is
// not empty (an empty last component names the key's default value). True
// when all keys exist and the value, if any, was written.
bool createRegistryValue(RegistryRoot root, const QString& path, const QString& data);
// The keys of the path are opened (never created); the last component is
// deleted as a key when it has no keys below it, else as a value. True when
// either was deleted.
bool deleteRegistryKey(RegistryRoot root, const QString& path);
// The string value the path names; empty when a key or the value is
// missing. Reading creates nothing.
QString readRegistryString(RegistryRoot root, const QString& path);
// With add: "Extension" and "CLSID" under MIME\DataBase\Content Type\<type>
// of the classes root; without: those two values and then the type's key go.
bool registerMimeDatabaseEntry(const QString& extension, const QString& contentType, const QString& classId,
                               bool add);

// A module's registration: each pair (path below the key, data) through
// createRegistryValue; unregistration: each path below the key through
// deleteRegistryKey in the order given, then the key itself.
bool writeRegistryEntries(RegistryRoot root, const QString& key, const QList<QPair<QString, QString>>& entries);
void deleteRegistryEntries(RegistryRoot root, const QString& key, const QStringList& paths);

// The store's text form, for tests and the fuzz target: the lines of a store
// read back and written again; malformed lines are left out.
QByteArray normalizedRegistryText(const QByteArray& text);

}  // namespace app

#endif

// The registry store. The file holds one line a key or value, each field
// separated by a tab, with "%", tab, line feed and carriage return written as
// %25, %09, %0A and %0D:
//   K <root>\<key>\...\<key>
//   V <root>\<key>\...\<key> <value name> <data>
// Lines that are not of this form are left out when the file is read.
#include "tav-registry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace app {

namespace {

constexpr qint64 kLargestStore = 16 * 1024 * 1024;  // bytes

struct Key {
    QString name;                                            // as first written
    std::map<QString, Key> keys;                             // by lower-case name
    std::map<QString, std::pair<QString, QString>> values;  // lower-case name: name and data
};

// The two roots, by their names in the file.
struct Store {
    Key machine{QStringLiteral("machine"), {}, {}};
    Key classes{QStringLiteral("classes"), {}, {}};

    Key* root(const QString& name) {
        if (name.compare(machine.name, Qt::CaseInsensitive) == 0) return &machine;
        if (name.compare(classes.name, Qt::CaseInsensitive) == 0) return &classes;
        return nullptr;
    }
    Key* root(RegistryRoot which) { return which == RegistryRoot::Machine ? &machine : &classes; }
};

QString escaped(QString text) {
    return text.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('\t'), QLatin1String("%09"))
        .replace(QLatin1Char('\n'), QLatin1String("%0A"))
        .replace(QLatin1Char('\r'), QLatin1String("%0D"));
}

QString unescaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 2 < text.size()) {
            const QStringView code = QStringView(text).mid(i + 1, 2);
            if (code == QLatin1String("25")) out += QLatin1Char('%');
            else if (code == QLatin1String("09")) out += QLatin1Char('\t');
            else if (code == QLatin1String("0A")) out += QLatin1Char('\n');
            else if (code == QLatin1String("0D")) out += QLatin1Char('\r');
            else {
                out += text[i];
                continue;
            }
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The key below the parent, made when asked; null when missing.
Key* subkey(Key* parent, const QString& name, bool make) {
    const QString id = name.toLower();
    auto it = parent->keys.find(id);
    if (it != parent->keys.end()) return &it->second;
    if (!make) return nullptr;
    Key& key = parent->keys[id];
    key.name = name;
    return &key;
}

// The key a list of names leads to from the root; key names are never empty.
Key* walk(Key* root, const QStringList& names, qsizetype count, bool make) {
    Key* key = root;
    for (qsizetype i = 0; key != nullptr && i < count; ++i)
        key = names[i].isEmpty() ? nullptr : subkey(key, names[i], make);
    return key;
}

void parseLine(Store& store, const QString& line) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    const bool isKey = fields.size() == 2 && fields[0] == QLatin1String("K");
    const bool isValue = fields.size() == 4 && fields[0] == QLatin1String("V");
    if (!isKey && !isValue) return;
    QStringList names = fields[1].split(QLatin1Char('\\'));
    for (QString& name : names) name = unescaped(name);
    Key* root = store.root(names.takeFirst());
    if (root == nullptr || names.isEmpty()) return;
    Key* key = walk(root, names, names.size(), true);
    if (key == nullptr || !isValue) return;
    const QString name = unescaped(fields[2]);
    const QString data = unescaped(fields[3]);
    if (!name.contains(QLatin1Char('\\')) && !data.isEmpty()) key->values[name.toLower()] = {name, data};
}

Store parseStore(const QByteArray& text) {
    Store store;
    for (const QByteArray& line : text.split('\n')) parseLine(store, QString::fromUtf8(line));
    return store;
}

void writeKey(QByteArray& out, const Key& key, const QString& path) {
    const QString here = path + QLatin1Char('\\') + escaped(key.name);
    out += "K\t" + here.toUtf8() + '\n';
    for (const auto& entry : key.values)
        out += "V\t" + here.toUtf8() + '\t' + escaped(entry.second.first).toUtf8() + '\t' +
               escaped(entry.second.second).toUtf8() + '\n';
    for (const auto& entry : key.keys) writeKey(out, entry.second, here);
}

QByteArray storeText(const Store& store) {
    QByteArray out;
    for (const Key* root : {&store.machine, &store.classes})
        for (const auto& entry : root->keys) writeKey(out, entry.second, root->name);
    return out;
}

// What the file holds; nothing when it is larger than a store can be. The
// read asks for the file's size only: asking for the largest size would
// make a buffer of that size at every read.
QByteArray readStoreFile() {
    QFile file(registryStorePath());
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    const qint64 size = file.size();
    if (size > kLargestStore) return QByteArray();
    return file.read(size);
}

// Holds the store's lock file while a change is read, made and written, so
// that two programs registering at once do not lose each other's keys.
class StoreLock {
public:
    StoreLock() {
        const QString folder = QFileInfo(registryStorePath()).path();
        if (QDir().mkpath(folder))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray path = QFile::encodeName(registryStorePath() + QStringLiteral(".lock"));
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int fd_ = -1;
};

// Reads the store, lets the change work on it and writes it back when the
// change answers true.
template <class Change>
bool changeStore(Change change) {
    StoreLock lock;
    Store store = parseStore(readStoreFile());
    if (!change(store)) return false;
    QSaveFile file(registryStorePath());
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(storeText(store));
    return file.commit();
}

}  // namespace

QString registryStorePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvel3D-2.1/registry");
}

bool createRegistryValue(RegistryRoot root, const QString& path, const QString& data) {
    const QStringList names = path.split(QLatin1Char('\\'));
    if (names.size() < 2) return false;
    return changeStore([&](Store& store) {
        Key* key = walk(store.root(root), names, names.size() - 1, true);
        if (key == nullptr) return false;
        if (!data.isEmpty()) key->values[names.last().toLower()] = {names.last(), data};
        return true;
    });
}

bool deleteRegistryKey(RegistryRoot root, const QString& path) {
    const QStringList names = path.split(QLatin1Char('\\'));
    if (names.isEmpty()) return false;
    return changeStore([&](Store& store) {
        Key* parent = walk(store.root(root), names, names.size() - 1, false);
        if (parent == nullptr) return false;
        const QString id = names.last().toLower();
        auto key = parent->keys.find(id);
        // A key with keys below it stays.
        if (key != parent->keys.end() && key->second.keys.empty()) {
            parent->keys.erase(key);
            return true;
        }
        return parent->values.erase(id) > 0;
    });
}

QString readRegistryString(RegistryRoot root, const QString& path) {
    const QStringList names = path.split(QLatin1Char('\\'));
    if (names.size() < 2) return QString();
    Store store = parseStore(readStoreFile());
    Key* key = walk(store.root(root), names, names.size() - 1, false);
    if (key == nullptr) return QString();
    auto value = key->values.find(names.last().toLower());
    return value != key->values.end() ? value->second.second : QString();
}

bool registerMimeDatabaseEntry(const QString& extension, const QString& contentType, const QString& classId,
                               bool add) {
    const QString key = QStringLiteral("MIME\\DataBase\\Content Type\\") + contentType;
    if (add) {
        const bool extensionWritten = createRegistryValue(RegistryRoot::Classes, key + QStringLiteral("\\Extension"),
                                                          extension);
        return createRegistryValue(RegistryRoot::Classes, key + QStringLiteral("\\CLSID"), classId) &&
               extensionWritten;
    }
    deleteRegistryKey(RegistryRoot::Classes, key + QStringLiteral("\\Extension"));
    deleteRegistryKey(RegistryRoot::Classes, key + QStringLiteral("\\CLSID"));
    return deleteRegistryKey(RegistryRoot::Classes, key);
}

bool writeRegistryEntries(RegistryRoot root, const QString& key, const QList<QPair<QString, QString>>& entries) {
    bool ok = true;
    for (const auto& entry : entries)
        ok = createRegistryValue(root, key + QLatin1Char('\\') + entry.first, entry.second) && ok;
    return ok;
}

void deleteRegistryEntries(RegistryRoot root, const QString& key, const QStringList& paths) {
    for (const QString& path : paths) deleteRegistryKey(root, key + QLatin1Char('\\') + path);
    deleteRegistryKey(root, key);
}

QByteArray normalizedRegistryText(const QByteArray& text) { return storeText(parseStore(text)); }

}  // namespace app

// Arbitrary bytes as the registry store's file: reading it never fails, its
// normal form is stable, and a value written then reads back while the rest
// of the store keeps its normal form.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzInput.h"
#include "tav-registry.h"

namespace {

// One configuration folder for the run.
const QString& folder() {
    static std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(d->path()));
        QDir().mkpath(d->path() + QStringLiteral("/Orvel3D-2.1"));
        return d;
    }();
    static const QString path = dir->path();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    folder();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray normal = app::normalizedRegistryText(input);
    FUZZ_CHECK(app::normalizedRegistryText(normal) == normal);
    {
        QFile file(app::registryStorePath());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(input);
    }
    // Reads of names the bytes may hold.
    for (const char* path : {"A\\B", "SOFTWARE\\MozillaPlugins\\x\\Path", "\\", "", "a\\\\b"}) {
        app::readRegistryString(app::RegistryRoot::Machine, QString::fromLatin1(path));
        app::readRegistryString(app::RegistryRoot::Classes, QString::fromLatin1(path));
    }
    FUZZ_CHECK(app::createRegistryValue(app::RegistryRoot::Machine, QStringLiteral("Fuzz\\Key\\value"),
                                        QStringLiteral("data")));
    FUZZ_CHECK(app::readRegistryString(app::RegistryRoot::Machine, QStringLiteral("fuzz\\key\\VALUE")) ==
               QStringLiteral("data"));
    FUZZ_CHECK(app::deleteRegistryKey(app::RegistryRoot::Machine, QStringLiteral("Fuzz\\Key\\value")));
    app::deleteRegistryKey(app::RegistryRoot::Machine, QStringLiteral("Fuzz\\Key"));
    app::deleteRegistryKey(app::RegistryRoot::Machine, QStringLiteral("Fuzz"));
    QFile file(app::registryStorePath());
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    FUZZ_CHECK(app::normalizedRegistryText(after) == after);
    return 0;
}

// The registry store of the embeddings: values under keys made on the way,
// names without regard to case, keys with keys below them kept, reads that
// create nothing, the file's form, and the module mutex's count.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <sys/resource.h>

#include "tav-module-mutex.h"
#include "tav-registry.h"

namespace tav_registry_test {

namespace {

using app::RegistryRoot;

// A store in a temporary configuration folder of its own.
class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override {
        saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
    }
    void TearDown() override {
        if (saved.isNull()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", saved);
    }
    QByteArray storeText() {
        QFile file(app::registryStorePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir folder;
    QByteArray saved;
};

TEST_F(RegistryStore, ValuesLiveUnderKeysMadeOnTheWay) {
    EXPECT_EQ(app::registryStorePath(), folder.path() + QStringLiteral("/Orvel3D-2.1/registry"));
    EXPECT_TRUE(app::createRegistryValue(RegistryRoot::Machine, QStringLiteral("A\\b/c\\Name"), QStringLiteral("one")));
    EXPECT_TRUE(app::createRegistryValue(RegistryRoot::Classes, QStringLiteral("A\\Name"), QStringLiteral("two")));
    EXPECT_EQ(app::readRegistryString(RegistryRoot::Machine, QStringLiteral("a\\B/C\\name")), QStringLiteral("one"));
    EXPECT_EQ(app::readRegistryString(RegistryRoot::Classes, QStringLiteral("A\\Name")), QStringLiteral("two"));
    EXPECT_EQ(app::readRegistryString(RegistryRoot::Classes, QStringLiteral("A\\b/c\\Name")), QString());
    // An empty value makes its keys only; a trailing "\" names the key's
    // default value.
    EXPECT_TRUE(app::createRegistryValue(RegistryRoot::Machine, QStringLiteral("E\\F\\G"), QString()));
    EXPECT_TRUE(app::createRegistryValue(RegistryRoot::Machine, QStringLiteral("E\\.ovx\\"), QStringLiteral("d")));
    EXPECT_EQ(app::readRegistryString(RegistryRoot::Machine, QStringLiteral("E\\.ovx\\")), QStringLiteral("d"));
    // Texts with tabs, line ends and "%" come back as written.
    const QString odd = QStringLiteral("a\tb\nc\rd%0Ae%");
    EXPECT_TRUE(app::createRegistryValue(RegistryRoot::Machine, QStringLiteral("Odd\\v"), odd));
    EXPECT_EQ(app::readRegistryString(RegistryRoot::Machine, QStringLiteral("Odd\\v")), odd);
    EXPECT_EQ(storeText(), QByteArray("K\tmachine\\A\n"
                                      "K\tmachine\\A\\b/c\n"
                                      "V\tmachine\\A\\b/c\tName\tone\n"
                                      "K\tmachine\\E\n"
                                      "K\tmachine\\E\\.ovx\n"
                                      "V\tmachine\\E\\.ovx\t\td\n"
                                      "K\tmachine\\E\\F\n"
                                      "K\tmachine\\Odd\n"
                                      "V\tmachine\\Odd\tv\ta%09b%0Ac%0Dd%250Ae%25\n"
                                      "K\tclasses\\A\n"
                                      "V\tclasses\\A\tName\ttwo\n"));
    // Paths without a key, or with an empty key on the way, are refused.
    EXPECT_FALSE(app::createRegistryValue(RegistryRoot::Machine, QStringLiteral("lonely"), QStringLiteral("x")));
    EXPECT_FALSE(app::createRegistryValue(RegistryRoot::Machine, QStringLiteral("A\\\\x"), QStringLiteral("x")));
}

TEST_F(RegistryStore, DeletingTakesKeysWithoutKeysBelowThenValues) {
    app::createRegistryValue(RegistryRoot::Machine, QStringLiteral("P\\Q\\R\\v"), QStringLiteral("1"));
    app::createRegistryValue(RegistryRoot::Machine, QStringLiteral("P\\Q\\w"), QStringLiteral("2"));
    app::createRegistryValue(RegistryRoot::Machine, QStringLiteral("P\\Q"), QStringLiteral("3"));
    // Q has keys below it: not deleted as a key; P's value "Q" goes instead.
    EXPECT_TRUE(app::deleteRegistryKey(RegistryRoot::Machine, QStringLiteral("P\\Q")));
    EXPECT_EQ(app::readRegistryString(RegistryRoot::Machine, QStringLiteral("P\\Q")), QString());
    EXPECT_FALSE(app::deleteRegistryKey(RegistryRoot::Machine, QStringLiteral("P\\Q")));
    EXPECT_EQ(app::readRegistryString(RegistryRoot::Machine, QStringLiteral("P\\Q\\w")), QStringLiteral("2"));
    EXPECT_TRUE(app::deleteRegistryKey(RegistryRoot::Machine, QStringLiteral("P\\Q\\R")));
    EXPECT_TRUE(app::deleteRegistryKey(RegistryRoot::Machine, QStringLiteral("P\\Q\\w")));
    EXPECT_TRUE(app::deleteRegistryKey(RegistryRoot::Machine, QStringLiteral("P\\Q")));
    EXPECT_FALSE(app::deleteRegistryKey(RegistryRoot::Machine, QStringLiteral("P\\missing\\x")));
    EXPECT_EQ(storeText(), QByteArray("K\tmachine\\P\n"));
    // Reading creates nothing.
    EXPECT_EQ(app::readRegistryString(RegistryRoot::Machine, QStringLiteral("New\\Key\\value")), QString());
    EXPECT_EQ(storeText(), QByteArray("K\tmachine\\P\n"));
}

TEST_F(RegistryStore, TheMimeDatabaseEntryComesAndGoes) {
    EXPECT_TRUE(app::registerMimeDatabaseEntry(QStringLiteral("."), QStringLiteral("application/ovonline3d"),
                                               QStringLiteral("{1}"), true));
    const QString key = QStringLiteral("MIME\\DataBase\\Content Type\\application/ovonline3d\\");
    EXPECT_EQ(app::readRegistryString(RegistryRoot::Classes, key + QStringLiteral("Extension")), QStringLiteral("."));
    EXPECT_EQ(app::readRegistryString(RegistryRoot::Classes, key + QStringLiteral("CLSID")), QStringLiteral("{1}"));
    EXPECT_TRUE(app::registerMimeDatabaseEntry(QStringLiteral("."), QStringLiteral("application/ovonline3d"),
                                               QStringLiteral("{1}"), false));
    EXPECT_FALSE(storeText().contains("ovonline3d"));
}

TEST_F(RegistryStore, MalformedLinesAreLeftOut) {
    const QByteArray text =
        "K\tmachine\\A\nX\tbad\nK\tnowhere\\B\nV\tmachine\\A\tv\n"
        "V\tclasses\\C\\D\tname\tdata\nK\tmachine\\\\E\n\n\xff\xfe\n";
    EXPECT_EQ(app::normalizedRegistryText(text),
              QByteArray("K\tmachine\\A\nK\tclasses\\C\nK\tclasses\\C\\D\nV\tclasses\\C\\D\tname\tdata\n"));
    EXPECT_EQ(app::normalizedRegistryText(app::normalizedRegistryText(text)), app::normalizedRegistryText(text));
}

// A store of the largest size is read; a larger file reads as an empty
// store. A read of a small store touches about as many pages as it holds,
// not those of a buffer of the largest size.
TEST_F(RegistryStore, StoresUpToTheLargestSizeAreReadAndReadsTakeWhatTheFileHolds) {
    constexpr qsizetype kLargest = 16 * 1024 * 1024;
    const QByteArray value = "V\tmachine\\Big\tname\tdata\n";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(app::registryStorePath()).path()));
    for (const qsizetype size : {kLargest, kLargest + 1}) {
        SCOPED_TRACE(size);
        {
            QFile file(app::registryStorePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // A malformed line fills the file up to the value's line.
            const QByteArray filler = QByteArray(size - value.size() - 1, 'x') + '\n';
            ASSERT_EQ(file.write(filler + value), size);
        }
        EXPECT_EQ(app::readRegistryString(RegistryRoot::Machine, QStringLiteral("Big\\name")),
                  size <= kLargest ? QStringLiteral("data") : QString());
    }
    ASSERT_TRUE(app::createRegistryValue(RegistryRoot::Machine, QStringLiteral("Small\\v"), QStringLiteral("1")));
    rusage before{}, after{};
    constexpr int kReads = 20;
    getrusage(RUSAGE_SELF, &before);
    for (int i = 0; i < kReads; ++i)
        EXPECT_EQ(app::readRegistryString(RegistryRoot::Machine, QStringLiteral("Small\\v")), QStringLiteral("1"));
    getrusage(RUSAGE_SELF, &after);
    // A buffer of the largest size is 4096 pages.
    EXPECT_LT((after.ru_minflt - before.ru_minflt) / kReads, 512) << "page faults per read";
}

// The module mutex: the first attach takes the shared lock, the last detach
// lets it go; a missing name or runtime folder changes nothing.
TEST(ModuleMutex, HeldFromTheFirstAttachToTheLastDetach) {
    QTemporaryDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const char* name = "Orvel3D.test.module";
    EXPECT_TRUE(app::isModuleMutexFree(name));
    app::holdModuleMutex(name, app::kModuleAttach);
    EXPECT_EQ(app::moduleMutexCount(), 1);
    EXPECT_FALSE(app::isModuleMutexFree(name));
    app::holdModuleMutex(name, app::kModuleAttach);
    app::holdModuleMutex(name, 3);  // thread notifications change nothing
    app::holdModuleMutex(name, app::kModuleDetach);
    EXPECT_EQ(app::moduleMutexCount(), 1);
    EXPECT_FALSE(app::isModuleMutexFree(name));
    app::holdModuleMutex(nullptr, app::kModuleDetach);
    app::holdModuleMutex("", app::kModuleDetach);
    EXPECT_EQ(app::moduleMutexCount(), 1);
    app::holdModuleMutex(name, app::kModuleDetach);
    EXPECT_EQ(app::moduleMutexCount(), 0);
    EXPECT_TRUE(app::isModuleMutexFree(name));
    // A detach too many leaves the count at 0.
    app::holdModuleMutex(name, app::kModuleDetach);
    EXPECT_EQ(app::moduleMutexCount(), 0);
    // Without a runtime folder there is no lock, but the count still runs.
    qunsetenv("XDG_RUNTIME_DIR");
    app::holdModuleMutex(name, app::kModuleAttach);
    EXPECT_EQ(app::moduleMutexCount(), 1);
    app::holdModuleMutex(name, app::kModuleDetach);
    if (!saved.isNull()) qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace

}  // namespace tav_registry_test

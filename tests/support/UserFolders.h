// Temporary user folders for a whole test program: the configuration folder
// (where the registry store lives) and the runtime folder (where module
// mutexes are held), set before any test runs and removed at the end. The
// shipped example document, read from the source tree.
#ifndef OVX_TESTS_USERFOLDERS_H
#define OVX_TESTS_USERFOLDERS_H

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace ovxtest {

class UserFolders : public ::testing::Environment {
public:
    void SetUp() override {
        config_ = std::make_unique<QTemporaryDir>();
        runtime_ = std::make_unique<QTemporaryDir>();
        setenv("XDG_CONFIG_HOME", config_->path().toLocal8Bit().constData(), 1);
        setenv("XDG_RUNTIME_DIR", runtime_->path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        config_.reset();
        runtime_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QTemporaryDir> runtime_;
};

// Registers the folders once for the program, from any of its files.
inline bool useTemporaryUserFolders() {
    static const bool added = (::testing::AddGlobalTestEnvironment(new UserFolders), true);
    return added;
}

#ifdef OVX_SOURCE_DIR
inline QString examplePath() { return QStringLiteral(OVX_SOURCE_DIR "/etc/examples/points-and-line.ovx"); }
inline QByteArray exampleBytes() {
    QFile file(examplePath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}
#endif

}  // namespace ovxtest

#endif

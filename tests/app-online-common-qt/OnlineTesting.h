// Helpers of the online edition's tests: an installation root made in a
// temporary folder (its "lib" linked to the build's libraries, its data files
// copied), a console that records the engine's messages, a host widget that
// embeds one document, and a fixture whose engine runs on such a root.
#ifndef OVX_TESTS_ONLINETESTING_H
#define OVX_TESTS_ONLINETESTING_H

#include <gtest/gtest.h>
#include <ovxde/DEConsole.h>

#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "QtShellTesting.h"
#include "UserFolders.h"
#include "tav-app-instance.h"
#include "tav-doc-instance.h"

#ifndef OVX_BUILD_DIR
#error "OVX_BUILD_DIR must name the build tree"
#endif
#ifndef OVX_SOURCE_DIR
#error "OVX_SOURCE_DIR must name the source tree"
#endif

namespace ovxtest {

// An installation: root/bin (empty), root/lib linked to the build's
// libraries, and the build's data files in root/etc, or in the root itself.
class InstallationRoot {
public:
    enum class Data { InEtc, InRoot };

    explicit InstallationRoot(Data data = Data::InEtc) {
        EXPECT_TRUE(dir_.isValid());
        QDir root(dir_.path());
        root.mkdir(QStringLiteral("bin"));
        EXPECT_TRUE(QFile::link(QStringLiteral(OVX_BUILD_DIR "/bin"), dir_.path() + QStringLiteral("/lib")));
        dataFolder_ = dir_.path();
        if (data == Data::InEtc) {
            root.mkdir(QStringLiteral("etc"));
            dataFolder_ += QStringLiteral("/etc");
        }
        const QDir etc(QStringLiteral(OVX_BUILD_DIR "/etc"));
        for (const QString& name : etc.entryList({QStringLiteral("*.ovx")}, QDir::Files))
            EXPECT_TRUE(QFile::copy(etc.filePath(name), dataFolder_ + QLatin1Char('/') + name)) << name.toStdString();
    }

    QString path() const { return dir_.path(); }
    QString dataFile(const QString& name) const { return dataFolder_ + QLatin1Char('/') + name + QStringLiteral(".ovx"); }
    void removeDataFile(const QString& name) const { EXPECT_TRUE(QFile::remove(dataFile(name))) << name.toStdString(); }
    // Replaces a text in a data file.
    void edit(const QString& name, const QByteArray& from, const QByteArray& to) const {
        QFile file(dataFile(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        ASSERT_TRUE(text.contains(from)) << from.toStdString();
        text.replace(from, to);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

private:
    QTemporaryDir dir_;
    QString dataFolder_;
};

// Records the engine console's messages: level and text.
struct RecordingConsole {
    struct Message {
        int level;
        std::u16string text;
    };
    std::vector<Message> messages;
    int level = 0;
    std::u16string text;
    DEConsole console{&RecordingConsole::marker, &RecordingConsole::write, this};

    static void marker(void* user, int code) {
        auto* self = static_cast<RecordingConsole*>(user);
        if (code == DEEnd) {
            self->messages.push_back({self->level, self->text});
            self->text.clear();
        } else {
            self->level = code;
            self->text.clear();
        }
    }
    static void write(void* user, const DEWChar* t, int count) {
        if (t != nullptr && count > 0) static_cast<RecordingConsole*>(user)->text.append(t, static_cast<size_t>(count));
    }
    bool has(int level, const std::u16string& t) const {
        for (const Message& m : messages)
            if (m.level == level && m.text == t) return true;
        return false;
    }
};

// A widget embedding one document, as the plug-in's widget and the control
// do: it lays the document out when resized and destroys it with itself.
class TestHost : public QWidget, public Orvel3Host {
    Q_OBJECT
    Q_INTERFACES(Orvel3Host)
public:
    explicit TestHost(QWidget* parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    ~TestHost() override { clear(); }

    bool getURL(const char* url) override {
        requested.push_back(url != nullptr ? url : "");
        return false;
    }
    QWidget* widget() override { return this; }
    void notifyHost(std::intptr_t, std::intptr_t) override { ++notified; }

    // Shows a document made by the given creation, replacing the current one.
    template <typename Make>
    Orvel3Document* load(Make make) {
        clear();
        document = make(static_cast<Orvel3Host*>(this));
        if (document != nullptr) document->updateLayout();
        return document;
    }
    void clear() {
        if (document != nullptr) app::destroyDocumentInstance(document);
        document = nullptr;
    }

    Orvel3Document* document = nullptr;
    std::vector<std::string> requested;
    int notified = 0;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (document != nullptr) document->updateLayout();
    }
};

// An engine running on a fresh installation root for each test; every
// reference a test takes is released by the test.
class OnlineEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtApplication();
        app::setInstanceConsole(&console.console);
        app::setInstanceDirectory(root.path());
        ASSERT_TRUE(app::acquireEngineInstance());
        acquired = true;
    }
    void TearDown() override {
        hosts.clear();
        if (acquired) app::releaseEngineInstance();
        EXPECT_EQ(app::engineInstance(), nullptr);
        app::setInstanceConsole(nullptr);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A shown host of that size, owned by the fixture.
    TestHost* makeHost(int width = 640, int height = 480) {
        hosts.push_back(std::make_unique<TestHost>());
        TestHost* host = hosts.back().get();
        host->resize(width, height);
        host->show();
        return host;
    }

    InstallationRoot root;
    RecordingConsole console;
    bool acquired = false;
    std::vector<std::unique_ptr<TestHost>> hosts;
};

}  // namespace ovxtest

#endif

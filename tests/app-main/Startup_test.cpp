// The whole program run in-process, driven from its start-up hook: a start
// without arguments, closing with a modified document, saving and reading
// back (also under a comma-decimal locale), and the question after a crash.
#include <gtest/gtest.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/InterfaceIds.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "AppUtils.h"
#include "Startup.h"
#include "application.h"

namespace {

QTemporaryDir& userFolders() {
    static QTemporaryDir dir;
    return dir;
}

class Program : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(userFolders().isValid());
        QDir(userFolders().path()).mkpath(QStringLiteral("config"));
        QDir(userFolders().path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(userFolders().filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                                  QFileDevice::ExeOwner);
        setenv("XDG_CONFIG_HOME", qPrintable(userFolders().filePath(QStringLiteral("config"))), 1);
        setenv("XDG_RUNTIME_DIR", qPrintable(userFolders().filePath(QStringLiteral("run"))), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        // A rendering area needs a real display; the suite runs in a virtual one.
        if (getenv("DISPLAY") != nullptr) setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    void TearDown() override {
        app::setStartedHook({});
        app::setMessageBoxRunner({});
        app::setFileDialogRunner({});
    }
    // Runs the program with the arguments; the hook runs once its event loop
    // turns. Answers the exit code.
    int run(QStringList arguments, std::function<void(sDEObject*)> inLoop) {
        app::setStartedHook([inLoop](sDEObject* application) {
            QTimer::singleShot(0, [inLoop, application] { inLoop(application); });
        });
        arguments.prepend(QStringLiteral("Orvel3D"));
        std::vector<QByteArray> bytes;
        for (const QString& a : arguments) bytes.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& b : bytes) argv.push_back(b.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(bytes.size());
        return app::runProgram(argc, argv.data());
    }
    // The program runs once per process: each scenario runs in a child of
    // its own, which ends with the program's exit code, or 100 when a check
    // failed there.
    static void inChild(const std::function<int()>& scenario, int expected) {
        GTEST_FLAG_SET(death_test_style, "fast");  // nothing runs in the parent but gtest
        EXPECT_EXIT(
            {
                const int code = scenario();
                std::fflush(nullptr);
                std::_Exit(::testing::Test::HasFailure() ? 100 : code);
            },
            ::testing::ExitedWithCode(expected), "");
    }
    // Closes the program as its close box would, answering No to a save question.
    static void quit(sDEObject* application) {
        app::setMessageBoxRunner([](const DEMessageBoxDialogInfo&) { return 4u; });
        DEProcessMessage(application, DE_ID_CLOSE_APPLICATION, nullptr);
        QCoreApplication::quit();
    }
};

TEST_F(Program, WithoutArgumentsOneUntitledDocumentOpensAndCancelKeepsItModified) {
    inChild([this] {
    bool ran = false;
    const int code = run({}, [&](sDEObject* application) {
        ran = true;
        app::Application* a = app::applicationOf(application);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->documents().size(), 1u);
        sDEObject* document = a->documents().front();
        EXPECT_TRUE(app::formatDocumentString(nullptr, document));
        EXPECT_EQ(a->activeDocument(), document);
        EXPECT_TRUE(app::checkCrashFlag());  // set while running
        DEProcessMessage(document, DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
        std::vector<unsigned> asked;
        app::setMessageBoxRunner([&](const DEMessageBoxDialogInfo& info) {
            asked.push_back(info.buttons);
            return 8u;
        });
        EXPECT_EQ(DEProcessMessage(application, DE_ID_CLOSE_APPLICATION, nullptr), 1);
        EXPECT_EQ(asked, (std::vector<unsigned>{14}));
        ASSERT_EQ(a->documents().size(), 1u);
        EXPECT_EQ(DEProcessMessage(a->documents().front(), DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
        EXPECT_NE(a->mainWindow(), nullptr);
        quit(application);
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(app::checkCrashFlag());
    return code;
    }, 0);
}

// Saves the example under one name, reads it back and saves it under
// another: both files hold the same bytes.
TEST_F(Program, SavingReadingBackAndSavingAgainGivesTheSameBytes) {
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (std::string(locale) != "C") {
            if (setlocale(LC_ALL, locale) == nullptr) {
                std::printf("locale %s is not installed: skipped\n", locale);
                continue;
            }
            setlocale(LC_ALL, "C");
        }
        setenv("LC_ALL", locale, 1);
        QTemporaryDir dir;
        inChild([&] {
        const QString first = dir.filePath(QStringLiteral("first.ovx")), second = dir.filePath(QStringLiteral("second.ovx"));
        QStringList names{first, second};
        app::setFileDialogRunner([&names](int mode, const QString&) {
            return mode == 2 && !names.isEmpty() ? names.takeFirst() : QString();
        });
        const int code = run({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, [&](sDEObject* application) {
            app::Application* a = app::applicationOf(application);
            ASSERT_EQ(a->documents().size(), 1u);  // the example replaced the untitled document
            EXPECT_EQ(a->saveDocument(a->activeDocument(), true), 1);
            EXPECT_EQ(app::objectLabel(a->activeDocument()), first);
            EXPECT_EQ(a->closeDocument(a->activeDocument()), 0);
            const std::u16string path = first.toStdU16String();
            EXPECT_EQ(DEProcessMessage(application, DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(path.c_str())), 1);
            ASSERT_NE(a->activeDocument(), nullptr);
            EXPECT_EQ(a->saveDocument(a->activeDocument(), true), 1);
            // The recent files list the saved files, newest first, with "/".
            EXPECT_TRUE(app::settingsString(application, QStringLiteral("app_settings/recent_files")).startsWith(second + ";" + first));
            quit(application);
        });
        unsetenv("LC_ALL");
        return code;
        }, 0);
        const QString first = dir.filePath(QStringLiteral("first.ovx")), second = dir.filePath(QStringLiteral("second.ovx"));
        QFile a(first), b(second);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly)) << locale;
        ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << locale;
        const QByteArray bytes = a.readAll();
        EXPECT_EQ(bytes, b.readAll()) << locale;
        EXPECT_TRUE(bytes.contains("<free_point_in_space3>")) << locale;
        EXPECT_FALSE(bytes.contains("toolbar")) << locale;  // the document's tool bar copy is not written
    }
}

TEST_F(Program, NoToTheCrashQuestionEndsWithThreeAndKeepsTheFlag) {
    app::setCrashFlag();
    inChild([this] {
    std::vector<int> kinds;
    app::setMessageBoxRunner([&](const DEMessageBoxDialogInfo& info) {
        kinds.push_back(info.kind);
        return 4u;
    });
    bool ran = false;
    const int code = run({}, [&](sDEObject* application) {
        ran = true;
        quit(application);
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(kinds, (std::vector<int>{6}));
    EXPECT_TRUE(app::checkCrashFlag());
    return code;
    }, 3);
    EXPECT_TRUE(app::checkCrashFlag());
    app::clearCrashFlag();
}

}  // namespace

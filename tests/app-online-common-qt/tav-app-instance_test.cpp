// The online engine instance: one engine shared by the embeddings of a
// module, started from an installation root and stopped by the last release;
// start-up on roots with missing or moved data files; the engine pump and
// the highlighting timer; engine bitmaps as opaque pixmaps.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEBitmaps.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEDialogs.h>

#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <map>

#include "OnlineTesting.h"
#include "application.h"

namespace tav_app_instance_test {

namespace {

using ovxtest::InstallationRoot;
using ovxtest::RecordingConsole;

QString setting(sDEObject* application, const char* key) {
    return app::settingsString(application, QString::fromLatin1(key));
}

QString lookup(const char* key) { return app::lookupString(app::engineApplication(), QString::fromLatin1(key)); }

// Waits, handling events, until the condition holds or a few seconds passed.
bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 400 && !condition(); ++i) ovxtest::pump(10);
    return condition();
}

// Gives the keyboard focus to a line edit in a window of its own.
bool focusOn(QWidget* widget) {
    widget->show();
    widget->activateWindow();
    widget->setFocus();
    return waitFor([widget] { return QApplication::focusWidget() == widget; });
}

using OnlineEngine = ovxtest::OnlineEngineTest;

TEST_F(OnlineEngine, TwoEmbeddingsShareOneEngineThatStopsAfterBothReleased) {
    sDEObject* application = app::engineApplication();
    ASSERT_NE(application, nullptr);
    EXPECT_FALSE(app::engineBitmapPixmap(QStringLiteral("plugin_splash_bitmap")).isNull());

    ASSERT_TRUE(app::acquireEngineInstance());
    EXPECT_EQ(app::engineApplication(), application);
    ASSERT_NE(app::engineInstance(), nullptr);
    EXPECT_EQ(app::engineInstance()->references(), 2);

    app::releaseEngineInstance();
    EXPECT_EQ(app::engineApplication(), application);
    EXPECT_EQ(app::engineInstance()->references(), 1);
    app::releaseEngineInstance();
    acquired = false;
    EXPECT_EQ(app::engineInstance(), nullptr);
    EXPECT_EQ(app::engineApplication(), nullptr);
    EXPECT_TRUE(app::engineBitmapPixmap(QStringLiteral("plugin_splash_bitmap")).isNull());
    // The core stopped too; a release without an engine does nothing.
    EXPECT_EQ(DETerminate(), -1);
    app::releaseEngineInstance();

    // A new acquire starts afresh.
    ASSERT_TRUE(app::acquireEngineInstance());
    acquired = true;
    ASSERT_NE(app::engineApplication(), nullptr);
    EXPECT_EQ(app::engineInstance()->references(), 1);
    EXPECT_FALSE(app::engineBitmapPixmap(QStringLiteral("plugin_splash_bitmap")).isNull());
}

TEST_F(OnlineEngine, TheApplicationKnowsItsFoldersAndHasNoWindowOrUserFile) {
    sDEObject* application = app::engineApplication();
    const QString root = this->root.path();
    EXPECT_EQ(setting(application, "default_app_settings/template_directory"), root + QStringLiteral("/templates"));
    EXPECT_EQ(setting(application, "app_settings/recent_directory"), root + QStringLiteral("/examples"));
    EXPECT_EQ(setting(application, "default_app_settings/language_directory"), root + QStringLiteral("/etc"));
    double margin = -1;
    DESettingsDoubleValueInfo info{u"app_settings/workspace_layout_margin", -1};
    ASSERT_EQ(DEProcessMessage(application, DE_ID_GET_SETTINGS_DOUBLE_VALUE, &info), 1);
    margin = info.value;
    EXPECT_EQ(margin, 0.0);

    // The classes the online edition brings itself.
    EXPECT_EQ(DEIsClassA(DE_ID_DOCUMENT_WINDOW, DE_ID_WINDOW), 1);
    EXPECT_EQ(DEIsClassA(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT), 1);
    EXPECT_EQ(DEIsClassA(DE_ID_APPLICATION_WINDOW, DE_ID_OBJECT), 1);
    EXPECT_EQ(DEProcessClassMessage(DE_ID_APPLICATION_WINDOW, DE_ID_LOAD_APPLICATION_CONSTANTS, application), 0);

    // Message boxes show nothing: there is no main window.
    const std::u16string text = u"question";
    DEMessageBoxDialogInfo box{0, 1, 0, 0, reinterpret_cast<const unsigned short*>(text.c_str())};
    EXPECT_EQ(DEProcessMessage(application, DE_ID_RUN_MESSAGE_BOX_DIALOG, &box), -1);
}

TEST(OnlineEngineFolders, LibrariesComeFromLibWhenItHoldsTheKernelElseFromBin) {
    InstallationRoot root;
    EXPECT_EQ(app::instanceLibraryFolder(root.path()), root.path() + QStringLiteral("/lib"));
    // The build tree keeps only archives in lib: its libraries are in bin.
    EXPECT_EQ(app::instanceLibraryFolder(QStringLiteral(OVX_BUILD_DIR)), QStringLiteral(OVX_BUILD_DIR "/bin"));
    QTemporaryDir empty;
    EXPECT_EQ(app::instanceLibraryFolder(empty.path()), empty.path() + QStringLiteral("/bin"));
}

// Start-up on roots made for each case.
class OnlineStartUp : public ::testing::Test {
protected:
    void SetUp() override {
        ovxtest::qtApplication();
        app::setInstanceConsole(&console.console);
        workingDirectory = QDir::currentPath();
    }
    void TearDown() override {
        app::setInstanceConsole(nullptr);
        EXPECT_EQ(QDir::currentPath(), workingDirectory);
    }
    // Starts on the root; when it started, checks the string tables' language
    // by the decimal separator and releases.
    bool starts(const QString& root, const char* separator = ".") {
        app::setInstanceDirectory(root);
        if (!app::acquireEngineInstance()) return false;
        EXPECT_EQ(lookup("real_decimal_separator_string"), QString::fromLatin1(separator));
        app::releaseEngineInstance();
        return true;
    }
    RecordingConsole console;
    QString workingDirectory;
};

TEST_F(OnlineStartUp, DataFilesInTheRootAreReadWithoutThePrefix) {
    InstallationRoot bare(InstallationRoot::Data::InRoot);
    EXPECT_TRUE(starts(bare.path()));
    InstallationRoot french;
    french.edit(QStringLiteral("settings"), "<language>en_us</language>", "<language>fr_fr</language>");
    EXPECT_TRUE(starts(french.path(), ","));
}

TEST_F(OnlineStartUp, MissingLanguageAndBitmapFilesFallBack) {
    InstallationRoot german;
    german.edit(QStringLiteral("settings"), "<language>en_us</language>", "<language>de_de</language>");
    EXPECT_TRUE(starts(german.path(), "."));

    // The setting names a set whose file is missing: the default set.
    InstallationRoot small;
    small.edit(QStringLiteral("settings"), "<bitmaps_size>48</bitmaps_size>", "<bitmaps_size>32</bitmaps_size>");
    small.removeDataFile(QStringLiteral("bitmaps_32"));
    EXPECT_TRUE(starts(small.path()));
    EXPECT_TRUE(console.messages.empty());
}

// Each failing start-up answers false, leaves the core stopped (nothing of
// it is left to leak) and lets a later start-up on a good root succeed.
TEST_F(OnlineStartUp, FailuresLeaveNothingStartedAndReportTheStep) {
    struct Case {
        const char* name;
        std::function<void(InstallationRoot&)> spoil;
        const char16_t* error;  // null: none
    };
    const Case cases[] = {
        {"no language setting",
         [](InstallationRoot& r) { r.edit(QStringLiteral("settings"), "<language>en_us</language>", ""); },
         u"Loading initialization files."},
        {"no colors", [](InstallationRoot& r) { r.removeDataFile(QStringLiteral("colors")); },
         u"Loading initialization files."},
        {"no views", [](InstallationRoot& r) { r.removeDataFile(QStringLiteral("views")); },
         u"Loading initialization files."},
        {"no string tables",
         [](InstallationRoot& r) {
             r.removeDataFile(QStringLiteral("strings_en_us"));
             r.removeDataFile(QStringLiteral("strings_fr_fr"));
         },
         u"Loading initialization files."},
        {"no kernel", [](InstallationRoot& r) { QFile::remove(r.path() + QStringLiteral("/lib")); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallationRoot root;
        c.spoil(root);
        console.messages.clear();
        EXPECT_FALSE(starts(root.path()));
        EXPECT_EQ(app::engineInstance(), nullptr);
        EXPECT_EQ(app::engineApplication(), nullptr);
        EXPECT_TRUE(app::engineBitmapPixmap(QStringLiteral("plugin_splash_bitmap")).isNull());
        if (c.error != nullptr) EXPECT_TRUE(console.has(DEError, c.error));
        else EXPECT_TRUE(console.messages.empty());
        EXPECT_EQ(DETerminate(), -1);
    }
    QTemporaryDir missing;
    EXPECT_FALSE(starts(missing.path() + QStringLiteral("/nothing")));
    EXPECT_FALSE(starts(QString()));
    EXPECT_EQ(DETerminate(), -1);
    InstallationRoot good;
    EXPECT_TRUE(starts(good.path()));
}

TEST_F(OnlineStartUp, NoPerUserFileIsReadOrWritten) {
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    InstallationRoot root;
    app::setInstanceDirectory(root.path());
    ASSERT_TRUE(app::acquireEngineInstance());
    app::Application* application = app::applicationOf(app::engineApplication());
    ASSERT_NE(application, nullptr);
    EXPECT_FALSE(application->ioSettingsFile(true));
    app::releaseEngineInstance();
    EXPECT_TRUE(QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    if (saved.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(OnlineEngine, BitmapsBecomeOpaquePixmaps) {
    sDEObject* application = app::engineApplication();
    sDEObject* bitmap = DECreateObject(DE_ID_BITMAP, application, nullptr);
    ASSERT_NE(bitmap, nullptr);
    unsigned char pixels[] = {255, 0, 0, 0, 0, 0, 255, 128};
    DEBitmapInfo info{2, 1, 0, 0, pixels};
    ASSERT_GE(DEProcessMessage(bitmap, DE_ID_SET_BITMAP_INFO, &info), 0);
    ASSERT_EQ(DEAssignSpecificID(bitmap, DEGetStringIndex(u"online_test_bitmap", 1)), 1);

    const QImage image = app::engineBitmapPixmap(QStringLiteral("online_test_bitmap")).toImage();
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_FALSE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(1, 0), 0xFF0000FFu);
    EXPECT_TRUE(app::engineBitmapPixmap(QStringLiteral("no_such_bitmap")).isNull());
    EXPECT_TRUE(app::engineBitmapPixmap(QStringLiteral("application_name")).isNull());  // a string
    EXPECT_EQ(app::engineBitmapPixmap(QStringLiteral("plugin_splash_bitmap")).size(), QSize(160, 100));
}

// An object of its own class that records the messages it receives and the
// answers it gives; the application's active document when it is made so.
struct Spy {
    static std::map<int, int>& received() {
        static std::map<int, int> counts;
        return counts;
    }
    static std::map<int, int>& answers() {
        static std::map<int, int> table;
        return table;
    }
    static int proc(sDEObject* object, int message, void* argument) {
        ++received()[message];
        auto it = answers().find(message);
        if (it != answers().end()) return it->second;
        return object_proc(object, message, argument);
    }
    static sDEObject* make(sDEObject* owner) {
        const int id = DEGetStringIndex(u"online_test_spy", 1);
        if (DEIsClassA(id, id) <= 0) {
            EXPECT_EQ(DERegisterClass(id, DE_ID_OBJECT, 0, &Spy::proc), 1);
        }
        received().clear();
        answers().clear();
        sDEObject* spy = DECreateObject(id, owner, nullptr);
        DESetObjectStateBits(spy, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
        return spy;
    }
    static int count(int message) { return received().count(message) != 0 ? received()[message] : 0; }
};

TEST_F(OnlineEngine, ThePumpRunsOnlyWhileAWidgetHasTheFocusAndWakesOnEvents) {
    Orvel3Instance* instance = app::engineInstance();
    QTimer* timer = instance->findChild<QTimer*>(QStringLiteral("refreshTimer"));
    ASSERT_EQ(timer, instance->refreshTimer());
    sDEObject* spy = Spy::make(app::engineApplication());

    // Without a focus widget a queued task waits.
    QLineEdit edit;
    edit.clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    DEScheduleOperate(spy);
    ovxtest::pump(150);
    EXPECT_EQ(DEOperateScheduled(spy), 1);
    EXPECT_EQ(Spy::count(DE_ID_OPERATE), 0);

    // With the focus it runs, and the idle pump stops the timer.
    ASSERT_TRUE(focusOn(&edit));
    ASSERT_TRUE(waitFor([&] { return Spy::count(DE_ID_OPERATE) == 1; }));
    ASSERT_TRUE(waitFor([&] { return !timer->isActive(); }));

    // An event right after a run leaves it stopped; one more than 50 ms
    // after the last run starts it at once.
    instance->updateDynamicEngine();
    QEvent early(QEvent::User);
    QCoreApplication::sendEvent(&edit, &early);
    EXPECT_FALSE(timer->isActive());
    const double last = instance->lastEngineRun();
    while (DEGetTimeInMS() - last <= 55) {
    }
    QEvent late(QEvent::User);
    QCoreApplication::sendEvent(&edit, &late);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 0);
    ASSERT_TRUE(waitFor([&] { return !timer->isActive(); }));
    DEDestroyObject(spy);
}

TEST_F(OnlineEngine, UnderAModalDialogTasksDrainButNoAnimationIsAsked) {
    Orvel3Instance* instance = app::engineInstance();
    sDEObject* application = app::engineApplication();
    sDEObject* spy = Spy::make(application);
    Spy::answers()[DE_ID_GET_FREE_POINTS_HILITE_MODE] = 1;
    DEProcessMessage(application, DE_ID_NOTIFY_DOCUMENT_ACTIVATED, spy);
    QLineEdit edit;
    ASSERT_TRUE(focusOn(&edit));

    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    ASSERT_TRUE(waitFor([] { return QApplication::focusWidget() != nullptr; }));
    Spy::received().clear();
    DEScheduleOperate(spy);
    instance->updateDynamicEngine();
    instance->hiliteFreePointsTimerCallback();
    EXPECT_EQ(Spy::count(DE_ID_OPERATE), 1);
    for (int message : {DE_ID_PERFORM_AUTO_ROTATE, DE_ID_PERFORM_ANIMATION, DE_ID_GET_FREE_POINTS_HILITE_MODE,
                        DE_ID_HILITE_FREE_POINTS})
        EXPECT_EQ(Spy::count(message), 0) << message;
    // Nested work keeps the pump busy.
    EXPECT_TRUE(instance->refreshTimer()->isActive());

    dialog.hide();
    ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    ASSERT_TRUE(focusOn(&edit));
    Spy::received().clear();
    instance->updateDynamicEngine();
    for (int message : {DE_ID_PERFORM_AUTO_ROTATE, DE_ID_PERFORM_ANIMATION, DE_ID_GET_FREE_POINTS_HILITE_MODE})
        EXPECT_EQ(Spy::count(message), 1) << message;
    // Highlighting is on: the pump stays busy and the timer asks for it.
    EXPECT_TRUE(instance->refreshTimer()->isActive());
    instance->hiliteFreePointsTimerCallback();
    EXPECT_EQ(Spy::count(DE_ID_HILITE_FREE_POINTS), 1);
    EXPECT_TRUE(instance->highlightTimer()->isActive());
    EXPECT_EQ(instance->highlightTimer()->interval(), 500);
    DEDestroyObject(spy);
}

}  // namespace

}  // namespace tav_app_instance_test

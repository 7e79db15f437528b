// The application class with the real base, geometry and interface modules
// (no windows): data files, string tables in both languages, recent files,
// and the menu command that makes a new document without a template.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/InterfaceIds.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdlib>

#include "MessageBox.h"
#include "application.h"

namespace {

class ApplicationClass : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_GE(DEInitialize(u"h64", nullptr), 0);
        for (const char16_t* module : {u"base", u"geometry3", u"interface"}) ASSERT_GE(DELoadModule(module, nullptr, nullptr), 0);
        ASSERT_TRUE(app::register_application());
    }
    static void TearDownTestSuite() { DETerminate(); }
    void SetUp() override {
        application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
        const std::u16string dir = QStringLiteral(OVX_BUILD_DIR).toStdU16String();
        ASSERT_EQ(DEProcessMessage(application, DE_ID_SET_APPLICATION_DIR, const_cast<char16_t*>(dir.c_str())), 1);
    }
    void TearDown() override { DEDestroyObject(application); }
    int parse(const char16_t* name) {
        return DEProcessMessage(application, DE_ID_PARSE_APPLICATION_FILE, const_cast<char16_t*>(name));
    }
    sDEObject* application = nullptr;
};

TEST_F(ApplicationClass, DataFilesParseAndAMissingOneAnswersZero) {
    for (const char16_t* name : {u"etc/settings", u"etc/images", u"etc/bitmaps_48", u"etc/bitmaps_32", u"etc/colors",
                                 u"etc/constants", u"etc/nets", u"etc/menus", u"etc/tools", u"etc/styles", u"etc/views"})
        EXPECT_EQ(parse(name), 1) << QString::fromUtf16(name).toStdString();
    EXPECT_EQ(parse(u"etc/no_such_file"), 0);
    EXPECT_EQ(app::settingsString(application, QStringLiteral("app_settings/language")), QStringLiteral("en_us"));
}

TEST_F(ApplicationClass, EveryLookedUpKeyExistsInBothLanguages) {
    // The keys the program looks up, gathered from its sources' string literals.
    const QStringList keys{"application_name", "document_string", "open_document_error_string",
                           "document_read_file_error_string", "save_document_changes_string",
                           "save_document_error_retry_string", "save_document_error_opened_retry_string",
                           "revert_document_from_file_string", "last_session_crash_string"};
    for (const char* code : {"en_us", "fr_fr"}) {
        ASSERT_TRUE(app::loadStringTables(application, QString::fromLatin1(code))) << code;
        for (const QString& key : keys) {
            bool found = false;
            const QString text = app::lookupString(application, key, &found);
            EXPECT_TRUE(found && !text.isEmpty()) << code << " " << key.toStdString();
        }
    }
    EXPECT_FALSE(app::loadStringTables(application, QStringLiteral("xx_yy")));
}

TEST_F(ApplicationClass, RecentFilesKeepTheNewestFirstAndAtMostFourOthers) {
    app::Application* a = app::applicationOf(application);
    ASSERT_NE(a, nullptr);
    for (const char* p : {"/d/P1.ovx", "/d/P2.ovx", "/d/P3.ovx", "/d/P4.ovx"}) a->updateRecentFiles(QString::fromLatin1(p), false);
    a->updateRecentFiles(QStringLiteral("/d/P4.ovx"), false);
    const auto recent = [&] { return app::settingsString(application, QStringLiteral("app_settings/recent_files")); };
    EXPECT_EQ(recent(), QStringLiteral("/d/P4.ovx;/d/P3.ovx;/d/P2.ovx;/d/P1.ovx"));
    a->updateRecentFiles(QStringLiteral("/e/P5.ovx"), false);
    EXPECT_EQ(recent(), QStringLiteral("/e/P5.ovx;/d/P4.ovx;/d/P3.ovx;/d/P2.ovx;/d/P1.ovx"));
    a->updateRecentFiles(QStringLiteral("/d/P3.ovx"), false);
    EXPECT_EQ(recent(), QStringLiteral("/d/P3.ovx;/e/P5.ovx;/d/P4.ovx;/d/P2.ovx;/d/P1.ovx"));
    a->updateRecentFiles(QStringLiteral("/d/P4.ovx"), true);
    EXPECT_EQ(recent(), QStringLiteral("/d/P3.ovx;/e/P5.ovx;/d/P2.ovx;/d/P1.ovx"));
    // The folder keeps "/".
    EXPECT_EQ(app::settingsString(application, QStringLiteral("app_settings/recent_directory")), QStringLiteral("/d"));
}

TEST_F(ApplicationClass, NewDocumentWithoutATemplateAnswersMinusOne) {
    ASSERT_EQ(parse(u"etc/menus"), 1);
    sDEObject* item = DEGetMemberByID(application, DEGetStringIndex(u"file_new_menu", 0));
    ASSERT_NE(item, nullptr);
    DEMenuActivationInfo info{item, 0};
    EXPECT_EQ(DEProcessMessage(application, DE_ID_NOTIFY_MENU_ACTIVATED, &info), -1);
    EXPECT_TRUE(app::applicationOf(application)->documents().empty());
}

TEST_F(ApplicationClass, OnlyOneMainWindowIsAccepted) {
    DEQueryAcceptMemberInfo window{DE_ID_APPLICATION_WINDOW};
    EXPECT_EQ(DEProcessMessage(application, DE_ID_QUERY_ACCEPT_MEMBER, &window), 1);
    DEQueryAcceptMemberInfo document{DE_ID_DOCUMENT};
    EXPECT_EQ(DEProcessMessage(application, DE_ID_QUERY_ACCEPT_MEMBER, &document), 1);
    DEMessageBoxDialogInfo* none = nullptr;
    EXPECT_EQ(DEProcessMessage(application, DE_ID_RUN_MESSAGE_BOX_DIALOG, none), -1);
}

}  // namespace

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
#include <ovxinterface/DETools.h>
#include <ovxbase/DEBitmaps.h>
#include <ovxinterface/InterfaceIds.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdlib>
#include <vector>

#include <ovxinterfaceqt/DEDialogs.h>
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

namespace {

TEST_F(ApplicationClass, EveryToolOfTheDefaultToolBarHasATextAPictureAndHelp) {
    for (const char16_t* name : {u"etc/tools", u"etc/bitmaps_48", u"etc/images"}) ASSERT_EQ(parse(name), 1);
    ASSERT_TRUE(app::loadStringTables(application, QStringLiteral("fr_fr")));
    sDEObject* toolbar = DEGetMemberByID(application, DEGetStringIndex(u"default_document_toolbar", 0));
    ASSERT_NE(toolbar, nullptr);
    int tools = 0;
    for (int i = 0, n = DEGetAttributeSize(toolbar, DE_ID_TOOLSETS); i < n; ++i) {
        sDEObject* toolset = DEGetAttributeElement(toolbar, DE_ID_TOOLSETS, i);
        ASSERT_NE(toolset, nullptr);
        for (int j = 0, m = DEGetAttributeSize(toolset, DE_ID_TOOLS); j < m; ++j) {
            sDEObject* tool = DEGetAttributeElement(toolset, DE_ID_TOOLS, j);
            ASSERT_NE(tool, nullptr);
            DEToolInfo info{};
            ASSERT_GE(DEProcessMessage(tool, DE_ID_GET_TOOL_INFO, &info), 0);
            const QString name = QString::fromUtf16(DEGetString(DEGetID(tool)));
            EXPECT_NE(info.text, nullptr) << name.toStdString();
            DEBitmapInfo bitmap{};
            EXPECT_EQ(DEProcessMessage(info.bitmap, DE_ID_GET_BITMAP_INFO, &bitmap), 1) << name.toStdString();
            EXPECT_EQ(bitmap.width, 48) << name.toStdString();
            bool found = false;
            app::lookupString(application, name + QStringLiteral("_help_string"), &found);
            EXPECT_TRUE(found) << name.toStdString();
            ++tools;
        }
    }
    EXPECT_GE(tools, 4);

    // A document's tool bar is a copy of the default one that is never saved.
    sDEObject* document = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SET_DOCUMENT_TOOLBAR, nullptr), 1);
    std::vector<sDEObject*> bars;
    DEObjectEnumerator e{[](void* user, void* item) { static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item)); },
                         &bars};
    DEGetMembersMatchingClass(document, DE_ID_TOOLBAR, &e);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NE(bars[0], toolbar);
    EXPECT_EQ(DEGetAttributeSize(bars[0], DE_ID_TOOLSETS), DEGetAttributeSize(toolbar, DE_ID_TOOLSETS));
    EXPECT_GT(DEGetObjectStateBits(bars[0], DE_STATE_NO_SERIALIZE), 0);
    // Asking again replaces it.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SET_DOCUMENT_TOOLBAR, nullptr), 1);
    bars.clear();
    DEGetMembersMatchingClass(document, DE_ID_TOOLBAR, &e);
    EXPECT_EQ(bars.size(), 1u);
}

}  // namespace

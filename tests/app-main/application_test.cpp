// The application class with the real base, geometry and interface modules
// (no windows): data files, string tables in both languages, recent files,
// and the menu command that makes a new document without a template.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxbase/DEHelpers.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DEPalettes.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/DETools.h>
#include <ovxbase/DEBitmaps.h>
#include <ovxinterface/InterfaceIds.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <vector>

#include <ovxinterfaceqt/DEDialogs.h>
#include "AppDataFixture.h"
#include "BadFiles.h"
#include "application.h"

namespace application_test {

namespace {

class ApplicationClass : public apptest::AppEngineTest {
protected:
    int parse(const char16_t* name) {
        return DEProcessMessage(application, DE_ID_PARSE_APPLICATION_FILE, const_cast<char16_t*>(name));
    }
};

TEST_F(ApplicationClass, DataFilesParseAndAMissingOneAnswersZero) {
    for (const char16_t* name : {u"etc/settings", u"etc/images", u"etc/bitmaps_48", u"etc/bitmaps_32", u"etc/colors",
                                 u"etc/constants", u"etc/nets", u"etc/menus", u"etc/tools", u"etc/styles", u"etc/views"})
        EXPECT_EQ(parse(name), 1) << QString::fromUtf16(name).toStdString();
    EXPECT_EQ(parse(u"etc/no_such_file"), 0);
    EXPECT_EQ(app::settingsString(application, QStringLiteral("app_settings/language")), QStringLiteral("en_us"));
}

TEST_F(ApplicationClass, TheDataHoldTheDefaultPaletteTheLayersAndTheViewTemplates) {
    for (const char16_t* name : {u"etc/colors", u"etc/constants", u"etc/views"}) ASSERT_EQ(parse(name), 1);
    auto named = [this](const char16_t* name) { return DEGetMemberByID(application, DEGetStringIndex(name, 0)); };
    // A honeycomb of 19 colours, three along each side.
    sDEObject* palette = named(u"default_palette");
    ASSERT_EQ(DEIsA(palette, DE_ID_PALETTE), 1);
    DEPaletteValueInfo value{};
    ASSERT_EQ(DEProcessMessage(palette, DE_ID_GET_PALETTE_VALUE, &value), 0);
    EXPECT_EQ(value.count, 19);
    EXPECT_EQ(value.paletteType, DE_PALETTE_HEXAGONAL);
    EXPECT_EQ(value.paletteHexaBase, 3);
    EXPECT_EQ(value.paletteItemSize, 10);
    EXPECT_EQ(DEIsA(named(u"white"), DE_ID_COLOR), 1);
    int layers[2] = {0, 0};
    EXPECT_EQ(DEProcessMessage(named(u"default_layer"), DE_ID_GET_INT_VALUE, &layers[0]), 1);
    EXPECT_EQ(DEProcessMessage(named(u"hidden_layer"), DE_ID_GET_INT_VALUE, &layers[1]), 1);
    EXPECT_EQ(layers[0], 1);
    EXPECT_EQ(layers[1], 2);
    EXPECT_EQ(DEIsA(named(u"document_insert_default_view"), DE_ID_GVIEW3), 1);
    EXPECT_EQ(DEIsA(named(u"normal_text_view"), DE_ID_TVIEW), 1);
}

// Each view preset of the view selection dialog has its template view
// looking through a lens of its own name, and its three pictures.
TEST_F(ApplicationClass, EveryViewPresetHasItsTemplateItsLensAndItsPictures) {
    for (const char16_t* name : {u"etc/colors", u"etc/constants", u"etc/views", u"etc/images"}) ASSERT_EQ(parse(name), 1);
    auto named = [this](const QString& name) {
        const std::u16string n = name.toStdU16String();
        return DEGetMemberByID(application, DEGetStringIndex(n.c_str(), 0));
    };
    const QString presets =
        QStringLiteral("central_heavy central_medium central_light parallel_orthographic parallel_cavalier_30_05 "
                       "parallel_cavalier_30_10 parallel_cavalier_45_05 parallel_cavalier_45_10 parallel_cavalier_60_05 "
                       "parallel_cavalier_60_10 parallel_military_05 parallel_military_10 parallel_isometric_30 "
                       "parallel_dimetric_05 parallel_dimetric_15 parallel_dimetric_XY05B parallel_trimetric_B parallel_front "
                       "parallel_behind parallel_left parallel_right parallel_top parallel_bottom");
    const int lensClass = DEGetStringIndex(u"lens", 0);
    for (const QString& preset : presets.split(QLatin1Char(' '))) {
        sDEObject* view = named(preset + QStringLiteral("_view"));
        ASSERT_EQ(DEIsA(view, DE_ID_GVIEW3), 1) << preset.toStdString();
        sDEObject* lens = DEGetAttributeElement(view, DE_ID_OPTICS, 0);
        EXPECT_EQ(lens, named(preset + QStringLiteral("_lens"))) << preset.toStdString();
        EXPECT_EQ(DEIsA(lens, lensClass), 1) << preset.toStdString();
        for (const char* size : {"32", "48", ""}) {
            sDEObject* bitmap = named(preset + QStringLiteral("_view_menu") + QLatin1String(size) + QStringLiteral("_bitmap"));
            DEBitmapInfo info{};
            ASSERT_GE(DEProcessMessage(bitmap, DE_ID_GET_BITMAP_INFO, &info), 0) << preset.toStdString() << size;
            EXPECT_EQ(info.width, *size == '3' ? 32 : *size == '4' ? 48 : 64);
        }
    }
}

TEST_F(ApplicationClass, EveryLookedUpKeyExistsInBothLanguages) {
    // The keys the program looks up, gathered from its sources' string literals.
    const QStringList keys{"application_name", "document_string", "open_document_error_string",
                           "document_read_file_error_string", "save_document_changes_string",
                           "save_document_error_retry_string", "save_document_error_opened_retry_string",
                           "revert_document_from_file_string", "last_session_crash_string",
                           "open_document_missing_string", "open_document_unreadable_string",
                           "open_document_empty_string", "open_document_too_large_string",
                           "open_document_not_a_document_string", "open_document_unknown_kind_string",
                           "open_document_unreadable_contents_string", "open_url_error_string",
                           "save_document_refused_string", "save_document_missing_folder_string",
                           "save_document_disk_full_string", "save_document_system_error_string"};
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
    // The default document tool bar is a reference to the 3D geometry bar.
    sDEObject* reference = DEGetMemberByID(application, DEGetStringIndex(u"default_document_toolbar", 0));
    ASSERT_EQ(DEIsA(reference, DE_ID_REF), 1);
    sDEObject* toolbar = DEDereference(reference);
    ASSERT_EQ(toolbar, DEGetMemberByID(application, DEGetStringIndex(u"3d_geometry_toolbar", 0)));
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

namespace {

// A document read from the example, labelled with a file path.
sDEObject* readExample(sDEObject* application, const QString& label) {
    QFile file(QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx"));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray text = file.readAll();
    sDETreeRep* tree = DEParseTreeRepFromString(text.constData(), static_cast<int>(text.size()));
    if (tree == nullptr) return nullptr;
    int problems = 0;
    sDEObject* document = DEParseObjectChecked(tree, application, nullptr, &problems);
    DEDestroyTreeRep(tree);
    const std::u16string l = label.toStdU16String();
    if (document != nullptr) DEProcessMessage(document, DE_ID_SET_OBJECT_LABEL, const_cast<char16_t*>(l.c_str()));
    return document;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ApplicationClass, AFailedSaveKeepsTheOldFileTheLabelAndTheDirtyFlagAndAsksToRetry) {
    ASSERT_TRUE(app::loadStringTables(application, QStringLiteral("en_us")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("figure.ovx"));
    const QByteArray old("<?xml version=\"1.0\"?><document/>\n");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    sDEObject* document = readExample(application, path);
    ASSERT_NE(document, nullptr);
    DEProcessMessage(document, DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
    // The file size limit holds for root as well: the save runs in a child
    // that may write no more than 16 bytes.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit{16, 16};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        std::vector<QString> asked;
        app::setMessageBoxRunner([&](const DEMessageBoxDialogInfo& info) {
            asked.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(info.text)));
            return 8u;  // Cancel
        });
        const int answer = app::applicationOf(application)->saveDocument(document, false);
        int code = 0;
        if (answer != 0) code |= 1;
        if (bytesOf(path) != old) code |= 2;
        if (app::objectLabel(document) != path) code |= 4;
        if (DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr) != 1) code |= 8;
        // The file size limit is a reason the box takes from the system.
        if (asked.size() != 1 || !asked[0].contains(QStringLiteral("could not be saved: the system reports \"")) ||
            !asked[0].contains(path))
            code |= 16;
        if (QDir(dir.path()).entryList(QDir::Files).size() != 1) code |= 32;  // no temporary file left
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 answer, 2 old file, 4 label, 8 dirty flag, 16 question, 32 stray file";
    // Without the limit the same save succeeds and clears the flag.
    EXPECT_EQ(app::applicationOf(application)->saveDocument(document, false), 1);
    EXPECT_NE(bytesOf(path), old);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 0);
}

// A file that does not open says why, in the language of the tables.
TEST_F(ApplicationClass, TheOpenErrorSaysWhy) {
    const apptest::BadFiles files;
    const auto file = [&files](const char* name, const QByteArray& bytes) { return files.write(name, bytes); };
    QDir(files.folder()).mkdir(QStringLiteral("folder.ovx"));
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {files.path("missing.ovx"), ": the file does not exist."},
        {files.path("folder.ovx"), ": the file cannot be read."},
        {file("empty.ovx", ""), ": the file is empty."},
        {files.huge("huge.ovx"), ": the file is too large to be a document."},
        {file("text.ovx", "A lesson about planes.\n"), ": it is not a document (line 1, column 1: "},
        {file("noise.ovx", apptest::BadFiles::noise(3000)), ": it is not a document (line 1, column "},
        {file("bad.ovx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>\n  <page>\xC3\xC3</page>\n</document>\n"),
         ": it is not a document (line 3, column 9: invalid byte 0xC3 in UTF-8 text)."},
        {file("kind.ovx", "<?xml version=\"1.0\"?>\n<application><menu/></application>\n"),
         ": it holds \"application\" and not a document."},
    };
    std::vector<QString> asked;
    app::setMessageBoxRunner([&](const DEMessageBoxDialogInfo& info) {
        asked.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(info.text)));
        return 1u;
    });
    const std::shared_ptr<void> restore(nullptr, [](void*) { app::setMessageBoxRunner({}); });
    for (const char* code : {"en_us", "fr_fr"}) {
        ASSERT_TRUE(app::loadStringTables(application, QString::fromLatin1(code)));
        for (const auto& c : cases) {
            asked.clear();
            const std::u16string path = c.path.toStdU16String();
            EXPECT_EQ(DEProcessMessage(application, DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(path.c_str())), 0);
            ASSERT_EQ(asked.size(), 1u) << c.reason;
            if (QLatin1String(code) == QLatin1String("en_us"))
                EXPECT_TRUE(asked[0].contains(QString::fromUtf8(c.reason))) << asked[0].toStdString();
            else
                EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Le document")) && !asked[0].contains(QStringLiteral("${")))
                    << asked[0].toStdString();
            EXPECT_FALSE(asked[0].contains(QChar(0xFFFD))) << asked[0].toStdString();
        }
    }
    EXPECT_TRUE(app::applicationOf(application)->documents().empty());
}

}  // namespace

namespace {

// A template's preview: the first bitmap element of the file, made without
// owner; files without one, or that are no documents, give none.
TEST_F(ApplicationClass, ADocumentPreviewIsTheFilesFirstBitmap) {
    const apptest::BadFiles files;
    const auto file = [&files](const char* name, const QByteArray& bytes) { return files.write(name, bytes); };
    const QByteArray pixel =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
    const QByteArray two = "<?xml version=\"1.0\"?>\n<document><page/><bitmap><png_data>" + pixel +
                           "</png_data></bitmap><bitmap><png_data>" + pixel + "</png_data></bitmap></document>\n";
    const struct {
        QString path;
        int answer;
        QSize size;
    } cases[] = {
        {QStringLiteral(OVX_BUILD_DIR "/templates/default.ovx"), 1, QSize(96, 136)},
        {file("two.ovx", two), 1, QSize(1, 1)},
        {QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx"), 0, QSize()},
        {files.path("missing.ovx"), 0, QSize()},
        {file("empty.ovx", ""), 0, QSize()},
        {file("text.ovx", "A lesson about planes.\n"), 0, QSize()},
        {file("noise.ovx", apptest::BadFiles::noise(3000)), 0, QSize()},
        {file("cut.ovx", two.left(two.size() / 2)), 0, QSize()},
        {files.huge("huge.ovx"), 0, QSize()},
    };
    for (const auto& c : cases) {
        const std::u16string path = c.path.toStdU16String();
        DELoadDocumentPreviewInfo preview{path.c_str(), nullptr};
        EXPECT_EQ(DEProcessMessage(application, DE_ID_LOAD_DOCUMENT_PREVIEW, &preview), c.answer) << c.path.toStdString();
        if (c.answer != 1) {
            EXPECT_EQ(preview.bitmap, nullptr);
            continue;
        }
        ASSERT_NE(preview.bitmap, nullptr);
        EXPECT_EQ(DEGetOwner(preview.bitmap), nullptr);
        DEBitmapInfo info{};
        ASSERT_EQ(DEProcessMessage(preview.bitmap, DE_ID_GET_BITMAP_INFO, &info), 1) << c.path.toStdString();
        EXPECT_EQ(QSize(info.width, info.height), c.size) << c.path.toStdString();
        DEDestroyObject(preview.bitmap);
    }
    EXPECT_EQ(DEProcessMessage(application, DE_ID_LOAD_DOCUMENT_PREVIEW, nullptr), -1);
    EXPECT_TRUE(app::applicationOf(application)->documents().empty());
}

}  // namespace

namespace {

// A language change reads the string tables and the bitmap set the settings
// name, made of letters, digits and "_" only; anything else, or a set that
// is not there, falls back to English and to 48 pixels. Each reload replaces
// the previous tables and set.
TEST_F(ApplicationClass, ALanguageChangeReloadsTheNamedStringsAndBitmapsOrFallsBack) {
    ASSERT_EQ(parse(u"etc/settings"), 1);
    ASSERT_TRUE(app::loadStringTables(application, QStringLiteral("en_us")));
    ASSERT_EQ(app::loadBitmapSet(application, QStringLiteral("48")), 1);
    const struct {
        const char* language;
        const char* size;
        const char* fileMenu;
        int width;
    } cases[] = {{"fr_fr", "32", "&Fichier", 32},        {"en_us", "48", "&File", 48},
                 {"../etc/strings_fr_fr", "4/../32", "&File", 48}, {"fr_fr", "16", "&Fichier", 48},
                 {"xx_yy", "", "&File", 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.size);
        app::setSettingsString(application, QStringLiteral("app_settings/language"), QString::fromLatin1(c.language));
        app::setSettingsString(application, QStringLiteral("app_settings/bitmaps_size"), QString::fromLatin1(c.size));
        EXPECT_EQ(DEProcessMessage(application, DE_ID_NOTIFY_LANGUAGE_CHANGED, nullptr), 1);
        EXPECT_EQ(app::lookupString(application, QStringLiteral("file_menu_string")), QString::fromUtf8(c.fileMenu));
        std::vector<sDEObject*> arrows;
        DEObjectEnumerator collect{[](void* user, void* item) { static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item)); },
                                   &arrows};
        DEGetMembersMatchingClass(application, DE_ID_BITMAP, &collect);
        int named = 0;
        const int arrowId = DEGetStringIndex(u"arrow_tool_bitmap", 0);
        for (sDEObject* bitmap : arrows) named += DEGetID(bitmap) == arrowId ? 1 : 0;
        EXPECT_EQ(named, 1) << "one set at a time";
        DEBitmapInfo info{};
        ASSERT_GE(DEProcessMessage(DEGetMemberByID(application, arrowId), DE_ID_GET_BITMAP_INFO, &info), 0);
        EXPECT_EQ(info.width, c.width);
    }
}


// Reading the same bitmap set again keeps its bitmaps (the same file gives
// the same pictures); another set replaces them.
TEST_F(ApplicationClass, TheSameBitmapSetIsKeptAndAnotherOneReplacesIt) {
    ASSERT_EQ(app::loadBitmapSet(application, QStringLiteral("48")), 1);
    const int arrowId = DEGetStringIndex(u"arrow_tool_bitmap", 0);
    auto width = [&] {
        DEBitmapInfo info{};
        DEProcessMessage(DEGetMemberByID(application, arrowId), DE_ID_GET_BITMAP_INFO, &info);
        return info.width;
    };
    sDEObject* first = DEGetMemberByID(application, arrowId);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app::loadBitmapSet(application, QStringLiteral("48")), 1);
    EXPECT_EQ(DEGetMemberByID(application, arrowId), first);
    EXPECT_EQ(width(), 48);
    EXPECT_EQ(app::loadBitmapSet(application, QStringLiteral("32")), 1);
    EXPECT_EQ(width(), 32);
    EXPECT_EQ(app::loadBitmapSet(application, QStringLiteral("48")), 1);
    EXPECT_EQ(width(), 48);
    EXPECT_EQ(app::loadBitmapSet(application, QStringLiteral("16")), 0);
    EXPECT_EQ(app::loadBitmapSet(application, QStringLiteral("48")), 1);
    EXPECT_EQ(width(), 48);
}

// A widget that relabels itself on a language change: a longer text, so its
// layout must give it more room, and whether its window could paint then.
class Relabelled : public QLabel {
public:
    using QLabel::QLabel;
    bool windowPaintable = true;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) {
            windowPaintable = window()->updatesEnabled();
            setText(QStringLiteral("a much longer label than before, in the new language"));
        }
        QLabel::changeEvent(event);
    }
};

// The windows on screen are relabelled and laid out by the time the change
// answers, without painting in between; then they paint again. A window whose
// painting someone else held stays held. The string tables missing (the
// change falls back to English) end the same way.
TEST_F(ApplicationClass, ALanguageChangeRelabelsAndLaysOutTheWindowsBeforePaintingThemOnce) {
    if (QCoreApplication::instance() == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "language-test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    ASSERT_EQ(parse(u"etc/settings"), 1);
    ASSERT_TRUE(app::loadStringTables(application, QStringLiteral("en_us")));
    for (const char* language : {"fr_fr", "xx_yy"}) {
        SCOPED_TRACE(language);
        QWidget shown;
        auto* layout = new QHBoxLayout(&shown);
        auto* label = new Relabelled(QStringLiteral("short"));
        layout->addWidget(label);
        layout->addStretch();
        shown.resize(800, 40);
        QWidget frozen;
        shown.show();
        frozen.show();
        frozen.setUpdatesEnabled(false);
        QApplication::processEvents();
        // The language change Qt posts to every window when the translator
        // is replaced.
        QCoreApplication::postEvent(&shown, new QEvent(QEvent::LanguageChange));
        app::setSettingsString(application, QStringLiteral("app_settings/language"), QString::fromLatin1(language));
        EXPECT_EQ(DEProcessMessage(application, DE_ID_NOTIFY_LANGUAGE_CHANGED, nullptr), 1);
        EXPECT_FALSE(label->windowPaintable) << "painted while relabelling";
        EXPECT_GE(label->width(), label->sizeHint().width()) << "not laid out for its new text";
        EXPECT_TRUE(shown.updatesEnabled());
        EXPECT_TRUE(label->updatesEnabled());
        EXPECT_FALSE(frozen.updatesEnabled());
    }
}

}  // namespace

}  // namespace application_test

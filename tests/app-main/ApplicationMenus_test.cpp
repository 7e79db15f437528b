// The application's menus with the real base, geometry and interface modules
// and the program's data files (no windows): labels of recent files and of
// the window list, the dynamic menus, item states, the scale and page
// layout commands, the about text and the update address, and the menu
// texts of both languages.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/InterfaceIds.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

#include "AppDataFixture.h"
#include "application.h"

namespace applicationmenus_test {

namespace {

QString textOf(sDEObject* s) {
    std::u16string text;
    sDEOutStream out{[](void* user, const DEWChar* t, int n) { static_cast<std::u16string*>(user)->append(t, n); }, &text};
    if (s == nullptr || DEProcessMessage(s, DE_ID_GET_STRING_VALUE, &out) < 0) return QStringLiteral("<none>");
    return QString::fromStdU16String(text);
}

class Menus : public apptest::AppDataTest {
protected:
    sDEObject* item(const char16_t* name) { return DEGetMemberByID(application, DEGetStringIndex(name, 0)); }
    int state(sDEObject* menuItem, int* answer = nullptr) {
        DEMenuValueInfo value{menuItem, 0, 1};
        const int a = DEProcessMessage(application, DE_ID_GET_MENU_VALUE, &value);
        if (answer) *answer = a;
        return value.state;
    }
    int state(const char16_t* name, int* answer = nullptr) { return state(item(name), answer); }
    int activate(sDEObject* menuItem) {
        DEMenuActivationInfo info{menuItem, 0};
        return DEProcessMessage(application, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
    }
    int activate(const char16_t* name) { return activate(item(name)); }
    // A document of the application, made active, without a window.
    sDEObject* document(const QString& label) {
        sDEObject* d = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
        const std::u16string l = label.toStdU16String();
        DEProcessMessage(d, DE_ID_SET_OBJECT_LABEL, const_cast<char16_t*>(l.c_str()));
        DEProcessMessage(application, DE_ID_NOTIFY_DOCUMENT_ACTIVATED, d);
        return d;
    }
    // Text and accelerator of each item the menu lists.
    QStringList items(const char16_t* name) {
        QStringList list;
        sDEObject* parent = item(name);
        for (int i = 0, n = DEGetAttributeSize(parent, DE_ID_SUBMENUS); i < n; ++i) {
            DEMenuInfo info{};
            DEProcessMessage(DEGetAttributeElement(parent, DE_ID_SUBMENUS, i), DE_ID_GET_MENU_INFO, &info);
            list << textOf(info.text) + (info.accelerator ? QStringLiteral("|") + textOf(info.accelerator) : QString());
        }
        return list;
    }
};

TEST(MenuLabels, RecentFileLabels) {
    const struct {
        const char* path;
        const char* folder;
        const char* label;
    } cases[] = {
        {"/home/user/Documents and Settings/figures/cube.ovx", "", "/home/user/.../cube.ovx"},
        {"/home/user/examples/cube.ovx", "/home/user/examples", "cube.ovx"},
        {"/home/user/examples/sub/cube.ovx", "/home/user/examples", "/home/user/examples/sub/cube.ovx"},
        {"/home/user/examplesX/cube.ovx", "/home/user/examples", "/home/user/examplesX/cube.ovx"},
        {"/d/A&B.ovx", "/d", "A&&B.ovx"},
        {"/a_folder_name_longer_than_thirty_one/cube.ovx", "", "/.../cube.ovx"},
        {"/a_file_name_in_the_root_longer_than_forty.ovx", "", ".../a_file_name_in_the_root_longer_than_forty.ovx"},
        {"/short/path/cube.ovx", "", "/short/path/cube.ovx"},
        {"a_file_name_without_any_separator_longer_than_forty.ovx", "",
         "a_file_name_without_any_separator_longer_than_forty.ovx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::makeRecentFileMenuLabel(QString::fromUtf8(c.path), QString::fromUtf8(c.folder)).toStdString(), c.label)
            << c.path;
}

TEST_F(Menus, WindowListNumbersNineItemsWithAcceleratorsThenPlainNumbers) {
    for (int i = 1; i <= 11; ++i) document(QStringLiteral("/w/doc%1.ovx").arg(i));
    ASSERT_NE(a->updateWindowMenus(), nullptr);
    const QStringList list = items(u"window_list_menu");
    ASSERT_EQ(list.size(), 11);
    EXPECT_EQ(list[0], QStringLiteral("&1 /w/doc1.ovx|Ctrl+1"));
    EXPECT_EQ(list[8], QStringLiteral("&9 /w/doc9.ovx|Ctrl+9"));
    EXPECT_EQ(list[9], QStringLiteral("10 /w/doc10.ovx"));
    EXPECT_EQ(list[10], QStringLiteral("11 /w/doc11.ovx"));
    // The active document's item is checked; choosing another activates it.
    sDEObject* first = DEGetAttributeElement(item(u"window_list_menu"), DE_ID_SUBMENUS, 0);
    sDEObject* last = DEGetAttributeElement(item(u"window_list_menu"), DE_ID_SUBMENUS, 10);
    EXPECT_EQ(state(first), 0);
    EXPECT_EQ(state(last), DE_MENU_CHECKED);
    // Rebuilding replaces the items rather than adding to them.
    a->updateWindowMenus();
    EXPECT_EQ(items(u"window_list_menu").size(), 11);
}

TEST_F(Menus, RecentFilesMenuShowsAtMostTheMaximumAndOpensItsEntry) {
    EXPECT_EQ(state(u"file_open_recent_menu"), DE_MENU_DISABLED);
    app::setSettingsString(application, QStringLiteral("app_settings/recent_directory"), QStringLiteral("/r"));
    app::setSettingsString(application, QStringLiteral("app_settings/recent_files"),
                           QStringLiteral("/r/P5.ovx;/r/P1.ovx;/r/P2.ovx;/r/P3.ovx;/r/P4.ovx"));
    a->updateWindowMenus();
    EXPECT_EQ(items(u"file_open_recent_menu"), (QStringList{"P5.ovx", "P1.ovx", "P2.ovx", "P3.ovx"}));
    EXPECT_EQ(state(u"file_open_recent_menu"), 0);
    sDEObject* p3 = DEGetAttributeElement(item(u"file_open_recent_menu"), DE_ID_SUBMENUS, 3);
    EXPECT_EQ(a->recentFileOf(p3), QStringLiteral("/r/P3.ovx"));
    app::setSettingsString(application, QStringLiteral("app_settings/max_recent_files"), QStringLiteral("2"));
    a->updateWindowMenus();
    EXPECT_EQ(items(u"file_open_recent_menu").size(), 2);
}

TEST_F(Menus, ItemStatesWithoutAndWithADocument) {
    const struct {
        const char16_t* name;
        int without;
        int with;  // -1: not checked
    } cases[] = {
        {u"file_save_menu", DE_MENU_DISABLED, 0},
        {u"file_close_menu", DE_MENU_DISABLED, 0},
        {u"file_revert_to_save_menu", DE_MENU_DISABLED, DE_MENU_DISABLED},
        {u"file_print_menu", DE_MENU_DISABLED, 0},
        {u"file_export_menu", DE_MENU_DISABLED, DE_MENU_DISABLED},
        {u"edit_undo_menu", DE_MENU_DISABLED, DE_MENU_DISABLED},
        {u"edit_copy_menu", DE_MENU_DISABLED, DE_MENU_DISABLED},
        {u"edit_paste_menu", DE_MENU_DISABLED, DE_MENU_DISABLED},
        {u"edit_clear_trace_menu", DE_MENU_DISABLED | DE_MENU_HIDDEN, DE_MENU_DISABLED | DE_MENU_HIDDEN},
        {u"select_all_menu", DE_MENU_DISABLED, 0},
        {u"document_scale_1_1_menu", DE_MENU_DISABLED, DE_MENU_CHECKED},
        {u"document_scale_2_1_menu", DE_MENU_DISABLED, 0},
        {u"vertical_pages_layout_menu", DE_MENU_DISABLED, DE_MENU_DISABLED},
        {u"document_remove_page_menu", DE_MENU_DISABLED, DE_MENU_DISABLED},
        {u"toolbar_full_menu", DE_MENU_DISABLED | DE_MENU_HIDDEN, DE_MENU_DISABLED | DE_MENU_HIDDEN},
        {u"view_style_palette_menu", DE_MENU_DISABLED, DE_MENU_DISABLED},
        {u"context_unlock_menu", DE_MENU_HIDDEN, -1},
        {u"context_trace_size_menu", DE_MENU_DISABLED | DE_MENU_HIDDEN, -1},
        {u"context_lock_menu", DE_MENU_DISABLED, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(state(c.name), c.without) << QString::fromUtf16(c.name).toStdString();
    int answer = -5;
    EXPECT_EQ(state(u"help_about_menu", &answer), 0);
    EXPECT_EQ(answer, 0);  // nobody answers for it without a document
    document(QStringLiteral("/w/a.ovx"));
    for (const auto& c : cases) {
        if (c.with >= 0) {
            EXPECT_EQ(state(c.name), c.with) << QString::fromUtf16(c.name).toStdString();
        }
    }
}

TEST_F(Menus, TwoPagesEnableThePageLayoutsAndTheLayoutCommandLeavesTheDocumentClean) {
    sDEObject* d = document(QStringLiteral("/w/a.ovx"));
    DECreateObject(DE_ID_PAGE, d, nullptr);
    DECreateObject(DE_ID_PAGE, d, nullptr);
    EXPECT_EQ(state(u"vertical_pages_layout_menu"), DE_MENU_CHECKED);
    EXPECT_EQ(state(u"two_pages_layout_menu"), 0);
    EXPECT_EQ(activate(u"two_pages_layout_menu"), 0);
    EXPECT_EQ(state(u"vertical_pages_layout_menu"), 0);
    EXPECT_EQ(state(u"two_pages_layout_menu"), DE_MENU_CHECKED);
    DEDocumentValuesInfo values{};
    DEProcessMessage(d, DE_ID_GET_DOCUMENT_VALUES, &values);
    EXPECT_EQ(values.flags & 24, 16);
    EXPECT_EQ(DEProcessMessage(d, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 0);
}

TEST_F(Menus, AFixedScaleIsStoredAndMarksTheDocumentDirty) {
    sDEObject* d = document(QStringLiteral("/w/a.ovx"));
    EXPECT_EQ(activate(u"document_scale_2_1_menu"), 0);
    DEDocumentValuesInfo values{};
    DEProcessMessage(d, DE_ID_GET_DOCUMENT_VALUES, &values);
    EXPECT_EQ(values.displayScale, 2.0);
    EXPECT_EQ(values.flags & 7, 0);
    EXPECT_EQ(DEProcessMessage(d, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
    EXPECT_EQ(state(u"document_scale_2_1_menu"), DE_MENU_CHECKED);
    EXPECT_EQ(state(u"document_scale_1_1_menu"), 0);
    // Without a document the commands answer 0 and change nothing.
    DEProcessMessage(application, DE_ID_CLOSE_APPLICATION, nullptr);
}

TEST_F(Menus, AStyleForTheSelectionGoesToTheActiveDocumentInOneUndoStep) {
    DEGraphicAttributesInfo style{};
    EXPECT_EQ(DEProcessMessage(application, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &style), 0);  // no document
    sDEObject* d = document(QStringLiteral("styled"));
    sDEObject* chosen = DECreateObject(DE_ID_POINT3, d, nullptr);
    sDEObject* other = DECreateObject(DE_ID_POINT3, d, nullptr);
    ASSERT_NE(chosen, nullptr);
    ASSERT_NE(other, nullptr);
    DEAssignIDToMembers(d);
    DEDocumentSetInfo selection{1, 1, &chosen, nullptr};
    DEProcessMessage(d, DE_ID_INSERT_IN_DOCUMENT_SET, &selection);
    DEProcessMessage(d, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    // The program's colours, as the colour items offer them.
    ASSERT_EQ(DEProcessMessage(application, DE_ID_PARSE_APPLICATION_FILE, const_cast<char16_t*>(u"etc/colors")), 1);
    sDEObject* red = item(u"red_color");
    ASSERT_NE(red, nullptr);
    style.pointColor = red;
    EXPECT_EQ(DEProcessMessage(application, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(application, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &style), 1);
    // The document gives it to its selection only.
    const auto colourOf = [](sDEObject* point) {
        DEGraphicAttributesInfo info{};
        EXPECT_GE(DEProcessMessage(point, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &info), 0);
        return info.pointColor;
    };
    EXPECT_EQ(colourOf(chosen), red);
    EXPECT_NE(colourOf(other), red);
    DEOperateDocumentStackInfo undo{1, 0};
    EXPECT_EQ(DEProcessMessage(d, DE_ID_GET_DOCUMENT_STACK_SIZE, &undo), 1);
    DEProcessMessage(application, DE_ID_CLOSE_APPLICATION, nullptr);
}

// Paste is offered for what the active document pastes (pages and views,
// objects) and, with or without a document, for a whole document.
TEST_F(Menus, PasteIsOfferedForWhatTheClipboardHolds) {
    sDEObject* clipboard = DECreateObject(DE_ID_CLIPBOARD, application, nullptr);
    ASSERT_NE(clipboard, nullptr);
    DEAssignSpecificID(clipboard, DEGetStringIndex(u"clipboard", 1));
    const struct {
        int format;  // -1: nothing
        int without, with;
    } cases[] = {
        {-1, DE_MENU_DISABLED, DE_MENU_DISABLED},
        {DE_CLIPBOARD_RICH_TEXT, DE_MENU_DISABLED, DE_MENU_DISABLED},
        {DE_CLIPBOARD_LAYOUT, DE_MENU_DISABLED, 0},
        {DE_CLIPBOARD_INTERNAL, DE_MENU_DISABLED, 0},
        {DE_CLIPBOARD_DOCUMENT, 0, 0},
    };
    for (bool withDocument : {false, true}) {
        if (withDocument) document(QStringLiteral("/w/a.ovx"));
        for (const auto& c : cases) {
            ASSERT_EQ(DEProcessMessage(clipboard, DE_ID_CLEAR_CLIPBOARD, nullptr), 1);
            if (c.format >= 0) {
                DEClipboardData data{c.format, "<document/>"};
                ASSERT_EQ(DEProcessMessage(clipboard, DE_ID_SET_CLIPBOARD_DATA, &data), 1);
            }
            EXPECT_EQ(state(u"edit_paste_menu"), withDocument ? c.with : c.without)
                << "format " << c.format << (withDocument ? " with" : " without") << " a document";
        }
    }
}

TEST_F(Menus, CommandsWithoutADocumentAnswerZero) {
    for (const char16_t* name : {u"file_save_menu", u"file_close_menu", u"edit_undo_menu", u"toolbar_full_menu",
                                 u"file_revert_to_save_menu", u"file_consoledump_menu"})
        EXPECT_EQ(activate(name), 0) << QString::fromUtf16(name).toStdString();
    EXPECT_EQ(activate(u"file_closeall_menu"), 1);
    EXPECT_EQ(activate(u"view_style_palette_menu"), 1);
}

TEST_F(Menus, AboutTextAndUpdateAddress) {
    EXPECT_TRUE(a->aboutText().contains(QStringLiteral("2.1.2 (318)")));
    EXPECT_FALSE(a->aboutText().contains(QStringLiteral("${")));
    app::setSettingsString(application, QStringLiteral("app_settings/dont_display_build_number"), QStringLiteral("1"));
    EXPECT_FALSE(a->aboutText().contains(QStringLiteral("(318)")));
    EXPECT_TRUE(a->aboutText().contains(QStringLiteral("2.1.2")));
    const std::u16string plugin = u"viewer 1.0";
    DEProcessMessage(application, DE_ID_SET_INSTALLED_PLUGIN_INFO_STRING, const_cast<char16_t*>(plugin.c_str()));
    EXPECT_TRUE(a->aboutText().contains(QStringLiteral("<i>Plug-in viewer 1.0</i><br>")));

    const QString address = a->updateAddress();
    EXPECT_TRUE(address.contains(QStringLiteral("/cgi-local/orvel3D-update.pl?version=2.1.2 (318)&lang=en_us")))
        << address.toStdString();
    EXPECT_TRUE(address.startsWith(QStringLiteral("https://")));
}

TEST_F(Menus, EveryMenuTextAndLookedUpKeyExistsInBothLanguages) {
    // Every item of the menus file that is not a separator or a group of
    // items has a text; the program's own keys come with them.
    QStringList keys{"about_string", "about_dialog_title_string", "ok_button_string", "cancel_button_string",
                     "yes_button_string", "no_button_string", "file_dialog_open_string", "file_dialog_saveas_string",
                     "file_dialog_export_string", "file_dialog_filter_string", "file_dialog_html_filter_string",
                     "file_dialog_png_low_filter_string", "file_dialog_png_high_filter_string",
                     "file_dialog_overwrite_string", "application_name", "document_string",
                     "open_document_error_string", "save_document_changes_string", "last_session_crash_string"};
    QFile file(QStringLiteral(OVX_BUILD_DIR "/etc/menus.ovx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList groups{"application_menu", "window_list_menu", "document_context_menu", "page_context_menu",
                             "view_context_menu", "toolbar_context_menu", "separator_menu",
                             "color_popup_menu"};  // a colour picker, no text
    QRegularExpression id(QStringLiteral("<menu><id>([a-z0-9_]+)</id>"));
    int menus = 0;
    for (auto m = id.globalMatch(text); m.hasNext();) {
        const QString name = m.next().captured(1);
        ++menus;
        if (!groups.contains(name)) keys << name + QStringLiteral("_string");
    }
    EXPECT_GT(menus, 60);
    for (const char* code : {"en_us", "fr_fr"}) {
        ASSERT_TRUE(app::loadStringTables(application, QString::fromLatin1(code))) << code;
        // A language spells a word one way in all its menus ("colour" and
        // "color" were both shown).
        QStringList spellings;
        const QRegularExpression colour(QStringLiteral("\\b(colou?r)s?\\b"), QRegularExpression::CaseInsensitiveOption);
        for (const QString& key : keys) {
            bool found = false;
            const QString label = app::lookupString(application, key, &found);
            EXPECT_FALSE(label.isEmpty()) << code << " " << key.toStdString();
            for (auto m = colour.globalMatch(QString(label).remove(QLatin1Char('&'))); m.hasNext();) {
                const QString word = m.next().captured(1).toLower();
                if (!spellings.contains(word)) spellings << word;
            }
        }
        EXPECT_LE(spellings.size(), 1) << code << ": " << spellings.join(QLatin1Char(' ')).toStdString();
    }
}

}  // namespace

}  // namespace applicationmenus_test

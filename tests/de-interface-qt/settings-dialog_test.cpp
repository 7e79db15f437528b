// The settings dialog on the real base, geometry and interface modules: the
// language and bitmap-size lists of the language folder, the pages and style
// items built from the menus, what OK stores and when the owner hears of a
// language change, the defaults shown without storing, both style pages on one
// kind, the style mask kept through an edit, the user style created on OK,
// the engine class's runs and the retranslation of the form.
#include "settings-dialog.h"

#include <ovxbase/DEGraphicObject.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <cstring>

#include "DialogSupport.h"
#include "QtShellTesting.h"
#include "style-box.h"

namespace settings_dialog_test {

namespace {

// What the owner was told: the settings keys stored, in order, and the
// language changes.
struct OwnerLog {
    // Keys in the order the owner received them. The key is copied into a string because the
    // message carries just a pointer into the sender's buffer.
    std::vector<std::u16string> stored;
    int languageChanges = 0;
    // One log for the whole process, because the class procedure is a plain function with no way
    // to reach the fixture. It outlives a test, so SetUp and TearDown both reset it.
    static OwnerLog& get() {
        static OwnerLog log;
        return log;
    }
};

// Listens in on the settings class: it notes stored keys and language changes, then hands the
// message on to the procedure of DE_ID_SETTINGS. Values are therefore really stored and can be
// read back, and the log changes nothing about the answers.
int settingsOwnerProc(sDEObject* object, int message, void* argument) {
    if (object != nullptr && message == DE_ID_SET_SETTINGS_STRING_VALUE && argument != nullptr)
        OwnerLog::get().stored.push_back(static_cast<DESettingsStringValueInfo*>(argument)->key);
    if (object != nullptr && message == DE_ID_NOTIFY_LANGUAGE_CHANGED) ++OwnerLog::get().languageChanges;
    return DEGetClassMessageProc(DE_ID_SETTINGS)(object, message, argument);
}

// The menus, strings, colours and default styles the dialog reads.
const char kOwnerData[] =
    "<ovx_objects>"
    "<string><id>settings_main_page_menu_string</id><value>General</value></string>"
    "<string><id>settings_default_style_page_menu_string</id><value>Styles</value></string>"
    "<string><id>settings_hidden_style_page_menu_string</id><value>Hidden parts</value></string>"
    "<string><id>style_point3_menu_string</id><value>Points</value></string>"
    "<string><id>style_line3_menu_string</id><value>Lines</value></string>"
    "<string><id>style_nokind_menu_string</id><value>Nothing</value></string>"
    "<string><id>print_quality_low_menu_string</id><value>Low</value></string>"
    "<string><id>print_quality_high_menu_string</id><value>High</value></string>"
    "<string><id>vertical_pages_layout_menu_string</id><value>Vertical</value></string>"
    "<string><id>two_pages_layout_menu_string</id><value>Two pages</value></string>"
    "<string><id>antialias_off_menu_string</id><value>Off</value></string>"
    "<string><id>antialias_on_menu_string</id><value>On</value></string>"
    "<menu><id>settings_menu</id><submenus>settings_main_page_menu settings_untitled_menu "
    "settings_default_style_page_menu settings_hidden_style_page_menu</submenus></menu>"
    "<menu><id>settings_main_page_menu</id></menu>"
    "<menu><id>settings_untitled_menu</id></menu>"
    "<menu><id>settings_default_style_page_menu</id><submenus>style_point3_menu style_line3_menu "
    "style_nokind_menu</submenus></menu>"
    "<menu><id>settings_hidden_style_page_menu</id><submenus>style_point3_menu style_line3_menu</submenus></menu>"
    "<menu><id>style_point3_menu</id></menu>"
    "<menu><id>style_line3_menu</id></menu>"
    "<menu><id>style_nokind_menu</id></menu>"
    "<menu><id>print_quality_menu</id><submenus>print_quality_low_menu print_quality_high_menu</submenus></menu>"
    "<menu><id>print_quality_low_menu</id></menu>"
    "<menu><id>print_quality_high_menu</id></menu>"
    "<menu><id>pages_layout_menu</id><submenus>vertical_pages_layout_menu two_pages_layout_menu</submenus></menu>"
    "<menu><id>vertical_pages_layout_menu</id></menu>"
    "<menu><id>two_pages_layout_menu</id></menu>"
    "<menu><id>antialias_menu</id><submenus>antialias_off_menu antialias_on_menu</submenus></menu>"
    "<menu><id>antialias_off_menu</id></menu>"
    "<menu><id>antialias_on_menu</id></menu>"
    "<color><id>blue</id><value>#0000FF</value></color>"
    "<color><id>red</id><value>#FF0000</value></color>"
    "<color><id>green</id><value>#00FF00</value></color>"
    "<gstyle><id>default_point3_style</id><point_color>blue</point_color></gstyle>"
    "<gstyle><id>default_point3_hidden_style</id><point_color>green</point_color></gstyle>"
    "<gstyle><id>default_line3_style</id></gstyle>"
    "<gstyle><id>default_line3_hidden_style</id></gstyle>"
    "</ovx_objects>";

// Gives each test a settings owner built from kOwnerData, a temporary folder with language, bitmap
// and template files, default settings that point at that folder, and a main window. The dialog
// itself is made on demand by setUpDialog.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ovxtest::startRealModules(started);
        // A fatal assertion inside the helper leaves just the helper, so SetUp has to look for it
        // and stop before it uses modules that did not start.
        if (HasFatalFailure()) return;
        OwnerLog::get() = OwnerLog();
        const int ownerClass = DEGetStringIndex(u"settings_dialog_test_owner", 1);
        ASSERT_GT(DERegisterClass(ownerClass, DE_ID_APPLICATION, 0, settingsOwnerProc), 0);
        owner = DECreateObject(ownerClass, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        // The tree is needed only while the objects are built from it, so it is destroyed right
        // after parsing.
        sDETreeRep* tree = DEParseTreeRepFromString(kOwnerData, static_cast<int>(std::strlen(kOwnerData)));
        ASSERT_NE(tree, nullptr);
        EXPECT_GT(DEParseObjectElements(tree, owner, nullptr), 0);
        DEDestroyTreeRep(tree);
        ASSERT_TRUE(folder.isValid());
        // The literal is split after \xa7 because a hex escape takes in all hex digits that
        // follow, and the "a" of "ais" is one.
        writeFile("strings_fr_fr.ovx", "<application><string><id>language_string</id><value>Fran\xc3\xa7" "ais</value></string></application>");
        // The language name is the second string here, so a reader that took the first one would
        // show "x" instead of "English".
        writeFile("strings_en_us.ovx", "<application><string><id>other_string</id><value>x</value></string>"
                                       "<string><id>language_string</id><value>English</value></string></application>");
        // Contains "strings_en_us" but does not start with it. The language list must not take it
        // for a second en_us entry.
        writeFile("tool_help_strings_en_us.ovx", "<application/>");
        writeFile("bitmaps_48.ovx", "<application/>");
        writeFile("bitmaps_32.ovx", "<application/>");
        for (const char* name : {"templates/cube.ovx", "templates/prism.ovx"}) writeFile(name, "<document/>");
        // Only default_app_settings keys are set here. Reading an app_settings key that was not
        // stored yet falls back to them, which is why a fresh dialog shows English, Low and 48.
        setString(u"default_app_settings/language_directory", folder.path());
        setString(u"default_app_settings/template_directory", folder.path() + QStringLiteral("/templates"));
        setString(u"default_app_settings/language", QStringLiteral("en_us"));
        setString(u"default_app_settings/default_template", QStringLiteral("prism"));
        setString(u"default_app_settings/print_quality", QStringLiteral("print_quality_low"));
        setString(u"default_app_settings/bitmaps_size", QStringLiteral("48"));
        setString(u"default_app_settings/antialias", QStringLiteral("antialias_off"));
        setString(u"default_app_settings/pages_layout", QStringLiteral("two_pages_layout"));
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, owner, owner);
        ASSERT_NE(mainWindow, nullptr);
        // The setString calls above went through settingsOwnerProc and were logged, so the log is
        // emptied before the test body starts.
        OwnerLog::get().stored.clear();
    }
    // Takes things down in reverse order: the dialog, then the owner, then widgets waiting in
    // deleteLater, and the modules last. No event loop runs here, so the deferred deletes have to
    // be sent by hand while the modules are still up.
    void TearDown() override {
        if (dialogObject != nullptr) DEDestroyObject(dialogObject);
        if (owner != nullptr) DEDestroyObject(owner);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OwnerLog::get() = OwnerLog();
        // Set by startRealModules, so modules that did not start are not stopped.
        if (started) ovxtest::stopRealModules();
    }

    // Creates the parent directories first, so "templates/cube.ovx" also makes the templates
    // folder. The text is written byte for byte, which keeps the UTF-8 of the language names.
    void writeFile(const char* name, const char* text) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void setString(const std::u16string& key, const QString& value) {
        // The message carries raw pointers, so the converted value needs a named variable that
        // lives until the call returns.
        const std::u16string v = value.toStdU16String();
        DESettingsStringValueInfo info{key.c_str(), v.c_str()};
        ASSERT_GE(DEProcessMessage(owner, DE_ID_SET_SETTINGS_STRING_VALUE, &info), 0);
    }
    // Gives a null string when the owner does not answer 1 or leaves the value empty-handed, so a
    // missing key fails a comparison with a real value instead of crashing.
    QString string(const std::u16string& key) {
        DESettingsStringValueInfo info{key.c_str(), nullptr};
        if (DEProcessMessage(owner, DE_ID_GET_SETTINGS_STRING_VALUE, &info) != 1 || info.value == nullptr) return QString();
        return QString::fromUtf16(info.value);
    }
    // Looks a member of the owner up by its id; null means there is none, which the user style
    // test relies on.
    sDEObject* member(const char16_t* name) { return DEGetMemberByID(owner, DEGetStringIndex(name, 0)); }
    // The dialog of a new settings_dialog object, set up.
    deqt::SettingsDialog* setUpDialog() {
        // Overwrites dialogObject, and TearDown destroys just the last one. A test that sets up
        // several dialogs must destroy each before asking for the next.
        dialogObject = DECreateObject(DE_ID_SETTINGS_DIALOG, owner, mainWindow);
        EXPECT_NE(dialogObject, nullptr);
        if (dialogObject == nullptr) return nullptr;
        auto* rep = static_cast<deqt::DialogRep<deqt::SettingsDialog>*>(DEGetRep(dialogObject, DE_ID_SETTINGS_DIALOG));
        // The pages are set up directly here, without running the dialog modally, so a test can
        // work on the form without a nested event loop. The returned dialog belongs to the engine
        // object and ends with it.
        EXPECT_TRUE(rep->dialog->setUpPages());
        return rep->dialog;
    }
    // Finds a style item by its name without the "default_" prefix, such as "point3_style"; null
    // if the dialog has no such item.
    static const deqt::AttributesItem* style(deqt::SettingsDialog* d, const char* name) {
        for (const deqt::AttributesItem& item : d->styles())
            if (item.styleName == QLatin1String(name)) return &item;
        return nullptr;
    }
    // Selects by the shown text, not by the stored key. A missing text ends just this helper, with
    // the text in the failure message. setCurrentIndex does not emit activated, so this is a
    // change of the combo's state and not a simulated user choice.
    static void choose(QComboBox* combo, const char* text) {
        const int index = combo->findText(QString::fromUtf8(text));
        ASSERT_GE(index, 0) << text;
        combo->setCurrentIndex(index);
    }
    // Asks a fresh object of the class for its attribute mask, so the expected masks follow the
    // class instead of being written out. The sample has no owner and must be destroyed here. The
    // record starts zeroed, so an unanswered message shows up as mask 0.
    static unsigned classMask(int classId) {
        sDEObject* sample = DECreateObject(classId, nullptr, nullptr);
        DEGraphicAttributesInfo info{};
        DEProcessMessage(sample, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &info);
        DEDestroyObject(sample);
        return info.mask;
    }

    bool started = false;
    sDEObject* owner = nullptr;
    sDEObject* mainWindow = nullptr;
    sDEObject* dialogObject = nullptr;
    // Removes its files when the fixture is destroyed, which is after TearDown has ended the
    // objects that read them.
    QTemporaryDir folder;
};

// Adds three odd files to those of SetUp: one whose content cannot be parsed and two whose names
// do not make a valid key.
TEST_F(SettingsDialogTest, TheLanguageFolderGivesLanguagesAndBitmapSizes) {
    writeFile("strings_xx.ovx", "not a strings file");
    writeFile("strings_a b.ovx", "<application/>");
    writeFile("bitmaps_4.8.ovx", "<application/>");
    const QList<deqt::ChoiceItem> languages = deqt::languageChoiceItems(owner);
    // en_us, fr_fr and xx. "a b" is dropped for the space in its key, and the tool help file for
    // its prefix. A file that cannot be parsed still counts, but with an empty text.
    ASSERT_EQ(languages.size(), 3);
    const struct {
        const char* key;
        const char* text;
    } expected[] = {{"en_us", "English"}, {"fr_fr", "Fran\xc3\xa7" "ais"}, {"xx", ""}};
    // The list is ordered by key, not by the order of writing: fr_fr was written before en_us but
    // comes second.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(languages[i].key, QString::fromLatin1(expected[i].key));
        EXPECT_EQ(languages[i].text, QString::fromUtf8(expected[i].text));
    }
    const QList<deqt::ChoiceItem> sizes = deqt::bitmapSizeChoiceItems(owner);
    // 32 and 48, smallest first although 48 was written first; "4.8" is not a whole number and is
    // left out.
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes[0].key, QStringLiteral("32"));
    EXPECT_EQ(sizes[1].text, QStringLiteral("48"));

    // An empty folder setting gives an empty list, not a listing of the current directory. This
    // comes last for the lists because it changes the owner for the rest of the test. A null owner
    // is allowed too.
    setString(u"default_app_settings/language_directory", QString());
    EXPECT_TRUE(deqt::languageChoiceItems(owner).isEmpty());
    EXPECT_TRUE(deqt::bitmapSizeChoiceItems(nullptr).isEmpty());

    // Each underscore is dropped and the letter after it becomes upper case. In "_a__b_" the
    // leading one gives "A", the double one counts once and gives "B", and the trailing one has no
    // letter to raise, so the result is "AB". Without underscores the name stays as it is.
    const struct {
        const char* menu;
        const char* page;
    } pages[] = {{"settings_main_page_menu", "settingsMainPageMenu"}, {"settings", "settings"}, {"_a__b_", "AB"}, {"", ""}};
    for (const auto& p : pages)
        EXPECT_EQ(deqt::pageNameFromMenu(QString::fromLatin1(p.menu)), QString::fromLatin1(p.page)) << p.menu;
}

TEST_F(SettingsDialogTest, ASelectedIconFadesByEightyAlpha) {
    QImage picture(4, 1, QImage::Format_ARGB32);
    // Chosen around the step of 80: 255 gives 175, 81 gives 1, 80 gives exactly 0, and 0 has to
    // stay 0 instead of wrapping round to 176.
    const int alphas[] = {255, 81, 80, 0};
    for (int x = 0; x < 4; ++x) picture.setPixel(x, 0, qRgba(10, 20, 30, alphas[x]));
    const QImage faded = deqt::fadedImage(picture);
    const int fadedAlphas[] = {175, 1, 0, 0};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(qAlpha(faded.pixel(x, 0)), fadedAlphas[x]) << x;
        // The colour is checked just where something is left to see. At alpha 1 the red must still
        // be 10, which rules out a premultiplied result, since that could not hold a value above
        // the alpha.
        if (fadedAlphas[x] > 0) {
            EXPECT_EQ(qRed(faded.pixel(x, 0)), 10) << x;
        }
    }
}

TEST_F(SettingsDialogTest, PagesAndStyleItemsComeFromTheMenus) {
    deqt::SettingsDialog* d = setUpDialog();
    ASSERT_NE(d, nullptr);
    // The element without text is left out; each page is the widget of its
    // element's camel-cased name.
    ASSERT_EQ(d->pages().size(), 3);
    const char* const texts[] = {"General", "Styles", "Hidden parts"};
    QWidget* const widgets[] = {d->settingsMainPageMenu, d->settingsDefaultStylePageMenu, d->settingsHiddenStylePageMenu};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d->pages()[i].icon->text(), QString::fromLatin1(texts[i]));
        EXPECT_EQ(d->pages()[i].page, widgets[i]);
    }
    EXPECT_EQ(d->stackPages->currentWidget(), d->settingsMainPageMenu);
    // Making an icon current is what turns the page; the stack follows the list.
    d->iconSettings->setCurrentItem(d->pages()[2].icon);
    EXPECT_EQ(d->stackPages->currentWidget(), d->settingsHiddenStylePageMenu);

    // Unknown kinds are left out; the masks of the two pages.
    EXPECT_EQ(d->mIconStyle->count(), 2);
    EXPECT_EQ(d->mIconHiddenStyle->count(), 2);
    const unsigned point = classMask(DE_ID_POINT3);
    // A zero mask would make the expected values below meaningless, so the test stops here if the
    // class gave no attributes.
    ASSERT_NE(point, 0u);
    const struct {
        const char* name;
        unsigned mask;
        QListWidget* view;
    } items[] = {{"point3_style", point | 0xf000u, d->mIconStyle},
                 {"point3_hidden_style", point & ~0xa380u, d->mIconHiddenStyle},
                 {"line3_style", classMask(DE_ID_LINE3) | 0xf000u, d->mIconStyle}};
    for (const auto& i : items) {
        const deqt::AttributesItem* item = style(d, i.name);
        ASSERT_NE(item, nullptr) << i.name;
        EXPECT_EQ(item->info.mask, i.mask) << i.name;
        EXPECT_EQ(item->icon->listWidget(), i.view) << i.name;
    }
    // Setting up the pages already selects the first row on both, without any click.
    EXPECT_EQ(d->mIconStyle->currentItem()->text(), QStringLiteral("Points"));
    EXPECT_EQ(d->mIconHiddenStyle->currentItem()->text(), QStringLiteral("Points"));
    // The defaults are loaded, each into the box of its page.
    EXPECT_EQ(style(d, "point3_style")->info.pointColor, member(u"blue"));
    EXPECT_EQ(d->mStyleBox->values().pointColor, member(u"blue"));
    EXPECT_EQ(d->mHiddenStyleBox->values().pointColor, member(u"green"));

    // One kind on both pages.
    d->mIconHiddenStyle->setCurrentRow(1);
    EXPECT_EQ(d->mIconStyle->currentItem()->text(), QStringLiteral("Lines"));
    // The link also works in the other direction: choosing row 0 here brings the hidden page back
    // to Points, and its box shows the green of the hidden style again, not the blue of the
    // visible one.
    d->mIconStyle->setCurrentRow(0);
    EXPECT_EQ(d->mIconHiddenStyle->currentItem()->text(), QStringLiteral("Points"));
    EXPECT_EQ(d->mHiddenStyleBox->values().pointColor, member(u"green"));

    // The page-layout row never shows.
    d->show();
    EXPECT_FALSE(d->comboPagesLayout->isVisible());
    EXPECT_FALSE(d->textPagesLayout->isVisible());
    d->hide();
}

// Changes one combo per round and applies. The stored settings stay from round to round, so each
// new dialog starts from the last result and just the named combo differs from what is stored.
TEST_F(SettingsDialogTest, OkStoresSixKeysAndOnlyLanguageSizeOrAntialiasTellTheOwner) {
    const struct {
        const char* combo;
        const char* text;
        // Expected number of notifications in that round. The last row changes nothing, and shows
        // that an unchanged dialog still stores all six keys but stays silent.
        int languageChanges;
    } cases[] = {{"comboPrintQuality", "High", 0},  {"comboBitmapSize", "32", 1}, {"comboAntialias", "On", 1},
                 {"comboLanguage", "Fran\xc3\xa7" "ais", 1}, {"comboTemplate", "cube", 0}, {nullptr, nullptr, 0}};
    for (const auto& c : cases) {
        deqt::SettingsDialog* d = setUpDialog();
        ASSERT_NE(d, nullptr);
        // Reset after the set-up, so the log holds what apply does and nothing from building the
        // dialog.
        OwnerLog::get() = OwnerLog();
        if (c.combo != nullptr) choose(d->findChild<QComboBox*>(QString::fromLatin1(c.combo)), c.text);
        d->apply();
        // The order is part of the check, because the vectors are compared element by element.
        const std::vector<std::u16string> keys{u"app_settings/default_template", u"app_settings/language",
                                               u"app_settings/print_quality",    u"app_settings/pages_layout",
                                               u"app_settings/bitmaps_size",     u"app_settings/antialias"};
        EXPECT_EQ(OwnerLog::get().stored, keys) << (c.combo ? c.combo : "nothing changed");
        EXPECT_EQ(OwnerLog::get().languageChanges, c.languageChanges) << (c.combo ? c.combo : "nothing changed");
        // Destroyed here because the next round overwrites the pointer, and cleared so that
        // TearDown does not destroy the last one a second time.
        DEDestroyObject(dialogObject);
        dialogObject = nullptr;
    }
    // Every choice holds its key; the hidden page layout kept its value.
    EXPECT_EQ(string(u"app_settings/print_quality"), QStringLiteral("print_quality_high"));
    EXPECT_EQ(string(u"app_settings/bitmaps_size"), QStringLiteral("32"));
    EXPECT_EQ(string(u"app_settings/antialias"), QStringLiteral("antialias_on"));
    EXPECT_EQ(string(u"app_settings/language"), QStringLiteral("fr_fr"));
    EXPECT_EQ(string(u"app_settings/default_template"), QStringLiteral("cube"));
    EXPECT_EQ(string(u"app_settings/pages_layout"), QStringLiteral("two_pages_layout"));
}

TEST_F(SettingsDialogTest, AnEmptyChoiceListStoresNothing) {
    // Neither folder exists, so the template, language and bitmap size combos find no files to
    // list.
    setString(u"default_app_settings/template_directory", folder.path() + QStringLiteral("/none"));
    setString(u"default_app_settings/language_directory", folder.path() + QStringLiteral("/none"));
    deqt::SettingsDialog* d = setUpDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->comboTemplate->currentIndex(), -1);
    OwnerLog::get() = OwnerLog();
    d->apply();
    // A combo at index -1 has no key to store, so its setting is skipped instead of being
    // overwritten with an empty value. The three that remain get their choices from menus, not
    // from folders.
    const std::vector<std::u16string> keys{u"app_settings/print_quality", u"app_settings/pages_layout",
                                           u"app_settings/antialias"};
    EXPECT_EQ(OwnerLog::get().stored, keys);
}

TEST_F(SettingsDialogTest, DefaultShowsTheDefaultsAndOnlyOkStoresThem) {
    // User values that differ from the defaults, so that each later check can tell the two apart.
    // The template gets none and stays at the default "prism" throughout.
    setString(u"app_settings/language", QStringLiteral("fr_fr"));
    setString(u"app_settings/print_quality", QStringLiteral("print_quality_high"));
    // A style with the id point3_style takes precedence over default_point3_style, so the dialog
    // opens with red instead of blue.
    sDEObject* userStyle = DECreateObject(DE_ID_GSTYLE, owner, nullptr);
    ASSERT_NE(userStyle, nullptr);
    ASSERT_EQ(DEAssignSpecificID(userStyle, DEGetStringIndex(u"point3_style", 1)), 1);
    DEGraphicAttributesInfo red{};
    // The mask limits the message to the point colour; the other fields of the zeroed record are
    // not meant to be set.
    red.mask = DE_GA_POINT_COLOR;
    red.pointColor = member(u"red");
    DEProcessMessage(userStyle, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &red);

    deqt::SettingsDialog* d = setUpDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->comboLanguage->currentText(), QString::fromUtf8("Fran\xc3\xa7" "ais"));
    EXPECT_EQ(d->comboPrintQuality->currentText(), QStringLiteral("High"));
    EXPECT_EQ(d->mStyleBox->values().pointColor, member(u"red"));
    OwnerLog::get() = OwnerLog();
    // Loads the defaults into the combos, the style items and the visible style box at once, but
    // leaves the owner alone until apply.
    d->buttonDefault->click();
    EXPECT_EQ(d->comboLanguage->currentText(), QStringLiteral("English"));
    EXPECT_EQ(d->comboPrintQuality->currentText(), QStringLiteral("Low"));
    EXPECT_EQ(d->comboTemplate->currentText(), QStringLiteral("prism"));
    EXPECT_EQ(style(d, "point3_style")->info.pointColor, member(u"blue"));
    EXPECT_EQ(d->mStyleBox->values().pointColor, member(u"blue"));
    EXPECT_TRUE(OwnerLog::get().stored.empty()) << "the default button stores nothing";
    EXPECT_EQ(string(u"app_settings/language"), QStringLiteral("fr_fr"));
    d->apply();
    EXPECT_EQ(string(u"app_settings/language"), QStringLiteral("en_us"));
    // The language goes from the stored fr_fr back to en_us, so the owner is told, and just once.
    EXPECT_EQ(OwnerLog::get().languageChanges, 1);
    DEGraphicAttributesInfo stored{};
    // Read through the pointer from before the dialog: apply updates the existing user style in
    // place.
    DEProcessMessage(userStyle, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &stored);
    EXPECT_EQ(stored.pointColor, member(u"blue"));
}

TEST_F(SettingsDialogTest, AnEditKeepsTheMaskAndOkCreatesTheUserStyle) {
    // The starting point matters: with a user style already there, the test could not show that OK
    // creates one.
    ASSERT_EQ(member(u"point3_style"), nullptr);
    deqt::SettingsDialog* d = setUpDialog();
    ASSERT_NE(d, nullptr);
    const unsigned mask = style(d, "point3_style")->info.mask;
    DEGraphicAttributesInfo edited{};
    // All bits are set on purpose. The item must take the values from the box but keep its own
    // mask, or the style would claim attributes its kind does not have.
    edited.mask = 0xffffffffu;
    edited.pointColor = member(u"red");
    edited.surfaceColor1 = member(u"green");
    // Emitted from outside in place of a user's edit, with the record the box would send.
    emit d->mStyleBox->valuesChanged(&edited);
    EXPECT_EQ(style(d, "point3_style")->info.mask, mask);
    EXPECT_EQ(style(d, "point3_style")->info.pointColor, member(u"red"));
    EXPECT_EQ(style(d, "point3_hidden_style")->info.pointColor, member(u"green")) << "the other page is untouched";
    d->apply();
    sDEObject* created = member(u"point3_style");
    ASSERT_NE(created, nullptr);
    EXPECT_GT(DEIsA(created, DE_ID_GSTYLE), 0);
    EXPECT_EQ(DEGetOwner(created), owner);
    DEGraphicAttributesInfo info{};
    DEProcessMessage(created, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &info);
    EXPECT_EQ(info.pointColor, member(u"red"));
    DEGraphicAttributesInfo defaults{};
    // The edit went into the new user style, so the default style it was copied from must still be
    // blue.
    DEProcessMessage(member(u"default_point3_style"), DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &defaults);
    EXPECT_EQ(defaults.pointColor, member(u"blue"));
    // The hidden style was not edited, yet apply creates a user style for it as well.
    EXPECT_NE(member(u"point3_hidden_style"), nullptr);
}

TEST_F(SettingsDialogTest, TheEngineClassRunsOkAndCancel) {
    // Cancel has to come first: once OK has stored 32, the check for the untouched value 48 could
    // no longer succeed.
    for (bool ok : {false, true}) {
        sDEObject* dialog = DECreateObject(DE_ID_SETTINGS_DIALOG, owner, mainWindow);
        ASSERT_NE(dialog, nullptr);
        OwnerLog::get() = OwnerLog();
        bool shown = false;
        // Running the dialog blocks in its own event loop. The timer is queued beforehand and
        // fires inside that loop, where it finds the dialog as the active modal widget and presses
        // a button to end it.
        QTimer::singleShot(0, [&shown, ok] {
            auto* d = qobject_cast<deqt::SettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            shown = true;
            choose(d->comboBitmapSize, "32");
            (ok ? d->buttonOk : d->buttonCancel)->click();
        });
        // The answer is 1 for both buttons: it says that the dialog ran, not which button closed
        // it.
        EXPECT_EQ(DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, nullptr), 1);
        DEDestroyObject(dialog);
        // Proves that the callback found the dialog; otherwise the Cancel round could pass with
        // nothing having happened.
        EXPECT_TRUE(shown);
        EXPECT_EQ(OwnerLog::get().stored.size(), ok ? 6u : 0u) << ok;
        EXPECT_EQ(OwnerLog::get().languageChanges, ok ? 1 : 0) << ok;
        EXPECT_EQ(string(u"app_settings/bitmaps_size"), QString::fromLatin1(ok ? "32" : "48")) << ok;
    }
    // No owner: nothing shows; no parent window: no dialog to run.
    for (auto [settings, parent] : {std::pair{static_cast<sDEObject*>(nullptr), mainWindow}, std::pair{owner, static_cast<sDEObject*>(nullptr)}}) {
        sDEObject* dialog = DECreateObject(DE_ID_SETTINGS_DIALOG, settings, parent);
        // Creation itself may refuse such a pair. If an object is made all the same, running it
        // must answer -1.
        if (dialog == nullptr) continue;
        EXPECT_EQ(DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, nullptr), -1);
        DEDestroyObject(dialog);
    }
}

// Answers every key of the form's context with a marked text.
class MarkingTranslator : public QTranslator {
public:
    // A translator with no loaded file counts as empty, and Qt sends no language change when an
    // empty one is installed.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* key, const char*, int) const override {
        // The null string for other contexts means "not found", so Qt goes on to its other
        // translators or the source text.
        return QLatin1String(context) == QLatin1String("SettingsDialogUI") ? QStringLiteral("*") + QLatin1String(key) : QString();
    }
};

TEST_F(SettingsDialogTest, TheFormRetranslatesOnALanguageChange) {
    deqt::SettingsDialog* d = setUpDialog();
    ASSERT_NE(d, nullptr);
    // Without a translator Qt shows the source text, which for this form is the key itself.
    EXPECT_EQ(d->buttonDefault->text(), QStringLiteral("default_button_string"));
    MarkingTranslator translator;
    QApplication::installTranslator(&translator);
    // Installing the translator posts the change to the top-level windows. No event loop runs
    // here, so it has to be delivered by hand before the texts are read.
    QApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(d->buttonDefault->text(), QStringLiteral("*default_button_string"));
    EXPECT_EQ(d->textLanguage->text(), QStringLiteral("*settings_language_string"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("*settings_dialog_title_string"));
    // Must happen before the local translator is destroyed. Removing it is a language change too,
    // so the form goes back to the bare keys.
    QApplication::removeTranslator(&translator);
    QApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(d->buttonOk->text(), QStringLiteral("ok_button_string"));
}

}  // namespace

}  // namespace settings_dialog_test

// The shipped user manual: a page for every tool set of the full tool bar
// with a section per tool, every link and picture of its pages and of the
// tools' help resolves, every tool's help, in each language, ends with a link
// to its section, which the help browser shows (French reads the English
// pages); every menu path the pages name is an item of the English menus,
// each item the program hides by its state is told in the words of its state
// rule, and the palettes and dialogs have their sections with their pictures.
// The French tables write their capitals with their accents.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>

#include "QtShellTesting.h"
#include "help-window.h"

namespace user_manual_test {

namespace {

const QString kEtc = QStringLiteral(OVX_SOURCE_DIR "/etc");

QString manualFolder() { return kEtc + QStringLiteral("/docs/manual/en_us"); }

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The text of each element <child> under the elements <parent> of a data
// file, by the element's <id>.
QMap<QString, QString> valuesOf(const QString& file, const QString& parent, const QString& child) {
    QMap<QString, QString> values;
    QXmlStreamReader xml(readText(kEtc + QLatin1Char('/') + file));
    QString id;
    QString value;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == parent) {
            id.clear();
            value.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("id")) {
            id = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == child) {
            value = xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == parent && !id.isEmpty()) {
            values.insert(id, value);
        }
    }
    EXPECT_FALSE(xml.hasError()) << file.toStdString() << ": " << xml.errorString().toStdString();
    return values;
}

// The tool sets of the full tool bar, in order, with their tools.
QList<QPair<QString, QStringList>> fullToolBar() {
    const QMap<QString, QString> bars = valuesOf(QStringLiteral("tools.ovx"), QStringLiteral("toolbar"), QStringLiteral("toolsets"));
    const QMap<QString, QString> sets = valuesOf(QStringLiteral("tools.ovx"), QStringLiteral("toolset"), QStringLiteral("tools"));
    QList<QPair<QString, QStringList>> toolBar;
    for (const QString& set : bars.value(QStringLiteral("3d_geometry_toolbar")).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        toolBar.append({set, sets.value(set).split(QLatin1Char(' '), Qt::SkipEmptyParts)});
    return toolBar;
}

// A tool set's page: "lines_toolset" has "lines.html".
QString pageOfSet(QString set) { return set.remove(QRegularExpression(QStringLiteral("_toolset$"))) + QStringLiteral(".html"); }

QStringList attributeValues(const QString& html, const char* attribute) {
    QStringList values;
    const QRegularExpression pattern(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(QLatin1String(attribute)));
    for (auto it = pattern.globalMatch(html); it.hasNext();) values.append(it.next().captured(1));
    return values;
}

QStringList manualPages() { return QDir(manualFolder()).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name); }

// Every bitmap that a picture of the manual may name, in both sizes.
QSet<QString> bitmapNames() {
    QSet<QString> names;
    const QStringList files{QStringLiteral("bitmaps_32.ovx"), QStringLiteral("bitmaps_48.ovx")};
    QMap<QString, QString> common = valuesOf(files[0], QStringLiteral("bitmap"), QStringLiteral("png_data"));
    const QMap<QString, QString> other = valuesOf(files[1], QStringLiteral("bitmap"), QStringLiteral("png_data"));
    for (auto it = common.cbegin(); it != common.cend(); ++it)
        if (other.contains(it.key())) names.insert(it.key());
    return names;
}

TEST(UserManualPages, EveryToolSetOfTheFullToolBarHasAPageShowingEachOfItsTools) {
    const auto toolBar = fullToolBar();
    ASSERT_GE(toolBar.size(), 17);
    const QStringList contents = attributeValues(readText(manualFolder() + QStringLiteral("/index.html")), "href");
    EXPECT_TRUE(contents.contains(QStringLiteral("first-figure.html")));
    for (const auto& [set, tools] : toolBar) {
        const QString page = pageOfSet(set);
        const QString html = readText(manualFolder() + QLatin1Char('/') + page);
        ASSERT_FALSE(html.isEmpty()) << "no page for " << set.toStdString();
        EXPECT_TRUE(contents.contains(page)) << "the contents miss " << page.toStdString();
        const QStringList pictures = attributeValues(html, "src");
        const QStringList anchors = attributeValues(html, "name");
        for (const QString& tool : tools) {
            EXPECT_TRUE(pictures.contains(tool + QStringLiteral("_bitmap"))) << page.toStdString() << " misses " << tool.toStdString();
            EXPECT_TRUE(anchors.contains(tool)) << page.toStdString() << " has no section " << tool.toStdString();
        }
        // The group's figure, made by the program.
        EXPECT_TRUE(pictures.contains(QStringLiteral("figure-") + pageOfSet(set).chopped(5) + QStringLiteral(".png")))
            << page.toStdString() << " shows no figure";
    }
    // Every page is reachable from the contents (the printed manual follows them).
    for (const QString& page : manualPages())
        if (page != QLatin1String("index.html")) {
            EXPECT_TRUE(contents.contains(page)) << page.toStdString();
        }
}

TEST(UserManualPages, EveryLinkAndPictureOfThePagesResolves) {
    const QString folder = manualFolder();
    const QSet<QString> bitmaps = bitmapNames();
    const QStringList pages = manualPages();
    ASSERT_GE(pages.size(), 19);
    for (const QString& page : pages) {
        const QString html = readText(folder + QLatin1Char('/') + page);
        for (const QString& link : attributeValues(html, "href"))
            EXPECT_FALSE(deqt::manualPageOfLink(folder, folder, link).isEmpty()) << page.toStdString() << ": " << link.toStdString();
        for (const QString& picture : attributeValues(html, "src"))
            EXPECT_TRUE(bitmaps.contains(picture) || QFile::exists(folder + QLatin1Char('/') + picture))
                << page.toStdString() << ": " << picture.toStdString();
    }
}

// In both languages each tool of the full tool bar has help ending with a
// link to its section of its group's page, and every link of a help string
// lands on a page and a section that exist.
TEST(UserManualPages, EveryToolHelpEndsWithALinkToItsGroupsPage) {
    const QRegularExpression lastLink(QStringLiteral("<a href=\"([^\"]*)\">[^<]+</a>$"));
    const QString folder = manualFolder();
    for (const char* language : {"en_us", "fr_fr"}) {
        const QMap<QString, QString> help = valuesOf(QStringLiteral("tool_help_strings_%1.ovx").arg(QLatin1String(language)),
                                                     QStringLiteral("string"), QStringLiteral("value"));
        for (const auto& [set, tools] : fullToolBar())
            for (const QString& tool : tools) {
                const QString text = help.value(tool + QStringLiteral("_help_string"));
                const QRegularExpressionMatch link = lastLink.match(text);
                EXPECT_TRUE(link.hasMatch() && link.captured(1) == pageOfSet(set) + QLatin1Char('#') + tool)
                    << language << " " << tool.toStdString() << ": " << text.toStdString();
            }
        for (auto it = help.cbegin(); it != help.cend(); ++it)
            for (const QString& link : attributeValues(it.value(), "href")) {
                const QString page = deqt::manualPageOfLink(folder, folder, link);
                ASSERT_FALSE(page.isEmpty()) << language << " " << it.key().toStdString() << ": " << link.toStdString();
                const QString section = QUrl(link).fragment();
                if (!section.isEmpty()) {
                    EXPECT_TRUE(attributeValues(readText(page), "name").contains(section))
                        << language << " " << it.key().toStdString() << ": no section " << link.toStdString();
                }
            }
    }
}

// French has no manual of its own: the French help's link shows the English
// page in the help browser, with the tools' pictures by name.
TEST(UserManualPages, AFrenchHelpLinkShowsTheEnglishPage) {
    ovxtest::qtApplication();
    const QString folder = deqt::manualFolderOf(kEtc, QStringLiteral("fr_fr"));
    ASSERT_EQ(folder, manualFolder());
    const QMap<QString, QString> help =
        valuesOf(QStringLiteral("tool_help_strings_fr_fr.ovx"), QStringLiteral("string"), QStringLiteral("value"));
    deqt::HelpBrowser browser(nullptr);
    browser.showHelp(help.value(QStringLiteral("line_by_two_points3_tool_help_string")), folder, nullptr);
    EXPECT_TRUE(browser.toPlainText().endsWith(QStringLiteral("Manuel : Droites"))) << browser.toPlainText().toStdString();
    const QStringList links = attributeValues(browser.toHtml(), "href");
    ASSERT_FALSE(links.isEmpty());
    ASSERT_TRUE(browser.followLink(QUrl(links.last())));
    EXPECT_EQ(browser.page(), QDir(folder).canonicalPath() + QStringLiteral("/lines.html"));
    EXPECT_TRUE(browser.toPlainText().startsWith(QStringLiteral("Lines"))) << browser.toPlainText().toStdString();
}

// French writes its capitals with their accents, as the tables do for
// "Étape" or "Équation": no text of the French tables or tool help starts a
// word with the bare capital of "État", "Échelle", "Échap", "Édition" and the
// like, nor writes the preposition "À" as "A" (a capital A followed by a
// lower-case word; a point A is followed by a capital or a sign).
TEST(FrenchTables, CapitalsKeepTheirAccents) {
    static const QRegularExpression bare(QStringLiteral(
        "\\b(E(?:tat|chelle|chap|dition|tape|tiquette|quation|l[ée]ment|cran|paisseur|toile|crire|galement)s?\\b|A(?= [a-zà-ÿ]))"));
    int texts = 0;
    for (const char* table : {"strings_fr_fr.ovx", "tool_help_strings_fr_fr.ovx"}) {
        const QMap<QString, QString> values = valuesOf(QString::fromLatin1(table), QStringLiteral("string"), QStringLiteral("value"));
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            ++texts;
            const QString text = QString(it.value()).remove(QLatin1Char('&'));
            const QRegularExpressionMatch found = bare.match(text);
            EXPECT_FALSE(found.hasMatch()) << table << " " << it.key().toStdString() << ": \""
                                           << found.captured(1).toStdString() << "\" in " << text.toStdString();
        }
    }
    EXPECT_GT(texts, 1000);
}

// A tool's help link lands on the tool's row: the browser scrolls down to
// the last tool of a long page, and stays at the top for a page alone.
TEST(UserManualPages, AToolHelpLinkScrollsToTheToolsSection) {
    ovxtest::qtApplication();
    const QString folder = manualFolder();
    deqt::HelpBrowser browser(nullptr);
    browser.resize(320, 240);
    browser.show();
    QCoreApplication::processEvents();
    browser.showHelp(QStringLiteral("help"), folder, nullptr);
    ASSERT_TRUE(browser.followLink(QUrl(QStringLiteral("transformations.html"))));
    EXPECT_EQ(browser.verticalScrollBar()->value(), 0);
    ASSERT_TRUE(browser.followLink(QUrl(QStringLiteral("transformations.html#object_image_by_reference_sphere_inversion3_tool"))));
    EXPECT_TRUE(browser.page().endsWith(QStringLiteral("/transformations.html")));
    EXPECT_GT(browser.verticalScrollBar()->value(), 0) << "the section of the last tool is below the first screen";
}

// The English menus as the menu bar shows them: each item's text without its
// "&" marks, under its menu, from the menus file and the English strings.
struct MenuTree {
    QMap<QString, QStringList> submenus;  // item id -> its items' ids
    QMap<QString, QString> texts;         // item id -> its English text

    QString text(const QString& id) const { return QString(texts.value(id + QStringLiteral("_string"))).remove(QLatin1Char('&')); }
    // The id of the item named text among the items of menu, or empty.
    QString child(const QString& menu, const QString& text) const {
        for (const QString& id : submenus.value(menu))
            if (this->text(id) == text) return id;
        return QString();
    }
};

MenuTree englishMenus() {
    MenuTree tree;
    const QMap<QString, QString> submenus = valuesOf(QStringLiteral("menus.ovx"), QStringLiteral("menu"), QStringLiteral("submenus"));
    for (auto it = submenus.cbegin(); it != submenus.cend(); ++it)
        tree.submenus.insert(it.key(), it.value().split(QLatin1Char(' '), Qt::SkipEmptyParts));
    tree.texts = valuesOf(QStringLiteral("strings_en_us.ovx"), QStringLiteral("string"), QStringLiteral("value"));
    return tree;
}

// The text of a piece of a page: tags out, entities decoded, blanks and line
// breaks made single spaces, "…" written as three dots.
QString plainText(QString html) {
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QChar(0x2026), QStringLiteral("..."));
    return html.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// The bold texts of a page, as plain text.
QStringList boldTextsOf(const QString& html) {
    QStringList texts;
    static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = bold.globalMatch(html); it.hasNext();) texts.append(plainText(it.next().captured(1)));
    return texts;
}

// The menu paths a page names: the bold texts holding " > ".
QStringList menuPathsOf(const QString& html) {
    QStringList paths = boldTextsOf(html);
    paths.removeIf([](const QString& text) { return !text.contains(QStringLiteral(" > ")); });
    return paths;
}

// The item a path names from the menu bar down, or empty.
QString itemOfPath(const MenuTree& menus, const QString& path) {
    QString item = QStringLiteral("application_menu");
    for (const QString& step : path.split(QStringLiteral(" > "))) {
        item = menus.child(item, step);
        if (item.isEmpty()) return QString();
    }
    return item;
}

TEST(UserManualPages, MenuPathsAreFoundOnlyWhereTheMenusHaveThem) {
    const MenuTree menus = englishMenus();
    const struct {
        const char* path;
        const char* item;
    } cases[] = {
        {"Edit > Preferences...", "edit_preferences_menu"},
        {"Edit > Clear trace", "edit_clear_trace_menu"},  // hidden without a trace
        {"View > Full tool bar", "toolbar_full_menu"},    // hidden without a tool bar of the document's
        {"View > Document's tool bar", "toolbar_custom_menu"},
        {"Document > Scale > Fit the view", "document_scale_fit_view_menu"},
        {"Help > User manual", "help_quick_start_menu"},
        {"Edit > Preferences", ""},      // the menu's text has its dots
        {"View > Preferences...", ""},   // another menu's item
        {"Edit > Copy as picture > Screen", ""},
        {"Tools > Point", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(itemOfPath(menus, QString::fromUtf8(c.path)), QLatin1String(c.item)) << c.path;
    EXPECT_EQ(menuPathsOf(QStringLiteral("<p>Choose <b>Edit &gt; Tool\nbar…</b> or <b>Undo</b>.</p>")),
              QStringList{QStringLiteral("Edit > Tool bar...")});
}

// Every menu path a page names ("Edit > Preferences...") is an item of the
// English menus, the items the program hides by their state included, and
// the manual says when each hidden one appears.
TEST(UserManualPages, EveryMenuPathOfThePagesIsAnItemOfTheEnglishMenus) {
    const MenuTree menus = englishMenus();
    ASSERT_FALSE(menus.text(QStringLiteral("edit_preferences_menu")).isEmpty());
    QMap<QString, QString> named;  // path -> its first page
    for (const QString& page : manualPages())
        for (const QString& path : menuPathsOf(readText(manualFolder() + QLatin1Char('/') + page))) {
            EXPECT_FALSE(itemOfPath(menus, path).isEmpty()) << page.toStdString() << ": no menu item " << path.toStdString();
            if (!named.contains(path)) named.insert(path, page);
        }
    EXPECT_GE(named.size(), 40) << "the pages name the menus they use";

    const QStringList hidden{QStringLiteral("Edit > Clear trace"), QStringLiteral("View > Full tool bar"),
                             QStringLiteral("View > Document's tool bar")};
    for (const QString& path : hidden) EXPECT_TRUE(named.contains(path)) << "the manual never names " << path.toStdString();
}

// Items the program hides by their state, in the words of their state rule
// (the trace items show while the selection holds a trace, the tool bar
// items while the document has a tool bar of its own) and of what they act
// on: each paragraph naming one, by its path or its bold text, says when it
// appears in those words and nothing the rule contradicts.
TEST(UserManualPages, EveryParagraphNamingAHiddenItemStatesItsStateRule) {
    const struct {
        const char* item;
        const char* rule;
        const char* acts;   // what the paragraph says the item does, or ""
        const char* wrong;  // what the rule contradicts, or ""
    } items[] = {
        {"Edit > Clear trace", "only while a trace is selected", "empties the selected traces", "has a trace"},
        {"Trace size", "only while a trace is selected", "Right-click a trace", "traced object and choose"},
        {"View > Full tool bar", "tool bar of its own", "", ""},
        {"View > Document's tool bar", "tool bar of its own", "", ""},
    };
    static const QRegularExpression paragraph(QStringLiteral("<p>(.*?)</p>"), QRegularExpression::DotMatchesEverythingOption);
    for (const auto& item : items) {
        SCOPED_TRACE(item.item);
        const QString name = QString::fromUtf8(item.item);
        int naming = 0;
        for (const QString& page : manualPages())
            for (auto it = paragraph.globalMatch(readText(manualFolder() + QLatin1Char('/') + page)); it.hasNext();) {
                const QString html = it.next().captured(1);
                if (!boldTextsOf(html).contains(name)) continue;
                ++naming;
                const QString text = plainText(html);
                EXPECT_TRUE(text.contains(QString::fromUtf8(item.rule))) << page.toStdString() << ": " << text.toStdString();
                EXPECT_TRUE(text.contains(QString::fromUtf8(item.acts))) << page.toStdString() << ": " << text.toStdString();
                if (*item.wrong) {
                    EXPECT_FALSE(text.contains(QString::fromUtf8(item.wrong))) << page.toStdString() << ": " << text.toStdString();
                }
            }
        EXPECT_GE(naming, 1) << "the manual never names it";
    }
}

// The page on documents that do not open gives each reason the program can
// give, in the program's words.
TEST(UserManualPages, EveryReasonADocumentDoesNotOpenIsExplained) {
    const QString page = plainText(readText(manualFolder() + QStringLiteral("/documents.html")));
    const QMap<QString, QString> strings = valuesOf(QStringLiteral("strings_en_us.ovx"), QStringLiteral("string"), QStringLiteral("value"));
    int reasons = 0;
    for (auto it = strings.cbegin(); it != strings.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("open_document_"))) continue;
        ++reasons;
        // Each fixed part of the text, between its "${n}" fields.
        for (const QString& part : it.value().split(QRegularExpression(QStringLiteral("\\$\\{\\d+\\}")), Qt::SkipEmptyParts))
            EXPECT_TRUE(page.contains(part.trimmed())) << it.key().toStdString() << ": " << part.toStdString();
    }
    EXPECT_GE(reasons, 8);
}

// Every palette of the View menu, the history and every dialog the manual
// shows has its section, with its picture made by the program: a PNG kept
// beside the pages, no wider than the page's pictures.
TEST(UserManualPages, EveryPaletteAndDialogHasItsSectionWithItsPicture) {
    const struct {
        const char* page;
        const char* section;
        const char* picture;
    } sections[] = {
        {"palettes.html", "styles", "palette-styles.png"},
        {"palettes.html", "view-settings", "palette-view-settings.png"},
        {"palettes.html", "animation", "palette-animation.png"},
        {"palettes.html", "expressions", "palette-expressions.png"},
        {"palettes.html", "construction-replay", "palette-construction-replay.png"},
        {"palettes.html", "coordinates", "palette-coordinates.png"},
        {"palettes.html", "tool-help", "palette-tool-help.png"},
        {"palettes.html", "history", "palette-history.png"},
        {"preferences.html", "preferences", "dialog-preferences.png"},
        {"preferences.html", "tool-bar", "dialog-tool-bar.png"},
        {"documents.html", "new", "dialog-new-from-template.png"},
        {"pages.html", "insert-view", "dialog-insert-view.png"},
        {"printing.html", "page-setup", "dialog-page-setup.png"},
        {"printing.html", "print-preview", "dialog-print-preview.png"},
    };
    const QStringList contents = attributeValues(readText(manualFolder() + QStringLiteral("/index.html")), "href");
    for (const auto& s : sections) {
        const QString page = QLatin1String(s.page);
        const QString html = readText(manualFolder() + QLatin1Char('/') + page);
        EXPECT_TRUE(contents.contains(page)) << s.page;
        const qsizetype at = html.indexOf(QStringLiteral("<a name=\"%1\"></a>").arg(QLatin1String(s.section)));
        ASSERT_GE(at, 0) << s.page << " has no section " << s.section;
        // The picture shows in the section, before the next one starts.
        const qsizetype next = html.indexOf(QStringLiteral("<h2>"), at);
        const qsizetype picture = html.indexOf(QStringLiteral("src=\"%1\"").arg(QLatin1String(s.picture)), at);
        EXPECT_TRUE(picture > at && (next < 0 || picture < next)) << s.page << "#" << s.section << " misses " << s.picture;
        const QImage image(manualFolder() + QLatin1Char('/') + QLatin1String(s.picture));
        ASSERT_FALSE(image.isNull()) << s.picture;
        EXPECT_LE(image.width(), 480) << s.picture;
    }
}

}  // namespace

}  // namespace user_manual_test

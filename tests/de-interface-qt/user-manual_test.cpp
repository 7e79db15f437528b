// The shipped user manual: a page for every tool set of the full tool bar,
// every link and picture of its pages and of the tools' help resolves, and
// every tool's help, in each language, ends with a link to its group's page,
// which the help browser shows (French reads the English pages).
#include <gtest/gtest.h>

#include <QDir>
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
        for (const QString& tool : tools)
            EXPECT_TRUE(pictures.contains(tool + QStringLiteral("_bitmap"))) << page.toStdString() << " misses " << tool.toStdString();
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
// link to its group's page, and no help string links anywhere else.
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
                EXPECT_TRUE(link.hasMatch() && link.captured(1) == pageOfSet(set))
                    << language << " " << tool.toStdString() << ": " << text.toStdString();
            }
        for (auto it = help.cbegin(); it != help.cend(); ++it)
            for (const QString& link : attributeValues(it.value(), "href"))
                EXPECT_FALSE(deqt::manualPageOfLink(folder, folder, link).isEmpty())
                    << language << " " << it.key().toStdString() << ": " << link.toStdString();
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

}  // namespace

}  // namespace user_manual_test

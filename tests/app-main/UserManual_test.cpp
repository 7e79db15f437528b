// What the build makes of the user manual beside the program: the pages in
// docs/manual/en_us, the printable manual docs/user_manual.pdf and the
// tutorial tutorials/index.html with its pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>

namespace usermanual_test {

namespace {

// Inspects the documents in the build folder by reading the HTML as text and running poppler's
// command line tools on the PDF. Nothing is built here, so the manual and tutorial must already
// exist when the tests start. Link and picture lists taken from the pages are looked up on disk or
// compared with what the tools report. The helpers signal failure with an empty result, which a
// loop would pass over silently. The tests share only this path and the helpers, so their order
// doesn't matter.
const QString kBuild = QStringLiteral(OVX_BUILD_DIR);

// A missing or unreadable file gives the same empty string as an empty one.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Values come back in document order with duplicates and #fragments kept. Only double-quoted
// values match, and the attribute name enters the pattern unescaped, so it must hold no regex
// characters.
QStringList attributeValues(const QString& html, const char* attribute) {
    QStringList values;
    const QRegularExpression pattern(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(QLatin1String(attribute)));
    for (auto it = pattern.globalMatch(html); it.hasNext();) values.append(it.next().captured(1));
    return values;
}

TEST(UserManualBuild, TheManualsPagesAreCopiedBesideTheProgram) {
    const QString folder = kBuild + QStringLiteral("/docs/manual/en_us");
    const QString contents = readText(folder + QStringLiteral("/index.html"));
    ASSERT_FALSE(contents.isEmpty());
    const QStringList pages = attributeValues(contents, "href");
    ASSERT_GE(pages.size(), 18);
    // Taking the URL's path drops the fragment: "move.html#top" is looked up as move.html.
    for (const QString& page : pages)
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + QUrl(page).path()).isFile()) << page.toStdString();
}

TEST(UserManualBuild, ThePrintableManualIsAPdfOfEveryPage) {
    const QString pdf = kBuild + QStringLiteral("/docs/user_manual.pdf");
    ASSERT_TRUE(QFileInfo(pdf).isFile());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // Also false when the tool could not be started, hence the hint about installing it.
    ASSERT_TRUE(info.waitForFinished(60000)) << "pdfinfo (poppler-utils) must be installed";
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    ASSERT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Title:\\s+Orvel 3D user manual")))) << out.toStdString();
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    ASSERT_TRUE(pages.hasMatch()) << out.toStdString();
    // Each page of the manual starts on new paper.
    const QStringList links = attributeValues(readText(kBuild + QStringLiteral("/docs/manual/en_us/index.html")), "href");
    // A set of paths counts a page once however many of its sections are linked: a.html#x,
    // a.html#y and b.html give 2, and the contents page itself makes 3.
    QSet<QString> linked;
    for (const QString& link : links) linked.insert(QUrl(link).path());
    const int manualPages = static_cast<int>(linked.size()) + 1;
    // Only a lower bound, as a long page may fill several sheets.
    EXPECT_GE(pages.captured(1).toInt(), manualPages);
}

TEST(UserManualBuild, TheTutorialIsTheFirstFigureWithItsPicturesAndLinksIntoTheManual) {
    const QString folder = kBuild + QStringLiteral("/tutorials");
    const QString html = readText(folder + QStringLiteral("/index.html"));
    ASSERT_FALSE(html.isEmpty());
    EXPECT_TRUE(html.contains(QStringLiteral("<title>A first figure</title>")));
    const QStringList pictures = attributeValues(html, "src");
    ASSERT_FALSE(pictures.isEmpty());
    for (const QString& picture : pictures) {
        // Loading decodes the picture, so a damaged file fails as well as a missing one.
        const QImage image(folder + QLatin1Char('/') + picture);
        EXPECT_FALSE(image.isNull()) << picture.toStdString();
    }
    const QStringList links = attributeValues(html, "href");
    ASSERT_FALSE(links.isEmpty());
    for (const QString& link : links) {
        EXPECT_TRUE(link.startsWith(QStringLiteral("../docs/manual/en_us/"))) << link.toStdString();
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QUrl(link).path())).isFile()) << link.toStdString();
    }
}

// Answers the tool's standard output, or an empty string if it fails to start, runs past two
// minutes or exits with an error.
QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The printed manual holds every page's title and every section's heading
// (the tool groups, the palettes, the dialogs), and as many pictures as the
// pages show from the manual's folder (the figures, palettes and dialogs the
// program made), besides the tools' own pictures.
TEST(UserManualBuild, ThePrintableManualHasEverySectionWithItsPictures) {
    const QString folder = kBuild + QStringLiteral("/docs/manual/en_us");
    const QString pdf = kBuild + QStringLiteral("/docs/user_manual.pdf");
    // The compatibility form undoes the ligatures of the text ("ﬁ").
    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).normalized(QString::NormalizationForm_KC).simplified();
    ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) must be installed";
    // Captures the heading's text after an optional empty anchor; headings with attributes or
    // inner tags don't match.
    const QRegularExpression heading(QStringLiteral("<h[12]>(?:<a name=\"[^\"]*\"></a>)?([^<]+)</h[12]>"));
    QStringList pages;
    for (const QString& link : attributeValues(readText(folder + QStringLiteral("/index.html")), "href")) pages.append(QUrl(link).path());
    // Runs after the fragments are gone, so each linked page is read once.
    pages.removeDuplicates();
    pages.prepend(QStringLiteral("index.html"));
    QSet<QString> pictures;
    for (const QString& page : pages) {
        const QString html = readText(folder + QLatin1Char('/') + page);
        for (auto it = heading.globalMatch(html); it.hasNext();) {
            // Whitespace is collapsed as in the PDF's text, so a heading wrapped in print still
            // matches.
            const QString title = it.next().captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")).simplified();
            EXPECT_TRUE(text.contains(title)) << page.toStdString() << ": " << title.toStdString();
        }
        for (const QString& picture : attributeValues(html, "src"))
            if (picture.endsWith(QLatin1String(".png"))) pictures.insert(picture);
    }
    EXPECT_GE(pictures.size(), 30) << "figures, palettes and dialogs";
    // A failed run leaves an empty list, and 0 - 2 = -2 fails the check below. With 30 distinct
    // pictures at least 32 lines are needed; more are fine, since one picture may be placed
    // repeatedly.
    const QStringList images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two lines of heading, then one line per picture placed.
    EXPECT_GE(images.size() - 2, pictures.size()) << "the book misses pictures";
}

}  // namespace

}  // namespace usermanual_test

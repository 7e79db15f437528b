// Makes the printable user manual and the first tutorial from the manual's
// pages, at build time:
//
//   ovx_manual_book <manual folder> <bitmaps file> <pdf file> <tutorial folder>
//
// The PDF holds the contents page and every page it links to, in the order
// of its list of contents, each on new paper, with the links' texts as plain text. The
// tutorial folder receives the step-by-step page as index.html, with the
// tools' pictures beside it and its links pointing back into the manual.
// Pictures named by a bare name are the program's bitmaps, read from the
// bitmaps file; others are image files of the manual folder. A picture or a
// page that cannot be found stops the tool with a message, so a broken link
// fails the build.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

const char* const kTutorialPage = "first-figure.html";

struct Failure {
    QString message;
};

void fail(const QString& message) { throw Failure{message}; }

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write %1").arg(path));
}

// The bitmaps of a bitmaps file by name: <bitmap><id>name</id><png_data>
// base 64</png_data></bitmap>.
QMap<QString, QImage> readBitmaps(const QString& path) {
    QMap<QString, QImage> bitmaps;
    QXmlStreamReader xml(readFile(path));
    QString id;
    bool inBitmap = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("bitmap")) {
                inBitmap = true;
                id.clear();
            } else if (inBitmap && xml.name() == QLatin1String("id")) {
                id = xml.readElementText().trimmed();
            } else if (inBitmap && xml.name() == QLatin1String("png_data")) {
                const QImage image = QImage::fromData(QByteArray::fromBase64(xml.readElementText().trimmed().toLatin1()), "PNG");
                if (!id.isEmpty() && !image.isNull()) bitmaps.insert(id, image);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("bitmap")) {
            inBitmap = false;
        }
    }
    if (xml.hasError()) fail(QStringLiteral("%1: %2").arg(path, xml.errorString()));
    return bitmaps;
}

bool isBareName(const QString& name) {
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return bare.match(name).hasMatch();
}

// A page or picture named relatively inside the manual folder.
bool isPlainRelative(const QString& path) {
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':')) || path.contains(QLatin1Char('\\')))
        return false;
    for (const QString& step : path.split(QLatin1Char('/')))
        if (step.isEmpty() || step == QLatin1String(".") || step == QLatin1String("..")) return false;
    return true;
}

class Manual {
public:
    Manual(const QString& folder, const QString& bitmapsFile) : folder_(folder), bitmaps_(readBitmaps(bitmapsFile)) {}

    QString page(const QString& file) const {
        if (!isPlainRelative(file) || !file.endsWith(QLatin1String(".html")))
            fail(QStringLiteral("not a page of the manual: %1").arg(file));
        return QString::fromUtf8(readFile(QDir(folder_).filePath(file)));
    }

    // The contents page, then each page its list of contents links to, once,
    // in its order, then the pages its other links lead to.
    QStringList pages() const {
        QStringList pages{QStringLiteral("index.html")};
        const QString contents = page(pages.front());
        static const QRegularExpression item(QStringLiteral("<li>\\s*<a\\s+href=\"([^\"]*)\""));
        QStringList links;
        for (auto it = item.globalMatch(contents); it.hasNext();) links.append(it.next().captured(1));
        links += attributes(contents, QStringLiteral("href"));
        for (const QString& link : links) {
            const QString file = QUrl(link).path();
            if (!pages.contains(file)) pages.append(file);
        }
        for (const QString& file : pages) page(file);  // each must exist
        return pages;
    }

    QImage picture(const QString& name) const {
        QImage image;
        if (isBareName(name))
            image = bitmaps_.value(name);
        else if (isPlainRelative(name))
            image = QImage(QDir(folder_).filePath(name));
        if (image.isNull()) fail(QStringLiteral("no picture %1").arg(name));
        return image;
    }

    // The values of one attribute in the order they come.
    static QStringList attributes(const QString& html, const QString& attribute) {
        QStringList values;
        const QRegularExpression pattern(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(attribute));
        for (auto it = pattern.globalMatch(html); it.hasNext();) values.append(it.next().captured(1));
        return values;
    }

private:
    QString folder_;
    QMap<QString, QImage> bitmaps_;
};

// The text between <body> and </body>.
QString bodyOf(const QString& html) {
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = body.match(html);
    return m.hasMatch() ? m.captured(1) : html;
}

// Replaces every value of an attribute by what change makes of it.
template <typename Change>
QString withAttributes(const QString& html, const QString& attribute, Change change) {
    const QRegularExpression pattern(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(attribute));
    QString out;
    qsizetype at = 0;
    for (auto it = pattern.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += html.mid(at, m.capturedStart(1) - at) + change(m.captured(1));
        at = m.capturedEnd(1);
    }
    return out + html.mid(at);
}

// The book keeps the links' texts only: Qt's PDF writer makes every link an
// address for the reader's browser, none a jump inside the book.
QString withoutLinks(const QString& html) {
    static const QRegularExpression link(QStringLiteral("\\s+href=\"[^\"]*\""));
    return QString(html).remove(link);
}

void makeBook(const Manual& manual, const QString& pdfFile) {
    QString html = QStringLiteral("<html><body>");
    bool first = true;
    for (const QString& file : manual.pages()) {
        html += first ? QStringLiteral("<div>") : QStringLiteral("<div style=\"page-break-before: always\">");
        html += withoutLinks(bodyOf(manual.page(file))) + QStringLiteral("</div>");
        first = false;
    }
    html += QStringLiteral("</body></html>");

    QTextDocument document;
    for (const QString& name : Manual::attributes(html, QStringLiteral("src")))
        document.addResource(QTextDocument::ImageResource, QUrl(name), manual.picture(name));
    document.setHtml(html);

    QDir().mkpath(QFileInfo(pdfFile).absolutePath());
    QPdfWriter writer(pdfFile);
    writer.setTitle(QStringLiteral("Orvel 3D user manual"));
    writer.setCreator(QStringLiteral("Orvel 3D"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
    writer.setResolution(300);
    document.print(&writer);
    if (!QFileInfo(pdfFile).isFile() || QFileInfo(pdfFile).size() == 0) fail(QStringLiteral("cannot write %1").arg(pdfFile));
}

// The step-by-step page as a page of its own: the pictures beside it, the
// links back into the English manual beside the tutorials folder.
void makeTutorial(const Manual& manual, const QString& folder) {
    if (!QDir().mkpath(folder)) fail(QStringLiteral("cannot make %1").arg(folder));
    QString html = manual.page(QString::fromLatin1(kTutorialPage));
    html = withAttributes(html, QStringLiteral("src"), [&](const QString& name) {
        const QString file = isBareName(name) ? name + QStringLiteral(".png") : QFileInfo(name).fileName();
        if (!manual.picture(name).save(QDir(folder).filePath(file), "PNG")) fail(QStringLiteral("cannot write %1").arg(file));
        return file;
    });
    html = withAttributes(html, QStringLiteral("href"), [](const QString& link) {
        return QUrl(link).scheme().isEmpty() ? QStringLiteral("../docs/manual/en_us/") + link : link;
    });
    writeFile(QDir(folder).filePath(QStringLiteral("index.html")), html.toUtf8());
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: ovx_manual_book <manual folder> <bitmaps file> <pdf file> <tutorial folder>\n");
        return 2;
    }
    try {
        const Manual manual(arguments[1], arguments[2]);
        makeBook(manual, arguments[3]);
        makeTutorial(manual, arguments[4]);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "ovx_manual_book: %s\n", qPrintable(failure.message));
        return 1;
    }
    return 0;
}

// Pictures and prints of the shipped example with the real modules: the
// document window's picture of its view (with and without the progress
// dialog), the rendering area's off-screen picture against its framebuffer
// and its context reset, and printing to PDF files through scripted dialogs,
// checked with pdfinfo and pdftoppm.
#include <ovxbase/DEBitmaps.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QDir>
#include <QFile>
#include <QColor>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseObjects.h"
#include "ExampleWindow.h"
#include "print-preview-dialog.h"
#include "print-progress-dialog.h"
#include "printer-interface.h"

namespace printing_example_test {

namespace {

using ovxtest::membersOf;

// The progress texts with their placeholders, as the string tables give them.
class ProgressTexts : public QTranslator {
public:
    QString translate(const char*, const char* key, const char*, int) const override {
        if (QLatin1String(key) == QLatin1String("print_page_status_string")) return QStringLiteral("Page ${0} of ${1}");
        return QString();
    }
};

// A progress dialog on screen, or null.
deqt::PrintProgressDialog* shownProgressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<deqt::PrintProgressDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

class PrintingExample : public ovxtest::ExampleWindowTest {
protected:
    void SetUp() override {
        read();
        if (HasFatalFailure()) return;
        showWindow(700, 800);
        const std::vector<sDEObject*> views = membersOf(document, DE_ID_GVIEW3);
        ASSERT_EQ(views.size(), 1u);
        view = views.front();
        page = membersOf(document, DE_ID_PAGE).front();
    }
    void TearDown() override {
        deqt::setPrintDialogRunner({});
        deqt::setPageSetupRunner({});
        ExampleWindowTest::TearDown();
    }

    // The view's picture through the document, as the export asks for it.
    int pictureOfView(sDEObject* bitmap, int dpi, bool progress) {
        DEPrintDocumentToBitmapInfo info{document, nullptr, view, 0, 0, dpi, 2, bitmap, progress};
        return DEProcessMessage(document, DE_ID_PRINT_TO_BITMAP, &info);
    }

    sDEObject* page = nullptr;
};

TEST_F(PrintingExample, TheWindowDrawsTheViewIntoABitmap) {
    // 18 x 15 cm at 100 dots per inch, rendered at twice that: 1417 x 1181
    // pixels, averaged into 708 x 590, at 3937 pixels a metre; the figure is
    // drawn in it.
    sDEObject* bitmap = DECreateObject(DE_ID_BITMAP, nullptr, nullptr);
    ASSERT_EQ(pictureOfView(bitmap, 100, false), 1);
    const QImage image = deqt::imageFromBitmapObject(bitmap);
    EXPECT_EQ(image.width(), 708);
    EXPECT_EQ(image.height(), 590);
    DEBitmapInfo info{};
    ASSERT_EQ(DEProcessMessage(bitmap, DE_ID_GET_BITMAP_INFO, &info), 1);
    EXPECT_EQ(info.xPixelsPerMetre, 3937);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
    // With the progress dialog, tile by tile: the same picture.
    sDEObject* again = DECreateObject(DE_ID_BITMAP, nullptr, nullptr);
    ASSERT_EQ(pictureOfView(again, 100, true), 1);
    EXPECT_TRUE(deqt::imageFromBitmapObject(again) == image);
    // A picture nobody keeps is made all the same.
    EXPECT_EQ(pictureOfView(nullptr, 100, false), 1);
    DEDestroyObject(bitmap);
    DEDestroyObject(again);
}

TEST_F(PrintingExample, ClosingTheProgressDialogStopsThePicture) {
    sDEObject* bitmap = DECreateObject(DE_ID_BITMAP, nullptr, nullptr);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (deqt::PrintProgressDialog* d = shownProgressDialog()) d->reject();
    });
    closer.start(0);
    EXPECT_EQ(pictureOfView(bitmap, 300, true), 0);
    closer.stop();
    DEDestroyObject(bitmap);
    // Without a record the request fails.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_PRINT_TO_BITMAP, nullptr), -1);
}

TEST_F(PrintingExample, TheOffscreenPictureMatchesTheFramebuffer) {
    deqt::DocumentRenderingArea* area = window->area();
    // The flags of printing: no grid, white paper, no active frame,
    // highlight, selection or padlocks.
    area->setRenderFlags(0xF5);
    area->update();
    ovxtest::pump(50);
    const QImage screen = area->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QPoint at;
    const QImage picture = area->offscreenPicture(&at);
    ASSERT_FALSE(picture.isNull());
    QImage offscreen(screen.size(), QImage::Format_RGB32);
    offscreen.fill(area->palette().color(area->backgroundRole()));
    {
        QPainter painter(&offscreen);
        painter.drawImage(at, picture);
    }
    int different = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) != offscreen.pixel(x, y)) ++different;
    EXPECT_LT(different, screen.width() * screen.height() / 1000) << different;
    // Drawn into a pixmap, the area paints that picture too.
    QPixmap pixmap(area->size());
    pixmap.fill(Qt::black);
    area->render(&pixmap);
    const QImage rendered = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    int renderedDifferent = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (rendered.pixel(x, y) != offscreen.pixel(x, y)) ++renderedDifferent;
    EXPECT_LT(renderedDifferent, screen.width() * screen.height() / 1000) << renderedDifferent;
}

TEST_F(PrintingExample, AfterAContextResetTheAreaDrawsInANewContext) {
    deqt::DocumentRenderingArea* area = window->area();
    area->grabFramebuffer();
    QOpenGLContext* before = area->context();
    ASSERT_NE(before, nullptr);
    const int frames = area->drawnFrames();
    QObject guard;
    bool destroyed = false;
    QObject::connect(before, &QObject::destroyed, &guard, [&destroyed] { destroyed = true; });
    area->beginContextReset();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(area->endContextReset(), false);
    area->update();
    for (int i = 0; i < 100 && area->drawnFrames() == frames; ++i) ovxtest::pump(10);
    ASSERT_NE(area->context(), nullptr);
    EXPECT_TRUE(area->context()->isValid());
    EXPECT_GT(area->drawnFrames(), frames);
    EXPECT_EQ(area->parentWidget(), window->centralWidget());
    EXPECT_TRUE(area->isVisible());
    // Multisampling takes effect with the next context the same way.
    QOpenGLContext* single = area->context();
    bool singleDestroyed = false;
    QObject::connect(single, &QObject::destroyed, &guard, [&singleDestroyed] { singleDestroyed = true; });
    area->setMultisample(true);
    EXPECT_TRUE(singleDestroyed);
    area->update();
    const int later = area->drawnFrames();
    for (int i = 0; i < 100 && area->drawnFrames() == later; ++i) ovxtest::pump(10);
    EXPECT_GT(area->drawnFrames(), later);
    ASSERT_NE(area->context(), nullptr);
    area->makeCurrent();
    GLint samples = -1;
    area->context()->functions()->glGetIntegerv(GL_SAMPLES, &samples);
    area->doneCurrent();
    EXPECT_EQ(samples, 4);
}

}  // namespace

namespace {

// The output of a program, or "" when it cannot run.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& path) {
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// The pages of a PDF file as pictures at the resolution.
std::vector<QImage> pdfPictures(const QString& path, int dpi, const QString& folder) {
    const QString prefix = folder + QStringLiteral("/page");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), path, prefix});
    std::vector<QImage> pages;
    QStringList files = QDir(folder).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    for (const QString& f : files) pages.push_back(QImage(folder + QLatin1Char('/') + f).convertToFormat(QImage::Format_RGB32));
    for (const QString& f : files) QFile::remove(folder + QLatin1Char('/') + f);
    return pages;
}

bool near(QRgb a, QRgb b, int tolerance = 12) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

const QRgb kPageColours[] = {qRgb(220, 40, 40), qRgb(40, 180, 40), qRgb(40, 40, 220), qRgb(200, 200, 40),
                             qRgb(40, 200, 200)};

class Printing : public PrintingExample {
protected:
    void SetUp() override {
        PrintingExample::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder.isValid());
        pdf = folder.filePath(QStringLiteral("job.pdf"));
        // The menus and the settings of the program.
        for (const char* name : {"/etc/menus.ovx", "/etc/settings.ovx"}) {
            const std::string path = std::string(OVX_SOURCE_DIR) + name;
            const std::u16string wide(path.begin(), path.end());
            sDETreeRep* tree = DEParseTreeRepFromLocalFile(wide.c_str());
            ASSERT_NE(tree, nullptr);
            ASSERT_GE(DEParseObjectElements(tree, application, nullptr), 0);
            DEDestroyTreeRep(tree);
        }
        printerObject = DECreateObject(DE_ID_PRINTER_INTERFACE, application, windowObject);
        ASSERT_NE(printerObject, nullptr);
        pi = *static_cast<deqt::PrinterInterface**>(DEGetRep(printerObject, DE_ID_PRINTER_INTERFACE));
        ASSERT_NE(pi, nullptr);
        QCoreApplication::installTranslator(&texts);
        deqt::setPrintDialogRunner([this](QPrinter* printer, int minPage, int maxPage, QWidget*) {
            ++dialogs;
            dialogRange = {minPage, maxPage};
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(outputFile);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(QPageLayout::Portrait);
            if (fromPage > 0) {
                printer->setPrintRange(QPrinter::PageRange);
                printer->setFromTo(fromPage, toPage);
            }
            return acceptDialog;
        });
        outputFile = pdf;
    }
    void TearDown() override {
        QCoreApplication::removeTranslator(&texts);
        if (coloured) DEDestroyObject(coloured);
        PrintingExample::TearDown();
    }

    // A document of pages numbered as given, each covered by a 3D view in
    // its own colour.
    sDEObject* colouredDocument(const std::vector<int>& numbers) {
        QString xml = QStringLiteral(
            "<document><orvelml_version>1.0</orvelml_version><layer><id>%30</id><value>1</value></layer>");
        for (size_t i = 0; i < numbers.size(); ++i) {
            const int k = static_cast<int>(i);
            const QRgb c = kPageColours[numbers[i] - 1];
            xml += QStringLiteral(
                       "<page><id>%%1</id><number>%2</number><width>21.000</width><height>29.700</height>"
                       "<views>%%3</views></page><color><id>%%4</id><value>%5</value></color>"
                       "<gview3><id>%%3</id><width>19.000</width><height>27.700</height><x>1.000</x><y>1.000</y>"
                       "<layers>%30</layers><background_color>%%4</background_color><projection>%%6</projection>"
                       "<clipping>%%7</clipping><surface_clipping>%%8</surface_clipping><optics>%%9</optics></gview3>"
                       "<transfo3><id>%%6</id><value>((1,0,0,0),(0,1,0,0),(0,0,1,0),(0,0,0,1))</value></transfo3>"
                       "<transfo3><id>%%7</id><value>((0.1,0,0,0),(0,0.1,0,0),(0,0,0.1,0),(0,0,0,1))</value></transfo3>"
                       "<transfo3><id>%%8</id><value>((0.1,0,0,0),(0,0.1,0,0),(0,0,0.1,0),(0,0,0,1))</value></transfo3>"
                       "<photo_lens><id>%%9</id><scale>2.000</scale><pcoef>0.020</pcoef></photo_lens>")
                       .arg(100 + k)
                       .arg(numbers[i])
                       .arg(200 + k)
                       .arg(300 + k)
                       .arg(QColor(c).name().toUpper())
                       .arg(400 + k)
                       .arg(500 + k)
                       .arg(600 + k)
                       .arg(700 + k);
        }
        xml += QStringLiteral("</document>");
        const QByteArray bytes = xml.toUtf8();
        sDETreeRep* tree = DEParseTreeRepFromString(bytes.constData(), static_cast<int>(bytes.size()));
        EXPECT_NE(tree, nullptr);
        int problems = 0;
        coloured = tree ? DEParseObjectChecked(tree, application, nullptr, &problems) : nullptr;
        if (tree) DEDestroyTreeRep(tree);
        EXPECT_NE(coloured, nullptr);
        EXPECT_EQ(problems, 0);
        return coloured;
    }
    int print(sDEObject* doc, sDEObject* onPage = nullptr, sDEObject* ofView = nullptr) {
        DEPrintDialogInfo info{doc, onPage, ofView};
        return DEProcessMessage(printerObject, DE_ID_RUN_PRINT_DIALOG, &info);
    }
    // The colour in the middle of each page of the job.
    std::vector<QRgb> pageColours() {
        std::vector<QRgb> colours;
        for (const QImage& page : pdfPictures(pdf, 20, folder.path()))
            colours.push_back(page.pixel(page.width() / 2, page.height() / 2));
        return colours;
    }
    // The texts the progress dialog shows, one entry per change, while f runs.
    std::vector<QString> progressTexts(const std::function<void()>& f, const QString& cancelAt = QString()) {
        std::vector<QString> seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            deqt::PrintProgressDialog* d = shownProgressDialog();
            if (!d) return;
            const QString text = d->textLabeltPageStatus->text();
            if (seen.empty() || seen.back() != text) seen.push_back(text);
            if (text == cancelAt) d->reject();
        });
        watch.start(0);
        f();
        return seen;
    }

    QTemporaryDir folder;
    QString pdf;
    QString outputFile;
    sDEObject* printerObject = nullptr;
    deqt::PrinterInterface* pi = nullptr;
    sDEObject* coloured = nullptr;
    ProgressTexts texts;
    int dialogs = 0;
    std::pair<int, int> dialogRange{0, 0};
    bool acceptDialog = true;
    int fromPage = 0;
    int toPage = 0;
};

TEST_F(Printing, PagesPrintInTheOrderOfTheirNumbersWithoutSeams) {
    sDEObject* doc = colouredDocument({3, 1, 2});
    EXPECT_EQ(print(doc), 1);
    EXPECT_EQ(dialogRange, std::make_pair(1, 3));
    ASSERT_EQ(pdfPages(pdf), 3);
    const std::vector<QRgb> colours = pageColours();
    ASSERT_EQ(colours.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(colours[i], kPageColours[i])) << i << " " << std::hex << colours[i];

    // At the print quality (150 dots per inch), the tiles of 512 pixels meet
    // without a line between them inside the view.
    const std::vector<QImage> pages = pdfPictures(pdf, 150, folder.path());
    ASSERT_EQ(pages.size(), 3u);
    const QImage& first = pages[0];
    int off = 0;
    for (int y = 100; y < first.height() - 100; y += 7)
        for (int x = 500; x < 525; ++x) off += near(first.pixel(x, y), kPageColours[0], 6) ? 0 : 1;
    for (int x = 100; x < first.width() - 100; x += 7)
        for (int y = 500; y < 525; ++y) off += near(first.pixel(x, y), kPageColours[0], 6) ? 0 : 1;
    EXPECT_EQ(off, 0);
}

TEST_F(Printing, ARangePrintsItsPagesAndShowsTheirProgress) {
    sDEObject* doc = colouredDocument({1, 2, 3, 4, 5});
    fromPage = 2;
    toPage = 3;
    int answer = 0;
    const std::vector<QString> seen = progressTexts([&] { answer = print(doc); });
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(pdfPages(pdf), 2);
    const std::vector<QRgb> colours = pageColours();
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_TRUE(near(colours[0], kPageColours[1]));
    EXPECT_TRUE(near(colours[1], kPageColours[2]));
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("Page 2 of 3"), QStringLiteral("Page 3 of 3")}));
}

TEST_F(Printing, CancellingInTheSecondPageAbortsTheJob) {
    sDEObject* doc = colouredDocument({1, 2, 3, 4});
    int answer = -5;
    progressTexts([&] { answer = print(doc); }, QStringLiteral("Page 2 of 4"));
    EXPECT_EQ(answer, 0);
    EXPECT_NE(pdfPages(pdf), 4);
}

TEST_F(Printing, RefusalsAndFailures) {
    // A document without pages prints nothing and asks nothing.
    sDEObject* empty = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
    EXPECT_EQ(print(empty), 1);
    EXPECT_EQ(dialogs, 0);
    DEDestroyObject(empty);
    // A cancelled dialog answers 0 and puts the paper back.
    pi->ensurePrinter();
    pi->printer()->setPageSize(QPageSize(QPageSize::Letter));
    acceptDialog = false;
    EXPECT_EQ(print(document, page, view), 0);
    EXPECT_EQ(pi->printer()->pageLayout().pageSize().id(), QPageSize::Letter);
    // A printer that cannot be opened: nothing printed, 0.
    acceptDialog = true;
    outputFile = folder.filePath(QStringLiteral("no/such/folder/job.pdf"));
    EXPECT_EQ(print(document, page, view), 0);
    EXPECT_FALSE(QFile::exists(outputFile));
    // Records the messages need.
    EXPECT_EQ(DEProcessMessage(printerObject, DE_ID_RUN_PRINT_DIALOG, nullptr), -1);
    DEPrintDialogInfo noDocument{nullptr, page, view};
    EXPECT_EQ(DEProcessMessage(printerObject, DE_ID_RUN_PREVIEW_DIALOG, &noDocument), -1);
    // One printer interface at most... of the application; one without a
    // parent window has no interface and refuses every request.
    sDEObject* orphan = DECreateObject(DE_ID_PRINTER_INTERFACE, nullptr, nullptr);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(DEProcessMessage(orphan, DE_ID_RUN_PAGE_SETUP_DIALOG, nullptr), -1);
    DEDestroyObject(orphan);
}

TEST_F(Printing, TheQualityComesFromTheSettings) {
    auto setString = [&](const std::u16string& key, const std::u16string& value) {
        DESettingsStringValueInfo info{key.c_str(), value.c_str()};
        DEProcessMessage(application, DE_ID_SET_SETTINGS_STRING_VALUE, &info);
    };
    // The program's defaults: the medium entry, 150 dots per inch.
    EXPECT_EQ(pi->qualityFromSettings(), 150);
    setString(u"app_settings/print_quality", u"print_quality_high");
    EXPECT_EQ(pi->qualityFromSettings(), 300);
    // A key without its number gives 150.
    setString(u"app_settings/print_quality", u"print_quality_unknown");
    EXPECT_EQ(pi->qualityFromSettings(), 150);
    EXPECT_EQ(pi->qualityForKey(QStringLiteral("print_quality_low")), 100);
    // The choices of the menus, keys and all.
    QStringList keys;
    for (const deqt::ChoiceItem& item : pi->printQualityChoices()) keys << item.key;
    EXPECT_EQ(keys, (QStringList{"print_quality_low", "print_quality_medium", "print_quality_high"}));
    EXPECT_EQ(pi->printWhatChoices().size(), 3);
}

TEST_F(Printing, PagesWithEqualOrUnreadableNumbers) {
    sDEObject* doc = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
    std::vector<sDEObject*> made;
    for (int number : {2, 1, 2, -1}) {
        made.push_back(DECreateObject(DE_ID_PAGE, doc, nullptr));
        DEPageInfo info{21, 29.7, number, nullptr, nullptr};
        DEProcessMessage(made.back(), DE_ID_SET_PAGE_INFO, &info);
    }
    // Unnumbered (-1) first, then 1, then the two pages numbered 2 in the
    // order the document lists its members.
    QList<sDEObject*> expected{made[3], made[1]};
    for (sDEObject* member : membersOf(doc, DE_ID_PAGE))
        if (member == made[0] || member == made[2]) expected.append(member);
    EXPECT_EQ(deqt::pagesByNumber(doc), expected);
    DEDestroyObject(doc);
}

TEST_F(Printing, TheExamplePrintsWhereTheScreenDrawsIt) {
    deqt::DocumentRenderingArea* area = window->area();
    window->resize(1000, 900);
    waitForStableArea();
    area->setRenderFlags(0xF5);
    area->update();
    ovxtest::pump(50);
    const QImage screen = area->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QRect pageBox = area->objectRect(page);
    const QRect viewBox = area->objectRect(view);
    ASSERT_TRUE(screen.rect().contains(viewBox)) << viewBox.x() << " " << viewBox.y() << " " << viewBox.width() << " "
                                                 << viewBox.height();
    ASSERT_GT(pageBox.width(), 0);
    EXPECT_EQ(print(document, page, view), 1);
    const std::vector<QImage> pages = pdfPictures(pdf, 150, folder.path());
    ASSERT_EQ(pages.size(), 1u);
    // The middle of the points (red cubes) inside the view, in centimetres
    // from the page's corner.
    auto middle = [](const QImage& image, const QRect& inside, double pixelsPerCm, const QPoint& origin) {
        double sx = 0, sy = 0;
        int count = 0;
        for (int y = inside.top() + 3; y < inside.bottom() - 3; ++y)
            for (int x = inside.left() + 3; x < inside.right() - 3; ++x) {
                const QRgb c = image.pixel(x, y);
                if (qRed(c) < 120 || qGreen(c) > 60 || qBlue(c) > 60) continue;
                sx += x;
                sy += y;
                ++count;
            }
        EXPECT_GT(count, 20);
        return QPointF((sx / count - origin.x()) / pixelsPerCm, (sy / count - origin.y()) / pixelsPerCm);
    };
    const double screenPerCm = 1.0 / area->pixelSize();
    const QPointF onScreen = middle(screen, viewBox, screenPerCm, pageBox.topLeft());
    const double printPerCm = 150 / 2.54;
    const QRect printedView(static_cast<int>(1.5 * printPerCm), static_cast<int>(1.5 * printPerCm),
                            static_cast<int>(18 * printPerCm), static_cast<int>(15 * printPerCm));
    const QPointF onPaper = middle(pages[0], printedView, printPerCm, QPoint(0, 0));

    // Within two pixels of the screen.
    EXPECT_NEAR(onPaper.x(), onScreen.x(), 0.06);
    EXPECT_NEAR(onPaper.y(), onScreen.y(), 0.06);
}

}  // namespace

namespace {

TEST(PrintPreviewPicture, ThreeHundredPixelsAlongTheLongerSide) {
    EXPECT_EQ(deqt::PrintPreviewDialog::pictureSize(11, 8.5), QSize(300, 231));
    EXPECT_EQ(deqt::PrintPreviewDialog::pictureSize(8.5, 11), QSize(231, 300));
    EXPECT_EQ(deqt::PrintPreviewDialog::pictureSize(8.27, 8.27), QSize(300, 300));
    EXPECT_EQ(deqt::PrintPreviewDialog::pictureSize(0, 11), QSize(0, 0));
}

class PrintPreview : public Printing {
protected:
    // Opens the preview of the example's page; f runs once it shows, then
    // the preview is closed unless f closed it.
    void preview(const std::function<void(deqt::PrintPreviewDialog*)>& f) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<deqt::PrintPreviewDialog*>(QApplication::activeModalWidget());
            EXPECT_NE(dialog, nullptr);
            ran = true;
            if (!dialog) return;
            f(dialog);
            if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
        });
        DEPrintDialogInfo info{document, page, view};
        EXPECT_EQ(DEProcessMessage(printerObject, DE_ID_RUN_PREVIEW_DIALOG, &info), 0);
        EXPECT_TRUE(ran);
    }
    deqt::PrintSettings settings() const {
        deqt::PrintSettings s{};
        pi->getSettings(&s);
        return s;
    }
};

TEST_F(PrintPreview, OpensOnTheCurrentPageAtFullScale) {
    preview([&](deqt::PrintPreviewDialog* d) {
        EXPECT_EQ(d->scale->value(), 100);
        EXPECT_TRUE(d->scale->isEnabled());
        EXPECT_FALSE(d->AdjustToPaperCheckBox->isChecked());
        EXPECT_EQ(d->comboBoxPrintWhat->count(), 3);
        EXPECT_EQ(d->comboBoxPrintWhat->currentIndex(), 1);
        EXPECT_EQ(d->comboPrintQuality->currentIndex(), 1);
        EXPECT_EQ(settings().printWhat, deqt::PRINT_CURRENT_PAGE);
        EXPECT_EQ(settings().scale, 1.0);
        EXPECT_EQ(settings().quality, 150);
        // A4 paper: the page in a 212 x 300 picture on white paper, framed in
        // black on grey, with the figure in it.
        const QImage shown = d->PreviewArea->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(310, 310));
        EXPECT_EQ(shown.pixel(1, 1), QColor(Qt::gray).rgb());
        EXPECT_EQ(shown.pixel(4, 150), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(218, 150), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(219, 150), QColor(Qt::gray).rgb());
        int red = 0;
        for (int y = 5; y < 305; ++y)
            for (int x = 5; x < 217; ++x)
                if (qRed(shown.pixel(x, y)) > 120 && qGreen(shown.pixel(x, y)) < 60) ++red;
        EXPECT_GT(red, 3);
    });
    EXPECT_EQ(dialogs, 0);
}

TEST_F(PrintPreview, FittingThePaperSetsAndLocksTheScale) {
    // A page 24.5 cm wide fits A4 paper (21 cm) at 0.857: 85 %.
    DEPageInfo wide{24.5, 10, -1, nullptr, nullptr};
    DEProcessMessage(page, DE_ID_SET_PAGE_INFO, &wide);
    preview([&](deqt::PrintPreviewDialog* d) {
        d->AdjustToPaperCheckBox->setChecked(true);
        EXPECT_EQ(d->scale->value(), 85);
        EXPECT_FALSE(d->scale->isEnabled());
        EXPECT_DOUBLE_EQ(settings().scale, 0.85);
        d->AdjustToPaperCheckBox->setChecked(false);
        EXPECT_EQ(d->scale->value(), 85);
        EXPECT_TRUE(d->scale->isEnabled());
    });
}

TEST_F(PrintPreview, ReturnInTheScaleTakesItWithoutPrinting) {
    preview([&](deqt::PrintPreviewDialog* d) {
        auto* editor = d->scale->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("250"));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &press);
        EXPECT_DOUBLE_EQ(settings().scale, 2.5);
        EXPECT_TRUE(d->isVisible());
    });
    EXPECT_EQ(dialogs, 0);
}

TEST_F(PrintPreview, ChoicesChangeTheSettings) {
    preview([&](deqt::PrintPreviewDialog* d) {
        d->comboBoxPrintWhat->setCurrentIndex(0);
        emit d->comboBoxPrintWhat->activated(0);
        EXPECT_EQ(settings().printWhat, deqt::PRINT_CURRENT_VIEW);
        emit d->comboBoxPrintWhat->activated(2);
        EXPECT_EQ(settings().printWhat, deqt::PRINT_ALL_PAGES);
        emit d->comboPrintQuality->activated(2);
        EXPECT_EQ(settings().quality, 300);
        // An entry whose number is missing gives 150.
        d->qualityChoices[0].key = QStringLiteral("print_quality_unknown");
        emit d->comboPrintQuality->activated(0);
        EXPECT_EQ(settings().quality, 150);
    });
}

TEST_F(PrintPreview, PrintingFromThePreviewClosesItOnlyWhenPrinted) {
    preview([&](deqt::PrintPreviewDialog* d) {
        acceptDialog = false;
        d->pushButtonPrint->click();
        EXPECT_TRUE(d->isVisible());
        acceptDialog = true;
        d->pushButtonPrint->click();
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(pdfPages(pdf), 1);
}

TEST_F(PrintPreview, ThePageSetUpCarriesOverToTheNextPrint) {
    deqt::setPageSetupRunner([](QPrinter* printer, QWidget*) {
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    DEPrintDialogInfo info{document, page, view};
    EXPECT_EQ(DEProcessMessage(printerObject, DE_ID_RUN_PAGE_SETUP_DIALOG, &info), 0);
    double w = 0, h = 0;
    pi->paperSizeInches(&w, &h);
    EXPECT_NEAR(w, 11, 0.01);
    EXPECT_NEAR(h, 8.5, 0.01);
    // The preview shows the landscape paper: 300 x 231.
    preview([&](deqt::PrintPreviewDialog* d) {
        const QImage shown = d->PreviewArea->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.pixel(150, 4 + 231 + 2), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(150, 4 + 231 + 3), QColor(Qt::gray).rgb());
    });
}

}  // namespace

}  // namespace printing_example_test

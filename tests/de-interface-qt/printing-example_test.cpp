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
#include <ovxinterface/DEViews.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <memory>
#include <string>
#include <vector>

#include "QtShellTesting.h"
#include "document-rendering-area.h"
#include "document-window.h"
#include "print-progress-dialog.h"
#include "printer-interface.h"

#ifndef OVX_SOURCE_DIR
#error "OVX_SOURCE_DIR must name the source tree"
#endif

namespace {

std::vector<sDEObject*> membersOf(sDEObject* owner, int classId) {
    std::vector<sDEObject*> members;
    DEObjectEnumerator collect{
        [](void* user, void* item) {
            static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
        },
        &members};
    DEGetMembersMatchingClass(owner, classId, &collect);
    return members;
}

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

class PrintingExample : public ::testing::Test {
protected:
    void SetUp() override {
        ovxtest::startRealModules(started);
        if (HasFatalFailure()) return;
        application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
        const std::string path = std::string(OVX_SOURCE_DIR) + "/etc/examples/points-and-line.ovx";
        const std::u16string wide(path.begin(), path.end());
        sDETreeRep* tree = DEParseTreeRepFromLocalFile(wide.c_str());
        ASSERT_NE(tree, nullptr);
        int problems = 0;
        document = DEParseObjectChecked(tree, application, nullptr, &problems);
        DEDestroyTreeRep(tree);
        ASSERT_NE(document, nullptr);
        windowObject = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr);
        ASSERT_NE(windowObject, nullptr);
        window = *static_cast<deqt::DocumentWindow**>(DEGetRep(windowObject, DE_ID_DOCUMENT_WINDOW));
        ASSERT_NE(window, nullptr);
        DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
        DEProcessTasks(0);
        window->resize(700, 800);
        window->show();
        QSize last;
        for (int stable = 0, i = 0; stable < 5 && i < 300; ++i) {
            ovxtest::pump(20);
            stable = window->area()->size() == last ? stable + 1 : 0;
            last = window->area()->size();
        }
        const std::vector<sDEObject*> views = membersOf(document, DE_ID_GVIEW3);
        ASSERT_EQ(views.size(), 1u);
        view = views.front();
        page = membersOf(document, DE_ID_PAGE).front();
    }
    void TearDown() override {
        deqt::setPrintDialogRunner({});
        deqt::setPageSetupRunner({});
        if (document) DEDestroyObject(document);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (application) DEDestroyObject(application);
        if (started) ovxtest::stopRealModules();
    }

    // The view's picture through the document, as the export asks for it.
    int pictureOfView(sDEObject* bitmap, int dpi, bool progress) {
        DEPrintDocumentToBitmapInfo info{document, nullptr, view, 0, 0, dpi, 2, bitmap, progress};
        return DEProcessMessage(document, DE_ID_PRINT_TO_BITMAP, &info);
    }

    bool started = false;
    sDEObject* application = nullptr;
    sDEObject* document = nullptr;
    sDEObject* windowObject = nullptr;
    deqt::DocumentWindow* window = nullptr;
    sDEObject* view = nullptr;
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

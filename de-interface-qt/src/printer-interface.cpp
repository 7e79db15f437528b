// The printer interface class.
#include "printer-interface.h"

#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEConsole.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "DialogSupport.h"
#include "ModuleIds.h"
#include "QtUtils.h"
#include "print-job.h"
#include "print-preview-dialog.h"
#include "print-progress-dialog.h"
#include "text-layout.h"
#include "window.h"

namespace deqt {

namespace {

// Turns the messages of a printer interface object into page set-up, preview and printing of a
// document. The message procedure keeps one PrinterInterface per object and passes messages on to
// it; that object holds the QPrinter, the current settings and the document, page and view named
// by the last print or preview request. Printing draws a page or view in two passes, tiles at the
// chosen quality and then texts at the printer's resolution, both through one QPainter. The
// preview and the fitting zoom use the same paper size and settings, so the printer must exist
// before they are measured.
const DEWChar* const kSource = u"printer-interface";
constexpr double kInchesPerCentimetre = 0.3937007874015748;
// Quality counts rendered pixels per inch; printPage divides the printer's resolution by it.
constexpr int kDefaultQuality = 150;

// The storage reserved in each object of the class. The pointer is owned: set on creation, deleted
// on destruction, and null while there is nothing to handle messages.
struct Rep {
    PrinterInterface* pi;
};

// An installed runner replaces the Qt dialog completely. False means the user cancelled, and the
// caller then restores the printer.
bool runPrintDialog(QPrinter* printer, int minPage, int maxPage, QWidget* parent) {
    if (runnerSlot<PrintDialogRunner>()) return runnerSlot<PrintDialogRunner>()(printer, minPage, maxPage, parent);
    QPrintDialog dialog(printer, parent);
    dialog.setMinMax(minPage, maxPage);
    return dialog.exec() == QDialog::Accepted;
}

bool runPageSetupDialog(QPrinter* printer, QWidget* parent) {
    if (runnerSlot<PageSetupRunner>()) return runnerSlot<PageSetupRunner>()(printer, parent);
    QPageSetupDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void consoleWarning(const QString& text) { writeConsole(DEWarning, text); }

// A page that does not answer counts as number 0 and so sorts before pages with positive numbers.
int pageNumber(sDEObject* page) {
    DEPageInfo info{};
    return DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &info) < 0 ? 0 : info.number;
}

void collectObjectIntoList(void* user, void* item) {
    static_cast<QList<sDEObject*>*>(user)->append(static_cast<sDEObject*>(item));
}

// The margins of the printer's page, device pixels.
QMargins printerMargins(QPrinter* printer) {
    return printer->pageLayout().marginsPixels(printer->resolution());
}

}  // namespace

void setPrintDialogRunner(PrintDialogRunner runner) { runnerSlot<PrintDialogRunner>() = std::move(runner); }
void setPageSetupRunner(PageSetupRunner runner) { runnerSlot<PageSetupRunner>() = std::move(runner); }

// Sorts positions instead of pages, so each page is asked for its number just once. Numbers 3, 1,
// 2 give the order 1, 2, 0. Pages with equal numbers keep the order in which they were found, and
// a null document gives an empty list.
QList<sDEObject*> pagesByNumber(sDEObject* document) {
    QList<sDEObject*> pages;
    DEObjectEnumerator enumerator{&collectObjectIntoList, &pages};
    if (document) DEGetMembersMatchingClass(document, DE_ID_PAGE, &enumerator);
    QList<int> numbers;
    for (sDEObject* page : pages) numbers.append(pageNumber(page));
    QList<int> order;
    for (int i = 0; i < pages.size(); ++i) order.append(i);
    std::stable_sort(order.begin(), order.end(), [&numbers](int a, int b) { return numbers[a] < numbers[b]; });
    QList<sDEObject*> sorted;
    for (int i : order) sorted.append(pages[i]);
    return sorted;
}

PrinterInterface::PrinterInterface(sDEObject* object, QWidget* parent) : mParent(parent), mObject(object) {}

PrinterInterface::~PrinterInterface() { delete mPrinter; }

sDEObject* PrinterInterface::settingsOwner() const { return topOwner(mObject); }

// Creates the printer on first need and resets the settings with it, so settings written before
// that moment are lost. Full page mode makes width() and height() measure the whole paper, which
// the size and margin calculations rely on.
bool PrinterInterface::ensurePrinter() {
    if (mPrinter) return true;
    mPrinter = new QPrinter(QPrinter::HighResolution);
    mPrinter->setFullPage(true);
    resetSettings();
    return true;
}

int PrinterInterface::getSettings(PrintSettings* settings) const {
    if (settings) *settings = mCurrentSettings;
    return 0;
}

int PrinterInterface::setSettings(const PrintSettings* settings) {
    if (settings) mCurrentSettings = *settings;
    return 0;
}

int PrinterInterface::resetSettings() {
    mCurrentSettings.printWhat = PRINT_ALL_PAGES;
    mCurrentSettings.scale = 1.0;
    mCurrentSettings.quality = qualityFromSettings();
    return 0;
}

// The lookup has two steps: print_quality names a key, and the entry under that key holds the
// number. A failure in either step gives the default.
int PrinterInterface::qualityFromSettings() {
    QString key;
    if (!getSettingsString(settingsOwner(), QStringLiteral("app_settings/print_quality"), &key)) return kDefaultQuality;
    return qualityForKey(key);
}

int PrinterInterface::qualityForKey(const QString& key) {
    int quality = kDefaultQuality;
    if (key.isEmpty() || !getSettingsInt(settingsOwner(), QStringLiteral("app_settings/") + key, &quality))
        return kDefaultQuality;
    return quality;
}

// Leaves the caller's key untouched when the setting is missing, and returns 0 in both cases.
int PrinterInterface::currentQualityKey(QString& key) {
    QString value;
    if (getSettingsString(settingsOwner(), QStringLiteral("app_settings/print_quality"), &value)) key = value;
    return 0;
}

QList<ChoiceItem> PrinterInterface::printWhatChoices() {
    return choiceItemsFromMenu(settingsOwner(), QStringLiteral("print_what_menu"), 0);
}

QList<ChoiceItem> PrinterInterface::printQualityChoices() {
    return choiceItemsFromMenu(settingsOwner(), QStringLiteral("print_quality_menu"), 0);
}

// The dialog edits mPrinter directly, so accepted changes need no copying; cancelling also returns
// 0.
int PrinterInterface::pageSetup(QWidget* parent) {
    ensurePrinter();
    runPageSetupDialog(mPrinter, parent);
    return 0;
}

// Clears the member not wanted, so a request never names both a page and a view.
void PrinterInterface::chooseTarget(DEDocumentWorkspaceLayoutInfo* request, bool viewMode) const {
    request->page = viewMode ? nullptr : mPage;
    request->view = viewMode ? mView : nullptr;
}

// Both passes of one page or view. The painter's window and viewport make
// a logical unit one pixel at the print quality; a view printed alone is
// moved by the printer's margins.
int PrinterInterface::printPage(DEDocumentWorkspaceLayoutInfo* request, QPainter* painter,
                                PrintProgressDialog* dialog, bool viewMode) {
    const int W = mPrinter->width(), H = mPrinter->height();
    const int dx = mPrinter->logicalDpiX(), dy = mPrinter->logicalDpiY();
    // Keeps a quality of 0 or less from causing a division by zero below.
    const int q = std::max(mCurrentSettings.quality, 1);
    const QMargins margins = printerMargins(mPrinter);
    // Window and viewport together set the scale. With 1200 dpi, quality 150 and W = 9600, the
    // viewport is 76800 wide, so a logical unit covers 8 device pixels; the request is 1200 units
    // wide and again fills 9600. The products are formed in 64 bits because resolution times paper
    // size can outgrow an int.
    painter->setViewport(0, 0, static_cast<int>(static_cast<long long>(dx) * W / q),
                         static_cast<int>(static_cast<long long>(dy) * H / q));
    // The margins are converted from device pixels to logical units. A left margin of 300 at 1200
    // dpi and quality 150 gives a window starting at -37, so drawing at 0 lands about 300 device
    // pixels to the right.
    if (viewMode)
        painter->setWindow(-q * margins.left() / dx, -q * margins.top() / dy, W, H);
    else
        painter->setWindow(0, 0, W, H);
    request->flags = DE_LAYOUT_SINGLE;
    request->width = static_cast<int>(static_cast<long long>(q) * W / dx);
    request->height = static_cast<int>(static_cast<long long>(q) * H / dy);
    request->zoom = mCurrentSettings.scale;
    request->margin = 0;
    request->pixelsPerCmX = request->pixelsPerCmY = q * kInchesPerCentimetre;
    int failed = printTiles(mDocument, 2, request, painter, dialog) != 0 ? 1 : 0;

    // The texts at the printer's resolution, where the OpenGL pass put their
    // views: the margins of a view printed alone are device pixels here.
    request->width = W;
    request->height = H;
    request->pixelsPerCmX = dx * kInchesPerCentimetre;
    request->pixelsPerCmY = dy * kInchesPerCentimetre;
    painter->setViewport(0, 0, W, H);
    painter->setWindow(viewMode ? -margins.left() : 0, viewMode ? -margins.top() : 0, W, H);
    // Runs even when the tiles failed or were cancelled; a failure of either pass makes the result
    // 1.
    if (printTexts(mDocument, request, painter) != 0) failed = 1;
    return failed;
}

// Returns 1 when the request is done, which includes a document without pages, and 0 when the user
// cancelled or printing failed.
int PrinterInterface::print(QWidget* parent) {
    ensurePrinter();
    const QList<sDEObject*> pages = pagesByNumber(mDocument);
    if (pages.isEmpty()) return 1;
    const int count = static_cast<int>(pages.size());
    const bool allPages = mCurrentSettings.printWhat == PRINT_ALL_PAGES;
    // The printer is reused between runs, so the range and copy count of the previous run are
    // cleared before the dialog shows them.
    mPrinter->setPrintRange(QPrinter::AllPages);
    mPrinter->setFromTo(0, 0);
    mPrinter->setCopyCount(1);
    // The dialog works on mPrinter itself, so name, size and orientation are saved here and put
    // back if it is cancelled.
    const QString savedName = mPrinter->printerName();
    const QPageSize savedSize = mPrinter->pageLayout().pageSize();
    const QPageLayout::Orientation savedOrientation = mPrinter->pageLayout().orientation();
    if (!runPrintDialog(mPrinter, 1, allPages ? count : 1, parent)) {
        mPrinter->setPrinterName(savedName);
        mPrinter->setPageSize(savedSize);
        mPrinter->setPageOrientation(savedOrientation);
        return 0;
    }
    int from = 1, to = 1;
    if (allPages) {
        from = mPrinter->fromPage();
        to = mPrinter->toPage();
        // Qt reports 0 and 0 when no range was chosen, which means all pages.
        if (from == 0 && to == 0) {
            from = 1;
            to = count;
        }
        // The start is clamped first because it is the lower bound for the end. With 5 pages, a
        // range of 4 to 9 becomes 4 to 5, and 4 to 2 becomes 4 to 4.
        from = std::clamp(from, 1, count);
        to = std::clamp(to, from, count);
    }
    mPrinter->setFullPage(true);

    QPainter painter;
    if (!painter.begin(mPrinter)) {
        // Nothing printed: the request failed, whoever asked stays open.
        consoleWarning(QStringLiteral("Printing: the printer could not be opened."));
        return 0;
    }
    // Printing may start while another modal dialog is open; the progress dialog then belongs to
    // that one, so that it can take input above it.
    QWidget* modal = QApplication::activeModalWidget();
    auto dialog = std::make_unique<PrintProgressDialog>(modal ? modal : mParent.data());
    dialog->setPage(1, to);
    dialog->show();
    bool ok = true;
    DEDocumentWorkspaceLayoutInfo request{};
    if (!allPages) {
        const bool viewMode = mCurrentSettings.printWhat == PRINT_CURRENT_VIEW;
        chooseTarget(&request, viewMode);
        ok = printPage(&request, &painter, dialog.get(), viewMode) == 0;
    } else {
        for (int i = 1; i <= count && i <= to; ++i) {
            if (i < from) continue;
            dialog->setPage(i, to);
            // printPage and the layout write into the request, so each page starts from an empty
            // one.
            request = DEDocumentWorkspaceLayoutInfo{};
            request.page = pages[i - 1];
            if (printPage(&request, &painter, dialog.get(), false) != 0) {
                mPrinter->abort();
                ok = false;
                break;
            }
            // Comes between pages and not after the last, which would add a blank sheet.
            if (i < to) mPrinter->newPage();
        }
    }
    dialog.reset();
    painter.end();
    return ok ? 1 : 0;
}

// Renders the request in tiles and draws each as it arrives. Returns 0 only if the job ended in
// state 1; an invalid, cancelled or failed job gives -1. The text device is declared before the
// job that uses its pointer, so it is destroyed after it.
int PrinterInterface::printTiles(sDEObject* document, int oversampling, DEDocumentWorkspaceLayoutInfo* request,
                                 QPainter* painter, PrintProgressDialog* dialog) {
    std::unique_ptr<RenderDevice> device(createPainterDevice(painter));
    PrintJobRequest r;
    r.layout = request;
    r.oversampling = oversampling;
    r.width = request->width;
    r.height = request->height;
    r.textDevice = reinterpret_cast<sTKRenderDevice*>(device.get());
    PrintJob job(document, r, mParent);
    if (!job.valid()) return -1;
    // Taken once before the job starts, so that all tiles are placed by the same mapping.
    const QTransform toDevice = painter->combinedTransform();
    int last = job.run(
        [&](const DEPrintStateInfo& s) {
            if (!dialog) return true;
            dialog->setProgress(s.currentTile, s.tileCount);
            // Lets the dialog's buttons work. A click on Suspend holds the job inside this call,
            // and Cancel hides the dialog, which the next line detects.
            QApplication::processEvents();
            if (dialog->isVisible()) return true;
            if (mPrinter) mPrinter->abort();
            return false;
        },
        [&](const DEPrintNextTileInfo& tile) { drawTile(painter, toDevice, tile); });
    if (dialog) {
        const DEPrintStateInfo s = job.state();
        dialog->setProgress(s.currentTile, s.tileCount);
        QApplication::processEvents();
    }
    return last == 1 ? 0 : -1;
}

int PrinterInterface::printTexts(sDEObject* document, DEDocumentWorkspaceLayoutInfo* request, QPainter* painter) {
    std::unique_ptr<RenderDevice> device(createPainterDevice(painter));
    DEPrintInitInfo init{document, request, 512, 1, true, {0, 0, 0, 0}, 0, 0, 0, 0,
                         reinterpret_cast<sTKRenderDevice*>(device.get())};
    sDEObject* print = DECreateObject(DE_ID_PRINT, document, &init);
    if (!print) return -1;
    const int status = DEProcessMessage(print, DE_ID_PRINT_TEXT, nullptr);
    // Destroyed before the status is judged, so a failed pass leaves no print object behind.
    DEDestroyObject(print);
    return DEQT_FAILS(kSource, status >= 0) ? -1 : 0;
}

QImage PrinterInterface::renderPreview(int width, int height, QWidget* parent) {
    // Unlike the other methods this one does not create the printer; without one, or with an empty
    // size, the result is a null image.
    if (!mPrinter || width <= 0 || height <= 0) return QImage();
    const double paperWidth = static_cast<double>(mPrinter->width()) / mPrinter->logicalDpiX();
    const double paperHeight = static_cast<double>(mPrinter->height()) / mPrinter->logicalDpiY();
    // Pixels per inch along the picture's longer side. A picture 232 by 300 of 8.5 by 11 inch
    // paper gives 300 / 11, about 27.3, or 10.7 pixels per centimetre.
    const double r = width > height ? width / paperWidth : height / paperHeight;
    DEDocumentWorkspaceLayoutInfo request{};
    chooseTarget(&request, mCurrentSettings.printWhat == PRINT_CURRENT_VIEW);
    request.flags = DE_LAYOUT_SINGLE;
    request.pixelsPerCmX = request.pixelsPerCmY = r * kInchesPerCentimetre;
    request.width = width;
    request.height = height;
    request.zoom = mCurrentSettings.scale;
    PrintJobRequest job;
    job.layout = &request;
    job.width = width;
    job.height = height;
    QImage image;
    {
        PrintJob print(mDocument, job, parent);
        if (!print.valid()) return QImage();
        std::unique_ptr<sDEObject, int (*)(sDEObject*)> bitmap(DECreateObject(DE_ID_BITMAP, nullptr, nullptr),
                                                               &DEDestroyObject);
        // The job runs only if the bitmap was accepted as its target, and an image is taken only
        // from a job that reached state 1.
        if (print.toBitmap(bitmap.get(), false) == 0) print.run(nullptr, nullptr);
        if (print.state().state == 1) image = imageFromBitmapObject(bitmap.get());
    }
    // The layout tree is left to the caller to free. The job, which was given a pointer to this
    // request, has already ended with the block above.
    if (request.root) DEDestroyBoxHierarchy(request.root);
    return image;
}

int PrinterInterface::paperSizeInches(double* width, double* height) {
    ensurePrinter();
    // Device pixels divided by dots per inch: 10200 at 1200 dpi is 8.5 inches. Either pointer may
    // be null.
    if (width) *width = static_cast<double>(mPrinter->width()) / mPrinter->logicalDpiX();
    if (height) *height = static_cast<double>(mPrinter->height()) / mPrinter->logicalDpiY();
    return 0;
}

// Asks the document's layout for the zoom at which the current page or view fits the paper in both
// directions. Gives 1.0 without a document or when the layout fails.
double PrinterInterface::fitZoom() {
    ensurePrinter();
    int W = mPrinter->width(), H = mPrinter->height();
    const bool viewMode = mCurrentSettings.printWhat == PRINT_CURRENT_VIEW;
    // A view is printed inside the margins, so they reduce the space it has to fit; a page is laid
    // out on the whole paper.
    if (viewMode) {
        const QMargins m = printerMargins(mPrinter);
        W -= m.left() + m.right();
        H -= m.top() + m.bottom();
    }
    DEDocumentWorkspaceLayoutInfo request{};
    chooseTarget(&request, viewMode);
    request.flags = DE_LAYOUT_FIT_WIDTH | DE_LAYOUT_FIT_HEIGHT | DE_LAYOUT_SINGLE;
    request.width = W;
    request.height = H;
    request.pixelsPerCmX = mPrinter->logicalDpiX() * kInchesPerCentimetre;
    request.pixelsPerCmY = mPrinter->logicalDpiY() * kInchesPerCentimetre;
    request.zoom = mCurrentSettings.scale;
    const int answer = mDocument ? DEProcessMessage(mDocument, DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT, &request) : -1;
    if (request.root) DEDestroyBoxHierarchy(request.root);
    return answer == 0 ? request.zoom : 1.0;
}

// Print and preview requests first replace the stored document, page and view, which the later
// calls read. Messages not handled here go to the window class.
int PrinterInterface::processMessage(int message, void* argument) {
    switch (message) {
        case DE_ID_RUN_PAGE_SETUP_DIALOG:
            ensurePrinter();
            return pageSetup(mParent);
        case DE_ID_RUN_PREVIEW_DIALOG:
        case DE_ID_RUN_PRINT_DIALOG: {
            auto* pdd = static_cast<DEPrintDialogInfo*>(argument);
            if (DEQT_FAILS(kSource, pdd != 0)) return -1;
            if (DEQT_FAILS(kSource, pdd->document != 0)) return -1;
            ensurePrinter();
            mDocument = pdd->document;
            mPage = pdd->page;
            mView = pdd->view;
            if (message == DE_ID_RUN_PREVIEW_DIALOG) {
                runPrintPreviewDialog(this, mParent);
                return 0;
            }
            // Printing directly starts from the default settings, so a scale or choice left by an
            // earlier preview has no effect.
            resetSettings();
            return print(mParent);
        }
        default:
            return window_proc(mObject, message, argument);
    }
}

int printer_interface_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return window_proc(object, message, argument);
    auto* rep = static_cast<Rep*>(DEGetRep(object, DE_ID_PRINTER_INTERFACE));
    if (DEQT_FAILS(kSource, rep != 0)) return -1;
    switch (message) {
        case DE_ID_NOTIFY_CREATION: {
            // Cleared before anything can fail, so that destruction after a failed creation
            // deletes a null pointer, which does nothing.
            rep->pi = nullptr;
            auto* parentWindow = static_cast<sDEObject*>(argument);
            if (DEQT_FAILS(kSource, parentWindow != 0)) return -1;
            DEChildWindowCreationData data{};
            const int status = DEProcessMessage(parentWindow, DE_ID_GET_CHILD_WINDOW_CREATION_DATA, &data);
            if (DEQT_FAILS(kSource, status >= 0)) return -1;
            rep->pi = new PrinterInterface(object, data.parent ? data.parent->window() : nullptr);
            // No window of its own: the base class gets no widget.
            return window_proc(object, message, nullptr);
        }
        case DE_ID_NOTIFY_DESTRUCTION: {
            // The base class finishes first, while the PrinterInterface can still answer messages.
            // The pointer is cleared before the delete, so a message arriving during it gets -1
            // instead of a dying object.
            const int answer = window_proc(object, message, argument);
            PrinterInterface* pi = rep->pi;
            rep->pi = nullptr;
            delete pi;
            return answer;
        }
        default: {
            PrinterInterface* pi = rep->pi;
            if (DEQT_FAILS(kSource, pi != 0)) return -1;
            return pi->processMessage(message, argument);
        }
    }
}

// The window class must be registered before this one, since it serves as the base; otherwise
// registration fails with false.
bool register_printer_interface() {
    DEMessageProc baseProc = DEGetClassMessageProc(DE_ID_WINDOW);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_PRINTER_INTERFACE, DE_ID_WINDOW, sizeof(Rep), printer_interface_proc) > 0;
}

}  // namespace deqt

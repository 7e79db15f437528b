// The printer interface class: the page set-up, the print preview and the
// print dialog followed by printing. Each printed page is drawn in two
// passes: the OpenGL pass renders the page or view by tiles at the print
// quality and draws each tile onto the printer, the text pass renders the
// texts of text views at the printer's own resolution.
#ifndef DEQT_PRINTER_INTERFACE_H
#define DEQT_PRINTER_INTERFACE_H

#include <ovxde/DEObject.h>
#include <ovxinterface/DEDocuments.h>

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "QtUtils.h"

class QPainter;
class QPrinter;

namespace deqt {

class PrintProgressDialog;

// What to print.
enum { PRINT_ALL_PAGES = 0, PRINT_CURRENT_PAGE = 1, PRINT_CURRENT_VIEW = 2 };

struct PrintSettings {
    int printWhat;  // PRINT_ALL_PAGES, PRINT_CURRENT_PAGE or PRINT_CURRENT_VIEW
    double scale;   // zoom of the printed page or view; 1.0 prints at 100 %
    int quality;    // resolution of the OpenGL pass, dots per inch
};

// The system's dialogs, which tests replace; empty restores them. The print
// dialog answers true when accepted; minPage and maxPage bound its range.
using PrintDialogRunner = std::function<bool(QPrinter* printer, int minPage, int maxPage, QWidget* parent)>;
using PageSetupRunner = std::function<bool(QPrinter* printer, QWidget* parent)>;
void setPrintDialogRunner(PrintDialogRunner runner);
void setPageSetupRunner(PageSetupRunner runner);

class PrinterInterface {
public:
    PrinterInterface(sDEObject* object, QWidget* parent);
    virtual ~PrinterInterface();
    PrinterInterface(const PrinterInterface&) = delete;
    PrinterInterface& operator=(const PrinterInterface&) = delete;

    int processMessage(int message, void* argument);
    bool ensurePrinter();
    int getSettings(PrintSettings* settings) const;
    int setSettings(const PrintSettings* settings);
    int resetSettings();
    int qualityFromSettings();
    int qualityForKey(const QString& key);
    int currentQualityKey(QString& key);
    QList<ChoiceItem> printWhatChoices();
    QList<ChoiceItem> printQualityChoices();
    int pageSetup(QWidget* parent);
    int print(QWidget* parent);
    int printTiles(sDEObject* document, int oversampling, DEDocumentWorkspaceLayoutInfo* request, QPainter* painter,
                   PrintProgressDialog* dialog);
    int printTexts(sDEObject* document, DEDocumentWorkspaceLayoutInfo* request, QPainter* painter);
    QImage renderPreview(int width, int height, QWidget* parent);
    int paperSizeInches(double* width, double* height);
    double fitZoom();

    QPrinter* printer() const { return mPrinter; }
    QWidget* parentWidget() const { return mParent; }

private:
    sDEObject* settingsOwner() const;
    // Page or view of a request for the current settings.
    void chooseTarget(DEDocumentWorkspaceLayoutInfo* request, bool viewMode) const;
    int printPage(DEDocumentWorkspaceLayoutInfo* request, QPainter* painter, PrintProgressDialog* dialog,
                  bool viewMode);

    QPointer<QWidget> mParent;  // may go before the interface (the main window at exit)
    sDEObject* mObject;
    PrintSettings mCurrentSettings{PRINT_ALL_PAGES, 1.0, 150};
    sDEObject* mDocument = nullptr;
    sDEObject* mPage = nullptr;
    sDEObject* mView = nullptr;
    QPrinter* mPrinter = nullptr;
};

// The pages of a document ordered by their page number (a page that gives
// none counts as 0), equal numbers in member order.
QList<sDEObject*> pagesByNumber(sDEObject* document);

int printer_interface_proc(sDEObject* object, int message, void* argument);
bool register_printer_interface();

}  // namespace deqt

#endif

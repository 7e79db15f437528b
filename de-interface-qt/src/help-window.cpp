// The help window's form, its behaviour and the help_window palette class.
#include "help-window.h"

#include <ovxinterface/DETools.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QTextDocument>
#include <QUrl>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "palette-window.h"
#include "window.h"

namespace deqt {

namespace {

// Shows the active tool's help text and lets the user follow links from it into the manual in the
// application's folder. HelpWindow::refresh collects the text, manual folder and application and
// passes them to HelpBrowser, which keeps them to resolve later links and pictures. Links and
// picture files go through one path check that confines them to the manual folder, while bare
// names are looked up among the application's bitmaps. Creation, showing, a language change and
// the engine's refresh message all lead to refresh, though the last does so only while the window
// is visible.
const DEWChar* const kSource = u"help-window";

DEMessageProc baseProc = nullptr;

QString uiText(const char* key) { return QApplication::translate("HelpWindowUI", key); }

// A name made only of letters, digits, "_" and the extra characters.
bool isNameOf(const QString& name, QLatin1String extra = QLatin1String()) {
    // An empty name would pass the loop below unchecked, so it is refused first.
    if (name.isEmpty()) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || extra.contains(c))) return false;
    return true;
}

bool isPlainName(const QString& name) { return isNameOf(name); }

// A bitmap's name may hold "-" (as "sm-st-dodeca_rnet3_tool_bitmap"), never
// a dot or a slash.
bool isBitmapName(const QString& name) { return isNameOf(name, QLatin1String("-")); }

// A path made only of plain steps below a folder: no scheme, no absolute
// path, no "..", no backslash.
bool isRelativeInside(const QString& path) {
    // Refusing the colon rules out both schemes and drive letters.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
        path.contains(QLatin1Char(':')))
        return false;
    // The split keeps empty steps, so "a//b" and "a/" are refused too, while "img/a.png" passes.
    for (const QString& step : path.split(QLatin1Char('/')))
        if (step.isEmpty() || step == QLatin1String("..") || step == QLatin1String(".")) return false;
    return true;
}

// The file a relative path names below a folder that lies inside the root
// folder, or an empty text.
QString fileInside(const QString& root, const QString& folder, const QString& path) {
    if (root.isEmpty() || !isRelativeInside(path)) return QString();
    // Canonical paths have links resolved, so the comparison sees where the file really lies. They
    // are empty for anything that does not exist, which the next check uses.
    const QString rootPath = QDir(root).canonicalPath();
    const QString file = QFileInfo(QDir(folder).filePath(path)).canonicalFilePath();
    // The added slash makes the prefix end at a folder boundary: with the root "/m/en", a file in
    // "/m/en_us" does not match.
    if (rootPath.isEmpty() || file.isEmpty() || !file.startsWith(rootPath + QLatin1Char('/'))) return QString();
    return QFileInfo(file).isFile() ? file : QString();
}

// A page that cannot be opened gives an empty text instead of an error.
QString readPage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

QString applicationDirOf(sDEObject* application) {
    QString dir;
    if (application == nullptr) return dir;
    sDEOutStream out{appendToQStringStream, &dir};
    // The stream may have added part of the path before a failure, so the text is cleared unless
    // the answer is 1.
    if (DEProcessMessage(application, DE_ID_GET_APPLICATION_DIR, &out) != 1) dir.clear();
    return dir;
}

}  // namespace

// The value becomes a folder name in manualFolderOf, so it may hold no separators or dots: "de_de"
// is used as it is, "../x" gives the fallback.
QString settingsToken(const QString& value, const QString& fallback) { return isPlainName(value) ? value : fallback; }

QString manualFolderOf(const QString& root, const QString& language) {
    const QString manual = root + QStringLiteral("/docs/manual/");
    const QString own = manual + settingsToken(language, QStringLiteral("en_us"));
    // Falls back to English when the language has no manual folder of its own. The English folder
    // is returned without a test for its existence.
    return QFileInfo(own).isDir() ? own : manual + QStringLiteral("en_us");
}

// Gives the file a link leads to, or an empty text for a link the browser should not follow: one
// with a scheme or host, one not ending in ".html", or one outside the manual. An empty page
// folder means the tool's help text is showing, so the link counts from the manual folder.
QString manualPageOfLink(const QString& manualFolder, const QString& pageFolder, const QString& link) {
    const QUrl url(link);
    if (!url.isValid() || !url.scheme().isEmpty() || !url.host().isEmpty()) return QString();
    const QString path = url.path();
    if (!path.endsWith(QLatin1String(".html"))) return QString();
    return fileInside(manualFolder, pageFolder.isEmpty() ? manualFolder : pageFolder, path);
}

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    // Keeps QTextBrowser from loading the target itself; a click then only emits anchorClicked,
    // and followLink decides.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
}

void HelpBrowser::showHelp(const QString& html, const QString& manualFolder, sDEObject* application) {
    // These fields are set before the text because setting it can ask loadResource for pictures,
    // which reads all three. The cleared page makes relative names count from the manual folder
    // again.
    manualFolder_ = manualFolder;
    application_ = application;
    page_.clear();
    setHtml(html);
}

bool HelpBrowser::followLink(const QUrl& link) {
    const QString folder = page_.isEmpty() ? manualFolder_ : QFileInfo(page_).absolutePath();
    // The fragment is taken off to find the file and used afterwards for scrolling:
    // "tools.html#move" loads tools.html and then goes to "move".
    const QString page = manualPageOfLink(manualFolder_, folder, link.toString(QUrl::RemoveFragment));
    if (page.isEmpty()) return false;
    // Set before the text, so that the new page's pictures are looked up beside it and not beside
    // the old page.
    page_ = page;
    setHtml(readPage(page));
    if (link.hasFragment()) scrollToAnchor(link.fragment());
    return true;
}

// Answers only for pictures without a scheme. An invalid QVariant means that nothing was found,
// and style sheets and other resources get the same answer.
QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource || !name.scheme().isEmpty()) return QVariant();
    const QString path = name.path();
    // A bare name is one of the application's bitmaps (the tools' pictures).
    if (isBitmapName(path)) {
        sDEObject* bitmap = namedMember(application_, path);
        if (bitmap == nullptr || DEIsA(bitmap, DE_ID_BITMAP) <= 0) return QVariant();
        const QImage image = imageFromBitmapObject(bitmap);
        return image.isNull() ? QVariant() : QVariant(image);
    }
    const QString folder = page_.isEmpty() ? manualFolder_ : QFileInfo(page_).absolutePath();
    const QString file = fileInside(manualFolder_, folder, path);
    if (file.isEmpty()) return QVariant();
    const QImage image(file);
    return image.isNull() ? QVariant() : QVariant(image);
}

HelpWindowUI::HelpWindowUI(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("HelpWindowUI"));
    setMinimumSize(270, 375);
    HelpWindowUILayout = new QGridLayout(this);
    HelpWindowUILayout->setObjectName(QStringLiteral("HelpWindowUILayout"));
    HelpWindowUILayout->setContentsMargins(1, 1, 1, 1);
    HelpWindowUILayout->setSpacing(0);
    HelpWindowUILayout->setSizeConstraint(QLayout::SetNoConstraint);
    textBrowser1 = new HelpBrowser(this);
    textBrowser1->setObjectName(QStringLiteral("textBrowser1"));
    // Clicking in the help leaves the keyboard focus where it was, so work with the current tool
    // can go on.
    textBrowser1->setFocusPolicy(Qt::NoFocus);
    textBrowser1->setFrameShape(QFrame::Box);
    textBrowser1->setLineWidth(1);
    textBrowser1->document()->setDocumentMargin(0);
    textBrowser1->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    textBrowser1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textBrowser1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textBrowser1->setLineWrapMode(QTextEdit::WidgetWidth);
    textBrowser1->setAutoFormatting(QTextEdit::AutoNone);
    HelpWindowUILayout->addWidget(textBrowser1, 0, 0);
}

void HelpWindowUI::languageChange() { setWindowTitle(uiText("help_window_title_string")); }

HelpWindow::HelpWindow(QWidget* parent, const char* name, Qt::WindowFlags flags) : HelpWindowUI(parent, name, flags) {
    // Sets only the title. No object is bound yet, so loading the help waits for setTarget.
    HelpWindowUI::languageChange();
}

bool HelpWindow::setTarget(sDEObject* object) {
    if (DEQT_FAILS(kSource, object != 0)) return false;
    object_ = object;
    languageChange();
    return true;
}

// Loads the active tool's help anew. This also leaves a manual page the user had opened, because
// showHelp resets the page. Without a document or a valid answer the window becomes empty.
void HelpWindow::refresh() {
    QString text;
    sDEObject* application = object_ != nullptr ? DEGetOwner(object_) : nullptr;
    if (sDEObject* document = activeDocumentOf(object_)) {
        QString help;
        sDEOutStream out{appendToQStringStream, &help};
        DEGetToolHelpInfo info{&out};
        // Text is collected apart and taken over only on success, so a partial answer is not
        // shown.
        if (DEProcessMessage(document, DE_ID_GET_TOOL_HELP, &info) == 1) text = help;
    }
    QString language;
    if (application != nullptr) getSettingsString(application, QStringLiteral("app_settings/language"), &language);
    // The language stays empty when the setting cannot be read, and manualFolderOf then picks
    // English.
    textBrowser1->showHelp(text, manualFolderOf(applicationDirOf(application), language), application);
}

void HelpWindow::languageChange() {
    // The title has to be set first, since the dock copies it below. The reload is needed because
    // the manual folder depends on the language.
    HelpWindowUI::languageChange();
    refresh();
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) dock->setWindowTitle(windowTitle());
}

void HelpWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) languageChange();
    HelpWindowUI::changeEvent(event);
}

void HelpWindow::showEvent(QShowEvent* event) {
    HelpWindowUI::showEvent(event);
    // Catches up with tool changes made while the window was hidden, when refresh messages are
    // skipped.
    refresh();
}

namespace {

QWidget* makeHelpWindow(QWidget* parent, const char* name, Qt::WindowFlags flags) { return new HelpWindow(parent, name, flags); }

void bindHelpWindow(QWidget* palette, sDEObject* object, sDEObject*) { static_cast<HelpWindow*>(palette)->setTarget(object); }

// Only a visible help window reloads: it follows the tool once shown.
int refreshHelpWindow(QWidget* palette, sDEObject*) {
    // Visibility is judged on the dock if there is one, otherwise on the palette itself.
    QWidget* container = qobject_cast<QDockWidget*>(palette->parentWidget()) != nullptr ? palette->parentWidget() : palette;
    if (!container->isVisible()) return 0;
    static_cast<HelpWindow*>(palette)->refresh();
    return 1;
}

const PaletteClass kHelpWindowClass{kSource,         DE_ID_HELP_WINDOW, "HelpDock", "help", "Help", u"rep->helpWindow!=0",
                                    makeHelpWindow, bindHelpWindow,     refreshHelpWindow, false};

// Unlike the other palettes the help window is bound at once and its dock
// stretches both ways.
int createHelpWindow(sDEObject* object, void* argument) {
    // The shared creation has to run first, because the palette can be looked up only after it.
    // Its answer is returned even when no palette was made.
    const int answer = paletteProc(kHelpWindowClass, baseProc, object, DE_ID_NOTIFY_CREATION, argument);
    auto* help = static_cast<HelpWindow*>(paletteOf(object, DE_ID_HELP_WINDOW));
    if (help == nullptr) return answer;
    help->setTarget(object);
    if (auto* dock = qobject_cast<QDockWidget*>(help->parentWidget())) {
        const int width = dock->minimumWidth();
        dock->setMinimumWidth(width);
        // The dock takes over the help form's own upper limit, so it can grow as far as the form
        // can.
        dock->setMaximumSize(help->maximumSize());
        dock->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    return answer;
}

}  // namespace

int help_window_proc(sDEObject* object, int message, void* argument) {
    // Creation takes its own path for the early binding; the remaining messages go to the shared
    // procedure.
    if (object != nullptr && message == DE_ID_NOTIFY_CREATION) return createHelpWindow(object, argument);
    return paletteProc(kHelpWindowClass, baseProc, object, message, argument);
}

bool register_help_window() { return registerPalette(DE_ID_HELP_WINDOW, help_window_proc, &baseProc, kSource); }

}  // namespace deqt

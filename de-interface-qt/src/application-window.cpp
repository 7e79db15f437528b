// The application window.
#include "application-window.h"

#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "menu-handler.h"
#include "system-clipboard.h"
#include "translator.h"
#include "window.h"

namespace deqt {

namespace {

// Ties the main Qt window to its engine object. application_window_proc builds the
// ApplicationWindow on the creation message and hands later messages to processMessage, which
// answers some itself and passes the others to window_proc. Qt events travel the other way:
// closing and dragging become messages to mApplication, which is known only after the owner
// message has arrived. Object and window refer to each other, so whichever is destroyed first
// clears the links before the other goes. Messages without an object serve the translator and the
// opening of addresses.
const DEWChar* const kSource = u"application-window";

// The data kept with each engine object, fetched with DEGetRep. The pointer is null before
// creation has finished and again after either side is destroyed.
struct Rep {
    ApplicationWindow* window;
};

// A file of the program handed to the desktop's opener. Qt only starts the
// opener and answers true once it runs, also when it then finds no program
// for the file; so the opener runs here under a small shell that waits a
// moment for its answer: a failure within that moment answers 0, an opener
// still running then (it waits for the viewer it started) counts as opened
// and is left running. Without an opener on the path, Qt's own answer.
int openLocalFile(const QUrl& url) {
    // A folder or a missing path answers 0 before any process is started.
    if (!QFileInfo(url.toLocalFile()).isFile()) return 0;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return QDesktopServices::openUrl(url) ? 1 : 0;
    // The opener and the address arrive as $0 and $1, so the shell does not interpret characters
    // inside them. kill -0 only tests whether the process exists; 30 rounds of 0.1 s make the wait
    // about 3 seconds. An opener that fails after 0.25 s ends the loop at i=3, and wait then
    // passes on its exit code.
    static const QString script = QStringLiteral(
        "\"$0\" \"$1\" >/dev/null 2>&1 </dev/null & pid=$!; i=0; "
        "while kill -0 $pid 2>/dev/null && [ $i -lt 30 ]; do sleep 0.1; i=$((i+1)); done; "
        "kill -0 $pid 2>/dev/null && exit 0; wait $pid");
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, opener, url.toString()});
    // The script needs about 3 seconds at most, so 10 seconds means the shell itself is stuck. The
    // second wait collects the killed shell before the QProcess goes out of scope.
    if (!shell.waitForFinished(10000)) {
        shell.kill();
        shell.waitForFinished(1000);
        return 0;
    }
    // The exit code has a meaning only after a normal exit, so both are tested.
    return shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0 ? 1 : 0;
}

int openUrlInDefaultBrowser(const DEWChar* text) {
    if (!text || !*text) return 0;
    QString address = QString::fromUtf16(text);
    // Checked before the log branch too, so a refused address is neither opened nor logged.
    if (!isOpenableUrl(address)) return 0;
    QUrl url(address);
    // With this variable set nothing is opened: the address is appended to the named file as one
    // line and counts as opened. A log that cannot be opened for writing answers 0.
    QByteArray log = qgetenv("OVX_OPEN_URL_LOG");
    if (!log.isEmpty()) {
        QFile file(QString::fromLocal8Bit(log));
        if (!file.open(QIODevice::Append | QIODevice::Text)) return 0;
        file.write(url.toEncoded() + '\n');
        return 1;
    }
    if (url.isLocalFile()) return openLocalFile(url);
    return QDesktopServices::openUrl(url) ? 1 : 0;
}

}  // namespace

// Web addresses need a host; file addresses must lie below one of two folders. The path is cleaned
// before the comparison, so /opt/ovx/docs/../bin/x is judged as /opt/ovx/bin/x and refused.
bool isOpenableUrl(const QString& address) {
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return false;
    QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme != QLatin1String("file") || !url.isLocalFile()) return false;
    // Only the program's own documentation and tutorials.
    QString path = QDir::cleanPath(url.toLocalFile());
    // The application folder: the program's folder cut at its last "/bin".
    QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath());
    // Four characters are the length of "/bin": /opt/ovx/bin becomes /opt/ovx. A folder with
    // another ending stays whole.
    if (folder.endsWith(QLatin1String("/bin"))) folder.chop(4);
    for (const char* allowed : {"/docs/", "/tutorials/"}) {
        // The closing slash belongs to the prefix: it keeps out /opt/ovx/docs-old/a.html, and also
        // the folder /opt/ovx/docs itself, which has no closing slash once cleaned.
        QString prefix = folder + QLatin1String(allowed);
        if (path.startsWith(prefix) && path.size() > prefix.size()) return true;
    }
    return false;
}

OvxWorkspace::OvxWorkspace(QWidget* parent) : QMdiArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

ApplicationWindow::ApplicationWindow(sDEObject* object) : QMainWindow(nullptr), mObject(object) {
    setAcceptDrops(true);
    // This replaces Qt's default options instead of adding to them, so animated docks are off
    // because they are not listed.
    setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    mWorkspace = new OvxWorkspace(this);
    setCentralWidget(mWorkspace);
    // One shortcut for the three-key sequence that toggles the frame counter.
    mShowFPS = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F, Ctrl+P, Ctrl+S")), this);
    connect(mShowFPS, &QShortcut::activated, this, &ApplicationWindow::slotShowFPS);
    keepDialogFramesOnScreen(this);
}

// Runs in two situations. After the engine's destruction message mObject is already null and only
// the window's own parts go. If Qt deletes the window first, the engine object is destroyed from
// here.
ApplicationWindow::~ApplicationWindow() {
    delete mMenuHandler;
    mMenuHandler = nullptr;
    if (mSplash) delete mSplash;
    sDEObject* object = mObject;
    mObject = nullptr;
    if (object) {
        // Both links must be cleared before DEDestroyObject: the destruction message would
        // otherwise find this window and call hide and deleteLater on it in the middle of its
        // destructor.
        if (auto* rep = static_cast<Rep*>(DEGetRep(object, DE_ID_APPLICATION_WINDOW))) rep->window = nullptr;
        if (auto* base = static_cast<WindowRep*>(DEGetRep(object, DE_ID_WINDOW))) base->w = nullptr;
        DEDestroyObject(object);
    }
}

void ApplicationWindow::closeSplashScreen() {
    if (mSplash) mSplash->close();
    mSplash = nullptr;
    mSplashTimeout = -1;
    // Lets the closing take effect on screen before the caller goes on. Other pending events are
    // handled here as well, so the members are reset first.
    QApplication::processEvents();
}

void ApplicationWindow::slotShowFPS() {
    if (!mApplication) return;
    const QString key = QStringLiteral("default_app_settings/show_fps");
    setSettingsInt(mApplication, key, checkSettingsBool(mApplication, key) ? 0 : 1);
}

// Places the windows as full-width rows of equal height, unless one needs more. With a height of
// 900 and three windows the rows start at 0, 300 and 600; if the first needs 400, they start at 0,
// 400 and 700, and the last ends at 1000, below the visible area.
void ApplicationWindow::stackWindows() {
    QList<QMdiSubWindow*> windows = mWorkspace->subWindowList();
    if (windows.isEmpty()) return;
    int n = static_cast<int>(windows.size());
    int H = mWorkspace->viewport()->height();
    int W = mWorkspace->viewport()->width();
    int y = 0;
    for (QMdiSubWindow* w : windows) {
        // Restored first, because the frame height measured next and the new geometry are meant
        // for a window in its normal state.
        if (w->isMaximized() || w->isMinimized()) w->showNormal();
        // Title bar and borders: the height of the subwindow without its content. The content's
        // minimum height does not include them, so they are added to it.
        int frame = w->height() - (w->widget() ? w->widget()->height() : 0);
        int minimum = (w->widget() ? w->widget()->minimumHeight() : 0) + std::max(frame, 0);
        int h = std::max(H / n, minimum);
        w->setGeometry(0, y, W, h);
        y += h;
    }
}

int ApplicationWindow::processMessage(int message, void* argument) {
    switch (message) {
        case DE_ID_NOTIFY_OWNER_CHANGED:
            // The owner is the application object that settings, menus, closing and drops go to.
            // The base class gets the message as well.
            mApplication = static_cast<sDEObject*>(argument);
            return window_proc(mObject, message, argument);
        case DE_ID_ATTACH_SPLASH_SCREEN: {
            auto* splash = static_cast<QWidget*>(argument);
            // One splash screen at a time. mSplash is a QPointer and turns null when the widget is
            // deleted, after which another can be attached.
            if (mSplash || !splash) return -1;
            mSplash = splash;
            int timeout = 3000;
            getSettingsInt(DEGetOwner(mObject), QStringLiteral("app_settings/splash_screen_timeout"),
                           &timeout);
            mSplashTimeout = -1;
            // A shorter time, such as 2000, starts no timer and leaves mSplashTimeout at -1; the
            // splash screen then waits for the closing message. The timer is bound to the splash
            // widget, so it does not fire once that is deleted.
            if (timeout >= 3000) {
                mSplashTimeout = timeout;
                QTimer::singleShot(timeout, splash, &QWidget::close);
            }
            return 1;
        }
        case DE_ID_CLOSE_SPLASH_SCREEN:
            closeSplashScreen();
            return 0;
        case DE_ID_GET_CHILD_WINDOW_CREATION_DATA: {
            auto* wcd = static_cast<DEChildWindowCreationData*>(argument);
            if (DEQT_FAILS(kSource, wcd != 0)) return -1;
            wcd->window = nullptr;
            // The workspace is handed out as the parent, which puts document windows inside the
            // MDI area.
            wcd->parent = mWorkspace;
            return 0;
        }
        case DE_ID_LAYOUT_WORKSPACE: {
            // 1 cascades, 2 tiles and 3 stacks the windows; other values change nothing and still
            // answer 1.
            auto* dlw = static_cast<int*>(argument);
            if (DEQT_FAILS(kSource, dlw != 0)) return -1;
            if (*dlw == 1) mWorkspace->cascadeSubWindows();
            if (*dlw == 2) mWorkspace->tileSubWindows();
            if (*dlw == 3) stackWindows();
            return 1;
        }
        case DE_ID_NOTIFY_LANGUAGE_CHANGED:
            removeTranslator(mApplication);
            clearImageCaches();
            installTranslator(mApplication);
            return 1;
        case DE_ID_SET_WINDOW_INFO: {
            auto* wi = static_cast<DEWindowInfo*>(argument);
            if (DEQT_FAILS(kSource, wi != 0)) return -1;
            // Changed in a copy, so the caller's record keeps its values. A request to minimize
            // reaches the base class as a hidden window in normal state.
            DEWindowInfo info = *wi;
            if (info.state == DE_WINDOW_MINIMIZED) {
                info.state = DE_WINDOW_NORMAL;
                info.hidden = true;
            }
            return window_proc(mObject, message, &info);
        }
        case DE_ID_SET_WINDOW_MENU: {
            QMenuBar* mMenubar = menuBar();
            if (DEQT_FAILS(kSource, mMenubar != 0)) return -1;
            // The old handler may be running the command that rebuilds the
            // menus: it goes once control is back in the event loop.
            if (mMenuHandler) {
                mMenuHandler->retire();
                mMenuHandler->deleteLater();
            }
            // Reset at once, so that neither menuHandler() nor the destructor meets the retired
            // handler. A null menu then simply leaves the bar empty.
            mMenuHandler = nullptr;
            mMenubar->clear();
            if (auto* menu = static_cast<sDEObject*>(argument)) {
                mMenuHandler = createMenuBarHandler(mApplication, menu, mMenubar);
                if (!mMenuHandler) return -1;
            }
            return 0;
        }
        case DE_ID_SET_WINDOW_TITLE: {
            auto* title = static_cast<const DEWChar*>(argument);
            if (DEQT_FAILS(kSource, title != 0)) return -1;
            setWindowTitle(QString::fromUtf16(title));
            return 0;
        }
        case DE_ID_HAS_MODAL_DIALOG:
            return QApplication::activeModalWidget() ? 1 : 0;
        case DE_ID_SHOW_WINDOW:
            // show() alone would leave a minimized window minimized.
            if (isMinimized()) {
                showNormal();
                activateWindow();
            }
            show();
            return 1;
        default:
            return window_proc(mObject, message, argument);
    }
}

// Only the answer 0 from the application, or having no application, lets the window close; an
// error answer keeps it open too.
void ApplicationWindow::closeEvent(QCloseEvent* event) {
    if (!mApplication || DEProcessMessage(mApplication, DE_ID_CLOSE_APPLICATION, nullptr) == 0) {
        event->accept();
    } else {
        event->ignore();
    }
}

// Shared by enter, move and drop; only the type differs. The mime data is wrapped in an engine
// object that lives for this one call, so the receiver must not hold on to it.
void ApplicationWindow::handleDrop(QDropEvent* event, int type) {
    sDEObject* wrapper = createLocalClipboard(event->mimeData());
    if (!wrapper || !mApplication) {
        if (wrapper) DEDestroyObject(wrapper);
        return event->ignore();
    }
    DEProcessInputEventInfo record{};
    record.type = type;
    record.x = event->position().toPoint().x();
    record.y = event->position().toPoint().y();
    record.dragObject = wrapper;
    record.dataFormat = 0;
    DEProcessMessage(mApplication, DE_ID_PROCESS_INPUT_EVENT, &record);
    // The application accepts by setting dragObject to null in the record. The wrapper is still
    // destroyed below through the local pointer, whatever the answer.
    if (record.dragObject == nullptr) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
    DEDestroyObject(wrapper);
}

void ApplicationWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Entering is reported as a drag over. Qt sends a widget the moves and the drop only after it
    // has accepted the enter event, so the application has to accept here already.
    handleDrop(event, DE_EVENT_DRAG_OVER);
}

void ApplicationWindow::dragMoveEvent(QDragMoveEvent* event) {
    handleDrop(event, DE_EVENT_DRAG_OVER);
}

void ApplicationWindow::dropEvent(QDropEvent* event) {
    handleDrop(event, DE_EVENT_DROP);
}

bool ApplicationWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate && menuBar() && menuBar()->hasFocus()) {
        // Sent directly to the menu bar as a notification; Qt's own record of which widget has the
        // focus does not change through it.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(menuBar(), &out);
    }
    return QMainWindow::event(event);
}

int application_window_proc(sDEObject* object, int message, void* argument) {
    // Messages without an object are addressed to the class, so there is no Rep to look up.
    if (!object) {
        switch (message) {
            case DE_ID_LOAD_APPLICATION_CONSTANTS:
                installTranslator(static_cast<sDEObject*>(argument));
                QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
                return 1;
            case DE_ID_UNLOAD_APPLICATION_CONSTANTS:
                removeTranslator(static_cast<sDEObject*>(argument));
                clearImageCaches();
                return 1;
            case DE_ID_OPEN_URL_IN_DEFAULT_BROWSER:
                return openUrlInDefaultBrowser(static_cast<const DEWChar*>(argument));
            default:
                return 0;
        }
    }
    auto* rep = static_cast<Rep*>(DEGetRep(object, DE_ID_APPLICATION_WINDOW));
    if (DEQT_FAILS(kSource, rep != 0)) return -1;
    if (message == DE_ID_NOTIFY_CREATION) {
        auto* wcd = argument;
        if (DEQT_FAILS(kSource, wcd != 0)) return -1;
        rep->window = new ApplicationWindow(object);
        // The base class receives the new widget as the argument in place of the creation data.
        return window_proc(object, message, static_cast<QWidget*>(rep->window));
    }
    if (message == DE_ID_NOTIFY_DESTRUCTION) {
        ApplicationWindow* window = rep->window;
        rep->window = nullptr;
        if (auto* base = static_cast<WindowRep*>(DEGetRep(object, DE_ID_WINDOW))) base->w = nullptr;
        if (window) {
            // The window is deleted later, from the event loop, and its destructor would destroy
            // the engine object a second time if it still knew it. Hiding removes it from the
            // screen until then.
            window->forgetObject();
            window->hide();
            window->deleteLater();
        }
        return 0;
    }
    ApplicationWindow* aw = rep->window;
    if (DEQT_FAILS(kSource, aw != 0)) return -1;
    return aw->processMessage(message, argument);
}

bool register_application_window() {
    // Fetched only as a check: the base class has to be registered before this one.
    DEMessageProc baseProc = DEGetClassMessageProc(DE_ID_WINDOW);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_APPLICATION_WINDOW, DE_ID_WINDOW, sizeof(Rep), application_window_proc) > 0;
}

}  // namespace deqt

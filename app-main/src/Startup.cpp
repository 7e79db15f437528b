#include "Startup.h"

#include <ovxde/DEConsole.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEMenus.h>
#include <ovxbase/BaseIds.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QDir>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <vector>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "AppUtils.h"
#include "MainApplication.h"
#include "SingleInstance.h"
#include "SettingsToken.h"
#include "application.h"

namespace app {

namespace {

// The console of the program on stderr: a line for each warning and error.
// Debug messages (the core's notes, File > Dump to console) stay out of it,
// as they stay out of the design's console of the program, which has none.
struct StderrConsole {
    int level = 0;
    std::u16string line;

    static void marker(void* user, int code) {
        auto* self = static_cast<StderrConsole*>(user);
        if (code == DEEnd) {
            if (self->level == DEWarning || self->level == DEError) {
                std::string text = QString::fromStdU16String(self->line).toStdString();
                while (!text.empty() && text.back() == '\n') text.pop_back();
                const char* prefix = self->level == DEError ? "ERROR: " : "WARNING: ";
                std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
                std::fflush(stderr);
            }
            self->line.clear();
            self->level = 0;
        } else {
            self->line.clear();
            self->level = code;
        }
    }
    static void write(void* user, const DEWChar* text, int count) {
        auto* self = static_cast<StderrConsole*>(user);
        if (text != nullptr && count > 0) self->line.append(text, static_cast<size_t>(count));
    }
};

std::function<void(sDEObject*)>& startedHook() {
    static std::function<void(sDEObject*)> hook;
    return hook;
}

StderrConsole& stderrConsole() {
    static StderrConsole console;
    return console;
}

void error(const char* text) { consoleMessage(DEError, QString::fromUtf8(text)); }
void warning(const char* text) { consoleMessage(DEWarning, QString::fromUtf8(text)); }

int parseFile(sDEObject* application, const QString& name) {
    const std::u16string n = name.toStdU16String();
    return DEProcessMessage(application, DE_ID_PARSE_APPLICATION_FILE, const_cast<char16_t*>(n.c_str()));
}

// The names of the members the program gives a document, interned once in
// a fixed order: a document writes its named members in the order of their
// ids, so that it saves the same bytes whether the process began with a
// file holding them or made them itself.
void internDocumentMemberNames() {
    for (const char16_t* name :
         {u"history_data", u"history_window", u"embedded_toolbar", u"document_toolbar", u"doc_settings"})
        DEGetStringIndex(name, 1);
}

void collectInto(void* user, void* item) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
}

// SIGINT and SIGTERM end the session in order, without questions: the
// handler only writes a byte that the event loop reads. A second signal
// meets the default action again.
int signalPipe[2] = {-1, -1};
void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    if (signalPipe[1] >= 0) (void)!write(signalPipe[1], &byte, 1);
    errno = saved;
}

class SignalBridge {
public:
    explicit SignalBridge(MainApplication* qtApp) {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
        notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, qtApp, [this, qtApp] {
            char byte = 0;
            (void)!read(signalPipe[0], &byte, 1);
            notifier_->setEnabled(false);
            restoreDefaults();
            qtApp->endSession();
        });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    ~SignalBridge() {
        restoreDefaults();
        notifier_.reset();
        for (int& fd : signalPipe) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }
    SignalBridge(const SignalBridge&) = delete;
    SignalBridge& operator=(const SignalBridge&) = delete;

private:
    static void restoreDefaults() {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The palettes floating over the main window come forward with it: a
// window manager that does not keep a window's palettes over it would
// otherwise leave them under it.
void raisePalettesOver(QWidget* main) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->windowType() == Qt::Tool && w->isVisible() && w->parentWidget() != nullptr &&
            w->parentWidget()->window() == main)
            w->raise();
}

// Shows, raises and activates the main window, its palettes over it. A box
// already asking over it (the question of a start, the reason a file did
// not open) stays on top and keeps the keyboard: raised over the box, the
// main window hid it, and the box looked missing or black while it waited
// for its answer.
void bringMainWindowForward() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("deqt::ApplicationWindow")) {
            w->show();
            w->raise();
            raisePalettesOver(w);
            if (QApplication::activeModalWidget() == nullptr) w->activateWindow();
        }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

}  // namespace

void setStartedHook(std::function<void(sDEObject*)> hook) { startedHook() = std::move(hook); }

QStringList argumentList(int argc, char** argv) {
    QStringList list;
    for (int i = 0; i < argc; ++i) {
        if (argv[i] == nullptr || argv[i][0] == '\0') continue;
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // A file named relative to this start's folder is named whole: the
        // running program it may be handed to, and the recent files read by
        // later starts, have other folders.
        const bool relativeFile = i > 0 && !argument.startsWith(QLatin1Char('-')) && QDir::isRelativePath(argument);
        list << (relativeFile ? QDir::cleanPath(QDir::current().absoluteFilePath(argument)) : argument);
    }
    return list;
}

int runProgram(int& argc, char** argv) {
    const QStringList arguments = argumentList(argc, argv);
    bool status = true;
    auto qtApp = std::make_unique<MainApplication>(argc, argv);

    // One instance per user: later starts hand their arguments over.
    SingleInstance instance;
    switch (instance.startOrHandOver(arguments, 5000)) {
        case SingleInstance::Start::First:
            break;
        case SingleInstance::Start::HandedOver:
            return 0;
        case SingleInstance::Start::NoAnswer:
            std::fprintf(stderr, "ERROR: The running Orvel3D did not answer.\n");
            return 3;
    }
    QObject::connect(&instance, &SingleInstance::messageReceived, qtApp.get(), [&qtApp](const QStringList& list) {
        qtApp->handleArguments(list);
        bringMainWindowForward();
    });
    instance.listen();
    // An ending session takes no second start any more.
    qtApp->setEndingHook([&instance] { instance.stopListening(); });
    auto signalBridge = std::make_unique<SignalBridge>(qtApp.get());

    const QString folder = applicationFolder();

    if (DEInitialize(u"h64", nullptr) < 0) {
        std::fprintf(stderr, "ERROR: Could not initialize the OVX Engine.\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    DEConsole console{&StderrConsole::marker, &StderrConsole::write, &stderrConsole()};
    DESetConsole(&console);

    for (const char16_t* module : {u"base", u"geometry3", u"interface", u"interface-qt"})
        status = DELoadModule(module, nullptr, nullptr) >= 0 && status;
    status = status && register_application();
    if (!status) error("Loading application modules.");
    internDocumentMemberNames();

    sDEObject* application = nullptr;
    sDEObject* mainWindow = nullptr;
    if (status) {
        application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        if (application == nullptr) {
            error("Creating application.");
            status = false;
        }
    }
    if (status) {
        const std::u16string dir = folder.toStdU16String();
        if (DEProcessMessage(application, DE_ID_SET_APPLICATION_DIR, const_cast<char16_t*>(dir.c_str())) < 0) {
            error("Setting application directory.");
            status = false;
        }
        if (parseFile(application, QStringLiteral("etc/settings")) < 0) status = false;
        if (DEProcessMessage(application, DE_ID_IO_SETTINGS, nullptr) < 0) status = false;
    }
    if (status) {
        int answer = 0;
        const QString language = settingsString(application, QStringLiteral("app_settings/language"), &answer);
        bool loaded = answer > 0 && deqt::isPlainName(language) && loadStringTables(application, language);
        if (!loaded) loaded = loadStringTables(application, QStringLiteral("fr_fr"));
        if (!loaded) loaded = loadStringTables(application, QStringLiteral("en_us"));
        if (!loaded) {
            error("Load language file.");
            status = false;
        }
    }
    bool windows = status;
    if (status) {
        if (parseFile(application, QStringLiteral("etc/images")) < 1) {
            error("Loading images.");
            status = false;
        }
        int answer = 0;
        const QString size = settingsString(application, QStringLiteral("app_settings/bitmaps_size"), &answer);
        int parsed = answer == 1 ? loadBitmapSet(application, deqt::settingsToken(size, QStringLiteral("48"))) : 0;
        if (parsed < 1) {
            warning("Parse application file failed...");
            parsed = loadBitmapSet(application, QStringLiteral("48"));
            if (parsed > 0) warning("Parse application file fallback succeed.");
            else error("Parse application file fallback.");
        }
        status = status && parsed > 0;
        windows = status;
    }
    if (windows) {
        const struct {
            const char* file;
            const char* message;
        } files[] = {{"etc/colors", "Loading colors."}, {"etc/constants", "Loading constants."},
                     {"etc/nets", "Loading nets."},     {"etc/menus", "Loading menus."},
                     {"etc/tools", "Loading tools."},   {"etc/styles", "Loading styles."}};
        for (const auto& f : files)
            if (parseFile(application, QString::fromLatin1(f.file)) < 1) {
                error(f.message);
                status = false;
            }
        if (DEProcessClassMessage(DE_ID_GSTYLE, DE_ID_LOAD_APPLICATION_CONSTANTS, application) < 0) {
            error("Loading internal style constants.");
            status = false;
        }
        if (parseFile(application, QStringLiteral("etc/views")) < 1) {
            error("Loading views.");
            status = false;
        }
        if (DEProcessClassMessage(DE_ID_APPLICATION_WINDOW, DE_ID_LOAD_APPLICATION_CONSTANTS, application) < 0) {
            error("Loading initialization files.");
            status = false;
        }
        std::vector<sDEObject*> members;
        DEObjectEnumerator e{&collectInto, &members};
        DEGetMembersMatchingClass(application, 0, &e);
        for (sDEObject* m : members)
            if (DEGetObjectStateBits(m, DE_STATE_INACTIVABLE) != 0) DEUpdatePrimitiveActivity(m);
        for (sDEObject* m : members) DEScheduleUpdateLinks(m);
    }
    if (status) {
        DEChildWindowCreationData data{reinterpret_cast<QWidget*>(qtApp.get()), nullptr};
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, &data);
        if (mainWindow == nullptr) {
            error("Creating application window.");
            status = false;
        }
    }
    if (status) {
        sDEObject* clipboard = DECreateObject(DE_ID_CLIPBOARD, application, nullptr);
        if (clipboard != nullptr) {
            DEAssignSpecificID(clipboard, DEGetStringIndex(u"clipboard", 1));
            DECreateObject(DE_ID_SYSTEM_CLIPBOARD, clipboard, nullptr);
        }
        status = DEProcessMessage(application, DE_ID_SET_WINDOW_MENU, nullptr) >= 0 &&
                 DEProcessMessage(application, DE_ID_SET_WINDOW_TITLE, nullptr) >= 0;
    }
    if (status) {
        DEProcessMessage(mainWindow, DE_ID_LOAD_WINDOW_INFO, application);
        // The application's windows beside the main one, made and loaded in
        // this order (help window, style box, view palette, animation,
        // replay, expression and coordinates palettes); a class the Qt module
        // does not build yet is not made, so its menu item stays disabled.
        // The printer interface has no window to load or show.
        static const int kWindows[] = {DE_ID_HELP_WINDOW,         DE_ID_STYLE_BOX,
                                       DE_ID_VIEW_PALETTE,        DE_ID_ANIMATION_PALETTE,
                                       DE_ID_REPLAY_CONSTRUCTION_PALETTE, DE_ID_EXPRESSION_PALETTE,
                                       DE_ID_COORDINATES_PALETTE};
        std::vector<sDEObject*> windows;
        for (int classId : kWindows) windows.push_back(DECreateObject(classId, application, mainWindow));
        DECreateObject(DE_ID_PRINTER_INTERFACE, application, mainWindow);
        for (sDEObject* window : windows)
            if (window != nullptr) DEProcessMessage(window, DE_ID_LOAD_WINDOW_INFO, application);
        DEProcessMessage(mainWindow, DE_ID_SHOW_WINDOW, nullptr);
        if (Application* app = applicationOf(application))
            if (sDEObject* expression = app->windowOfClass(DE_ID_EXPRESSION_PALETTE)) DEProcessMessage(expression, DE_ID_HIDE_WINDOW, nullptr);
        // A program just started takes the keyboard and the mouse: the
        // document areas take input only in the active window, and without
        // a window manager (a virtual display) nobody else would activate it.
        QTimer::singleShot(0, bringMainWindowForward);
        if (checkCrashFlag()) {
            bool found = false;
            const std::u16string text = lookupString(application, QStringLiteral("last_session_crash_string"), &found).toStdU16String();
            DEMessageBoxDialogInfo info{0, 6, 6, 0, reinterpret_cast<const unsigned short*>(text.c_str())};
            DEProcessMessage(application, DE_ID_RUN_MESSAGE_BOX_DIALOG, &info);
            if (info.answer != 2) status = false;
        }
    }
    if (status) {
        setCrashFlag();
        openCommandLineDocuments(arguments, application);
        Application* app = applicationOf(application);
        if (app != nullptr && app->documents().empty()) {
            const int id = DEGetStringIndex(u"file_new_menu", 0);
            if (sDEObject* item = id > 0 ? DEGetMemberByID(application, id) : nullptr) {
                DEMenuActivationInfo info{item, 0};
                DEProcessMessage(application, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
            }
        }
        std::u16string pluginVersion = getInstalledPluginVersion().toStdU16String();
        DEProcessMessage(application, DE_ID_SET_INSTALLED_PLUGIN_INFO_STRING, pluginVersion.data());

        QObject::connect(qtApp.get(), &QGuiApplication::lastWindowClosed, qtApp.get(), &QCoreApplication::quit);
        if (startedHook()) startedHook()(application);
        // OVX_EXIT_AFTER_FIRST_FRAME=1: the program ends normally once the
        // first document area has shown a frame (timing of a cold start).
        if (qgetenv("OVX_EXIT_AFTER_FIRST_FRAME") == "1") {
            auto done = std::make_shared<bool>(false);
            auto close = [application, done] {
                if (*done) return;
                *done = true;
                if (DEProcessMessage(application, DE_ID_CLOSE_APPLICATION, nullptr) == 0) QCoreApplication::quit();
            };
            // The areas live in the interface module: their signal is named.
            // Queued, the program closes after the frame is on the screen.
            auto* closing = new QTimer(qtApp.get());
            closing->setSingleShot(true);
            QObject::connect(closing, &QTimer::timeout, qtApp.get(), close);
            bool watched = false;
            for (QWidget* w : QApplication::allWidgets())
                if (w->inherits("deqt::DocumentRenderingArea") &&
                    QObject::connect(w, SIGNAL(frameSwapped()), closing, SLOT(start()), Qt::QueuedConnection))
                    watched = true;
            if (!watched) closing->start();
        }
        qtApp->run(application);
        clearCrashFlag();
    }

    if (application != nullptr) {
        if (Application* app = applicationOf(application)) app->discardDocuments();
        DEProcessClassMessage(DE_ID_APPLICATION_WINDOW, DE_ID_UNLOAD_APPLICATION_CONSTANTS, application);
        DEDestroyObject(application);
    }
    DESetConsole(nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DETerminate();
    signalBridge.reset();
    instance.stopListening();
    qtApp.reset();
    return status ? 0 : 3;
}

}  // namespace app

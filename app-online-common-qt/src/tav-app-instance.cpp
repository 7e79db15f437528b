// The online engine instance and the document side of the online edition.
#include "tav-app-instance.h"

#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>

#include "AppUtils.h"
#include "ConvertOldDocument.h"
#include "QtUtils.h"
#include "application.h"
#include "tav-doc-instance.h"
#include "text-interface.h"

namespace {

constexpr int kLargestDocument = 64 * 1024 * 1024;          // bytes, uncompressed
// Base64 carries 3 bytes in 4 characters, so this admits 72 MiB of compressed bytes, above the
// limit for the document itself.
constexpr qsizetype kLargestCompressedText = 96 * 1024 * 1024;  // characters of Base64

// What the online edition and the viewer do differently when they start.
struct EditionSteps {
    std::vector<const char16_t*> modules;  // loaded in this order from the library folder
    bool (*registerClasses)();
    bool languageRequired;                 // else the fallbacks serve a missing setting too
    std::vector<const char*> languageFallbacks;
    bool bitmapsAndMenus;
    bool viewerSettings;  // viewer mode and no popup changes
};

bool registerApplicationAlone() { return app::register_application(); }

// Both sets are built once and live as long as the module, so the reference stays valid and start
// and stop work from the same module list.
const EditionSteps& stepsOf(app::Edition edition) {
    static const EditionSteps online{{u"base", u"geometry3", u"interface"}, &app::registerOnlineClasses, true,
                                     {"en_us"}, true, false};
    static const EditionSteps viewer{{u"base", u"geometry3", u"interface", u"interface-qt"},
                                     &registerApplicationAlone, false, {"fr_fr", "en_us"}, false, true};
    return edition == app::Edition::Viewer ? viewer : online;
}

// The module-wide state: one engine per embedding module.
struct InstanceState {
    std::u16string root;
    QSemaphore lock{1};
    // Set by the constructor of Orvel3Instance and reset in releaseEngineOf(); null means that no
    // engine is available to documents.
    sDEObject* application = nullptr;
    Orvel3Instance* instance = nullptr;
    bool hasConsole = false;
    DEConsole console{};
};

InstanceState& state() {
    static InstanceState s;
    return s;
}

// One entry that creates or destroys engine-wide state. Entries never nest:
// an entry made while another one runs (on this thread) is refused instead of
// waiting for itself.
class InstanceLock {
public:
    // Does not wait: a failed attempt shows only in held(), which each entry must check before it
    // touches the state.
    InstanceLock() : held_(state().lock.tryAcquire()) {}
    ~InstanceLock() {
        if (held_) state().lock.release();
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    bool held() const { return held_; }

private:
    bool held_;
};

void installConsole() { DESetConsole(state().hasConsole ? &state().console : nullptr); }

int send(sDEObject* object, int message, void* argument = nullptr) {
    return object != nullptr ? DEProcessMessage(object, message, argument) : 0;
}

// The message takes a mutable pointer, hence the cast; the local string keeps the text alive for
// the length of the call.
int parseFile(sDEObject* application, const QString& name) {
    const std::u16string n = name.toStdU16String();
    return DEProcessMessage(application, DE_ID_PARSE_APPLICATION_FILE, const_cast<char16_t*>(n.c_str()));
}

// Ends what a start-up began: the application object, the modules loaded,
// the core. Deferred deletions are delivered while the modules' code is
// still loaded.
void shutDownEngine(sDEObject* application, const std::vector<const char16_t*>& modules, app::Edition edition) {
    DEProcessTasks(0);
    if (application != nullptr) {
        // The viewer's Qt module clears its own caches when the constants go.
        if (edition == app::Edition::Online) deqt::clearImageCaches();
        DEProcessClassMessage(DE_ID_APPLICATION_WINDOW, DE_ID_UNLOAD_APPLICATION_CONSTANTS, application);
        DEDestroyObject(application);
    }
    if (QCoreApplication::instance() != nullptr) QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char16_t* module : modules) DEUnloadModule(module);
    DETerminate();
}

// Start-up steps 14 to 19: the string tables, bitmaps and data files.
bool loadDataFiles(sDEObject* application, const QString& prefix, const EditionSteps& steps) {
    bool ok = true;
    int answer = 0;
    const QString language = app::settingsString(application, QStringLiteral("app_settings/language"), &answer);
    // An answer of 1 means the setting was found. With language de_de the file strings_de_de is
    // tried first, and the fallbacks count only if it gives nothing.
    bool strings = answer == 1 && parseFile(application, prefix + QStringLiteral("strings_") + language) > 0;
    // The online edition fails here without the setting; the viewer goes on with strings_fr_fr,
    // then strings_en_us. The files below are still parsed after a failure, but the final answer
    // stays false.
    if (answer != 1 && steps.languageRequired) {
        ok = false;
    } else {
        for (const char* fallback : steps.languageFallbacks)
            if (!strings) strings = parseFile(application, prefix + QStringLiteral("strings_") + QLatin1String(fallback)) > 0;
        ok = strings;
    }
    if (steps.bitmapsAndMenus) {
        const QString size = app::settingsString(application, QStringLiteral("app_settings/bitmaps_size"), &answer);
        // A size setting of 32 asks for bitmaps_32; without the setting the count stays 0 and the
        // default set is parsed.
        int bitmaps = answer == 1 ? parseFile(application, prefix + QStringLiteral("bitmaps_") + size) : 0;
        // Any answer below 1, an empty file too, takes the default set.
        if (bitmaps < 1) bitmaps = parseFile(application, prefix + QStringLiteral("bitmaps_48"));
        if (bitmaps <= 0) ok = false;
    }
    for (const char* name : {"colors", "constants", "nets", "menus", "tools", "styles", "images"}) {
        if (!steps.bitmapsAndMenus && std::strcmp(name, "menus") == 0) continue;
        if (parseFile(application, prefix + QLatin1String(name)) <= 0) ok = false;
    }
    if (DEProcessClassMessage(DE_ID_GSTYLE, DE_ID_LOAD_APPLICATION_CONSTANTS, application) < 0) ok = false;
    if (DEProcessClassMessage(DE_ID_APPLICATION_WINDOW, DE_ID_LOAD_APPLICATION_CONSTANTS, application) < 0) ok = false;
    if (parseFile(application, prefix + QStringLiteral("views")) <= 0) ok = false;
    return ok;
}

// The text of a document as its writer hands it out, in pieces of 16-bit
// code units: a surrogate pair is one character (it may be split between two
// pieces), a lone half stands for U+FFFD.
template <class Sink>
struct DocumentTextWriter {
    Sink sink;
    // The first half of a pair whose second half has not arrived yet, 0 when none is pending; it
    // must survive from one piece to the next.
    char16_t high = 0;

    // D83D followed by DE00 reaches the sink as one pair; D83D followed by 'A' gives U+FFFD and
    // then 'A'. When a high half follows another, the first becomes U+FFFD and the second waits in
    // its turn.
    void unit(char16_t c) {
        const bool isHigh = c >= 0xD800 && c < 0xDC00;
        const bool isLow = c >= 0xDC00 && c < 0xE000;
        if (high != 0) {
            const char16_t first = high;
            high = 0;
            if (isLow) return sink.pair(first, c);
            sink.put(0xFFFD);
        }
        if (isHigh) high = c;
        else sink.put(isLow ? char16_t(0xFFFD) : c);
    }
    // Must follow the last piece, or a high half at the very end would vanish without a
    // replacement.
    void finish() {
        if (high != 0) sink.put(0xFFFD);
        high = 0;
    }
    static void write(void* user, const DEWChar* text, int count) {
        auto* self = static_cast<DocumentTextWriter*>(user);
        if (text == nullptr) return;
        int i = 0;
        while (i < count) {
            // Runs without surrogates go in one piece.
            int run = i;
            // No run is started while a high half is pending, because the next unit decides what
            // becomes of it.
            if (self->high == 0)
                while (run < count && (text[run] < 0xD800 || text[run] >= 0xE000) && Sink::plain(text[run])) ++run;
            if (run > i) {
                self->sink.run(text + i, run - i);
                i = run;
                continue;
            }
            self->unit(text[i++]);
        }
    }
};

// UTF-8 bytes; a pair is one 4-byte sequence.
struct Utf8Sink {
    // The pointer lets the sink be copied into the writer and still fill the caller's buffer.
    std::string* out;

    // Only ASCII can be narrowed unit by unit, so run() needs no encoding step.
    static bool plain(char16_t c) { return c < 0x80; }
    void run(const char16_t* text, int count) {
        const size_t at = out->size();
        out->resize(at + static_cast<size_t>(count));
        char* to = &(*out)[at];
        for (int k = 0; k < count; ++k) to[k] = static_cast<char>(text[k]);
    }
    // U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC. Surrogates do not arrive here, since
    // unit() has paired or replaced them.
    void put(char16_t c) {
        if (c < 0x80) {
            out->push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            const char bytes[] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
            out->append(bytes, 2);
        } else {
            const char bytes[] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                                  static_cast<char>(0x80 | (c & 0x3F))};
            out->append(bytes, 3);
        }
    }
    void pair(char16_t high, char16_t low) {
        // For D83D DE00, 0x3D shifted by 10 gives 0xF400; adding 0x200 and 0x10000 makes U+1F600,
        // written as F0 9F 98 80.
        const char32_t c = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (low - 0xDC00);
        const char bytes[] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        out->append(bytes, 4);
    }
};

// The same text as 16-bit code units: what the UTF-8 bytes decode to. It is
// collected in blocks of a fixed size and copied once into the result: a
// string grown in place copies and faults in its pages anew at each growth.
struct Utf16Sink {
    static constexpr size_t kBlock = size_t(1) << 15;  // code units: 64 KiB, below the heap's mapping threshold
    std::vector<std::u16string>* blocks;

    static bool plain(char16_t) { return true; }
    // Returns a block with at least one free unit, so run() makes progress on each pass; the
    // reserve keeps appends within a block from reallocating.
    std::u16string& space() {
        if (blocks->empty() || blocks->back().size() == kBlock) {
            blocks->emplace_back();
            blocks->back().reserve(kBlock);
        }
        return blocks->back();
    }
    void run(const char16_t* text, int count) {
        size_t left = static_cast<size_t>(count);
        while (left > 0) {
            std::u16string& block = space();
            // A run of 40000 units into an empty list fills one block with 32768 and puts 7232
            // into the next.
            const size_t n = std::min(left, kBlock - block.size());
            block.append(text, n);
            text += n;
            left -= n;
        }
    }
    void put(char16_t c) { space().push_back(c); }
    void pair(char16_t high, char16_t low) {
        // The halves may land in two different blocks; joined() puts them side by side again.
        put(high);
        put(low);
    }
    static QString joined(const std::vector<std::u16string>& blocks) {
        size_t total = 0;
        for (const std::u16string& block : blocks) total += block.size();
        // The size is the sum of the blocks, so the copies below overwrite every uninitialized
        // unit.
        QString text(static_cast<qsizetype>(total), Qt::Uninitialized);
        char16_t* to = reinterpret_cast<char16_t*>(text.data());
        for (const std::u16string& block : blocks) to = std::copy(block.begin(), block.end(), to);
        return text;
    }
};

}  // namespace

// The tree of a URL text: absolute local paths and file: URLs are read from
// their decoded path, other absolute URLs by the core (file:, http:, https:).
sDETreeRep* app::parseDocumentUrl(const QString& text) {
    const QUrl url(text);
    if (url.scheme().isEmpty()) {
        // A text without a scheme is relative unless it is an absolute path.
        if (!text.startsWith(QLatin1Char('/'))) return nullptr;
        // Taken literally, with no percent decoding: "%20" in such a path stays three characters,
        // whereas toLocalFile() below turns it into a space.
        const std::u16string path = text.toStdU16String();
        return DEParseTreeRepFromLocalFile(path.c_str());
    }
    if (url.isLocalFile()) {
        const QString host = url.host();
        const QString path = url.toLocalFile();
        // toLocalFile() would make a network path of a host name, so only an empty host or
        // localhost counts as this machine.
        if (!host.isEmpty() && host != QLatin1String("localhost")) return nullptr;
        if (!QDir::isAbsolutePath(path)) return nullptr;
        const std::u16string p = path.toStdU16String();
        return DEParseTreeRepFromLocalFile(p.c_str());
    }
    const QByteArray utf8 = text.toUtf8();
    return DEParseTreeRepFromURL(utf8.constData());
}

namespace {

void warnOversize() {
    app::consoleMessage(DEWarning, QStringLiteral("Compressed document refused: larger than 64 MiB."));
}

}  // namespace

// The loop level at creation is the yardstick for nesting: a deeper level later means that some
// inner event loop, such as a dialog's, is running.
Orvel3Instance::Orvel3Instance(sDEObject* application, app::Edition edition)
    : QObject(nullptr),
      mEdition(edition),
      mLastEngineRun(DEGetTimeInMS()),
      mLoopLevel(QThread::currentThread()->loopLevel()),
      mRefreshTimer(new QTimer(this)),
      mHighlightTimer(new QTimer(this)) {
    state().application = application;
    mRefreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    // Single shot, because each pass of updateDynamicEngine() decides whether and when the next
    // one runs.
    mRefreshTimer->setSingleShot(true);
    connect(mRefreshTimer, &QTimer::timeout, this, &Orvel3Instance::updateDynamicEngine);
    connect(mHighlightTimer, &QTimer::timeout, this, &Orvel3Instance::hiliteFreePointsTimerCallback);
    mHighlightTimer->start(500);
    // A filter on the application object sees events for the objects of its thread, so any of them
    // can wake the engine.
    if (QCoreApplication* qt = QCoreApplication::instance()) qt->installEventFilter(this);
}

Orvel3Instance::~Orvel3Instance() {
    if (QCoreApplication* qt = QCoreApplication::instance()) qt->removeEventFilter(this);
}

// One pass of the engine: automatic motion, pending tasks, then a refresh. It restarts its own
// timer only while something is going on; once idle, or without a focus widget, it relies on
// eventFilter() to start it again.
void Orvel3Instance::updateDynamicEngine() {
    sDEObject* application = state().application;
    if (application == nullptr || QApplication::focusWidget() == nullptr) return;
    const bool viewer = mEdition == app::Edition::Viewer;
    const double start = DEGetTimeInMS();
    if (viewer) mLastEngineRun = start;
    const bool nested =
        QThread::currentThread()->loopLevel() > mLoopLevel || QApplication::activeModalWidget() != nullptr;
    bool rotating = false, animating = false, highlighting = false;
    // Inside a nested loop or a modal dialog the motion flags stay false, while tasks are still
    // processed.
    if (!nested) {
        rotating = send(application, DE_ID_PERFORM_AUTO_ROTATE) == 1;
        animating = send(application, DE_ID_PERFORM_ANIMATION) == 1;
        highlighting = send(application, DE_ID_GET_FREE_POINTS_HILITE_MODE) == 1;
    }
    const int tasks = DEProcessTasks(40.0);
    if (rotating || animating) send(application, DE_ID_REQUEST_MOUSE_MOVE_EVENT);
    // 1 tells the refresh that no task, motion, highlighting, nesting or input calls for more. The
    // input flag is cleared before the refresh, so input arriving during it counts for the next
    // pass.
    int onlyClock = tasks > 0 || rotating || animating || highlighting || nested || mInputSinceRun ? 0 : 1;
    mInputSinceRun = false;
    // The viewer neither refreshes nor counts as busy while nested.
    const int refreshed =
        viewer && nested ? 0 : send(application, DE_ID_REFRESH_ACTIVE_DOCUMENT_WINDOW, &onlyClock);
    const bool busy = tasks > 0 || rotating || animating || highlighting || refreshed > 0 || (nested && !viewer);
    mLastEngineRun = DEGetTimeInMS();
    if (busy) {
        const double elapsed = mLastEngineRun - start;
        // Aims at one pass every 20 ms: after 7 ms of work the timer waits 13, after 25 ms it
        // fires at once.
        mRefreshTimer->start(elapsed >= 20 ? 0 : static_cast<int>(20 - elapsed));
    } else {
        mRefreshTimer->stop();
    }
}

void Orvel3Instance::hiliteFreePointsTimerCallback() {
    sDEObject* application = state().application;
    if (application == nullptr || QApplication::focusWidget() == nullptr ||
        QThread::currentThread()->loopLevel() > mLoopLevel || QApplication::activeModalWidget() != nullptr)
        return;
    if (send(application, DE_ID_GET_FREE_POINTS_HILITE_MODE) != 1) return;
    // Stopped during the message so that no tick can fire inside it; the restart gives a full 500
    // ms after the work is done.
    mHighlightTimer->stop();
    send(application, DE_ID_HILITE_FREE_POINTS);
    mHighlightTimer->start(500);
}

// Only observes: the base class's answer is returned. An event more than 50 ms after the last run
// schedules a pass, which is how an idle engine wakes up.
bool Orvel3Instance::eventFilter(QObject* watched, QEvent* event) {
    const bool answer = QObject::eventFilter(watched, event);
    if (app::isInputEvent(event->type())) mInputSinceRun = true;
    // A timer already due at once is left alone: starting it again would
    // drop the timer event it is about to deliver.
    if (DEGetTimeInMS() - mLastEngineRun > 50 && !(mRefreshTimer->isActive() && mRefreshTimer->interval() == 0))
        mRefreshTimer->start(0);
    return answer;
}

namespace app {

// Takes effect at the next engine start; an engine already running keeps the directory it was
// given.
void setInstanceDirectory(const QString& root) { state().root = root.toStdU16String(); }

QString instanceDirectory() { return QString::fromStdU16String(state().root); }

void setInstanceConsole(const DEConsole* console) {
    // The struct is copied, so the caller's need not stay alive; it reaches the core through
    // installConsole() when an engine starts.
    state().hasConsole = console != nullptr;
    state().console = console != nullptr ? *console : DEConsole{};
}

// The folder lib counts only if it holds the library itself; an empty or unrelated lib falls back
// to bin.
QString instanceLibraryFolder(const QString& root) {
    const QString lib = root + QStringLiteral("/lib");
    return QFileInfo(lib + QStringLiteral("/libovxmkh64.so")).exists() ? lib : root + QStringLiteral("/bin");
}

Orvel3Instance* engineInstance() { return state().instance; }

sDEObject* engineApplication() { return state().application; }

// A failure after DEInitialize() has succeeded ends in shutDownEngine(). The order is fixed by
// need: modules before classes, classes before the application object, its directory before the
// first file, and the settings before the data files whose names depend on them. The caller owns
// the result; the application is not published in the module state here.
sDEObject* startEngineOf(Edition edition) {
    const EditionSteps& steps = stepsOf(edition);
    const QString root = instanceDirectory();
    // The installation must exist; the host's working directory stays.
    if (root.isEmpty() || (!QFileInfo(root + QStringLiteral("/bin")).isDir() && !QFileInfo(root).isDir()))
        return nullptr;
    installConsole();
    // File names are relative to the installation: with an etc folder the settings are read from
    // "etc/settings", else from "settings".
    const QString prefix = QFileInfo(root + QStringLiteral("/etc")).isDir() ? QStringLiteral("etc/") : QString();
    const QByteArray libraries = QFile::encodeName(QFileInfo(instanceLibraryFolder(root)).absoluteFilePath());
    if (DEInitialize(u"h64", libraries.constData()) < 0) return nullptr;
    installConsole();  // the core starts with a console that discards everything

    // Records only what did load, so a failed start unloads just those modules.
    std::vector<const char16_t*> loaded;
    bool ok = true;
    for (const char16_t* module : steps.modules) {
        if (DELoadModule(module, nullptr, libraries.constData()) >= 0) loaded.push_back(module);
        else ok = false;
    }
    // A loaded module may have registered the application class already; the edition's own
    // registration runs only if it is unknown.
    if (DEIsClassA(DE_ID_APPLICATION, DE_ID_APPLICATION) <= 0 && !steps.registerClasses()) ok = false;
    if (!ok) consoleMessage(DEError, QStringLiteral("Loading application modules."));

    sDEObject* application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
    if (application == nullptr) {
        consoleMessage(DEError, QStringLiteral("Creating application."));
        shutDownEngine(nullptr, loaded, edition);
        return nullptr;
    }
    if (Application* a = applicationOf(application)) a->setUsesUserSettingsFile(false);
    const std::u16string dir = state().root;
    if (DEProcessMessage(application, DE_ID_SET_APPLICATION_DIR, const_cast<char16_t*>(dir.c_str())) < 0) {
        consoleMessage(DEError, QStringLiteral("Setting application directory."));
        ok = false;
    }
    // An answer of 0 passes here, unlike in loadDataFiles(), where a file must yield more than 0.
    if (ok && parseFile(application, prefix + QStringLiteral("settings")) < 0) ok = false;
    DEIoSettingsInfo noFile{nullptr, false};
    if (ok && DEProcessMessage(application, DE_ID_IO_SETTINGS, &noFile) < 0) ok = false;
    if (ok && !loadDataFiles(application, prefix, steps)) {
        consoleMessage(DEError, QStringLiteral("Loading initialization files."));
        ok = false;
    }
    if (!ok) {
        shutDownEngine(application, loaded, edition);
        return nullptr;
    }
    // Set after the settings and data files have been read, so that their values do not replace
    // it.
    DESettingsDoubleValueInfo margin{u"app_settings/workspace_layout_margin", 0.0};
    DEProcessMessage(application, DE_ID_SET_SETTINGS_DOUBLE_VALUE, &margin);
    if (steps.viewerSettings) {
        DESettingsIntValueInfo limitation{u"default_app_settings/plugin_limitation", 1};
        DEProcessMessage(application, DE_ID_SET_SETTINGS_INT_VALUE, &limitation);
    }
    return application;
}

// The edition must be the one the engine was started with, since it selects the modules to unload.
void stopEngineOf(Edition edition, sDEObject* application) {
    shutDownEngine(application, stepsOf(edition).modules, edition);
}

sDEObject* startEngine() { return startEngineOf(Edition::Online); }

void stopEngine(sDEObject* application) { stopEngineOf(Edition::Online, application); }

bool registerOnlineClasses() {
    // Each later call stands before "&& ok", so a failure does not keep the remaining classes from
    // being registered.
    bool ok = register_application();
    ok = register_online_document_window() && ok;
    ok = deqt::register_text_interface() && ok;
    ok = DERegisterClass(DE_ID_APPLICATION_WINDOW, DE_ID_OBJECT, 0, DEGetClassMessageProc(DE_ID_OBJECT)) > 0 && ok;
    return ok;
}

// The first call starts the engine, later ones only count. The edition therefore matters just for
// the first, and a false answer means no reference was taken and none may be released.
bool acquireEngineOf(Edition edition) {
    InstanceLock lock;
    if (!lock.held()) return false;
    InstanceState& s = state();
    if (s.instance == nullptr) {
        sDEObject* application = s.application != nullptr ? s.application : startEngineOf(edition);
        if (application == nullptr) return false;
        s.instance = new Orvel3Instance(application, edition);
    }
    s.instance->addReference();
    return true;
}

void releaseEngineOf(Edition edition) {
    InstanceLock lock;
    if (!lock.held()) return;
    InstanceState& s = state();
    if (s.instance == nullptr || s.instance->dropReference() > 0) return;
    // The pointers are reset only after the engine has stopped, which leaves the state ready for a
    // later acquireEngineOf() to start anew.
    stopEngineOf(edition, s.application);
    s.application = nullptr;
    delete s.instance;
    s.instance = nullptr;
}

bool acquireEngineInstance() { return acquireEngineOf(Edition::Online); }

void releaseEngineInstance() { releaseEngineOf(Edition::Online); }

// While the work runs, creating or destroying documents and engines through the functions here
// that take the lock is refused. False means the work was not done.
bool withInstanceLock(const std::function<void()>& work) {
    InstanceLock lock;
    if (!lock.held()) return false;
    work();
    return true;
}

QPixmap engineBitmapPixmap(const QString& name) {
    sDEObject* application = state().application;
    if (application == nullptr) return QPixmap();
    const std::u16string n = name.toStdU16String();
    // The name is turned into its string index and then into a member of the application; an
    // unknown name, member or picture ends in an empty pixmap.
    const int id = DEGetStringIndex(n.c_str(), 0);
    sDEObject* member = id > 0 ? DEGetMemberByID(application, id) : nullptr;
    if (member == nullptr) return QPixmap();
    const QImage image = deqt::imageFromBitmapObject(member);
    if (image.isNull()) return QPixmap();
    // No alpha buffer: the picture is opaque.
    return QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
}

Orvel3Document* createDocumentInstanceFromUrl(const QString& url, Orvel3Host* host) {
    if (state().application == nullptr) return nullptr;
    // The lock spans both reading and construction, so an event handled meanwhile cannot start a
    // second document or stop the engine.
    InstanceLock lock;
    if (!lock.held()) return nullptr;
    sDETreeRep* tree = parseDocumentUrl(url);
    return tree != nullptr ? createDocumentInstance(tree, host) : nullptr;
}

Orvel3Document* createDocumentInstanceFromText(const QByteArray& utf8, Orvel3Host* host) {
    return createDocumentInstanceFromBytes(utf8.constData(), static_cast<int>(std::min<qsizetype>(utf8.size(), INT_MAX)), host);
}

Orvel3Document* createDocumentInstanceFromBytes(const char* bytes, int length, Orvel3Host* host) {
    InstanceLock lock;
    if (!lock.held() || state().application == nullptr || bytes == nullptr || length <= 0) return nullptr;
    sDETreeRep* tree = DEParseTreeRepFromString(bytes, length);
    return tree != nullptr ? createDocumentInstance(tree, host) : nullptr;
}

// Takes over the tree and destroys it on every path, success or not, so callers must not touch it
// afterwards.
sDEObject* parseDocumentTree(sDETreeRep* tree) {
    sDEObject* application = state().application;
    // Only a document element makes a document.
    sDEObject* document = application != nullptr && tree != nullptr && tree->elementId == DE_ID_DOCUMENT
                              ? DEParseObject(tree, application, nullptr)
                              : nullptr;
    DEDestroyTreeRep(tree);
    if (document != nullptr && DEIsA(document, DE_ID_DOCUMENT) <= 0) {
        DEDestroyObject(document);
        return nullptr;
    }
    return document;
}

// Expects the caller to hold the lock: it takes none itself, and a nested one would be refused.
Orvel3Document* createDocumentInstance(sDETreeRep* tree, Orvel3Host* host) {
    sDEObject* application = state().application;
    sDEObject* document = parseDocumentTree(tree);
    if (document == nullptr) return nullptr;
    send(document, DE_ID_SET_DOCUMENT_TOOLBAR);
    sDEObject* window = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, static_cast<void*>(host));
    Orvel3Document* instance = documentInstanceOf(window);
    if (instance == nullptr) {
        DEDestroyObject(document);
        return nullptr;
    }
    // Conversion precedes the recovery mark, so the marked state is the converted document.
    convertOldDocument(document);
    send(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE);
    send(document, DE_ID_SET_WINDOW_TOOLBAR);
    DEShowWindowInfo show{};
    send(document, DE_ID_SHOW_WINDOW, &show);
    send(application, DE_ID_NOTIFY_DOCUMENT_ACTIVATED, document);
    return documentInstanceOf(window);
}

void destroyDocumentInstance(Orvel3Document* instance) {
    InstanceLock lock;
    if (!lock.held()) return;
    if (DEFailsHere(instance != nullptr, u"tav-app-instance.cpp", __LINE__, u"doc!=0")) return;
    sDEObject* document = instance->document();
    if (DEFailsHere(document != nullptr, u"tav-app-instance.cpp", __LINE__, u"obj!=0")) return;
    send(document, DE_ID_RESET_DOCUMENT_STATE);
    send(document, DE_ID_NOTIFY_TOOL_ACTIVATED);
    DEDestroyObject(document);
}

}  // namespace app

namespace {

// The document's XML text with its declaration through the sink; false
// without a document or an engine, or when no tree comes back.
template <class Sink>
bool writeDocumentText(Orvel3Document* instance, Sink sink, const char* declaration) {
    sDEObject* document = instance != nullptr ? instance->document() : nullptr;
    if (document == nullptr || state().application == nullptr) return false;
    send(document, DE_ID_RESET_DOCUMENT_STATE);
    sDETreeRep* tree = DESerializeObject(document);
    if (tree == nullptr) return false;
    // The document's own id is not written.
    for (sDETreeRep** link = &tree->child; *link != nullptr;) {
        // link points at the pointer that leads to the current node, so a node can be taken out
        // without special treatment of the first child.
        sDETreeRep* node = *link;
        if (node->elementId != DE_ID_ID) {
            link = &node->next;
            continue;
        }
        *link = node->next;
        // Cut off from its siblings first, since destroying a node could otherwise take the rest
        // of the list with it.
        node->next = nullptr;
        DEDestroyTreeRep(node);
    }
    DocumentTextWriter<Sink> writer{sink};
    for (const char* c = declaration; *c != 0; ++c) writer.sink.put(static_cast<char16_t>(*c));
    sDEOutStream stream{&DocumentTextWriter<Sink>::write, &writer};
    const int written = DESerializeTreeRep(tree, &stream);
    writer.finish();
    DEDestroyTreeRep(tree);
    return written >= 0;
}

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

}  // namespace

namespace app {

bool serializeDocumentInstance(Orvel3Document* instance, QByteArray& out) {
    // Collected locally and assigned only on success, so a failed write leaves the caller's value
    // as it was.
    std::string bytes;
    if (!writeDocumentText(instance, Utf8Sink{&bytes}, kDeclaration)) return false;
    out = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return true;
}

bool getDocumentInstanceXml(Orvel3Document* instance, QString& out) {
    std::vector<std::u16string> blocks;
    if (!writeDocumentText(instance, Utf16Sink{&blocks}, kDeclaration)) return false;
    out = Utf16Sink::joined(blocks);
    return true;
}

Orvel3Document* documentInstanceOf(sDEObject* window) {
    if (window == nullptr || DEIsA(window, DE_ID_DOCUMENT_WINDOW) <= 0) return nullptr;
    auto* rep = static_cast<Orvel3Document**>(DEGetRep(window, DE_ID_DOCUMENT_WINDOW));
    if (DEFailsHere(rep != nullptr, u"tav-app-instance.cpp", __LINE__, u"rep != 0")) return nullptr;
    return *rep;
}

void appendTextToQStringCallback(void* user, const DEWChar* text, int length) {
    if (user != nullptr && text != nullptr && length > 0) static_cast<QString*>(user)->append(QStringView(text, length));
}

// qCompress() puts the uncompressed length in front as 4 big-endian bytes, which
// uncompressDocumentBytes() reads back. A text of 100 bytes declares 101, the final NUL included,
// and decodes to 101 bytes.
QString encodeCompressedDocument(const QByteArray& bytes) {
    // The terminating NUL is compressed with the text.
    const QByteArray compressed =
        qCompress(reinterpret_cast<const uchar*>(bytes.constData()), static_cast<int>(bytes.size()) + 1);
    QString text = QLatin1String("");
    sDEOutStream out{&appendTextToQStringCallback, &text};
    DEWriteBase64Data(static_cast<int>(compressed.size()), reinterpret_cast<const unsigned char*>(compressed.constData()), &out);
    return text;
}

QByteArray decodeCompressedDocument(const QString& text) {
    if (text.size() > kLargestCompressedText) {
        warnOversize();
        return QByteArray();
    }
    const auto* wide = reinterpret_cast<const DEWChar*>(text.utf16());
    const int length = DECheckBase64Data(wide);
    if (length <= 0) return QByteArray();
    QByteArray compressed(length, Qt::Uninitialized);
    // A count that differs from the announced length means bad text; the uninitialized rest of the
    // buffer must not be used.
    if (DEReadBase64Data(wide, length, reinterpret_cast<unsigned char*>(compressed.data()), nullptr) != length)
        return QByteArray();
    return uncompressDocumentBytes(compressed);
}

QByteArray uncompressDocumentBytes(const QByteArray& compressed) {
    if (compressed.size() < 4) return QByteArray();
    // The bytes 00 00 00 65 declare 101. The value is only a claim, so it is checked against the
    // limit here and against the real output below.
    const quint32 declared = qFromBigEndian<quint32>(compressed.constData());
    if (declared == 0) return QByteArray();
    if (declared > static_cast<quint32>(kLargestDocument)) {
        warnOversize();
        return QByteArray();
    }
    QByteArray out(static_cast<qsizetype>(declared), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return QByteArray();
    // The 4 length bytes are not part of the zlib stream.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData() + 4));
    stream.avail_in = static_cast<uInt>(compressed.size() - 4);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    // Bounds the output, so a stream longer than declared cannot write past the buffer.
    stream.avail_out = declared;
    const int status = inflate(&stream, Z_FINISH);
    // Both conditions count: a stream that ends early would leave uninitialized bytes at the tail,
    // and one that is too long does not reach its end within the buffer.
    const bool exact = status == Z_STREAM_END && stream.total_out == declared;
    inflateEnd(&stream);
    return exact ? out : QByteArray();
}

}  // namespace app

/*
 * Implements the application object of the engine: application_proc keeps one C++ Application in
 * the storage of each such object and hands it the messages the engine sends.
 * Application::processMessage answers what it knows (documents, windows, menus, dialogs, settings)
 * and passes the rest to the message procedure of the settings class, which register_application
 * must have fetched first. Member notifications keep the document list, the window fields and the
 * sets of loaded strings and bitmaps in step with the object tree, so other methods add and remove
 * objects through the engine and rely on those notifications. Opening, saving and closing a
 * document meet in the same few steps: the label holds the path, activeDocument_ names the one
 * that commands go to, and the palettes are refreshed afterwards. Dialogs pass through replaceable
 * runners and are answered without a question once the session is ending.
 */
#include "application.h"

#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/DEViews.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "AppUtils.h"
#include "ConvertOldDocument.h"
#include "MainApplication.h"
#include "SettingsToken.h"


namespace app {

namespace {

// Holds the message procedure of the settings class, null until register_application stores it.
// Application objects call through it without a further check, so no such object may exist before
// the registration has succeeded.
DEMessageProc& settingsProc() {
    static DEMessageProc proc = nullptr;
    return proc;
}

// A runner stored here answers for the file dialog: runFileDialog calls it instead of creating a
// dialog object. An empty function means the real dialog.
FileDialogRunner& fileDialogSlot() {
    static FileDialogRunner runner;
    return runner;
}

// A runner stored here answers message boxes in processMessage, and then no main window is needed.
// An empty function means the real box.
MessageBoxRunner& messageBoxSlot() {
    static MessageBoxRunner runner;
    return runner;
}


// Gathers the text an object writes to an sDEOutStream. The writer may deliver it in several
// pieces, so they are appended. The stream holds a plain pointer to the sink, which must stay
// alive until the message has returned.
struct TextSink {
    std::u16string text;
    static void write(void* user, const DEWChar* t, int count) {
        if (t != nullptr && count > 0) static_cast<TextSink*>(user)->text.append(t, static_cast<size_t>(count));
    }
};

std::u16string wide(const QString& s) { return s.toStdU16String(); }

// The program is ending (a signal, or the application closed): no dialog
// opens any more.
bool sessionEnding() {
    const MainApplication* qtApp = MainApplication::instance();
    return qtApp != nullptr && qtApp->sessionEnding();
}

void collect(void* user, void* item) { static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item)); }

// Takes a snapshot of the members, so a caller can destroy members or send them messages while it
// walks the list without disturbing the enumeration.
std::vector<sDEObject*> membersOf(sDEObject* owner, int classId) {
    std::vector<sDEObject*> list;
    DEObjectEnumerator e{&collect, &list};
    DEGetMembersMatchingClass(owner, classId, &e);
    return list;
}

// A name without a positive id cannot belong to a member, so the answer is null without searching
// the owner. Callers treat null as "not there" and take a default.
sDEObject* memberNamed(sDEObject* owner, const QString& name) {
    const std::u16string n = wide(name);
    const int id = DEGetStringIndex(n.c_str(), 0);
    return id > 0 ? DEGetMemberByID(owner, id) : nullptr;
}

// A null object answers 0, the same as a message that did nothing. This lets callers send to
// mainWindow_ before it exists or after it has been closed.
int send(sDEObject* object, int message, void* argument = nullptr) {
    return object != nullptr ? DEProcessMessage(object, message, argument) : 0;
}

// The text view near the pointer that explains the construction in
// progress: a member of the document showing a text of its own, never saved.
void createTooltipView(sDEObject* document) {
    constexpr unsigned kHidden = DE_STATE_NO_SERIALIZE | DE_STATE_NO_PICKING;
    sDEObject* view = DECreateObject(DE_ID_TVIEW, nullptr, nullptr);
    if (view == nullptr) return;
    // The view is created without an owner and marked first, so the document already meets it as a
    // member that is not saved and not picked.
    DESetObjectStateBits(view, kHidden, kHidden);
    DESetOwner(view, document);
    sDEObject* text = DECreateObject(DE_ID_TEXT, document, nullptr);
    if (text != nullptr) {
        DESetObjectStateBits(text, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
        // The attribute takes an array of objects with its length. A single value is therefore
        // passed as the address of the pointer with a count of 1.
        DESetAttribute(view, DE_ID_IN_TEXT, 1, &text);
    }
    DEAssignSpecificID(view, DEGetStringIndex(u"tooltip_view", 1));
    if (sDEObject* color = memberNamed(document, QStringLiteral("default_tooltip_background_color")))
        DESetAttribute(view, DE_ID_BACKGROUND_COLOR, 1, &color);
}

}  // namespace

// Collects the label through a stream. A null object or a negative answer gives an empty string,
// so callers cannot tell a failure from an empty label. For a document read from a file the label
// is its path, which is why labels are compared with paths below.
QString objectLabel(sDEObject* object) {
    TextSink sink;
    sDEOutStream out{&TextSink::write, &sink};
    if (object == nullptr || DEProcessMessage(object, DE_ID_GET_OBJECT_LABEL, &out) < 0) return QString();
    return QString::fromStdU16String(sink.text);
}

// The string tables are members of the application, found by their name. A missing key and an
// empty text both return an empty string; found tells them apart.
QString lookupString(sDEObject* application, const QString& key, bool* found) {
    sDEObject* s = application != nullptr ? memberNamed(application, key) : nullptr;
    if (found) *found = s != nullptr;
    if (s == nullptr) return QString();
    TextSink sink;
    sDEOutStream out{&TextSink::write, &sink};
    DEProcessMessage(s, DE_ID_GET_STRING_VALUE, &out);
    return QString::fromStdU16String(sink.text);
}

// The value counts only when the answer is 1; otherwise the string is empty. The raw answer goes
// out through the pointer, so a caller can tell a missing setting from one stored as empty text.
QString settingsString(sDEObject* application, const QString& key, int* answer) {
    const std::u16string k = wide(key);
    DESettingsStringValueInfo info{k.c_str(), nullptr};
    const int a = DEProcessMessage(application, DE_ID_GET_SETTINGS_STRING_VALUE, &info);
    if (answer) *answer = a;
    // QString::fromUtf16 copies the characters, so the result does not depend on the buffer that
    // info.value points to.
    return a == 1 && info.value != nullptr ? QString::fromUtf16(info.value) : QString();
}

int setSettingsString(sDEObject* application, const QString& key, const QString& value) {
    const std::u16string k = wide(key), v = wide(value);
    DESettingsStringValueInfo info{k.c_str(), v.c_str()};
    return DEProcessMessage(application, DE_ID_SET_SETTINGS_STRING_VALUE, &info);
}

// The fallback is placed in the request and is also returned for an answer other than 1, so a
// missing or failing setting reads the same as the default.
int settingsInt(sDEObject* application, const QString& key, int fallback) {
    const std::u16string k = wide(key);
    DESettingsIntValueInfo info{k.c_str(), fallback};
    return DEProcessMessage(application, DE_ID_GET_SETTINGS_INT_VALUE, &info) == 1 ? info.value : fallback;
}

// Replaces each "${0}" in the text: "Save ${0}?" with "a.ovx" gives "Save a.ovx?". The text is
// taken by value because replace edits it in place.
QString setStringArg(QString text, const QString& argument) {
    return text.replace(QLatin1String("${0}"), argument);
}

// Fills numbered places and leaves what it cannot fill as it stands. "${1}: ${0} ${7}" with the
// arguments "a" and "b" gives "b: a ${7}", because index 7 is outside the list of two.
QString setStringArgs(QString text, const QStringList& arguments) {
    // One pass, so that an argument holding "${1}" stays as it is.
    QString result;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype open = text.indexOf(QLatin1String("${"), at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open);
        bool number = false;
        // The number lies between the two characters "${" and the closing brace: with open at 0
        // and close at 3 the length is 3 - 0 - 2 = 1. Empty or non-numeric text leaves number
        // false, and the place is then copied unchanged.
        const int index = close < 0 ? -1 : text.mid(open + 2, close - open - 2).toInt(&number);
        // Without a further complete "${...}" the rest of the text is copied and the loop ends. An
        // opening without its closing brace therefore stays in the result.
        if (open < 0 || close < 0) {
            result += text.mid(at);
            break;
        }
        result += text.mid(at, open - at);
        if (number && index >= 0 && index < arguments.size()) result += arguments[index];
        else result += text.mid(open, close - open + 1);
        at = close + 1;
    }
    return result;
}

// Answers whether the document is untitled and gives the name to show. An untitled label is "${0}"
// followed by a counter, so "${0}3" with a document_string of "Figure " is shown as "Figure 3". A
// file's label is its path and is shown unchanged. out may be null when only the answer is wanted.
bool formatDocumentString(QString* out, sDEObject* document) {
    const QString label = objectLabel(document);
    const bool untitled = label.contains(QLatin1String("${0}"));
    QString name = label;
    if (untitled) {
        // The owner of a document is the application object, which also holds the string tables.
        sDEObject* app = DEGetOwner(document);
        name = setStringArg(label, lookupString(app, QStringLiteral("document_string")));
    }
    if (out) *out = name;
    return untitled;
}

namespace {

// Replaces the members of the class that the last load added by those the
// application files add (the second only when the first was read); the
// first file's answer.
int reloadMembers(sDEObject* application, std::set<sDEObject*>& loaded, int classId, const QString& file,
                  const QString& companion = QString()) {
    // The walk needs its own copy: destroying a member sends the application a removal notice,
    // which erases that member from the very set passed in as loaded.
    const std::set<sDEObject*> previous = loaded;
    loaded.clear();
    for (sDEObject* member : previous) DEDestroyObject(member);
    // Taken after the old members are gone, so it lists what came from elsewhere and must survive
    // the next reload. If it holds a and b and the files add c and d, loaded ends up as c and d.
    const std::vector<sDEObject*> before = membersOf(application, classId);
    const std::u16string name = wide(file);
    const int parsed = DEProcessMessage(application, DE_ID_PARSE_APPLICATION_FILE, const_cast<char16_t*>(name.c_str()));
    // The previous members are already destroyed at this point. An answer below 1 leaves loaded
    // empty, so callers follow a failure with the load of a fallback set.
    if (parsed < 1) return parsed;
    if (!companion.isEmpty()) {
        const std::u16string other = wide(companion);
        // The companion's answer is not looked at: a language without its second file still counts
        // as loaded.
        DEProcessMessage(application, DE_ID_PARSE_APPLICATION_FILE, const_cast<char16_t*>(other.c_str()));
    }
    const std::set<sDEObject*> old(before.begin(), before.end());
    for (sDEObject* member : membersOf(application, classId))
        if (old.count(member) == 0) loaded.insert(member);
    return parsed;
}

// The windows on screen keep their picture while the program relabels
// itself and are painted once, relabelled and laid out, when it is done: the
// relabelling, the layouts it causes and the rebuilt menus and tool bars would
// each paint the windows again otherwise. Whatever way the change ends, the
// windows held are painted again.
class RepaintsHeld {
public:
    RepaintsHeld() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Windows that are hidden or already have their updates switched off are left alone,
            // because the destructor switches updates on again for the windows in the list and
            // must not undo somebody else's setting.
            if (!window->isVisible() || !window->updatesEnabled()) continue;
            window->setUpdatesEnabled(false);
            // Kept as a QPointer, since a window can be deleted while the change is going on. The
            // pointer then turns null and the destructor skips it.
            held_.emplace_back(window);
        }
    }
    ~RepaintsHeld() {
        // Every widget takes its new texts, and its new size, now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // Follows the language events because new texts can ask for a new layout. Both are
        // delivered while updates are still off, so the paint that comes next shows the finished
        // windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const QPointer<QWidget>& window : held_)
            if (window != nullptr) window->setUpdatesEnabled(true);
    }
    RepaintsHeld(const RepaintsHeld&) = delete;
    RepaintsHeld& operator=(const RepaintsHeld&) = delete;

private:
    std::vector<QPointer<QWidget>> held_;
};

}  // namespace

// For the code "fr_fr" this reads etc/strings_fr_fr and then etc/tool_help_strings_fr_fr. The
// first file decides the answer. On false the former strings are gone too, unless there was no
// application at all, so the caller has to load another language.
bool loadStringTables(sDEObject* application, const QString& code) {
    Application* app = applicationOf(application);
    if (app == nullptr) return false;
    return reloadMembers(application, app->loadedStrings(), DE_ID_STRING, QStringLiteral("etc/strings_") + code,
                         QStringLiteral("etc/tool_help_strings_") + code) >= 1;
}

// Answers 1 when the set is in place, below 1 when it could not be read and -1 without an
// application. After a failed parse the previous bitmaps are gone, so callers then ask for size
// 48.
int loadBitmapSet(sDEObject* application, const QString& size) {
    Application* app = applicationOf(application);
    if (app == nullptr) return -1;
    const QString name = QStringLiteral("etc/bitmaps_") + size;
    QFile file(app->applicationDir() + QLatin1Char('/') + name + QStringLiteral(".ovx"));
    const QByteArray contents = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // The same bytes as last time mean the bitmaps in place are right, and reading them again
    // would only destroy and rebuild them. An unreadable file gives empty contents, fails this
    // test and goes on to the parser, which reports the failure.
    if (!contents.isEmpty() && !app->loadedBitmaps().empty() && contents == app->loadedBitmapFile()) return 1;
    const int parsed = reloadMembers(application, app->loadedBitmaps(), DE_ID_BITMAP, name);
    // The bytes are remembered only for a set that was read. Clearing them after a failure makes
    // the next call parse the file again.
    app->loadedBitmapFile() = parsed >= 1 ? contents : QByteArray();
    return parsed;
}

// Order matters here: strings and bitmaps are replaced first, then the main window, its menu and
// the documents build their texts from them, and the palettes are refreshed last. Answers -1
// without an object, otherwise 1, also when a fallback had to be used.
int Application::changeLanguage() {
    if (object_ == nullptr) return -1;
    // Declared before the other steps so that its destructor runs on leaving the method, after the
    // last refresh, and the windows are painted once.
    const RepaintsHeld held;
    const QString language = deqt::settingsToken(settingsString(object_, QStringLiteral("app_settings/language")), QStringLiteral("en_us"));
    if (!loadStringTables(object_, language)) loadStringTables(object_, QStringLiteral("en_us"));
    int answer = 0;
    const QString size = settingsString(object_, QStringLiteral("app_settings/bitmaps_size"), &answer);
    // A setting that is missing and a set that cannot be read both end in size 48.
    if (answer != 1 || loadBitmapSet(object_, deqt::settingsToken(size, QStringLiteral("48"))) < 1)
        loadBitmapSet(object_, QStringLiteral("48"));
    send(mainWindow_, DE_ID_NOTIFY_LANGUAGE_CHANGED, nullptr);
    processMessage(DE_ID_SET_WINDOW_MENU, nullptr);
    // While this is set, tool activations do not refresh the palettes. Rebuilding the documents'
    // tool bars may report such activations, and the palettes are refreshed once after the loop
    // anyway.
    languageChanging_ = true;
    // Walks a copy of the list, so a document added or removed by one of these messages does not
    // invalidate the loop.
    for (sDEObject* document : std::vector<sDEObject*>(documents_)) {
        DEProcessMessage(document, DE_ID_SET_WINDOW_TOOLBAR, nullptr);
        DEProcessMessage(document, DE_ID_NOTIFY_LANGUAGE_CHANGED, nullptr);
        DEProcessMessage(document, DE_ID_SET_WINDOW_TITLE, nullptr);
    }
    languageChanging_ = false;
    // The palettes show texts of the string tables, the help window the
    // tool's help in the new language.
    refreshWindows({DE_ID_HELP_WINDOW, DE_ID_STYLE_BOX, DE_ID_VIEW_PALETTE, DE_ID_ANIMATION_PALETTE, DE_ID_EXPRESSION_PALETTE,
                    DE_ID_REPLAY_CONSTRUCTION_PALETTE, DE_ID_COORDINATES_PALETTE});
    return 1;
}

void setFileDialogRunner(FileDialogRunner runner) { fileDialogSlot() = std::move(runner); }
void setMessageBoxRunner(MessageBoxRunner runner) { messageBoxSlot() = std::move(runner); }

// Returns the chosen path, or an empty string when there is none. An ending session is checked
// before the runner, so it looks like a cancelled dialog in either case.
QString runFileDialog(sDEObject* application, int mode, const QString& proposed) {
    if (sessionEnding()) return QString();
    if (fileDialogSlot()) return fileDialogSlot()(mode, proposed);
    return runFileDialogObject(application, mode, proposed, false, false, nullptr);
}

// Runs the real dialog over the main window and collects the path through a stream. A positive
// status means a choice was made; zero and negative ones return an empty path. When filter is
// given it receives the text the dialog wrote for it, even if no path is returned.
QString runFileDialogObject(sDEObject* application, int mode, const QString& proposed, bool htmlFilter, bool pngFilters,
                            QString* filter) {
    Application* app = applicationOf(application);
    if (app == nullptr || app->mainWindow() == nullptr) return QString();
    sDEObject* dialog = DECreateObject(DE_ID_FILE_DIALOG, application, app->mainWindow());
    // DEFailsHere answers true when the condition does not hold, so the branch is the failure
    // path.
    if (DEFailsHere(dialog != nullptr, u"application.cpp", __LINE__, u"fileDialog != 0")) return QString();
    TextSink path, chosen;
    sDEOutStream out{&TextSink::write, &path};
    sDEOutStream filterOut{&TextSink::write, &chosen};
    const std::u16string initial = wide(proposed);
    // The request holds bare pointers to initial and to the streams. These locals have to stay
    // alive until the modal dialog has returned. An empty proposal is passed as null instead of an
    // empty text.
    DEFileDialogInfo info{mode, proposed.isEmpty() ? nullptr : reinterpret_cast<const unsigned short*>(initial.c_str()), &out,
                          filter != nullptr ? &filterOut : nullptr, htmlFilter, pngFilters};
    const int status = DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, &info);
    DEDestroyObject(dialog);
    app->returnKeyboardToDocument();
    DEFailsHere(status >= 0, u"application.cpp", __LINE__, u"status >= 0");
    if (filter != nullptr) *filter = QString::fromStdU16String(chosen.text);
    return status > 0 ? QString::fromStdU16String(path.text) : QString();
}

// Seeds the C library's random generator, whose state belongs to the whole process and not to this
// object.
Application::Application(sDEObject* object) : object_(object) { srand(static_cast<unsigned>(time(nullptr))); }

Application::~Application() = default;

int Application::askBox(const QString& key, const QString& argument, unsigned buttons, int kind) {
    return showBox(setStringArg(lookupString(object_, key), argument), buttons, kind);
}

// The form for texts with several places, as in the save error with the document's name and the
// reason.
int Application::askBox(const QString& key, const QStringList& arguments, unsigned buttons, int kind) {
    return showBox(setStringArgs(lookupString(object_, key), arguments), buttons, kind);
}

// Goes through processMessage instead of creating a box itself, so an ending session and an
// installed runner apply to these questions as well. A negative result means that no box could be
// shown, and callers treat it like a refusal.
int Application::showBox(const QString& text, unsigned buttons, int kind) {
    const std::u16string t = wide(text);
    DEMessageBoxDialogInfo info{0, buttons, kind, 0, reinterpret_cast<const unsigned short*>(t.c_str())};
    const int status = processMessage(DE_ID_RUN_MESSAGE_BOX_DIALOG, &info);
    return status < 0 ? status : static_cast<int>(info.answer);
}

// Used after a modal dialog has been destroyed: activating the active document again gives its
// window the input back. Without an active document there is nothing to do.
void Application::returnKeyboardToDocument() {
    if (activeDocument_ != nullptr) DEProcessMessage(activeDocument_, DE_ID_ACTIVATE_DOCUMENT, nullptr);
}

// Sends a command to the active document. Without one the answer is 0, so palettes and menus may
// send such commands at any time.
int Application::forward(int message, void* argument) {
    return activeDocument_ != nullptr ? DEProcessMessage(activeDocument_, message, argument) : 0;
}

// Gives the address of the field, so one table serves for reading, setting and clearing it. Null
// means a class of which the application does not keep a single window.
sDEObject** Application::windowField(int classId) {
    switch (classId) {
        case DE_ID_APPLICATION_WINDOW: return &mainWindow_;
        case DE_ID_PRINTER_INTERFACE: return &printerInterface_;
        case DE_ID_STYLE_BOX: return &styleBox_;
        case DE_ID_VIEW_PALETTE: return &viewPalette_;
        case DE_ID_HELP_WINDOW: return &helpWindow_;
        case DE_ID_ANIMATION_PALETTE: return &animationPalette_;
        case DE_ID_REPLAY_CONSTRUCTION_PALETTE: return &replayPalette_;
        case DE_ID_EXPRESSION_PALETTE: return &expressionPalette_;
        case DE_ID_COORDINATES_PALETTE: return &coordinatesPalette_;
        default: return nullptr;
    }
}

// The field of the window class the member belongs to, or null.
sDEObject** Application::windowFieldOf(sDEObject* member) {
    // This list has to name the same classes as windowField. A class present there but missing
    // here would not be recorded when its window is added, and a second window would then be
    // accepted.
    for (int classId : {DE_ID_APPLICATION_WINDOW, DE_ID_PRINTER_INTERFACE, DE_ID_STYLE_BOX, DE_ID_VIEW_PALETTE, DE_ID_HELP_WINDOW,
                        DE_ID_ANIMATION_PALETTE, DE_ID_REPLAY_CONSTRUCTION_PALETTE, DE_ID_EXPRESSION_PALETTE, DE_ID_COORDINATES_PALETTE})
        if (DEIsA(member, classId) > 0) return windowField(classId);
    return nullptr;
}

// Null stands both for a class without a field and for a window that does not exist, so callers
// need a single test.
sDEObject* Application::windowOfClass(int classId) {
    sDEObject** field = windowField(classId);
    return field != nullptr ? *field : nullptr;
}

// Windows that were not created or are already gone are skipped, so a caller can name the full
// list of palettes it affects.
void Application::refreshWindows(std::initializer_list<int> classIds) {
    for (int classId : classIds)
        if (sDEObject* window = windowOfClass(classId)) DEProcessMessage(window, DE_ID_REFRESH_WINDOW, nullptr);
}

// The application object is passed along as the place where each window keeps its settings.
// ioSettingsFile must run afterwards for them to reach the disk.
void Application::saveWindows(std::initializer_list<int> classIds) {
    for (int classId : classIds)
        if (sDEObject* window = windowOfClass(classId)) DEProcessMessage(window, DE_ID_SAVE_WINDOW_INFO, object_);
}

// A view's display attributes, for the active document's active view; the
// view palette shows what changed.
int Application::setViewAttributes(void* argument) {
    const int answer = forward(DE_ID_SET_VIEW_ATTRIBUTES, argument);
    if (answer == 1) refreshWindows({DE_ID_VIEW_PALETTE});
    return answer;
}

// Repaints the active document's window; busy while something in it moves
// by itself: highlighted objects (set 0) pulse and wobble, the selection
// (set 1) pulses, new objects (set 4) flash, and the caret of a label being
// typed with the text tool blinks. With all of them at rest the pump stops,
// so that a resting window draws no frame.
namespace {

// A failing request counts as empty, so a document that cannot answer does not keep the repaint
// going.
bool documentSetEmpty(sDEObject* document, int set) {
    DEDocumentSetInfo info{set, 0, nullptr, nullptr};
    return DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET_SIZE, &info) <= 0;
}

// True when the active tool is the text tool and its target is a label. A request that fails along
// the way answers false, which means no caret has to blink.
bool editsLabel(sDEObject* document) {
    DEObjectResultInfo tool{nullptr};
    if (DEProcessMessage(document, DE_ID_GET_ACTIVE_TOOL, &tool) != 1 || tool.object == nullptr ||
        DEIsA(tool.object, DE_ID_TEXT_TOOL) <= 0)
        return false;
    DEObjectResultInfo target{nullptr};
    return DEProcessMessage(tool.object, DE_ID_GET_TEXT_EDITOR_TARGET, &target) == 1 && target.object != nullptr &&
           DEIsA(target.object, DE_ID_GLABEL) > 0;
}

// Asks the document's rendering area for a pulse frame (only the pulsing
// objects redrawn over the frame it kept) or for a full one; false when the
// window has no such area.
bool requestAreaFrame(sDEObject* document, bool pulse) {
    // The area is reached by the name of its method, because its class is not declared here.
    // invokeMethod answers false when the window has no such method. The direct connection runs
    // the method before this call returns.
    DEChildWindowCreationData wcd{nullptr, nullptr};
    if (DEProcessMessage(document, DE_ID_GET_SCREEN_WINDOW, &wcd) != 1 || wcd.parent == nullptr) return false;
    return QMetaObject::invokeMethod(wcd.parent, pulse ? "requestPulseFrame" : "requestFullFrame",
                                     Qt::DirectConnection);
}

}  // namespace

// Answers 1 while something still moves and 0 at rest or without a document. With just the
// selection pulsing and only the clock moved, a pulse frame is enough; if a new object flashes as
// well, the whole frame is drawn and the answer is still 1.
int Application::refreshActiveDocumentWindow(bool onlyClock) {
    if (activeDocument_ == nullptr) return 0;
    const bool pulsing = !documentSetEmpty(activeDocument_, 0) || !documentSetEmpty(activeDocument_, 1);
    const bool flashing = !documentSetEmpty(activeDocument_, 4);
    const bool editing = editsLabel(activeDocument_);
    // A flash grows and shrinks objects, and a caret blinks in its text:
    // those frames are drawn whole.
    if (onlyClock && pulsing && !flashing && !editing && requestAreaFrame(activeDocument_, true)) return 1;
    // Reached also when the pulse frame was refused, so a window without such an area is still
    // repainted by the message that follows.
    requestAreaFrame(activeDocument_, false);
    DEProcessMessage(activeDocument_, DE_ID_REFRESH_WINDOW, nullptr);
    return pulsing || flashing || editing ? 1 : 0;
}

// Puts the path first and drops its older entry: "a;b;c" with the path "b" becomes "b;a;c", and
// with remove set it becomes "a;c". The entries are joined by semicolons in one setting.
void Application::updateRecentFiles(const QString& path, bool remove) {
    QStringList list;
    if (!remove) list << path;
    int answer = 0;
    const QString old = settingsString(object_, QStringLiteral("app_settings/recent_files"), &answer);
    const int max = settingsInt(object_, QStringLiteral("app_settings/max_recent_files"), 4);
    int appended = 0;
    for (const QString& entry : old.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (appended >= max) break;
        if (entry == path) continue;
        list << entry;
        ++appended;
    }
    setSettingsString(object_, QStringLiteral("app_settings/recent_files"), list.join(QLatin1Char(';')));
    // The folder is the part before the last slash. A name without a slash gives -1 and a file
    // directly under the root gives 0; both leave the recent directory as it was.
    const int slash = static_cast<int>(path.lastIndexOf(QLatin1Char('/')));
    if (slash > 0) setSettingsString(object_, QStringLiteral("app_settings/recent_directory"), path.left(slash));
}

// Reads or writes the user's settings file and answers whether that worked. It does nothing when
// the object does not use such a file or no configuration folder can be found or made.
bool Application::ioSettingsFile(bool save) {
    if (!usesUserSettingsFile_) return false;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) return false;
    const QString folder = base + QStringLiteral("/Orvel3D-2.1");
    if (!QDir().mkpath(folder)) return false;
    // Set on each call, so a folder that existed before with wider permissions is narrowed to its
    // owner as well.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const std::u16string path = wide(folder + QStringLiteral("/settings.ovx"));
    DEIoSettingsInfo info{path.c_str(), save};
    // Calls the settings class directly. Sent through processMessage, the same message would enter
    // the application's own case, which writes the default folders and calls this method again for
    // reading.
    return settingsProc()(object_, DE_ID_IO_SETTINGS, &info) >= 0;
}

namespace {

// Larger files are not read: no document comes near this size.
constexpr qint64 kMaxDocumentBytes = qint64(512) << 20;

// The warnings the engine console receives meanwhile (the XML parser's
// reports), passed on to the console as well.
class ConsoleWarnings {
public:
    // The console in place is saved before this one takes over, so objects of this class can be
    // nested as long as they end in reverse order. The console holds the address of this object,
    // which is why it cannot be copied.
    ConsoleWarnings() {
        DEGetConsole(&previous_);
        const DEConsole mine{&marker, &write, this};
        DESetConsole(&mine);
    }
    ~ConsoleWarnings() { DESetConsole(&previous_); }
    ConsoleWarnings(const ConsoleWarnings&) = delete;
    ConsoleWarnings& operator=(const ConsoleWarnings&) = delete;
    const QStringList& warnings() const { return warnings_; }

private:
    // A code other than DEEnd opens a message and gives its level; DEEnd closes it. The codes
    // DEWarning and DEEnd with the pieces "a" and "b" between them add one entry "ab". The text is
    // cleared at both ends, so nothing carries over into the next message.
    static void marker(void* user, int code) {
        auto* self = static_cast<ConsoleWarnings*>(user);
        if (self->previous_.marker != nullptr) self->previous_.marker(self->previous_.user, code);
        if (code == DEEnd && self->level_ == DEWarning) self->warnings_ << QString::fromStdU16String(self->text_);
        if (code != DEEnd) self->level_ = code;
        self->text_.clear();
    }
    static void write(void* user, const DEWChar* text, int count) {
        auto* self = static_cast<ConsoleWarnings*>(user);
        if (self->previous_.write != nullptr) self->previous_.write(self->previous_.user, text, count);
        if (text != nullptr && count > 0) self->text_.append(text, static_cast<size_t>(count));
    }

    DEConsole previous_{};
    int level_ = 0;
    std::u16string text_;
    QStringList warnings_;
};

}  // namespace

// Opens a file, or the given text when text is not null, and answers true when the document is
// there. That includes one that was already open and is just brought forward. On false, failure
// holds a text for the user if a reason was found. An untitled document gets a counter instead of
// the path as its label and stays out of the recent files.
bool Application::openDocument(const QString& path, bool untitled, const QByteArray* text, QString* failure) {
    if (path.isEmpty()) return false;
    const auto reason = [&](const char* key, const QStringList& arguments = {}) {
        if (failure != nullptr) *failure = setStringArgs(lookupString(object_, QString::fromLatin1(key)), arguments);
    };
    sDEObject* replaced = nullptr;
    if (!untitled) {
        for (sDEObject* doc : documents_) {
            // A document from a file carries its path as its label, so equal text means the file
            // is already open.
            if (objectLabel(doc) != path) continue;
            // An unchanged document is activated instead of being read again. Only one with
            // changes leads to the question whether to go back to the file.
            if (DEProcessMessage(doc, DE_ID_IS_DOCUMENT_DIRTY, nullptr) != 1) {
                DEProcessMessage(doc, DE_ID_ACTIVATE_DOCUMENT, nullptr);
                return true;
            }
            QString name;
            formatDocumentString(&name, doc);
            if (askBox(QStringLiteral("revert_document_from_file_string"), name, 10, 2) != 2) {
                DEProcessMessage(doc, DE_ID_ACTIVATE_DOCUMENT, nullptr);
                return true;
            }
            // The old document stays until the new one is complete, so a file that can no longer
            // be read does not cost the user the open version.
            replaced = doc;
            break;
        }
    }
    // The way out when the contents could not be had: the path leaves the recent files, and the
    // menus are rebuilt so that they no longer offer it.
    auto failed = [&] {
        if (!untitled) updateRecentFiles(path, true);
        processMessage(DE_ID_SET_WINDOW_MENU, nullptr);
        return false;
    };
    sDETreeRep* tree = nullptr;
    QString systemId = QStringLiteral("Memory");
    // Has to exist before the parser runs, since the reason for a failure is taken from the
    // warnings it gathers.
    ConsoleWarnings parser;
    if (text != nullptr) {
        tree = DEParseTreeRepFromString(text->constData(), static_cast<int>(text->size()));
    } else {
        const QFileInfo file(path);
        // The first test that applies gives the reason, so the order counts: a missing file would
        // also fail isFile, and a folder is reported as unreadable before its size is looked at.
        // The upper limit of 512 << 20 is 536,870,912 bytes; a file of exactly that size is still
        // read.
        const char* refused = !file.exists()                         ? "open_document_missing_string"
                              : !file.isFile() || !file.isReadable() ? "open_document_unreadable_string"
                              : file.size() == 0                     ? "open_document_empty_string"
                              : file.size() > kMaxDocumentBytes      ? "open_document_too_large_string"
                                                                     : nullptr;
        if (refused != nullptr) {
            reason(refused);
            return failed();
        }
        systemId = path;
        const std::u16string p = wide(path);
        tree = DEParseTreeRepFromLocalFile(p.c_str());
    }
    if (tree == nullptr) {
        // The parser's first report: "<system id>:<line>:<column>: <message>".
        const QString prefix = systemId + QLatin1Char(':');
        for (const QString& warning : parser.warnings()) {
            if (!warning.startsWith(prefix)) continue;
            const QStringList parts = warning.mid(prefix.size()).split(QLatin1Char(':'));
            // Line, column and message are needed. A warning with fewer parts is passed over and
            // the next one tried.
            if (parts.size() < 3) continue;
            // For "/a/f.ovx:3:14: bad tag" the parts begin with "3" and "14". The message is cut
            // by length, 1 + 2 + 2 = 5 characters after the prefix, instead of being taken from
            // the parts, so colons inside it are kept.
            reason("open_document_not_a_document_string",
                   {parts[0], parts[1], warning.mid(prefix.size() + parts[0].size() + parts[1].size() + 2).trimmed()});
            return failed();
        }
        reason("open_document_unreadable_contents_string");
        return failed();
    }
    // The file was well formed but its root is another element, whose name goes into the reason.
    // The tree belongs to this method and has to be destroyed before leaving.
    if (tree->elementId != DE_ID_DOCUMENT) {
        const DEWChar* kind = DEGetString(tree->elementId);
        reason("open_document_unknown_kind_string", {kind != nullptr ? QString::fromUtf16(kind) : QString()});
        DEDestroyTreeRep(tree);
        return false;
    }
    // A template's or the clipboard's settings and display scale are not
    // taken over; the file's preview picture is no part of the figure.
    const auto dropped = [untitled](const sDETreeRep* node) {
        if (node->elementId == DE_ID_BITMAP) return true;
        return untitled && node->kind == DE_TREEREP_OBJECT &&
               (node->elementId == DE_ID_SETTINGS || node->elementId == DE_ID_DISPLAY_SCALE);
    };
    // link points at the pointer that leads to the current node, so the first child and a later
    // one are unlinked the same way. After a removal link stays where it is, because it already
    // leads to the next node.
    for (sDETreeRep** link = &tree->child; *link != nullptr;) {
        sDETreeRep* node = *link;
        if (dropped(node)) {
            *link = node->next;
            // The node is cut from its siblings first: they are still part of the tree and must
            // not be reached when this node is destroyed.
            node->next = nullptr;
            DEDestroyTreeRep(node);
        } else {
            link = &node->next;
        }
    }
    int problems = 0;
    sDEObject* document = DEParseObjectChecked(tree, object_, nullptr, &problems);
    DEDestroyTreeRep(tree);
    if (document == nullptr) {
        reason("open_document_unreadable_contents_string");
        return failed();
    }
    // One problem passes without a word; the box appears from two on, and not for untitled
    // documents. The string is looked up first because the box would be empty without it.
    if (problems > 1 && !untitled) {
        bool found = false;
        const QString warning = lookupString(object_, QStringLiteral("document_read_file_error_string"), &found);
        if (found && !warning.isEmpty()) askBox(QStringLiteral("document_read_file_error_string"), path, 1, 2);
    }
    std::u16string label;
    // The "${0}" marks the label as untitled for formatDocumentString, and the counter keeps such
    // names apart: at 1 the label becomes "${0}1" and the counter 2.
    if (untitled) label = wide(QStringLiteral("${0}") + QString::number(untitledCounter_++));
    else label = wide(path);
    DEProcessMessage(document, DE_ID_SET_OBJECT_LABEL, const_cast<char16_t*>(label.c_str()));
    if (!untitled) updateRecentFiles(path, false);
    DEProcessMessage(document, DE_ID_SET_DOCUMENT_TOOLBAR, nullptr);
    // Without its window the document is of no use, so it is destroyed again. The notice of its
    // removal takes it out of the document list.
    if (DECreateObject(DE_ID_DOCUMENT_WINDOW, document, mainWindow_) == nullptr) {
        DEDestroyObject(document);
        reason("open_document_unreadable_contents_string");
        return false;
    }
    // The first file opened replaces the initial untouched untitled document.
    if (!untitled && replaced == nullptr && untitledCounter_ == 2 && documents_.size() == 2) {
        // The new document was added to the list when it was parsed into the application, so a
        // size of 2 means exactly one other. That one is replaced only if it is both unchanged and
        // untitled.
        sDEObject* other = documents_[0] == document ? documents_[1] : documents_[0];
        if (DEProcessMessage(other, DE_ID_IS_DOCUMENT_DIRTY, nullptr) != 1 && formatDocumentString(nullptr, other))
            replaced = other;
    }
    createTooltipView(document);
    DEProcessMessage(document, DE_ID_SET_WINDOW_TITLE, nullptr);
    DEProcessMessage(document, DE_ID_SET_WINDOW_TOOLBAR, nullptr);
    convertOldDocument(document);
    // Comes after the tooltip view and the conversion, so that the state marked here already
    // includes what they did to the document.
    DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    DEProcessMessage(document, DE_ID_LOAD_WINDOW_INFO, nullptr);
    DEShowWindowInfo show{2, true};
    DEProcessMessage(document, DE_ID_SHOW_WINDOW, &show);
    DEProcessTasks(250);
    processMessage(DE_ID_SET_WINDOW_MENU, nullptr);
    // The new document is not yet the active one here (its window becomes
    // active later), so its default tool goes to it directly.
    if (sDEObject* tool = defaultDocumentTool()) DEProcessMessage(document, DE_ID_ACTIVATE_TOOL, tool);
    DEProcessMessage(document, DE_ID_ACTIVATE_DOCUMENT, nullptr);
    DEProcessTasks(250);
    if (replaced != nullptr) {
        DEProcessMessage(replaced, DE_ID_HIDE_WINDOW, nullptr);
        DEProcessTasks(250);
        // The object is destroyed later, and so its removal notice also comes later. Taking it out
        // of the list and the active field here keeps the menus built below from listing it and
        // commands from reaching it.
        if (activeDocument_ == replaced) activeDocument_ = nullptr;
        documents_.erase(std::remove(documents_.begin(), documents_.end(), replaced), documents_.end());
        DEDestroyObjectLater(replaced);
        processMessage(DE_ID_SET_WINDOW_MENU, nullptr);
    }
    return true;
}

// Turns the error number of a failed save into a text: missing rights, a missing folder and a full
// disk have their own strings. Other numbers are described by the system's message, put into a
// general string.
QString Application::saveFailureReason(int systemError) const {
    switch (systemError) {
        case EACCES:
        case EPERM:
        case EROFS:
            return lookupString(object_, QStringLiteral("save_document_refused_string"));
        case ENOENT:
        case ENOTDIR:
            return lookupString(object_, QStringLiteral("save_document_missing_folder_string"));
        case ENOSPC:
        case EDQUOT:
            return lookupString(object_, QStringLiteral("save_document_disk_full_string"));
        default:
            return setStringArg(lookupString(object_, QStringLiteral("save_document_system_error_string")),
                                QString::fromLocal8Bit(std::strerror(systemError)));
    }
}

// Writes the document to the path in its label, so the label has to be a path by then. Answers 1
// when written, or -1 with the reason in failure.
int Application::saveDocumentToFile(sDEObject* document, QString* failure) {
    const auto failed = [&](int systemError) {
        if (failure != nullptr) *failure = saveFailureReason(systemError);
        return -1;
    };
    DEProcessMessage(document, DE_ID_RESET_DOCUMENT_STATE, nullptr);
    // The window's data are stored in the document before it is turned into a tree; done later
    // they would miss the file.
    DEProcessMessage(document, DE_ID_SAVE_WINDOW_INFO, nullptr);
    sDETreeRep* tree = DESerializeObject(document);
    // A failed serialization brings no error number of its own, so ENOMEM stands in and selects
    // the general system error text.
    if (tree == nullptr) return failed(ENOMEM);
    sDETreeRep** link = &tree->child;
    while (*link != nullptr) {
        sDETreeRep* node = *link;
        // Removes the id nodes directly under the root from what is written. Those deeper in the
        // tree stay, and the document itself is not changed, since only the tree is edited.
        if (node->elementId == DE_ID_ID) {
            *link = node->next;
            node->next = nullptr;
            DEDestroyTreeRep(node);
        } else {
            link = &node->next;
        }
    }
    const std::u16string path = wide(objectLabel(document));
    int systemError = 0;
    const int written = DESerializeTreeRepToLocalFileChecked(tree, path.c_str(), &systemError);
    DEDestroyTreeRep(tree);
    if (written != 1) return failed(systemError);
    // Reached only after a complete write. A failed save leaves the document's changed state as it
    // was, so closing it still asks.
    DEProcessMessage(document, DE_ID_SET_DOCUMENT_DIRTY, nullptr);
    return 1;
}

// Answers 1 when saved, 0 when the user gave up and -1 when the writing failed or there is no
// document.
int Application::saveDocumentAs(sDEObject* document, QString* failure) {
    if (document == nullptr) return -1;
    QString proposed;
    formatDocumentString(&proposed, document);
    for (;;) {
        const QString path = runFileDialog(object_, 2, proposed);
        if (path.isEmpty()) return 0;
        bool taken = false;
        for (sDEObject* doc : documents_)
            if (doc != document && objectLabel(doc) == path) taken = true;
        // Two open documents may not share a path, because openDocument finds an open file by its
        // label. The loop asks for another name until a free one is chosen or the user gives up.
        if (taken) {
            if (askBox(QStringLiteral("save_document_error_opened_retry_string"), path, 6, 3) == 4) return 0;
            continue;
        }
        const std::u16string label = wide(path);
        // The label comes first because saveDocumentToFile takes the path from it. It remains
        // after a failed write, and the retry in saveDocument then proposes this path again.
        DEProcessMessage(document, DE_ID_SET_OBJECT_LABEL, const_cast<char16_t*>(label.c_str()));
        DEProcessMessage(document, DE_ID_SET_WINDOW_TITLE, nullptr);
        updateRecentFiles(path, false);
        processMessage(DE_ID_SET_WINDOW_MENU, nullptr);
        return saveDocumentToFile(document, failure);
    }
}

// Answers 1 when saved, 0 when the user cancelled and -1 when the user chose to go on without
// saving. closeDocument depends on the difference: 0 keeps the document open, -1 lets it close.
int Application::saveDocument(sDEObject* document, bool force) {
    QString why;
    // An untitled document has no path yet, so it is sent through the file dialog, as is any
    // document when force is set.
    int result = formatDocumentString(nullptr, document) || force ? saveDocumentAs(document, &why)
                                                                  : saveDocumentToFile(document, &why);
    while (result == -1) {
        QString name;
        formatDocumentString(&name, document);
        const int answer =
            askBox(QStringLiteral("save_document_error_retry_string"), QStringList{name, why}, 14, 3);
        // Answer 8 or a box that could not be shown cancels, answer 4 gives the save up, and
        // another answer leads to the file dialog. After a failure the loop thus tries a name
        // chosen anew instead of repeating the same write.
        if (answer == 8 || answer < 0) return 0;
        if (answer == 4) return -1;
        why.clear();
        result = saveDocumentAs(document, &why);
    }
    return result;
}

// Answers 1 when the document stays open and 0 when it was closed; closeApplication stops at the
// first 1.
int Application::closeDocument(sDEObject* document) {
    // The question is asked only if the setting has not switched it off and the document has
    // changes. Otherwise the document is dropped at once.
    if (settingsInt(object_, QStringLiteral("app_settings/dont_ask_for_save_on_close"), 0) == 0 &&
        DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr) == 1) {
        QString name;
        formatDocumentString(&name, document);
        const int answer = askBox(QStringLiteral("save_document_changes_string"), name, 14, 1);
        if (answer == 8 || answer < 0) return 1;
        // Saving that ends in 0 was cancelled, which cancels the closing too. With 1 or -1 the
        // document is dropped, the latter because the user gave up saving it.
        if (answer == 2 && saveDocument(document, false) == 0) return 1;
    }
    dropDocument(document);
    return 0;
}

// Closes without asking. The active field is cleared first so that no command is forwarded to a
// document being destroyed. The removal notice sent during the destruction takes it out of
// documents_, which is what lets the loop in discardDocuments end.
void Application::dropDocument(sDEObject* document) {
    if (activeDocument_ == document) activeDocument_ = nullptr;
    DEProcessMessage(document, DE_ID_RESET_DOCUMENT_STATE, nullptr);
    DEProcessMessage(document, DE_ID_NOTIFY_TOOL_ACTIVATED, nullptr);
    DEDestroyObject(document);
    // A null argument asks activateDocument to choose one of the documents that are left.
    if (activeDocument_ == nullptr) processMessage(DE_ID_NOTIFY_DOCUMENT_ACTIVATED, nullptr);
    refreshWindows({DE_ID_STYLE_BOX, DE_ID_VIEW_PALETTE, DE_ID_ANIMATION_PALETTE, DE_ID_EXPRESSION_PALETTE,
                    DE_ID_REPLAY_CONSTRUCTION_PALETTE, DE_ID_COORDINATES_PALETTE, DE_ID_HELP_WINDOW});
    processMessage(DE_ID_SET_WINDOW_MENU, nullptr);
}

void Application::discardDocuments() {
    while (!documents_.empty()) dropDocument(documents_.back());
}

// Answers 1 when a document stayed open and the program goes on, 0 when it ends. The documents
// come first because their questions need dialogs, and those are no longer shown once the session
// is ending.
int Application::closeApplication() {
    while (activeDocument_ != nullptr || !documents_.empty()) {
        // The active document is asked about first, then the others in list order. The choice is
        // made anew each time, since closing one activates another.
        sDEObject* doc = activeDocument_ != nullptr ? activeDocument_ : documents_.front();
        if (closeDocument(doc) == 1) return 1;
    }
    // The program ends: later starts no longer reach it, and its event
    // loop ends once this command returns.
    if (MainApplication* qtApp = MainApplication::instance()) qtApp->endSession();
    // The windows store their data in the settings here, ahead of ioSettingsFile, which writes the
    // settings to disk, and while the main window still exists.
    saveWindows({DE_ID_APPLICATION_WINDOW, DE_ID_STYLE_BOX, DE_ID_VIEW_PALETTE, DE_ID_HELP_WINDOW, DE_ID_ANIMATION_PALETTE,
                 DE_ID_EXPRESSION_PALETTE, DE_ID_REPLAY_CONSTRUCTION_PALETTE, DE_ID_COORDINATES_PALETTE});
    ioSettingsFile(true);
    if (sDEObject* clip = memberNamed(object_, QStringLiteral("clipboard"))) {
        DEProcessMessage(clip, DE_ID_CLEAR_CLIPBOARD, nullptr);
        DEProcessMessage(clip, DE_ID_FLUSH_CLIPBOARD, nullptr);
    }
    if (mainWindow_ != nullptr) {
        sDEObject* window = mainWindow_;
        // Cleared before the destruction, so messages that arrive meanwhile find no main window
        // instead of one that is half gone.
        mainWindow_ = nullptr;
        DEDestroyObject(window);
    }
    return 0;
}

// The local file names a dragged object carries ("a;b" in UTF-8); empty when
// it carries none.
namespace {
QStringList droppedFileNames(sDEObject* data) {
    DEClipboardData files{DE_CLIPBOARD_LOCAL_FILES, nullptr};
    if (DEProcessMessage(data, DE_ID_GET_CLIPBOARD_DATA, &files) != 1 || files.data == nullptr) return {};
    return splitString(QString::fromUtf8(files.data), QLatin1Char(';'));
}
}  // namespace

// Files and documents dragged over the main window or dropped on it:
// ".ovx" files open, a document copied from a window opens untitled. The
// answer is 1 when the drag is taken (its object is then cleared).
int Application::processInputEvent(DEProcessInputEventInfo* event) {
    if (DEFailsHere(event != nullptr, u"application.cpp", __LINE__, u"event != 0")) return -1;
    if (event->type != DE_EVENT_DRAG_OVER && event->type != DE_EVENT_DROP) return 0;
    sDEObject* data = event->dragObject;
    if (data == nullptr) return 0;
    const QStringList names = droppedFileNames(data);
    // While dragging nothing is opened; the answer just says whether a drop would be taken. All
    // names must contain ".ovx", whereas the drop itself skips names that do not.
    if (event->type == DE_EVENT_DRAG_OVER) {
        const bool allDocuments =
            !names.isEmpty() && std::all_of(names.begin(), names.end(), [](const QString& name) {
                return name.contains(QLatin1String(".ovx"));
            });
        if (allDocuments || (names.isEmpty() && event->dataFormat == 0 && hasClipboardData(data, DE_CLIPBOARD_DOCUMENT))) {
            event->dragObject = nullptr;
            return 1;
        }
        return 0;
    }
    if (!names.isEmpty()) {
        event->dragObject = nullptr;
        for (const QString& name : names) {
            if (!name.contains(QLatin1String(".ovx"))) continue;
            const std::u16string path = name.toStdU16String();
            // The first file that does not open ends the drop with 0. Files opened before it stay
            // open, and those after it are not tried.
            if (processMessage(DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(path.c_str())) < 1) return 0;
        }
        return 1;
    }
    if (event->dataFormat != 0) return 0;
    DEClipboardData document{DE_CLIPBOARD_DOCUMENT, nullptr};
    if (DEProcessMessage(data, DE_ID_GET_CLIPBOARD_DATA, &document) != 1 || document.data == nullptr) return 0;
    event->dragObject = nullptr;
    // An own copy of the text, up to its first zero byte, which does not depend on the drag object
    // while the document is being opened.
    const QByteArray text(document.data);
    // The name is not shown to the user: openDocument refuses an empty path, and an untitled
    // document gets its label from the counter.
    openDocument(QStringLiteral("__clipboard"), true, &text);
    return 1;
}

// The tool a document starts with: the target of the application's
// "default_document_tool" reference.
sDEObject* Application::defaultDocumentTool() {
    // Null when the member is missing or is not a reference; callers then leave the document's
    // tool as it is.
    sDEObject* ref = memberNamed(object_, QStringLiteral("default_document_tool"));
    if (ref == nullptr || DEIsA(ref, DE_ID_REF) <= 0) return nullptr;
    return DEDereference(ref);
}

void Application::activateDocument(sDEObject* document) {
    // Without a document given one is chosen, preferably not the active one. With A and B in the
    // list and A active, the choice is B; with A alone it is A, and the call ends at the
    // comparison below.
    if (document == nullptr && !documents_.empty())
        document = documents_.front() == activeDocument_ && documents_.size() > 1 ? documents_[1] : documents_.front();
    if (activeDocument_ != nullptr)
        for (sDEObject* view : membersOf(activeDocument_, DE_ID_VIEW)) DEProcessMessage(view, DE_ID_RESET_AUTO_ROTATE_TIMER, nullptr);
    if (document == activeDocument_) return;
    // Remembered before the field changes: the main menu is rebuilt only on the step from no
    // document to one.
    const bool hadNone = activeDocument_ == nullptr;
    if (!hadNone)
        for (sDEObject* doc : documents_)
            if (doc != document) DEProcessMessage(doc, DE_ID_NOTIFY_DOCUMENT_DEACTIVATED, nullptr);
    // Set before the document is told. If the document reports its activation back, that call
    // finds it already active and returns early instead of going round in a circle.
    activeDocument_ = document;
    if (hadNone) processMessage(DE_ID_SET_WINDOW_MENU, nullptr);
    if (document != nullptr) DEProcessMessage(document, DE_ID_ACTIVATE_DOCUMENT, nullptr);
    refreshWindows({DE_ID_HELP_WINDOW, DE_ID_STYLE_BOX, DE_ID_VIEW_PALETTE, DE_ID_ANIMATION_PALETTE, DE_ID_EXPRESSION_PALETTE,
                    DE_ID_REPLAY_CONSTRUCTION_PALETTE, DE_ID_COORDINATES_PALETTE});
}

// The central dispatch. A case that returns keeps the message from the settings class, while one
// that ends in break lets the settings class handle it too, as the member notices do. The meaning
// of argument depends on the message, so each case casts it for itself.
int Application::processMessage(int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_ACCEPT_MEMBER: {
            auto* info = static_cast<DEQueryAcceptMemberInfo*>(argument);
            // One window of each of the classes the application keeps.
            sDEObject** field = info != nullptr ? windowField(info->classId) : nullptr;
            // Classes without a field are accepted in any number. For the others the answer is 1
            // while the field is empty and 0 once a window is there, so a second style box is
            // refused.
            return field == nullptr || *field == nullptr ? 1 : 0;
        }
        case DE_ID_NOTIFY_MEMBER_ADDED: {
            auto* member = static_cast<sDEObject*>(argument);
            if (member == nullptr) return -1;
            if (sDEObject** field = windowFieldOf(member)) *field = member;
            if (DEIsA(member, DE_ID_DOCUMENT) > 0) documents_.push_back(member);
            // Windows, documents and loaded strings are members of an object that is itself saved
            // as settings. The bit keeps them out of the settings file.
            DESetObjectStateBits(member, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
            break;
        }
        case DE_ID_NOTIFY_MEMBER_REMOVED: {
            auto* member = static_cast<sDEObject*>(argument);
            if (member == nullptr) return -1;
            // The field is cleared only if it still names this member; closeApplication, for one,
            // has emptied it before the window is destroyed.
            if (sDEObject** field = windowFieldOf(member); field != nullptr && *field == member) *field = nullptr;
            // These containers hold bare pointers. Forgetting the member here keeps reloadMembers
            // from destroying it a second time on the next change of language or bitmap size.
            loadedStrings_.erase(member);
            loadedBitmaps_.erase(member);
            recentItems_.erase(member);
            windowItems_.erase(member);
            // The member may be the value of an entry as well as its key, so the map is searched
            // once more. erase returns the next position, because the erased one may not be
            // advanced.
            for (auto it = windowItems_.begin(); it != windowItems_.end();)
                it = it->second == member ? windowItems_.erase(it) : std::next(it);
            if (member == activeDocument_) activeDocument_ = nullptr;
            documents_.erase(std::remove(documents_.begin(), documents_.end(), member), documents_.end());
            break;
        }
        case DE_ID_GET_CHILD_WINDOW_CREATION_DATA:
            return send(mainWindow_, message, argument);
        case DE_ID_GET_APPLICATION_DIR:
        case DE_ID_GET_INSTALLED_PLUGIN_INFO_STRING: {
            auto* out = static_cast<sDEOutStream*>(argument);
            if (out == nullptr) return -1;
            const std::u16string t = wide(message == DE_ID_GET_APPLICATION_DIR ? applicationDir_ : pluginText_);
            out->write(out->user, t.c_str(), static_cast<int>(t.size()));
            return 1;
        }
        case DE_ID_SET_APPLICATION_DIR:
        case DE_ID_SET_INSTALLED_PLUGIN_INFO_STRING: {
            if (argument == nullptr) return -1;
            const QString text = QString::fromUtf16(static_cast<const char16_t*>(argument));
            (message == DE_ID_SET_APPLICATION_DIR ? applicationDir_ : pluginText_) = text;
            return 1;
        }
        case DE_ID_SET_WINDOW_MENU:
            if (mainWindow_ == nullptr) return 0;
            // Null asks for the menus to be rebuilt and set, which is how the rest of the code
            // calls it. Any other argument hands the main window a null menu.
            if (argument == nullptr) {
                sDEObject* menu = updateWindowMenus();
                if (menu == nullptr) return 0;
                return DEProcessMessage(mainWindow_, DE_ID_SET_WINDOW_MENU, menu) >= 0 ? 1 : -1;
            }
            return DEProcessMessage(mainWindow_, DE_ID_SET_WINDOW_MENU, nullptr);
        case DE_ID_GET_MENU_VALUE:
            return menuValue(argument);
        case DE_ID_SET_WINDOW_TITLE: {
            if (mainWindow_ == nullptr) return 0;
            bool found = false;
            QString title = lookupString(object_, QStringLiteral("application_name"), &found);
            if (!found) title = QStringLiteral("Orvel 3D");
            const std::u16string t = wide(title);
            return DEProcessMessage(mainWindow_, DE_ID_SET_WINDOW_TITLE, const_cast<char16_t*>(t.c_str()));
        }
        case DE_ID_RUN_MESSAGE_BOX_DIALOG: {
            auto* info = static_cast<DEMessageBoxDialogInfo*>(argument);
            if (info == nullptr) return -1;
            if (sessionEnding()) {
                info->answer = DE_MB_CANCEL;  // nobody is asked any more
            } else if (messageBoxSlot()) {
                info->answer = messageBoxSlot()(*info);
            } else {
                // Without a main window there is nothing to show the box over. The answer -1 tells
                // showBox that nobody was asked.
                if (mainWindow_ == nullptr) return -1;
                DEProcessMessage(mainWindow_, DE_ID_CLOSE_SPLASH_SCREEN, nullptr);
                sDEObject* box = DECreateObject(DE_ID_MESSAGE_BOX_DIALOG, object_, mainWindow_);
                if (DEFailsHere(box != nullptr, u"application.cpp", __LINE__, u"messageBox != 0")) return -1;
                DEProcessMessage(box, DE_ID_RUN_MODAL_DIALOG, info);
                DEDestroyObject(box);
                returnKeyboardToDocument();
            }
            DEProcessTasks(0);
            return static_cast<int>(info->answer);
        }
        case DE_ID_NOTIFY_WINDOW_ACTIVATED:
            return 0;
        case DE_ID_PARSE_APPLICATION_FILE: {
            // Reads "<application folder>/<name>.ovx", so the folder has to be set first. Answers
            // 0 when the file cannot be parsed, -1 when its elements cannot be created and 1
            // otherwise; callers test for less than 1.
            if (argument == nullptr) return -1;
            const QString name = QString::fromUtf16(static_cast<const char16_t*>(argument));
            const std::u16string path = wide(applicationDir_ + QLatin1Char('/') + name + QStringLiteral(".ovx"));
            sDETreeRep* tree = DEParseTreeRepFromLocalFile(path.c_str());
            if (tree == nullptr) return 0;
            const int created = DEParseObjectElements(tree, object_, nullptr);
            DEDestroyTreeRep(tree);
            return created < 0 ? -1 : 1;
        }
        case DE_ID_IO_SETTINGS: {
            const QString dir = applicationDir_;
            // The folders of the installation are written as defaults first, then the user's file
            // is read over them, so a stored value wins. In the reverse order the recent directory
            // would be reset on each start.
            if (setSettingsString(object_, QStringLiteral("default_app_settings/template_directory"), dir + QStringLiteral("/templates")) != 1 ||
                setSettingsString(object_, QStringLiteral("app_settings/recent_directory"), dir + QStringLiteral("/examples")) != 1 ||
                setSettingsString(object_, QStringLiteral("default_app_settings/language_directory"), dir + QStringLiteral("/etc")) != 1)
                return -1;
            // The answer is ignored: without a settings file, as on a first start, the defaults
            // just stay.
            ioSettingsFile(false);
            return 1;
        }
        case DE_ID_LOAD_DOCUMENT: {
            if (argument == nullptr) return -1;
            const QString path = QString::fromUtf16(static_cast<const char16_t*>(argument));
            // The main window is shown before the file is read, so it is there for the questions
            // and error boxes that opening may bring.
            send(mainWindow_, DE_ID_SHOW_WINDOW, nullptr);
            QString why;
            if (openDocument(path, false, nullptr, &why)) return 1;
            const QString recent = settingsString(object_, QStringLiteral("app_settings/recent_directory"));
            // A message box shows "&" as it is.
            const QString shown = makeRecentFileMenuLabel(path, recent).replace(QLatin1String("&&"), QLatin1String("&"));
            const std::u16string message =
                wide(setStringArgs(lookupString(object_, QStringLiteral("open_document_error_string")), {shown, why}));
            DEMessageBoxDialogInfo info{0, DE_MB_OK, 3, 0, reinterpret_cast<const unsigned short*>(message.c_str())};
            processMessage(DE_ID_RUN_MESSAGE_BOX_DIALOG, &info);
            return 0;
        }
        case DE_ID_LOAD_DOCUMENT_PREVIEW: {
            auto* preview = static_cast<DELoadDocumentPreviewInfo*>(argument);
            if (DEFailsHere(preview != nullptr && preview->path != nullptr ? 1 : 0, u"application.cpp", __LINE__,
                            u"docPreview != 0"))
                return -1;
            // The bitmap is created without an owner, so whoever asked for the preview has to
            // destroy it or take it over.
            preview->bitmap = readBitmapObjectFromFile(QString::fromUtf16(preview->path));
            return preview->bitmap != nullptr ? 1 : 0;
        }
        case DE_ID_CLOSE_DOCUMENT:
            return argument != nullptr ? closeDocument(static_cast<sDEObject*>(argument)) : -1;
        case DE_ID_CLOSE_APPLICATION:
            return closeApplication();
        case DE_ID_GET_ACTIVE_DOCUMENT:
            // The place for the result is optional: a caller that passes null learns from the
            // answer whether a document is active.
            if (argument != nullptr) *static_cast<sDEObject**>(argument) = activeDocument_;
            return activeDocument_ != nullptr ? 1 : 0;
        case DE_ID_NOTIFY_DOCUMENT_ACTIVATED:
            activateDocument(static_cast<sDEObject*>(argument));
            return 0;
        case DE_ID_ACTIVATE_TOOL: {
            if (activeDocument_ == nullptr) return 0;
            // Null means the default tool. It goes to the active document, and the answer is 0 in
            // either case.
            sDEObject* tool = argument != nullptr ? static_cast<sDEObject*>(argument) : defaultDocumentTool();
            if (tool != nullptr) DEProcessMessage(activeDocument_, DE_ID_ACTIVATE_TOOL, tool);
            return 0;
        }
        case DE_ID_PROCESS_INPUT_EVENT:
            return processInputEvent(static_cast<DEProcessInputEventInfo*>(argument));
        case DE_ID_PERFORM_ANIMATION:
        case DE_ID_PERFORM_AUTO_ROTATE:
        case DE_ID_GET_DOCUMENT_REPLAY_CONSTRUCTION_INFO:
        case DE_ID_REPLAY_CONSTRUCTION_PROCESS_ACTION:
        case DE_ID_GET_FREE_POINTS_HILITE_MODE:
        case DE_ID_HILITE_FREE_POINTS:
        case DE_ID_SET_FREE_POINTS_HILITE_MODE:
        case DE_ID_REQUEST_MOUSE_MOVE_EVENT:
        case DE_ID_NOTIFY_MENU_HIGHLIGHTED:
        case DE_ID_NOTIFY_MENU_DEHIGHLIGHTED:
            return forward(message, argument);
        case DE_ID_SET_VIEW_ATTRIBUTES:
            return setViewAttributes(argument);
        case DE_ID_CONFIGURE_AUTO_ROTATE: {
            if (argument == nullptr) return 0;
            // The other attributes stay zero, so the one request carries just the rotation and
            // takes the same path as a change from the view palette.
            DEViewAttributesInfo attributes{};
            attributes.auto_rotate = static_cast<sDEObject*>(argument);
            return setViewAttributes(&attributes);
        }
        case DE_ID_NOTIFY_ANIMATION_STATE_CHANGED:
            refreshWindows({DE_ID_ANIMATION_PALETTE});
            return 0;
        case DE_ID_NOTIFY_REPLAY_CONSTRUCTION_STATE_CHANGED:
            refreshWindows({DE_ID_REPLAY_CONSTRUCTION_PALETTE});
            return 0;
        case DE_ID_NOTIFY_LAYOUT_ACTIVE_CHANGED:
            refreshWindows({DE_ID_VIEW_PALETTE, DE_ID_ANIMATION_PALETTE});
            return 0;
        case DE_ID_NOTIFY_LANGUAGE_CHANGED:
            return changeLanguage();
        case DE_ID_NOTIFY_TOOL_ACTIVATED:
            // Skipped during a change of language, which refreshes these windows itself when it is
            // done.
            if (!languageChanging_) refreshWindows({DE_ID_HELP_WINDOW, DE_ID_ANIMATION_PALETTE, DE_ID_EXPRESSION_PALETTE});
            return 0;
        case DE_ID_REFRESH_ACTIVE_DOCUMENT_WINDOW:
            // The argument, when given, is an int: 1 when only the clock moved.
            return refreshActiveDocumentWindow(argument != nullptr && *static_cast<const int*>(argument) == 1);
        case DE_ID_NOTIFY_SELECTION_CHANGED:
            refreshWindows({DE_ID_STYLE_BOX, DE_ID_ANIMATION_PALETTE, DE_ID_EXPRESSION_PALETTE, DE_ID_COORDINATES_PALETTE});
            // The palettes are refreshed first, then the active document hears of it. Its answer
            // is dropped and the result is 0.
            return forward(message, argument), 0;
        case DE_ID_GET_COORDINATES_WINDOW:
        case DE_ID_GET_EXPRESSION_WINDOW: {
            auto* result = static_cast<DEObjectResultInfo*>(argument);
            if (DEFailsHere(result != nullptr, u"application.cpp", __LINE__, u"result != 0")) return -1;
            result->object = windowOfClass(message == DE_ID_GET_COORDINATES_WINDOW ? DE_ID_COORDINATES_PALETTE
                                                                                   : DE_ID_EXPRESSION_PALETTE);
            return 1;
        }
        case DE_ID_SET_EXPRESSION_WINDOW_VISIBILITY:
            if (sDEObject* palette = windowOfClass(DE_ID_EXPRESSION_PALETTE)) {
                consoleMessage(DEDebug, QStringLiteral("EP: SET VISIBILITY"));
                // The palette takes its current contents before its visibility changes. Without a
                // palette nothing happens, and the answer is 1 all the same.
                DEProcessMessage(palette, DE_ID_REFRESH_WINDOW, nullptr);
                DEProcessMessage(palette, message, argument);
            }
            return 1;
        case DE_ID_NOTIFY_MENU_ACTIVATED:
            return menuActivated(argument);
        case DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO:
            return setGraphicAttributes(static_cast<DEGraphicAttributesInfo*>(argument));
        default:
            break;
    }
    // Messages not handled above, and those whose case ended in break, go to the class the
    // application is derived from, which stores the settings.
    return settingsProc()(object_, message, argument);
}

// Finds the first bitmap directly under the root of a file without creating the document around
// it. Null when the file is missing, empty, too large, not parsable or has no bitmap. The result
// has no owner and belongs to the caller.
sDEObject* readBitmapObjectFromFile(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile() || file.size() == 0 || file.size() > kMaxDocumentBytes) return nullptr;
    const std::u16string p = wide(path);
    ConsoleWarnings quiet;
    sDETreeRep* tree = DEParseTreeRepFromLocalFile(p.c_str());
    if (tree == nullptr) return nullptr;
    sDEObject* bitmap = nullptr;
    for (const sDETreeRep* child = tree->child; child != nullptr && bitmap == nullptr; child = child->next)
        if (child->elementId == DE_ID_BITMAP) bitmap = DEParseObject(child, nullptr, nullptr);
    DEDestroyTreeRep(tree);
    return bitmap;
}

// The engine stores one pointer to the C++ object in the application's own data. Null is returned
// for a null object, for one without that data, and before the creation or after the destruction
// of the C++ part.
Application* applicationOf(sDEObject* object) {
    void* rep = object != nullptr ? DEGetRep(object, DE_ID_APPLICATION) : nullptr;
    return rep != nullptr ? *static_cast<Application**>(rep) : nullptr;
}

int application_proc(sDEObject* object, int message, void* argument) {
    // A message to the class and not to an object has no Application behind it, so the settings
    // class answers it.
    if (object == nullptr) return settingsProc()(object, message, argument);
    auto** rep = static_cast<Application**>(DEGetRep(object, DE_ID_APPLICATION));
    if (rep == nullptr) return -1;
    // The pointer is tested before anything is written to it, so the object's data must start out
    // as zero. A repeated creation notice keeps the existing Application.
    if (message == DE_ID_NOTIFY_CREATION && *rep == nullptr) *rep = new Application(object);
    Application* app = *rep;
    if (app == nullptr) return -1;
    const int result = app->processMessage(message, argument);
    // The Application handles the destruction notice before it is deleted, so the settings class
    // has had its turn as well. The pointer is then cleared, and a later message finds null and
    // answers -1.
    if (message == DE_ID_NOTIFY_DESTRUCTION) {
        delete app;
        *rep = nullptr;
    }
    return result;
}

// Must run after the module with the settings class is loaded, because its procedure is fetched
// here and the application class is derived from it. Each object gets room for one pointer, which
// application_proc fills. On false no application object can be created.
bool register_application() {
    settingsProc() = DEGetClassMessageProc(DE_ID_SETTINGS);
    if (settingsProc() == nullptr) return false;
    return DERegisterClass(DE_ID_APPLICATION, DE_ID_SETTINGS, sizeof(void*), &application_proc) > 0;
}

}  // namespace app

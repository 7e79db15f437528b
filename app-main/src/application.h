// The engine class `application`: the root of the program's object tree.
// It owns the documents, the main window, the clipboard, the string tables
// and the objects of the data files; it derives from `settings`.
#ifndef OVX_APP_APPLICATION_H
#define OVX_APP_APPLICATION_H

#include <ovxinterfaceqt/DEDialogs.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <vector>

typedef struct sDEObject sDEObject;
struct DEProcessInputEventInfo;
struct DEGraphicAttributesInfo;

namespace app {

class Application {
public:
    explicit Application(sDEObject* object);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    int processMessage(int message, void* argument);

    // failure, when given, receives why a file did not open (a sentence of
    // the string tables).
    bool openDocument(const QString& path, bool untitled, const QByteArray* text, QString* failure = nullptr);
    int saveDocument(sDEObject* document, bool force);
    // failure, when given, receives why a save failed (a sentence of the
    // string tables).
    int saveDocumentAs(sDEObject* document, QString* failure = nullptr);
    int saveDocumentToFile(sDEObject* document, QString* failure = nullptr);
    void updateRecentFiles(const QString& path, bool remove);
    bool ioSettingsFile(bool save);
    // Whether the per-user settings file is read and written (the desktop
    // program); an embedded application keeps its settings in memory only.
    void setUsesUserSettingsFile(bool on) { usesUserSettingsFile_ = on; }
    int closeDocument(sDEObject* document);
    // Closes every document without a question (the session ends without
    // the user: a signal), before the application's tools and data go.
    void discardDocuments();
    int closeApplication();
    void activateDocument(sDEObject* document);
    sDEObject* defaultDocumentTool();
    int processInputEvent(DEProcessInputEventInfo* event);
    // After a dialog: the active document's window takes the keyboard again.
    void returnKeyboardToDocument();

    sDEObject* object() const { return object_; }
    sDEObject* mainWindow() const { return mainWindow_; }
    sDEObject* activeDocument() const { return activeDocument_; }
    const std::vector<sDEObject*>& documents() const { return documents_; }
    const QString& applicationDir() const { return applicationDir_; }
    int untitledCounter() const { return untitledCounter_; }

    // The strings the last load of the string tables added.
    std::set<sDEObject*>& loadedStrings() { return loadedStrings_; }
    // The bitmaps the last load of a bitmap set added.
    std::set<sDEObject*>& loadedBitmaps() { return loadedBitmaps_; }
    // The contents of the file those bitmaps were read from.
    QByteArray& loadedBitmapFile() { return loadedBitmapFile_; }
    // notify_language_changed: the string tables and the bitmap set of the
    // settings again, then the windows relabelled.
    int changeLanguage();

    // Menu commands and item states.
    int menuValue(void* argument);
    // Rebuilds the recent-files and window-list menus; the "application_menu"
    // item, or null.
    sDEObject* updateWindowMenus();
    // Whether the application runs the item's command itself (a built
    // command); every other item goes to the active document.
    bool runsMenuCommand(const QString& name, sDEObject* item) const;
    // The recent file or the document a dynamic item stands for.
    QString recentFileOf(sDEObject* item) const;
    sDEObject* documentOf(sDEObject* item) const;
    // The about box's text and the update page's address.
    QString aboutText();
    QString updateAddress();

    // Export of the active view as a PNG picture or an HTML page.
    int exportPicture(sDEObject* document);
    bool exportPng(sDEObject* document, const QString& path, int quality);
    bool exportHtml(sDEObject* document, const QString& path);
    // The active document with its active page and view; all null without
    // an active document.
    int getDocumentContext(DEPrintDialogInfo* pid);
    sDEObject* printerInterface() const { return printerInterface_; }
    // The member of one of the window classes the application keeps (main
    // window, printer, palettes, help window), or null.
    sDEObject* windowOfClass(int classId);

private:
    int forward(int message, void* argument);
    int menuActivated(void* argument);
    int runMenuCommand(const QString& name, sDEObject* item, void* argument);
    int itemState(const QString& name, sDEObject* item, int* state);
    bool hasModalDialog();
    int setDisplayScale(double scale);
    int fitDocument(bool page);
    int setPagesLayout(int flags);
    int switchDocumentToolbar(bool full);
    int undoRedo(int stack);
    void refreshShownPalettes(std::initializer_list<int> classIds);
    int setGraphicAttributes(DEGraphicAttributesInfo* info);
    int togglePalette(int classId);
    int openAddress(const QString& address);
    int runDialog(int classId, void* record, sDEObject* creationArgument);
    int newFromTemplate();
    void destroyDynamicItems(sDEObject* parent);
    // onlyClock: nothing but the render clock moved since the last refresh
    // (no input, no engine work), so that a window whose only motion is its
    // pulse may redraw just the pulsing objects.
    int refreshActiveDocumentWindow(bool onlyClock);
    int askBox(const QString& key, const QString& argument, unsigned buttons, int kind);
    int askBox(const QString& key, const QStringList& arguments, unsigned buttons, int kind);
    int showBox(const QString& text, unsigned buttons, int kind);
    // Why a file could not be written, from the system's error number.
    QString saveFailureReason(int systemError) const;
    // Closes the document without asking.
    void dropDocument(sDEObject* document);
    // What an export did: written, cancelled in its progress dialog, or the
    // file it failed on and why ("render", "write", "copy", "template").
    struct ExportOutcome {
        bool written = false;
        bool cancelled = false;
        QString file;
        QString reason;
    };
    ExportOutcome exportPngFile(sDEObject* document, const QString& path, int quality);
    ExportOutcome exportHtmlFiles(sDEObject* document, const QString& path);
    int reportExport(const ExportOutcome& outcome);
    int printerCommand(int message, bool needsDocument);
    // refresh_window (save_window_info with the application) to those of the
    // windows that exist, in that order.
    void refreshWindows(std::initializer_list<int> classIds);
    void saveWindows(std::initializer_list<int> classIds);
    sDEObject** windowField(int classId);
    sDEObject** windowFieldOf(sDEObject* member);
    int setViewAttributes(void* argument);

    sDEObject* object_;
    sDEObject* mainWindow_ = nullptr;
    sDEObject* printerInterface_ = nullptr;
    sDEObject* styleBox_ = nullptr;
    sDEObject* viewPalette_ = nullptr;
    sDEObject* helpWindow_ = nullptr;
    sDEObject* animationPalette_ = nullptr;
    sDEObject* replayPalette_ = nullptr;
    sDEObject* expressionPalette_ = nullptr;
    sDEObject* coordinatesPalette_ = nullptr;
    QString applicationDir_;
    QString pluginText_;
    sDEObject* activeDocument_ = nullptr;
    std::vector<sDEObject*> documents_;
    int untitledCounter_ = 1;
    bool usesUserSettingsFile_ = true;
    // While the language changes, the documents' tools are activated again
    // one by one; the palettes that follow the tool are refreshed once, at
    // the end of the change.
    bool languageChanging_ = false;
    std::set<sDEObject*> loadedStrings_;
    std::set<sDEObject*> loadedBitmaps_;
    QByteArray loadedBitmapFile_;
    std::map<sDEObject*, QString> recentItems_;
    std::map<sDEObject*, sDEObject*> windowItems_;
};

// Registers the class on base `settings`; true when registered.
bool register_application();
int application_proc(sDEObject* object, int message, void* argument);
// The app::Application of an application object, or null.
Application* applicationOf(sDEObject* object);
// The first top-level bitmap element of a document file as a new object
// without owner (a template's preview), or null when the file does not parse
// or has none.
sDEObject* readBitmapObjectFromFile(const QString& path);

// Looks up a string of the string tables ("" when missing; found tells).
QString lookupString(sDEObject* application, const QString& key, bool* found = nullptr);
QString settingsString(sDEObject* application, const QString& key, int* answer = nullptr);
int setSettingsString(sDEObject* application, const QString& key, const QString& value);
int settingsInt(sDEObject* application, const QString& key, int fallback);
bool loadStringTables(sDEObject* application, const QString& code);
// Replaces the bitmaps of the last set loaded by "etc/bitmaps_<size>"; the
// parse's answer (above 0 when read). A file holding exactly what the last
// set was read from would give the same bitmaps again: they stay (answer 1).
int loadBitmapSet(sDEObject* application, const QString& size);
// Replaces "${0}" by the argument.
QString setStringArg(QString text, const QString& argument);
// Replaces "${0}", "${1}" and so on by the arguments in order.
QString setStringArgs(QString text, const QStringList& arguments);
// The display name of a document; true for an untitled one.
bool formatDocumentString(QString* out, sDEObject* document);
QString objectLabel(sDEObject* object);

// The label of a recent file (also of the window list and of the open-error
// message): a file directly in folder by its name alone, a long path cut in
// its middle, "&" doubled.
QString makeRecentFileMenuLabel(const QString& path, const QString& folder);
// The label of the window list's item for the number'th document.
QString windowMenuLabel(int number, const QString& name);
// The program's version text.
QString versionText(bool withBuild);

// Chooses a file through a file_dialog: mode 1 open, 2 save; the path, or
// empty when cancelled. Tests replace the dialog with a runner.
using FileDialogRunner = std::function<QString(int mode, const QString& proposed)>;
void setFileDialogRunner(FileDialogRunner runner);  // empty: the file_dialog class
QString runFileDialog(sDEObject* application, int mode, const QString& proposed);
// Runs a file_dialog of the application (mode 3: export, with the HTML and
// PNG filters as asked); the path, empty when cancelled, and the text of the
// chosen filter when filter is given.
QString runFileDialogObject(sDEObject* application, int mode, const QString& proposed, bool htmlFilter, bool pngFilters,
                            QString* filter);
// Answers run_message_box_dialog in place of a message_box_dialog: the
// answer for the record. Tests replace the boxes with it.
using MessageBoxRunner = std::function<unsigned(const DEMessageBoxDialogInfo& info)>;
void setMessageBoxRunner(MessageBoxRunner runner);  // empty: the message_box_dialog class

}  // namespace app

#endif

// Small helpers of the desktop program: argument lists, the application
// folder, opening the documents a command line or a drop names, the crash flag.
#ifndef OVX_APP_APPUTILS_H
#define OVX_APP_APPUTILS_H

#include <QEvent>
#include <QString>
#include <QStringList>

typedef struct sDEObject sDEObject;

namespace app {

// Splits at every separator; empty items are dropped.
QStringList splitString(const QString& text, QChar separator);

// The program's folder cut at its last "/bin" component; the folder itself
// when it has none.
QString applicationFolderOf(const QString& programPath);
// The application folder of the running program (from /proc/self/exe).
QString applicationFolder();

// The long form of a path: the identity here.
QString getLongPathName(const QString& path);

// Item 0 is the sender (program path or "pipo"); "-new" as item 1 runs
// "file_new_menu", otherwise every item naming an ".ovx" file is loaded.
// 1 when anything was sent, else 0.
int openCommandLineDocuments(const QStringList& arguments, sDEObject* application);

// The crash flag: set while the event loop runs.
bool checkCrashFlag();  // true when the previous run did not end normally
void setCrashFlag();
void clearCrashFlag();

// The version of the installed embedded-document component as
// "major.minor.build", read from its Version value in the registry store
// (parts it does not give are 0; a value that is no version stays as it
// is); empty when none is registered.
QString getInstalledPluginVersion();

// Whether a clipboard object holds data of the format.
bool hasClipboardData(sDEObject* clipboard, int format);

// Events that may change what a document shows: the user's input, and the
// texts of second starts and drops. Painting, timers and the engine update
// itself are not among them, so that a repaint never asks for another
// engine run.
bool isInputEvent(QEvent::Type type);

// Writes a console message (marker, text, end) through the engine console.
void consoleMessage(int marker, const QString& text);

}  // namespace app

#endif

// The engine class window, base of every window, palette and dialog of the
// module, and the geometry helpers every window shares.
#ifndef DEQT_WINDOW_H
#define DEQT_WINDOW_H

#include <ovxinterfaceqt/DEWindows.h>

#include <QString>

class QMainWindow;
class QObject;
class QWidget;

namespace deqt {

// Data part of class window: the Qt widget that shows the object.
struct WindowRep {
    QWidget* w;
};

int window_proc(sDEObject* object, int message, void* argument);
bool register_window();

void desktopWorkArea(int* width, int* height);
QMainWindow* isMainWindowWidget(QObject* object);
// From now on every top-level dialog of the application keeps its whole frame
// on the screen's available area once it shows; the watch ends with owner.
void keepDialogFramesOnScreen(QObject* owner);
int writeWindowInfoSettings(const DEWindowInfo* info, const QString& prefix, sDEObject* settings);
bool readWindowInfoSettings(DEWindowInfo* info, const QString& prefix, sDEObject* settings);
int getWidgetWindowInfo(QWidget* widget, DEWindowInfo* info, bool mdiChild);
int applyWindowInfo(QWidget* widget, const DEWindowInfo* info, bool applyVisibility);

// The key prefix of a window's settings: "app_settings/" and the window's name
// for an application settings object, the window's name alone otherwise.
QString windowSettingsPrefix(sDEObject* window, sDEObject* settings);
// The class default geometry of a window; false for a document window, which
// has none.
bool defaultWindowInfo(sDEObject* window, DEWindowInfo* info);

// Typed settings values read and written through the settings messages.
bool getSettingsInt(sDEObject* settings, const QString& key, int* value);
bool setSettingsInt(sDEObject* settings, const QString& key, int value);
bool getSettingsDouble(sDEObject* settings, const QString& key, double* value);
bool getSettingsString(sDEObject* settings, const QString& key, QString* value);
bool checkSettingsBool(sDEObject* settings, const QString& key);

}  // namespace deqt

#endif

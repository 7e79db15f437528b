// The engine class console_window: a read-only text window that can become
// the engine console, one coloured paragraph per diagnostic.
#ifndef DEQT_CONSOLE_WINDOW_H
#define DEQT_CONSOLE_WINDOW_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>

#include <QColor>
#include <QString>
#include <QTextEdit>

namespace deqt {

class ConsoleWindow : public QTextEdit {
    Q_OBJECT
public:
    explicit ConsoleWindow(sDEObject* object);
    ~ConsoleWindow() override;

    int processMessage(int message, void* argument);
    const DEConsole* console() const { return &mConsole; }

    // The console's callbacks; user is the window.
    static void consoleMarker(void* user, int code);
    static void consoleWrite(void* user, const DEWChar* text, int length);

private:
    void endLine();
    void detach();

    DEConsole mConsole;
    sDEObject* mObject;
    int mMarkerState = 0;  // 0 no line open, 1 debug, 2 warning, 3 error
    QString mPendingLine;
    QColor mColor = Qt::black;
};

int console_window_proc(sDEObject* object, int message, void* argument);
bool register_console_window();

}  // namespace deqt

#endif

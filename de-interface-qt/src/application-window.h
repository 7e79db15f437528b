// The engine class application_window: the main window of the desktop
// program, with the menu bar and the MDI workspace of the document windows,
// and the class messages that set the Qt application up around the engine.
#ifndef DEQT_APPLICATION_WINDOW_H
#define DEQT_APPLICATION_WINDOW_H

#include <ovxde/DEObject.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>

class QShortcut;

namespace deqt {

class MenuHandler;

// The MDI workspace.
class OvxWorkspace : public QMdiArea {
    Q_OBJECT
public:
    explicit OvxWorkspace(QWidget* parent);
};

class ApplicationWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ApplicationWindow(sDEObject* object);
    ~ApplicationWindow() override;

    int processMessage(int message, void* argument);
    void forgetObject() { mObject = nullptr; }
    OvxWorkspace* workspace() const { return mWorkspace; }
    MenuHandler* menuHandler() const { return mMenuHandler; }
    // The splash screen's closing delay in milliseconds; -1 for none.
    int splashTimeout() const { return mSplashTimeout; }
    QWidget* splashScreen() const { return mSplash; }
    QShortcut* frameCounterShortcut() const { return mShowFPS; }

public slots:
    void closeSplashScreen();
    void slotShowFPS();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    void handleDrop(QDropEvent* event, int type);
    void stackWindows();

    sDEObject* mObject;
    sDEObject* mApplication = nullptr;
    OvxWorkspace* mWorkspace;
    MenuHandler* mMenuHandler = nullptr;
    QPointer<QWidget> mSplash;
    int mSplashTimeout = -1;
    QShortcut* mShowFPS;
};

int application_window_proc(sDEObject* object, int message, void* argument);
bool register_application_window();

// open_url_in_default_browser: true when the address may be opened (http,
// https, or a file under the program folder's docs/ or tutorials/).
bool isOpenableUrl(const QString& address);

}  // namespace deqt

#endif

// The program's Qt application object. It drives the engine: the task
// queue, rotation, animation, construction replay and free-point
// highlighting run from its timers and from one engine-update event it posts
// to itself after user input; it opens the documents second starts and drops
// name.
#ifndef OVX_APP_MAINAPPLICATION_H
#define OVX_APP_MAINAPPLICATION_H

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QTimer;
typedef struct sDEObject sDEObject;

constexpr QEvent::Type kEngineUpdateEvent = static_cast<QEvent::Type>(0xFF01);
// The pump's pace while the engine has work (a drag, rotation, animation,
// replay, highlighted free points), in ms.
constexpr int kEnginePace = 20;
// Its pace while only a highlight, the selection, a new object or a caret
// moves by itself: 25 frames a second keep the 4 Hz wobble and the pulses
// smooth and spare a software rasterizer half the frames.
constexpr int kPulsePace = 40;
// The open-text event (0xFF02) is the Qt module's deqt::DropFilesEvent: its
// items are the names after item 0 of the text.
constexpr QEvent::Type kOpenTextEvent = static_cast<QEvent::Type>(0xFF02);

class MainApplication : public QApplication {
    Q_OBJECT
public:
    MainApplication(int& argc, char** argv);
    ~MainApplication() override;

    // Hands over the application object, delivers the queued texts and runs
    // the event loop.
    int run(sDEObject* application);
    // The same without the event loop (tests drive the loop themselves).
    void attach(sDEObject* application);

    // Ends the program's session: runs the ending hook once (the start-up
    // stops taking second starts there) and leaves every running event loop,
    // modal dialogs' included; run does not enter its loop any more. Called
    // once the application has closed, and for SIGTERM and SIGINT.
    void endSession();
    void setEndingHook(std::function<void()> hook) { endingHook_ = std::move(hook); }
    bool sessionEnding() const { return ending_; }
    // The program's MainApplication, or null.
    static MainApplication* instance();

    bool notify(QObject* receiver, QEvent* event) override;

    sDEObject* applicationObject() const { return application_; }
    int pendingUpdates() const { return pendingUpdates_; }
    double lastEngineRun() const { return lastEngineRun_; }
    QTimer* engineTimer() const { return engineTimer_; }

public slots:
    // An open text whose items are joined by ";" (dropped files).
    void handleMessage(const QString& text);
    // The argument list of a second start: items travel as they are.
    void handleArguments(const QStringList& items);

protected slots:
    void updateDynamicEngine();
    void replayConstructionTimerCallback();
    void hiliteFreePointsTimerCallback();

protected:
    void customEvent(QEvent* event) override;

private:
    bool engineMayAnimate() const;
    void postEngineUpdate();

    sDEObject* application_ = nullptr;
    double lastEngineRun_ = 0;
    int pendingUpdates_ = 1;
    // An input event came since the last engine run.
    bool inputSinceRun_ = true;
    QTimer* engineTimer_ = nullptr;
    QTimer* replayTimer_ = nullptr;
    QTimer* hiliteTimer_ = nullptr;
    QList<QStringList> queuedTexts_;
    std::function<void()> endingHook_;
    bool ending_ = false;
};

#endif

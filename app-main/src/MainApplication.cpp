/*
 * Turns Qt events and three timers into calls on the engine. User input passes through notify,
 * which posts an engine-update event or arms the engine timer; both lead to updateDynamicEngine,
 * which runs tasks, refreshes the active window and sets the timer again while something still
 * moves. Construction replay and free-point highlighting have slower timers of their own. Names to
 * open travel as posted events and wait in a queue until attach has supplied the application
 * object.
 */
#include "MainApplication.h"

#include <ovxde/DEObject.h>
#include <ovxbase/BaseIds.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <clocale>

#include "drop-files-event.h"
#include "AppUtils.h"
#include "ScreenColormap.h"

MainApplication::MainApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt may have taken the user's numeric locale; numbers in files use ".".
    setlocale(LC_NUMERIC, "C");
    engineTimer_ = new QTimer(this);
    engineTimer_->setSingleShot(true);
    connect(engineTimer_, &QTimer::timeout, this, &MainApplication::updateDynamicEngine);
    replayTimer_ = new QTimer(this);
    connect(replayTimer_, &QTimer::timeout, this, &MainApplication::replayConstructionTimerCallback);
    hiliteTimer_ = new QTimer(this);
    connect(hiliteTimer_, &QTimer::timeout, this, &MainApplication::hiliteFreePointsTimerCallback);
    replayTimer_->start(1000);
    hiliteTimer_->start(500);
}

MainApplication::~MainApplication() = default;

// pendingUpdates_ starts at 1, which keeps notify from posting updates; the 0 set here opens that
// path. Queued names are posted again, not opened at once, so the event loop handles them when
// application_ is set and customEvent no longer queues them.
void MainApplication::attach(sDEObject* application) {
    application_ = application;
    lastEngineRun_ = DEGetTimeInMS();
    pendingUpdates_ = 0;
    for (const QStringList& names : queuedTexts_) postEvent(this, new deqt::DropFilesEvent(names));
    queuedTexts_.clear();
}

int MainApplication::run(sDEObject* application) {
    attach(application);
    return ending_ ? 0 : exec();
}

// May be called again: the hook runs the first time, exit(0) on each call. Before the loop has
// started exit has nothing to end, so run checks ending_ and returns 0.
void MainApplication::endSession() {
    if (!ending_) {
        ending_ = true;
        engineTimer_->stop();
        if (endingHook_) endingHook_();
    }
    exit(0);
}

MainApplication* MainApplication::instance() { return qobject_cast<MainApplication*>(QCoreApplication::instance()); }

void MainApplication::handleMessage(const QString& text) {
    postEvent(this, new deqt::DropFilesEvent(app::splitString(text, QLatin1Char(';')).mid(1)));
}

void MainApplication::handleArguments(const QStringList& items) {
    postEvent(this, new deqt::DropFilesEvent(items.mid(1)));
}

void MainApplication::customEvent(QEvent* event) {
    if (event->type() == kEngineUpdateEvent) {
        updateDynamicEngine();
        --pendingUpdates_;
        if (pendingUpdates_ != 0) pendingUpdates_ = 0;
    } else if (event->type() == kOpenTextEvent) {
        const QStringList& names = static_cast<deqt::DropFilesEvent*>(event)->items();
        if (application_ == nullptr) {
            queuedTexts_.append(names);
            return;
        }
        app::openCommandLineDocuments(QStringList{QStringLiteral("pipo")} + names, application_);
    }
}

// A loop level above 1 means a nested event loop, such as a dialog's exec, is running; the replay
// and highlight timers then leave the engine alone.
bool MainApplication::engineMayAnimate() const {
    return application_ != nullptr && activeWindow() != nullptr && QThread::currentThread()->loopLevel() <= 1 &&
           activeModalWidget() == nullptr;
}

void MainApplication::updateDynamicEngine() {
    if (application_ == nullptr) return;
    const double t0 = DEGetTimeInMS();
    const bool blocked = QThread::currentThread()->loopLevel() > 1 || activeModalWidget() != nullptr;
    const bool active = activeWindow() != nullptr;
    bool rotating = false, animating = false, highlighting = false, cycling = false;
    if (active && !blocked) {
        rotating = DEProcessMessage(application_, DE_ID_PERFORM_AUTO_ROTATE, nullptr) == 1;
        animating = DEProcessMessage(application_, DE_ID_PERFORM_ANIMATION, nullptr) == 1;
        highlighting = DEProcessMessage(application_, DE_ID_GET_FREE_POINTS_HILITE_MODE, nullptr) == 1;
        DEReplayConstructionInfo info{};
        DEProcessMessage(application_, DE_ID_GET_DOCUMENT_REPLAY_CONSTRUCTION_INFO, &info);
        cycling = info.cycling;
    }
    // Tasks run even while a nested loop or modal widget holds back the movement above, or no
    // window is active.
    const bool tasksRan = DEProcessTasks(40) > 0;
    if (rotating || animating) DEProcessMessage(application_, DE_ID_REQUEST_MOUSE_MOVE_EVENT, nullptr);
    const bool busy = tasksRan || rotating || animating || highlighting || cycling;
    // 1 tells the refresh that there was neither engine work nor input since the last run.
    int onlyClock = busy || inputSinceRun_ ? 0 : 1;
    inputSinceRun_ = false;
    const bool pulsing = active && DEProcessMessage(application_, DE_ID_REFRESH_ACTIVE_DOCUMENT_WINDOW, &onlyClock) > 0;
    const double t1 = DEGetTimeInMS();
    lastEngineRun_ = t1;
    if (busy) {
        const bool fromTimer = sender() == engineTimer_;
        // A timer-driven run that took longer than the pace, say 35 ms against 20, is followed by
        // the next without delay; one of 5 ms waits the full 20. A run started by a posted event
        // also waits 20.
        engineTimer_->start(fromTimer && t1 - t0 > kEnginePace ? 0 : kEnginePace);
    } else if (pulsing) {
        engineTimer_->start(kPulsePace);
    } else {
        engineTimer_->stop();
    }
}


void MainApplication::postEngineUpdate() {
    ++pendingUpdates_;
    postEvent(this, new QEvent(kEngineUpdateEvent));
}

bool MainApplication::notify(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && receiver->isWidgetType()) {
        QWidget* top = static_cast<QWidget*>(receiver)->window();
        if (top != nullptr && (top->windowFlags() & Qt::Tool) == Qt::Tool) top->raise();
    }
    const QEvent::Type type = event->type();
    bool drag = false;
    if (type == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        drag = (move->buttons() & (Qt::LeftButton | Qt::RightButton)) != 0 &&
               receiver->inherits("deqt::DocumentRenderingArea");
    }
    if (type == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated &&
        receiver->isWindowType())
        app::useScreenColormap(static_cast<QWindow*>(receiver));
    // Delivering the event may delete the receiver, so drag is worked out beforehand and this
    // pointer tells afterwards whether the object still exists.
    QPointer<QObject> watched(receiver);
    const bool result = QApplication::notify(receiver, event);
    const bool input = app::isInputEvent(type);
    if (input) inputSinceRun_ = true;
    // While a posted update is still waiting, further input adds none, so a burst of mouse moves
    // shares it. A drag in the rendering area skips the 50 ms wait. Other input 30 ms after the
    // last run sets the timer to 21 ms; the added 1 makes up for the fraction the cast drops.
    if (pendingUpdates_ == 0 && application_ != nullptr && input) {
        const double since = DEGetTimeInMS() - lastEngineRun_;
        if ((drag && !watched.isNull()) || since > 50) {
            postEngineUpdate();
        } else if (!engineTimer_->isActive()) {
            // Input that comes sooner is not dropped: the engine runs once
            // the 50 ms are over, so that what it changed is shown.
            engineTimer_->start(static_cast<int>(50 - since) + 1);
        }
    }
    return result;
}

void MainApplication::replayConstructionTimerCallback() {
    if (!engineMayAnimate()) return;
    DEReplayConstructionInfo info{};
    if (DEProcessMessage(application_, DE_ID_GET_DOCUMENT_REPLAY_CONSTRUCTION_INFO, &info) != 1) return;
    if (!info.active || !info.cycling) return;
    replayTimer_->stop();
    // With size 5, indexes 0 to 3 send action 2 and index 4 sends action 0. The timer is stopped
    // around the call and started anew, so a slow step is still followed by a full second.
    DEReplayConstructionActionInfo action{info.index < info.size - 1 ? 2 : 0, 0};
    DEProcessMessage(application_, DE_ID_REPLAY_CONSTRUCTION_PROCESS_ACTION, &action);
    replayTimer_->start(1000);
}

void MainApplication::hiliteFreePointsTimerCallback() {
    if (!engineMayAnimate()) return;
    if (DEProcessMessage(application_, DE_ID_GET_FREE_POINTS_HILITE_MODE, nullptr) != 1) return;
    hiliteTimer_->stop();
    DEProcessMessage(application_, DE_ID_HILITE_FREE_POINTS, nullptr);
    hiliteTimer_->start(500);
}

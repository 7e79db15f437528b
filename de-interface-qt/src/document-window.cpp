// The document window.
#include "document-window.h"

#include <ovxinterface/DEDocuments.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "document-history.h"
#include "document-rendering-area.h"
#include "document-toolbar.h"
#include "menu-handler.h"
#include "print-job.h"
#include "print-progress-dialog.h"
#include "window.h"

namespace deqt {

namespace {

// Passed to each DEQT_FAILS check below as the name of this source. The checks guard the lines
// after them: when the condition does not hold, the caller returns early.
const DEWChar* const kSource = u"document-window";

struct Rep {
    // Null before creation and again once the widget is gone. Both ways of ending clear it: the
    // widget's destructor, and the destruction message in document_window_proc.
    DocumentWindow* window;
};

// Nested event loops run while a modal dialog is open.
int eventLoopLevel() {
    // The level is 1 in the application's main loop and 2 when a menu or dialog runs its own loop
    // on top of it. closeEvent relies on this to refuse a close in the middle of such a loop.
    return QThread::currentThread()->loopLevel();
}

}  // namespace

DocumentWindow::DocumentWindow(sDEObject* object, QWidget* parent) : QMainWindow(parent), mObject(object) {
    setObjectName(QStringLiteral("Doc"));
    setMinimumSize(150, 200);
    mContainer = new QFrame(this);
    mContainer->setObjectName(QStringLiteral("mContainer"));
    mContainer->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    mContainer->setMinimumSize(148, 100);
    setCentralWidget(mContainer);
    // The bars, corner, filler and area are plain children of the container without a Qt layout,
    // so layoutContents has to place them by hand whenever the size changes.
    mVerticalBar = new QScrollBar(Qt::Vertical, mContainer);
    mHorizontalBar = new QScrollBar(Qt::Horizontal, mContainer);
    mVerticalBar->hide();
    mHorizontalBar->hide();
    mCorner = new QWidget(mContainer);
    mFiller = new QWidget(mContainer);
    mArea = new DocumentRenderingArea(mContainer, false);

    mHistoryDock = new QDockWidget(this);
    mHistoryDock->setObjectName(QStringLiteral("histo-dock"));
    mHistoryDock->setWindowTitle(tr("history_title_string"));
    mHistoryDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    mHistoryDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea |
                                  Qt::BottomDockWidgetArea);
    mHistoryDock->setFixedWidth(220);
    addDockWidget(Qt::LeftDockWidgetArea, mHistoryDock);
    // Other methods get the history back with a qobject_cast of the dock's widget, so whatever is
    // set here must stay a DocumentHistory or their calls are silently skipped.
    mHistoryDock->setWidget(new DocumentHistory(mHistoryDock));
    mHistoryDock->hide();

    // Giving the window the focus lands on the rendering area, so setFocus() on the window is
    // enough wherever the keyboard should go to the document.
    setFocusProxy(mArea);
    setFocusPolicy(Qt::StrongFocus);
    // A change of bar value is what scrolls the area. Code that wants to scroll sets the bar,
    // which clamps to its range and passes the result on; layoutContents is the exception, as it
    // blocks the signal and sets the offsets itself.
    connect(mHorizontalBar, &QScrollBar::valueChanged, mArea, &DocumentRenderingArea::setXOffset);
    connect(mVerticalBar, &QScrollBar::valueChanged, mArea, &DocumentRenderingArea::setYOffset);
    mArea->installEventFilter(this);
    mContainer->installEventFilter(this);
    // The area has no document yet, so this first size comes from the screen alone.
    resize(sizeHint());
}

DocumentWindow::~DocumentWindow() {
    // Closed by the user while the window object still refers to it: the
    // object forgets the widget and the document goes away.
    sDEObject* object = mObject;
    // Cleared first, so that nothing called during the teardown can reach the object through this
    // widget. After forgetObject() the pointer is already null and the whole block is skipped,
    // document included.
    mObject = nullptr;
    if (object) {
        // Both back pointers go before the document is destroyed: messages that its destruction
        // sends to the window object then find no widget in document_window_proc and are answered
        // without touching this half-destroyed one.
        if (auto* rep = static_cast<Rep*>(DEGetRep(object, DE_ID_DOCUMENT_WINDOW))) rep->window = nullptr;
        if (auto* base = static_cast<WindowRep*>(DEGetRep(object, DE_ID_WINDOW))) base->w = nullptr;
        if (mDocument) DEDestroyObject(mDocument);
    }
}

QSize DocumentWindow::sizeHint() const {
    QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // On a screen with 1920 x 1040 available pixels this gives min(1919, 800) = 800 wide and 4 *
    // 1039 / 5 = 831 high. A document with a layout can make the result smaller but not larger,
    // and a negative workspace size is ignored.
    int w = std::min(available.width() - 1, 800);
    int h = 4 * (available.height() - 1) / 5;
    if (mArea && mArea->hasLayout()) {
        QSize workspace = mArea->workspaceSize();
        if (workspace.width() >= 0 && workspace.height() >= 0) {
            w = std::min(w, workspace.width());
            h = std::min(h, workspace.height());
        }
    }
    return QSize(w, h);
}

QSize DocumentWindow::minimumSizeHint() const {
    return QSize(150, 200);
}

QWidget* DocumentWindow::frameWidget() {
    // Inside an MDI area the parent is the sub window that carries the title bar, and that is the
    // widget to show, maximize or activate. Standing alone, the window is its own frame.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    return frame ? static_cast<QWidget*>(frame) : this;
}

bool DocumentWindow::viewerMode() const {
    if (!mDocument) return false;
    sDEObject* owner = DEGetOwner(mDocument);
    const QString key = QStringLiteral("default_app_settings/plugin_limitation");
    // Either the direct owner or the top owner can switch the mode on. The settings are read at
    // each call, so a change takes effect at the next check, but what attachDocument has set up
    // stays until a document is attached again.
    return checkSettingsBool(owner, key) || checkSettingsBool(topOwner(mDocument), key);
}

void DocumentWindow::applyAntialias() {
    QString value;
    if (mDocument &&
        getSettingsString(DEGetOwner(mDocument), QStringLiteral("app_settings/antialias"), &value)) {
        // A setting that is present but has another value turns multisampling off. A missing
        // setting leaves the area as it is.
        mArea->setMultisample(value == QLatin1String("antialias_on"));
    }
}

void DocumentWindow::attachDocument(sDEObject* document) {
    // Set before anything else because viewerMode() and applyAntialias() below read mDocument.
    mDocument = document;
    mArea->attachDocument(document);
    if (auto* history = qobject_cast<DocumentHistory*>(mHistoryDock->widget()))
        history->setDocument(document);
    // Null detaches: the area and the history have been told, and there are no settings to read.
    if (!document) return;
    if (sDEObject* icon = namedMember(mObject, QStringLiteral("app_icon32_bitmap"))) {
        setWindowIcon(iconSetFromBitmap(icon, nullptr));
    }
    if (viewerMode()) {
        mArea->setPickMargin(0);
        mArea->setRenderFlags(7);
        mArea->setUseProposedOffsets(false);
        mArea->setAcceptDrops(false);
        QPalette p = mArea->palette();
        p.setColor(mArea->backgroundRole(), Qt::white);
        mArea->setPalette(p);
        // Without a frame, frameWidth() becomes 0 and layoutContents gives the area the full
        // container.
        mContainer->setFrameStyle(QFrame::NoFrame);
    } else {
        QPalette p = mArea->palette();
        p.setColor(mArea->backgroundRole(), palette().color(QPalette::Dark));
        mArea->setPalette(p);
        // The plain corner widget is swapped for a size grip once; a later document keeps the
        // grip. In viewer mode the placeholder stays, since no bars are shown there.
        if (!mCornerShown) {
            mCornerShown = true;
            delete mCorner;
            auto* grip = new QSizeGrip(mContainer);
            grip->resize(grip->sizeHint());
            mCorner = grip;
            mCorner->show();
        }
    }
    sDEObject* owner = DEGetOwner(document);
    bool speedSensitive = checkSettingsBool(owner, QStringLiteral("app_settings/enable_picking_mouse_speed"));
    double low = -1, high = -1;
    sDEObject* top = topOwner(document);
    // The two limits count only as a pair. If the second is missing after the first was read, both
    // go back to -1, so the area does not get one real limit and one default.
    if (!getSettingsDouble(top, QStringLiteral("app_settings/picking_mouse_speed_low"), &low) ||
        !getSettingsDouble(top, QStringLiteral("app_settings/picking_mouse_speed_med"), &high)) {
        low = high = -1;
    }
    mArea->setSpeedSensitiveHover(speedSensitive, low, high);
    applyAntialias();
}

void DocumentWindow::layoutContents(bool force, bool repaintArea) {
    if (!mArea) return;
    int F = mContainer->frameWidth();
    QSize size = mContainer->size();
    // Container resizes and layout requests often arrive with an unchanged size, and this skips
    // them. Callers whose document layout changed at the same size must pass force.
    if (!force && size.width() == mLastWidth && size.height() == mLastHeight) return;
    mLastWidth = size.width();
    mLastHeight = size.height();
    // At least one pixel remains, so a container smaller than its frame does not give the area a
    // zero or negative size.
    int w = std::max(1, size.width() - 2 * F);
    int h = std::max(1, size.height() - 2 * F);
    // Holds back painting while the parts move, so that no half-arranged state is seen. It must be
    // switched on again before the area's update() at the end.
    setUpdatesEnabled(false);
    mArea->updateLayout(w, h);
    QSize workspace = mArea->workspaceSize();
    // Decided from a layout at full size, without room for bars. With an 800 x 600 container and a
    // frame of 1, the document gets 798 x 598; one pixel more in either direction brings up both
    // bars.
    bool bars = !viewerMode() && mArea->hasLayout() && (workspace.width() > w || workspace.height() > h);
    if (!bars) {
        // Parked outside the container's visible part instead of hidden, so the setGeometry calls
        // of the other branch are enough to bring them back.
        mCorner->move(-100, -100);
        mFiller->move(-100, -100);
        mArea->setGeometry(F, F, w, h);
        mHorizontalBar->hide();
        mVerticalBar->hide();
    } else {
        int barWidth = mVerticalBar->sizeHint().width();
        int barHeight = mHorizontalBar->sizeHint().height();
        w = std::max(1, w - barWidth);
        h = std::max(1, h - barHeight);
        // The bars take space, so the document is laid out a second time for the smaller area. The
        // workspace may differ from the first pass and has to be read again before the ranges are
        // computed.
        mArea->updateLayout(w, h);
        workspace = mArea->workspaceSize();
        mArea->setGeometry(F, F, w, h);
        mCorner->setGeometry(F + w, F + h, barWidth, barHeight);
        mFiller->setGeometry(F + w, F + h, barWidth, barHeight);
        auto setBar = [](QScrollBar* bar, int excess, int page, int offset, auto apply) {
            if (excess < 1) {
                // Signals are not blocked here: if the bar stood at another value, dropping to 0
                // emits valueChanged and moves the area's offset back to 0 as well.
                bar->setRange(0, 0);
                bar->setEnabled(false);
                return;
            }
            // Changing range and value one after the other would scroll the area through
            // intermediate offsets. The signal is blocked and apply() hands over the final value
            // once.
            QSignalBlocker block(bar);
            bar->setRange(0, excess);
            // A page of 782 pixels gives a step of 65; a page of 240 would give 20 and is raised
            // to 30.
            bar->setSingleStep(std::max(page / 12, 30));
            bar->setPageStep(page);
            // Keeps the present scroll position where it still fits. With an offset of 500 and
            // only 300 pixels of excess left, the view moves to 300.
            int value = std::clamp(offset, 0, excess);
            bar->setValue(value);
            apply(value);
            bar->setEnabled(true);
        };
        setBar(mHorizontalBar, workspace.width() - w, w, mArea->xOffset(),
               [this](int v) { mArea->setXOffset(v); });
        setBar(mVerticalBar, workspace.height() - h, h, mArea->yOffset(),
               [this](int v) { mArea->setYOffset(v); });
        mHorizontalBar->setGeometry(F, F + h, w, barHeight);
        mVerticalBar->setGeometry(F + w, F, barWidth, h);
        mHorizontalBar->show();
        mVerticalBar->show();
    }
    setUpdatesEnabled(true);
    if (repaintArea) mArea->update();
}

int DocumentWindow::showWindow(void* argument) {
    auto* swd = static_cast<DEShowWindowInfo*>(argument);
    if (DEQT_FAILS(kSource, swd != 0)) return -1;
    // A deferred show runs from the event loop, when the frame may be gone. The guarded pointer
    // then reads null, and the state is copied so that the caller's struct is not needed any more.
    QPointer<QWidget> target = frameWidget();
    int state = swd->state;
    auto show = [target, state] {
        if (!target) return;
        switch (state) {
            case 1:
                target->showNormal();
                break;
            case 2:
                target->showMaximized();
                break;
            case 3:
                target->showMinimized();
                break;
            default:
                target->show();
                break;
        }
    };
    if (swd->deferred) {
        QTimer::singleShot(0, this, show);
    } else {
        show();
    }
    // A deferred show has not happened yet at this point, so a window that is still hidden does
    // not take the focus here.
    if (!isHidden()) setFocus();
    return 1;
}

int DocumentWindow::popupContextMenu(void* argument) {
    auto* info = static_cast<DEPopupContextMenuInfo*>(argument);
    if (DEQT_FAILS(kSource, info != 0)) return -1;
    sDEObject* application = mDocument ? DEGetOwner(mDocument) : nullptr;
    // exec() below runs a nested event loop, in which the handler can be deleted. The guarded
    // pointer shows whether there is still something to delete afterwards.
    QPointer<MenuHandler> handler = createPopupMenuHandler(application, info->menu, this);
    if (!handler) return -1;
    if (mArea) {
        // The message carries workspace pixels: mapToArea applies the area's offsets and
        // mapToGlobal gives the screen point for the menu.
        QPoint at = mArea->mapToGlobal(mArea->mapToArea(QPoint(info->x, info->y)));
        mArea->setCursor(Qt::ArrowCursor);
        handler->popupMenu()->exec(at);
    }
    if (handler) delete handler;
    return 0;
}

int DocumentWindow::scrollToLayoutObject(sDEObject* object) {
    if (viewerMode()) return 1;
    QRect r = mArea->objectRect(object);
    // A negative width means there is no rectangle to scroll to. This still answers 1, as does
    // viewer mode.
    if (r.width() < 0) return 1;
    // A positive step moves the content right or down, so the bar's value goes down by it. An axis
    // whose near and far edges are both in view gets 0 and stays put.
    int stepX = r.left() < 0 ? 50 : (r.right() > mArea->width() ? -50 : 0);
    int stepY = r.top() < 0 ? 50 : (r.bottom() > mArea->height() ? -50 : 0);
    int left = r.left(), top = r.top();
    // Example forward: area width 800, object at left 900 and 100 wide. The left edge goes 850,
    // 800, 750, 700, and at 700 + 100 <= 800 the axis stops. Example backward: a left edge of -120
    // goes -70, -20, 30 and stops there. The guard bounds the loop if positions keep changing.
    for (int guard = 0; guard < 10000 && (stepX || stepY); ++guard) {
        if (stepX > 0 && left >= 0) stepX = 0;
        // Forward, an axis stops once the whole extent is in view or its
        // near edge would come closer than a step to the area's edge (an
        // object larger than the area shows its start).
        if (stepX < 0 && (left - 50 < 0 || left + r.width() <= mArea->width() || !mHorizontalBar->isEnabled() ||
                          mHorizontalBar->value() >= mHorizontalBar->maximum())) {
            stepX = 0;
        }
        if (stepY > 0 && top >= 0) stepY = 0;
        if (stepY < 0 && (top - 50 < 0 || top + r.height() <= mArea->height() || !mVerticalBar->isEnabled() ||
                          mVerticalBar->value() >= mVerticalBar->maximum())) {
            stepY = 0;
        }
        if (stepX && mHorizontalBar->isEnabled()) {
            int before = mHorizontalBar->value();
            mHorizontalBar->setValue(before - stepX);
            if (mHorizontalBar->value() == before) stepX = 0;
            // Follows what the bar really moved, since setValue clamps near the ends of the range:
            // asked for 50 with 20 left, the edge moves by 20. A bar that did not move at all ends
            // its axis.
            left += before - mHorizontalBar->value();
        } else {
            stepX = 0;
        }
        if (stepY && mVerticalBar->isEnabled()) {
            int before = mVerticalBar->value();
            mVerticalBar->setValue(before - stepY);
            if (mVerticalBar->value() == before) stepY = 0;
            top += before - mVerticalBar->value();
        } else {
            stepY = 0;
        }
        // Lets the area repaint between steps, so the scrolling is visible. User input is held
        // back, so it cannot move the bars meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return 1;
}

int DocumentWindow::printToBitmap(void* argument) {
    auto* printBitmap = static_cast<DEPrintDocumentToBitmapInfo*>(argument);
    if (DEQT_FAILS(kSource, printBitmap != 0)) return -1;
    const DEPrintDocumentToBitmapInfo& r = *printBitmap;
    sDEObject* document = r.document ? r.document : mDocument;
    DEDocumentWorkspaceLayoutInfo request{};
    // A width or height of 0 sets no fit flag for that direction, and naming a page or view
    // restricts the picture to a single one.
    request.flags = (r.width > 0 ? DE_LAYOUT_FIT_WIDTH : 0) | (r.height > 0 ? DE_LAYOUT_FIT_HEIGHT : 0) |
                    (r.page || r.view ? DE_LAYOUT_SINGLE : 0);
    // Dots per inch to pixels per centimetre, a division by 2.54: a resolution of 254 gives 100.
    request.pixelsPerCmX = request.pixelsPerCmY = r.resolution * 0.39370078740157477;
    request.width = r.width;
    request.height = r.height;
    request.zoom = 1.0;
    request.page = r.page;
    request.view = r.view;
    PrintJobRequest job;
    job.layout = &request;
    job.oversampling = r.oversampling;
    PrintJob print(document, job, this);
    if (!print.valid()) return -1;

    // A picture nobody keeps is drawn all the same, into a bitmap dropped
    // afterwards.
    std::unique_ptr<sDEObject, int (*)(sDEObject*)> temporary(
        r.bitmap ? nullptr : DECreateObject(DE_ID_BITMAP, nullptr, nullptr), &DEDestroyObject);
    sDEObject* bitmap = r.bitmap ? r.bitmap : temporary.get();
    int answer = print.toBitmap(bitmap, r.progress);
    bool closed = false;
    // An answer of 0 leaves the tiles to be drawn by run(); any other answer skips the dialog and
    // is judged at the end.
    if (answer == 0) {
        BitmapProgressDialog dialog(this);
        dialog.show();
        answer = print.run(
            [&](const DEPrintStateInfo& s) {
                dialog.setProgress(s.currentTile, s.tileCount);
                // Without this the dialog could neither repaint nor be closed while the tiles are
                // drawn. Closing it makes the callback return false, which is how the user stops
                // the job.
                QApplication::processEvents();
                closed = !dialog.isVisible();
                return !closed;
            },
            nullptr);
        if (answer == 1) {
            const DEPrintStateInfo s = print.state();
            dialog.setProgress(s.tileCount, s.tileCount);
        }
    }
    // Only a finished picture answers 1: a closed progress dialog 0.
    if (answer == 1) return 1;
    return closed ? 0 : -1;
}

int DocumentWindow::processMessage(int message, void* argument) {
    // Messages that need an argument answer -1 when it is null. Creation, owner change and the
    // loading and saving of window info also go to window_proc, the base class; what has no case
    // here goes there alone.
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            DESetObjectStateBits(mObject, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
            // The cast matters because the argument travels as void*: the receiver must get the
            // address of the QWidget part, not of the derived class.
            return window_proc(mObject, message, static_cast<QWidget*>(this));
        case DE_ID_NOTIFY_OWNER_CHANGED:
            attachDocument(static_cast<sDEObject*>(argument));
            return window_proc(mObject, message, argument);
        case DE_ID_ACTIVATE_DOCUMENT: {
            // Counterpart of beginContextReset() in the deactivation case below.
            mArea->endContextReset();
            setFocus();
            QWidget* frame = frameWidget();
            if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
                if (QMdiArea* mdi = sub->mdiArea()) mdi->setActiveSubWindow(sub);
            }
            // The keyboard comes to the document: its window becomes the
            // active one (also after a dialog, where nobody else may give
            // the main window the keyboard back).
            if (isVisible() && !isActiveWindow()) window()->activateWindow();
            return 1;
        }
        case DE_ID_ACTIVATE_TOOL: {
            auto* tool = static_cast<sDEObject*>(argument);
            // Going through the tool bar keeps its current tool in step with the document. Without
            // a bar, with a null tool, or when the tool is already current, the document is told
            // directly.
            if (mToolbar && tool && mToolbar->currentTool() != tool) {
                mToolbar->activateTool(tool);  // comes back through toolActivated
            } else {
                toolActivated(tool);
            }
            return 0;
        }
        case DE_ID_GET_CHILD_WINDOW_CREATION_DATA: {
            auto* wcd = static_cast<DEChildWindowCreationData*>(argument);
            if (DEQT_FAILS(kSource, wcd != 0)) return -1;
            wcd->window = nullptr;
            wcd->parent = this;
            return 0;
        }
        case DE_ID_GET_HISTORY_WINDOW_VISIBILITY: {
            auto* visible = static_cast<int*>(argument);
            if (DEQT_FAILS(kSource, visible != 0)) return -1;
            *visible = mHistoryDock->isVisible() ? 1 : 0;
            return 1;
        }
        case DE_ID_SET_HISTORY_WINDOW_VISIBILITY: {
            auto* visible = static_cast<int*>(argument);
            if (DEQT_FAILS(kSource, visible != 0)) return -1;
            mHistoryDock->setVisible(*visible != 0);
            return 1;
        }
        case DE_ID_GET_OBJECT_LAYOUT_IN_WINDOW: {
            auto* layout = static_cast<DEObjectLayoutInWindowInfo*>(argument);
            if (DEQT_FAILS(kSource, layout != 0)) return -1;
            // The rectangle is passed on unchecked, so an object without one is reported with the
            // negative width that scrollToLayoutObject tests for.
            QRect r = mArea->objectRect(layout->object);
            layout->x = r.x();
            layout->y = r.y();
            layout->width = r.width();
            layout->height = r.height();
            layout->zoom = mArea->zoom();
            layout->pixelSize = mArea->pixelSize();
            return 1;
        }
        case DE_ID_GET_SCREEN_COORDINATES:
        case DE_ID_MAP_PICKED_COORD_IN_WINDOW: {
            auto* coord = static_cast<int*>(argument);
            if (DEQT_FAILS(kSource, coord != 0)) return -1;
            QPoint p = mArea->mapToArea(QPoint(coord[0], coord[1]));
            // Both messages overwrite the caller's two integers in place. They differ in the
            // origin: the screen's for this one, the area's for the other.
            if (message == DE_ID_GET_SCREEN_COORDINATES) p = mArea->mapToGlobal(p);
            coord[0] = p.x();
            coord[1] = p.y();
            return 1;
        }
        case DE_ID_GET_SCREEN_WINDOW: {
            auto* wcd = static_cast<DEChildWindowCreationData*>(argument);
            if (DEQT_FAILS(kSource, wcd != 0)) return -1;
            wcd->window = nullptr;
            wcd->parent = mArea;
            return 1;
        }
        case DE_ID_LOAD_WINDOW_INFO: {
            auto* settings = static_cast<sDEObject*>(argument);
            if (DEQT_FAILS(kSource, settings != 0)) return -1;
            window_proc(mObject, message, argument);
            if (auto* history = qobject_cast<DocumentHistory*>(mHistoryDock->widget()))
                history->loadWindowInfo(settings);
            int x = 0, y = 0;
            if (getSettingsInt(settings, QStringLiteral("doc_settings/window_x_offset"), &x)) {
                // setValue clamps to the bar's present range, so a saved offset takes full effect
                // only if the workspace has been laid out large enough before. A missing setting
                // leaves the bar alone.
                mHorizontalBar->setValue(x);
            }
            if (getSettingsInt(settings, QStringLiteral("doc_settings/window_y_offset"), &y)) {
                mVerticalBar->setValue(y);
            }
            return 1;
        }
        case DE_ID_SAVE_WINDOW_INFO: {
            auto* settings = static_cast<sDEObject*>(argument);
            if (DEQT_FAILS(kSource, settings != 0)) return -1;
            window_proc(mObject, message, argument);
            if (auto* history = qobject_cast<DocumentHistory*>(mHistoryDock->widget()))
                history->saveWindowInfo(settings);
            setSettingsInt(settings, QStringLiteral("doc_settings/window_x_offset"), mArea->xOffset());
            setSettingsInt(settings, QStringLiteral("doc_settings/window_y_offset"), mArea->yOffset());
            return 1;
        }
        case DE_ID_NOTIFY_DOCUMENT_DEACTIVATED:
            if (viewerMode() && !(isVisible() && isActiveWindow())) mArea->beginContextReset();
            return 0;
        case DE_ID_NOTIFY_LANGUAGE_CHANGED: {
            QString value;
            // With an antialias setting present, this message applies it and ends here; the base
            // class sees it only when there is none.
            if (mDocument &&
                getSettingsString(DEGetOwner(mDocument), QStringLiteral("app_settings/antialias"), &value)) {
                applyAntialias();
                return 0;
            }
            return window_proc(mObject, message, argument);
        }
        case DE_ID_POPUP_CONTEXT_MENU:
            return popupContextMenu(argument);
        case DE_ID_PRINT_TO_BITMAP:
            return printToBitmap(argument);
        case DE_ID_REFRESH_WINDOW:
            mArea->requestFullFrame();
            if (auto* history = qobject_cast<DocumentHistory*>(mHistoryDock->widget())) history->refresh();
            return 0;
        case DE_ID_REQUEST_MOUSE_MOVE_EVENT:
            return mArea->resendLastPointerEvent() ? 1 : 0;
        case DE_ID_SCROLL_TO_LAYOUT_OBJECT: {
            auto* obj = static_cast<sDEObject*>(argument);
            if (DEQT_FAILS(kSource, obj != 0)) return -1;
            return scrollToLayoutObject(obj);
        }
        case DE_ID_SET_WINDOW_TITLE: {
            auto* windowTitle = static_cast<DESetWindowTitleInfo*>(argument);
            if (DEQT_FAILS(kSource, windowTitle != 0)) return -1;
            QString title = windowTitle->title ? QString::fromUtf16(windowTitle->title) : QString();
            // Keeps what follows the last slash or backslash: "docs/plan.x" becomes "plan.x", or
            // "plan.x*" when dirty. Without a separator both searches give -1, cut + 1 is 0 and
            // the whole title stays.
            int cut = std::max(title.lastIndexOf(QLatin1Char('/')), title.lastIndexOf(QLatin1Char('\\')));
            title = title.mid(cut + 1);
            if (windowTitle->dirty) title += QLatin1Char('*');
            setWindowTitle(title);
            return 0;
        }
        case DE_ID_SET_WINDOW_TOOLBAR: {
            auto* bar = static_cast<sDEObject*>(argument);
            // Comes before the viewer mode test, so an existing bar can be removed in that mode
            // too, though none is created.
            if (!bar) {
                delete mToolbar;
                mToolbar = nullptr;
                return 0;
            }
            if (viewerMode()) return 0;
            if (!mToolbar) {
                mToolbar = new DocumentToolBar(this);
                if (DEQT_FAILS(kSource, mToolbar != 0)) return -1;
                addToolBar(Qt::TopToolBarArea, mToolbar);
                mToolbar->installEventFilter(this);
                // Qt's menu of bars and docks would offer the bar, which has
                // no title, as an item without text that hides it.
                mToolbar->toggleViewAction()->setVisible(false);
                connect(mToolbar, &DocumentToolBar::toolActivated, this, &DocumentWindow::toolActivated);
                connect(mToolbar, &DocumentToolBar::toolHighlighted, this, &DocumentWindow::toolHighlighted);
            }
            mToolbar->setToolbar(bar);
            return 0;
        }
        case DE_ID_SHOW_WINDOW:
            return showWindow(argument);
        case DE_ID_UPDATE_WORKSPACE_LAYOUT: {
            auto* uwl = static_cast<DEUpdateWorkspaceLayoutInfo*>(argument);
            if (DEQT_FAILS(kSource, uwl != 0)) return -1;
            // The layout sets the bar ranges, so it has to run before the offsets: set earlier,
            // they would be clamped to the old ranges.
            layoutContents(true, uwl->repaintArea);
            if (uwl->setOffsets) {
                mHorizontalBar->setValue(uwl->xOffset);
                mVerticalBar->setValue(uwl->yOffset);
            }
            return 0;
        }
        default:
            return window_proc(mObject, message, argument);
    }
}

void DocumentWindow::mdiActivated(QWidget* w) {
    // The signal reaches the document windows of the MDI area on every switch, with null when no
    // sub window is active. Only the one that became active tells its document.
    if (w == this && mDocument) DEProcessMessage(mDocument, DE_ID_NOTIFY_DOCUMENT_ACTIVATED, nullptr);
}

void DocumentWindow::toolActivated(void* tool) {
    if (!mDocument) return;
    // A focus proxy on the area is an editor that takes its keyboard input. It is released before
    // the document hears of the new tool. The proxy must be cleared before setFocus(), which would
    // otherwise hand the focus straight back to the editor.
    if (QWidget* editor = mArea->focusProxy()) {
        bool hadFocus = editor->hasFocus();
        mArea->setFocusProxy(nullptr);
        if (hadFocus) mArea->setFocus();
    }
    DEProcessMessage(mDocument, DE_ID_NOTIFY_TOOL_ACTIVATED, tool);
}

void DocumentWindow::toolHighlighted(void* tool) {
    if (mDocument) DEProcessMessage(mDocument, DE_ID_NOTIFY_TOOL_HIGHLIGHTED, tool);
}

void DocumentWindow::focusInEvent(QFocusEvent* event) {
    if (mDocument) DEProcessMessage(mDocument, DE_ID_NOTIFY_DOCUMENT_ACTIVATED, nullptr);
    QMainWindow::focusInEvent(event);
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    // A close during a nested loop would take the window from under the code that waits for that
    // loop, so it is refused, as it is without a document or owner.
    if (eventLoopLevel() > 1 || !mDocument) return event->ignore();
    sDEObject* owner = DEGetOwner(mDocument);
    if (!owner) return event->ignore();
    // The owner decides: 0 lets the widget close, anything else keeps it open. The window object
    // may be destroyed inside this call; the widget survives until the event loop because
    // document_window_proc uses deleteLater().
    if (DEProcessMessage(owner, DE_ID_CLOSE_DOCUMENT, mDocument) == 0) {
        event->accept();
    } else {
        event->ignore();
    }
}

void DocumentWindow::wheelEvent(QWheelEvent* event) {
    // Equal amounts count as vertical. A delta of (0, 120) goes to the vertical bar, (120, 40) to
    // the horizontal one. If that bar cannot scroll, the event is ignored so that a parent may
    // take it.
    bool horizontal = std::abs(event->angleDelta().x()) > std::abs(event->angleDelta().y());
    QScrollBar* bar = horizontal ? mHorizontalBar : mVerticalBar;
    if (bar->isEnabled() && bar->isVisible()) {
        QApplication::sendEvent(bar, event);
    } else {
        event->ignore();
    }
}

bool DocumentWindow::event(QEvent* event) {
    bool result = QMainWindow::event(event);
    // After the base class has processed the request, so the container already has its new size.
    if (event->type() == QEvent::LayoutRequest) layoutContents(false, true);
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            // Accepting the override makes Qt deliver Delete as an ordinary key press instead of
            // triggering a shortcut bound to it, so that it reaches the focused widget.
            event->accept();
            return true;
        }
    }
    return result;
}

void DocumentWindow::popupToolbarMenu(const QPoint& global) {
    if (!mDocument || !mArea) return;
    sDEObject* menu = namedMember(mDocument, QStringLiteral("toolbar_context_menu"));
    if (menu == nullptr) return;
    // Workspace pixels: the area's point before its offsets were taken off.
    const QPoint at = mArea->mapFromGlobal(global) - mArea->mapToArea(QPoint(0, 0));
    DEPopupContextMenuInfo info{at.x(), at.y(), menu};
    DEProcessMessage(mDocument, DE_ID_POPUP_CONTEXT_MENU, &info);
}

bool DocumentWindow::eventFilter(QObject* watched, QEvent* event) {
    // The tool bar's own menu, not Qt's list of bars and docks.
    if (watched == mToolbar && event->type() == QEvent::ContextMenu) {
        popupToolbarMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        event->accept();
        return true;
    }
    if (event->type() == QEvent::FocusIn && (watched == mArea || watched == mContainer)) {
        // The area holds the focus as the window's proxy, so focusInEvent alone would miss it. The
        // event is not consumed and goes on to its widget.
        if (mDocument) DEProcessMessage(mDocument, DE_ID_NOTIFY_DOCUMENT_ACTIVATED, nullptr);
    }
    if (watched == mContainer && event->type() == QEvent::Resize) layoutContents(false, true);
    if (watched == mArea && event->type() == QEvent::KeyPress && mToolbar &&
        mToolbar->selectByArrowKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    if (watched == mArea && event->type() == QEvent::ChildAdded) {
        auto* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) child->installEventFilter(this);
    }
    return QMainWindow::eventFilter(watched, event);
}

int document_window_proc(sDEObject* object, int message, void* argument) {
    auto* rep = static_cast<Rep*>(DEGetRep(object, DE_ID_DOCUMENT_WINDOW));
    if (DEQT_FAILS(kSource, rep != 0)) return -1;
    if (message == DE_ID_NOTIFY_CREATION) {
        QWidget* parent = nullptr;
        if (auto* parentWindow = static_cast<sDEObject*>(argument)) {
            DEChildWindowCreationData data{};
            // The data starts zeroed, so a parent that answers without filling it in leads to a
            // window without a Qt parent. A negative answer aborts the creation.
            int status = DEProcessMessage(parentWindow, DE_ID_GET_CHILD_WINDOW_CREATION_DATA, &data);
            if (DEQT_FAILS(kSource, status >= 0)) return -1;
            parent = data.parent;
        }
        if (auto* mdi = qobject_cast<QMdiArea*>(parent)) {
            // The workspace of the application window: an MDI child.
            rep->window = new DocumentWindow(object, nullptr);
            QMdiSubWindow* frame = mdi->addSubWindow(rep->window);
            // The frame's own menu keeps its items but not their keys: each
            // key belongs to one command of the main window's menus (the
            // frame's Close would take Ctrl+W from File > Close).
            if (QMenu* menu = frame->systemMenu())
                for (QAction* action : menu->actions()) action->setShortcuts({});
            QObject::connect(
                mdi, &QMdiArea::subWindowActivated, rep->window,
                [w = rep->window](QMdiSubWindow* sub) { w->mdiActivated(sub ? sub->widget() : nullptr); });
        } else {
            rep->window = new DocumentWindow(object, parent);
        }
    }
    DocumentWindow* window = rep->window;
    // After the user closed the widget the object can live on without it. Its destruction must
    // still reach the base class; other messages are answered 0.
    if (!window) return message == DE_ID_NOTIFY_DESTRUCTION ? window_proc(object, message, argument) : 0;
    int result = window->processMessage(message, argument);
    if (message == DE_ID_NOTIFY_DESTRUCTION) {
        // The links are cut in both directions while the widget still exists: later messages find
        // no window, and after forgetObject() the destructor leaves the object and the document
        // alone.
        rep->window = nullptr;
        if (auto* base = static_cast<WindowRep*>(DEGetRep(object, DE_ID_WINDOW))) base->w = nullptr;
        window->forgetObject();
        // The widget may be handling its own close right now.
        QWidget* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        if (frame) frame->deleteLater();
        window->deleteLater();
        // Deletion waits for the event loop, so the window is hidden now to disappear at once.
        window->hide();
    }
    return result;
}

bool register_document_window() {
    // The base class has to be registered first; without its message procedure this registration
    // is refused.
    DEMessageProc baseProc = DEGetClassMessageProc(DE_ID_WINDOW);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    // The class reserves sizeof(Rep) bytes per object, which DEGetRep hands back under this class
    // id in the procedure and in the destructor.
    return DERegisterClass(DE_ID_DOCUMENT_WINDOW, DE_ID_WINDOW, sizeof(Rep), document_window_proc) > 0;
}

}  // namespace deqt

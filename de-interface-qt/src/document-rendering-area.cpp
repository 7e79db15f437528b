// The document rendering area.
#include "document-rendering-area.h"

#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DEViews.h>

#include <QApplication>
#include <QBackingStore>
#include <QChildEvent>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QPainter>
#include <QOpenGLPaintDevice>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "drop-files-event.h"
#include "print-job.h"
#include "rendering-surface.h"
#include "system-clipboard.h"
#include "window.h"

namespace deqt {

namespace {

const DEWChar* const kSource = u"document-rendering-area";

constexpr int kDragDistance = 32;
constexpr int kDragDelay = 600;
constexpr int kPickCapacity = 200;
constexpr int kNothingPicked = 30;
constexpr int kOpenGLMultisample = 0x809D;  // GL_MULTISAMPLE

double now() {
    return DEGetTimeInMS();
}

}  // namespace

void PointerSpeedTracker::clear() {
    count = 0;
    speedX = speedY = 0;
}

void PointerSpeedTracker::addSample(double time, int x, int y) {
    speedX = speedY = 0;
    if (count == 3 && (x != xs[2] || y != ys[2] || time - times[2] <= 500.0)) {
        double seconds = (time - times[0]) * 0.001;
        if (seconds > 0) {
            speedX = ((x - xs[0]) / pixelsPerCmX) / seconds;
            speedY = -((y - ys[0]) / pixelsPerCmY) / seconds;
        }
    }
    if (count == 0 || time != times[count - 1]) {
        if (count == 3) {
            for (int i = 0; i < 2; ++i) {
                times[i] = times[i + 1];
                xs[i] = xs[i + 1];
                ys[i] = ys[i + 1];
            }
            count = 2;
        }
        times[count] = time;
        xs[count] = x;
        ys[count] = y;
        ++count;
    }
    double squared = speedX * speedX + speedY * speedY;
    if (squared > high * high) fast = true;
    if (squared < low * low) fast = false;
}

DocumentRenderingArea::DocumentRenderingArea(QWidget* parent, bool multisample)
    : QWidget(parent), mMultisample(multisample) {
    // The figure is shown by a native window over the whole area. It lets
    // the pointer through to the area, and editors the document opens in
    // the area are native windows stacked above it (see event()).
    mSurface = new RenderingSurface;
    mSurface->setFrameHandler([this](bool exposed) { renderFrame(exposed); });
    mSurface->setReleaseHandler([] { DEProcessClassMessage(DE_ID_DOCUMENT, DE_ID_GLRELEASE_CONTEXT_DATA, nullptr); });
    mSurfaceContainer = QWidget::createWindowContainer(mSurface, this);
    mSurfaceContainer->setObjectName(QStringLiteral("renderingSurface"));
    // The pointer reaches the container's own native window: the container
    // follows it as the area does and passes every mouse event up.
    mSurfaceContainer->setAttribute(Qt::WA_TransparentForMouseEvents);
    mSurfaceContainer->setMouseTracking(true);
    mSurfaceContainer->setFocusPolicy(Qt::NoFocus);
    mSurfaceContainer->setAcceptDrops(false);
    // The area itself paints nothing on the screen.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);

    mDragTimer = new QTimer(this);
    mDragTimer->setSingleShot(true);
    mDragTimer->setTimerType(Qt::PreciseTimer);
    connect(mDragTimer, &QTimer::timeout, this, &DocumentRenderingArea::dragTimerTimeout);
    mSpeedTimer = new QTimer(this);
    mSpeedTimer->setSingleShot(true);
    connect(mSpeedTimer, &QTimer::timeout, this, &DocumentRenderingArea::mouseSpeedTimerDone);
    mHoverTimer = new QTimer(this);
    mHoverTimer->setSingleShot(true);
    connect(mHoverTimer, &QTimer::timeout, this, &DocumentRenderingArea::hoverDelayDone);

    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QSizeF mm = screen->physicalSize();
        QSize px = screen->size();
        if (mm.width() > 0 && mm.height() > 0) {
            mSpeed.pixelsPerCmX = std::trunc(px.width() / (mm.width() * 0.1));
            mSpeed.pixelsPerCmY = std::trunc(px.height() / (mm.height() * 0.1));
        }
        if (mSpeed.pixelsPerCmX <= 0) mSpeed.pixelsPerCmX = 37.79527559055118;
        if (mSpeed.pixelsPerCmY <= 0) mSpeed.pixelsPerCmY = 37.79527559055118;
    }
}

DocumentRenderingArea::~DocumentRenderingArea() {
    mDragTimer->stop();
    releaseContextData();
    mSurface->setFrameHandler(nullptr);
    resetLayout();
    delete mPendingDrop;
    if (mDragObject) DEDestroyObject(mDragObject);
}

// What rendering made for the context is released, and the context with
// it; the next frame makes a new one.
void DocumentRenderingArea::releaseContextData() {
    mKeptFrame = false;
    mSurface->releaseContext();
}

QOpenGLContext* DocumentRenderingArea::context() const {
    return mSurface->context();
}

QSize DocumentRenderingArea::deviceSize() const {
    return size() * devicePixelRatioF();
}

bool DocumentRenderingArea::makeCurrent() {
    return mSurface->makeCurrent(deviceSize(), mMultisample ? 4 : 0);
}

void DocumentRenderingArea::doneCurrent() {
    mSurface->doneCurrent();
}

unsigned DocumentRenderingArea::defaultFramebufferObject() const {
    return mSurface->frameFramebuffer();
}

sDEObject* DocumentRenderingArea::settingsOwner() const {
    return mDocument ? DEGetOwner(mDocument) : nullptr;
}

void DocumentRenderingArea::attachDocument(sDEObject* document) {
    // The multimedia timer of the design is a precise timer here: the drag
    // timer is one already.
    resetLayout();
    mDocument = document;
}

double DocumentRenderingArea::pixelSize() const {
    double scale = mLayout.zoom * mLayout.pixelsPerCmX;
    return scale > 0 ? 1.0 / scale : 0.0;
}

void DocumentRenderingArea::setXOffset(int x) {
    if (x == mXOffset) return;
    int shift = mXOffset - x;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child == mSurfaceContainer) continue;
        QByteArray className = child->metaObject()->className();
        if (className == "deqt::StringInput" || className == "QAquaFocusWidget") continue;
        child->hide();
        child->move(child->pos() + QPoint(shift, 0));
        child->show();
    }
    mXOffset = x;
    requestFullFrame();
}

void DocumentRenderingArea::setYOffset(int y) {
    if (y == mYOffset) return;
    int shift = mYOffset - y;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child == mSurfaceContainer) continue;
        QByteArray className = child->metaObject()->className();
        if (className == "deqt::StringInput" || className == "QAquaFocusWidget") continue;
        child->hide();
        child->move(child->pos() + QPoint(0, shift));
        child->show();
    }
    mYOffset = y;
    requestFullFrame();
}

void DocumentRenderingArea::resetLayout() {
    if (mLayout.root) DEDestroyBoxHierarchy(mLayout.root);
    mLayout = DEDocumentWorkspaceLayoutInfo{};
    setXOffset(0);
    setYOffset(0);
    mLastEvent.box = nullptr;
    mLastEventBox = DEBoxHierarchy{};
}

void DocumentRenderingArea::updateLayout(int width, int height) {
    sDEObject* lastObject = mLastEvent.box ? mLastEvent.box->object : nullptr;
    int oldX = mXOffset, oldY = mYOffset;
    double oldZoom = mLayout.zoom;
    resetLayout();
    if (!mDocument) return;

    DEDocumentValuesInfo values{};
    DEProcessMessage(mDocument, DE_ID_GET_DOCUMENT_VALUES, &values);
    DEDocumentWorkspaceLayoutInfo request{};
    request.flags = values.flags;
    pixelsPerCentimetre(this, &request.pixelsPerCmX, &request.pixelsPerCmY);
    request.width = width;
    request.height = height;
    request.zoom = values.displayScale;
    double margin = 0;
    if (getSettingsDouble(topOwner(mDocument), QStringLiteral("app_settings/workspace_layout_margin"),
                          &margin)) {
        request.margin = margin;
    }
    request.page = values.page;
    request.view = values.view;
    int status = DEProcessMessage(mDocument, DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT, &request);
    if (DEQT_FAILS(kSource, status >= 0) || !request.root) {
        if (request.root) DEDestroyBoxHierarchy(request.root);
        return;
    }
    mLayout = request;

    values.displayScale = mLayout.zoom;
    DEProcessMessage(mDocument, DE_ID_SET_DOCUMENT_VALUES, &values);

    int newX = mUseProposedOffsets ? mLayout.xOffset : 0;
    int newY = mUseProposedOffsets ? mLayout.yOffset : 0;
    bool single = (mLayout.flags & DE_LAYOUT_SINGLE) != 0 || mLayout.page || mLayout.view;
    if (oldZoom != 0 && !single) {
        // The extent is compared with the size the layout is made for: the
        // area takes that size only after the layout (the first layouts of a
        // window being shown and maximised came at its smaller sizes, so the
        // page stayed where they put it until the first change).
        auto keep = [&](int oldOffset, int extent, int areaExtent, int given, int proposed) {
            if (extent < given) return proposed;
            if (mLayout.zoom == oldZoom) return oldOffset;
            double centred = (oldOffset + areaExtent / 2.0) * mLayout.zoom / oldZoom - given / 2.0;
            int offset = static_cast<int>(std::trunc(centred));
            return offset > 0 ? offset : 0;
        };
        newX = keep(oldX, mLayout.width, this->width(), width, newX);
        newY = keep(oldY, mLayout.height, this->height(), height, newY);
    }
    setXOffset(newX);
    setYOffset(newY);
    if (lastObject) {
        DEBoxHierarchy* node = nullptr;
        if (DEGetObjectBoxInHierarchy(mLayout.root, lastObject, &node, nullptr, nullptr) && node) {
            mLastEventBox = *node;
            mLastEvent.box = &mLastEventBox;
        }
    }
}

QRect DocumentRenderingArea::objectRect(sDEObject* object) const {
    DEBoxHierarchy* node = nullptr;
    int x = 0, y = 0;
    if (!mLayout.root || !DEGetObjectBoxInHierarchy(mLayout.root, object, &node, &x, &y) || !node) {
        return QRect(0, 0, -1, -1);
    }
    return QRect(x - mXOffset, y - mYOffset, node->width, node->height);
}

void DocumentRenderingArea::setSpeedSensitiveHover(bool on, double a, double b) {
    mSpeedSensitiveHover = on;
    if (a >= 0 && b >= 0) {
        mSpeed.low = std::min(a, b);
        mSpeed.high = std::max(a, b);
    }
}

bool DocumentRenderingArea::resendLastPointerEvent() {
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) return false;
    if (mLastEvent.type != DE_EVENT_MOVE && mLastEvent.type != DE_EVENT_DRAG_MOVE) return false;
    mLastEvent.cursor = 0;
    dispatchInputEvent(&mLastEvent, false);
    return true;
}

void DocumentRenderingArea::beginContextReset() {
    mBusy = true;
    if (context() && context()->isValid() && !mDropping) dropContext();
}

bool DocumentRenderingArea::endContextReset() {
    mBusy = false;
    return mMultisample;
}

void DocumentRenderingArea::setMultisample(bool on) {
    if (on == mMultisample) return;
    mMultisample = on;
    // The sample count takes effect with a new context.
    if (context()) dropContext();
}

// Gives up the OpenGL context: what rendering cached for it is released
// with it; the next frame gets a new context, with the current sample
// count.
void DocumentRenderingArea::dropContext() {
    releaseContextData();
    requestFullFrame();
}

// The pointer reaches the area while its window is active, and also while
// one of the program's own palettes floating beside it is, or no window of
// the program is (a palette just closed, or the window system hands the
// activating click over first): coming back from a palette, the first click
// or drag in the view is not lost. Windows a modal dialog blocks get no
// pointer events at all.
bool DocumentRenderingArea::acceptsInput() const {
    if (mBusy) return false;
    if (isActiveWindow()) return true;
    const QWidget* active = QApplication::activeWindow();
    return active == nullptr || (active->windowType() == Qt::Tool && !active->isModal());
}

void DocumentRenderingArea::sendToDocument(DEProcessInputEventInfo* record) {
    if (!mDocument) return;
    mBusy = true;
    DEProcessMessage(mDocument, DE_ID_PROCESS_INPUT_EVENT, record);
    mBusy = false;
}

void DocumentRenderingArea::dispatchInputEvent(DEProcessInputEventInfo* record, bool updateDeadline) {
    if (!mDocument) return;
    record->picks = nullptr;
    record->workspaceInfo = nullptr;
    int boxLeft = 0, boxTop = 0;
    if (record->box && record->box->object) {
        DEBoxHierarchy* node = nullptr;
        if (!mLayout.root ||
            !DEGetObjectBoxInHierarchy(mLayout.root, record->box->object, &node, &boxLeft, &boxTop) ||
            !node) {
            return;  // the box is gone from the layout
        }
        *record->box = *node;
        record->pixelSize = pixelSize();
        record->zoom = mLayout.zoom;
        record->boxX = record->x - boxLeft;
        record->boxY = record->y - boxTop;
    }

    if (record->type >= DE_EVENT_MOVE && record->type <= DE_EVENT_DRAG_END) {
        mSpeed.addSample(mPointerTime, record->x, record->y);
    } else {
        mSpeed.clear();
    }
    record->speedX = mSpeed.speedX;
    record->speedY = mSpeed.speedY;

    std::vector<DEPickInfo> items;
    DEPickList picks{};
    DEBoxHierarchy viewBox{};
    DEGlrenderDocumentWorkspaceInfo workspace{};
    // The context stays current while the document handles the event: its
    // construction input may run a second pick pass over the workspace.
    bool madeCurrent = false;
    sDEObject* object = record->box ? record->box->object : nullptr;
    if (object && DEIsA(object, DE_ID_VIEW) > 0) {
        int w = record->box->width, h = record->box->height;
        int inside = std::min({std::abs(record->boxX), record->boxY, std::abs(record->boxX + 1 - w),
                               std::abs(record->boxY + 1 - h)});
        if (inside >= mPickMargin) {
            items.assign(kPickCapacity, DEPickInfo{});
            picks.capacity = kPickCapacity;
            picks.items = items.data();
            picks.pickX = record->x;
            picks.pickY = record->y;
            // The view alone, placed at its place in the workspace.
            viewBox = *record->box;
            viewBox.next = viewBox.children = viewBox.parent = nullptr;
            viewBox.x = boxLeft;
            viewBox.y = boxTop;
            qreal ratio = devicePixelRatioF();
            workspace.box = &viewBox;
            workspace.scale = mLayout.zoom;
            workspace.clipX = static_cast<int>((record->x - 2) * ratio);
            workspace.clipY = static_cast<int>((record->y - 2) * ratio);
            workspace.clipWidth = 5;
            workspace.clipHeight = 5;
            workspace.windowHeight = static_cast<int>(height() * ratio);
            workspace.picks = &picks;
            madeCurrent = makeCurrent();
            if (madeCurrent) context()->functions()->glDisable(kOpenGLMultisample);
            DEProcessMessage(mDocument, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &workspace);
            if (mSpeedSensitiveHover) {
                if (DEIsA(object, DE_ID_GVIEW3) <= 0) {
                    mSpeedTimer->stop();
                } else if (mSpeed.fast) {
                    items[0] = DEPickInfo{};
                    items[0].kind = kNothingPicked;
                    picks.count = 1;
                    mSpeedTimer->start(200);
                } else {
                    mSpeedTimer->stop();
                }
            }
            record->picks = &picks;
            record->workspaceInfo = &workspace;
        }
    }

    sendToDocument(record);
    if (madeCurrent) doneCurrent();

    if (updateDeadline) {
        int delay = record->nextEventDelay;
        if (delay <= 0 || mSpeedSensitiveHover) {
            mHoverDeadline = 0;
            mHoverTimer->stop();
        } else {
            mHoverDeadline = now() + delay;
            mHoverTimer->start(delay);
        }
    }
    setCursor(cachedCursor(record->cursor, mDocument));

    if (record->dragObject && record->type != DE_EVENT_DRAG_OVER && record->type != DE_EVENT_DROP) {
        startDrag(*record);
        record->dragObject = nullptr;
        record->dataFormat = 0;
    }
    record->picks = nullptr;
    record->workspaceInfo = nullptr;
}

void DocumentRenderingArea::startDrag(const DEProcessInputEventInfo& record) {
    if (mDragObject) {
        DEDestroyObject(mDragObject);
        mDragObject = nullptr;
    }
    sDEObject* object = record.dragObject;
    QMimeData* data = acceptDrops() ? dragObjectFromClipboardData(this, object) : nullptr;
    if (!data) {
        DEDestroyObject(object);
        return;
    }
    mDragObject = object;
    mDragFormat = record.dataFormat;
    mDragSource = record.dragSource;
    // The press that started it ends here, where the drag stands: the
    // outgoing drag runs its own loop.
    if (acceptsInput() && mButtonDown) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(0, 0), Qt::NoButton,
                            Qt::NoButton, Qt::NoModifier);
        notePointerTime(&release);
        handleRelease(QPoint(0, 0), nullptr);
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
    if (mDragObject) DEDestroyObject(mDragObject);
    mDragObject = nullptr;
    mDragSource = nullptr;
    mDragFormat = 0;
    setCursor(Qt::ArrowCursor);
}

void DocumentRenderingArea::fillFromMouse(DEProcessInputEventInfo* record, const QPoint& position,
                                          QMouseEvent* event) {
    *record = DEProcessInputEventInfo{};
    record->x = position.x() + mXOffset;
    record->y = position.y() + mYOffset;
    if (mLayout.root) {
        int px = 0, py = 0;
        if (DEBoxHierarchy* hit = DEPickBox(mLayout.root, record->x, record->y, &px, &py, 0, mPickMargin)) {
            mLastEventBox = *hit;
            record->box = &mLastEventBox;
            record->boxX = px;
            record->boxY = py;
        }
    }
    record->zoom = mLayout.zoom;
    record->pixelSize = pixelSize();
    record->flags =
        (event ? modifierFlags(event) : 0) | (rect().contains(position) ? DE_EVENT_FLAG_INSIDE : 0);
    record->type = DE_EVENT_CANCEL;
}

// The pointer's speed comes from when its events happened, not from when
// they are handled: a busy program handles a burst of queued moves at once.
// Samples of the two clocks are never mixed.
void DocumentRenderingArea::notePointerTime(const QInputEvent* event) {
    const bool stamped = event->timestamp() != 0;
    if (stamped != mPointerTimeStamped) mSpeed.clear();
    mPointerTimeStamped = stamped;
    mPointerTime = stamped ? static_cast<double>(event->timestamp()) : now();
}

void DocumentRenderingArea::mousePressEvent(QMouseEvent* event) {
    if (!acceptsInput()) return event->ignore();
    if (mSwallowClick) {
        mSwallowClick = false;
        return event->ignore();
    }
    event->accept();
    // A press coming from a palette brings the document's window forward,
    // as a click in an inactive window does.
    if (!isActiveWindow()) activateWindow();
    if (mButtonDown) return;
    mDragTimer->stop();
    notePointerTime(event);
    fillFromMouse(&mLastEvent, event->position().toPoint(), event);
    mButtonDown = true;
    mPressTime = now();
    mPressPointerTime = mPointerTime;
    mDragTimer->start(kDragDelay);
}

// A drag move to the pointer's position, keeping the press's box and its
// alternate button.
void DocumentRenderingArea::dispatchDragMove(const QPoint& position, QMouseEvent* event) {
    DEBoxHierarchy pressBox = mLastEventBox;
    bool hadBox = mLastEvent.box != nullptr;
    int pressAlternate = mLastEvent.flags & DE_EVENT_FLAG_ALTERNATE;
    fillFromMouse(&mLastEvent, position, event);
    mLastEventBox = pressBox;
    mLastEvent.box = hadBox ? &mLastEventBox : nullptr;
    mLastEvent.flags = (mLastEvent.flags & ~DE_EVENT_FLAG_ALTERNATE) | pressAlternate;
    mLastEvent.type = DE_EVENT_DRAG_MOVE;
    dispatchInputEvent(&mLastEvent, true);
}

void DocumentRenderingArea::handleRelease(const QPoint& position, QMouseEvent* pointer) {
    mDragTimer->stop();
    mButtonDown = false;
    if (mDragging) {
        // A drag ends where the button went up. Released away from where the
        // drag last was (right after the move that started it, or after
        // moves the window system merged), it is first moved there: the
        // drag end itself moves nothing.
        if (pointer != nullptr &&
            (position.x() + mXOffset != mLastEvent.x || position.y() + mYOffset != mLastEvent.y))
            dispatchDragMove(position, pointer);
        mLastEvent.x = position.x() + mXOffset;
        mLastEvent.y = position.y() + mYOffset;
        mLastEvent.type = DE_EVENT_DRAG_END;
        mDragging = false;
    } else {
        mLastEvent.type = DE_EVENT_CLICK;
    }
    dispatchInputEvent(&mLastEvent, true);
    QMouseEvent moved(QEvent::MouseMove, QPointF(position), QPointF(mapToGlobal(position)), Qt::NoButton,
                      Qt::NoButton, QGuiApplication::keyboardModifiers());
    fillFromMouse(&mLastEvent, position, &moved);
    mLastEvent.type = DE_EVENT_MOVE;
    dispatchInputEvent(&mLastEvent, true);
}

void DocumentRenderingArea::mouseReleaseEvent(QMouseEvent* event) {
    if (!acceptsInput()) return event->ignore();
    event->accept();
    mDragTimer->stop();
    if (!mButtonDown) return;
    notePointerTime(event);
    handleRelease(event->position().toPoint(), event);
}

void DocumentRenderingArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!acceptsInput()) return event->ignore();
    if (mSwallowClick) {
        mSwallowClick = false;
        return event->ignore();
    }
    event->accept();
    notePointerTime(event);
    fillFromMouse(&mLastEvent, event->position().toPoint(), event);
    mLastEvent.type = DE_EVENT_DOUBLE_CLICK;
    dispatchInputEvent(&mLastEvent, true);
}

void DocumentRenderingArea::mouseMoveEvent(QMouseEvent* event) {
    if (!acceptsInput()) return event->ignore();
    mSwallowClick = false;
    event->accept();
    notePointerTime(event);
    QPoint position = event->position().toPoint();
    if (mButtonDown) {
        if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton))) return handleRelease(position, event);
        if (mDragging) {
            dispatchDragMove(position, event);
        } else {
            int dx = std::abs(position.x() + mXOffset - mLastEvent.x);
            int dy = std::abs(position.y() + mYOffset - mLastEvent.y);
            if (dx >= kDragDistance || dy >= kDragDistance || now() - mPressTime >= kDragDelay)
                dragTimerTimeout();
        }
        return;
    }
    fillFromMouse(&mLastEvent, position, event);
    mLastEvent.type = DE_EVENT_MOVE;
    dispatchInputEvent(&mLastEvent, true);
}

void DocumentRenderingArea::dragTimerTimeout() {
    mDragTimer->stop();
    if (mBusy || !mButtonDown || mDragging) return;
    mDragging = true;
    mPointerTime = mPressPointerTime;  // the drag starts where and when the button went down
    mLastEvent.type = DE_EVENT_DRAG_START;
    dispatchInputEvent(&mLastEvent, true);
}

void DocumentRenderingArea::wheelEvent(QWheelEvent* event) {
    if (parentWidget()) {
        QApplication::sendEvent(parentWidget(), event);
    } else {
        event->ignore();
    }
}

void DocumentRenderingArea::modifierResend(Qt::KeyboardModifiers modifiers) {
    if (mLastEvent.type != DE_EVENT_MOVE && mLastEvent.type != DE_EVENT_DRAG_MOVE) return;
    int flags = mLastEvent.flags & ~(DE_EVENT_FLAG_SHIFT | DE_EVENT_FLAG_CONTROL);
    if (modifiers & Qt::ShiftModifier) flags |= DE_EVENT_FLAG_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= DE_EVENT_FLAG_CONTROL;
    if (mLastEvent.type == DE_EVENT_MOVE && flags == mLastEvent.flags) return;
    mLastEvent.flags = flags;
    dispatchInputEvent(&mLastEvent, true);
}

void DocumentRenderingArea::keyPressEvent(QKeyEvent* event) {
    if (checkSettingsBool(settingsOwner(), QStringLiteral("default_app_settings/plugin_limitation"))) {
        return event->ignore();
    }
    if (mBusy) return;
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control) {
        modifierResend(event->modifiers());
    }
    if (mDragging) return;
    DEProcessInputEventInfo record{};
    if (keyEventToInputKey(event, &record)) {
        event->accept();
        record.type = DE_EVENT_KEY;
        sendToDocument(&record);
        return;
    }
    if (event->key() == Qt::Key_Menu) {
        event->accept();
        QPoint at = mapFromGlobal(QCursor::pos());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(QCursor::pos()), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(QCursor::pos()), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(this, &press);
        QApplication::sendEvent(this, &release);
        return;
    }
    event->ignore();
}

void DocumentRenderingArea::keyReleaseEvent(QKeyEvent* event) {
    if (mBusy) return;
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control) modifierResend(event->modifiers());
}

void DocumentRenderingArea::sendInputMethod(int keyKind, const QString& text) {
    DEProcessInputEventInfo record{};
    record.type = DE_EVENT_KEY;
    record.keyKind = keyKind;
    std::u16string wide = text.toStdU16String();
    record.keyText = keyKind == 4097 ? nullptr : wide.c_str();
    sendToDocument(&record);
}

void DocumentRenderingArea::inputMethodEvent(QInputMethodEvent* event) {
    if (!mDocument || mBusy) return event->ignore();
    event->accept();
    bool composing = property("ovxComposing").toBool();
    if (!event->preeditString().isEmpty()) {
        if (!composing) sendInputMethod(4097, QString());
        setProperty("ovxComposing", true);
        sendInputMethod(4098, event->preeditString());
    }
    if (!event->commitString().isEmpty() || (composing && event->preeditString().isEmpty())) {
        if (!composing && !event->commitString().isEmpty()) sendInputMethod(4097, QString());
        setProperty("ovxComposing", false);
        sendInputMethod(4099, event->commitString());
    }
}

void DocumentRenderingArea::focusInEvent(QFocusEvent* event) {
    // The click that brings the window forward is a click in the view too:
    // only focus that comes without the pointer swallows the next press.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::ActiveWindowFocusReason) mSwallowClick = true;
    QWidget::focusInEvent(event);
}

void DocumentRenderingArea::cancelEvent() {
    if (mBusy) return;
    DEProcessInputEventInfo record{};
    record.type = DE_EVENT_CANCEL;
    sendToDocument(&record);
    setCursor(Qt::ArrowCursor);
    mHoverDeadline = -1;
    requestFullFrame();
}

void DocumentRenderingArea::focusOutEvent(QFocusEvent* event) {
    cancelEvent();
    QWidget::focusOutEvent(event);
}

void DocumentRenderingArea::leaveEvent(QEvent* event) {
    cancelEvent();
    QWidget::leaveEvent(event);
}

void DocumentRenderingArea::mouseSpeedTimerDone() {
    resendLastPointerEvent();
}

void DocumentRenderingArea::hoverDelayDone() {
    // The delay the document asked for is over: hover shows again, and the
    // last move is sent anew.
    requestFullFrame();
    resendLastPointerEvent();
}

void DocumentRenderingArea::dragEnterEvent(QDragEnterEvent* event) {
    handleDrop(event, true);
    // Qt sends the moves of a drag only to the widget that took its enter:
    // while it shows a document the area takes it, without an action when
    // the data cannot be dropped where the drag entered, and every move asks
    // the document again (a formula entering over the page reaches the view).
    if (mDocument && !mBusy && !event->isAccepted()) {
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
}

void DocumentRenderingArea::dragMoveEvent(QDragMoveEvent* event) {
    handleDrop(event, true);
}

void DocumentRenderingArea::dropEvent(QDropEvent* event) {
    handleDrop(event, false);
}

void DocumentRenderingArea::handleDrop(QDropEvent* event, bool isMove) {
    if (!mDocument || mBusy) return event->ignore();
    mDropping = true;
    DEBoxHierarchy boxStorage{};
    DEProcessInputEventInfo record{};
    QPoint position = event->position().toPoint();
    record.x = position.x() + mXOffset;
    record.y = position.y() + mYOffset;
    record.type = isMove ? DE_EVENT_DRAG_OVER : DE_EVENT_DROP;
    if (mLayout.root) {
        int px = 0, py = 0;
        if (DEBoxHierarchy* hit = DEPickBox(mLayout.root, record.x, record.y, &px, &py, 0, mPickMargin)) {
            boxStorage = *hit;
            record.box = &boxStorage;
            record.boxX = px;
            record.boxY = py;
        }
    }
    record.zoom = mLayout.zoom;
    record.pixelSize = pixelSize();

    sDEObject* wrapper = nullptr;
    sDEObject* data = nullptr;
    if (event->source() == this && mDragObject) {
        data = mDragObject;
        record.dataFormat = mDragFormat;
        record.dragSource = mDragSource;
    } else {
        if (mDragObject && event->source() != this) {
            DEDestroyObject(mDragObject);
            mDragObject = nullptr;
        }
        wrapper = createLocalClipboard(event->mimeData());
        data = wrapper;
    }
    if (!data) {
        mDropping = false;
        return event->ignore();
    }
    record.dragObject = data;
    QStringList names;
    DEClipboardData files{DE_CLIPBOARD_LOCAL_FILES, nullptr};
    if (DEProcessMessage(data, DE_ID_GET_CLIPBOARD_DATA, &files) == 1) {
        // One item per dropped name, straight from the URL list.
        for (const QUrl& url : event->mimeData()->urls()) {
            if (url.isLocalFile()) names << url.toLocalFile();
        }
        record.type = DE_EVENT_DRAG_OVER;
    }
    dispatchInputEvent(&record, false);
    bool accepted = true;
    if (record.dragObject) {
        // The document left the data: the application may take it.
        sDEObject* owner = DEGetOwner(mDocument);
        if (owner) DEProcessMessage(owner, DE_ID_PROCESS_INPUT_EVENT, &record);
        accepted = owner && record.dragObject == nullptr;
    }
    if (!accepted) {
        event->ignore();
    } else {
        if (!isMove && !names.isEmpty()) {
            if (!mPendingDrop) mPendingDrop = new QStringList;
            *mPendingDrop += names;
            QTimer::singleShot(100, this, &DocumentRenderingArea::delayedDropFiles);
        }
        event->acceptProposedAction();
    }
    if (wrapper) DEDestroyObject(wrapper);
    mDropping = false;
}

void DocumentRenderingArea::delayedDropFiles() {
    if (DEQT_FAILS(kSource, mPendingDrop != 0)) return;
    QCoreApplication::postEvent(qApp, new DropFilesEvent(*mPendingDrop));
    delete mPendingDrop;
    mPendingDrop = nullptr;
}

QString DocumentRenderingArea::formatFrameCounter(int frames) {
    return QString::asprintf("%3d FPS", frames);
}

void DocumentRenderingArea::drawFrameCounter() {
    if (!checkSettingsBool(settingsOwner(), QStringLiteral("default_app_settings/show_fps"))) {
        mFrameCounterText.clear();
        mFrameTimes.clear();
        return;
    }
    context()->functions()->glFlush();
    double t = now();
    mFrameTimes.append(t);
    while (!mFrameTimes.isEmpty() && t - mFrameTimes.first() > 1000.0) mFrameTimes.removeFirst();
    mFrameCounterText = formatFrameCounter(static_cast<int>(mFrameTimes.size()));
    QOpenGLPaintDevice device(deviceSize());
    device.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(&device);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(QApplication::font());
    painter.drawText(0, 10, mFrameCounterText);
}

// The widgets the document puts in the area (text editors) become native
// windows, so that they show above the figure's window.
bool DocumentRenderingArea::event(QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (child && child != mSurfaceContainer && !child->isWindow()) child->setAttribute(Qt::WA_NativeWindow);
    }
    return QWidget::event(event);
}

void DocumentRenderingArea::resizeEvent(QResizeEvent* event) {
    mKeptFrame = false;
    mSurfaceContainer->setGeometry(rect());
    QWidget::resizeEvent(event);
    requestFullFrame();
}

// On the screen the figure's window covers the area, which only asks it for
// a frame. Drawn into another device (a grab of the window, or render()),
// the area gives a frame drawn then.
void DocumentRenderingArea::paintEvent(QPaintEvent* event) {
    QPoint offset;
    QPaintDevice* target = QWidget::redirected(&offset);
    QBackingStore* store = window()->backingStore();
    if (!target || (store && target == store->paintDevice())) {
        requestFullFrame();
        return;
    }
    const QRect update = event->rect();
    if (update.isEmpty()) return;
    QPainter painter(target);
    if (!painter.isActive()) return;
    painter.translate(-offset);
    // A frame drawn now, as the screen shows it; without a context the
    // same picture made off-screen.
    const QImage frame = context() ? grabFramebuffer() : QImage();
    if (!frame.isNull()) {
        painter.drawImage(QPoint(0, 0), frame);
        return;
    }
    painter.fillRect(update, palette().color(backgroundRole()));
    QPoint at;
    const QImage picture = offscreenPicture(&at);
    if (!picture.isNull()) painter.drawImage(at, picture);
}

QImage DocumentRenderingArea::offscreenPicture(QPoint* at) {
    if (!mDocument) return QImage();
    if (!mLayout.root) updateLayout(width(), height());
    if (!mLayout.root) return QImage();
    // The layout of the screen, its zoom kept, at the area's size.
    DEDocumentWorkspaceLayoutInfo request = mLayout;
    request.flags &= ~(DE_LAYOUT_FIT_WIDTH | DE_LAYOUT_FIT_HEIGHT);
    request.width = width();
    request.height = height();
    request.root = nullptr;
    const QColor background = palette().color(backgroundRole());
    PrintJobRequest job;
    job.layout = &request;
    job.background[0] = static_cast<unsigned char>(background.red());
    job.background[1] = static_cast<unsigned char>(background.green());
    job.background[2] = static_cast<unsigned char>(background.blue());
    job.background[3] = 255;
    // A workspace smaller than the area lies at a negative offset: the
    // picture starts at its edge and is drawn that far in.
    job.x = std::max(mXOffset, 0);
    job.y = std::max(mYOffset, 0);
    job.width = width() - (job.x - mXOffset);
    job.height = height() - (job.y - mYOffset);
    if (job.width <= 0 || job.height <= 0) return QImage();
    if (at) *at = QPoint(job.x - mXOffset, job.y - mYOffset);
    PrintJob print(mDocument, job, this);
    std::unique_ptr<sDEObject, int (*)(sDEObject*)> bitmap(DECreateObject(DE_ID_BITMAP, nullptr, nullptr),
                                                           &DEDestroyObject);
    if (print.toBitmap(bitmap.get(), false) != 1) return QImage();
    return imageFromBitmapObject(bitmap.get());
}

void DocumentRenderingArea::requestPulseFrame() {
    mPulseRequested = true;
    scheduleFrame();
}

void DocumentRenderingArea::requestFullFrame() {
    mPulseRequested = false;
    scheduleFrame();
}

void DocumentRenderingArea::scheduleFrame() {
    mSurface->requestUpdate();
}

void DocumentRenderingArea::renderFrame(bool exposed) {
    if (exposed) mPulseRequested = false;
    if (!isVisible() || !mSurface->isExposed() || !makeCurrent()) return;
    paintGL();
    if (!mSurface->present(mDrawnRect)) return;
    ++mShownFrames;
    emit frameSwapped();
}

QImage DocumentRenderingArea::grabFramebuffer() {
    mPulseRequested = false;
    if (!makeCurrent()) return QImage();
    paintGL();
    QImage image = keptFrame();
    // The screen shows the new frame with the next one, whole.
    mSurface->showWholeNext();
    requestFullFrame();
    return image;
}

QImage DocumentRenderingArea::keptFrame() {
    if (!context() || !makeCurrent()) return QImage();
    QImage image = mSurface->frameImage();
    image.setDevicePixelRatio(devicePixelRatioF());
    return image;
}

bool DocumentRenderingArea::FrameState::operator==(const FrameState& other) const {
    return context == other.context && framebuffer == other.framebuffer && size == other.size &&
           root == other.root && zoom == other.zoom && xOffset == other.xOffset && yOffset == other.yOffset &&
           flags == other.flags && hoverSuppressed == other.hoverSuppressed && tooltip == other.tooltip &&
           pulsing == other.pulsing;
}

namespace {

void collectMember(void* user, void* item) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
}

}  // namespace

DocumentRenderingArea::FrameState DocumentRenderingArea::frameState(int flags, bool hoverSuppressed) const {
    FrameState state;
    state.context = context();
    state.framebuffer = defaultFramebufferObject();
    state.size = deviceSize();
    state.root = mLayout.root;
    state.zoom = mLayout.zoom;
    state.xOffset = mXOffset;
    state.yOffset = mYOffset;
    state.flags = flags;
    state.hoverSuppressed = hoverSuppressed;
    if (!hoverSuppressed) state.tooltip = tooltipRect(namedMember(mDocument, QStringLiteral("tooltip_view")));
    for (int set : {0, 1}) {
        DEObjectEnumerator enumerator{&collectMember, &state.pulsing};
        DEDocumentSetInfo info{set, 0, nullptr, &enumerator};
        DEProcessMessage(mDocument, DE_ID_GET_DOCUMENT_SET, &info);
        state.pulsing.push_back(nullptr);
    }
    return state;
}

QRect DocumentRenderingArea::measurePulseRect(const DEGlrenderDocumentWorkspaceInfo& workspace) const {
    DEGlrenderDocumentWorkspaceInfo measure = workspace;
    measure.flags |= DE_RENDER_ANIMATED_BOUNDS;
    if (DEProcessMessage(mDocument, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &measure) < 0) return QRect();
    const QRect rect(measure.clipX, measure.clipY, measure.clipWidth, measure.clipHeight);
    return rect.isEmpty() ? QRect() : rect;
}

void DocumentRenderingArea::paintGL() {
    ++mDrawnFrames;
    mDrawnRect = QRect();
    const bool pulseRequested = std::exchange(mPulseRequested, false);
    QOpenGLFunctions* gl = context()->functions();
    if (auto* legacy = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context())) {
        legacy->glMatrixMode(GL_MODELVIEW);
        legacy->glLoadIdentity();
    }
    const QSize device = deviceSize();
    gl->glViewport(0, 0, device.width(), device.height());
    QColor background = palette().color(backgroundRole());
    gl->glClearColor(background.redF(), background.greenF(), background.blueF(), 1.0f);
    if (mDocument && !mLayout.root) updateLayout(width(), height());
    if (!mDocument || !mLayout.root) {
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mKeptFrame = false;
        return;
    }
    if (mMultisample) gl->glEnable(kOpenGLMultisample);

    qreal ratio = devicePixelRatioF();
    DEGlrenderDocumentWorkspaceInfo workspace{};
    workspace.box = mLayout.root;
    workspace.scale = mLayout.zoom;
    workspace.originX = -mXOffset;
    workspace.originY = -mYOffset;
    workspace.clipWidth = static_cast<int>(width() * ratio);
    workspace.clipHeight = static_cast<int>(height() * ratio);
    workspace.windowHeight = static_cast<int>(height() * ratio);
    workspace.flags = mRenderFlags;
    // Hover shows nothing while the document's delay runs, and after the
    // pointer left until the next event.
    bool hoverSuppressed = mHoverDeadline < 0;
    if (mHoverDeadline > 0 && now() < mHoverDeadline) {
        hoverSuppressed = true;
        workspace.flags |= DE_RENDER_NO_HIGHLIGHT;
    }
    if (!hasFocus() && !focusProxy()) {
        QWidget* focus = QApplication::focusWidget();
        bool palette = focus && focus->parentWidget() &&
                       focus->parentWidget()->objectName() == QLatin1String("CoordinatesPalette");
        if (!palette) workspace.flags |= DE_RENDER_NO_HIGHLIGHT | DE_RENDER_NO_SELECTION;
    }
    // A pulse frame draws every pass as a full frame does, only inside the
    // rectangle the animated objects can cover, over the frame kept from
    // before; anything else about the frame changed makes a full frame.
    FrameState state = frameState(workspace.flags, hoverSuppressed);
    const bool pulse = pulseRequested && mKeptFrame && !mPulseRect.isEmpty() && mFrameCounterText.isEmpty() &&
                       state == mKeptState;
    if (pulse) {
        ++mPulseFrames;
        mDrawnRect = mPulseRect;
        workspace.clipX = mPulseRect.x();
        workspace.clipY = mPulseRect.y();
        workspace.clipWidth = mPulseRect.width();
        workspace.clipHeight = mPulseRect.height();
        gl->glScissor(workspace.clipX, workspace.windowHeight - workspace.clipY - workspace.clipHeight,
                      workspace.clipWidth, workspace.clipHeight);
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl->glDisable(GL_SCISSOR_TEST);
    } else {
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // A full frame notes where each object draws; a pulse frame then walks
    // only the objects that reach its rectangle, and the animated ones.
    workspace.flags |= pulse ? DE_RENDER_KEPT_FOOTPRINTS : DE_RENDER_NOTE_FOOTPRINTS;
    DEProcessMessage(mDocument, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &workspace);
    workspace.flags &= ~(DE_RENDER_KEPT_FOOTPRINTS | DE_RENDER_NOTE_FOOTPRINTS);
    if (!hoverSuppressed) drawTooltipView(workspace);
    drawFrameCounter();
    if (pulse) return;
    const bool animated = state.pulsing.size() > 2;
    mKeptState = std::move(state);
    mKeptFrame = true;
    mPulseRect = animated ? measurePulseRect(workspace) : QRect();
}

QRect DocumentRenderingArea::tooltipRect(sDEObject* tooltip) const {
    DEViewInfo info{};
    if (!tooltip || DEProcessMessage(tooltip, DE_ID_GET_VIEW_INFO, &info) < 0) return QRect();
    const DEViewValuesInfo& v = info.values;
    if (!(v.width > 0 && v.height > 0) || !std::isfinite(v.x) || !std::isfinite(v.y)) return QRect();
    // Pixels of the workspace, kept inside the visible part of the area:
    // pushed back from the right and bottom edges first, so that a tooltip
    // larger than the area shows its top left corner.
    auto toPixels = [](double value) {
        return static_cast<int>(std::clamp(value, -1e8, 1e8));
    };
    const int w = toPixels(v.width), h = toPixels(v.height);
    if (w <= 0 || h <= 0) return QRect();
    int x = toPixels(v.x), y = toPixels(v.y);
    const int right = mXOffset + width(), bottom = mYOffset + height();
    if (x + w > right) x -= x + w - right;
    if (y + h > bottom) y -= y + h - bottom;
    if (x < mXOffset) x = mXOffset;
    if (y < mYOffset) y = mYOffset;
    return QRect(x, y, w, h);
}

void DocumentRenderingArea::drawTooltipView(const DEGlrenderDocumentWorkspaceInfo& workspace) {
    sDEObject* tooltip = namedMember(mDocument, QStringLiteral("tooltip_view"));
    const QRect place = tooltipRect(tooltip);
    if (place.isEmpty()) return;
    DEBoxHierarchy* box =
        DECreateBoxHierarchy(place.x(), place.y(), place.width(), place.height(), tooltip, nullptr);
    if (!box) return;
    DEGlrenderDocumentWorkspaceInfo record = workspace;
    record.box = box;
    record.scale = 1.0;
    DEProcessMessage(mDocument, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &record);
    DEDestroyBoxHierarchy(box);
}

}  // namespace deqt

// The drawing area of one document: draws its workspace with OpenGL in a
// native window lying over it, turns Qt's input events into input-event
// records for the document, keeps the workspace layout and the scroll
// offsets, and hands dropped files to the application.
#ifndef DEQT_DOCUMENT_RENDERING_AREA_H
#define DEQT_DOCUMENT_RENDERING_AREA_H

#include <ovxbase/DELayoutTree.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DERendering.h>

#include <QImage>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <vector>

class QInputEvent;
class QOpenGLContext;
class QTimer;

namespace deqt {

class RenderingSurface;

// Pointer speed from the last three samples, in centimetres per second.
struct PointerSpeedTracker {
    double pixelsPerCmX = 37.79527559055118;
    double pixelsPerCmY = 37.79527559055118;
    double low = 0.04;
    double high = 0.16;
    double times[3] = {0, 0, 0};
    int xs[3] = {0, 0, 0};
    int ys[3] = {0, 0, 0};
    int count = 0;
    bool fast = false;
    double speedX = 0;
    double speedY = 0;

    void clear();
    void addSample(double now, int x, int y);
};

class DocumentRenderingArea : public QWidget {
    Q_OBJECT
    // How many times the area has drawn its document.
    Q_PROPERTY(int drawnFrames READ drawnFrames)
    // Until when (engine clock, ms) hover shows nothing; -1 after the
    // pointer left, 0 when nothing waits.
    Q_PROPERTY(double hoverDeadline READ hoverDeadline)
    // Screen pixels per horizontal centimetre, the pointer speed's scale.
    Q_PROPERTY(double pixelsPerCmX READ pixelsPerCmX)
    // How many frames the area has put on the screen.
    Q_PROPERTY(int shownFrames READ shownFrames)
    // How many of the drawn frames were pulse frames.
    Q_PROPERTY(int pulseFrames READ pulseFrames)
    // Where the last pulse frame drew, in area pixels (y downwards).
    Q_PROPERTY(QRect pulseRect READ pulseRect)
public:
    DocumentRenderingArea(QWidget* parent, bool multisample);
    ~DocumentRenderingArea() override;

    void attachDocument(sDEObject* document);
    sDEObject* document() const { return mDocument; }

    void resetLayout();
    void updateLayout(int width, int height);
    bool hasLayout() const { return mLayout.root != nullptr; }
    double zoom() const { return mLayout.zoom; }
    double pixelSize() const;
    QSize workspaceSize() const { return QSize(mLayout.width, mLayout.height); }
    QRect objectRect(sDEObject* object) const;
    QPoint mapToArea(const QPoint& point) const { return point - QPoint(mXOffset, mYOffset); }
    int xOffset() const { return mXOffset; }
    int yOffset() const { return mYOffset; }
    const DEDocumentWorkspaceLayoutInfo& layout() const { return mLayout; }

    void setSpeedSensitiveHover(bool on, double a, double b);
    bool resendLastPointerEvent();
    void beginContextReset();
    bool endContextReset();
    void setMultisample(bool on);
    bool multisample() const { return mMultisample; }
    // The workspace drawn off-screen as the screen shows it, and where it
    // goes in the area; null without a document or layout.
    QImage offscreenPicture(QPoint* at);

    // The context the area draws with, null before its first frame and
    // after a context reset.
    QOpenGLContext* context() const;
    // Makes the context current with the frame's framebuffer bound (the
    // context is made first when there is none); false when that fails.
    bool makeCurrent();
    void doneCurrent();
    // The framebuffer of the kept frame, 0 without one.
    unsigned defaultFramebufferObject() const;
    // Draws a whole frame and gives it; the screen shows it with the next
    // frame.
    Q_INVOKABLE QImage grabFramebuffer();
    // The frame as last drawn, without drawing; null before the first.
    Q_INVOKABLE QImage keptFrame();

    void setPickMargin(int margin) { mPickMargin = margin; }
    void setRenderFlags(int flags) { mRenderFlags = flags; }
    int renderFlags() const { return mRenderFlags; }
    void setUseProposedOffsets(bool on) { mUseProposedOffsets = on; }
    double hoverDeadline() const { return mHoverDeadline; }
    const PointerSpeedTracker& speedTracker() const { return mSpeed; }
    double pixelsPerCmX() const { return mSpeed.pixelsPerCmX; }
    // The frame counter's text of the last frame, empty when it is off.
    const QString& frameCounterText() const { return mFrameCounterText; }
    static QString formatFrameCounter(int frames);
    int drawnFrames() const { return mDrawnFrames; }
    int shownFrames() const { return mShownFrames; }
    int pulseFrames() const { return mPulseFrames; }
    QRect pulseRect() const { return mPulseRect; }
    // Where the tooltip view is drawn, in workspace pixels: its own place
    // moved inside the visible part of the area; empty when it has no size.
    QRect tooltipRect(sDEObject* tooltip) const;

public slots:
    void setXOffset(int x);
    void setYOffset(int y);
    // The pump's refresh when nothing but the render clock moved: the next
    // frame may redraw, over the frame kept from before, only the rectangle
    // the highlighted, selected and construction-input objects can cover;
    // it is drawn whole when anything else about the frame has changed.
    void requestPulseFrame();
    // A refresh after any other change: the next frame is drawn whole.
    void requestFullFrame();

signals:
    // A frame was drawn and put on the screen.
    void frameSwapped();

protected slots:
    void dragTimerTimeout();
    void mouseSpeedTimerDone();
    void delayedDropFiles();
    void hoverDelayDone();

protected:
    // Draws a frame into the kept frame, whole or, for a pulse frame, in
    // the pulse rectangle; the context is current.
    void paintGL();
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void dispatchInputEvent(DEProcessInputEventInfo* record, bool updateDeadline);
    void fillFromMouse(DEProcessInputEventInfo* record, const QPoint& position, QMouseEvent* event);
    void sendToDocument(DEProcessInputEventInfo* record);
    void startDrag(const DEProcessInputEventInfo& record);
    // The button went up at `position`; `pointer` is the pointer's event,
    // null when an outgoing drag ends the press where the drag stands.
    void handleRelease(const QPoint& position, QMouseEvent* pointer);
    void dispatchDragMove(const QPoint& position, QMouseEvent* event);
    void notePointerTime(const QInputEvent* event);
    void handleDrop(QDropEvent* event, bool isMove);
    void modifierResend(Qt::KeyboardModifiers modifiers);
    void releaseContextData();
    void dropContext();
    void scheduleFrame();
    // Draws the frame the surface asked for and shows it.
    void renderFrame(bool exposed);
    QSize deviceSize() const;
    void sendInputMethod(int keyKind, const QString& text);
    bool acceptsInput() const;
    void cancelEvent();
    void drawFrameCounter();
    // What a kept frame shows besides the figure: it may be drawn over by a
    // pulse frame only while all of it stays the same.
    struct FrameState {
        const QOpenGLContext* context = nullptr;
        unsigned framebuffer = 0;
        QSize size;
        DEBoxHierarchy* root = nullptr;
        double zoom = 0;
        int xOffset = 0;
        int yOffset = 0;
        int flags = 0;
        bool hoverSuppressed = false;
        QRect tooltip;
        std::vector<sDEObject*> pulsing;  // sets 0 and 1
        bool operator==(const FrameState& other) const;
    };
    FrameState frameState(int flags, bool hoverSuppressed) const;
    // The window rectangle a pulse frame redraws: where the animated objects
    // can be at any phase, with the tooltip when a frame reaches into it.
    QRect measurePulseRect(const DEGlrenderDocumentWorkspaceInfo& workspace) const;
    void drawTooltipView(const DEGlrenderDocumentWorkspaceInfo& workspace);
    sDEObject* settingsOwner() const;

    QList<double> mFrameTimes;
    int mXOffset = 0;
    int mYOffset = 0;
    bool mButtonDown = false;
    bool mDragging = false;
    sDEObject* mDocument = nullptr;
    QTimer* mDragTimer;
    double mPressTime = 0;
    DEDocumentWorkspaceLayoutInfo mLayout{};
    DEProcessInputEventInfo mLastEvent{};
    DEBoxHierarchy mLastEventBox{};
    int mDragFormat = 0;
    sDEObject* mDragObject = nullptr;
    sDEObject* mDragSource = nullptr;
    bool mSwallowClick = false;
    bool mBusy = false;
    bool mDropping = false;
    int mPickMargin = 5;
    int mRenderFlags = 0;
    bool mUseProposedOffsets = true;
    double mHoverDeadline = 0;
    QTimer* mSpeedTimer;
    QTimer* mHoverTimer;
    PointerSpeedTracker mSpeed;
    // When the pointer event being handled happened (ms), and when the
    // button went down: the window system's stamps when the events carry
    // them, else the engine's clock.
    double mPointerTime = 0;
    double mPressPointerTime = 0;
    bool mPointerTimeStamped = false;
    bool mSpeedSensitiveHover = false;
    QStringList* mPendingDrop = nullptr;
    bool mMultisample;
    QString mFrameCounterText;
    int mDrawnFrames = 0;
    int mShownFrames = 0;
    int mPulseFrames = 0;
    bool mPulseRequested = false;
    // The frame buffer holds the last frame, drawn with mKeptState.
    bool mKeptFrame = false;
    FrameState mKeptState;
    QRect mPulseRect;
    // Where the last frame drew: empty when it drew everything.
    QRect mDrawnRect;
    RenderingSurface* mSurface = nullptr;
    QWidget* mSurfaceContainer = nullptr;
};

}  // namespace deqt

#endif

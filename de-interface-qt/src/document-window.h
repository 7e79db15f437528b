// The engine class document_window: the window of one document, with its
// rendering area in a framed container with scroll bars, and the history
// dock on the left.
#ifndef DEQT_DOCUMENT_WINDOW_H
#define DEQT_DOCUMENT_WINDOW_H

#include <ovxde/DEObject.h>

#include <QMainWindow>
#include <QPointer>

class QDockWidget;
class QFrame;
class QScrollBar;

namespace deqt {

class DocumentRenderingArea;
class DocumentToolBar;
class MenuHandler;

class DocumentWindow : public QMainWindow {
    Q_OBJECT
public:
    DocumentWindow(sDEObject* object, QWidget* parent);
    ~DocumentWindow() override;

    int processMessage(int message, void* argument);
    // The window object is going away: the widget forgets it.
    void forgetObject() { mObject = nullptr; }
    DocumentRenderingArea* area() const { return mArea; }
    QScrollBar* horizontalBar() const { return mHorizontalBar; }
    QScrollBar* verticalBar() const { return mVerticalBar; }
    QDockWidget* historyDock() const { return mHistoryDock; }
    sDEObject* document() const { return mDocument; }
    DocumentToolBar* toolbar() const { return mToolbar; }
    void layoutContents(bool force, bool repaintArea);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void mdiActivated(QWidget* w);
    void toolActivated(void* tool);
    void toolHighlighted(void* tool);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachDocument(sDEObject* document);
    bool viewerMode() const;
    void applyAntialias();
    int popupContextMenu(void* argument);
    // The document's tool bar menu, asked of the document where the
    // pointer is (a right click on the tool bar).
    void popupToolbarMenu(const QPoint& global);
    int scrollToLayoutObject(sDEObject* object);
    int showWindow(void* argument);
    int printToBitmap(void* argument);
    QWidget* frameWidget();

    sDEObject* mObject;
    sDEObject* mDocument = nullptr;
    DocumentToolBar* mToolbar = nullptr;
    QFrame* mContainer;
    QScrollBar* mVerticalBar;
    QScrollBar* mHorizontalBar;
    QWidget* mCorner;
    QWidget* mFiller;
    int mLastWidth = -1;
    int mLastHeight = -1;
    DocumentRenderingArea* mArea;
    QDockWidget* mHistoryDock;
    bool mCornerShown = false;
};

int document_window_proc(sDEObject* object, int message, void* argument);
bool register_document_window();

}  // namespace deqt

#endif

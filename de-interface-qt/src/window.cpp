// The engine class window: geometry, visibility and the persistence of window
// geometry in the settings, for every window class of the module.
#include "window.h"

#include <ovxinterface/DESettings.h>

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ModuleIds.h"

namespace deqt {

namespace {

const DEWChar* const kSource = u"window";

DEMessageProc baseProc = nullptr;

// set_window_info applies visibility except inside load_window_info of a
// document window, which is shown later by its own show_window.
bool applyVisibilityFlag = true;

std::u16string wide(const QString& text) {
    return text.toStdU16String();
}

QString objectName(sDEObject* object) {
    int id = DEGetID(object);
    const DEWChar* name = DEGetString(id > 0 ? id : DEGetClass(object));
    return name ? QString::fromUtf16(name) : QString();
}

// The MDI frame that holds a document window, or the widget itself.
QWidget* measuredWidget(QWidget* widget, bool* mdiChild) {
    auto* frame = qobject_cast<QMdiSubWindow*>(widget->parentWidget());
    *mdiChild = frame != nullptr;
    return frame ? frame : widget;
}

QRect availableArea(QWidget* widget) {
    QScreen* screen = widget->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Docks of one area of a main window in their order along it.
std::vector<QDockWidget*> docksInArea(QMainWindow* main, Qt::DockWidgetArea area) {
    std::vector<QDockWidget*> docks;
    for (QDockWidget* dock : main->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!dock->isFloating() && main->dockWidgetArea(dock) == area) docks.push_back(dock);
    }
    bool vertical = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    std::stable_sort(docks.begin(), docks.end(), [vertical](QDockWidget* a, QDockWidget* b) {
        return vertical ? a->y() < b->y() : a->x() < b->x();
    });
    return docks;
}

int dockState(Qt::DockWidgetArea area) {
    switch (area) {
        case Qt::LeftDockWidgetArea:
            return DE_WINDOW_DOCKED_LEFT;
        case Qt::RightDockWidgetArea:
            return DE_WINDOW_DOCKED_RIGHT;
        case Qt::TopDockWidgetArea:
            return DE_WINDOW_DOCKED_TOP;
        case Qt::BottomDockWidgetArea:
            return DE_WINDOW_DOCKED_BOTTOM;
        default:
            return DE_WINDOW_NORMAL;
    }
}

Qt::DockWidgetArea dockArea(int state) {
    switch (state) {
        case DE_WINDOW_DOCKED_LEFT:
            return Qt::LeftDockWidgetArea;
        case DE_WINDOW_DOCKED_RIGHT:
            return Qt::RightDockWidgetArea;
        case DE_WINDOW_DOCKED_TOP:
            return Qt::TopDockWidgetArea;
        default:
            return Qt::BottomDockWidgetArea;
    }
}

// Places a dock at an index of an area: the docks from that index on are
// taken out and added again after it.
void moveDock(QMainWindow* main, QDockWidget* dock, int state, int index) {
    if (state == DE_WINDOW_NORMAL) {
        dock->setFloating(true);
        return;
    }
    Qt::DockWidgetArea area = dockArea(state);
    Qt::Orientation along =
        (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) ? Qt::Vertical : Qt::Horizontal;
    bool visible = !dock->isHidden();
    main->removeDockWidget(dock);
    std::vector<QDockWidget*> docks = docksInArea(main, area);
    std::vector<QDockWidget*> after;
    for (size_t i = std::max(index, 0); i < docks.size(); ++i) after.push_back(docks[i]);
    for (QDockWidget* other : after) main->removeDockWidget(other);
    dock->setFloating(false);
    main->addDockWidget(area, dock, along);
    dock->setVisible(visible);
    for (QDockWidget* other : after) {
        main->addDockWidget(area, other, along);
        other->show();
    }
}

void clampToArea(QRect* r, const QRect& area) {
    if (r->right() > area.right()) r->moveRight(area.right());
    if (r->bottom() > area.bottom()) r->moveBottom(area.bottom());
    if (r->left() < area.left()) r->moveLeft(area.left());
    if (r->top() < area.top()) r->moveTop(area.top());
    if (r->right() > area.right()) r->setRight(area.right());
    if (r->bottom() > area.bottom()) r->setBottom(area.bottom());
}

// True once the window is on the screen, framed by the window manager if one
// runs: only then does its decoration measure what it is.
bool framedOnScreen(const QWidget* window) {
    return window->isVisible() && window->windowHandle() != nullptr && window->windowHandle()->isExposed();
}

// The frame a top-level window takes once it shows. Before a window manager
// frames a window its decoration measures 0: a frame given by its corner and
// its outer size is applied then as if the window had no decoration, and set
// right here at the window's first exposure, when the decoration can be
// measured. The whole frame, title bar included, is then kept on the
// available area, wherever it was placed. A child of the window, gone once
// it has placed it.
class FramePlacement : public QObject {
public:
    // The placement pending for the window, made when there is none.
    static FramePlacement* of(QWidget* window) {
        for (QObject* child : window->children())
            if (auto* placement = dynamic_cast<FramePlacement*>(child)) return placement;
        return new FramePlacement(window);
    }

    // The frame's corner to take; its outer size too when the window was
    // given it as its own size.
    void setCorner(const QPoint& corner) {
        corner_ = corner;
        hasCorner_ = true;
        outer_ = QSize();
    }
    void setFrame(const QRect& frame) {
        setCorner(frame.topLeft());
        outer_ = frame.size();
        sizedTo_ = window_->size();
    }
    // The frame centred on the parent's frame.
    void centreOn(QWidget* parent) { parent_ = parent; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            watchNativeWindow();
        } else if (event->type() == QEvent::Expose && watched == window_->windowHandle() &&
                   window_->windowHandle()->isExposed() && !scheduled_) {
            // Placed once the exposure is handled. The window manager may
            // tell the frame a moment later, and a frame drawn around a
            // window that stays where it is moves nothing: until the window
            // settles, its decoration is looked at again now and then, and
            // one that changed places the window again.
            scheduled_ = true;
            QTimer::singleShot(0, this, [this] { place(); });
            auto* recheck = new QTimer(this);
            connect(recheck, &QTimer::timeout, this, [this] {
                if (placed_ && decoration() != placedWith_) place();
            });
            recheck->start(kRecheckMs);
            QTimer::singleShot(kSettlingMs, this, [this] { deleteLater(); });
        } else if (watched == window_ && placed_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
                   decoration() != placedWith_) {
            QTimer::singleShot(0, this, [this] {
                if (decoration() != placedWith_) place();
            });
        }
        return false;
    }

private:
    explicit FramePlacement(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        watchNativeWindow();
    }

    void watchNativeWindow() {
        if (QWindow* native = window_->windowHandle()) native->installEventFilter(this);
    }

    void place() {
        QWidget* w = window_;
        // Docked meanwhile, hidden again, or maximised: nothing to place.
        if (!w->isWindow() || !framedOnScreen(w) || (w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized |
                                                                           Qt::WindowFullScreen)))
            return;
        const QRect now = w->frameGeometry();
        placed_ = true;
        placedWith_ = decoration();
        const QSize extra = now.size() - w->size();
        if (outer_.isValid() && w->size() == sizedTo_)
            w->resize(std::max(1, outer_.width() - extra.width()),
                      std::max(1, outer_.height() - extra.height()));
        if (!hasCorner_) {
            corner_ = now.topLeft();
            hasCorner_ = true;
        }
        QRect frame(corner_, w->size() + extra);
        if (parent_ != nullptr && parent_->isVisible())
            frame.moveCenter(parent_->window()->frameGeometry().center());
        clampToArea(&frame, availableArea(w));
        if (frame.size() - extra != w->size()) w->resize(frame.size() - extra);
        if (frame.topLeft() != w->frameGeometry().topLeft()) w->move(frame.topLeft());
        if (outer_.isValid()) sizedTo_ = w->size();
    }

    // The frame's margins around the window as they measure now.
    QMargins decoration() const {
        const QRect frame = window_->frameGeometry();
        const QRect inner = window_->geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    }

    static constexpr int kSettlingMs = 3000;
    static constexpr int kRecheckMs = 50;

    QWidget* window_;
    QPoint corner_;
    bool hasCorner_ = false;
    QSize outer_;    // the frame's outer size (invalid: the window keeps its size)
    QSize sizedTo_;  // the window's size once given the outer size
    QPointer<QWidget> parent_;  // centred on its frame, when set
    bool scheduled_ = false;
    bool placed_ = false;
    QMargins placedWith_;  // the decoration the window was placed with
};

// Every top-level dialog of the application, once it shows framed, keeps its
// whole frame on the available area: one centred on a window that reaches
// past the screen, or wider than the room beside it, is moved in. A dialog
// that nobody placed is centred on its parent's frame as it then measures
// (Qt centres it before, guessing the decoration from whichever window it
// meets first).
class DialogFrames : public QObject {
public:
    explicit DialogFrames(QObject* owner) : QObject(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && qobject_cast<QDialog*>(widget) != nullptr) {
                FramePlacement* placement = FramePlacement::of(widget);
                if (!widget->testAttribute(Qt::WA_Moved) && widget->parentWidget() != nullptr)
                    placement->centreOn(widget->parentWidget());
            }
        }
        return false;
    }
};

// A top-level window about to show keeps its whole frame on the screen's
// available area: a palette placed by default near the right edge of a
// small screen, or grown since it was placed, would reach past the edge and
// hide its last fields and its title bar buttons there.
void keepWithinScreen(QWidget* widget) {
    if (!widget->isWindow()) return;
    widget->ensurePolished();
    if (QLayout* layout = widget->layout()) layout->activate();
    const QSize decoration = widget->frameGeometry().size() - widget->size();
    QRect frame(widget->pos(), widget->size().expandedTo(widget->minimumSizeHint()) + decoration);
    const QPoint placed = frame.topLeft();
    clampToArea(&frame, availableArea(widget));
    if (frame.topLeft() != placed) widget->move(frame.topLeft());
}

int getWindowInfo(WindowRep* rep, DEWindowInfo* wi) {
    *wi = DEWindowInfo{};
    if (!rep->w) return 0;
    bool mdiChild = false;
    QWidget* widget = measuredWidget(rep->w, &mdiChild);
    return getWidgetWindowInfo(widget, wi, mdiChild);
}

int setWindowInfo(WindowRep* rep, const DEWindowInfo* wi) {
    bool apply = applyVisibilityFlag;
    applyVisibilityFlag = true;
    if (!rep->w) return 0;
    bool mdiChild = false;
    QWidget* widget = measuredWidget(rep->w, &mdiChild);
    return applyWindowInfo(widget, wi, apply);
}

// Width and height the MDI frame adds around a document window.
QSize mdiFrameDifference(QWidget* widget) {
    auto* frame = qobject_cast<QMdiSubWindow*>(widget->parentWidget());
    if (!frame) return QSize(0, 0);
    return frame->size() - widget->size();
}

int loadWindowInfo(sDEObject* window, WindowRep* rep, sDEObject* settings) {
    QString prefix = windowSettingsPrefix(window, settings);
    DEWindowInfo wi;
    bool isDocumentWindow = DEIsA(window, DE_ID_DOCUMENT_WINDOW) > 0;
    if (!readWindowInfoSettings(&wi, prefix, settings)) {
        if (!defaultWindowInfo(window, &wi)) return 0;
    } else if (isDocumentWindow && rep->w) {
        // Stored sizes are those of the document window inside its frame.
        QSize frame = mdiFrameDifference(rep->w);
        wi.width += frame.width();
        wi.height += frame.height();
    }
    if (isDocumentWindow) applyVisibilityFlag = false;
    int result = DEProcessMessage(window, DE_ID_SET_WINDOW_INFO, &wi);
    applyVisibilityFlag = true;
    return result;
}

int saveWindowInfo(sDEObject* window, WindowRep* rep, sDEObject* settings) {
    QString prefix = windowSettingsPrefix(window, settings);
    DEWindowInfo wi{};
    if (DEProcessMessage(window, DE_ID_GET_WINDOW_INFO, &wi) != 1) return 0;
    if (DEIsA(window, DE_ID_DOCUMENT_WINDOW) > 0) {
        if (rep->w) {
            QSize frame = mdiFrameDifference(rep->w);
            wi.width -= frame.width();
            wi.height -= frame.height();
        }
        if (wi.state == DE_WINDOW_MAXIMIZED) {
            int x = 0, y = 0, width = 600, height = 800;
            getSettingsInt(settings, prefix + "/x", &x);
            getSettingsInt(settings, prefix + "/y", &y);
            getSettingsInt(settings, prefix + "/width", &width);
            getSettingsInt(settings, prefix + "/height", &height);
            wi.x = x;
            wi.y = y;
            wi.width = width;
            wi.height = height;
        }
    }
    return writeWindowInfoSettings(&wi, prefix, settings);
}

}  // namespace

int window_proc(sDEObject* object, int message, void* argument) {
    if (!object) return -1;
    auto* rep = static_cast<WindowRep*>(DEGetRep(object, DE_ID_WINDOW));
    if (DEQT_FAILS(kSource, rep != 0)) return -1;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            rep->w = static_cast<QWidget*>(argument);
            return baseProc(object, message, argument);
        case DE_ID_GET_WINDOW_INFO: {
            auto* wi = static_cast<DEWindowInfo*>(argument);
            if (DEQT_FAILS(kSource, wi != 0)) return -1;
            return getWindowInfo(rep, wi);
        }
        case DE_ID_SET_WINDOW_INFO: {
            auto* wi = static_cast<DEWindowInfo*>(argument);
            if (DEQT_FAILS(kSource, wi != 0)) {
                applyVisibilityFlag = true;
                return -1;
            }
            return setWindowInfo(rep, wi);
        }
        case DE_ID_LOAD_WINDOW_INFO: {
            auto* settings = static_cast<sDEObject*>(argument);
            if (DEQT_FAILS(kSource, settings != 0)) return -1;
            return loadWindowInfo(object, rep, settings);
        }
        case DE_ID_SAVE_WINDOW_INFO: {
            auto* settings = static_cast<sDEObject*>(argument);
            if (DEQT_FAILS(kSource, settings != 0)) return -1;
            return saveWindowInfo(object, rep, settings) == 1 ? 1 : 0;
        }
        case DE_ID_SHOW_WINDOW:
            if (DEQT_FAILS(kSource, rep->w != 0)) return -1;
            if (rep->w->isHidden()) keepWithinScreen(rep->w);
            rep->w->show();
            return 1;
        case DE_ID_HIDE_WINDOW:
            if (DEQT_FAILS(kSource, rep->w != 0)) return -1;
            rep->w->hide();
            return 1;
        case DE_ID_IS_WINDOW_SHOWN:
            if (DEQT_FAILS(kSource, rep->w != 0)) return -1;
            return rep->w->isVisible() ? 1 : 0;
        default:
            return baseProc(object, message, argument);
    }
}

bool register_window() {
    baseProc = DEGetClassMessageProc(DE_ID_OBJECT);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_WINDOW, DE_ID_OBJECT, sizeof(WindowRep), window_proc) > 0;
}

void desktopWorkArea(int* width, int* height) {
    QScreen* screen = QGuiApplication::primaryScreen();
    int w = 1024, h = 748;
    if (screen) {
        QRect area = screen->availableGeometry();
        if (area.isValid()) {
            w = area.width();
            h = area.height();
        } else {
            w = screen->geometry().width();
            h = screen->geometry().height() - 20;
        }
    }
    if (width) *width = w;
    if (height) *height = h;
}

void keepDialogFramesOnScreen(QObject* owner) {
    if (qApp != nullptr) qApp->installEventFilter(new DialogFrames(owner));
}

QMainWindow* isMainWindowWidget(QObject* object) {
    return qobject_cast<QMainWindow*>(object);
}

int writeWindowInfoSettings(const DEWindowInfo* info, const QString& prefix, sDEObject* settings) {
    setSettingsInt(settings, prefix + "/x", info->x);
    setSettingsInt(settings, prefix + "/y", info->y);
    setSettingsInt(settings, prefix + "/width", info->width);
    setSettingsInt(settings, prefix + "/height", info->height);
    setSettingsInt(settings, prefix + "/state", info->state);
    setSettingsInt(settings, prefix + "/hidden", info->hidden ? 1 : 0);
    if (info->dockInfo != 0) setSettingsInt(settings, prefix + "/dockinfo", info->dockInfo);
    return 1;
}

bool readWindowInfoSettings(DEWindowInfo* info, const QString& prefix, sDEObject* settings) {
    *info = DEWindowInfo{};
    bool complete = getSettingsInt(settings, prefix + "/x", &info->x);
    complete = getSettingsInt(settings, prefix + "/y", &info->y) && complete;
    complete = getSettingsInt(settings, prefix + "/width", &info->width) && complete;
    complete = getSettingsInt(settings, prefix + "/height", &info->height) && complete;
    complete = getSettingsInt(settings, prefix + "/state", &info->state) && complete;
    int hidden = 0;
    if (getSettingsInt(settings, prefix + "/hidden", &hidden)) info->hidden = hidden != 0;
    getSettingsInt(settings, prefix + "/dockinfo", &info->dockInfo);
    if (!complete) info->x = info->y = info->width = info->height = 0;
    return complete;
}

int getWidgetWindowInfo(QWidget* widget, DEWindowInfo* info, bool mdiChild) {
    *info = DEWindowInfo{};
    QRect frame = widget->frameGeometry();
    // A maximised or minimised top-level window records the geometry it
    // returns to.
    if (widget->isWindow() && (widget->isMaximized() || widget->isMinimized()) &&
        widget->normalGeometry().isValid()) {
        QRect normal = widget->normalGeometry();
        QMargins margins(widget->geometry().left() - frame.left(), widget->geometry().top() - frame.top(),
                         frame.right() - widget->geometry().right(),
                         frame.bottom() - widget->geometry().bottom());
        frame = normal.marginsAdded(margins);
    }
    info->x = frame.x();
    info->y = frame.y();
    info->width = frame.width();
    info->height = frame.height();
    if (info->x < 0 && !mdiChild) {
        int w = 0, h = 0;
        desktopWorkArea(&w, &h);
        info->x = 0;
        info->y = 0;
        info->width = std::min(w, 800);
        info->height = (4 * h - 80) / 5;
    }
    info->state = DE_WINDOW_NORMAL;
    auto* dock = qobject_cast<QDockWidget*>(widget);
    QMainWindow* main = dock ? isMainWindowWidget(dock->parentWidget()) : nullptr;
    if (dock && main) {
        if (!dock->isFloating()) {
            Qt::DockWidgetArea area = main->dockWidgetArea(dock);
            info->state = dockState(area);
            if (info->state != DE_WINDOW_NORMAL) {
                std::vector<QDockWidget*> docks = docksInArea(main, area);
                int index = static_cast<int>(std::find(docks.begin(), docks.end(), dock) - docks.begin());
                if (index > 0) info->dockInfo |= index << 1;
            }
        }
    } else if (!dock) {
        if (widget->isMaximized()) info->state = DE_WINDOW_MAXIMIZED;
        if (widget->isMinimized()) info->state = DE_WINDOW_MINIMIZED;
    }
    info->hidden = widget->isHidden();
    return 1;
}

int applyWindowInfo(QWidget* widget, const DEWindowInfo* info, bool applyVisibility) {
    auto* dock = qobject_cast<QDockWidget*>(widget);
    QMainWindow* main = dock ? isMainWindowWidget(dock->parentWidget()) : nullptr;
    if (dock && main && info->state >= DE_WINDOW_NORMAL && info->state <= DE_WINDOW_DOCKED_BOTTOM &&
        info->state != DE_WINDOW_MAXIMIZED && info->state != DE_WINDOW_MINIMIZED) {
        moveDock(main, dock, info->state, (info->dockInfo >> 1) & 0x7FFF);
    }
    if (info->width != 0 && info->height != 0) {
        if (info->width < 0 || info->height < 0) {
            // The palette defaults: placed, at the minimum size.
            QPoint at(info->x, info->y);
            if (widget->isWindow()) {
                QRect area = availableArea(widget);
                at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - 50)));
                at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - 50)));
            }
            widget->move(at);
            widget->resize(widget->minimumSizeHint().expandedTo(widget->minimumSize()));
            if (widget->isWindow() && !framedOnScreen(widget)) FramePlacement::of(widget)->setCorner(at);
        } else {
            QRect r(info->x, info->y, info->width, info->height);
            if (widget->isWindow()) {
                clampToArea(&r, availableArea(widget));
            } else if (QWidget* parent = widget->parentWidget()) {
                // Inside a workspace: kept within a sane range of its parent.
                QRect bounds(-r.width() + 20, -r.height() + 20, parent->width() + r.width() + 16000,
                             parent->height() + r.height() + 16000);
                r.setWidth(std::min(r.width(), 16000));
                r.setHeight(std::min(r.height(), 16000));
                r.moveLeft(
                    std::clamp(r.left(), bounds.left(), std::max(bounds.left(), parent->width() - 20)));
                r.moveTop(std::clamp(r.top(), 0, std::max(0, parent->height() - 20)));
            }
            QSize decoration = widget->frameGeometry().size() - widget->size();
            if (!widget->isWindow()) decoration = QSize(0, 0);
            widget->move(r.topLeft());
            widget->resize(std::max(1, r.width() - decoration.width()),
                           std::max(1, r.height() - decoration.height()));
            // Not framed yet: the decoration is taken off once it can be
            // measured.
            if (widget->isWindow() && !framedOnScreen(widget)) FramePlacement::of(widget)->setFrame(r);
        }
    }
    if (!dock && (widget->windowFlags() & Qt::WindowType_Mask) == Qt::Dialog) return 1;
    Qt::WindowStates states = widget->windowState();
    switch (info->state) {
        case DE_WINDOW_NORMAL:
            states &= ~(Qt::WindowMinimized | Qt::WindowMaximized);
            break;
        case DE_WINDOW_MAXIMIZED:
            states = (states & ~Qt::WindowMinimized) | Qt::WindowMaximized;
            break;
        case DE_WINDOW_MINIMIZED:
            states = (states & ~Qt::WindowMaximized) | Qt::WindowMinimized;
            break;
        default:
            break;
    }
    if (states != widget->windowState()) widget->setWindowState(states);
    if (applyVisibility) widget->setVisible(!info->hidden);
    return 1;
}

QString windowSettingsPrefix(sDEObject* window, sDEObject* settings) {
    QString prefix;
    if (DEIsA(settings, DE_ID_APPLICATION) > 0) prefix = QStringLiteral("app_settings/");
    return prefix + objectName(window);
}

bool defaultWindowInfo(sDEObject* window, DEWindowInfo* info) {
    *info = DEWindowInfo{};
    int W = 0, H = 0;
    desktopWorkArea(&W, &H);
    info->state = DE_WINDOW_NORMAL;
    if (DEIsA(window, DE_ID_DOCUMENT_WINDOW) > 0) return false;
    if (DEIsA(window, DE_ID_APPLICATION_WINDOW) > 0) {
        double r = static_cast<double>(W) / H;
        int w = (5 * W - 150) / 6;
        int h = static_cast<int>(std::trunc(w / r));
        if (h > H - 40) {
            h = H - 40;
            w = static_cast<int>(std::trunc((H - 40) * r));
            if (w > W - 30) {
                w = W - 35;
                h = H - 45;
            }
        }
        *info = DEWindowInfo{30, 40, w, h, DE_WINDOW_NORMAL, false, 0};
        return true;
    }
    struct Row {
        int classId;
        int y;
        bool hidden;
    };
    static const Row rows[] = {
        {DE_ID_ANIMATION_PALETTE, 320, true},
        {DE_ID_COORDINATES_PALETTE, 340, true},
        {DE_ID_EXPRESSION_PALETTE, 460, true},
        {DE_ID_HELP_WINDOW, 110, false},
        {DE_ID_REPLAY_CONSTRUCTION_PALETTE, 390, true},
        {DE_ID_STYLE_BOX, 250, true},
        {DE_ID_VIEW_PALETTE, 180, true},
    };
    int exact = DEGetClass(window);
    for (const Row& row : rows) {
        if (row.classId == exact) {
            *info = DEWindowInfo{W - 370, row.y, -1, -1, DE_WINDOW_NORMAL, row.hidden, 0};
            return true;
        }
    }
    *info = DEWindowInfo{20, 20, -1, -1, DE_WINDOW_NORMAL, true, 0};
    return true;
}

bool getSettingsInt(sDEObject* settings, const QString& key, int* value) {
    std::u16string k = wide(key);
    DESettingsIntValueInfo info{k.c_str(), 0};
    if (DEProcessMessage(settings, DE_ID_GET_SETTINGS_INT_VALUE, &info) != 1) return false;
    *value = info.value;
    return true;
}

bool setSettingsInt(sDEObject* settings, const QString& key, int value) {
    std::u16string k = wide(key);
    DESettingsIntValueInfo info{k.c_str(), value};
    return DEProcessMessage(settings, DE_ID_SET_SETTINGS_INT_VALUE, &info) == 1;
}

bool getSettingsDouble(sDEObject* settings, const QString& key, double* value) {
    std::u16string k = wide(key);
    DESettingsDoubleValueInfo info{k.c_str(), 0.0};
    if (DEProcessMessage(settings, DE_ID_GET_SETTINGS_DOUBLE_VALUE, &info) != 1) return false;
    *value = info.value;
    return true;
}

bool getSettingsString(sDEObject* settings, const QString& key, QString* value) {
    std::u16string k = wide(key);
    DESettingsStringValueInfo info{k.c_str(), nullptr};
    if (DEProcessMessage(settings, DE_ID_GET_SETTINGS_STRING_VALUE, &info) != 1 || !info.value) return false;
    *value = QString::fromUtf16(info.value);
    return true;
}

bool checkSettingsBool(sDEObject* settings, const QString& key) {
    std::u16string k = wide(key);
    return DEProcessMessage(settings, DE_ID_CHECK_SETTINGS_BOOL_VALUE, const_cast<DEWChar*>(k.c_str())) == 1;
}

}  // namespace deqt

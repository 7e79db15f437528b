// The online document instance and its document_window procedure.
#include "tav-doc-instance.h"

#include <ovxbase/BaseIds.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QChildEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "document-rendering-area.h"
#include "document-toolbar.h"
#include "menu-handler.h"
#include "tav-app-instance.h"

namespace {

const DEWChar* const kSource = u"tav-doc-instance.cpp";

// Callers pass the condition they need to hold and leave on true. The condition goes to
// DEFailsHere as 1 or 0, together with the caller's line and the text of the check.
bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition ? 1 : 0, kSource, line, text) != 0;
}

// The procedure of the class window: the root's, found at registration.
DEMessageProc& windowBaseProc() {
    // Null until register_online_document_window assigns it through the returned reference;
    // baseAnswer answers 0 until then.
    static DEMessageProc proc = nullptr;
    return proc;
}

int baseAnswer(sDEObject* window, int message, void* argument) {
    return windowBaseProc() ? windowBaseProc()(window, message, argument) : 0;
}

// The lambda captures nothing, so it can serve as a plain callback; the vector reaches it through
// the user pointer. The pages come in the order of the enumeration, which need not be that of
// their numbers.
std::vector<sDEObject*> pagesOf(sDEObject* document) {
    std::vector<sDEObject*> pages;
    DEObjectEnumerator collect{
        [](void* user, void* item) {
            static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
        },
        &pages};
    DEGetMembersMatchingClass(document, DE_ID_PAGE, &collect);
    return pages;
}

// A page that answers the query with a negative result counts as number 0 and so sorts before
// pages numbered from 1.
int pageNumber(sDEObject* page) {
    DEPageInfo info{};
    return DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &info) >= 0 ? info.number : 0;
}

}  // namespace

namespace {

// A widget the instance uses but does not always outlive: null once the
// widget is gone. Its type is never checked on the way, so that a widget's
// events during its own destruction can still be told apart.
template <class Widget>
class Watched {
public:
    // The conversion to QObject happens here, while the widget is whole; later checks compare
    // plain QObject addresses and need no cast.
    void set(Widget* widget) {
        widget_ = widget;
        alive_ = widget;
    }
    Widget* get() const { return alive_ ? widget_ : nullptr; }
    // False once the widget is gone, even for a null object, so two nulls never count as a match.
    bool is(const QObject* object) const { return alive_ && object == alive_.data(); }

private:
    Widget* widget_ = nullptr;
    QPointer<QObject> alive_;
};

}  // namespace

// The state of one embedding. The window is set by the constructor, the host and the widgets by
// createWidgets, and the document only when the window gets its owner, so code that runs earlier
// has to expect a null document. The area and the toolbar are children of the host widget: Qt
// deletes them if that widget goes first, otherwise the instance's destructor does.
struct Orvel3Document::Data {
    Orvel3Host* host = nullptr;
    Watched<QWidget> hostWidget;
    Watched<deqt::DocumentRenderingArea> area;
    Watched<deqt::DocumentToolBar> toolbar;
    sDEObject* window = nullptr;
    sDEObject* document = nullptr;
};

Orvel3Document::Orvel3Document(sDEObject* window) : mData(std::make_unique<Data>()) { mData->window = window; }

Orvel3Document::~Orvel3Document() {
    if (QWidget* host = mData->hostWidget.get()) host->removeEventFilter(this);
    // The pointers are copied and the members cleared before anything is deleted, so that an event
    // or signal raised by the deletions finds no bar and no area here. Both copies are null if the
    // host widget has already taken its children along, and deleting null does nothing.
    deqt::DocumentToolBar* bar = mData->toolbar.get();
    deqt::DocumentRenderingArea* area = mData->area.get();
    mData->toolbar.set(nullptr);
    mData->area.set(nullptr);
    if (area) area->removeEventFilter(this);
    delete bar;
    delete area;
}

sDEObject* Orvel3Document::document() const { return mData->document; }
sDEObject* Orvel3Document::windowObject() const { return mData->window; }
Orvel3Host* Orvel3Document::host() const { return mData->host; }
deqt::DocumentRenderingArea* Orvel3Document::renderingArea() const { return mData->area.get(); }
deqt::DocumentToolBar* Orvel3Document::toolbar() const { return mData->toolbar.get(); }

// Puts the toolbar centred at the top of the host widget, gives the area the rest, then has the
// document fit its first page. In a host of 800 by 600, a bar of 300 by 40 lands at x = 250 and
// the area gets 800 by 560 from y = 40.
void Orvel3Document::updateLayout() {
    QWidget* host = mData->hostWidget.get();
    if (mData->document == nullptr || host == nullptr) return;
    const int width = host->width();
    const int height = host->height();
    int top = 0;
    if (deqt::DocumentToolBar* bar = mData->toolbar.get()) {
        QSize size = bar->sizeHint();
        size.setWidth(std::min(size.width(), width));
        bar->resize(size);
        // Read back from the bar rather than taken from the hint, since Qt keeps a resize within
        // the widget's minimum and maximum size.
        top = bar->height();
        bar->move(bar->width() < width ? (width - bar->width()) / 2 : 0, 0);
    }
    if (deqt::DocumentRenderingArea* area = mData->area.get()) {
        area->move(0, top);
        area->resize(width, height - top);
    }
    const std::vector<sDEObject*> pages = app::pagesInNumberOrder(mData->document);
    sDEObject* firstPage = pages.empty() ? nullptr : pages.front();
    // A document without pages stops here: its widgets are placed, but it gets no layout messages.
    if (fails(firstPage != nullptr, __LINE__, u"firstPage!=0")) return;
    // The query has to come before the change below, which hands the version it returned back to
    // the document.
    DEDocumentValuesInfo values{};
    DEProcessMessage(mData->document, DE_ID_GET_DOCUMENT_VALUES, &values);
    DEDocumentValuesInfo fitted{0.0, firstPage, nullptr, DE_LAYOUT_FIT_WIDTH | DE_LAYOUT_FIT_HEIGHT | DE_LAYOUT_SINGLE,
                                values.version};
    DEProcessMessage(mData->document, DE_ID_SET_DOCUMENT_VALUES, &fitted);
    DEUpdateWorkspaceLayoutInfo update{true, false, 0, 0};
    DEProcessMessage(mData->document, DE_ID_UPDATE_WORKSPACE_LAYOUT, &update);
}

// Both known keys write the document anew on each call; an unknown key gives a null string.
QString Orvel3Document::getValue(const QString& key) {
    if (key == QLatin1String("orvelml")) {
        QString text;
        return app::getDocumentInstanceXml(this, text) ? text : QString(QLatin1String(""));
    }
    if (key == QLatin1String("orvelmlz")) {
        QByteArray bytes;
        if (!app::serializeDocumentInstance(this, bytes)) return QString(QLatin1String(""));
        return app::encodeCompressedDocument(bytes);
    }
    return QString();
}

bool Orvel3Document::setValue(const QString&, const QString&) { return false; }

// Setting the focus can bring a FocusIn of the area through eventFilter and back into this method.
// The nested call ends because the area then has the focus already, but the document may be
// notified twice for one change.
void Orvel3Document::activate() {
    if (mData->document != nullptr) DEProcessMessage(mData->document, DE_ID_NOTIFY_DOCUMENT_ACTIVATED, nullptr);
    if (deqt::DocumentRenderingArea* area = mData->area.get()) area->setFocus();
}

// For a tool with a button that is not current, the bar's signal enters this slot a second time.
// That inner call finds the tool current, skips the block and notifies the document; the outer one
// then returns, so the document is told once. A tool that is already current, or has no button,
// goes straight to the notification.
void Orvel3Document::toolActivated(void* pointer) {
    auto* tool = static_cast<sDEObject*>(pointer);
    if (tool == nullptr) return;
    if (deqt::DocumentToolBar* bar = mData->toolbar.get()) {
        if (bar->currentTool() != tool) {
            bar->activateTool(tool);  // comes back here through the bar's signal
            // A tool without a button on the bar is activated directly.
            if (bar->currentTool() == tool) return;
        }
    }
    // Without a proxy, later setFocus calls reach the area itself and not a widget that stood in
    // for it.
    if (deqt::DocumentRenderingArea* area = mData->area.get()) area->setFocusProxy(nullptr);
    if (mData->document != nullptr) DEProcessMessage(mData->document, DE_ID_NOTIFY_TOOL_ACTIVATED, tool);
}

// Serves the host widget, the area and the area's direct child widgets. Focus and child events are
// only observed and go on to their receiver; an arrow key the toolbar accepts is the one event
// swallowed here.
bool Orvel3Document::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
            activate();
            break;
        case QEvent::ChildAdded:
            if (mData->area.is(watched)) {
                // Qt may send this event while the child is still being constructed, so nothing
                // beyond isWidgetType is asked of it.
                QObject* child = static_cast<QChildEvent*>(event)->child();
                if (child->isWidgetType()) child->installEventFilter(this);
            }
            break;
        case QEvent::KeyPress: {
            deqt::DocumentToolBar* bar = mData->toolbar.get();
            if (mData->area.is(watched) && bar != nullptr &&
                bar->selectByArrowKey(static_cast<QKeyEvent*>(event)->key()))
                return true;
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// Any negative answer makes the creation of the window fail. Both checks come before the first
// widget is made, so a failure leaves no widgets behind.
int Orvel3Document::createWidgets(Orvel3Host* host) {
    if (fails(host != nullptr, __LINE__, u"host!=0")) return -1;
    DESetObjectStateBits(mData->window, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
    QWidget* w = host->widget();
    if (fails(w != nullptr, __LINE__, u"w!=0")) return -1;
    mData->host = host;
    mData->hostWidget.set(w);
    auto* area = new deqt::DocumentRenderingArea(w, false);
    auto* bar = new deqt::DocumentToolBar(w);
    mData->area.set(area);
    mData->toolbar.set(bar);
    QPalette palette = area->palette();
    palette.setColor(area->backgroundRole(), Qt::white);
    area->setPalette(palette);
    connect(bar, &deqt::DocumentToolBar::toolActivated, this, &Orvel3Document::toolActivated);
    w->installEventFilter(this);
    area->installEventFilter(this);
    area->setRenderFlags(1);
    return 0;
}

// Answers 1 after a menu was shown, 0 without an area and -1 when there is no menu to show.
int Orvel3Document::popupContextMenu(void* argument) {
    auto* info = static_cast<DEPopupContextMenuInfo*>(argument);
    if (fails(info != nullptr, __LINE__, u"info != 0")) return -1;
    deqt::DocumentRenderingArea* area = mData->area.get();
    if (area == nullptr) return 0;
    sDEObject* application = mData->document != nullptr ? DEGetOwner(mData->document) : nullptr;
    // exec runs an event loop of its own, in which the handler may be destroyed; the QPointer is
    // then null and the delete below harmless. For the same reason no member is read after exec.
    QPointer<deqt::MenuHandler> handler = deqt::createPopupMenuHandler(application, info->menu, area);
    if (!handler || handler->popupMenu() == nullptr) {
        delete handler.data();
        return -1;
    }
    const QPoint at = area->mapToGlobal(area->mapToArea(QPoint(info->x, info->y)));
    area->setCursor(Qt::ArrowCursor);
    handler->popupMenu()->exec(at);
    delete handler.data();
    return 1;
}

int Orvel3Document::setWindowToolbar(sDEObject* bar) {
    deqt::DocumentToolBar* toolbar = mData->toolbar.get();
    if (toolbar == nullptr) return 0;
    toolbar->setToolbar(bar);
    DEObjectResultInfo active{nullptr};
    // The new toolbar has to be set first, so that the document's active tool is looked up among
    // its buttons. The activation can reach toolActivated through the bar's signal.
    if (mData->document != nullptr &&
        DEProcessMessage(mData->document, DE_ID_GET_ACTIVE_TOOL, &active) == 1 && active.object != nullptr)
        toolbar->activateTool(active.object);
    return 1;
}

int Orvel3Document::processMessage(int message, void* argument) {
    sDEObject* window = mData->window;
    if (fails(window != nullptr, __LINE__, u"mData->mWindow!=0")) return 0;
    deqt::DocumentRenderingArea* area = mData->area.get();
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            // The widgets come before the root's answer: if they fail, the root never sees the
            // creation, and the window procedure deletes this instance.
            if (createWidgets(static_cast<Orvel3Host*>(argument)) < 0) return -1;
            return baseAnswer(window, message, argument);
        case DE_ID_NOTIFY_OWNER_CHANGED:
            // The new owner is the document; a null owner is stored and passed to the area as
            // well.
            mData->document = static_cast<sDEObject*>(argument);
            if (area) area->attachDocument(mData->document);
            return baseAnswer(window, message, argument);
        case DE_ID_ACTIVATE_DOCUMENT:
            if (area) {
                // Counterpart of the beginContextReset started on deactivation.
                area->endContextReset();
                area->setFocus();
                // Asked only when needed: two embeddings in windows of their
                // own would otherwise take the activation from each other
                // for ever, each focus-in activating its document again.
                if (!area->isActiveWindow()) area->activateWindow();
            }
            return 1;
        case DE_ID_ACTIVATE_TOOL:
            if (mData->toolbar.get()) toolActivated(argument);
            else if (mData->document != nullptr) DEProcessMessage(mData->document, DE_ID_NOTIFY_TOOL_ACTIVATED, argument);
            return baseAnswer(window, message, argument);
        case DE_ID_GET_OBJECT_LAYOUT_IN_WINDOW: {
            auto* layout = static_cast<DEObjectLayoutInWindowInfo*>(argument);
            if (fails(layout != nullptr, __LINE__, u"layout != 0")) return -1;
            if (area == nullptr) return 0;
            const QRect r = area->objectRect(layout->object);
            layout->x = r.x();
            layout->y = r.y();
            // A QRect can have a negative width or height, for example -5 when its right edge is 6
            // left of its left edge; the caller then gets 0.
            layout->width = r.width() > 0 ? r.width() : 0;
            layout->height = r.height() > 0 ? r.height() : 0;
            layout->zoom = area->zoom();
            layout->pixelSize = area->pixelSize();
            return 1;
        }
        case DE_ID_GET_SCREEN_COORDINATES:
        case DE_ID_MAP_PICKED_COORD_IN_WINDOW: {
            // Two ints, x and y, converted in place. If a point maps to (20, 30) in the area and
            // the area's corner is at (100, 50) on the screen, the picked coordinate becomes (20,
            // 30) and the screen one (120, 80).
            auto* coord = static_cast<int*>(argument);
            if (fails(coord != nullptr, __LINE__, u"coord != 0")) return -1;
            if (area == nullptr) return 0;
            QPoint p = area->mapToArea(QPoint(coord[0], coord[1]));
            if (message == DE_ID_GET_SCREEN_COORDINATES) p = area->mapToGlobal(p);
            coord[0] = p.x();
            coord[1] = p.y();
            return 1;
        }
        case DE_ID_GET_SCREEN_WINDOW: {
            auto* wcd = static_cast<DEChildWindowCreationData*>(argument);
            if (fails(wcd != nullptr, __LINE__, u"wcd != 0")) return -1;
            wcd->window = nullptr;
            // The parent is null when the area is gone; the answer is 1 all the same.
            wcd->parent = area;
            return 1;
        }
        case DE_ID_NOTIFY_DOCUMENT_DEACTIVATED:
            // A visible area in the active window keeps its context, even though its document was
            // deactivated.
            if (area && (area->isHidden() || !area->isActiveWindow())) area->beginContextReset();
            return 1;
        case DE_ID_POPUP_CONTEXT_MENU:
            return popupContextMenu(argument);
        case DE_ID_REFRESH_WINDOW:
            if (area == nullptr) return 0;
            area->requestFullFrame();
            return 1;
        case DE_ID_SET_WINDOW_TOOLBAR:
            return setWindowToolbar(static_cast<sDEObject*>(argument));
        case DE_ID_SHOW_WINDOW:
            if (area == nullptr) return 0;
            // Laid out before being shown, so that the widgets appear in their final place.
            updateLayout();
            if (deqt::DocumentToolBar* bar = mData->toolbar.get()) bar->show();
            area->show();
            area->setFocus();
            return 1;
        case DE_ID_UPDATE_WORKSPACE_LAYOUT:
            if (area == nullptr) return 0;
            // The area's own method, not the one of this class: it works with the size the area
            // has now and moves no widget.
            area->updateLayout(area->width(), area->height());
            area->update();
            return 1;
        default:
            return baseAnswer(window, message, argument);
    }
}

// The window's data holds a single pointer to its instance, made on the creation message and owned
// until the destruction message. Outside that span every message is answered with 0.
int online_document_window_proc(sDEObject* object, int message, void* argument) {
    auto* rep = static_cast<Orvel3Document**>(DEGetRep(object, DE_ID_DOCUMENT_WINDOW));
    if (fails(rep != nullptr, __LINE__, u"rep != 0")) return -1;
    if (message == DE_ID_NOTIFY_CREATION && *rep == nullptr) *rep = new Orvel3Document(object);
    Orvel3Document* instance = *rep;
    if (instance == nullptr) return 0;
    const int result = instance->processMessage(message, argument);
    // A window that could not make its widgets has no instance: the
    // document's creation then fails.
    if (message == DE_ID_NOTIFY_DESTRUCTION || (message == DE_ID_NOTIFY_CREATION && result < 0)) {
        *rep = nullptr;
        delete instance;
    }
    return result;
}

// Has to run before any document window is made. The root's procedure is stored first because
// baseAnswer depends on it, and the window class is registered before the document window class
// derived from it; if the first registration fails, the second is not tried.
bool register_online_document_window() {
    DEMessageProc baseProc = DEGetClassMessageProc(DE_ID_OBJECT);
    if (fails(baseProc != nullptr, __LINE__, u"baseProc != 0")) return false;
    windowBaseProc() = baseProc;
    // Room for the one instance pointer that online_document_window_proc keeps in the window.
    const int data = static_cast<int>(sizeof(void*));
    return DERegisterClass(DE_ID_WINDOW, DE_ID_OBJECT, data, baseProc) > 0 &&
           DERegisterClass(DE_ID_DOCUMENT_WINDOW, DE_ID_WINDOW, data, online_document_window_proc) > 0;
}

namespace app {

// Each comparison sends a message to both pages, so the numbers must not change while a sort runs.
bool pageNumberLess(sDEObject* first, sDEObject* second) { return pageNumber(first) < pageNumber(second); }

std::vector<sDEObject*> pagesInNumberOrder(sDEObject* document) {
    std::vector<sDEObject*> pages = pagesOf(document);
    // Stable, so pages with equal numbers keep the order of the enumeration: 3, 0, 1, 0 becomes 0,
    // 0, 1, 3 with the two zeros in their former order.
    std::stable_sort(pages.begin(), pages.end(), pageNumberLess);
    return pages;
}

}  // namespace app

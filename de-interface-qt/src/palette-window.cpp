// The palette pattern: creation into a dock or a tool window, destruction,
// binding and refreshes, shared by every palette class.
#include "palette-window.h"

#include <ovxbase/DEHelpers.h>
#include <ovxinterface/DEDocuments.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QWidget>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "window.h"

namespace deqt {

namespace {

// Gives every palette class its window behaviour by combining a PaletteClass description with a
// common message procedure. Creation builds the widget and its container, stores both in the
// object's PaletteRep and passes the container to the base window procedure; later messages bind,
// refresh or delete through that record. The record is emptied when the widget dies, so each use
// of the palette has to allow for null. The lookups at the end find the active document, view and
// page a palette works on.
PaletteRep* repOf(sDEObject* object, int classId) {
    return object != nullptr ? static_cast<PaletteRep*>(DEGetRep(object, classId)) : nullptr;
}

// Palette and container are forgotten as soon as the widget goes, whoever
// deletes it (the main window takes its docks with it): neither the data part
// nor the window base keep a dangling widget.
void forgetOnDestruction(sDEObject* object, const PaletteClass& c, QWidget* palette, QWidget* container) {
    // The lambda takes a copy of the id, so it does not depend on the PaletteClass still existing
    // when the widget goes.
    const int classId = c.classId;
    QObject::connect(palette, &QObject::destroyed, [object, classId, container] {
        PaletteRep* rep = repOf(object, classId);
        if (rep == nullptr) return;
        rep->palette = nullptr;
        rep->container = nullptr;
        auto* window = static_cast<WindowRep*>(DEGetRep(object, DE_ID_WINDOW));
        // The captured container is only compared, never dereferenced, because it may already be
        // half destroyed when its child palette signals. A window base that holds another widget
        // by now is left alone.
        if (window != nullptr && window->w == container) window->w = nullptr;
    });
}

int create(const PaletteClass& c, DEMessageProc baseProc, sDEObject* object, PaletteRep* rep, void* argument) {
    // Cleared before anything can fail, so an early return leaves null pointers that the other
    // messages can test.
    rep->palette = nullptr;
    rep->container = nullptr;
    auto* parentWindow = static_cast<sDEObject*>(argument);
    if (DEQT_FAILS(c.source, parentWindow != 0)) return -1;
    DEChildWindowCreationData data{};
    const int status = DEProcessMessage(parentWindow, DE_ID_GET_CHILD_WINDOW_CREATION_DATA, &data);
    if (DEQT_FAILS(c.source, status >= 0)) return -1;
    // Without a parent widget, or when its top-level window is no main window, main stays null and
    // the palette becomes a window of its own.
    QMainWindow* main = data.parent != nullptr ? isMainWindowWidget(data.parent->window()) : nullptr;
    if (main != nullptr) {
        auto* dock = new QDockWidget(main);
        // Qt's saved main window state finds docks by object name, so changing this name loses
        // their stored places.
        dock->setObjectName(QString::fromLatin1(c.dockName));
        QWidget* palette = c.make(dock, c.widgetName, Qt::WindowFlags());
        dock->setWidget(palette);
        dock->setWindowTitle(palette->windowTitle());
        setupPaletteDock(dock);
        // The palette itself is marked as shown while the dock is hidden below, so showing or
        // hiding the dock alone decides what the user sees.
        palette->show();
        main->addDockWidget(Qt::RightDockWidgetArea, dock);
        dock->hide();
        rep->palette = palette;
        rep->container = dock;
    } else {
        QWidget* palette = c.make(nullptr, c.topLevelName, kPaletteToolFlags);
        palette->hide();
        rep->palette = palette;
        rep->container = palette;
    }
    forgetOnDestruction(object, c, rep->palette, rep->container);
    // The base procedure gets the container in place of the parent window that came as the
    // argument.
    return baseProc(object, DE_ID_NOTIFY_CREATION, rep->container);
}

}  // namespace

int paletteProc(const PaletteClass& c, DEMessageProc baseProc, sDEObject* object, int message, void* argument) {
    // A message without an object has no data part to look up, so the base procedure answers it.
    if (object == nullptr) return baseProc(object, message, argument);
    PaletteRep* rep = repOf(object, c.classId);
    if (DEQT_FAILS(c.source, rep != 0)) return -1;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            return create(c, baseProc, object, rep, argument);
        case DE_ID_NOTIFY_DESTRUCTION:
            if (rep->palette != nullptr) {
                QWidget* container = rep->container;
                // The pointers are cleared before the delete, which runs the destroyed handler at
                // once. That handler also clears the window base's pointer, so the base procedure
                // called next does not meet a deleted widget.
                rep->palette = nullptr;
                rep->container = nullptr;
                delete container;
            }
            return baseProc(object, message, argument);
        case DE_ID_NOTIFY_OWNER_CHANGED: {
            sDEObject* owner = DEGetOwner(object);
            // Losing the owner binds nothing and needs no palette; only a new owner makes a
            // missing palette a failure.
            if (owner != nullptr) {
                if (DEFailsHere(rep->palette != nullptr ? 1 : 0, c.source, __LINE__, c.boundCheck)) return -1;
                c.bind(rep->palette, object, owner);
            }
            return baseProc(object, message, argument);
        }
        case DE_ID_REFRESH_WINDOW: {
            if (DEFailsHere(rep->palette != nullptr ? 1 : 0, c.source, __LINE__, c.boundCheck)) return -1;
            const int answer = c.refresh(rep->palette, object);
            return answer == -2 ? baseProc(object, message, argument) : answer;
        }
        case DE_ID_SHOW_WINDOW:
            // Unlike a refresh message, showing tolerates a missing palette and ignores the answer
            // of the refresh.
            if (c.refreshBeforeShow && rep->palette != nullptr) c.refresh(rep->palette, object);
            return baseProc(object, message, argument);
        default:
            return baseProc(object, message, argument);
    }
}

bool registerPalette(int classId, DEMessageProc proc, DEMessageProc* baseProc, const DEWChar* source) {
    *baseProc = DEGetClassMessageProc(DE_ID_WINDOW);
    // The base procedure must be known before registration, as paletteProc forwards to it from the
    // first message on.
    if (DEFailsHere(*baseProc != nullptr ? 1 : 0, source, __LINE__, u"baseProc != 0")) return false;
    return DERegisterClass(classId, DE_ID_WINDOW, sizeof(PaletteRep), proc) > 0;
}

QWidget* paletteOf(sDEObject* object, int classId) {
    PaletteRep* rep = repOf(object, classId);
    return rep != nullptr ? rep->palette : nullptr;
}

sDEObject* activeDocumentOf(sDEObject* object) {
    sDEObject* owner = object != nullptr ? DEGetOwner(object) : nullptr;
    sDEObject* document = nullptr;
    if (owner == nullptr || DEProcessMessage(owner, DE_ID_GET_ACTIVE_DOCUMENT, &document) < 0) return nullptr;
    return document;
}

// A document names its active page and view once asked for its active view
// (until then the first page and its first view are the active ones).
sDEObject* activeViewOf(sDEObject* document) {
    if (document == nullptr) return nullptr;
    DEObjectResultInfo asked{nullptr};
    // The object in the answer counts only if the status is at least 1 and it really is a view;
    // otherwise the document's attribute decides.
    if (DEProcessMessage(document, DE_ID_GET_ACTIVE_VIEW, &asked) >= 1 && asked.object != nullptr &&
        DEIsA(asked.object, DE_ID_VIEW) > 0)
        return asked.object;
    return DELookupAttributeElement(document, DE_ID_ACTIVE_VIEW, 0, 0, DE_ID_VIEW);
}

sDEObject* activePageOf(sDEObject* document) {
    if (document == nullptr) return nullptr;
    // Called for its effect on the document, not its result: asking for the active view is what
    // makes the document name its active page.
    if (DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0) == nullptr) activeViewOf(document);
    return DELookupAttributeElement(document, DE_ID_ACTIVE_PAGE, 0, 0, DE_ID_PAGE);
}

}  // namespace deqt

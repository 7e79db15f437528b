// A stand-in for the interface module's document: it lays out one page with
// one view on it, records every input event and every render or pick pass
// it receives, and answers what the test sets.
#ifndef OVX_TESTS_SPYDOCUMENT_H
#define OVX_TESTS_SPYDOCUMENT_H

#include <ovxbase/DELayoutTree.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DERendering.h>

#include <QOpenGLContext>
#include <cmath>
#include <vector>

#include "QtShellTesting.h"

namespace ovxtest {

struct SpyDocument {
    struct Event {
        DEProcessInputEventInfo record;
        // Noted while the event is handled, because the picks pointer in the copied record may no
        // longer be valid when the test looks at it.
        bool hadPicks;
        int pickCapacity;
        bool contextCurrent;  // an OpenGL context was current
    };
    struct Render {
        DEGlrenderDocumentWorkspaceInfo record;
        // A copy of the top box only; its child and object pointers still refer to the originals.
        // It is empty when the pass had no box.
        DEBoxHierarchy box;
        int pickCapacity;  // 0: a drawing pass
    };
    std::vector<Event> events;
    std::vector<Render> renders;
    std::vector<int> otherMessages;
    std::vector<DEPopupContextMenuInfo> popups;  // popup_context_menu asked of the document
    int releases = 0;  // glrelease_context_data
    // Answers.
    int cursor = 0;
    int delay = 0;
    // Whether a drag or drop over the document is accepted.
    bool takeData = true;
    // Layout, in pixels at zoom 1.
    double zoom = 1.0;
    int flags = 0;
    int proposedX = 0;
    int proposedY = 0;
    QRect page{0, 0, 600, 800};
    QRect view{50, 60, 400, 300};
    sDEObject* pageObject = nullptr;
    sDEObject* viewObject = nullptr;

    // One shared instance, because a message procedure is a plain function and has no other way to
    // reach the test's data.
    static SpyDocument& get() {
        static SpyDocument spy;
        return spy;
    }

    // Gives the event types in order of arrival, so a test can compare a whole sequence at once.
    std::vector<int> types() const {
        std::vector<int> t;
        for (const Event& e : events) t.push_back(e.record.type);
        return t;
    }
};

inline int spyDocumentProc(sDEObject* o, int message, void* argument) {
    SpyDocument& spy = SpyDocument::get();
    // Messages can arrive with no object, so this comes before anything that uses one. Releases
    // are counted and answered with 1, the rest with 0.
    if (!o) {
        if (message == DE_ID_GLRELEASE_CONTEXT_DATA) ++spy.releases;
        return message == DE_ID_GLRELEASE_CONTEXT_DATA ? 1 : 0;
    }
    switch (message) {
        case DE_ID_QUERY_ACCEPT_MEMBER:
            return 1;
        case DE_ID_GET_DOCUMENT_VALUES: {
            auto* v = static_cast<DEDocumentValuesInfo*>(argument);
            *v = DEDocumentValuesInfo{spy.zoom, nullptr, nullptr, spy.flags, nullptr};
            return 1;
        }
        case DE_ID_SET_DOCUMENT_VALUES:
            // Only the scale is kept; get_document_values then reports it back as the current
            // zoom.
            spy.zoom = static_cast<DEDocumentValuesInfo*>(argument)->displayScale;
            return 1;
        case DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT: {
            auto* l = static_cast<DEDocumentWorkspaceLayoutInfo*>(argument);
            // A zoom of zero or less counts as 1. At 1.5 the default view's left edge moves from
            // 50 to 75 and its width grows from 400 to 600.
            double z = l->zoom > 0 ? l->zoom : 1.0;
            auto scaled = [z](int v) { return static_cast<int>(std::lround(v * z)); };
            // A new tree is built for each request and handed over through the record; nothing
            // here frees it. The view's box becomes the page's child, with the page as its parent.
            DEBoxHierarchy* root =
                DECreateBoxHierarchy(scaled(spy.page.x()), scaled(spy.page.y()), scaled(spy.page.width()),
                                     scaled(spy.page.height()), spy.pageObject, nullptr);
            root->children =
                DECreateBoxHierarchy(scaled(spy.view.x()), scaled(spy.view.y()), scaled(spy.view.width()),
                                     scaled(spy.view.height()), spy.viewObject, root);
            l->root = root;
            l->width = scaled(spy.page.width());
            l->height = scaled(spy.page.height());
            // The offsets are passed on unscaled, unlike the boxes and the size.
            l->xOffset = spy.proposedX;
            l->yOffset = spy.proposedY;
            // Reports the zoom really used, so a caller that sent 0 reads back 1.
            l->zoom = z;
            return 0;
        }
        case DE_ID_PROCESS_INPUT_EVENT: {
            auto* r = static_cast<DEProcessInputEventInfo*>(argument);
            // Copied before the answers below are written, so the record shows what the sender
            // passed in.
            spy.events.push_back({*r, r->picks != nullptr, r->picks ? r->picks->capacity : 0,
                                  QOpenGLContext::currentContext() != nullptr});
            r->cursor = spy.cursor;
            r->nextEventDelay = spy.delay;
            // Clearing dragObject tells the sender that the data was taken; with takeData false it
            // stays set.
            if ((r->type == DE_EVENT_DRAG_OVER || r->type == DE_EVENT_DROP) && spy.takeData)
                r->dragObject = nullptr;
            return 1;
        }
        case DE_ID_POPUP_CONTEXT_MENU:
            spy.popups.push_back(*static_cast<DEPopupContextMenuInfo*>(argument));
            return 1;
        case DE_ID_GLRENDER_DOCUMENT_WORKSPACE: {
            auto* w = static_cast<DEGlrenderDocumentWorkspaceInfo*>(argument);
            // A null box or picks pointer is allowed: it is stored as an empty box or a capacity
            // of 0.
            spy.renders.push_back(
                {*w, w->box ? *w->box : DEBoxHierarchy{}, w->picks ? w->picks->capacity : 0});
            return 0;
        }
        default:
            // Messages are noted here and still passed to object_proc, so the list can also hold
            // the engine's own messages, such as those around creation.
            spy.otherMessages.push_back(message);
            break;
    }
    return object_proc(o, message, argument);
}

inline int spyViewProc(sDEObject* o, int message, void* argument) {
    return object_proc(o, message, argument);
}

// Registers the stand-in classes document, page, view and gview3 and makes
// one document with its page and view.
inline sDEObject* createSpyDocument(sDEObject* owner) {
    // The reset has to come before any object is made, as creating the document already sends
    // messages to the spy. The fixture's TearDown does not clear it, so this is what separates one
    // test from the next.
    SpyDocument::get() = SpyDocument();
    DERegisterClass(DE_ID_DOCUMENT, DE_ID_OBJECT, 0, spyDocumentProc);
    DERegisterClass(DE_ID_PAGE, DE_ID_OBJECT, 0, spyViewProc);
    // The view class is registered before gview3, which is based on it.
    DERegisterClass(DE_ID_VIEW, DE_ID_OBJECT, 0, spyViewProc);
    DERegisterClass(DE_ID_GVIEW3, DE_ID_VIEW, 0, spyViewProc);
    sDEObject* document = DECreateObject(DE_ID_DOCUMENT, owner, nullptr);
    SpyDocument& spy = SpyDocument::get();
    // The document can own both objects because it answers query_accept_member with 1. The spy
    // keeps their pointers for the boxes of the layout.
    spy.pageObject = DECreateObject(DE_ID_PAGE, document, nullptr);
    spy.viewObject = DECreateObject(DE_ID_GVIEW3, document, nullptr);
    return document;
}

}  // namespace ovxtest

#endif

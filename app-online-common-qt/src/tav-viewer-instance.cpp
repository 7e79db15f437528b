#include "tav-viewer-instance.h"

#include <ovxbase/BaseIds.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QWidget>

#include "ConvertOldDocument.h"
#include "tav-app-instance.h"
#include "tav-doc-instance.h"

namespace app {

void setViewerInstanceDirectory(const QString& root) { setInstanceDirectory(root); }

bool acquireViewerEngineInstance() { return acquireEngineOf(Edition::Viewer); }

void releaseViewerEngineInstance() { releaseEngineOf(Edition::Viewer); }

sDEObject* startViewerEngine() { return startEngineOf(Edition::Viewer); }

void stopViewerEngine(sDEObject* application) { stopEngineOf(Edition::Viewer, application); }

sDEObject* loadViewerDocument(sDETreeRep* tree, QWidget* parent, QWidget** documentWidget) {
    sDEObject* application = engineApplication();
    sDEObject* document = parseDocumentTree(tree);
    if (document == nullptr) return nullptr;
    DEProcessMessage(document, DE_ID_SET_DOCUMENT_TOOLBAR, nullptr);
    sDEObject* window = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr);
    DEChildWindowCreationData data{};
    if (window == nullptr || DEProcessMessage(window, DE_ID_GET_CHILD_WINDOW_CREATION_DATA, &data) < 0 ||
        data.parent == nullptr) {
        DEDestroyObject(document);
        return nullptr;
    }
    QWidget* widget = data.parent;
    widget->setParent(parent);
    widget->move(0, 0);
    if (parent != nullptr) parent->setFocusProxy(widget);
    if (documentWidget != nullptr) *documentWidget = widget;
    DEProcessMessage(document, DE_ID_SET_WINDOW_TITLE, nullptr);
    convertOldDocument(document);
    DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    DEShowWindowInfo show{};
    DEProcessMessage(document, DE_ID_SHOW_WINDOW, &show);
    DEProcessMessage(application, DE_ID_NOTIFY_DOCUMENT_ACTIVATED, document);
    return document;
}

sDEObject* loadViewerDocumentFromText(const QByteArray& bytes, QWidget* parent, QWidget** documentWidget) {
    if (documentWidget != nullptr) *documentWidget = nullptr;
    sDEObject* document = nullptr;
    withInstanceLock([&] {
        if (engineApplication() == nullptr || bytes.isEmpty()) return;
        sDETreeRep* tree = DEParseTreeRepFromString(bytes.constData(), static_cast<int>(bytes.size()));
        if (tree != nullptr) document = loadViewerDocument(tree, parent, documentWidget);
    });
    return document;
}

sDEObject* loadViewerDocumentFromUrl(const QString& url, QWidget* parent, QWidget** documentWidget) {
    if (documentWidget != nullptr) *documentWidget = nullptr;
    if (engineApplication() == nullptr) return nullptr;
    sDETreeRep* tree = parseDocumentUrl(url);
    return tree != nullptr ? loadViewerDocument(tree, parent, documentWidget) : nullptr;
}

sDEObject* viewerViewOf(sDEObject* document) {
    for (sDEObject* page : pagesInNumberOrder(document)) {
        sDEObject* chosen = nullptr;
        DEViewValuesInfo best{};
        for (int i = 0, n = DEGetAttributeSize(page, DE_ID_VIEWS); i < n; ++i) {
            sDEObject* view = DEGetAttributeElement(page, DE_ID_VIEWS, i);
            DEViewValuesInfo values{};
            if (view == nullptr || DEIsA(view, DE_ID_GVIEW3) <= 0 ||
                DEProcessMessage(view, DE_ID_GET_VIEW_VALUES, &values) != 1)
                continue;
            if (chosen == nullptr || values.y < best.y || (values.y == best.y && values.x < best.x)) {
                chosen = view;
                best = values;
            }
        }
        if (chosen != nullptr) return chosen;
    }
    return nullptr;
}

void fitViewerView(sDEObject* document, QWidget* documentWidget, QSize size, double scale) {
    if (document == nullptr || documentWidget == nullptr) return;
    sDEObject* view = viewerViewOf(document);
    if (view == nullptr) return;
    DEDocumentValuesInfo values{};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &values);
    DEDocumentValuesInfo alone{scale, nullptr, view,
                               scale == 0.0 ? DE_LAYOUT_FIT_WIDTH | DE_LAYOUT_FIT_HEIGHT | DE_LAYOUT_SINGLE
                                            : DE_LAYOUT_SINGLE,
                               values.version};
    DEProcessMessage(document, DE_ID_SET_DOCUMENT_VALUES, &alone);
    documentWidget->resize(size);
    DEUpdateWorkspaceLayoutInfo update{true, false, 0, 0};
    DEProcessMessage(document, DE_ID_UPDATE_WORKSPACE_LAYOUT, &update);
}

}  // namespace app

// The viewer plug-in's engine and documents: the engine variant that loads
// the Qt module of an installed desktop program and shows each document in
// that module's document window, taken into the plug-in's widget, with one
// 3D view of it shown alone.
#ifndef OVX_ONLINE_TAV_VIEWER_INSTANCE_H
#define OVX_ONLINE_TAV_VIEWER_INSTANCE_H

#include <ovxde/DEObject.h>

#include <QByteArray>
#include <QSize>
#include <QString>

class QWidget;
struct sDETreeRep;

namespace app {

void setViewerInstanceDirectory(const QString& root);
bool acquireViewerEngineInstance();
void releaseViewerEngineInstance();
sDEObject* startViewerEngine();
void stopViewerEngine(sDEObject* application);

// A document of the tree, its window's widget taken into the parent (placed
// at 0, 0, not shown, the parent's focus proxy) and handed out; null when
// none was made. Always destroys the tree.
sDEObject* loadViewerDocument(sDETreeRep* tree, QWidget* parent, QWidget** documentWidget);
// From a text's UTF-8 bytes, under the instance lock.
sDEObject* loadViewerDocumentFromText(const QByteArray& bytes, QWidget* parent, QWidget** documentWidget);
// From a URL (as the online edition reads one), without the lock.
sDEObject* loadViewerDocumentFromUrl(const QString& url, QWidget* parent, QWidget** documentWidget);

// The 3D view shown alone: on the first page by number that has a 3D view
// with values, the one with the least y, then the least x, then the first.
sDEObject* viewerViewOf(sDEObject* document);
// Shows that view alone at the scale (0: fitted), the document widget at the
// size, and lays the document out again; nothing without a view.
void fitViewerView(sDEObject* document, QWidget* documentWidget, QSize size, double scale);

}  // namespace app

#endif

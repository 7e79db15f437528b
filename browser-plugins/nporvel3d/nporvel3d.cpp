/*
 * Shows a document of the desktop product inside a web page, using the engine and files of an
 * installed desktop program. The module finds that installation through the registry before it
 * makes the plug-in object. Each widget then holds a share of the engine for its lifetime and asks
 * the browser for its address, and the answer returns as bytes or as a saved file. Both routes
 * replace the shown document and fit its view; the engine share is given up after the document is
 * gone.
 */
#include "nporvel3d.h"

#include <QApplication>
#include <QFileInfo>
#include <QResizeEvent>
#include <QUrl>

#include "tav-app-instance.h"
#include "tav-registry.h"
#include "tav-viewer-instance.h"

namespace {

const char kMimeType[] = "application/orvel3d";

}  // namespace

// The first text reads type, suffix and description, separated by colons.
Orvel3NPPlugin::Orvel3NPPlugin()
    : QNPDocumentPlugin("application/orvel3d:ovx:Orvel 3D Plug-in", "Orvel 3D Plug-in",
                        "Orvel 3D Web Browser Plug-in 2.1.2 (318)") {}

Orvel3PluginDoc::Orvel3PluginDoc() {
    mEngine = app::acquireViewerEngineInstance();
    if (mEngine) {
        // The white background is set when the engine was acquired; paintEvent itself draws
        // nothing.
        QPalette p = palette();
        p.setColor(backgroundRole(), Qt::white);
        setPalette(p);
        setAutoFillBackground(true);
    }
    setFocusPolicy(Qt::StrongFocus);
    QNPInstance* instance = pluginInstance();
    // With data the browser streams it by itself; else src, else url.
    if (instance != nullptr && instance->parameter("data") == nullptr) {
        const char* address = instance->parameter("src");
        if (address == nullptr) address = instance->parameter("url");
        if (address != nullptr) instance->fetchUrl(address, nullptr);
    }
}

Orvel3PluginDoc::~Orvel3PluginDoc() {
    clear();
    if (mEngine) app::releaseViewerEngineInstance();
}

// The members are reset before the document is destroyed, so an event arriving meanwhile, such as
// a resize, finds no stale pointer.
void Orvel3PluginDoc::clear() {
    sDEObject* document = mDocument;
    mDocument = nullptr;
    mDocumentWidget = nullptr;
    setFocusProxy(nullptr);
    // The document's window object and its widget go with it.
    if (document != nullptr) DEDestroyObject(document);
}

void Orvel3PluginDoc::fitView(double scale) {
    if (mDocument == nullptr || mDocumentWidget == nullptr) return;
    app::fitViewerView(mDocument, mDocumentWidget, size(), scale);
}

// The order matters: a fit at scale 1 comes first, then posted events are delivered so that the
// size hint is current, then the widget takes that size and the view is fitted to it.
void Orvel3PluginDoc::sizeAsLoadedFromUrl() {
    DEProcessTasks(0);
    fitView(1.0);
    if (mDocumentWidget != nullptr) {
        QApplication::sendPostedEvents();
        resize(mDocumentWidget->sizeHint());
    }
    fitView(0.0);
}

void Orvel3PluginDoc::loadFromBytes(const QByteArray& bytes) {
    clear();
    mDocument = app::loadViewerDocumentFromText(bytes, this, &mDocumentWidget);
    if (mDocumentWidget == nullptr) return;
    mDocumentWidget->resize(size());
    app::withInstanceLock([] { DEProcessTasks(0); });
    fitView(0.0);
    mDocumentWidget->update();
}

void Orvel3PluginDoc::setData(const QString& data) { loadFromBytes(data.toUtf8()); }

void Orvel3PluginDoc::loadBytes(const QByteArray& bytes) {
    loadFromBytes(bytes);
    // Without a document widget the load has failed and there is nothing to size.
    if (mDocumentWidget != nullptr) sizeAsLoadedFromUrl();
}

void Orvel3PluginDoc::loadFile(const QString& path) {
    // A relative path would depend on the browser's working directory, so it is ignored.
    if (!QFileInfo(path).isAbsolute()) return;
    clear();
    mDocument = app::loadViewerDocumentFromUrl(QUrl::fromLocalFile(path).toString(), this, &mDocumentWidget);
    sizeAsLoadedFromUrl();
}

void Orvel3PluginDoc::setUrl(const QString& string) {
    if (string.isEmpty()) return;
    if (QNPInstance* instance = pluginInstance()) instance->fetchUrl(string.toUtf8().constData(), nullptr);
}

void Orvel3PluginDoc::resizeEvent(QResizeEvent* event) {
    QNPWidget::resizeEvent(event);
    if (mDocumentWidget != nullptr) mDocumentWidget->resize(event->size());
}

namespace app {

PluginRegistration viewerPluginRegistration() {
    return {QStringLiteral("SOFTWARE\\MozillaPlugins\\@orvel3d.invalid/Orvel 3D"), QStringLiteral("Orvel 3D Plug-in"),
            QStringLiteral("Orvel 3D Web Browser Plug-in 2.1.2 (318)"), QLatin1String(kMimeType),
            QStringLiteral("Orvel 3D (*.ovx)"), QStringLiteral("ovx")};
}

// The installation is the one whose registration wrote the plug-in's path.
QNPlugin* createViewerPlugin() {
    // The key's Path value is what registerPlugin wrote; without a "/bin/" in it there is no root
    // and no plug-in.
    const QString path = readRegistryString(RegistryRoot::Machine, viewerPluginRegistration().key + QStringLiteral("\\Path"));
    const QString root = installationRootOf(path);
    if (root.isEmpty()) return nullptr;
    setViewerInstanceDirectory(root);
    return new Orvel3NPPlugin;
}

QNPlugin* createPluginObject() { return createViewerPlugin(); }

const char* pluginMutexName() { return "Orvel3D.nplugin.app"; }

}  // namespace app

extern "C" __attribute__((visibility("default"))) long DllRegisterServer() {
    app::registerPlugin(app::viewerPluginRegistration());
    return 0;
}

extern "C" __attribute__((visibility("default"))) long DllUnregisterServer() {
    app::unregisterPlugin(app::viewerPluginRegistration());
    return 0;
}

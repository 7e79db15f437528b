/*
 * Shows one document of the shared online engine in each embed of a web page. Addresses from the
 * page or a script go to the browser, and what it fetches comes back to the widget as bytes or a
 * saved file, which the embedded document then loads. The installation is found from the module's
 * own path, and its directory is set before the plug-in object exists.
 */
#include "nptav3d.h"

#include <QFileInfo>
#include <QPaintEvent>
#include <QUrl>

#include "tav-app-instance.h"
#include "tav-registry.h"

namespace {

const char kMimeType[] = "application/ovonline3d";
// Also the last part of the registry key, so a changed name would leave an earlier registration
// behind.
const char kName[] = "Orvel 3D Online";

}  // namespace

Orvel3NPPlugin::Orvel3NPPlugin()
    : QNPDocumentPlugin("application/ovonline3d::Orvel 3D Online", kName, "Orvel 3D Online 2.1.2 (318)") {}

// The embedded document gets this widget as its host and asks it for addresses through getURL.
Orvel3PluginDoc::Orvel3PluginDoc() : mDocument(static_cast<Orvel3Host*>(this)) {
    mEngine = app::acquireEngineInstance();
    setFocusPolicy(Qt::StrongFocus);
    if (QNPInstance* instance = pluginInstance()) {
        if (const char* url = instance->parameter("url")) instance->fetchUrl(url, nullptr);
    }
}

Orvel3PluginDoc::~Orvel3PluginDoc() {
    // Cleared by hand because the member's destructor would run only after the engine is released.
    mDocument.clear();
    if (mEngine) app::releaseEngineInstance();
}

bool Orvel3PluginDoc::getURL(const char* url) {
    if (QNPInstance* instance = pluginInstance()) instance->fetchUrl(url, nullptr);
    // True means the request was passed on, not that it succeeded.
    return true;
}

void Orvel3PluginDoc::loadFile(const QString& path) {
    if (QFileInfo(path).isAbsolute()) mDocument.loadUrl(QUrl::fromLocalFile(path).toString());
}

void Orvel3PluginDoc::setUrl(const QString& string) {
    if (string.isEmpty()) return;
    getURL(string.toUtf8().constData());
}

void Orvel3PluginDoc::setData(const QString& data) { mDocument.loadText(data); }

bool Orvel3PluginDoc::setValue(const QString& key, const QString& value) {
    // "url" is handled here, as it needs the browser; other keys go to the document.
    if (key != QLatin1String("url")) return mDocument.setValue(key, value);
    setUrl(value);
    return true;
}

QString Orvel3PluginDoc::getValue(const QString& key) { return mDocument.value(key); }

void Orvel3PluginDoc::paintEvent(QPaintEvent*) { mDocument.paintSplash(this); }

void Orvel3PluginDoc::resizeEvent(QResizeEvent* event) {
    QNPWidget::resizeEvent(event);
    mDocument.updateLayout();
}

namespace app {

QNPlugin* createOnlinePlugin() {
    const QString root = installationRootOf(QString::fromLocal8Bit(moduleFileName()));
    if (root.isEmpty()) return nullptr;
    setInstanceDirectory(root);
    return new Orvel3NPPlugin;
}

QNPlugin* createPluginObject() { return createOnlinePlugin(); }

const char* pluginMutexName() { return "Orvel3D.nplugin.tav"; }

PluginRegistration onlinePluginRegistration() {
    // The empty last entry means no file suffix is registered.
    return {QStringLiteral("SOFTWARE\\MozillaPlugins\\@orvel3d.invalid/") + QLatin1String(kName), QLatin1String(kName),
            QStringLiteral("Orvel 3D Online 2.1.2 (318)"), QLatin1String(kMimeType), QLatin1String(kName), QString()};
}

}  // namespace app

// Registration: the plug-in's key below the machine root of the registry.
extern "C" __attribute__((visibility("default"))) long DllRegisterServer() {
    app::registerPlugin(app::onlinePluginRegistration());
    return 0;
}

extern "C" __attribute__((visibility("default"))) long DllUnregisterServer() {
    app::unregisterPlugin(app::onlinePluginRegistration());
    return 0;
}

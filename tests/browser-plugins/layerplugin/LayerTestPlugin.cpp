/*
 * Supplies the test plug-in that the layer drives: createPluginObject gives the layer a
 * LayerTestPlugin, which makes the instances, and each instance makes its widget. The stream, file
 * and URL handlers append to the instance's events in call order, and the widget joins that list
 * with semicolons for scripts. layer_test.cpp compares these texts literally, so a changed format
 * must be changed there too.
 */
#include "LayerTestPlugin.h"

namespace {

class LayerTestPlugin : public QNPlugin {
public:
    QNPInstance* newInstance() override { return new LayerTestInstance; }
    const char* getMIMEDescription() const override { return "application/x-layer-test::Layer test"; }
    const char* getPluginNameString() const override { return "Layer test"; }
    const char* getPluginDescriptionString() const override { return "The plug-in layer's test plug-in"; }
};

}  // namespace

QNPWidget* LayerTestInstance::newWindow() { return new LayerTestWidget; }

bool LayerTestInstance::newStream(PluginStream* stream, uint16_t* mode) {
    // Logged before the decision, so refused streams appear as well.
    events << QStringLiteral("new %1 %2").arg(stream->mimeType()).arg(*mode);
    // A stream whose address asks for it is refused.
    return !QString::fromUtf8(stream->url()).contains(QLatin1String("refuse"));
}

int LayerTestInstance::writeReady(PluginStream*) { return 1000; }

int LayerTestInstance::write(PluginStream* stream, int offset, int length, void*) {
    events << QStringLiteral("write %1 %2 of %3").arg(offset).arg(length).arg(stream->length());
    return length;
}

void LayerTestInstance::destroyStream(PluginStream* stream) {
    events << QStringLiteral("end complete=%1 good=%2").arg(stream->complete()).arg(stream->good());
}

void LayerTestInstance::streamAsFile(PluginStream*, const char* fileName) {
    events << QStringLiteral("file %1").arg(QString::fromUtf8(fileName));
}

void LayerTestInstance::urlNotify(const char* url, int reason, void*) {
    events << QStringLiteral("notify %1 %2").arg(QString::fromUtf8(url)).arg(reason);
}

QString LayerTestWidget::events() {
    // The cast relies on LayerTestWidget being created only by LayerTestInstance::newWindow.
    auto* instance = static_cast<LayerTestInstance*>(pluginInstance());
    return instance != nullptr ? instance->events.join(QLatin1Char(';')) : QString();
}

namespace app {

QNPlugin* createPluginObject() { return new LayerTestPlugin; }
const char* pluginMutexName() { return "Orvel3D.nplugin.layertest"; }

}  // namespace app

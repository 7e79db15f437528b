// The online edition's browser plug-in: the plug-in object, one instance per
// embed collecting the embed's streams, and the embed's widget, which shows
// one document of the shared online engine and is the script object's
// target.
#ifndef OVX_NPTAV3D_NPTAV3D_H
#define OVX_NPTAV3D_NPTAV3D_H

#include <QByteArray>
#include <QString>

#include "qnp.h"
#include "tav-doc-instance.h"
#include "tav-embedding.h"

class Orvel3PluginDoc;

// Each embed's instance collects its streams for its widget.
using Orvel3NPInstance = QNPDocumentInstanceOf<Orvel3PluginDoc>;

class Orvel3NPPlugin : public QNPDocumentPlugin<Orvel3NPInstance> {
public:
    Orvel3NPPlugin();
};

class Orvel3PluginDoc : public QNPWidget, public Orvel3Host, public StreamedDocumentWidget {
    Q_OBJECT
    Q_INTERFACES(Orvel3Host)
    Q_CLASSINFO("ScriptMethods", "setUrl,setData,setValue,getValue")
    Q_CLASSINFO("ScriptProperties", "versionString,buildNumber")
    Q_PROPERTY(QString versionString READ versionString)
    Q_PROPERTY(int buildNumber READ buildNumber)
public:
    Orvel3PluginDoc();
    ~Orvel3PluginDoc() override;

    bool getURL(const char* url) override;
    QWidget* widget() override { return this; }
    void notifyHost(std::intptr_t, std::intptr_t) override {}

    QString versionString() const { return app::onlineVersionString(); }
    int buildNumber() const { return app::onlineBuildNumber(); }
    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return QSize(100, 100); }
    Orvel3Document* document() const { return mDocument.document(); }
    // A stream's bytes, or a local file the browser saved a stream to: the
    // document they make replaces the shown one.
    void loadBytes(const QByteArray& bytes) override { mDocument.loadBytes(bytes); }
    void loadFile(const QString& path) override;

public slots:
    // The browser is asked for the URL; its stream replaces the document.
    void setUrl(const QString& string);
    void setData(const QString& data);
    bool setValue(const QString& key, const QString& value);
    QString getValue(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    app::EmbeddedDocument mDocument;
    bool mEngine = false;
};

namespace app {

QNPlugin* createOnlinePlugin();
// The plug-in's registration.
PluginRegistration onlinePluginRegistration();

}  // namespace app

#endif

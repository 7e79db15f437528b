// The viewer plug-in: documents of the desktop product in web pages, shown
// with the engine, modules and data files of an installed desktop program.
#ifndef OVX_NPORVEL3D_NPORVEL3D_H
#define OVX_NPORVEL3D_NPORVEL3D_H

#include <ovxde/DEObject.h>

#include <QByteArray>
#include <QString>

#include "qnp.h"

class Orvel3PluginDoc;

// Each embed's instance collects its streams for its widget.
using Orvel3NPInstance = QNPDocumentInstanceOf<Orvel3PluginDoc>;

class Orvel3NPPlugin : public QNPDocumentPlugin<Orvel3NPInstance> {
public:
    Orvel3NPPlugin();
};

// The embed's widget.
class Orvel3PluginDoc : public QNPWidget, public StreamedDocumentWidget {
    Q_OBJECT
    Q_CLASSINFO("ScriptMethods", "setUrl,setData")
    Q_CLASSINFO("ScriptProperties", "versionString,buildNumber")
    Q_PROPERTY(QString versionString READ versionString)
    Q_PROPERTY(int buildNumber READ buildNumber)
public:
    Orvel3PluginDoc();
    ~Orvel3PluginDoc() override;

    QString versionString() const { return QStringLiteral("2.1.2 (318)"); }
    int buildNumber() const { return 318; }
    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return QSize(100, 100); }
    sDEObject* document() const { return mDocument; }
    QWidget* documentWidget() const { return mDocumentWidget; }

    // A stream's bytes: loaded as setData loads a text, then sized as a
    // document loaded from a URL is.
    void loadBytes(const QByteArray& bytes) override;
    // A local file the browser saved a stream to: loaded directly.
    void loadFile(const QString& path) override;
    // Shows the chosen 3D view alone at the scale (0: fitted).
    void fitView(double scale);

public slots:
    // The browser is asked for the URL; its stream replaces the document.
    void setUrl(const QString& string);
    void setData(const QString& data);

protected:
    void paintEvent(QPaintEvent*) override {}
    void hideEvent(QHideEvent*) override {}
    void resizeEvent(QResizeEvent* event) override;

private:
    void clear();
    void loadFromBytes(const QByteArray& bytes);
    void sizeAsLoadedFromUrl();

    sDEObject* mDocument = nullptr;
    QWidget* mDocumentWidget = nullptr;
    bool mEngine = false;
};

namespace app {

QNPlugin* createViewerPlugin();
PluginRegistration viewerPluginRegistration();

}  // namespace app

#endif

// The online edition's control: one document of the shared online engine in
// a web page or any other container, given by a URL (resolved against the
// page), by XML text or in the compressed form.
#ifndef OVX_AX_TAV_ACTIVEX_WIDGET_H
#define OVX_AX_TAV_ACTIVEX_WIDGET_H

#include <QString>
#include <QUrl>
#include <QWidget>

#include "ax-server.h"
#include "tav-doc-instance.h"
#include "tav-embedding.h"

class Orvel3OnlineActiveX : public QWidget, public QAxBindable, public QAxExtension, public Orvel3Host {
    Q_OBJECT
    Q_INTERFACES(QAxBindable QAxExtension Orvel3Host)
    Q_CLASSINFO("Version", "2.00")
    Q_CLASSINFO("ClassID", "{5B3D2F1C-7A94-4E61-9C2B-0E8A6F3D1A01}")
    Q_CLASSINFO("InterfaceID", "{5B3D2F1C-7A94-4E61-9C2B-0E8A6F3D1A02}")
    Q_CLASSINFO("EventsID", "{5B3D2F1C-7A94-4E61-9C2B-0E8A6F3D1A03}")
    Q_CLASSINFO("Insertable", "yes")
    Q_CLASSINFO("Description", "Orvel 3D Online")
    Q_CLASSINFO("ToSuperClass", "Orvel3OnlineActiveX")
    Q_CLASSINFO("ActiveClassName", "Orvel 3D Online")
    Q_PROPERTY(QString url READ url WRITE setUrl)
    Q_PROPERTY(QString src READ url WRITE setUrl)
    Q_PROPERTY(QString data READ data WRITE setData)
    Q_PROPERTY(QString versionString READ versionString)
    Q_PROPERTY(int buildNumber READ buildNumber)
public:
    explicit Orvel3OnlineActiveX(QWidget* parent = nullptr);
    ~Orvel3OnlineActiveX() override;

    QString url() const { return mUrl; }
    QString data() const;
    QString versionString() const { return app::onlineVersionString(); }
    int buildNumber() const { return app::onlineBuildNumber(); }
    Orvel3Document* document() const { return mDocument.document(); }

    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return QSize(100, 100); }

    // Orvel3Host.
    bool getURL(const char*) override { return false; }
    QWidget* widget() override { return this; }
    void notifyHost(std::intptr_t, std::intptr_t) override {}

    // QAxBindable and QAxExtension.
    QAxAggregated* createAggregate() override;
    bool verb(const QString& name) override;
    QStringList verbs() override;
    bool draw(QPainter* context, const QRect& rectangle, int dotsPerInch) override;

public slots:
    void setUrl(const QString& string);
    void setData(const QString& data);
    bool setValue(const QString& key, const QString& value);
    QString getValue(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Loads the first candidate of the URL that makes a document.
    bool loadUrlCandidates(const QString& text);
    void import();

    app::EmbeddedDocument mDocument;
    QString mUrl;
    bool mEngine = false;
};

namespace app {

// The rendering resolution of a drawing asked at that resolution on a
// screen of the other: 300 with 2 x 2 oversampling above the screen's, else
// the screen's without.
inline int controlDrawResolution(int screenDotsPerInch, int dotsPerInch, int* oversampling) {
    const bool finer = screenDotsPerInch < dotsPerInch;
    if (oversampling != nullptr) *oversampling = finer ? 2 : 1;
    return finer ? 300 : screenDotsPerInch;
}
// Whether a candidate URL may load for a page at the base address: the same
// scheme, host and port, and file: only for a file: page.
bool sameOrigin(const QUrl& candidate, const QUrl& base);

}  // namespace app

#endif

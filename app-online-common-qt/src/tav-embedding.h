// What the online edition's hosts (the plug-in's widget and the control) do
// alike with the one document they show: replace it by a new one made from a
// URL, a text, bytes or the compressed form, laid out when made; answer its
// values; paint the splash picture while there is none.
#ifndef OVX_ONLINE_TAV_EMBEDDING_H
#define OVX_ONLINE_TAV_EMBEDDING_H

#include <QByteArray>
#include <QString>

class Orvel3Document;
class Orvel3Host;
class QWidget;

namespace app {

class EmbeddedDocument {
public:
    explicit EmbeddedDocument(Orvel3Host* host) : mHost(host) {}
    ~EmbeddedDocument() { clear(); }
    EmbeddedDocument(const EmbeddedDocument&) = delete;
    EmbeddedDocument& operator=(const EmbeddedDocument&) = delete;

    Orvel3Document* document() const { return mDocument; }
    // Destroys the shown document, if any.
    void clear();
    // Each destroys the shown document, then shows the new one when it is
    // made; true when one was made.
    bool loadUrl(const QString& url);
    bool loadText(const QString& text);  // its UTF-8 form
    bool loadBytes(const QByteArray& bytes);
    // The compressed form: false, the shown document kept, when it does not
    // decode; else as loadBytes (true also when no document results).
    bool loadCompressed(const QString& text);
    // A host's value other than "url": "orvelml" loads the text (true),
    // "orvelmlz" the compressed form, other keys set the shown document's
    // value (false without one).
    bool setValue(const QString& key, const QString& value);
    // The shown document's value of the key; a null text without one.
    QString value(const QString& key) const;
    // Lays the shown document out again (the host was resized).
    void updateLayout();
    // Without a document: a one-pixel black frame around the widget and the
    // engine's splash picture centred in it; nothing without the picture.
    void paintSplash(QWidget* widget) const;

private:
    bool show(Orvel3Document* made);

    Orvel3Host* mHost;
    Orvel3Document* mDocument = nullptr;
};

// The version of the online edition's hosts.
QString onlineVersionString();  // "2.1.2 (318)"
int onlineBuildNumber();         // 318

}  // namespace app

#endif

#include "tav-embedding.h"

#include <QPainter>
#include <QWidget>

#include "tav-app-instance.h"
#include "tav-doc-instance.h"

namespace app {

void EmbeddedDocument::clear() {
    if (mDocument != nullptr) destroyDocumentInstance(mDocument);
    mDocument = nullptr;
}

bool EmbeddedDocument::show(Orvel3Document* made) {
    mDocument = made;
    if (made != nullptr) made->updateLayout();
    return made != nullptr;
}

bool EmbeddedDocument::loadUrl(const QString& url) {
    clear();
    return show(createDocumentInstanceFromUrl(url, mHost));
}

bool EmbeddedDocument::loadText(const QString& text) {
    clear();
    return show(createDocumentInstanceFromText(text.toUtf8(), mHost));
}

bool EmbeddedDocument::loadBytes(const QByteArray& bytes) {
    clear();
    return show(createDocumentInstanceFromBytes(bytes.constData(), static_cast<int>(bytes.size()), mHost));
}

bool EmbeddedDocument::loadCompressed(const QString& text) {
    const QByteArray bytes = decodeCompressedDocument(text);
    if (bytes.isNull()) return false;
    loadBytes(bytes);
    return true;
}

bool EmbeddedDocument::setValue(const QString& key, const QString& value) {
    if (key == QLatin1String("orvelml")) {
        loadText(value);
        return true;
    }
    if (key == QLatin1String("orvelmlz")) return loadCompressed(value);
    return mDocument != nullptr && mDocument->setValue(key, value);
}

QString EmbeddedDocument::value(const QString& key) const {
    return mDocument != nullptr ? mDocument->getValue(key) : QString();
}

void EmbeddedDocument::updateLayout() {
    if (mDocument != nullptr) mDocument->updateLayout();
}

void EmbeddedDocument::paintSplash(QWidget* widget) const {
    if (mDocument != nullptr || widget == nullptr) return;
    const QPixmap splash = engineBitmapPixmap(QStringLiteral("plugin_splash_bitmap"));
    if (splash.isNull()) return;
    QPainter painter(widget);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, widget->width() - 1, widget->height() - 1);
    painter.drawPixmap((widget->width() - splash.width()) / 2, (widget->height() - splash.height()) / 2, splash);
}

QString onlineVersionString() { return QStringLiteral("2.1.2 (318)"); }

int onlineBuildNumber() { return 318; }

}  // namespace app

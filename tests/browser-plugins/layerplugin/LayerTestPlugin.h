// A plug-in for the layer's own tests: its instance records what the layer
// hands it (URL notifications, streams and their ends, a file name), its
// widget offers script methods and properties of several kinds.
#ifndef OVX_TESTS_LAYERTESTPLUGIN_H
#define OVX_TESTS_LAYERTESTPLUGIN_H

#include <QString>
#include <QStringList>

#include "qnp.h"

class LayerTestInstance : public QNPInstance {
    Q_OBJECT
public:
    QNPWidget* newWindow() override;
    bool newStream(PluginStream* stream, uint16_t* mode) override;
    int writeReady(PluginStream* stream) override;
    int write(PluginStream* stream, int offset, int length, void* bytes) override;
    void destroyStream(PluginStream* stream) override;
    void streamAsFile(PluginStream* stream, const char* fileName) override;
    void urlNotify(const char* url, int reason, void* notifyData) override;

    QStringList events;  // what happened, in order
};

class LayerTestWidget : public QNPWidget {
    Q_OBJECT
    Q_CLASSINFO("ScriptMethods", "events,echo,twice,both,flag,overlap")
    Q_CLASSINFO("ScriptProperties", "name,count,overlap")
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(int count READ count)
    Q_PROPERTY(int overlap READ count)
public:
    QString name() const { return mName; }
    void setName(const QString& name) { mName = name; }
    int count() const { return 7; }

public slots:
    QString events();
    QString echo(const QString& text) { return text; }
    int twice(int n) { return 2 * n; }
    QString both(const QString& a, const QString& b) { return a + b; }
    bool flag(bool on) { return !on; }
    QString overlap() { return QStringLiteral("method"); }
    // Not listed: unknown to scripts.
    void hidden() {}

private:
    QString mName = QStringLiteral("layer");
};

#endif

// The browser plug-in layer: the browser's plug-in calls turned into a few Qt
// classes, compiled into each plug-in module. A plug-in derives from
// QNPlugin (its description, one QNPInstance per embed), QNPInstance (the
// embed's streams, its widget) and QNPWidget (the widget placed in the
// browser's window for the embed), and defines app::createPluginObject and
// app::pluginMutexName. Page scripts reach the widget through a script
// object per embed: the methods and properties the widget class lists in its
// class information "ScriptMethods" and "ScriptProperties" (comma-separated
// names; properties are read-only).
#ifndef OVX_QTNP_QNP_H
#define OVX_QTNP_QNP_H

#include <ovxplugin/PluginAbi.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QWidget>
#include <vector>

class QNPInstance;
class QNPWidget;
class QWindow;

// One browser stream delivered to an embed.
class PluginStream {
public:
    enum Flag { Seekable = 1, Good = 2, Complete = 4 };

    PluginStream(QNPInstance* instance, NPStream* stream, const QString& mimeType, bool seekable);
    ~PluginStream();
    PluginStream(const PluginStream&) = delete;
    PluginStream& operator=(const PluginStream&) = delete;

    QNPInstance* instance() const { return mInstance; }
    NPStream* stream() const { return mStream; }
    const QString& mimeType() const { return mMimeType; }
    const char* url() const { return mStream != nullptr ? mStream->url : nullptr; }
    // The stream's length in bytes; 0 when the browser does not know it.
    int length() const { return mStream != nullptr ? static_cast<int>(mStream->end) : 0; }
    bool complete() const { return (mFlags & Complete) != 0; }
    bool good() const { return (mFlags & Good) != 0; }
    void setFlag(Flag flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }

private:
    QNPInstance* mInstance;
    NPStream* mStream;
    QString mMimeType;
    int mFlags;
};

// The module's description and its embeds' maker.
class QNPlugin {
public:
    QNPlugin() = default;
    virtual ~QNPlugin();
    QNPlugin(const QNPlugin&) = delete;
    QNPlugin& operator=(const QNPlugin&) = delete;

    virtual QNPInstance* newInstance() = 0;
    virtual const char* getMIMEDescription() const = 0;
    virtual const char* getPluginNameString() const = 0;
    virtual const char* getPluginDescriptionString() const = 0;
};

class QNPInstance : public QObject {
    Q_OBJECT
public:
    // Made only while the layer asks the plug-in for an instance.
    QNPInstance();
    ~QNPInstance() override;

    virtual QNPWidget* newWindow();
    virtual bool newStream(PluginStream* stream, uint16_t* mode);
    virtual int writeReady(PluginStream* stream);
    virtual int write(PluginStream* stream, int offset, int length, void* bytes);
    virtual void destroyStream(PluginStream* stream);
    virtual void streamAsFile(PluginStream* stream, const char* fileName);
    // reason: 0 done, 1 user break, 2 network error, -1 any other.
    virtual void urlNotify(const char* url, int reason, void* notifyData);
    // Full-page printing: true only when the plug-in printed the page.
    virtual bool printFullPage();

    // The embed attribute of that name, compared without regard to case; an
    // empty text for an empty value; null when absent.
    const char* parameter(const char* name) const;
    QNPWidget* pluginWidget() const;
    // Asks the browser for the URL, for this embed.
    NPError fetchUrl(const char* url, const char* window = nullptr);

private:
    friend class PluginStream;
    struct NPScriptableInstance* mRecord;
};

class QNPWidget : public QWidget {
    Q_OBJECT
public:
    // Made only while the layer asks the instance for its widget.
    QNPWidget();
    ~QNPWidget() override;

    virtual void mouseEntered();
    virtual void mouseLeft();
    QNPInstance* pluginInstance() const;

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend struct LayerWindows;
    // Places the widget's own window inside the browser's window for the
    // embed; again whenever Qt makes the widget a new native window (as it
    // does when an OpenGL child first needs one).
    void followBrowserWindow();

    struct NPScriptableInstance* mRecord;
};

// The bytes of the document streams one embed receives. A stream's document
// is made at its last write (the one that ends at its length) or, when its
// length is unknown, when it ends normally; a stream that starts again at
// offset 0 drops what came before; one larger than 64 MiB is dropped with a
// warning on the engine console.
class DocumentStream {
public:
    // Takes a write; true when the stream is whole with it.
    bool write(PluginStream* stream, int offset, int length, const void* bytes);
    // The stream ended: true when it ended normally and still holds a
    // document nobody took.
    bool ended(PluginStream* stream) const;
    // The bytes, once; the stream counts as taken.
    QByteArray take();
    // The stream was taken another way (as a file).
    void markTaken() { mTaken = true; }

private:
    QByteArray mBytes;
    bool mTaken = false;
    bool mRefused = false;
};

// A plug-in widget that shows documents arriving as streams.
class StreamedDocumentWidget {
public:
    // A stream's bytes; a local file the browser saved a stream to.
    virtual void loadBytes(const QByteArray& bytes) = 0;
    virtual void loadFile(const QString& path) = 0;

protected:
    ~StreamedDocumentWidget() = default;
};

// An instance whose streams are documents for its widget (a
// StreamedDocumentWidget): collected as DocumentStream says, or taken as
// files.
class QNPDocumentInstance : public QNPInstance {
    Q_OBJECT
public:
    int write(PluginStream* stream, int offset, int length, void* bytes) override;
    void destroyStream(PluginStream* stream) override;
    void streamAsFile(PluginStream* stream, const char* fileName) override;

private:
    StreamedDocumentWidget* target() const;

    DocumentStream mStream;
};

// The instance of a plug-in whose embeds show a Widget (a QNPWidget that is
// a StreamedDocumentWidget).
template <class Widget>
class QNPDocumentInstanceOf : public QNPDocumentInstance {
public:
    QNPWidget* newWindow() override { return new Widget; }
};

// A plug-in object given by its texts, making instances of one class.
template <class Instance>
class QNPDocumentPlugin : public QNPlugin {
public:
    QNPDocumentPlugin(const char* mimeDescription, const char* name, const char* description)
        : mMimeDescription(mimeDescription), mName(name), mDescription(description) {}

    QNPInstance* newInstance() override { return new Instance; }
    const char* getMIMEDescription() const override { return mMimeDescription; }
    const char* getPluginNameString() const override { return mName; }
    const char* getPluginDescriptionString() const override { return mDescription; }

private:
    const char* mMimeDescription;
    const char* mName;
    const char* mDescription;
};

namespace app {

// A plug-in's registration below the machine root of the registry store:
// its key, and the values of the plug-in tables of the browsers' registry.
struct PluginRegistration {
    QString key;
    QString productName;
    QString description;
    QString mimeType;
    QString mimeDescription;
    QString suffixes;  // comma-separated, may be empty
};
void registerPlugin(const PluginRegistration& plugin);
void unregisterPlugin(const PluginRegistration& plugin);

// Defined by each plug-in module: its plug-in object, or null when it
// cannot serve (every call that needs one then fails); the name of its
// module mutex.
QNPlugin* createPluginObject();
const char* pluginMutexName();

// The module's file name (the path it was loaded from), kept at load.
const char* moduleFileName();
// The installation root of a module path: the text before the last "/bin/"
// component (compared without regard to case); empty when there is none.
QString installationRootOf(const QString& modulePath);
// The browser's version (major in the high byte); 0 before NP_Initialize.
uint16_t browserVersion();
// Browser calls through the copied table; null or an error when the browser
// gave no such function.
void* browserMemAlloc(uint32_t size);
// Live embed records, for tests.
int liveRecordCount();

}  // namespace app

#endif

// The online engine instance: one engine per embedding module, shared by all
// its embeddings. The first embedding that acquires it starts the engine from
// the installation root, the last one that releases it stops it. The
// instance object pumps the engine's task queue from Qt timers while a widget
// of the process has the keyboard focus.
//
// The document side: documents made from a URL, a text or bytes for a host
// widget, destroyed, and written back as XML or in the compressed form.
#ifndef OVX_ONLINE_TAV_APP_INSTANCE_H
#define OVX_ONLINE_TAV_APP_INSTANCE_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>

#include <QByteArray>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <functional>

class QTimer;
class Orvel3Document;

namespace app {
// The online edition (the control and the online plug-in) or the viewer
// plug-in: their engines start, stop and pump a little differently.
enum class Edition { Online, Viewer };
}  // namespace app

class Orvel3Host;
struct sDETreeRep;

class Orvel3Instance : public QObject {
    Q_OBJECT
public:
    Orvel3Instance(sDEObject* application, app::Edition edition);
    ~Orvel3Instance() override;
    Orvel3Instance(const Orvel3Instance&) = delete;
    Orvel3Instance& operator=(const Orvel3Instance&) = delete;

    int references() const { return mReferences; }
    void addReference() { ++mReferences; }
    int dropReference() { return --mReferences; }
    double lastEngineRun() const { return mLastEngineRun; }
    QTimer* refreshTimer() const { return mRefreshTimer; }
    QTimer* highlightTimer() const { return mHighlightTimer; }

public slots:
    void updateDynamicEngine();
    void hiliteFreePointsTimerCallback();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    app::Edition mEdition;
    int mReferences = 0;
    double mLastEngineRun;
    int mLoopLevel;
    // An input event came since the last engine run.
    bool mInputSinceRun = true;
    QTimer* mRefreshTimer;
    QTimer* mHighlightTimer;
};

namespace app {

// Engine side.
void setInstanceDirectory(const QString& root);
QString instanceDirectory();
// The console start-up errors go to (copied; null: they are discarded).
void setInstanceConsole(const DEConsole* console);
// The folder of the kernel and module libraries under a root: root + "/lib"
// when it holds the kernel library, else root + "/bin".
QString instanceLibraryFolder(const QString& root);
bool acquireEngineInstance();
void releaseEngineInstance();
// The running engine's instance and application object; null when none runs.
Orvel3Instance* engineInstance();
sDEObject* engineApplication();
// An opaque pixmap of the application's member bitmap of that name; null
// when no engine runs or there is no such bitmap.
QPixmap engineBitmapPixmap(const QString& name);
sDEObject* startEngine();
void stopEngine(sDEObject* application);
bool registerOnlineClasses();
// The same for either edition; the online ones above are these with Online.
sDEObject* startEngineOf(Edition edition);
void stopEngineOf(Edition edition, sDEObject* application);
bool acquireEngineOf(Edition edition);
void releaseEngineOf(Edition edition);
// Runs the work under the instance lock; false (nothing run) when an entry
// holds it already.
bool withInstanceLock(const std::function<void()>& work);

// The tree of a document URL: an absolute local path or file: URL read from
// its decoded path, an http:, https: or file: URL by the core; null for a
// relative text or another scheme.
sDETreeRep* parseDocumentUrl(const QString& text);

// The document a tree describes, made as a member of the engine's application
// object; null for a tree of anything else. Always destroys the tree.
sDEObject* parseDocumentTree(sDETreeRep* tree);

// Document side; the creations and the destruction take the instance lock.
Orvel3Document* createDocumentInstanceFromUrl(const QString& url, Orvel3Host* host);
Orvel3Document* createDocumentInstanceFromText(const QByteArray& utf8, Orvel3Host* host);
Orvel3Document* createDocumentInstanceFromBytes(const char* bytes, int length, Orvel3Host* host);
// Called with the lock held; always destroys the tree.
Orvel3Document* createDocumentInstance(sDETreeRep* tree, Orvel3Host* host);
void destroyDocumentInstance(Orvel3Document* instance);
// The document as UTF-8 XML text with its declaration.
bool serializeDocumentInstance(Orvel3Document* instance, QByteArray& out);
bool getDocumentInstanceXml(Orvel3Document* instance, QString& out);
Orvel3Document* documentInstanceOf(sDEObject* window);
// An sDEOutStream write callback appending to the QString given as user data.
void appendTextToQStringCallback(void* user, const DEWChar* text, int length);

// The compressed form "orvelmlz": the Base64 text of Qt's compression (a
// 4-byte big-endian length, then a zlib stream) of the bytes.
QString encodeCompressedDocument(const QByteArray& bytes);
// The bytes of a compressed form, all of them (a terminating NUL included);
// a null array when the text is malformed, declares no or more than 64 MiB,
// or inflates to another length than it declares.
QByteArray decodeCompressedDocument(const QString& text);
// The inflation step alone, on the decoded bytes.
QByteArray uncompressDocumentBytes(const QByteArray& compressed);

}  // namespace app

#endif

/*
 * Embeds one document in a container window and lets that container load, read, draw and register
 * it. A new URL or data text passes through mDocument and is followed by propertyChanged, so the
 * container hears of the new value. The widget holds at most one reference to the shared engine
 * from constructor to destructor, and the document must go before that reference does. Screen
 * painting and resizing are handed to mDocument, while draw() lays the page out anew at a
 * resolution chosen for the target device.
 */
#include "tav-activex-widget.h"

#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <QPainter>
#include <QMetaClassInfo>
#include <QPaintEvent>
#include <QUrl>

#include "QtUtils.h"
#include "file-dialog.h"
#include "print-job.h"
#include "tav-app-instance.h"
#include "tav-registry.h"

namespace {

const char kManipulate[] = "activex_manipulate_menu_string";
const char kImport[] = "activex_import_menu_string";

// The control's object safety: safe for untrusted callers and data, for its
// dispatch interface only.
class Orvel3OnlineActiveXExtensions : public QAxAggregated, public ax::IObjectSafety {
public:
    // Answers only for the interface this aggregate adds; the reference taken by AddRef() belongs
    // to the caller, and any other identifier clears the output pointer.
    ax::HRESULT queryInterface(const ax::Guid& iid, void** out) override {
        if (out == nullptr) return ax::E_POINTER;
        if (iid == ax::IID_IObjectSafety()) {
            *out = static_cast<ax::IObjectSafety*>(this);
            AddRef();
            return ax::S_OK;
        }
        *out = nullptr;
        return ax::E_NOINTERFACE;
    }
    // Unlike queryInterface() above, this goes to the controlling unknown, so a client that holds
    // the added interface still reaches the whole control and sees a single identity and reference
    // count.
    ax::HRESULT QueryInterface(const ax::Guid& iid, void** out) override {
        return controllingUnknown()->QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return controllingUnknown()->AddRef(); }
    uint32_t Release() override { return controllingUnknown()->Release(); }
    ax::HRESULT GetInterfaceSafetyOptions(const ax::Guid& iid, uint32_t* supported, uint32_t* enabled) override {
        if (supported == nullptr || enabled == nullptr) return ax::E_POINTER;
        // Options are reported for the control's own dispatch interface alone; for any other
        // identifier both outputs become 0 along with E_NOINTERFACE.
        const bool ours = iid == ax::servedClass().interfaceId;
        *supported = *enabled = ours ? kSafe : 0;
        return ours ? ax::S_OK : ax::E_NOINTERFACE;
    }
    ax::HRESULT SetInterfaceSafetyOptions(const ax::Guid& iid, uint32_t mask, uint32_t options) override {
        if (iid != ax::servedClass().interfaceId) return ax::E_NOINTERFACE;
        // Nothing is stored: a request passes when mask and options name only bits of kSafe, and
        // one bit beyond them gives E_FAIL.
        return (mask & ~kSafe) != 0 || (options & ~kSafe) != 0 ? ax::E_FAIL : ax::S_OK;
    }

private:
    static constexpr uint32_t kSafe = ax::INTERFACESAFE_FOR_UNTRUSTED_CALLER | ax::INTERFACESAFE_FOR_UNTRUSTED_DATA;
};

// The installation root of the library: before "/bin/" and its base name,
// else its folder.
QString installationRoot() {
    // For a module base name of demo, "/opt/suite/bin/libdemo.so" gives "/opt/suite", and so does
    // "/opt/suite/libdemo.so" by way of its folder. The last match counts, so an earlier folder of
    // the same pattern does not cut the path short.
    const QString file = QString::fromLocal8Bit(app::libraryFileName());
    const qsizetype bin = file.lastIndexOf(QStringLiteral("/bin/lib") + app::moduleBaseName(), -1, Qt::CaseInsensitive);
    if (bin >= 0) return file.left(bin);
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? file.left(slash) : file;
}

// The document type's entries below the classes root.
void registerDocumentType(const QString& classId) {
    app::createRegistryValue(app::RegistryRoot::Classes,
                             QStringLiteral("CLSID\\") + classId + QStringLiteral("\\EnableFullPage\\.ovx\\"), QString());
    app::createRegistryValue(app::RegistryRoot::Classes, QStringLiteral(".\\Content Type"),
                             QStringLiteral("application/ovonline3d"));
    app::registerMimeDatabaseEntry(QStringLiteral("."), QStringLiteral("application/ovonline3d"), classId, true);
}

void unregisterDocumentType(const QString& classId) {
    const QString clsid = QStringLiteral("CLSID\\") + classId;
    app::deleteRegistryKey(app::RegistryRoot::Classes, clsid + QStringLiteral("\\EnableFullPage\\.ovx"));
    app::deleteRegistryKey(app::RegistryRoot::Classes, clsid + QStringLiteral("\\EnableFullPage"));
    app::deleteRegistryKey(app::RegistryRoot::Classes, clsid + QStringLiteral("\\"));
    app::deleteRegistryKey(app::RegistryRoot::Classes, QStringLiteral(".\\Content Type"));
    app::deleteRegistryKey(app::RegistryRoot::Classes, QStringLiteral("."));
    app::registerMimeDatabaseEntry(QStringLiteral("."), QStringLiteral("application/ovonline3d"), classId, false);
}

// A verb's text from the application's string tables.
QString verbText(const QString& key) {
    QString text;
    deqt::appendNamedString(app::engineApplication(), key, text);
    return text;
}

// Looks the name up among the Q_CLASSINFO entries of the control, so the identifiers come from the
// class declaration; an unknown name gives a default Guid.
ax::Guid classInfoGuid(const char* name) {
    const QMetaObject& meta = Orvel3OnlineActiveX::staticMetaObject;
    const int i = meta.indexOfClassInfo(name);
    return i >= 0 ? ax::Guid::parse(meta.classInfo(i).value()) : ax::Guid{};
}

}  // namespace

Orvel3OnlineActiveX::Orvel3OnlineActiveX(QWidget* parent) : QWidget(parent), mDocument(static_cast<Orvel3Host*>(this)) {
    // The directory must be set first, because starting the engine reads it. mEngine records
    // whether a reference was obtained, which the destructor needs to know.
    app::setInstanceDirectory(installationRoot());
    mEngine = app::acquireEngineInstance();
    setFocusPolicy(Qt::StrongFocus);
}

Orvel3OnlineActiveX::~Orvel3OnlineActiveX() {
    // The document is cleared here rather than by the member's own destruction, which comes after
    // this body: releasing the last reference destroys the application the document belongs to.
    mDocument.clear();
    if (mEngine) app::releaseEngineInstance();
}

QString Orvel3OnlineActiveX::data() const {
    QString xml;
    return document() != nullptr && app::getDocumentInstanceXml(document(), xml) ? xml : QString(QLatin1String(""));
}

QAxAggregated* Orvel3OnlineActiveX::createAggregate() { return new Orvel3OnlineActiveXExtensions; }

QStringList Orvel3OnlineActiveX::verbs() { return {QLatin1String(kManipulate), QLatin1String(kImport)}; }

bool Orvel3OnlineActiveX::verb(const QString& name) {
    if (name == QLatin1String(kImport)) {
        import();
        return true;
    }
    return name == QLatin1String(kManipulate);
}

// The chosen file loads directly: it is the user's own choice.
void Orvel3OnlineActiveX::import() {
    const QString path = deqt::runFileDialog({true, mUrl, QStringLiteral("OVX Files (*.ovx)"), QString(), this}, nullptr);
    // Asking before loading keeps both the document and mUrl unchanged when the container refuses.
    if (path.isEmpty() || !requestPropertyChange("url")) return;
    const QString url = QUrl::fromLocalFile(path).toString();
    mDocument.loadUrl(url);
    mUrl = url;
    propertyChanged("url");
}

bool Orvel3OnlineActiveX::loadUrlCandidates(const QString& text) {
    // The page's address, else the container's moniker: the base of the
    // candidates and the origin they must keep.
    QString base;
    if (ax::IOleClientSite* site = clientSite()) {
        if (site->GetPageAddress(&base) != ax::S_OK || base.isEmpty()) {
            base.clear();
            if (site->GetMonikerDisplayName(&base) != ax::S_OK) base.clear();
        }
    }
    const QUrl baseUrl(base);
    // The text as given goes first, then its form resolved against the base. With a base, a
    // relative text such as "model.ovx" has no scheme, fails sameOrigin() and so is loaded only in
    // its resolved form.
    QStringList candidates{text};
    if (baseUrl.isValid() && !base.isEmpty()) candidates << baseUrl.resolved(QUrl(text)).toString(QUrl::FullyEncoded);
    for (const QString& candidate : candidates) {
        if (!base.isEmpty() && !app::sameOrigin(QUrl(candidate), baseUrl)) continue;
        if (mDocument.loadUrl(candidate)) return true;
    }
    return false;
}

void Orvel3OnlineActiveX::setUrl(const QString& string) {
    if (string.isEmpty() || !requestPropertyChange("url")) return;
    mDocument.clear();
    loadUrlCandidates(string);
    mUrl = string;
    propertyChanged("url");
}

void Orvel3OnlineActiveX::setData(const QString& data) {
    mDocument.loadText(data);
    propertyChanged("data");
}

bool Orvel3OnlineActiveX::setValue(const QString& key, const QString& value) {
    if (key != QLatin1String("url")) return mDocument.setValue(key, value);
    setUrl(value);
    return true;
}

QString Orvel3OnlineActiveX::getValue(const QString& key) { return mDocument.value(key); }

void Orvel3OnlineActiveX::paintEvent(QPaintEvent*) { mDocument.paintSplash(this); }

void Orvel3OnlineActiveX::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    mDocument.updateLayout();
}

bool Orvel3OnlineActiveX::draw(QPainter* context, const QRect& r, int dotsPerInch) {
    if (document() == nullptr || context == nullptr || dotsPerInch <= 0) return false;
    int n = 1;
    // On a 96 dpi screen, a 600 dpi request renders at 300 with 2 x 2 oversampling; a 96 dpi
    // request renders at 96 without it.
    const int R = app::controlDrawResolution(logicalDpiX(), dotsPerInch, &n);
    sDEObject* doc = document()->document();
    DEDocumentValuesInfo values{};
    DEProcessMessage(doc, DE_ID_GET_DOCUMENT_VALUES, &values);
    DEDocumentWorkspaceLayoutInfo request{};
    request.flags = values.flags;
    request.zoom = values.displayScale;
    request.page = values.page;
    request.view = values.view;
    // The factor is 1 / 2.54, from dots per inch to pixels per centimetre: 300 becomes about
    // 118.11.
    request.pixelsPerCmX = request.pixelsPerCmY = R * 0.3937007874015748;
    // Scales the device rectangle to rendering pixels: 1200 device dots at 600 dpi become 600
    // pixels at 300. The 64-bit product keeps a large rectangle from overflowing before the
    // division.
    request.width = static_cast<int>(static_cast<qint64>(r.width()) * R / dotsPerInch);
    request.height = static_cast<int>(static_cast<qint64>(r.height()) * R / dotsPerInch);
    request.margin = 0;
    if (request.width <= 0 || request.height <= 0) return false;
    // Logical coordinates now span the rendering size, so tiles can be placed in their own pixels.
    // This must precede combinedTransform(), which is captured below and has to include the
    // mapping.
    context->setWindow(0, 0, request.width, request.height);
    deqt::PrintJobRequest job;
    job.layout = &request;
    job.oversampling = n;
    job.width = request.width;
    job.height = request.height;
    deqt::PrintJob print(doc, job, this);
    // The page is white under the tiles: a scaled device can leave its last
    // row or column between the tiles' pixels.
    context->fillRect(0, 0, request.width, request.height, Qt::white);
    const int state = print.valid() ? print.run(nullptr,
                                                [context, toDevice = context->combinedTransform()](
                                                    const DEPrintNextTileInfo& tile) {
                                                    deqt::drawTile(context, toDevice, tile);
                                                })
                                    : -1;
    return state == 1;
}

namespace app {

bool sameOrigin(const QUrl& candidate, const QUrl& base) {
    if (!candidate.isValid() || candidate.scheme().isEmpty()) return false;
    if (candidate.scheme() == QLatin1String("file") || base.scheme() == QLatin1String("file"))
        return candidate.scheme() == base.scheme();
    // A missing port stands for the scheme's default, so an https address without one equals the
    // same host with port 443.
    return candidate.scheme() == base.scheme() && candidate.host() == base.host() &&
           candidate.port(candidate.scheme() == QLatin1String("https") ? 443 : 80) ==
               base.port(base.scheme() == QLatin1String("https") ? 443 : 80);
}

}  // namespace app

const ax::ServedClass& ax::servedClass() {
    // Built on the first call and kept from then on. The factory and the callbacks let the server
    // create, register and label the control without knowing its class.
    static const ServedClass served{classInfoGuid("ClassID"),
                                    classInfoGuid("InterfaceID"),
                                    classInfoGuid("EventsID"),
                                    ax::Guid::parse("{5B3D2F1C-7A94-4E61-9C2B-0E8A6F3D1A04}"),
                                    ax::Guid::parse("{5B3D2F1C-7A94-4E61-9C2B-0E8A6F3D1A05}"),
                                    &Orvel3OnlineActiveX::staticMetaObject,
                                    [] { return static_cast<QWidget*>(new Orvel3OnlineActiveX); },
                                    registerDocumentType,
                                    unregisterDocumentType,
                                    verbText};
    return served;
}

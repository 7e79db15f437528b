// Our small component layer for the control: reference-counted interfaces
// found by 128-bit identifiers, the result codes of the component model,
// dispatch by numeric ids, a class factory, the object that serves one
// control widget to a container (its dispatch, verbs, drawing and data),
// the verb enumerator, and the registry writer. A container (a test here)
// makes a control by its class id through the library's exports and plays
// the client site.
#ifndef OVX_AX_SERVER_H
#define OVX_AX_SERVER_H

#include <QImage>
#include <QObject>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>

class QPainter;
class QWidget;

namespace ax {

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT OLE_E_BLANK = static_cast<HRESULT>(0x80040007u);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);

// A 128-bit identifier, written "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
// Containers and servers each compile it: nothing of it crosses a library.
struct Guid {
    std::array<uint8_t, 16> bytes{};
    bool operator==(const Guid& other) const { return bytes == other.bytes; }
    bool operator!=(const Guid& other) const { return bytes != other.bytes; }
    bool isNull() const { return *this == Guid{}; }
    // Null for a malformed text.
    static Guid parse(const char* text) {
        Guid g;
        int digits = 0;
        for (const char* c = text; c != nullptr && *c != 0; ++c) {
            const int v = *c >= '0' && *c <= '9' ? *c - '0'
                          : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10
                          : *c >= 'A' && *c <= 'F' ? *c - 'A' + 10
                                                   : -1;
            if (v < 0) {
                if (*c != '{' && *c != '}' && *c != '-') return Guid{};
                continue;
            }
            if (digits == 32) return Guid{};
            g.bytes[static_cast<size_t>(digits / 2)] =
                static_cast<uint8_t>(g.bytes[static_cast<size_t>(digits / 2)] << 4 | v);
            ++digits;
        }
        return digits == 32 ? g : Guid{};
    }
    QString text() const {
        QString hex;
        for (uint8_t b : bytes) hex += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        return QLatin1Char('{') + hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') +
               hex.mid(12, 4) + QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20) +
               QLatin1Char('}');
    }
};

// Interface identifiers of the layer.
#define OVX_AX_IID(name, text)                    \
    inline const Guid& name() {                   \
        static const Guid id = Guid::parse(text); \
        return id;                                \
    }
OVX_AX_IID(IID_IUnknown, "{00000000-0000-0000-C000-000000000046}")
OVX_AX_IID(IID_IClassFactory, "{00000001-0000-0000-C000-000000000046}")
OVX_AX_IID(IID_IDispatch, "{00020400-0000-0000-C000-000000000046}")
OVX_AX_IID(IID_IOleObject, "{00000112-0000-0000-C000-000000000046}")
OVX_AX_IID(IID_IViewObject, "{0000010D-0000-0000-C000-000000000046}")
OVX_AX_IID(IID_IDataObject, "{0000010E-0000-0000-C000-000000000046}")
OVX_AX_IID(IID_IObjectSafety, "{CB5BDC81-93C1-11CF-8F20-00805F2CD064}")
OVX_AX_IID(IID_IEnumOLEVERB, "{00000104-0000-0000-C000-000000000046}")
#undef OVX_AX_IID

class IUnknown {
public:
    virtual HRESULT QueryInterface(const Guid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Dispatch by numeric ids; arguments and results as variants.
enum : uint16_t { DISPATCH_METHOD = 1, DISPATCH_PROPERTYGET = 2, DISPATCH_PROPERTYPUT = 4 };

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetIDsOfNames(const QString& name, int* id) = 0;
    virtual HRESULT Invoke(int id, uint16_t flags, const QVariantList& arguments, QVariant* result) = 0;

protected:
    ~IDispatch() = default;
};

// One verb of the container's menu.
enum : uint32_t { OLEVERBATTRIB_ONCONTAINERMENU = 2 };
struct OleVerb {
    int verb = 0;
    QString name;
    uint32_t flags = 0;
    uint32_t attributes = 0;
};

class IEnumOLEVERB : public IUnknown {
public:
    virtual HRESULT Next(uint32_t count, OleVerb* out, uint32_t* fetched) = 0;
    virtual HRESULT Skip(uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumOLEVERB** out) = 0;

protected:
    ~IEnumOLEVERB() = default;
};

// The container's side for one control: it allows or refuses property
// changes (S_OK allows), hears of changes and of new data, and gives the
// page's address and its own moniker's display name when it has them.
class IOleClientSite : public IUnknown {
public:
    virtual HRESULT RequestEdit(int dispatchId) = 0;
    virtual HRESULT OnChanged(int dispatchId) = 0;
    virtual HRESULT OnDataChange() = 0;
    virtual HRESULT GetPageAddress(QString* address) = 0;
    virtual HRESULT GetMonikerDisplayName(QString* name) = 0;

protected:
    ~IOleClientSite() = default;
};

// Standard verbs.
enum : int { OLEIVERB_PRIMARY = 0, OLEIVERB_SHOW = -1, OLEIVERB_HIDE = -3, OLEIVERB_UIACTIVATE = -4,
             OLEIVERB_INPLACEACTIVATE = -5 };

class IOleObject : public IUnknown {
public:
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT EnumVerbs(IEnumOLEVERB** out) = 0;
    virtual HRESULT DoVerb(int verb) = 0;
    // The object's extent in hundredths of a millimetre.
    virtual HRESULT GetExtent(QSize* extent) = 0;
    virtual HRESULT SetExtent(const QSize& extent) = 0;

protected:
    ~IOleObject() = default;
};

// Aspects.
enum : uint32_t { DVASPECT_CONTENT = 1, DVASPECT_THUMBNAIL = 2, DVASPECT_ICON = 4, DVASPECT_OPAQUE = 16,
                  DVASPECT_TRANSPARENT = 32 };

class IViewObject : public IUnknown {
public:
    // Draws into the context over the bounds (logical units of the context).
    virtual HRESULT Draw(uint32_t aspect, QPainter* context, const QRect* bounds) = 0;

protected:
    ~IViewObject() = default;
};

// Data formats: the one medium served is a metafile picture, here an image
// with its mapping and extent.
enum : uint32_t { TYMED_HGLOBAL = 1, TYMED_FILE = 2, TYMED_ISTREAM = 4, TYMED_MFPICT = 32 };
enum : int { MM_ANISOTROPIC = 8 };
struct FormatEtc {
    uint32_t aspect = DVASPECT_CONTENT;
    uint32_t tymed = TYMED_MFPICT;
};
struct MetafilePicture {
    int mappingMode = 0;
    int xExtent = 0;  // hundredths of a millimetre
    int yExtent = 0;
    QImage picture;
};
struct StgMedium {
    uint32_t tymed = 0;
    MetafilePicture* picture = nullptr;  // the receiver deletes it
};

class IDataObject : public IUnknown {
public:
    virtual HRESULT GetData(const FormatEtc* format, StgMedium* medium) = 0;

protected:
    ~IDataObject() = default;
};

enum : uint32_t { INTERFACESAFE_FOR_UNTRUSTED_CALLER = 1, INTERFACESAFE_FOR_UNTRUSTED_DATA = 2 };

class IObjectSafety : public IUnknown {
public:
    virtual HRESULT GetInterfaceSafetyOptions(const Guid& iid, uint32_t* supported, uint32_t* enabled) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(const Guid& iid, uint32_t mask, uint32_t options) = 0;

protected:
    ~IObjectSafety() = default;
};

}  // namespace ax

class QAxServerBase;

// What a control widget adds to its object: verbs for the container's menu
// and drawing into a context. A widget answers the meta-object cast
// "QAxExtension" with it.
class QAxExtension {
public:
    virtual bool verb(const QString& name) = 0;
    virtual QStringList verbs() = 0;
    // Draws the widget's content for the rectangle, whose units make the
    // given number one inch; false when it cannot draw so.
    virtual bool draw(QPainter* context, const QRect& rectangle, int dotsPerInch) = 0;

protected:
    ~QAxExtension() = default;
};
#define QAxExtension_iid "QAxExtension"
Q_DECLARE_INTERFACE(QAxExtension, QAxExtension_iid)

// An aggregate of extra interfaces a control adds to its object.
class QAxAggregated {
public:
    virtual ~QAxAggregated() = default;
    virtual ax::HRESULT queryInterface(const ax::Guid& iid, void** out) = 0;
    ax::IUnknown* controllingUnknown() const { return mOuter; }

private:
    friend class QAxServerBase;
    ax::IUnknown* mOuter = nullptr;
};

// The control widget's link to its object: property-change negotiation with
// the container and the container's site.
class QAxBindable {
public:
    QAxBindable() = default;
    virtual ~QAxBindable() = default;
    QAxBindable(const QAxBindable&) = delete;
    QAxBindable& operator=(const QAxBindable&) = delete;

    // Made once for the object; null: none.
    virtual QAxAggregated* createAggregate() { return nullptr; }

protected:
    // True unless the container refuses the change of that property.
    bool requestPropertyChange(const char* property);
    void propertyChanged(const char* property);
    // The container's site; null before it gives one.
    ax::IOleClientSite* clientSite() const;

private:
    friend class QAxServerBase;
    QAxServerBase* mServer = nullptr;
};
#define QAxBindable_iid "QAxBindable"
Q_DECLARE_INTERFACE(QAxBindable, QAxBindable_iid)

namespace ax {

// The class a library serves: its identifiers, ProgID parts and how to make
// its widget; registerClass and unregisterClass add the class's own
// registry entries after the framework's.
struct ServedClass {
    Guid classId;
    Guid interfaceId;
    Guid eventsId;
    Guid typeLibrary;
    Guid application;
    const QMetaObject* metaObject;
    QWidget* (*create)();
    void (*registerClass)(const QString& classKey);
    void (*unregisterClass)(const QString& classKey);
    // The text of a verb no installed translator answers; null: the verb's name.
    QString (*verbText)(const QString& key);
};
// Defined by the library: its one class.
const ServedClass& servedClass();

}  // namespace ax

namespace app {

// The library's file name, kept at load, and its base name (without folder,
// extension and the "lib" prefix): the module of the ProgIDs.
const char* libraryFileName();
QString moduleBaseName();

// Writes or removes the framework's entries of the served class, then its own.
ax::HRESULT updateActiveXRegistry(bool reg);

}  // namespace app

extern "C" {
ax::HRESULT DllGetClassObject(const ax::Guid& classId, const ax::Guid& iid, void** out);
ax::HRESULT DllRegisterServer();
ax::HRESULT DllUnregisterServer();
}

#endif

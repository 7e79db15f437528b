// The component layer: identifiers, the object serving a control widget, the
// verb enumerator, the class factory, the library's exports and its registry
// entries.
#include "ax-server.h"

#include <QApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "tav-module-mutex.h"
#include "tav-registry.h"

// Lets a container load one Qt widget class from this library and drive it through
// reference-counted interfaces. DllGetClassObject hands out a static factory, whose CreateInstance
// makes the widget and wraps it in a QAxServerBase that owns it. From then on the container's
// calls are translated: dispatch ids into the widget's properties and slots, verbs and drawing
// into its QAxExtension, extents into pixels. In the other direction the widget reaches the
// container's site through QAxBindable, which the object links on construction and unlinks on
// destruction. Registration writes the same served class into the registry, using the library file
// name recorded at load.
#define AX_EXPORT extern "C" __attribute__((visibility("default")))

using namespace ax;

namespace {

// The enumerator over a copy of a verb list.
class AxEnumVerb final : public IEnumOLEVERB {
public:
    explicit AxEnumVerb(const QStringList& verbs) : mVerbs(verbs) {}
    HRESULT QueryInterface(const Guid& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown() || iid == IID_IEnumOLEVERB()) {
            *out = static_cast<IEnumOLEVERB*>(this);
            // The caller receives its own reference and must release it separately from the one it
            // made the call through.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++mReferences; }
    uint32_t Release() override {
        // The count is kept in a local because no member may be read once the object has deleted
        // itself.
        const uint32_t left = --mReferences;
        if (left == 0) delete this;
        return left;
    }
    // Fills up to count entries from the current position and moves past them. With three verbs,
    // Next(2) gives two and S_OK; a second Next(2) gives one and S_FALSE. The array may be null
    // only when count is 0.
    HRESULT Next(uint32_t count, OleVerb* out, uint32_t* fetched) override {
        if (out == nullptr && count > 0) return E_POINTER;
        uint32_t given = 0;
        for (; given < count && mNext < mVerbs.size(); ++given, ++mNext) {
            // The verb's number is its position in the list, which is how DoVerb looks up an
            // extension's verb in the object's own copy.
            out[given].verb = static_cast<int>(mNext);
            out[given].name = verbText(mVerbs[mNext]);
            out[given].flags = 0;
            out[given].attributes = OLEVERBATTRIB_ONCONTAINERMENU;
        }
        if (fetched != nullptr) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    // Moves past count verbs, or to the end if fewer are left. At position 1 of three verbs,
    // Skip(5) stops at 3 and answers S_FALSE.
    HRESULT Skip(uint32_t count) override {
        const qsizetype left = mVerbs.size() - mNext;
        const bool all = count <= static_cast<uint32_t>(left);
        mNext += all ? count : left;
        return all ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        mNext = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumOLEVERB** out) override {
        if (out == nullptr) return E_POINTER;
        *out = new AxEnumVerb(mVerbs);
        return S_OK;
    }

private:
    // A verb's text: its translation, or the served class's text for it
    // when no translator answers.
    static QString verbText(const QString& key) {
        const QByteArray k = key.toUtf8();
        const QString translated = QObject::tr(k.constData());
        // An unchanged text is taken to mean that no translator answered, so the served class is
        // asked next, if it offers verb texts at all.
        if (translated != key || servedClass().verbText == nullptr) return translated;
        const QString text = servedClass().verbText(key);
        // An empty answer falls back to the key, so a verb the class has no text for still shows
        // its name.
        return text.isEmpty() ? key : text;
    }

    // Private, so that the enumerator can be neither put on the stack nor deleted from outside: it
    // ends through Release.
    ~AxEnumVerb() = default;
    // Starts at 1: whoever creates the enumerator already holds a reference, so it is handed out
    // without a further AddRef.
    std::atomic<uint32_t> mReferences{1};
    QStringList mVerbs;
    qsizetype mNext = 0;
};

// The class factory of the served class.
class AxClassFactory : public IClassFactory {
public:
    // No reference is counted here, since the factory is a static object that Release never
    // deletes.
    HRESULT QueryInterface(const Guid& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown() || iid == IID_IClassFactory()) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // One factory for the library's life.
    uint32_t AddRef() override { return 2; }
    // A constant above zero: callers may pair AddRef and Release as usual, but the count never
    // ends the object.
    uint32_t Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) override;
    HRESULT LockServer(bool) override { return S_OK; }
};

struct Library {
    std::string fileName;
};

// A local static is constructed on first use. libraryAttached runs while the library is loading,
// when a namespace-scope string might not be constructed yet.
Library& library() {
    static Library l;
    return l;
}

__attribute__((constructor)) void libraryAttached() {
    // The function's own address lies inside this library, so it leads to the library's file and
    // not to that of the program that loaded it.
    library().fileName = app::moduleFileOf(reinterpret_cast<const void*>(&libraryAttached));
    app::holdModuleMutex("Orvel3D.axcontrol.tav", app::kModuleAttach);
}

// Gives back at unload what libraryAttached took; both must use the same name.
__attribute__((destructor)) void libraryDetached() { app::holdModuleMutex("Orvel3D.axcontrol.tav", app::kModuleDetach); }

}  // namespace

// The object serving one control widget to its container.
class QAxServerBase final : public IDispatch, public IOleObject, public IViewObject, public IDataObject {
public:
    // Takes ownership of the widget, which must not be null, and builds the dispatch table from
    // its meta-object.
    explicit QAxServerBase(QWidget* widget);

    HRESULT QueryInterface(const Guid& iid, void** out) override;
    uint32_t AddRef() override { return ++mReferences; }
    // One counter serves all four interfaces, so a reference taken through one may be released
    // through another. The last release deletes the object and the widget with it.
    uint32_t Release() override {
        const uint32_t left = --mReferences;
        if (left == 0) delete this;
        return left;
    }

    HRESULT GetIDsOfNames(const QString& name, int* id) override;
    HRESULT Invoke(int id, uint16_t flags, const QVariantList& arguments, QVariant* result) override;
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT EnumVerbs(IEnumOLEVERB** out) override;
    HRESULT DoVerb(int verb) override;
    HRESULT GetExtent(QSize* extent) override;
    HRESULT SetExtent(const QSize& extent) override;
    HRESULT Draw(uint32_t aspect, QPainter* context, const QRect* bounds) override;
    HRESULT GetData(const FormatEtc* format, StgMedium* medium) override;

    // For the widget's bindable part.
    int dispatchIdOf(const char* property) const;
    IOleClientSite* site() const { return mSite; }

private:
    // One row of the dispatch table: a property or a public slot of the widget.
    struct Member {
        QByteArray name;
        bool property;
        int index;  // of the property or method in the meta-object
    };
    ~QAxServerBase();
    // Null when the widget does not implement the extension, so each caller must have a path
    // without it.
    QAxExtension* extension() const { return qobject_cast<QAxExtension*>(mWidget); }
    QSize extentFromSize(QSize pixels) const;

    std::atomic<uint32_t> mReferences{1};
    // Owned: deleted in the destructor.
    QWidget* mWidget;
    // Owned too, although the bindable widget creates it; null when the widget offers none.
    QAxAggregated* mAggregate = nullptr;
    // Holds a counted reference while set; null until the container gives a site.
    IOleClientSite* mSite = nullptr;
    // The list as of the last EnumVerbs call. DoVerb resolves numbers against it, so they keep
    // their meaning even if the extension would now list other verbs.
    QStringList mVerbs;
    std::vector<Member> mMembers;  // dispatch id i + 1
};

QAxServerBase::QAxServerBase(QWidget* widget) : mWidget(widget) {
    const QMetaObject* meta = widget->metaObject();
    // Starting at the offset leaves out inherited members, so the properties and slots of QWidget
    // itself are not exposed. Properties come first: with two properties and one slot, the ids are
    // 1 and 2 for the properties and 3 for the slot.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        mMembers.push_back({meta->property(i).name(), true, i});
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        // Signals, invokable methods and non-public slots get no id. Overloads each get a row of
        // their own under the same name.
        if (m.access() == QMetaMethod::Public && m.methodType() == QMetaMethod::Slot) mMembers.push_back({m.name(), false, i});
    }
    if (auto* bindable = qobject_cast<QAxBindable*>(widget)) {
        // The link is set before createAggregate runs, so the widget can already reach its object
        // there.
        bindable->mServer = this;
        mAggregate = bindable->createAggregate();
        // Lets the aggregate reach the whole object. This is the same IDispatch pointer that
        // QueryInterface returns for IUnknown, which keeps the object's identity the same through
        // either route.
        if (mAggregate != nullptr) mAggregate->mOuter = static_cast<IDispatch*>(this);
    }
}

QAxServerBase::~QAxServerBase() {
    if (mSite != nullptr) mSite->Release();
    // The link is cut before the widget is deleted, so a property change during its destruction
    // finds no site instead of calling into a half-destroyed object.
    if (auto* bindable = qobject_cast<QAxBindable*>(mWidget)) bindable->mServer = nullptr;
    delete mAggregate;
    delete mWidget;
}

// Converts pixels to hundredths of a millimetre, 2540 to the inch, rounding down. At 96 dpi, 200
// pixels become 200 * 2540 / 96 = 5291. The resolution is raised to at least 1 to avoid dividing
// by zero.
QSize QAxServerBase::extentFromSize(QSize pixels) const {
    const int dpiX = std::max(1, mWidget->logicalDpiX()), dpiY = std::max(1, mWidget->logicalDpiY());
    return QSize(pixels.width() * 2540 / dpiX, pixels.height() * 2540 / dpiY);
}

HRESULT QAxServerBase::QueryInterface(const Guid& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    // The cast to a named base matters: each interface has its own address within the object, and
    // a void pointer keeps no type to correct it later. IUnknown is answered through IDispatch
    // because the object contains several IUnknown bases.
    if (iid == IID_IUnknown() || iid == IID_IDispatch() || iid == servedClass().interfaceId) *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IOleObject()) *out = static_cast<IOleObject*>(this);
    else if (iid == IID_IViewObject()) *out = static_cast<IViewObject*>(this);
    else if (iid == IID_IDataObject()) *out = static_cast<IDataObject*>(this);
    else if (mAggregate != nullptr) return mAggregate->queryInterface(iid, out);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Reached only for the object's own interfaces. A request passed to the aggregate has returned
    // already, so the aggregate must count the reference for what it hands out.
    AddRef();
    return S_OK;
}

int QAxServerBase::dispatchIdOf(const char* property) const {
    for (size_t i = 0; i < mMembers.size(); ++i)
        if (mMembers[i].property && mMembers[i].name == property) return static_cast<int>(i) + 1;
    return 0;
}

// Finds a member by name without regard to case, properties and slots alike. The first match wins,
// so an overloaded slot resolves to the overload declared first.
HRESULT QAxServerBase::GetIDsOfNames(const QString& name, int* id) {
    if (id == nullptr) return E_POINTER;
    for (size_t i = 0; i < mMembers.size(); ++i)
        if (QString::fromLatin1(mMembers[i].name).compare(name, Qt::CaseInsensitive) == 0) {
            *id = static_cast<int>(i) + 1;
            return S_OK;
        }
    *id = -1;
    return DISP_E_UNKNOWNNAME;
}

// Reads or writes a property, or calls a slot, depending on the kind of the member and the flags.
// A get is tested before a put, so if both flags are set the property is read.
HRESULT QAxServerBase::Invoke(int id, uint16_t flags, const QVariantList& arguments, QVariant* result) {
    // Ids start at 1 and the table at 0. This also turns away the 0 and -1 that the two name
    // lookups give for an unknown name.
    if (id < 1 || id > static_cast<int>(mMembers.size())) return DISP_E_MEMBERNOTFOUND;
    const Member& member = mMembers[static_cast<size_t>(id - 1)];
    const QMetaObject* meta = mWidget->metaObject();
    if (member.property) {
        const QMetaProperty property = meta->property(member.index);
        if (flags & DISPATCH_PROPERTYGET) {
            if (!arguments.isEmpty()) return DISP_E_BADPARAMCOUNT;
            if (result != nullptr) *result = property.read(mWidget);
            return S_OK;
        }
        if (flags & DISPATCH_PROPERTYPUT) {
            if (!property.isWritable()) return DISP_E_MEMBERNOTFOUND;
            if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
            QVariant value = arguments[0];
            // The value is converted in a local copy to the property's own type, so a container
            // may pass, say, the text "12" for an integer property.
            if (!value.convert(property.metaType())) return DISP_E_TYPEMISMATCH;
            return property.write(mWidget, value) ? S_OK : DISP_E_TYPEMISMATCH;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    const QMetaMethod method = meta->method(member.index);
    // The count must match exactly. Four is the limit because the arrays below and the invoke call
    // have four places.
    if (method.parameterCount() != arguments.size() || arguments.size() > 4) return DISP_E_BADPARAMCOUNT;
    // These hold the converted arguments. The generic arguments merely point into them, so they
    // must live until invoke returns.
    QVariant values[4];
    QGenericArgument generic[4];
    for (int i = 0; i < arguments.size(); ++i) {
        values[i] = arguments[i];
        if (!values[i].convert(method.parameterMetaType(i))) return DISP_E_TYPEMISMATCH;
        generic[i] = QGenericArgument(values[i].typeName(), values[i].constData());
    }
    QVariant answer;
    QGenericReturnArgument back;
    if (method.returnType() != QMetaType::Void) {
        // Creates a default value of the return type, giving invoke real storage to write into.
        // For a void slot the answer stays an invalid variant.
        answer = QVariant(method.returnMetaType());
        back = QGenericReturnArgument(method.typeName(), answer.data());
    }
    // A direct connection runs the slot in the calling thread before invoke returns, which the
    // pointers to local values and to the answer depend on. Unused places stay empty and are
    // ignored.
    if (!method.invoke(mWidget, Qt::DirectConnection, back, generic[0], generic[1], generic[2], generic[3]))
        return E_FAIL;
    if (result != nullptr) *result = answer;
    return S_OK;
}

HRESULT QAxServerBase::SetClientSite(IOleClientSite* site) {
    // The new site is referenced before the old one is released: if both are the same object, the
    // opposite order could destroy it in between. A null site simply detaches.
    if (site != nullptr) site->AddRef();
    if (mSite != nullptr) mSite->Release();
    mSite = site;
    return S_OK;
}

HRESULT QAxServerBase::EnumVerbs(IEnumOLEVERB** out) {
    if (out == nullptr) return E_POINTER;
    QAxExtension* ext = extension();
    if (ext == nullptr) {
        *out = nullptr;
        return E_NOTIMPL;  // no verbs in the registry either
    }
    // Kept for DoVerb and copied into the enumerator, which can therefore outlive this object.
    mVerbs = ext->verbs();
    *out = new AxEnumVerb(mVerbs);
    return S_OK;
}

// Handles the standard verbs by showing or hiding the widget, and passes other numbers to the
// extension by their position in the enumerated list.
HRESULT QAxServerBase::DoVerb(int verb) {
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_UIACTIVATE:
        case OLEIVERB_INPLACEACTIVATE:
            mWidget->show();
            return S_OK;
        case OLEIVERB_HIDE:
            mWidget->hide();
            return S_OK;
        default:
            break;
    }
    QAxExtension* ext = extension();
    // The list is empty until EnumVerbs has been called, so an extension's verb cannot be run by
    // number before that. Negative numbers not handled above end here as well.
    if (ext == nullptr || verb < 0 || verb >= mVerbs.size()) return E_NOTIMPL;
    if (!ext->verb(mVerbs[verb])) return E_NOTIMPL;
    // The verb may have changed the picture: the geometry follows the size
    // hint and the container hears of new data.
    mWidget->resize(mWidget->sizeHint());
    if (mSite != nullptr) mSite->OnDataChange();
    return S_OK;
}

HRESULT QAxServerBase::GetExtent(QSize* extent) {
    if (extent == nullptr) return E_POINTER;
    *extent = extentFromSize(mWidget->size());
    return S_OK;
}

// Resizes the widget from hundredths of a millimetre. At 96 dpi an extent of 2540 by 1270 gives 96
// by 48 pixels. Empty or negative extents are refused.
HRESULT QAxServerBase::SetExtent(const QSize& extent) {
    if (extent.width() <= 0 || extent.height() <= 0) return E_INVALIDARG;
    mWidget->resize(extent.width() * mWidget->logicalDpiX() / 2540, extent.height() * mWidget->logicalDpiY() / 2540);
    return S_OK;
}

// Lets the extension draw first, in the context's units, and falls back to a picture of the widget
// if there is no extension or it declines.
HRESULT QAxServerBase::Draw(uint32_t aspect, QPainter* context, const QRect* bounds) {
    if (bounds == nullptr) return E_INVALIDARG;
    if (mWidget == nullptr) return OLE_E_BLANK;
    // Thumbnail and icon aspects are refused; the three accepted ones are drawn alike.
    if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_OPAQUE && aspect != DVASPECT_TRANSPARENT) return DV_E_DVASPECT;
    if (context == nullptr || !context->isActive()) return E_INVALIDARG;
    QAxExtension* ext = extension();
    const QRect r(bounds->topLeft(), QPoint(bounds->right(), bounds->bottom()));
    // The extension sets the context's window as it draws; it stays so, as
    // in any context the container hands out.
    if (ext != nullptr && ext->draw(context, r, mWidget->logicalDpiX())) return S_OK;
    // The widget's own picture, stretched over the bounds.
    QApplication::sendPostedEvents();
    // Pending events were delivered just before, so that outstanding layout changes show in the
    // picture. The grab is null for a widget with no area, in which case a text is drawn instead.
    const QPixmap grabbed = mWidget->grab();
    if (!grabbed.isNull()) context->drawPixmap(*bounds, grabbed);
    else context->drawText(bounds->topLeft(), QStringLiteral("I don't know how to draw myself!"));
    return S_OK;
}

// Renders the widget into a new image and hands it over with its physical extent. The medium is
// cleared first, so on a later failure it holds no picture to delete.
HRESULT QAxServerBase::GetData(const FormatEtc* format, StgMedium* medium) {
    if (medium == nullptr) return E_POINTER;
    if (mWidget == nullptr) return E_UNEXPECTED;
    *medium = StgMedium{};
    if (format == nullptr || !(format->tymed & TYMED_MFPICT)) return DV_E_FORMATETC;
    // The picture in pixels of the widget's resolution; drawing in units of
    // 2540 to the inch maps onto it (an anisotropic mapping).
    const QSize mExtent = extentFromSize(mWidget->size());
    // Adding 1270, half of 2540, rounds to the nearest pixel and makes up for the rounding down in
    // extentFromSize. 200 pixels at 96 dpi gave 5291, and (96 * 5291 + 1270) / 2540 is 200 again.
    const int width = (mWidget->logicalDpiX() * mExtent.width() + 1270) / 2540;
    const int height = (mWidget->logicalDpiY() * mExtent.height() + 1270) / 2540;
    if (width <= 0 || height <= 0) return STG_E_MEDIUMFULL;
    auto* picture = new MetafilePicture{MM_ANISOTROPIC, mExtent.width(), mExtent.height(),
                                        QImage(width, height, QImage::Format_ARGB32_Premultiplied)};
    if (picture->picture.isNull()) {
        delete picture;
        return STG_E_MEDIUMFULL;
    }
    // A new QImage has undefined contents, so it is cleared before anything is painted over it.
    picture->picture.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the image is handed out; an image should not
        // be passed on or deleted while a painter is still active on it.
        QPainter painter(&picture->picture);
        painter.setViewport(0, 0, width, height);
        bool drawn = false;
        if (QAxExtension* ext = extension()) {
            // The extension draws in hundredths of a millimetre and the painter scales them to the
            // image: a window 5291 wide covers a viewport of 200 pixels. Hence 2540 is passed as
            // the units per inch.
            painter.setWindow(0, 0, mExtent.width(), mExtent.height());
            drawn = ext->draw(&painter, QRect(0, 0, mExtent.width(), mExtent.height()), 2540);
        }
        if (!drawn) {
            // The window goes back to one unit per pixel, because Draw is given its bounds in
            // pixels here. Draw offers the extension another try at the widget's resolution before
            // it grabs the widget.
            painter.setWindow(0, 0, width, height);
            const QRect bounds(0, 0, width, height);
            Draw(format->aspect, &painter, &bounds);
        }
    }
    medium->tymed = TYMED_MFPICT;
    // Ownership passes to the receiver, which deletes the picture.
    medium->picture = picture;
    return S_OK;
}

HRESULT AxClassFactory::CreateInstance(IUnknown* outer, const Guid& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // The object cannot be made part of another one; its own extra interfaces come from the
    // widget's aggregate instead.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    // Qt widgets need a QApplication, and this library creates none: the host must have one before
    // asking for a control.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return E_UNEXPECTED;
    QWidget* widget = servedClass().create();
    if (widget == nullptr) return E_FAIL;
    auto* object = new QAxServerBase(widget);
    const HRESULT answer = object->QueryInterface(iid, out);
    // Drops the reference the object was created with. If QueryInterface succeeded, the caller's
    // reference keeps it alive; if not, this deletes the object and its widget.
    object->Release();
    return answer;
}

bool QAxBindable::requestPropertyChange(const char* property) {
    IOleClientSite* site = clientSite();
    // Without a site nobody can object, so the change is allowed. With one, any answer other than
    // S_OK refuses it. A site implies a server, so mServer needs no check of its own.
    return site == nullptr || site->RequestEdit(mServer->dispatchIdOf(property)) == S_OK;
}

// To be called after the value has changed, as the container may read the property back at once.
// Without a site it does nothing.
void QAxBindable::propertyChanged(const char* property) {
    if (IOleClientSite* site = clientSite()) site->OnChanged(mServer->dispatchIdOf(property));
}

ax::IOleClientSite* QAxBindable::clientSite() const { return mServer != nullptr ? mServer->site() : nullptr; }

namespace app {

const char* libraryFileName() { return library().fileName.c_str(); }

// Turns a path such as "/opt/libdemo.so" into "demo". Only the last extension is cut, so
// "libdemo.so.1" gives "demo.so".
QString moduleBaseName() {
    QString name = QString::fromLocal8Bit(libraryFileName());
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is not taken for an extension, since cutting there would leave an empty
    // name.
    if (dot > 0) name.truncate(dot);
    if (name.startsWith(QLatin1String("lib"))) name.remove(0, 3);
    return name;
}

// Builds one table of keys and values from the served class and its class info, then writes it or
// removes it. Both directions share the table, so a key added there is also cleaned up.
ax::HRESULT updateActiveXRegistry(bool reg) {
    const ServedClass& served = servedClass();
    const QMetaObject* meta = served.metaObject;
    // Reads a class info entry of the widget class; an absent entry gives an empty string, which
    // the code below replaces by a default or takes as "no".
    const auto info = [meta](const char* name) {
        const int i = meta->indexOfClassInfo(name);
        return i >= 0 ? QString::fromLatin1(meta->classInfo(i).value()) : QString();
    };
    const QString className = QString::fromLatin1(meta->className());
    QString display = info("ActiveClassName");
    if (display.isEmpty()) display = className + QStringLiteral(" Class");
    // For a module "demo" and a class "View" this is "demo.View", and the versioned form is
    // "demo.View.1". Renaming the library file therefore changes the identifiers that are
    // registered and looked for on removal.
    const QString prog = moduleBaseName() + QLatin1Char('.') + className;
    const QString versioned = prog + QStringLiteral(".1");
    const QString classId = served.classId.text();
    const QString clsid = QStringLiteral("CLSID\\") + classId + QLatin1Char('\\');
    const QString interfaceKey = QStringLiteral("Interface\\") + served.interfaceId.text() + QLatin1Char('\\');
    const QString eventsKey = QStringLiteral("Interface\\") + served.eventsId.text() + QLatin1Char('\\');
    const QString typeLibrary = served.typeLibrary.text();
    const QString libraryKey = QStringLiteral("TypeLib\\") + typeLibrary + QLatin1Char('\\');
    const QString version = info("Version").isEmpty() ? QStringLiteral("1.0") : info("Version");
    // Paths in the order they are made; removed the other way round.
    const QList<QPair<QString, QString>> entries{
        {versioned + QLatin1Char('\\'), display},
        {versioned + QStringLiteral("\\CLSID\\"), classId},
        {prog + QLatin1Char('\\'), display},
        {prog + QStringLiteral("\\CLSID\\"), classId},
        {prog + QStringLiteral("\\CurVer\\"), versioned},
        {clsid, display},
        {clsid + QStringLiteral("InprocServer32\\"), QString::fromLocal8Bit(libraryFileName())},
        {clsid + QStringLiteral("ProgID\\"), versioned},
        {clsid + QStringLiteral("VersionIndependentProgID\\"), prog},
        {clsid + QStringLiteral("Control\\"), QString()},
        {clsid + QStringLiteral("TypeLib\\"), typeLibrary},
        {clsid + QStringLiteral("Version\\"), version},
        {interfaceKey, QLatin1Char('I') + className},
        {interfaceKey + QStringLiteral("TypeLib\\"), typeLibrary},
        {eventsKey, QLatin1Char('I') + className + QStringLiteral("Events")},
        {eventsKey + QStringLiteral("TypeLib\\"), typeLibrary},
        {libraryKey + version + QLatin1Char('\\'), moduleBaseName() + QLatin1Char(' ') + version + QStringLiteral(" Type Library")},
    };
    const bool insertable = info("Insertable").compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    const bool document = info("DocObject").compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    if (reg) {
        for (const auto& entry : entries) createRegistryValue(RegistryRoot::Classes, entry.first, entry.second);
        if (insertable) createRegistryValue(RegistryRoot::Classes, clsid + QStringLiteral("Insertable\\"), QString());
        if (document) createRegistryValue(RegistryRoot::Classes, clsid + QStringLiteral("DocObject\\"), QString());
        // The class's own entries come after the framework's, so the keys they may build on have
        // been written by then.
        if (served.registerClass != nullptr) served.registerClass(classId);
        return S_OK;
    }
    // Removal mirrors registration: the class's own entries go first, while the framework's keys
    // are still there.
    if (served.unregisterClass != nullptr) served.unregisterClass(classId);
    // Both optional keys are removed whatever the class info says now, so they also go if an
    // earlier registration wrote them under other settings.
    deleteRegistryKey(RegistryRoot::Classes, clsid + QStringLiteral("DocObject"));
    deleteRegistryKey(RegistryRoot::Classes, clsid + QStringLiteral("Insertable"));
    // Going backwards removes subkeys before the key that contains them, for example the ProgID's
    // CurVer and CLSID before the ProgID itself.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        QString path = entries[i].first;
        // The table's paths end in a backslash, while deletion is given the bare key.
        if (path.endsWith(QLatin1Char('\\'))) path.chop(1);
        deleteRegistryKey(RegistryRoot::Classes, path);
    }
    // The table holds just the version key below the type library, so its parent is removed
    // separately, last.
    deleteRegistryKey(RegistryRoot::Classes, QStringLiteral("TypeLib\\") + typeLibrary);
    return S_OK;
}

}  // namespace app

// The entry point for a container: gives the factory if the class id is the one this library
// serves. The output is cleared first, so it is null on a failed lookup.
AX_EXPORT HRESULT DllGetClassObject(const Guid& classId, const Guid& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (classId != servedClass().classId) return CLASS_E_CLASSNOTAVAILABLE;
    // Constructed at the first request and shared by later ones, which is why the factory can do
    // without a real reference count.
    static AxClassFactory factory;
    return factory.QueryInterface(iid, out);
}

AX_EXPORT HRESULT DllRegisterServer() { return app::updateActiveXRegistry(true); }

AX_EXPORT HRESULT DllUnregisterServer() { return app::updateActiveXRegistry(false); }

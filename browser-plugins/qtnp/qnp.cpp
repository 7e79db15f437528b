// The browser plug-in layer: the module's entry points, the handlers of the
// plug-in table, the embed records and the script bridge.
#include "qnp.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>
#include <QVariant>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <string>
#include <type_traits>

#include <ovxde/DEConsole.h>
#include <ovxinterfaceqt/DESurfaceFormat.h>

#include "AppUtils.h"
#include "tav-module-mutex.h"
#include "tav-registry.h"

// The browser looks the entry points up by their plain names, so they need C linkage and have to
// stay visible even when the module hides its other symbols.
#define QNP_EXPORT extern "C" __attribute__((visibility("default")))

// The record of one embed: the browser's script object for it (its first
// member is the object header the browser reads) and the plug-in's data for
// the embed.
struct NPScriptableInstance {
    // Has to stay the first member: recordOf turns the browser's NPObject pointer straight into a
    // pointer to this record.
    NPObject object;
    unsigned long window;  // the browser's window for the embed, 0 before the first
    QWindow* foreign;      // that window as a Qt window, parent of the widget's
    NPP npp;
    uint32_t x, y, width, height;
    // Set by the QNPWidget constructor and reset by its destructor; null until the browser
    // supplies a window and while the embed has none.
    QNPWidget* widget;
    QNPInstance* instance;
    int16_t argc;
    // The embed's parameters: names and values have the same length, and an index in one belongs
    // to the same index in the other.
    std::vector<QByteArray>* names;
    std::vector<QByteArray>* values;
    std::map<NPIdentifier, int>* methods;     // identifier: method index of the widget's class
    std::map<NPIdentifier, int>* properties;  // identifier: property index
    // The open streams. PluginStream adds itself on construction and takes itself out on
    // destruction.
    std::vector<PluginStream*>* streams;
};
// The cast between header and record is only valid for a standard-layout type, so a virtual
// function or base class with data here stops the build.
static_assert(std::is_standard_layout<NPScriptableInstance>::value, "the record begins with the object header");

// The layer's access to a widget's placement in the browser's window.
struct LayerWindows {
    static void follow(QNPWidget* widget) { widget->followBrowserWindow(); }
};

namespace {

// The module-wide state of the layer.
struct LayerState {
    // Made on first use by plugin() and deleted in NP_Shutdown.
    QNPlugin* plugin = nullptr;
    // A copy of the browser's table, so the browser's own need not outlive NP_Initialize.
    // Functions the browser did not supply are null here.
    NPNetscapeFuncs browser{};
    // Hands a record to the QNPInstance or QNPWidget constructor, which has no parameter for it.
    // It is set just before newInstance or newWindow is called and cleared again by the
    // constructor that takes it.
    NPScriptableInstance* attaching = nullptr;
    int records = 0;
    // Non-null only when the layer made the application, which decides whether shutdown deletes
    // one.
    QApplication* ownApplication = nullptr;
    // Above 0 while the layer itself is deleting a stream on the browser's behalf; the
    // PluginStream destructor then does not report the end back. A counter rather than a flag, so
    // nested deletions balance.
    int streamDeletion = 0;
    std::string moduleFile;
};

// A local static is constructed at the first call. The module's load function already uses it,
// possibly before the file's other globals are initialised.
LayerState& layer() {
    static LayerState state;
    return state;
}

// The low byte of the version: 0x0010 gives 16. The handlers compare it with the version that
// introduced a browser function.
int browserMinor() { return layer().browser.version & 0xFF; }

// Makes the plug-in object when first needed, which may be before NP_Initialize. A failed attempt
// is not remembered, so the next call tries again.
QNPlugin* plugin() {
    LayerState& s = layer();
    if (s.plugin == nullptr) s.plugin = app::createPluginObject();
    return s.plugin;
}

// Null for a null embed and for one already destroyed, whose pdata has been reset; the callers
// test for that.
NPScriptableInstance* recordOf(NPP instance) {
    return instance != nullptr ? static_cast<NPScriptableInstance*>(instance->pdata) : nullptr;
}

// Valid only for objects of scriptClass, since other script objects have no record behind their
// header.
NPScriptableInstance* recordOf(NPObject* object) { return reinterpret_cast<NPScriptableInstance*>(object); }

// The application a widget needs; one the layer makes itself when the host
// process has none (it is deleted at shutdown). A host's own stays.
bool ensureApplication() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) return true;
    // A process with a plain core application cannot get a second application object, so no widget
    // can be made there.
    if (QCoreApplication::instance() != nullptr) return false;
    deqt::setDefaultSurfaceFormat();
    // Static because QApplication keeps references to both for as long as it lives.
    static int argc = 0;
    static char* argv[] = {nullptr};
    // On Unix the application takes over the user's locale when it is constructed, so the numeric
    // locale can only be reset after this.
    layer().ownApplication = new QApplication(argc, argv);
    // Numbers in documents use ".", whatever the user's locale.
    setlocale(LC_NUMERIC, "C");
    return true;
}

// The pointer is reset before the delete, so code that runs during the destruction sees no widget.
// The foreign window goes last: it is the parent of the widget's window and would otherwise delete
// that window from under the widget.
void deleteWidget(NPScriptableInstance* record) {
    QNPWidget* widget = record->widget;
    record->widget = nullptr;
    delete widget;
    delete record->foreign;
    record->foreign = nullptr;
}

// Splits a class info at its commas: "setUrl,setData" gives two names. No such entry gives an
// empty list, so nothing is exposed by default.
QStringList classInfoList(const QMetaObject* meta, const char* name) {
    const int index = meta->indexOfClassInfo(name);
    if (index < 0) return {};
    return QString::fromLatin1(meta->classInfo(index).value()).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Null when the browser has no identifier function; buildMaps then leaves the name out.
NPIdentifier identifier(const QByteArray& name) {
    NPN_GetStringIdentifierProcPtr get = layer().browser.getstringidentifier;
    return get != nullptr ? get(name.constData()) : nullptr;
}

// The script maps of the widget's class: the listed public methods (the
// first declared of a name) and the listed properties that are no method.
void buildMaps(NPScriptableInstance* record) {
    // Built once, at the first script access after a widget exists. The maps stay when the widget
    // is replaced, so the indices have to suit a later widget too: newWindow should keep making
    // the same class.
    if (record->methods != nullptr || record->widget == nullptr) return;
    record->methods = new std::map<NPIdentifier, int>;
    record->properties = new std::map<NPIdentifier, int>;
    const QMetaObject* meta = record->widget->metaObject();
    const QStringList methods = classInfoList(meta, "ScriptMethods");
    const QStringList properties = classInfoList(meta, "ScriptProperties");
    QSet<QString> names;
    // Starting behind QWidget's own methods keeps those, such as close, out of reach of scripts
    // even if a class lists them. Indices count inherited methods, so i can be used with the
    // widget's class directly.
    for (int i = QWidget::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.access() != QMetaMethod::Public || !methods.contains(name) || names.contains(name)) continue;
        NPIdentifier id = identifier(method.name());
        if (id == nullptr) continue;
        // Recorded only once the identifier is known; from here on a further overload of the name
        // is skipped.
        names.insert(name);
        (*record->methods)[id] = i;
    }
    for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (!properties.contains(name) || names.contains(name)) continue;
        if (NPIdentifier id = identifier(property.name())) (*record->properties)[id] = i;
    }
}

// A text handed to the browser: UTF-8 bytes with their NUL in the browser's
// memory, counted without the NUL.
bool stringVariant(const QString& text, NPVariant* out) {
    const QByteArray utf8 = text.toUtf8();
    // One byte more than the text for its NUL: "abc" takes 4 bytes and is counted as 3. The memory
    // must come from the browser, which frees it later.
    auto* bytes = static_cast<char*>(app::browserMemAlloc(static_cast<uint32_t>(utf8.size()) + 1));
    if (bytes == nullptr) return false;
    // QByteArray keeps a NUL behind its data, so copying size + 1 bytes stays within it.
    std::memcpy(bytes, utf8.constData(), static_cast<size_t>(utf8.size()) + 1);
    out->type = NPVariantType_String;
    out->value.stringValue = NPString{bytes, static_cast<uint32_t>(utf8.size())};
    return true;
}

bool toNPVariant(const QVariant& value, NPVariant* out) {
    // Set first, so that the result is a valid void variant even when the type is not supported or
    // the memory runs out.
    out->type = NPVariantType_Void;
    switch (value.metaType().id()) {
        case QMetaType::QString:
            return stringVariant(value.toString(), out);
        case QMetaType::Int:
            out->type = NPVariantType_Int32;
            out->value.intValue = value.toInt();
            return true;
        case QMetaType::Bool:
            out->type = NPVariantType_Bool;
            out->value.boolValue = value.toBool();
            return true;
        case QMetaType::Double:
            out->type = NPVariantType_Double;
            out->value.doubleValue = value.toDouble();
            return true;
        default:
            return false;
    }
}

// A script argument for a parameter of the type; an invalid variant when it
// does not convert (null, double and object arguments never do).
QVariant fromNPVariant(const NPVariant& value, int type) {
    switch (value.type) {
        case NPVariantType_String:
            // A text is accepted for a text parameter alone; it is not parsed into a number.
            if (type != QMetaType::QString) return QVariant();
            // The length is passed along because the bytes need not end in a NUL. A null pointer
            // is given length 0 and becomes an empty string, which is still a valid argument.
            return QString::fromUtf8(value.value.stringValue.UTF8Characters,
                                     value.value.stringValue.UTF8Characters != nullptr
                                         ? static_cast<qsizetype>(value.value.stringValue.UTF8Length)
                                         : 0);
        case NPVariantType_Bool:
            return type == QMetaType::Bool ? QVariant(value.value.boolValue) : QVariant();
        case NPVariantType_Int32:
            // A whole number also serves unsigned and bool parameters: -1 becomes 4294967295 for
            // the former, and anything but 0 is true for the latter.
            if (type == QMetaType::Int) return QVariant(static_cast<int>(value.value.intValue));
            if (type == QMetaType::UInt) return QVariant(static_cast<uint>(value.value.intValue));
            if (type == QMetaType::Bool) return QVariant(value.value.intValue != 0);
            return QVariant();
        default:
            return QVariant();
    }
}

// The handlers of the plug-in table.

NPError newInstance(NPMIMEType, NPP instance, uint16_t, int16_t argc, char* argn[], char* argv[], void*);
NPError destroyInstance(NPP instance, void** save);
NPError setWindow(NPP instance, NPWindow* window);
NPError newStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
NPError destroyStream(NPP instance, NPStream* stream, NPReason reason);
void streamAsFile(NPP instance, NPStream* stream, const char* fname);
int32_t writeReady(NPP instance, NPStream* stream);
int32_t write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
void print(NPP instance, NPPrint* platformPrint);
// Tells the browser the event was not handled.
int16_t handleEvent(NPP, void*) { return 0; }
void urlNotify(NPP instance, const char* url, NPReason reason, void* notifyData);
NPError getValue(NPP instance, NPPVariable variable, void* value);
// The browser cannot set values in the plug-in; every attempt is answered with an error.
NPError setValue(NPP, NPNVariable, void*) { return NPERR_GENERIC_ERROR; }

// The script class.
NPObject* scriptAllocate(NPP npp, NPClass* aClass);
void scriptDeallocate(NPObject* object);
void scriptInvalidate(NPObject*) {}
bool scriptHasMethod(NPObject* object, NPIdentifier name);
bool scriptInvoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result);
// The object offers named methods but cannot itself be called as a function.
bool scriptInvokeDefault(NPObject*, const NPVariant*, uint32_t, NPVariant*) { return false; }
bool scriptHasProperty(NPObject* object, NPIdentifier name);
bool scriptGetProperty(NPObject* object, NPIdentifier name, NPVariant* result);
bool scriptSetProperty(NPObject* object, NPIdentifier name, const NPVariant* value);
bool scriptRemoveProperty(NPObject*, NPIdentifier) { return false; }

// Filled by position in the order of NPClass. Its address also identifies the layer's own objects,
// as scriptAllocate checks it.
NPClass scriptClass = {NP_CLASS_STRUCT_VERSION, scriptAllocate,      scriptDeallocate, scriptInvalidate,
                       scriptHasMethod,        scriptInvoke,        scriptInvokeDefault, scriptHasProperty,
                       scriptGetProperty,      scriptSetProperty,   scriptRemoveProperty};

// Makes the record of an embed together with its instance. It is called by the browser's
// createobject or directly by newInstance, and answers null without leaving anything behind when
// no instance could be attached.
NPObject* scriptAllocate(NPP npp, NPClass* aClass) {
    if (aClass != &scriptClass || plugin() == nullptr) return nullptr;
    auto* record = new NPScriptableInstance{};
    record->object._class = &scriptClass;
    // This first reference is the embed's own, given up in destroyInstance.
    record->object.referenceCount = 1;
    record->npp = npp;
    record->names = new std::vector<QByteArray>;
    record->values = new std::vector<QByteArray>;
    record->streams = new std::vector<PluginStream*>;
    // The QNPInstance constructor picks the record up from here and enters itself in it, so
    // newInstance must construct its instance during this call.
    layer().attaching = record;
    QNPInstance* made = plugin()->newInstance();
    layer().attaching = nullptr;
    // An instance that did not attach to this record is no use either. Whatever was allocated is
    // deleted by hand, since the record holds plain pointers.
    if (made == nullptr || record->instance != made) {
        delete made;
        delete record->streams;
        delete record->values;
        delete record->names;
        delete record;
        return nullptr;
    }
    // Counted only on success, to match the decrement in scriptDeallocate.
    ++layer().records;
    return &record->object;
}

// Takes an embed apart in the order of its dependencies: streams first, as their destructors reach
// the record through the instance, then the widget, which may still ask for its instance, then the
// instance and the lists.
void scriptDeallocate(NPObject* object) {
    NPScriptableInstance* record = recordOf(object);
    if (record == nullptr) return;
    delete record->methods;
    delete record->properties;
    record->methods = record->properties = nullptr;
    // Streams still open end here: the browser is told they were broken off.
    while (!record->streams->empty()) delete record->streams->back();
    deleteWidget(record);
    QNPInstance* instance = record->instance;
    // Reset before the delete, so nothing that runs meanwhile reaches a half-destroyed instance
    // through the record.
    record->instance = nullptr;
    delete instance;
    delete record->streams;
    delete record->names;
    delete record->values;
    delete record;
    --layer().records;
}

// Before the embed has had a widget there are no maps, and the answer is false for any name.
bool scriptHasMethod(NPObject* object, NPIdentifier name) {
    NPScriptableInstance* record = recordOf(object);
    buildMaps(record);
    return record->methods != nullptr && record->methods->count(name) != 0;
}

bool scriptHasProperty(NPObject* object, NPIdentifier name) {
    NPScriptableInstance* record = recordOf(object);
    buildMaps(record);
    return record->properties != nullptr && record->properties->count(name) != 0;
}

// Calls a listed method of the widget. The arguments are converted to the declared parameter types
// first; a wrong count or a single argument that does not convert refuses the call before the
// method runs.
bool scriptInvoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    NPScriptableInstance* record = recordOf(object);
    buildMaps(record);
    if (record->widget == nullptr || record->methods == nullptr) return false;
    auto found = record->methods->find(name);
    if (found == record->methods->end()) return false;
    const QMetaMethod method = record->widget->metaObject()->method(found->second);
    // The count has to match exactly, and four is the size of the arrays below. setValue, for
    // example, needs two arguments.
    if (method.parameterCount() != static_cast<int>(argCount) || argCount > 4 || (argCount > 0 && args == nullptr))
        return false;
    // The generic arguments hold bare pointers into these values, so the values have to live until
    // the call is over.
    QVariant values[4];
    QGenericArgument arguments[4];
    for (uint32_t i = 0; i < argCount; ++i) {
        values[i] = fromNPVariant(args[i], method.parameterType(static_cast<int>(i)));
        if (!values[i].isValid()) return false;
        arguments[i] = QGenericArgument(values[i].typeName(), values[i].constData());
    }
    QVariant answer;
    QGenericReturnArgument back;
    if (method.returnType() != QMetaType::Void) {
        // An empty value of the return type gives the call a place to write its answer to.
        answer = QVariant(QMetaType(method.returnType()));
        back = QGenericReturnArgument(method.typeName(), answer.data());
    }
    // A direct call runs in this thread and is finished on return, which the pointers to local
    // values and the answer rely on.
    if (!method.invoke(record->widget, Qt::DirectConnection, back, arguments[0], arguments[1], arguments[2],
                       arguments[3]))
        return false;
    if (result != nullptr) {
        // A method without a result, such as setUrl, leaves void here, and so does an answer of a
        // type scripts cannot take; the call counts as made in both cases.
        result->type = NPVariantType_Void;
        if (answer.isValid()) toNPVariant(answer, result);
    }
    return true;
}

bool scriptGetProperty(NPObject* object, NPIdentifier name, NPVariant* result) {
    NPScriptableInstance* record = recordOf(object);
    buildMaps(record);
    if (record->widget == nullptr || result == nullptr || record->properties == nullptr) return false;
    auto found = record->properties->find(name);
    if (found == record->properties->end()) return false;
    // Reads through the meta object with the index from the map, so the property's getter runs on
    // the current widget.
    const QVariant value = record->widget->metaObject()->property(found->second).read(record->widget);
    return value.isValid() && toNPVariant(value, result);
}

bool scriptSetProperty(NPObject* object, NPIdentifier name, const NPVariant* value) {
    NPScriptableInstance* record = recordOf(object);
    buildMaps(record);
    if (record->widget == nullptr || value == nullptr || record->properties == nullptr) return false;
    auto found = record->properties->find(name);
    if (found == record->properties->end()) return false;
    const QMetaProperty property = record->widget->metaObject()->property(found->second);
    // Converted to the property's declared type. The write then fails for a property without a
    // setter, such as versionString, and the script is told false.
    const QVariant converted = fromNPVariant(*value, property.userType());
    return converted.isValid() && property.write(record->widget, converted);
}

// Starts an embed: makes its record and stores copies of its parameters. The widget comes later,
// with the first window.
NPError newInstance(NPMIMEType, NPP instance, uint16_t, int16_t argc, char* argn[], char* argv[], void*) {
    if (instance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    if (plugin() == nullptr) return NPERR_GENERIC_ERROR;
    const NPNetscapeFuncs& browser = layer().browser;
    // Browsers below minor version 14 have no script objects, so the record is then allocated
    // directly. Otherwise the browser makes the object and calls scriptAllocate itself, which ties
    // it to the embed in its own books.
    NPObject* object = browserMinor() < 14 || browser.createobject == nullptr
                           ? scriptAllocate(instance, &scriptClass)
                           : browser.createobject(instance, &scriptClass);
    if (object == nullptr) return NPERR_OUT_OF_MEMORY_ERROR;
    NPScriptableInstance* record = recordOf(object);
    instance->pdata = record;
    // A negative count is taken as no parameters.
    record->argc = argc > 0 ? argc : 0;
    for (int i = 0; i < record->argc; ++i) {
        // A missing name or value is stored as an empty text, which keeps the two lists aligned.
        // The bytes are copied, as the browser's arrays need not outlast this call.
        record->names->push_back(argn != nullptr && argn[i] != nullptr ? QByteArray(argn[i]) : QByteArray(""));
        record->values->push_back(argv != nullptr && argv[i] != nullptr ? QByteArray(argv[i]) : QByteArray(""));
    }
    return NPERR_NO_ERROR;
}

NPError destroyInstance(NPP instance, void**) {
    if (instance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    NPScriptableInstance* record = recordOf(instance);
    // Reset first, so calls that arrive during the teardown find no record.
    instance->pdata = nullptr;
    if (record == nullptr) return NPERR_NO_ERROR;
    const NPNetscapeFuncs& browser = layer().browser;
    // With script objects only the embed's reference is given up: if a script still holds the
    // object, the record lives until that reference goes as well.
    if (browserMinor() < 14 || browser.releaseobject == nullptr) scriptDeallocate(&record->object);
    else browser.releaseobject(&record->object);
    return NPERR_NO_ERROR;
}

// Follows the browser's window for the embed. The same window means a resize, another or none
// removes the widget, and a new one gets a fresh widget placed inside it.
NPError setWindow(NPP instance, NPWindow* window) {
    if (plugin() == nullptr) return NPERR_GENERIC_ERROR;
    if (instance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    NPScriptableInstance* record = recordOf(instance);
    if (record == nullptr) return NPERR_NO_ERROR;
    if (record->widget != nullptr) {
        // Compared by window id, so the widget and its document survive a mere change of size.
        if (window != nullptr && window->window == record->window) {
            record->x = static_cast<uint32_t>(window->x);
            record->y = static_cast<uint32_t>(window->y);
            record->width = window->width;
            record->height = window->height;
            // Qt sizes are signed: a width of 4000000000 is cut to 2147483647 instead of turning
            // negative.
            record->widget->resize(static_cast<int>(std::min<uint32_t>(window->width, INT_MAX)),
                                   static_cast<int>(std::min<uint32_t>(window->height, INT_MAX)));
            return NPERR_NO_ERROR;
        }
        deleteWidget(record);
    }
    if (window == nullptr || window->window == 0) return NPERR_NO_ERROR;
    record->window = window->window;
    record->x = static_cast<uint32_t>(window->x);
    record->y = static_cast<uint32_t>(window->y);
    record->width = window->width;
    record->height = window->height;
    // Without a usable application the embed stays empty, but this is no error for the browser.
    if (!ensureApplication() || record->instance == nullptr) return NPERR_NO_ERROR;
    // The QNPWidget constructor run by newWindow takes the record from here and enters itself as
    // its widget.
    layer().attaching = record;
    record->instance->newWindow();
    layer().attaching = nullptr;
    QNPWidget* widget = record->widget;
    // An instance may choose to show nothing; the default newWindow does so.
    if (widget == nullptr) return NPERR_NO_ERROR;
    // The widget's own window becomes a child of the browser's.
    record->foreign = QWindow::fromWinId(static_cast<WId>(window->window));
    // The widget needs a native window of its own before it can be moved into the browser's. winId
    // forces its creation, and without it followBrowserWindow would find no window to move.
    widget->setAttribute(Qt::WA_NativeWindow);
    widget->winId();
    LayerWindows::follow(widget);
    // The position is relative to the browser's window, which already lies where the embed is, so
    // x and y are not applied here.
    widget->setGeometry(0, 0, static_cast<int>(std::min<uint32_t>(window->width, INT_MAX)),
                        static_cast<int>(std::min<uint32_t>(window->height, INT_MAX)));
    widget->show();
    widget->raise();
    return NPERR_NO_ERROR;
}

NPError newStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype) {
    if (instance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    NPScriptableInstance* record = recordOf(instance);
    // Answered without an error although nothing will be kept; writeReady and write then let the
    // data run through.
    if (record == nullptr || record->instance == nullptr || stream == nullptr) return NPERR_NO_ERROR;
    auto* made = new PluginStream(record->instance, stream, QString::fromLatin1(type != nullptr ? type : ""),
                                  seekable != 0);
    // The later stream calls find the PluginStream here.
    stream->pdata = made;
    // The instance sees the browser's proposal, or normal delivery if there is none, and may
    // change it.
    uint16_t mode = stype != nullptr ? *stype : static_cast<uint16_t>(NP_NORMAL);
    if (!record->instance->newStream(made, &mode)) {
        // The error already tells the browser that the stream is over; the counter keeps the
        // destructor from ending it a second time.
        ++layer().streamDeletion;
        delete made;
        --layer().streamDeletion;
        return NPERR_GENERIC_ERROR;
    }
    if (stype != nullptr) *stype = mode;
    return NPERR_NO_ERROR;
}

// Ends a stream at the browser's request. The flags are set before the instance is told, because
// it decides by them whether the collected bytes are a whole document.
NPError destroyStream(NPP instance, NPStream* stream, NPReason reason) {
    if (instance == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    // A call that comes back while a stream is being deleted is ignored, since that deletion is
    // already under way.
    if (layer().streamDeletion > 0 || stream == nullptr) return NPERR_NO_ERROR;
    auto* made = static_cast<PluginStream*>(stream->pdata);
    if (made == nullptr) return NPERR_NO_ERROR;
    // A break by the user sets neither flag: the stream is simply not complete.
    if (reason == NPRES_DONE) made->setFlag(PluginStream::Complete, true);
    if (reason == NPRES_NETWORK_ERR) made->setFlag(PluginStream::Good, false);
    ++layer().streamDeletion;
    // The instance gets its last look at the stream while it still exists; it must not keep the
    // pointer.
    if (made->instance() != nullptr) made->instance()->destroyStream(made);
    delete made;
    --layer().streamDeletion;
    return NPERR_NO_ERROR;
}

void streamAsFile(NPP instance, NPStream* stream, const char* fname) {
    auto* made = instance != nullptr && stream != nullptr ? static_cast<PluginStream*>(stream->pdata) : nullptr;
    if (made != nullptr && made->instance() != nullptr) made->instance()->streamAsFile(made, fname);
}

int32_t writeReady(NPP instance, NPStream* stream) {
    if (instance == nullptr) return 0;
    NPScriptableInstance* record = recordOf(instance);
    auto* made = stream != nullptr ? static_cast<PluginStream*>(stream->pdata) : nullptr;
    // With nobody to take the data, a large number lets the browser go on and finish the stream.
    if (record == nullptr || record->instance == nullptr || made == nullptr) return 0x0FFFFFFF;
    return record->instance->writeReady(made);
}

int32_t write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer) {
    NPScriptableInstance* record = recordOf(instance);
    auto* made = stream != nullptr ? static_cast<PluginStream*>(stream->pdata) : nullptr;
    // The bytes are dropped but reported as taken, so the browser does not offer them again.
    if (record == nullptr || record->instance == nullptr || made == nullptr) return len;
    // Bad ranges are refused before they reach an instance, which can therefore rely on offset and
    // length not being negative.
    if (offset < 0 || len < 0 || (len > 0 && buffer == nullptr)) return -1;
    return record->instance->write(made, offset, len, buffer);
}

// Embedded printing draws nothing; a full page tells whether the plug-in
// printed it.
void print(NPP instance, NPPrint* platformPrint) {
    NPScriptableInstance* record = recordOf(instance);
    if (record == nullptr || record->instance == nullptr || platformPrint == nullptr) return;
    if (platformPrint->mode == NP_FULL)
        platformPrint->print.fullPrint.pluginPrinted = record->instance->printFullPage() ? 1 : 0;
}

void urlNotify(NPP instance, const char* url, NPReason reason, void* notifyData) {
    NPScriptableInstance* record = recordOf(instance);
    if (record == nullptr || record->instance == nullptr) return;
    // The instance uses its own numbers: done stays 0, a network error (1) becomes 2, a user break
    // (2) becomes 1, and anything else becomes -1.
    const int mapped = reason == NPRES_DONE ? 0 : reason == NPRES_NETWORK_ERR ? 2 : reason == NPRES_USER_BREAK ? 1 : -1;
    record->instance->urlNotify(url, mapped, notifyData);
}

NPError getValue(NPP instance, NPPVariable variable, void* value) {
    QNPlugin* p = plugin();
    if (p == nullptr || value == nullptr) return NPERR_GENERIC_ERROR;
    // Each case writes a different type through value, so the cast has to match what the browser
    // reads for that variable.
    switch (variable) {
        case NPPVpluginNameString:
            *static_cast<const char**>(value) = p->getPluginNameString();
            return NPERR_NO_ERROR;
        case NPPVpluginDescriptionString:
            *static_cast<const char**>(value) = p->getPluginDescriptionString();
            return NPERR_NO_ERROR;
        case NPPVpluginNeedsXEmbed:
            *static_cast<NPBool*>(value) = 1;
            return NPERR_NO_ERROR;
        case NPPVpluginScriptableNPObject: {
            NPScriptableInstance* record = recordOf(instance);
            // The script object is the embed's record, so the question has no answer without an
            // embed.
            if (record == nullptr) return NPERR_GENERIC_ERROR;
            const NPNetscapeFuncs& browser = layer().browser;
            // The caller gets a reference of its own and releases it later. Without it that
            // release would use up the embed's reference and free the record too early.
            if (browser.retainobject != nullptr) browser.retainobject(&record->object);
            else ++record->object.referenceCount;
            *static_cast<NPObject**>(value) = &record->object;
            return NPERR_NO_ERROR;
        }
        default:
            return NPERR_GENERIC_ERROR;
    }
}

// The module's load and unload: its file name, and the module mutex.
__attribute__((constructor)) void moduleAttached() {
    // The address of a function in this module serves to find the file the module was loaded from;
    // the installation root and the registered path depend on it.
    layer().moduleFile = app::moduleFileOf(reinterpret_cast<const void*>(&moduleAttached));
    app::holdModuleMutex(app::pluginMutexName(), app::kModuleAttach);
}

// The counterpart of the load function, with the same mutex name, so that attach and detach
// concern the same mutex.
__attribute__((destructor)) void moduleDetached() { app::holdModuleMutex(app::pluginMutexName(), app::kModuleDetach); }

}  // namespace

PluginStream::PluginStream(QNPInstance* instance, NPStream* stream, const QString& mimeType, bool seekable)
    : mInstance(instance), mStream(stream), mMimeType(mimeType), mFlags(Good | (seekable ? Seekable : 0)) {
    // Listed with its embed, so that a stream still open when the embed goes can be ended there.
    if (instance != nullptr && instance->mRecord != nullptr) instance->mRecord->streams->push_back(this);
}

PluginStream::~PluginStream() {
    NPScriptableInstance* record = mInstance != nullptr ? mInstance->mRecord : nullptr;
    if (record == nullptr) return;
    auto& streams = *record->streams;
    // Taking itself out of the list is what makes the loop in scriptDeallocate come to an end.
    streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
    // Reset before the browser is told, as the browser may call destroyStream in turn; it then
    // finds null and does not delete this object again.
    if (mStream != nullptr) mStream->pdata = nullptr;
    // Deleted outside the browser's own end of the stream: tell the browser.
    const NPNetscapeFuncs& browser = layer().browser;
    // Reported only when the layer ends the stream of its own accord and the browser is recent
    // enough to have the function.
    if (layer().streamDeletion == 0 && browserMinor() >= 8 && browser.destroystream != nullptr && mStream != nullptr)
        browser.destroystream(record->npp, mStream, NPRES_USER_BREAK);
}

QNPlugin::~QNPlugin() = default;

QNPInstance::QNPInstance() : mRecord(layer().attaching) {
    // Without a waiting record the instance would belong to no embed, so this ends the process
    // instead of going on.
    if (mRecord == nullptr) qFatal("QNPInstance must only be created within call to newInstance");
    mRecord->instance = this;
    // Taken once: a second instance made in the same call finds no record and stops at the check
    // above.
    layer().attaching = nullptr;
}

QNPInstance::~QNPInstance() {
    // Only its own entry is reset; scriptDeallocate may have cleared it already.
    if (mRecord != nullptr && mRecord->instance == this) mRecord->instance = nullptr;
}

// The default makes no widget. An override has to construct its widget within this call, while the
// record is waiting.
QNPWidget* QNPInstance::newWindow() {
    layer().attaching = nullptr;
    return nullptr;
}

// The defaults from here on accept a stream and let its data pass unused; a derived instance
// overrides what it needs.
bool QNPInstance::newStream(PluginStream*, uint16_t*) { return true; }

int QNPInstance::writeReady(PluginStream*) { return 0x0FFFFFFF; }

// Claims the whole block as taken, so the browser carries on with the next.
int QNPInstance::write(PluginStream*, int, int length, void*) { return length; }

void QNPInstance::destroyStream(PluginStream*) {}

void QNPInstance::streamAsFile(PluginStream*, const char*) {}

void QNPInstance::urlNotify(const char*, int, void*) {}

bool QNPInstance::printFullPage() { return false; }

// Looks a parameter up without regard to ASCII case; the first of several equal names wins. The
// returned text belongs to the record and must not be used after the embed is gone. Null means the
// page did not give the parameter, which differs from an empty value.
const char* QNPInstance::parameter(const char* name) const {
    if (mRecord == nullptr || name == nullptr) return nullptr;
    for (size_t i = 0; i < mRecord->names->size(); ++i)
        if (qstricmp((*mRecord->names)[i].constData(), name) == 0) return (*mRecord->values)[i].constData();
    return nullptr;
}

QNPWidget* QNPInstance::pluginWidget() const { return mRecord != nullptr ? mRecord->widget : nullptr; }

// Only starts the request: the data comes later through newStream and write. A null window asks
// the browser to deliver it to this embed rather than to show it in a frame.
NPError QNPInstance::fetchUrl(const char* url, const char* window) {
    NPN_GetURLProcPtr get = layer().browser.geturl;
    if (mRecord == nullptr || get == nullptr || url == nullptr) return NPERR_GENERIC_ERROR;
    return get(mRecord->npp, url, window);
}

// Made without a parent and without a frame, since its window is moved into the browser's only
// after construction.
QNPWidget::QNPWidget() : QWidget(nullptr, Qt::FramelessWindowHint), mRecord(layer().attaching) {
    if (mRecord == nullptr) qFatal("QNPWidget must only be created within call to newWindow");
    mRecord->widget = this;
    layer().attaching = nullptr;
}

QNPWidget::~QNPWidget() {
    if (mRecord != nullptr && mRecord->widget == this) mRecord->widget = nullptr;
}

void QNPWidget::followBrowserWindow() {
    QWindow* own = windowHandle();
    QWindow* browser = mRecord != nullptr ? mRecord->foreign : nullptr;
    // Nothing to do without both windows or when the widget is already in place, so this may be
    // called repeatedly.
    if (own == nullptr || browser == nullptr || own->parent() == browser) return;
    own->setParent(browser);
    own->setPosition(0, 0);
}

bool QNPWidget::event(QEvent* event) {
    const bool answer = QWidget::event(event);
    // Qt may give the widget a new native window, which starts out without the browser's as its
    // parent. Checked after the base class has handled the event.
    if (event->type() == QEvent::WinIdChange) followBrowserWindow();
    return answer;
}

void QNPWidget::mouseEntered() {}

void QNPWidget::mouseLeft() {}

QNPInstance* QNPWidget::pluginInstance() const { return mRecord != nullptr ? mRecord->instance : nullptr; }

void QNPWidget::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    mouseEntered();
}

void QNPWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Opening a popup menu also makes the pointer leave the widget; that is not passed on as
    // leaving the embed.
    if (QApplication::activePopupWidget() == nullptr) mouseLeft();
}

// Collects a stream's blocks and returns true once the last byte of a stream of known length is
// in. With length 1000, a block of 400 at offset 600 gives 1000 and completes it.
bool DocumentStream::write(PluginStream* stream, int offset, int length, const void* bytes) {
    // A block at offset 0 starts a new document and also lifts an earlier refusal.
    if (offset == 0) {
        mBytes.clear();
        mTaken = false;
        mRefused = false;
    }
    if (mRefused || stream == nullptr) return false;
    // Exactly 64 MiB (67108864 bytes) still fits; one byte more drops what was collected and
    // refuses the rest of the stream.
    if (mBytes.size() + length > 64 * 1024 * 1024) {
        mBytes.clear();
        mRefused = true;
        app::consoleMessage(DEWarning, QStringLiteral("Document stream refused: larger than 64 MiB."));
        return false;
    }
    mBytes.append(static_cast<const char*>(bytes), length);
    const int total = stream->length();
    // A length that is unknown (0) does not report completion here; ended() then decides at the
    // end of the stream. The sum is taken in 64 bits so that it cannot overflow an int.
    return total > 0 && static_cast<qint64>(offset) + length == total;
}

// True for a stream that came in whole but was not handed out yet. The taken mark keeps a document
// already loaded in write from being loaded again.
bool DocumentStream::ended(PluginStream* stream) const {
    return stream != nullptr && stream->complete() && !mTaken && !mRefused && !mBytes.isEmpty();
}

QByteArray DocumentStream::take() {
    mTaken = true;
    QByteArray bytes;
    // Swapping hands the bytes over without a copy and leaves the collector empty.
    bytes.swap(mBytes);
    return bytes;
}

StreamedDocumentWidget* QNPDocumentInstance::target() const {
    // A cast across to the widget's other base class; null when there is no widget or it does not
    // take documents.
    return dynamic_cast<StreamedDocumentWidget*>(pluginWidget());
}

int QNPDocumentInstance::write(PluginStream* stream, int offset, int length, void* bytes) {
    // The block is stored before the target is asked for, so bytes arriving without a widget are
    // kept and can still be loaded in destroyStream.
    if (mStream.write(stream, offset, length, bytes) && target() != nullptr) target()->loadBytes(mStream.take());
    // The full length is reported even for a refused stream, so the browser is not told of an
    // error.
    return length;
}

void QNPDocumentInstance::destroyStream(PluginStream* stream) {
    if (mStream.ended(stream) && target() != nullptr) target()->loadBytes(mStream.take());
}

void QNPDocumentInstance::streamAsFile(PluginStream*, const char* fileName) {
    if (fileName == nullptr || target() == nullptr) return;
    // Marked before the load: the file holds the same data, and destroyStream must not load the
    // collected bytes over it.
    mStream.markTaken();
    target()->loadFile(QString::fromLocal8Bit(fileName));
}

namespace app {

// The key of the suffix list below "Suffixes" (only the key is made); just
// "Suffixes" for an empty list.
QString suffixesKey(const PluginRegistration& plugin) {
    // The trailing backslash marks a key without a value: "ovx" gives "Suffixes\ovx\".
    return plugin.suffixes.isEmpty() ? QStringLiteral("Suffixes\\")
                                     : QStringLiteral("Suffixes\\") + plugin.suffixes + QLatin1Char('\\');
}

void registerPlugin(const PluginRegistration& plugin) {
    const QString mime = QStringLiteral("MimeTypes\\") + plugin.mimeType;
    // Names with a backslash lie in subkeys of the plug-in's key, for instance the description
    // below "MimeTypes" and the type's name.
    writeRegistryEntries(RegistryRoot::Machine, plugin.key,
                         {{QStringLiteral("Path"), QString::fromLocal8Bit(moduleFileName())},
                          {QStringLiteral("ProductName"), plugin.productName},
                          // "2" "." and the resource version "1,2,318" with dots.
                          {QStringLiteral("Version"), QStringLiteral("2.") + QStringLiteral("1,2,318").replace(QLatin1Char(','), QLatin1Char('.'))},
                          {QStringLiteral("Description"), plugin.description},
                          {QStringLiteral("Vendor"), QStringLiteral("Marnovia")},
                          {mime + QStringLiteral("\\Description"), plugin.mimeDescription},
                          {mime + QStringLiteral("\\Suffixes"), plugin.suffixes},
                          {suffixesKey(plugin), QString()}});
}

void unregisterPlugin(const PluginRegistration& plugin) {
    const QString mime = QStringLiteral("MimeTypes\\") + plugin.mimeType;
    // The inner entries come before the keys that contain them, so "MimeTypes" and "Suffixes" are
    // last. An entry added in registerPlugin needs its counterpart here.
    deleteRegistryEntries(RegistryRoot::Machine, plugin.key,
                          {QStringLiteral("Path"), QStringLiteral("ProductName"), QStringLiteral("Version"),
                           QStringLiteral("Description"), QStringLiteral("Vendor"), mime + QStringLiteral("\\Description"),
                           mime + QStringLiteral("\\Suffixes"), mime, QStringLiteral("Suffixes\\") + plugin.suffixes,
                           QStringLiteral("MimeTypes"), QStringLiteral("Suffixes")});
}

// The text belongs to the layer's state and stays valid while the module is loaded.
const char* moduleFileName() { return layer().moduleFile.c_str(); }

QString installationRootOf(const QString& modulePath) {
    // The last "/bin/" counts, in any case: "/opt/a/bin/plugins/b.so" gives "/opt/a". A path
    // without one gives an empty root, for which the callers make no plug-in.
    const qsizetype bin = modulePath.lastIndexOf(QLatin1String("/bin/"), -1, Qt::CaseInsensitive);
    return bin < 0 ? QString() : modulePath.left(bin);
}

uint16_t browserVersion() { return layer().browser.version; }

void* browserMemAlloc(uint32_t size) {
    NPN_MemAllocProcPtr alloc = layer().browser.memalloc;
    // Null also when the browser supplied no allocator, so callers need just one check.
    return alloc != nullptr ? alloc(size) : nullptr;
}

int liveRecordCount() { return layer().records; }

}  // namespace app

// The module's entry points.

QNP_EXPORT const char* NP_GetMIMEDescription(void) {
    // The browser may ask this before NP_Initialize, so the plug-in object is made here if need
    // be.
    QNPlugin* p = plugin();
    return p != nullptr ? p->getMIMEDescription() : nullptr;
}

QNP_EXPORT NPError NP_GetValue(void*, NPPVariable variable, void* value) {
    QNPlugin* p = plugin();
    if (p == nullptr || value == nullptr) return NPERR_GENERIC_ERROR;
    // Only the two texts can be answered without an embed; the variables that concern one are left
    // to getValue in the plug-in table.
    if (variable == NPPVpluginNameString) *static_cast<const char**>(value) = p->getPluginNameString();
    else if (variable == NPPVpluginDescriptionString) *static_cast<const char**>(value) = p->getPluginDescriptionString();
    else return NPERR_GENERIC_ERROR;
    return NPERR_NO_ERROR;
}

// Checks both tables, copies the browser's and fills the plug-in's. Nothing is written before all
// checks have passed.
QNP_EXPORT NPError NP_Initialize(const NPNetscapeFuncs* browser, NPPluginFuncs* table) {
    if (browser == nullptr) return NPERR_INVALID_FUNCTABLE_ERROR;
    // A major version above 0, such as 0x0100, means a different interface; a higher minor version
    // is accepted.
    if ((browser->version >> 8) > 0) return NPERR_INCOMPATIBLE_VERSION_ERROR;
    // Ensures that the required 40 functions lie within the browser's table before it is copied.
    if (browser->size < kSmallestBrowserTable) return NPERR_INVALID_FUNCTABLE_ERROR;
    if (table == nullptr || table->size < kSmallestPluginTable) return NPERR_INVALID_FUNCTABLE_ERROR;
    LayerState& s = layer();
    // Cleared first, so functions beyond a shorter browser table are null and not left from an
    // earlier start.
    s.browser = NPNetscapeFuncs{};
    // The smaller size bounds the copy: a longer table from a newer browser must not run past this
    // one.
    std::memcpy(&s.browser, browser, std::min<size_t>(browser->size, sizeof(NPNetscapeFuncs)));
    // Kept aside because clearing the table also wipes the size its owner stored there.
    const uint16_t size = table->size;
    *table = NPPluginFuncs{};
    table->size = size;
    table->version = static_cast<uint16_t>((NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR);
    table->newp = newInstance;
    table->destroy = destroyInstance;
    table->setwindow = setWindow;
    table->newstream = newStream;
    table->destroystream = destroyStream;
    table->asfile = streamAsFile;
    table->writeready = writeReady;
    table->write = write;
    table->print = print;
    table->event = handleEvent;
    table->urlnotify = urlNotify;
    table->javaClass = nullptr;
    table->getvalue = getValue;
    table->setvalue = setValue;
    // Without a plug-in object, for example when no installation was found, the module reports
    // failure although the table is filled.
    return plugin() != nullptr ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR;
}

QNP_EXPORT NPError NP_Shutdown(void) {
    LayerState& s = layer();
    // The plug-in object goes before the application, so its destructor still finds one.
    delete s.plugin;
    s.plugin = nullptr;
    QApplication* own = s.ownApplication;
    // Null when the host brought its own application; the delete then does nothing and the host's
    // stays.
    s.ownApplication = nullptr;
    delete own;
    return NPERR_NO_ERROR;
}

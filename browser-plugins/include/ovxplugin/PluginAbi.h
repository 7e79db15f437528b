// The browser plug-in interface between a browser and our plug-in modules on
// Unix: the records and the two function tables they exchange, the module's
// entry points and its script objects. Written for this system from what its
// plug-ins need; a browser (the test browser) fills the browser table, a
// module fills the plug-in table in NP_Initialize.
//
// Tables start with their size in bytes and a version (major in the high
// byte, minor in the low byte); a browser's table must hold at least its
// first 40 functions, a plug-in's all 14 of its entries.
#ifndef OVX_PLUGIN_PLUGINABI_H
#define OVX_PLUGIN_PLUGINABI_H

#include <cstddef>
#include <cstdint>

extern "C" {

// Both sides are built separately and meet only through these records, so the widths are fixed by
// the binary interface: answers and reasons take 16 bits, NPBool one byte. The script functions
// below use the C++ bool instead.
typedef int16_t NPError;
typedef int16_t NPReason;
typedef uint8_t NPBool;
typedef char NPUTF8;
typedef char* NPMIMEType;

// Answers.
enum : NPError {
    // Zero is success and the other values are errors. The numbers cross the module boundary, so
    // they keep their values.
    NPERR_NO_ERROR = 0,
    NPERR_GENERIC_ERROR = 1,
    NPERR_INVALID_INSTANCE_ERROR = 2,
    NPERR_INVALID_FUNCTABLE_ERROR = 3,
    NPERR_MODULE_LOAD_FAILED_ERROR = 4,
    NPERR_OUT_OF_MEMORY_ERROR = 5,
    NPERR_INVALID_PLUGIN_ERROR = 6,
    NPERR_INVALID_PLUGIN_DIR_ERROR = 7,
    NPERR_INCOMPATIBLE_VERSION_ERROR = 8,
    NPERR_INVALID_PARAM = 9,
    NPERR_INVALID_URL = 10,
    NPERR_FILE_NOT_FOUND = 11,
    NPERR_NO_DATA = 12,
    NPERR_STREAM_NOT_SEEKABLE = 13
};

// Why a stream or URL request ended.
enum : NPReason { NPRES_DONE = 0, NPRES_NETWORK_ERR = 1, NPRES_USER_BREAK = 2 };

// Embed modes and stream delivery.
enum : uint16_t { NP_EMBED = 1, NP_FULL = 2 };
// How a stream's data reaches the plug-in. The value travels through the stype argument of
// newstream: the browser may put a proposal there and the plug-in may overwrite it before it
// returns.
enum : uint16_t { NP_NORMAL = 1, NP_SEEK = 2, NP_ASFILE = 3, NP_ASFILEONLY = 4 };

// The version of the interface this side implements: 0.16.
constexpr uint16_t NP_VERSION_MAJOR = 0;
// NP_Initialize packs both numbers into one word, (0 << 8) | 16 = 0x0010, and puts it in the
// plug-in table.
constexpr uint16_t NP_VERSION_MINOR = 16;

// One embed: the plug-in's data and the browser's.
typedef struct NPP_t {
    // Set by newInstance to the embed's record and reset to null by destroyInstance, so a handler
    // called outside that span finds no record.
    void* pdata;
    // Belongs to the browser; the plug-in layer neither reads nor writes it.
    void* ndata;
} NPP_t;
// The handle passed to the handlers; it is a pointer to the browser's record, so its address
// stands for the embed.
typedef NPP_t* NPP;

// Edges, not a position and a size: the width is right - left and the height is bottom - top.
typedef struct NPRect {
    uint16_t top;
    uint16_t left;
    uint16_t bottom;
    uint16_t right;
} NPRect;

// Tells whether the plug-in gets a window of its own or a drawable to paint on.
enum : int32_t { NPWindowTypeWindow = 1, NPWindowTypeDrawable = 2 };

// The embed's window: an X window id the plug-in places its own window in.
typedef struct NPWindow {
    // An X window id, not a pointer. The layer takes 0 as "no window": it removes the widget and
    // makes no new one.
    unsigned long window;
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
    // The layer reads the window id, position and size alone; the clip rectangle, ws_info and type
    // go unused there.
    NPRect clipRect;
    void* ws_info;
    int32_t type;
} NPWindow;

// A stream the browser delivers to an embed; end is its length in bytes, 0
// when unknown.
typedef struct NPStream {
    // Points to the layer's PluginStream from newStream until that object is destroyed, which
    // resets it to null. Later calls for the stream therefore find null and do nothing with it.
    void* pdata;
    void* ndata;
    const char* url;
    // Being 32 bits wide, this cannot state a length of 4 GiB or more.
    uint32_t end;
    uint32_t lastmodified;
    void* notifyData;
    const char* headers;
} NPStream;

// The layer writes pluginPrinted from the instance's printFullPage and leaves the other two
// members alone.
typedef struct NPFullPrint {
    NPBool pluginPrinted;  // out: the plug-in printed the page itself
    NPBool printOne;
    void* platformPrint;
} NPFullPrint;

typedef struct NPEmbedPrint {
    NPWindow window;
    void* platformPrint;
} NPEmbedPrint;

// The mode decides which member of the union holds data, so it has to be read before the union is
// touched.
typedef struct NPPrint {
    uint16_t mode;  // NP_FULL or NP_EMBED
    union {
        NPFullPrint fullPrint;
        NPEmbedPrint embedPrint;
    } print;
} NPPrint;

// Values a browser asks of a plug-in, and a plug-in of a browser.
typedef enum NPPVariable {
    // The numbers are part of the interface and their gaps must stay. The answer is written
    // through a void pointer whose real type depends on the variable: for the two texts it is a
    // const char*.
    NPPVpluginNameString = 1,
    NPPVpluginDescriptionString = 2,
    // The answer is a single NPBool byte, so writing an int here would overrun the caller's
    // variable.
    NPPVpluginNeedsXEmbed = 14,
    // The answer is an NPObject* that carries a reference of its own, which the caller has to
    // release.
    NPPVpluginScriptableNPObject = 15
} NPPVariable;

// Numbered apart from NPPVariable: 14 and 15 occur in both lists with different meanings, so a
// value makes sense only together with the direction of the question.
typedef enum NPNVariable {
    NPNVxDisplay = 1,
    NPNVxtAppContext = 2,
    NPNVToolkit = 13,
    NPNVSupportsXEmbedBool = 14,
    NPNVWindowNPObject = 15
} NPNVariable;

// Script objects.
typedef void* NPIdentifier;
// Declared ahead because objects point to their class while the class's functions take objects.
struct NPClass;

// The header of a script object. An implementation places it as the first member of a larger
// record, so one address serves as both; the layer's NPScriptableInstance is built this way.
typedef struct NPObject {
    struct NPClass* _class;
    uint32_t referenceCount;
} NPObject;

// A counted UTF-8 text: its bytes need no terminating NUL.
typedef struct NPString {
    // The text is bounded by UTF8Length alone, so a reader must not look for a NUL; the layer
    // treats a null pointer as an empty text.
    const NPUTF8* UTF8Characters;
    uint32_t UTF8Length;
} NPString;

// Numbered from 0 to 6 in this order, so a zero-filled NPVariant is of type void. Reordering would
// change what the other side reads.
typedef enum NPVariantType {
    NPVariantType_Void,
    NPVariantType_Null,
    NPVariantType_Bool,
    NPVariantType_Int32,
    NPVariantType_Double,
    NPVariantType_String,
    NPVariantType_Object
} NPVariantType;

// The type tells which union member is valid. A text returned to the browser lies in memory from
// the browser's own allocator, so that the browser can free it.
typedef struct NPVariant {
    NPVariantType type;
    union {
        bool boolValue;
        int32_t intValue;
        double doubleValue;
        NPString stringValue;
        NPObject* objectValue;
    } value;
} NPVariant;

// Called by the browser's createobject; it returns an object whose first bytes are the NPObject
// header, or null on failure.
typedef NPObject* (*NPAllocateFunctionPtr)(NPP npp, struct NPClass* aClass);
typedef void (*NPDeallocateFunctionPtr)(NPObject* npobj);
typedef void (*NPInvalidateFunctionPtr)(NPObject* npobj);
typedef bool (*NPHasMethodFunctionPtr)(NPObject* npobj, NPIdentifier name);
// Returns false when the call could not be made. The arguments belong to the caller, and an answer
// goes into result.
typedef bool (*NPInvokeFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                                    NPVariant* result);
typedef bool (*NPInvokeDefaultFunctionPtr)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                           NPVariant* result);
typedef bool (*NPHasPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPGetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, NPVariant* result);
typedef bool (*NPSetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* value);
typedef bool (*NPRemovePropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);

// The version goes into structVersion and tells a reader which function entries the class has.
constexpr uint32_t NP_CLASS_STRUCT_VERSION = 1;

// Entries are found by position, and scriptClass in the layer is filled by position too, so an
// entry cannot be moved or inserted without breaking both.
typedef struct NPClass {
    uint32_t structVersion;
    NPAllocateFunctionPtr allocate;
    NPDeallocateFunctionPtr deallocate;
    NPInvalidateFunctionPtr invalidate;
    NPHasMethodFunctionPtr hasMethod;
    NPInvokeFunctionPtr invoke;
    NPInvokeDefaultFunctionPtr invokeDefault;
    NPHasPropertyFunctionPtr hasProperty;
    NPGetPropertyFunctionPtr getProperty;
    NPSetPropertyFunctionPtr setProperty;
    NPRemovePropertyFunctionPtr removeProperty;
} NPClass;

// The plug-in's handlers.
typedef NPError (*NPP_NewProcPtr)(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc, char* argn[],
                                  char* argv[], void* saved);
typedef NPError (*NPP_DestroyProcPtr)(NPP instance, void** save);
typedef NPError (*NPP_SetWindowProcPtr)(NPP instance, NPWindow* window);
// stype works both ways: it holds the browser's delivery mode on entry and the plug-in's choice on
// return.
typedef NPError (*NPP_NewStreamProcPtr)(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                                        uint16_t* stype);
typedef NPError (*NPP_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPP_StreamAsFileProcPtr)(NPP instance, NPStream* stream, const char* fname);
// Answers how many bytes the plug-in is ready to take; the browser asks before it writes.
typedef int32_t (*NPP_WriteReadyProcPtr)(NPP instance, NPStream* stream);
// Returns the number of bytes taken, or a negative number for an error, which ends the stream.
typedef int32_t (*NPP_WriteProcPtr)(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
typedef void (*NPP_PrintProcPtr)(NPP instance, NPPrint* platformPrint);
typedef int16_t (*NPP_HandleEventProcPtr)(NPP instance, void* event);
typedef void (*NPP_URLNotifyProcPtr)(NPP instance, const char* url, NPReason reason, void* notifyData);
typedef NPError (*NPP_GetValueProcPtr)(NPP instance, NPPVariable variable, void* value);
typedef NPError (*NPP_SetValueProcPtr)(NPP instance, NPNVariable variable, void* value);

// The plug-in table: 14 entries after size and version.
typedef struct NPPluginFuncs {
    // The caller fills in size before NP_Initialize, which refuses a table smaller than
    // kSmallestPluginTable and hands the size back unchanged.
    uint16_t size;
    uint16_t version;
    NPP_NewProcPtr newp;
    NPP_DestroyProcPtr destroy;
    NPP_SetWindowProcPtr setwindow;
    NPP_NewStreamProcPtr newstream;
    NPP_DestroyStreamProcPtr destroystream;
    NPP_StreamAsFileProcPtr asfile;
    NPP_WriteReadyProcPtr writeready;
    NPP_WriteProcPtr write;
    NPP_PrintProcPtr print;
    NPP_HandleEventProcPtr event;
    NPP_URLNotifyProcPtr urlnotify;
    // A data pointer among the functions. It counts as one of the 14 entries and is set to null,
    // but must keep its place for the entries after it.
    void* javaClass;
    NPP_GetValueProcPtr getvalue;
    NPP_SetValueProcPtr setvalue;
} NPPluginFuncs;

// The browser's functions.
typedef NPError (*NPN_GetURLProcPtr)(NPP instance, const char* url, const char* window);
typedef NPError (*NPN_PostURLProcPtr)(NPP instance, const char* url, const char* window, uint32_t len,
                                      const char* buf, NPBool file);
typedef NPError (*NPN_RequestReadProcPtr)(NPStream* stream, void* rangeList);
typedef NPError (*NPN_NewStreamProcPtr)(NPP instance, NPMIMEType type, const char* window, NPStream** stream);
typedef int32_t (*NPN_WriteProcPtr)(NPP instance, NPStream* stream, int32_t len, void* buffer);
typedef NPError (*NPN_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPN_StatusProcPtr)(NPP instance, const char* message);
typedef const char* (*NPN_UserAgentProcPtr)(NPP instance);
// Memory that changes hands between browser and plug-in comes from here and goes back through
// memfree, since the two sides may use different heaps.
typedef void* (*NPN_MemAllocProcPtr)(uint32_t size);
typedef void (*NPN_MemFreeProcPtr)(void* ptr);
typedef uint32_t (*NPN_MemFlushProcPtr)(uint32_t size);
typedef void (*NPN_ReloadPluginsProcPtr)(NPBool reloadPages);
typedef void* (*NPN_GetJavaEnvProcPtr)(void);
typedef void* (*NPN_GetJavaPeerProcPtr)(NPP instance);
// notifyData is handed back unchanged in urlnotify, which lets the plug-in match an answer to its
// request.
typedef NPError (*NPN_GetURLNotifyProcPtr)(NPP instance, const char* url, const char* window, void* notifyData);
typedef NPError (*NPN_PostURLNotifyProcPtr)(NPP instance, const char* url, const char* window, uint32_t len,
                                            const char* buf, NPBool file, void* notifyData);
typedef NPError (*NPN_GetValueProcPtr)(NPP instance, NPNVariable variable, void* value);
typedef NPError (*NPN_SetValueProcPtr)(NPP instance, NPPVariable variable, void* value);
typedef void (*NPN_InvalidateRectProcPtr)(NPP instance, NPRect* rect);
typedef void (*NPN_InvalidateRegionProcPtr)(NPP instance, void* region);
typedef void (*NPN_ForceRedrawProcPtr)(NPP instance);
// The same name yields the same identifier, so identifiers can be compared as pointers and used as
// map keys, as the layer does.
typedef NPIdentifier (*NPN_GetStringIdentifierProcPtr)(const NPUTF8* name);
typedef void (*NPN_GetStringIdentifiersProcPtr)(const NPUTF8** names, int32_t nameCount,
                                                NPIdentifier* identifiers);
typedef NPIdentifier (*NPN_GetIntIdentifierProcPtr)(int32_t intid);
typedef bool (*NPN_IdentifierIsStringProcPtr)(NPIdentifier identifier);
typedef NPUTF8* (*NPN_UTF8FromIdentifierProcPtr)(NPIdentifier identifier);
typedef int32_t (*NPN_IntFromIdentifierProcPtr)(NPIdentifier identifier);
// Runs the class's allocate function, so the object may be larger than NPObject; its memory is
// laid out by the class.
typedef NPObject* (*NPN_CreateObjectProcPtr)(NPP npp, NPClass* aClass);
typedef NPObject* (*NPN_RetainObjectProcPtr)(NPObject* obj);
// Gives up one reference. When the last is gone the class's deallocate runs and the object must
// not be used again.
typedef void (*NPN_ReleaseObjectProcPtr)(NPObject* obj);
typedef bool (*NPN_InvokeProcPtr)(NPP npp, NPObject* obj, NPIdentifier methodName, const NPVariant* args,
                                  uint32_t argCount, NPVariant* result);
typedef bool (*NPN_InvokeDefaultProcPtr)(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount,
                                         NPVariant* result);
typedef bool (*NPN_EvaluateProcPtr)(NPP npp, NPObject* obj, NPString* script, NPVariant* result);
typedef bool (*NPN_GetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName, NPVariant* result);
typedef bool (*NPN_SetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName, const NPVariant* value);
typedef bool (*NPN_RemovePropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasMethodProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef void (*NPN_ReleaseVariantValueProcPtr)(NPVariant* variant);
typedef void (*NPN_SetExceptionProcPtr)(NPObject* obj, const NPUTF8* message);
typedef bool (*NPN_PushPopupsEnabledStateProcPtr)(NPP npp, NPBool enabled);
typedef bool (*NPN_PopPopupsEnabledStateProcPtr)(NPP npp);

// The browser table: 42 functions after size and version.
typedef struct NPNetscapeFuncs {
    // May differ from sizeof(NPNetscapeFuncs): NP_Initialize copies the smaller of the two sizes
    // into a zeroed table, so functions the browser lacks read as null.
    uint16_t size;
    uint16_t version;
    NPN_GetURLProcPtr geturl;
    NPN_PostURLProcPtr posturl;
    NPN_RequestReadProcPtr requestread;
    NPN_NewStreamProcPtr newstream;
    NPN_WriteProcPtr write;
    NPN_DestroyStreamProcPtr destroystream;
    NPN_StatusProcPtr status;
    NPN_UserAgentProcPtr uagent;
    NPN_MemAllocProcPtr memalloc;
    NPN_MemFreeProcPtr memfree;
    NPN_MemFlushProcPtr memflush;
    NPN_ReloadPluginsProcPtr reloadplugins;
    NPN_GetJavaEnvProcPtr getJavaEnv;
    NPN_GetJavaPeerProcPtr getJavaPeer;
    NPN_GetURLNotifyProcPtr geturlnotify;
    NPN_PostURLNotifyProcPtr posturlnotify;
    NPN_GetValueProcPtr getvalue;
    NPN_SetValueProcPtr setvalue;
    NPN_InvalidateRectProcPtr invalidaterect;
    NPN_InvalidateRegionProcPtr invalidateregion;
    NPN_ForceRedrawProcPtr forceredraw;
    NPN_GetStringIdentifierProcPtr getstringidentifier;
    NPN_GetStringIdentifiersProcPtr getstringidentifiers;
    NPN_GetIntIdentifierProcPtr getintidentifier;
    NPN_IdentifierIsStringProcPtr identifierisstring;
    NPN_UTF8FromIdentifierProcPtr utf8fromidentifier;
    NPN_IntFromIdentifierProcPtr intfromidentifier;
    NPN_CreateObjectProcPtr createobject;
    NPN_RetainObjectProcPtr retainobject;
    NPN_ReleaseObjectProcPtr releaseobject;
    NPN_InvokeProcPtr invoke;
    NPN_InvokeDefaultProcPtr invokeDefault;
    NPN_EvaluateProcPtr evaluate;
    NPN_GetPropertyProcPtr getproperty;
    NPN_SetPropertyProcPtr setproperty;
    NPN_RemovePropertyProcPtr removeproperty;
    NPN_HasPropertyProcPtr hasproperty;
    NPN_HasMethodProcPtr hasmethod;
    NPN_ReleaseVariantValueProcPtr releasevariantvalue;
    NPN_SetExceptionProcPtr setexception;
    // These last two lie past the required 40 functions and have to be checked for null before a
    // call.
    NPN_PushPopupsEnabledStateProcPtr pushpopupsenabledstate;
    NPN_PopPopupsEnabledStateProcPtr poppopupsenabledstate;
} NPNetscapeFuncs;

// The module's entry points.
typedef const char* (*NP_GetMIMEDescriptionFunc)(void);
// Asks about the module as a whole, without an embed, which is why no NPP is passed.
typedef NPError (*NP_GetValueFunc)(void* future, NPPVariable variable, void* value);
typedef NPError (*NP_InitializeFunc)(const NPNetscapeFuncs* browser, NPPluginFuncs* plugin);
typedef NPError (*NP_ShutdownFunc)(void);

}  // extern "C"

// A browser table must hold its first 40 functions (up to and including
// setexception); a plug-in table all of its entries.
constexpr size_t kSmallestBrowserTable = offsetof(NPNetscapeFuncs, pushpopupsenabledstate);
// With 8-byte pointers this is 8 + 14 * 8 = 120 bytes.
constexpr size_t kSmallestPluginTable = sizeof(NPPluginFuncs);

#if defined(__LP64__)
// These checks fix the 64-bit layout at build time; a change that moves a member stops the build
// instead of breaking calls at run time.
static_assert(sizeof(void*) == 8, "64-bit records");
// Two 16-bit members take 4 bytes, and 4 bytes of padding bring the first pointer to offset 8.
static_assert(offsetof(NPNetscapeFuncs, geturl) == 8, "the functions follow size and version");
static_assert(sizeof(NPNetscapeFuncs) == 8 + 42 * 8, "42 browser functions");
// That is 328 bytes, against 344 for the full table of 42 functions.
static_assert(kSmallestBrowserTable == 8 + 40 * 8, "the browser's first 40 functions");
static_assert(sizeof(NPPluginFuncs) == 8 + 14 * 8, "14 plug-in entries");
// A variant is a 4-byte type, 4 bytes of padding and the 16-byte text, its largest member.
static_assert(sizeof(NPString) == 16 && sizeof(NPVariant) == 24, "script values");
static_assert(sizeof(NPObject) == 16, "script objects");
// 8 for the id, 16 for position and size, 8 for the clip rectangle, 8 for ws_info, and 4 for the
// type with 4 of padding.
static_assert(sizeof(NPWindow) == 48, "the embed's window");
static_assert(sizeof(NPStream) == 48, "streams");
#endif

#endif

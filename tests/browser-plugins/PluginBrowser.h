// A browser played in the test's own process: it loads a plug-in module,
// hands it a browser table, makes embeds and streams and calls script
// objects, and records what the plug-in asked of it (URLs, broken-off
// streams). Windows for embeds are native widgets of the test.
#ifndef OVX_TESTS_PLUGINBROWSER_H
#define OVX_TESTS_PLUGINBROWSER_H

#include <gtest/gtest.h>
#include <ovxplugin/PluginAbi.h>

#include <QApplication>
#include <QByteArray>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ovxtest {

// A URL a plug-in asked for.
struct UrlRequest {
    NPP instance;
    std::string url;
    std::string window;  // empty: the embed itself
};

class PluginBrowser {
public:
    // The module at that path, loaded and initialised with a table of the
    // given version (minor 27 unless told).
    explicit PluginBrowser(const std::string& path, uint16_t version = 27) {
        current() = this;
        module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(module_, nullptr) << dlerror();
        if (module_ == nullptr) return;
        initialize_ = reinterpret_cast<NP_InitializeFunc>(dlsym(module_, "NP_Initialize"));
        shutdown_ = reinterpret_cast<NP_ShutdownFunc>(dlsym(module_, "NP_Shutdown"));
        mimeDescription_ = reinterpret_cast<NP_GetMIMEDescriptionFunc>(dlsym(module_, "NP_GetMIMEDescription"));
        getValue_ = reinterpret_cast<NP_GetValueFunc>(dlsym(module_, "NP_GetValue"));
        table_ = browserTable(version);
        plugin_.size = sizeof(NPPluginFuncs);
        if (initialize_ != nullptr) initialized_ = initialize_(&table_, &plugin_);
    }
    ~PluginBrowser() {
        releaseScriptObjects();
        for (auto& embed : embeds_)
            if (embed->pdata != nullptr) plugin_.destroy(embed.get(), nullptr);
        if (shutdown_ != nullptr) shutdown_();
        // Plug-in modules stay loaded (their Qt code must): nothing to close.
        current() = nullptr;
    }
    PluginBrowser(const PluginBrowser&) = delete;
    PluginBrowser& operator=(const PluginBrowser&) = delete;

    static NPNetscapeFuncs browserTable(uint16_t minor) {
        NPNetscapeFuncs t{};
        t.size = sizeof(NPNetscapeFuncs);
        t.version = minor;
        t.geturl = &getUrl;
        t.destroystream = &destroyStream;
        t.memalloc = [](uint32_t size) { return std::malloc(size); };
        t.memfree = [](void* p) { std::free(p); };
        t.getvalue = [](NPP, NPNVariable variable, void* value) -> NPError {
            if (variable != NPNVSupportsXEmbedBool || value == nullptr) return NPERR_GENERIC_ERROR;
            *static_cast<NPBool*>(value) = 1;
            return NPERR_NO_ERROR;
        };
        t.getstringidentifier = &identifier;
        t.utf8fromidentifier = [](NPIdentifier id) -> NPUTF8* {
            return strdup(static_cast<const std::string*>(id)->c_str());
        };
        t.identifierisstring = [](NPIdentifier) { return true; };
        t.createobject = [](NPP npp, NPClass* aClass) -> NPObject* {
            NPObject* object = aClass->allocate != nullptr ? aClass->allocate(npp, aClass) : nullptr;
            if (object != nullptr) {
                object->_class = aClass;
                object->referenceCount = 1;
            }
            return object;
        };
        t.retainobject = [](NPObject* object) {
            if (object != nullptr) ++object->referenceCount;
            return object;
        };
        t.releaseobject = [](NPObject* object) {
            if (object != nullptr && --object->referenceCount == 0 && object->_class->deallocate != nullptr)
                object->_class->deallocate(object);
        };
        t.releasevariantvalue = [](NPVariant* v) {
            if (v != nullptr && v->type == NPVariantType_String) std::free(const_cast<char*>(v->value.stringValue.UTF8Characters));
            if (v != nullptr) v->type = NPVariantType_Void;
        };
        return t;
    }

    bool loaded() const { return module_ != nullptr; }
    NPError initialized() const { return initialized_; }
    NP_InitializeFunc initialize() const { return initialize_; }
    const NPPluginFuncs& plugin() const { return plugin_; }
    const char* mimeDescription() const { return mimeDescription_ != nullptr ? mimeDescription_() : nullptr; }
    const char* value(NPPVariable variable) const {
        const char* text = nullptr;
        return getValue_ != nullptr && getValue_(nullptr, variable, &text) == NPERR_NO_ERROR ? text : nullptr;
    }

    // A new embed with its attributes; null when the plug-in refused it.
    NPP embed(const std::vector<std::pair<std::string, std::string>>& attributes, const char* type) {
        embeds_.push_back(std::make_unique<NPP_t>(NPP_t{nullptr, this}));
        NPP npp = embeds_.back().get();
        std::vector<char*> names, values;
        for (const auto& a : attributes) {
            names.push_back(const_cast<char*>(a.first.c_str()));
            values.push_back(const_cast<char*>(a.second.c_str()));
        }
        const NPError e = plugin_.newp(const_cast<char*>(type), npp, NP_EMBED, static_cast<int16_t>(names.size()),
                                       names.data(), values.data(), nullptr);
        return e == NPERR_NO_ERROR ? npp : nullptr;
    }
    void destroy(NPP npp) { plugin_.destroy(npp, nullptr); }

    // Gives the embed a window: a native widget of the test, shown.
    QWidget* place(NPP npp, int width, int height) {
        windows_.push_back(std::make_unique<QWidget>());
        QWidget* window = windows_.back().get();
        window->resize(width, height);
        window->show();
        setWindow(npp, window->winId(), width, height);
        return window;
    }
    NPError setWindow(NPP npp, unsigned long id, int width, int height) {
        NPWindow w{};
        w.window = id;
        w.width = static_cast<uint32_t>(width);
        w.height = static_cast<uint32_t>(height);
        w.type = NPWindowTypeWindow;
        return plugin_.setwindow(npp, &w);
    }
    // The embed's widget: the plug-in's window inside the test's.
    static QWidget* widgetIn(QWidget* window) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() != nullptr && w->windowHandle()->parent() != nullptr &&
                w->windowHandle()->parent()->winId() == window->winId())
                return w;
        return nullptr;
    }

    // Streams: made, written in pieces, ended.
    struct Stream {
        NPStream record{};
        std::string url;
    };
    Stream* openStream(NPP npp, const std::string& url, uint32_t length, uint16_t* mode = nullptr) {
        streams_.push_back(std::make_unique<Stream>());
        Stream* s = streams_.back().get();
        s->url = url;
        s->record.url = s->url.c_str();
        s->record.end = length;
        uint16_t type = NP_NORMAL;
        const NPError e = plugin_.newstream(npp, const_cast<char*>("application/ovonline3d"), &s->record, 0,
                                            mode != nullptr ? mode : &type);
        return e == NPERR_NO_ERROR ? s : nullptr;
    }
    int32_t write(NPP npp, Stream* s, int32_t offset, const QByteArray& bytes) {
        EXPECT_GT(plugin_.writeready(npp, &s->record), 0);
        return plugin_.write(npp, &s->record, offset, static_cast<int32_t>(bytes.size()),
                             const_cast<char*>(bytes.constData()));
    }
    NPError end(NPP npp, Stream* s, NPReason reason = NPRES_DONE) {
        return plugin_.destroystream(npp, &s->record, reason);
    }
    // A whole stream in pieces of the given size, with its length known or not.
    void deliver(NPP npp, const QByteArray& bytes, int piece, bool knownLength) {
        Stream* s = openStream(npp, "file:///stream.ovx", knownLength ? static_cast<uint32_t>(bytes.size()) : 0);
        ASSERT_NE(s, nullptr);
        for (int at = 0; at < bytes.size(); at += piece) EXPECT_EQ(write(npp, s, at, bytes.mid(at, piece)), bytes.mid(at, piece).size());
        end(npp, s);
    }

    // Script calls on the embed's script object.
    NPObject* scriptObject(NPP npp) {
        NPObject* object = nullptr;
        if (plugin_.getvalue(npp, NPPVpluginScriptableNPObject, &object) != NPERR_NO_ERROR) return nullptr;
        scripted_.push_back(object);
        return object;
    }
    // A text argument; it points into the caller's bytes, which must outlive
    // it (a literal does; a temporary string would not).
    static NPVariant text(const char* s) { return text(s, std::strlen(s)); }
    static NPVariant text(const std::string& s) { return text(s.data(), s.size()); }
    static NPVariant text(std::string&&) = delete;
    static NPVariant text(const char* s, size_t length) {
        NPVariant v{};
        v.type = NPVariantType_String;
        v.value.stringValue = NPString{s, static_cast<uint32_t>(length)};
        return v;
    }
    bool invoke(NPObject* object, const char* name, const std::vector<NPVariant>& args, NPVariant* result = nullptr) {
        NPVariant ignored{};
        NPVariant* out = result != nullptr ? result : &ignored;
        const bool ok = object->_class->invoke(object, identifier(name), args.data(),
                                               static_cast<uint32_t>(args.size()), out);
        if (result == nullptr) table_.releasevariantvalue(&ignored);
        return ok;
    }
    // A string result as text; releases it.
    static std::string taken(NPVariant& v) {
        std::string s;
        if (v.type == NPVariantType_String) s.assign(v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length);
        browserTable(27).releasevariantvalue(&v);
        return s;
    }
    void releaseScriptObjects() {
        for (NPObject* o : scripted_) table_.releaseobject(o);
        scripted_.clear();
    }

    static NPIdentifier identifier(const NPUTF8* name) {
        static std::set<std::string> names;
        return const_cast<std::string*>(&*names.insert(name != nullptr ? name : "").first);
    }

    std::vector<UrlRequest> requests;
    int brokenStreams = 0;

private:
    static PluginBrowser*& current() {
        static PluginBrowser* browser = nullptr;
        return browser;
    }
    static NPError getUrl(NPP instance, const char* url, const char* window) {
        if (current() == nullptr || url == nullptr) return NPERR_INVALID_URL;
        current()->requests.push_back({instance, url, window != nullptr ? window : ""});
        return NPERR_NO_ERROR;
    }
    static NPError destroyStream(NPP, NPStream*, NPReason reason) {
        if (current() != nullptr && reason == NPRES_USER_BREAK) ++current()->brokenStreams;
        return NPERR_NO_ERROR;
    }

    void* module_ = nullptr;
    NP_InitializeFunc initialize_ = nullptr;
    NP_ShutdownFunc shutdown_ = nullptr;
    NP_GetMIMEDescriptionFunc mimeDescription_ = nullptr;
    NP_GetValueFunc getValue_ = nullptr;
    NPNetscapeFuncs table_{};
    NPPluginFuncs plugin_{};
    NPError initialized_ = -1;
    std::vector<std::unique_ptr<NPP_t>> embeds_;
    std::vector<std::unique_ptr<QWidget>> windows_;
    std::vector<std::unique_ptr<Stream>> streams_;
    std::vector<NPObject*> scripted_;
};

}  // namespace ovxtest

#endif

// A fixture for the Qt module's tests: one Qt application per test program
// (xcb, software OpenGL, a compatibility-profile default surface format set
// before it exists), a started engine with the interface identifiers, the
// module's classes, and stand-ins for the application (a settings store) and
// for base values (strings, integers, colours and bitmaps).
#ifndef OVX_TESTS_QTSHELLTESTING_H
#define OVX_TESTS_QTSHELLTESTING_H

#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEBitmaps.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/InterfaceIds.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSurfaceFormat>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GuiApplication.h"
#include "WideText.h"

// Success is 0 here, unlike DEInitialize and DELoadModule, which the start-up code below expects
// to return 1.
extern "C" int InitModule(void* argument);

namespace de {
// SetUp calls this itself because it loads no real interface module; startRealModules loads that
// module instead and does not call this.
bool registerInterfaceStrings();
int interfaceStringCount();
}  // namespace de

namespace ovxtest {

inline QApplication* qtApplication() { return guiApplication(); }

// Lets Qt run for a while, handling events.
inline void pump(int milliseconds) {
    // The time is checked after each pass, so pump(0) still handles pending events once, which the
    // dock tests rely on. The 5 caps a single pass in milliseconds, so a long wait is made of many
    // short passes.
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (timer.elapsed() < milliseconds);
}

// Values of the stand-in objects, by object.
struct StandIns {
    // Entries are keyed by object address and outlive the object; they go when TearDown replaces
    // the whole StandIns.
    std::map<sDEObject*, std::u16string> strings;
    std::map<sDEObject*, int> ints;
    // get_bitmap_info hands out a pointer into this vector. Adding other bitmaps does not move it,
    // since map nodes stay put, but changing this entry's vector may.
    std::map<sDEObject*, std::vector<unsigned char>> pixels;
    std::map<sDEObject*, std::pair<int, int>> sizes;
    // Integer, double and boolean settings share this one store of doubles, so a value set as one
    // type can be read as another.
    std::map<sDEObject*, std::map<std::u16string, double>> settings;
    std::map<sDEObject*, std::map<std::u16string, std::u16string>> settingStrings;
    std::map<sDEObject*, DEMenuInfo> menus;
    // Answers of the application to messages other than settings, by message.
    std::map<int, std::function<int(sDEObject*, void*)>> applicationAnswers;

    // A static inside an inline function is one object for the whole program, so every test source
    // that includes this header sees the same values.
    static StandIns& get() {
        static StandIns s;
        return s;
    }
};

// Bitmap creation argument.
struct BitmapSpec {
    int width;
    int height;
    // Four bytes per pixel. bitmapProc copies them at creation, so the spec need only live until
    // DECreateObject returns.
    std::vector<unsigned char> rgba;
};

inline int stringProc(sDEObject* o, int message, void* argument) {
    auto& s = StandIns::get();
    // The text is copied up to its terminating zero, and the message still goes on to object_proc
    // below, so the base class sees the creation too.
    if (message == DE_ID_NOTIFY_CREATION && argument) s.strings[o] = static_cast<const DEWChar*>(argument);
    if (message == DE_ID_GET_STRING_VALUE) {
        auto* out = static_cast<sDEOutStream*>(argument);
        const std::u16string& text = s.strings[o];
        // The length counts UTF-16 units, not bytes. An empty or unset string writes nothing, and
        // the answer is 0 either way.
        if (!text.empty()) out->write(out->user, text.c_str(), static_cast<int>(text.size()));
        return 0;
    }
    return object_proc(o, message, argument);
}

inline int intProc(sDEObject* o, int message, void* argument) {
    auto& s = StandIns::get();
    if (message == DE_ID_QUERY_ACCEPT_MEMBER) return 1;
    // The value travels in the pointer itself, not behind it, so a null argument simply means 0.
    // addInt packs it the same way.
    if (message == DE_ID_NOTIFY_CREATION)
        s.ints[o] = static_cast<int>(reinterpret_cast<std::intptr_t>(argument));
    // The same procedure serves the int and colour classes, so either message is answered from the
    // one stored integer.
    if (message == DE_ID_GET_INT_VALUE || message == DE_ID_GET_COLOR_VALUE) {
        *static_cast<int*>(argument) = s.ints[o];
        return 1;
    }
    return object_proc(o, message, argument);
}

inline int bitmapProc(sDEObject* o, int message, void* argument) {
    auto& s = StandIns::get();
    if (message == DE_ID_NOTIFY_CREATION && argument) {
        auto* spec = static_cast<BitmapSpec*>(argument);
        s.pixels[o] = spec->rgba;
        s.sizes[o] = {spec->width, spec->height};
    }
    if (message == DE_ID_GET_BITMAP_INFO) {
        auto* info = static_cast<DEBitmapInfo*>(argument);
        // This must come before the lookups below, whose operator[] would add an empty entry. A
        // bitmap created without a spec therefore answers -1 rather than a size of 0 by 0.
        if (s.pixels.count(o) == 0) return -1;
        info->width = s.sizes[o].first;
        info->height = s.sizes[o].second;
        info->pixels = s.pixels[o].data();
        return 1;
    }
    return object_proc(o, message, argument);
}

// Menus (and any other container the tests need): accept members and
// attributes; get_menu_info answers what the test stored.
inline int containerProc(sDEObject* o, int message, void* argument) {
    auto& s = StandIns::get();
    if (message == DE_ID_QUERY_ACCEPT_MEMBER || message == DE_ID_QUERY_ACCEPT_ATTRIBUTE) return 1;
    if (message == DE_ID_GET_MENU_INFO) {
        // find is used so that a menu with nothing stored answers -1 and stays absent from the
        // map.
        auto it = s.menus.find(o);
        if (it == s.menus.end()) return -1;
        *static_cast<DEMenuInfo*>(argument) = it->second;
        return 1;
    }
    return object_proc(o, message, argument);
}

// The application stand-in: a settings store with "default_" fallbacks, and
// answers that tests install for other messages.
inline int applicationProc(sDEObject* o, int message, void* argument) {
    auto& s = StandIns::get();
    // Tries the exact key first, then the default. If "app_settings/x" is missing,
    // "default_app_settings/x" is tried; a key without that prefix is just looked up again and
    // fails. On failure the target value is left untouched.
    auto lookup = [&](const std::u16string& key, double* value) {
        auto& store = s.settings[o];
        auto it = store.find(key);
        if (it == store.end()) {
            std::u16string fallback = key;
            if (key.rfind(u"app_settings/", 0) == 0) fallback = u"default_" + key;
            it = store.find(fallback);
        }
        if (it == store.end()) return false;
        *value = it->second;
        return true;
    };
    switch (message) {
        case DE_ID_GET_SETTINGS_INT_VALUE: {
            auto* info = static_cast<DESettingsIntValueInfo*>(argument);
            double v = 0;
            if (!lookup(info->key, &v)) return 0;
            // The stored double is truncated toward zero, so 2.9 reads as 2.
            info->value = static_cast<int>(v);
            return 1;
        }
        case DE_ID_SET_SETTINGS_INT_VALUE: {
            auto* info = static_cast<DESettingsIntValueInfo*>(argument);
            // Stored under the plain key, which lookup tries first, so from now on it hides any
            // default.
            s.settings[o][info->key] = info->value;
            return 1;
        }
        case DE_ID_GET_SETTINGS_DOUBLE_VALUE: {
            auto* info = static_cast<DESettingsDoubleValueInfo*>(argument);
            // lookup writes straight into the record, so a missing setting leaves the caller's
            // value as it was.
            return lookup(info->key, &info->value) ? 1 : 0;
        }
        case DE_ID_GET_SETTINGS_STRING_VALUE: {
            auto* info = static_cast<DESettingsStringValueInfo*>(argument);
            auto& store = s.settingStrings[o];
            // Strings have no "default_" fallback; only the exact key counts.
            auto it = store.find(info->key);
            if (it == store.end()) return 0;
            // The pointer refers to the store's own text and holds only until that entry changes
            // or TearDown clears the store.
            info->value = it->second.c_str();
            return 1;
        }
        case DE_ID_QUERY_ACCEPT_MEMBER:
            return 1;
        case DE_ID_CHECK_SETTINGS_BOOL_VALUE: {
            double v = 0;
            // Here the argument is the key itself, not a record. A missing setting and a stored
            // zero both answer 0.
            return lookup(static_cast<const DEWChar*>(argument), &v) && v != 0 ? 1 : 0;
        }
        default:
            break;
    }
    auto answer = s.applicationAnswers.find(message);
    // The installed answer replaces object_proc completely; one that still needs the base
    // behaviour has to call object_proc itself.
    if (answer != s.applicationAnswers.end()) return answer->second(o, argument);
    return object_proc(o, message, argument);
}

// Starts the engine with the real base, geometry and interface modules and
// this module's classes, the settings class under the application. `started`
// is set once the engine runs; stopRealModules ends what this began.
inline void startRealModules(bool& started) {
    // The Qt application must exist before the module's classes are set up. A failed ASSERT leaves
    // only this function, not the calling test.
    qtApplication();
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    // Set at once, before the modules load, so that a caller can still shut the engine down when a
    // later step fails.
    started = true;
    for (const char16_t* module : {u"base", u"geometry3", u"interface"})
        ASSERT_EQ(DELoadModule(module, nullptr, nullptr), 1) << u8(module);
    ASSERT_EQ(InitModule(nullptr), 0);
    // This comes last because it takes the message procedure of the settings class, which has to
    // be registered by then.
    ASSERT_GT(DERegisterClass(DE_ID_APPLICATION, DE_ID_SETTINGS, 0, DEGetClassMessageProc(DE_ID_SETTINGS)),
              0);
}

inline void stopRealModules() {
    // Modules go in the reverse of their loading order, and the engine ends only after the last of
    // them.
    DEUnloadModule(u"interface");
    DEUnloadModule(u"geometry3");
    DEUnloadModule(u"base");
    DETerminate();
}

// GoogleTest builds a new fixture for each test and calls TearDown even when SetUp fails partway,
// so each test gets its own engine run and the members below record how far SetUp came.
class QtShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtApplication();
        ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
        started = true;
        ASSERT_TRUE(de::registerInterfaceStrings());
        ASSERT_EQ(DERegisterClass(DE_ID_STRING, DE_ID_OBJECT, 0, stringProc), 1);
        ASSERT_EQ(DERegisterClass(DE_ID_INT, DE_ID_OBJECT, 0, intProc), 1);
        ASSERT_EQ(DERegisterClass(DE_ID_COLOR, DE_ID_OBJECT, 0, intProc), 1);
        ASSERT_EQ(DERegisterClass(DE_ID_BITMAP, DE_ID_OBJECT, 0, bitmapProc), 1);
        ASSERT_EQ(DERegisterClass(DE_ID_APPLICATION, DE_ID_OBJECT, 0, applicationProc), 1);
        ASSERT_EQ(DERegisterClass(DE_ID_MENU, DE_ID_OBJECT, 0, containerProc), 1);
        ASSERT_EQ(InitModule(nullptr), 0);
        // Created last, once its class exists. Tests hang their strings, integers and bitmaps on
        // this object as named members.
        application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
    }

    void TearDown() override {
        if (application) DEDestroyObject(application);
        QApplication::processEvents();
        // processEvents does not carry out deleteLater requests made outside a running event loop,
        // so they are flushed here, before the engine ends.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Drops values keyed by addresses that a later test may reuse, and installed answers that
        // may refer to a finished test's variables.
        StandIns::get() = StandIns();
        if (started) DETerminate();
    }

    // Gives an owned object the interned name as its id.
    static void name(sDEObject* object, const std::u16string& text) {
        // ASSERT needs a function returning void, which is why naming is separate from the add
        // functions that return objects. A failure here ends only this function.
        ASSERT_EQ(DEAssignSpecificID(object, DEGetStringIndex(text.c_str(), 1)), 1);
    }

    sDEObject* addString(sDEObject* owner, const std::u16string& memberName, const std::u16string& text) {
        sDEObject* o = DECreateObject(DE_ID_STRING, owner, const_cast<DEWChar*>(text.c_str()));
        // An empty name leaves the object without an id, which the icon tests use to get a bitmap
        // that is not cached.
        if (!memberName.empty()) name(o, memberName);
        return o;
    }

    // Passing DE_ID_COLOR as classId makes a colour, since both classes share intProc.
    sDEObject* addInt(sDEObject* owner, const std::u16string& memberName, int value,
                      int classId = DE_ID_INT) {
        sDEObject* o =
            DECreateObject(classId, owner, reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
        if (!memberName.empty()) name(o, memberName);
        return o;
    }

    // A bitmap of one colour (RGBA bytes).
    sDEObject* addBitmap(sDEObject* owner, const std::u16string& memberName, int width, int height,
                         unsigned r, unsigned g, unsigned b, unsigned a = 255) {
        BitmapSpec spec{width, height, {}};
        // A 3 by 2 bitmap gets 6 pixels and so 24 bytes. A zero width or height gives no pixels at
        // all.
        for (int i = 0; i < width * height; ++i) {
            spec.rgba.insert(spec.rgba.end(), {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                               static_cast<unsigned char>(b), static_cast<unsigned char>(a)});
        }
        sDEObject* o = DECreateObject(DE_ID_BITMAP, owner, &spec);
        if (!memberName.empty()) name(o, memberName);
        return o;
    }

    // Writes directly to the store that applicationProc reads, so no message is sent.
    void setSetting(const std::u16string& key, double value) {
        StandIns::get().settings[application][key] = value;
    }
    // Looks for the exact key only, without the default, so a test can tell a setting really
    // written from one merely defaulted. The value is untouched on false.
    bool setting(const std::u16string& key, double* value) {
        auto& store = StandIns::get().settings[application];
        auto it = store.find(key);
        if (it == store.end()) return false;
        *value = it->second;
        return true;
    }

    sDEObject* application = nullptr;
    bool started = false;
};

}  // namespace ovxtest

#endif

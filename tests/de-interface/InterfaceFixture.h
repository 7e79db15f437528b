// A fixture for the tests of the interface module's internals: the engine
// with the real kernel, the base and geometry modules loaded from
// <build>/bin, and the module's start-up run from the linked objects. A test
// application class derives from settings; a fake document window answers
// activate_tool with notify_tool_activated and records the titles it is given.
#ifndef OVX_TESTS_INTERFACEFIXTURE_H
#define OVX_TESTS_INTERFACEFIXTURE_H

#include <ovxbase/BaseIds.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/InterfaceIds.h>

#include <string>
#include <vector>

#include "BaseModuleFixture.h"
#include "InterfaceSupport.h"

extern "C" int InitModule(void*);

namespace iftest {

struct WindowLog {
    std::vector<std::u16string> titles;
    std::vector<bool> dirty;
    int layoutUpdates = 0;
    int toolActivations = 0;
    int selectionChanges = 0;
    // Context menus opened: the position, the menu, how many views set 3 and
    // how many objects set 1 held while it was open.
    struct Popup {
        int x, y;
        sDEObject* menu;
        int selectedViews;
        int selectedObjects;
    };
    std::vector<Popup> popups;
    std::vector<sDEObject*> autoRotations;  // configure_auto_rotate to the application
    std::vector<sDEObject*> menuActivations;  // the items of notify_menu_activated to the application
    sDEObject* coordinatesWindow = nullptr;    // what get_coordinates_window answers
    int replayNotices = 0;     // notify_replay_construction_state_changed to the application
    int animationNotices = 0;  // notify_animation_state_changed to the application
};

inline WindowLog& windowLog() {
    static WindowLog log;
    return log;
}

inline DEMessageProc& baseSettingsProc() {
    static DEMessageProc proc = nullptr;
    return proc;
}

inline int applicationProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_NOTIFY_SELECTION_CHANGED) ++windowLog().selectionChanges;
    if (message == DE_ID_NOTIFY_REPLAY_CONSTRUCTION_STATE_CHANGED) ++windowLog().replayNotices;
    if (message == DE_ID_NOTIFY_ANIMATION_STATE_CHANGED) ++windowLog().animationNotices;
    if (message == DE_ID_NOTIFY_MENU_ACTIVATED) {
        auto* info = static_cast<DEMenuActivationInfo*>(argument);
        windowLog().menuActivations.push_back(info != nullptr ? info->item : nullptr);
        return 1;
    }
    if (message == DE_ID_GET_COORDINATES_WINDOW) {
        static_cast<DEObjectResultInfo*>(argument)->object = windowLog().coordinatesWindow;
        return windowLog().coordinatesWindow != nullptr ? 1 : 0;
    }
    if (message == DE_ID_CONFIGURE_AUTO_ROTATE) {
        windowLog().autoRotations.push_back(static_cast<sDEObject*>(argument));
        return 1;
    }
    return baseSettingsProc()(object, message, argument);
}

inline int documentWindowProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_SET_WINDOW_TITLE: {
            auto* info = static_cast<DESetWindowTitleInfo*>(argument);
            windowLog().titles.push_back(info != nullptr && info->title != nullptr ? info->title : u"");
            windowLog().dirty.push_back(info != nullptr && info->dirty);
            return 1;
        }
        case DE_ID_UPDATE_WORKSPACE_LAYOUT:
            ++windowLog().layoutUpdates;
            return 1;
        case DE_ID_POPUP_CONTEXT_MENU: {
            auto* info = static_cast<DEPopupContextMenuInfo*>(argument);
            DEDocumentSetInfo views{3, 0, nullptr, nullptr};
            const int size = DEProcessMessage(DEGetOwner(object), DE_ID_GET_DOCUMENT_SET_SIZE, &views);
            DEDocumentSetInfo objects{1, 0, nullptr, nullptr};
            const int selected = DEProcessMessage(DEGetOwner(object), DE_ID_GET_DOCUMENT_SET_SIZE, &objects);
            windowLog().popups.push_back({info->x, info->y, info->menu, size, selected});
            return 1;
        }
        case DE_ID_ACTIVATE_TOOL: {
            ++windowLog().toolActivations;
            sDEObject* document = DEGetOwner(object);
            return document != nullptr ? DEProcessMessage(document, DE_ID_NOTIFY_TOOL_ACTIVATED, argument) : 0;
        }
        default:
            return object_proc(object, message, argument);
    }
}

class InterfaceTest : public ovxtest::BaseModuleTest {
protected:
    void SetUp() override {
        ovxtest::BaseModuleTest::SetUp();
        ASSERT_TRUE(registerBeforeGeometry());
        ASSERT_EQ(DELoadModule(u"geometry3", nullptr, nullptr), 1);
        geometryLoaded = true;
        ASSERT_EQ(InitModule(nullptr), 0);
        baseSettingsProc() = DEGetClassMessageProc(DE_ID_SETTINGS);
        ASSERT_GT(DERegisterClass(DE_ID_APPLICATION, DE_ID_SETTINGS, 0, &applicationProc), 0);
        ASSERT_GT(DERegisterClass(DE_ID_WINDOW, DE_ID_OBJECT, 0, &object_proc), 0);
        ASSERT_GT(DERegisterClass(DE_ID_DOCUMENT_WINDOW, DE_ID_WINDOW, 0, &documentWindowProc), 0);
        windowLog() = WindowLog{};
        application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
    }
    void TearDown() override {
        // The documents go first, as when the program ends: they may still
        // hold tools of the application.
        if (application != nullptr) {
            for (sDEObject* document : de::membersOfClass(application, DE_ID_DOCUMENT)) DEDestroyObject(document);
            DEDestroyObject(application);
        }
        if (geometryLoaded) DEUnloadModule(u"geometry3");
        ovxtest::BaseModuleTest::TearDown();
    }

    // Stand-ins for geometry classes the module has not built yet, registered
    // before it loads.
    virtual bool registerBeforeGeometry() { return true; }

    // A document under the application, with its window.
    sDEObject* makeDocument() {
        sDEObject* document = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
        if (document != nullptr) DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr);
        return document;
    }

    sDEObject* application = nullptr;

private:
    bool geometryLoaded = false;
};

}  // namespace iftest

#endif

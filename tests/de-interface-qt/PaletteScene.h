// A scene for the palette tests: an application stand-in with a main window,
// a document that records what the palettes send it, a page and a view with
// the attributes the test sets, the style menus with their choices, colours
// and a colour palette, and the automatic-rotation speeds.
#ifndef OVX_TESTS_PALETTESCENE_H
#define OVX_TESTS_PALETTESCENE_H

#include <ovxbase/DEGraphicObject.h>
#include <ovxinterface/DEPalettes.h>
#include <ovxinterface/DETools.h>
#include <ovxinterface/DEViews.h>

#include <QApplication>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

#include "QtShellTesting.h"

namespace ovxtest {

// What the document, the view and the page answer, and what they were sent.
struct PaletteSceneLog {
    // Messages are kept in order of arrival across all kinds, while the payloads go to separate
    // lists; the nth set_graphic_attributes_info here belongs to previews[n].
    std::vector<int> documentMessages;       // set_graphic_attributes_info, recover_..., mark_..., set_view_attributes
    std::vector<DEGraphicAttributesInfo> previews;  // set_graphic_attributes_info to the document
    std::vector<DEViewAttributesInfo> documentViewAttributes;
    std::vector<int> applicationMessages;  // set_graphic_attributes_info, notify_menu_activated, set_view_attributes
    std::vector<DEGraphicAttributesInfo> applied;
    std::vector<DEViewAttributesInfo> viewAttributes;
    std::vector<sDEObject*> menusActivated;
    // Copied out whenever the document is asked for its graphic attributes, even when
    // selectionAnswer is 0.
    DEGraphicAttributesInfo selection{};
    int selectionAnswer = 0;
    int menuAnswer = 1;
    DEViewInfo view{};
    int canAutoRotate = 1;
    DEPageInfo page{};
    std::map<sDEObject*, double> reals;
    std::map<sDEObject*, DEPaletteValueInfo> palettes;
    std::map<sDEObject*, std::vector<sDEObject*>> paletteColors;
    std::u16string toolHelp;  // get_tool_help's text, answered 1 when not empty

    // One shared log is needed because the class procs are plain functions that receive only the
    // object, the message and its argument, and so cannot reach the fixture.
    static PaletteSceneLog& get() {
        static PaletteSceneLog log;
        return log;
    }
};

inline int paletteSceneDocumentProc(sDEObject* o, int message, void* argument) {
    auto& log = PaletteSceneLog::get();
    switch (message) {
        // Accepting every member and attribute lets the scene put a page and views into the
        // document and set its active page and active view.
        case DE_ID_QUERY_ACCEPT_MEMBER:
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE:
            return 1;
        case DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO:
            *static_cast<DEGraphicAttributesInfo*>(argument) = log.selection;
            return log.selectionAnswer;
        case DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO:
            log.documentMessages.push_back(message);
            log.previews.push_back(*static_cast<DEGraphicAttributesInfo*>(argument));
            return 1;
        case DE_ID_SET_VIEW_ATTRIBUTES:
            log.documentMessages.push_back(message);
            log.documentViewAttributes.push_back(*static_cast<DEViewAttributesInfo*>(argument));
            return 1;
        case DE_ID_RECOVER_LAST_DOCUMENT_STATE:
        case DE_ID_MARK_DOCUMENT_RECOVERY_STATE:
            log.documentMessages.push_back(message);
            return 1;
        case DE_ID_GET_TOOL_HELP: {
            // An empty help text is answered with -1 and nothing is written, so a test can play a
            // document without help by leaving toolHelp alone.
            if (log.toolHelp.empty()) return -1;
            sDEOutStream* out = static_cast<DEGetToolHelpInfo*>(argument)->out;
            // The length is counted in char16_t units and leaves out the terminating zero.
            out->write(out->user, log.toolHelp.c_str(), static_cast<int>(log.toolHelp.size()));
            return 1;
        }
        default:
            return object_proc(o, message, argument);
    }
}

inline int paletteSceneViewProc(sDEObject* o, int message, void* argument) {
    auto& log = PaletteSceneLog::get();
    if (message == DE_ID_GET_VIEW_INFO) {
        *static_cast<DEViewInfo*>(argument) = log.view;
        return 1;
    }
    if (message == DE_ID_QUERY_CAN_AUTO_ROTATE) return log.canAutoRotate;
    if (message == DE_ID_QUERY_ACCEPT_ATTRIBUTE) return 1;
    return object_proc(o, message, argument);
}

inline int paletteScenePageProc(sDEObject* o, int message, void* argument) {
    if (message == DE_ID_GET_PAGE_INFO) {
        *static_cast<DEPageInfo*>(argument) = PaletteSceneLog::get().page;
        return 1;
    }
    return object_proc(o, message, argument);
}

inline int paletteSceneRealProc(sDEObject* o, int message, void* argument) {
    auto& reals = PaletteSceneLog::get().reals;
    if (message == DE_ID_GET_REAL_DOUBLE_VALUE) {
        auto it = reals.find(o);
        // A real that was not added through addReal answers 0 and leaves the caller's argument
        // untouched.
        if (it == reals.end()) return 0;
        *static_cast<double*>(argument) = it->second;
        return 1;
    }
    return object_proc(o, message, argument);
}

inline int paletteScenePaletteProc(sDEObject* o, int message, void* argument) {
    auto& log = PaletteSceneLog::get();
    if (message == DE_ID_GET_PALETTE_VALUE) {
        auto it = log.palettes.find(o);
        if (it == log.palettes.end()) return -1;
        auto* out = static_cast<DEPaletteValueInfo*>(argument);
        *out = it->second;
        // The pointer and count come from the stored vector on each query, replacing the
        // placeholders in the palette's entry. The caller borrows the array: it stays valid only
        // until colours are added to this palette or the log is reset.
        out->colors = log.paletteColors[o].data();
        out->count = static_cast<int>(log.paletteColors[o].size());
        // Success is 0 here, unlike the 1 of the other procs; an unknown palette gives -1.
        return 0;
    }
    return object_proc(o, message, argument);
}

// Tests arrange the answers in PaletteSceneLog, let a palette act, then read from the log what was
// sent. Messages to the document, page and views arrive through the class procs, while those to
// the application arrive through the answers installed in SetUp, so the same message is logged
// apart for each receiver.
class PaletteScene : public QtShellTest {
protected:
    void SetUp() override {
        QtShellTest::SetUp();
        // The log is static and outlives each test, so it is cleared before anything is created;
        // entries left from an earlier test could otherwise match a new object at a reused
        // address.
        PaletteSceneLog::get() = PaletteSceneLog();
        for (auto [classId, proc] : {std::pair{DE_ID_DOCUMENT, &paletteSceneDocumentProc}, std::pair{DE_ID_PAGE, &paletteScenePageProc},
                                     std::pair{DE_ID_REAL, &paletteSceneRealProc}, std::pair{DE_ID_PALETTE, &paletteScenePaletteProc}})
            ASSERT_EQ(DERegisterClass(classId, DE_ID_OBJECT, 0, proc), 1);
        ASSERT_EQ(DERegisterClass(DE_ID_VIEW, DE_ID_OBJECT, 0, paletteSceneViewProc), 1);
        // Both derive from DE_ID_VIEW, so that class has to be registered first. They share its
        // proc, so makeView works with each of the three identifiers.
        ASSERT_EQ(DERegisterClass(DE_ID_TVIEW, DE_ID_VIEW, 0, paletteSceneViewProc), 1);
        ASSERT_EQ(DERegisterClass(DE_ID_GNETVIEW3, DE_ID_VIEW, 0, paletteSceneViewProc), 1);
        document = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
        page = DECreateObject(DE_ID_PAGE, document, nullptr);
        view = makeView(DE_ID_VIEW);
        ASSERT_EQ(DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &page), 1);
        defaultLayer = addInt(application, u"default_layer", 1);
        hiddenLayer = addInt(application, u"hidden_layer", 2);
        auto& log = PaletteSceneLog::get();
        // The page information carries the two layer objects themselves, so it can only be filled
        // once they have been created.
        log.page = DEPageInfo{21, 29.7, 1, defaultLayer, hiddenLayer};
        auto& answers = StandIns::get().applicationAnswers;
        // hasDocument is read at each call, so a test can make the active document vanish or
        // return midway without touching the document object.
        answers[DE_ID_GET_ACTIVE_DOCUMENT] = [this](sDEObject*, void* argument) {
            *static_cast<sDEObject**>(argument) = hasDocument ? document : nullptr;
            return hasDocument ? 1 : 0;
        };
        // Changes that reach the application land in applied, and those sent to the document land
        // in previews, so a test can tell the two apart.
        answers[DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO] = [](sDEObject*, void* argument) {
            auto& l = PaletteSceneLog::get();
            l.applicationMessages.push_back(DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO);
            l.applied.push_back(*static_cast<DEGraphicAttributesInfo*>(argument));
            return 1;
        };
        answers[DE_ID_SET_VIEW_ATTRIBUTES] = [](sDEObject*, void* argument) {
            auto& l = PaletteSceneLog::get();
            l.applicationMessages.push_back(DE_ID_SET_VIEW_ATTRIBUTES);
            l.viewAttributes.push_back(*static_cast<DEViewAttributesInfo*>(argument));
            return 1;
        };
        answers[DE_ID_NOTIFY_MENU_ACTIVATED] = [](sDEObject*, void* argument) {
            auto& l = PaletteSceneLog::get();
            l.applicationMessages.push_back(DE_ID_NOTIFY_MENU_ACTIVATED);
            l.menusActivated.push_back(static_cast<DEMenuActivationInfo*>(argument)->item);
            return l.menuAnswer;
        };
        // Without a main window the answer is 0; otherwise the request is passed on and the
        // window's own answer is returned.
        answers[DE_ID_GET_CHILD_WINDOW_CREATION_DATA] = [this](sDEObject*, void* argument) {
            if (mainWindow == nullptr) return 0;
            return DEProcessMessage(mainWindow, DE_ID_GET_CHILD_WINDOW_CREATION_DATA, argument);
        };
    }
    void TearDown() override {
        // Some of these answers capture the fixture, so they must be gone before it is destroyed.
        StandIns::get().applicationAnswers.clear();
        QtShellTest::TearDown();
        // Reset last, so that procs called during the base tear-down still find their entries.
        PaletteSceneLog::get() = PaletteSceneLog();
    }

    // Creates a defined view in the document and makes it the active one. The previous view is not
    // destroyed, and the member view is not updated; only SetUp assigns it.
    sDEObject* makeView(int classId) {
        sDEObject* v = DECreateObject(classId, document, nullptr);
        DESetObjectStateBits(v, DE_STATE_DEFINED, DE_STATE_DEFINED);
        DEClearAttribute(document, DE_ID_ACTIVE_VIEW);
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &v);
        return v;
    }
    // A named menu of the application whose items are named members.
    sDEObject* addMenu(const std::u16string& menuName, const std::vector<std::u16string>& items) {
        sDEObject* menu = DECreateObject(DE_ID_MENU, application, nullptr);
        name(menu, menuName);
        std::vector<sDEObject*> elements;
        for (const std::u16string& item : items) {
            sDEObject* element = DECreateObject(DE_ID_MENU, application, nullptr);
            name(element, item);
            elements.push_back(element);
        }
        // The attribute keeps the items in the order given; each item is itself a menu object
        // created under the application.
        DESetAttribute(menu, DE_ID_SUBMENUS, static_cast<int>(elements.size()), elements.data());
        return menu;
    }
    // The number goes into the log, not into the object: after addReal(u"x", 2.5), asking the
    // object for its double value makes paletteSceneRealProc look it up, write 2.5 and answer 1.
    sDEObject* addReal(const std::u16string& memberName, double value) {
        sDEObject* real = DECreateObject(DE_ID_REAL, application, nullptr);
        name(real, memberName);
        PaletteSceneLog::get().reals[real] = value;
        return real;
    }
    // "default_palette" with count colours; colour i is red 10 i.
    sDEObject* addPalette(int count) {
        sDEObject* palette = DECreateObject(DE_ID_PALETTE, application, nullptr);
        name(palette, u"default_palette");
        auto& log = PaletteSceneLog::get();
        log.palettes[palette] = DEPaletteValueInfo{nullptr, 0, 2, 12, 0, 4};
        // addPalette(4) gives colours of 0, 10, 20 and 30. From the 27th colour on the value
        // passes 255 (10 * 26 = 260), so larger palettes no longer fit one colour byte.
        for (int i = 0; i < count; ++i) log.paletteColors[palette].push_back(addInt(application, u"", 10 * i, DE_ID_COLOR));
        return palette;
    }
    // Takes the first palette in address order, so the result is predictable only with a single
    // palette. The index is not checked and must be below the count given to addPalette; without
    // colours the result is null.
    sDEObject* paletteColor(int i) {
        auto& colors = PaletteSceneLog::get().paletteColors;
        return colors.empty() ? nullptr : colors.begin()->second[static_cast<size_t>(i)];
    }
    // Runs act on the first popup or modal widget that shows.
    static void whenShown(std::function<void(QWidget*)> act) {
        // Call this before the step that opens the menu or dialog: that step may block in its own
        // event loop, and the timer fires inside it. The timer lives on the heap because it
        // outlasts this call, and it polls every 20 ms until something shows.
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            // A popup is preferred to a modal widget, so a menu opened from a dialog is the one
            // acted on.
            QWidget* shown = QApplication::activePopupWidget() != nullptr ? QApplication::activePopupWidget()
                                                                           : QApplication::activeModalWidget();
            if (shown == nullptr) return;
            // Stopped before act runs, because act may spin an event loop in which another timeout
            // would call it again. Deletion is deferred since this code runs inside the timer's
            // own signal.
            timer->stop();
            timer->deleteLater();
            act(shown);
        });
        timer->start();
    }

    // Stays null unless a test sets it; until then the application offers no creation data for
    // child windows.
    sDEObject* mainWindow = nullptr;
    sDEObject* document = nullptr;
    sDEObject* page = nullptr;
    sDEObject* view = nullptr;
    sDEObject* defaultLayer = nullptr;
    sDEObject* hiddenLayer = nullptr;
    bool hasDocument = true;
};

}  // namespace ovxtest

#endif

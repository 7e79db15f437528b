// A scene for the tests of copy and paste and of the menu commands: an
// application that hands styles and view attributes to its active document
// as the program's does, with the layers, colours, menu items and engine
// clipboard it names; a document read from text with a page and a 3D view;
// a document window that draws pictures and keeps the history pane's
// visibility; and dialogs that answer as the test tells them.
#ifndef OVX_TESTS_CLIPBOARDSCENE_H
#define OVX_TESTS_CLIPBOARDSCENE_H

#include <gtest/gtest.h>
#include <ovxbase/DEBitmaps.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <cstring>
#include <string>
#include <vector>

#include "DocumentMembers.h"
#include "InterfaceFixture.h"
#include "ObjectText.h"

namespace cliptest {

constexpr int kSceneWindow = 9302;

// The class of the program's application, named as the program's is.
inline int sceneApplicationClass() { return DEGetStringIndex(u"clipboard_scene_application", 1); }

// What the fakes were asked and what they answer.
struct SceneLog {
    sDEObject* activeDocument = nullptr;
    std::vector<DEPrintDocumentToBitmapInfo> pictures;
    int pictureAnswer = 1;
    int historyVisible = 0;
    int historyAnswer = 1;
    int recoveryMarks = 0;
    // Dialogs: the answer of run_modal_dialog and what they write back.
    int dialogAnswer = 0;
    std::u16string chosenFamily;
    int chosenPointSize = 0;
    std::u16string chosenFile;
    std::u16string dialogTitle;
    int dialogsRun = 0;
};

inline SceneLog& sceneLog() {
    static SceneLog log;
    return log;
}

// The program's application: styles and view attributes go to the active
// document, and the style step is recorded.
inline int sceneApplicationProc(sDEObject* object, int message, void* argument) {
    sDEObject* document = sceneLog().activeDocument;
    switch (message) {
        case DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO:
            if (argument == nullptr || document == nullptr) return 0;
            DEProcessMessage(document, message, argument);
            ++sceneLog().recoveryMarks;
            DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
            return 1;
        case DE_ID_SET_VIEW_ATTRIBUTES:
            return document != nullptr ? DEProcessMessage(document, message, argument) : 0;
        default:
            return DEGetClassMessageProc(DE_ID_SETTINGS)(object, message, argument);
    }
}

// A document window that draws a 4 by 3 picture of anything it is asked to.
inline int sceneWindowProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_PRINT_TO_BITMAP: {
            auto* request = static_cast<DEPrintDocumentToBitmapInfo*>(argument);
            sceneLog().pictures.push_back(*request);
            if (sceneLog().pictureAnswer != 1) return sceneLog().pictureAnswer;
            std::vector<unsigned char> pixels(4 * 3 * 4, 0x80);
            DEBitmapInfo info{4, 3, 0, 0, pixels.data()};
            DEProcessMessage(request->bitmap, DE_ID_SET_BITMAP_INFO, &info);
            return 1;
        }
        case DE_ID_GET_HISTORY_WINDOW_VISIBILITY:
            *static_cast<int*>(argument) = sceneLog().historyVisible;
            return sceneLog().historyAnswer;
        case DE_ID_SET_HISTORY_WINDOW_VISIBILITY:
            sceneLog().historyVisible = *static_cast<int*>(argument);
            return 1;
        default:
            return DEGetClassMessageProc(DE_ID_DOCUMENT_WINDOW)(object, message, argument);
    }
}

// The font, view and template dialogs until each lands.
inline int sceneDialogProc(sDEObject* object, int message, void* argument) {
    SceneLog& log = sceneLog();
    if (message == DE_ID_SET_WINDOW_TITLE) {
        log.dialogTitle = argument != nullptr ? static_cast<const DEWChar*>(argument) : u"";
        return 1;
    }
    if (message != DE_ID_RUN_MODAL_DIALOG) return object_proc(object, message, argument);
    ++log.dialogsRun;
    if (log.dialogAnswer < 1 || argument == nullptr) return log.dialogAnswer;
    if (DEIsA(object, DE_ID_FONT_DIALOG) > 0) {
        auto* font = static_cast<DEFontDialogInfo*>(argument);
        if (font->font.family != nullptr && font->familyCapacity > 0) {
            const std::size_t n = std::min<std::size_t>(log.chosenFamily.size(), font->familyCapacity - 1);
            std::copy(log.chosenFamily.begin(), log.chosenFamily.begin() + n, font->font.family);
            font->font.family[n] = 0;
        }
        font->font.pointSize = log.chosenPointSize;
    } else if (DEIsA(object, DE_ID_TEMPLATE_SELECTION_DIALOG) > 0) {
        auto* request = static_cast<DETemplateSelectionDialogInfo*>(argument);
        const std::size_t n = std::min<std::size_t>(log.chosenFile.size(), request->capacity - 1);
        std::copy(log.chosenFile.begin(), log.chosenFile.begin() + n, request->fileName);
        request->fileName[n] = 0;
    }
    return log.dialogAnswer;
}

// The objects an XML text describes, made members of owner with their
// links, as the program reads its data files.
inline int parseInto(sDEObject* owner, const std::string& xml) {
    sDETreeRep* tree = DEParseTreeRepFromString(xml.c_str(), static_cast<int>(xml.size()));
    if (tree == nullptr) return -1;
    std::vector<sDEObject*> created;
    DEObjectEnumerator collect{[](void* user, void* item) {
                                   static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                       static_cast<sDEObject*>(item));
                               },
                               &created};
    const int count = DEParseObjectElements(tree, owner, &collect);
    DEDestroyTreeRep(tree);
    for (sDEObject* object : created) DEScheduleUpdateLinks(object);
    DEProcessTasks(0);
    return count;
}

using ovxtest::membersOf;

// The application's data the commands look up by name.
constexpr const char* kApplicationData = R"(<application>
  <layer><id>default_layer</id><value>1</value></layer>
  <layer><id>hidden_layer</id><value>2</value></layer>
  <color><id>red_color</id><value>#FF0000</value></color>
  <color><id>blue_color</id><value>#0000FF</value></color>
  <color><id>white</id><value>#FFFFFF</value></color>
</application>)";

// A page 1 of 21 by 29.7 cm with a 3D view showing the default layer.
constexpr const char* kPageWithView = R"(
  <page><id>%900</id><width>21</width><height>29.7</height><number>1</number><views>%901</views></page>
  <gview3><id>%901</id><width>18</width><height>15</height><x>1.5</x><y>1.5</y><layers>default_layer</layers></gview3>)";

class ClipboardScene : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        sceneLog() = SceneLog{};
        ASSERT_GT(DERegisterClass(sceneApplicationClass(), DE_ID_SETTINGS, 0, &sceneApplicationProc), 0);
        ASSERT_GT(DERegisterClass(kSceneWindow, DE_ID_DOCUMENT_WINDOW, 0, &sceneWindowProc), 0);
        for (int dialog : {DE_ID_FONT_DIALOG, DE_ID_VIEW_SELECTION_DIALOG, DE_ID_TEMPLATE_SELECTION_DIALOG})
            ASSERT_GT(DERegisterClass(dialog, DE_ID_OBJECT, 0, &sceneDialogProc), 0);
        program = DECreateObject(sceneApplicationClass(), nullptr, nullptr);
        ASSERT_NE(program, nullptr);
        ASSERT_EQ(parseInto(program, kApplicationData), 5);
        clipboard = DECreateObject(DE_ID_CLIPBOARD, program, nullptr);
        ASSERT_NE(clipboard, nullptr);
        ASSERT_EQ(DEAssignSpecificID(clipboard, DEGetStringIndex(u"clipboard", 1)), 1);
    }
    void TearDown() override {
        if (program != nullptr) DEDestroyObject(program);
        sceneLog() = SceneLog{};
        iftest::InterfaceTest::TearDown();
    }

    // A document of the program read from the text of its members, with its
    // window, computed, with its first undo state.
    sDEObject* openDocument(const std::string& members) {
        const std::string xml = "<document>" + members + "</document>";
        sDETreeRep* tree = DEParseTreeRepFromString(xml.c_str(), static_cast<int>(xml.size()));
        EXPECT_NE(tree, nullptr);
        if (tree == nullptr) return nullptr;
        int problems = 0;
        sDEObject* document = DEParseObjectChecked(tree, program, nullptr, &problems);
        DEDestroyTreeRep(tree);
        EXPECT_NE(document, nullptr);
        EXPECT_EQ(problems, 0);
        if (document == nullptr) return nullptr;
        // A window is never written with its document.
        sDEObject* window = DECreateObject(kSceneWindow, document, nullptr);
        DESetObjectStateBits(window, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
        DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
        DEProcessTasks(0);
        DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
        sceneLog().activeDocument = document;
        return document;
    }

    // A menu item of the program, made on first use.
    sDEObject* item(const std::u16string& name) {
        const int id = DEGetStringIndex(name.c_str(), 1);
        if (sDEObject* existing = DEGetMemberByID(program, id)) return existing;
        sDEObject* menu = DECreateObject(DE_ID_MENU, program, nullptr);
        EXPECT_EQ(DEAssignSpecificID(menu, id), 1);
        return menu;
    }
    sDEObject* named(const char16_t* name) { return DEGetMemberByID(program, DEGetStringIndex(name, 0)); }

    int activate(sDEObject* document, const std::u16string& name, sDEObject* value = nullptr) {
        DEMenuActivationInfo info{item(name), reinterpret_cast<std::intptr_t>(value)};
        return DEProcessMessage(document, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
    }
    int stateOf(sDEObject* document, const std::u16string& name, int initial = 0) {
        DEMenuValueInfo info{item(name), 0, initial};
        EXPECT_GE(DEProcessMessage(document, DE_ID_GET_MENU_VALUE, &info), 0);
        return info.state;
    }

    static std::vector<sDEObject*> selection(sDEObject* document, int set = 1) {
        std::vector<sDEObject*> objects;
        DEObjectEnumerator collect{[](void* user, void* item) {
                                       static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                           static_cast<sDEObject*>(item));
                                   },
                                   &objects};
        DEDocumentSetInfo info{set, 0, nullptr, &collect};
        DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET, &info);
        return objects;
    }
    static void select(sDEObject* document, std::vector<sDEObject*> objects, int set = 1) {
        DEDocumentSetInfo clear{set, 0, nullptr, nullptr};
        DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &clear);
        DEDocumentSetInfo insert{set, static_cast<int>(objects.size()), objects.data(), nullptr};
        DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &insert);
    }
    static int undoSteps(sDEObject* document) {
        DEOperateDocumentStackInfo info{1, 0};
        return DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &info);
    }
    // The clipboard's text of a format, or "" when it has none.
    std::string clipboardText(int format) {
        DEClipboardData data{format, nullptr};
        if (DEProcessMessage(clipboard, DE_ID_GET_CLIPBOARD_DATA, &data) != 1 || data.data == nullptr) return "";
        return data.data;
    }
    static std::string documentText(sDEObject* document) { return ovxtest::objectText(document); }
    static sDEObject* member(sDEObject* owner, int id) { return DEGetMemberByID(owner, id); }
    static std::vector<double> position(sDEObject* point) {
        double xyz[3] = {0, 0, 0};
        DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz);
        return {xyz[0], xyz[1], xyz[2]};
    }

    sDEObject* program = nullptr;
    sDEObject* clipboard = nullptr;
};

}  // namespace cliptest

#endif

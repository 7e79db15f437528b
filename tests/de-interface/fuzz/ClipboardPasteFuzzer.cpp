// libFuzzer target: arbitrary bytes on the engine clipboard as layout and as
// figure objects, pasted into a document of two pages, then undone. Pages
// stay numbered 1 to n after each paste, and each undo brings the document
// back to its text before the paste.
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "ObjectText.h"

extern "C" int InitModule(void*);

namespace {

constexpr const char* kProgramData = R"(<settings>
  <layer><id>default_layer</id><value>1</value></layer>
  <layer><id>hidden_layer</id><value>2</value></layer>
</settings>)";

// Two pages, a 3D view on the first, a line through two free points.
constexpr const char* kDocument = R"(<document>
  <page><id>%900</id><width>21</width><height>29.7</height><number>1</number><views>%901</views></page>
  <page><id>%902</id><width>21</width><height>29.7</height><number>2</number></page>
  <gview3><id>%901</id><width>18</width><height>15</height><x>1.5</x><y>1.5</y><layers>default_layer</layers></gview3>
  <point3><id>%1</id><graphic_layers>default_layer</graphic_layers></point3>
  <point3><id>%2</id><graphic_layers>default_layer</graphic_layers></point3>
  <free_point_in_space3><id>%11</id><position>(1,0,0,1)</position><out_point>%1</out_point></free_point_in_space3>
  <free_point_in_space3><id>%12</id><position>(0,1,0,1)</position><out_point>%2</out_point></free_point_in_space3>
  <line3><id>%3</id><graphic_layers>default_layer</graphic_layers></line3>
  <line_by_two_points3><id>%13</id><in_points>%1 %2</in_points><out_line>%3</out_line></line_by_two_points3>
</document>)";

struct Program {
    sDEObject* settings = nullptr;
    sDEObject* clipboard = nullptr;
    sDEObject* pasteItem = nullptr;
};

sDEObject* parseObject(sDEObject* owner, const char* text) {
    sDETreeRep* tree = DEParseTreeRepFromString(text, static_cast<int>(std::char_traits<char>::length(text)));
    if (tree == nullptr) return nullptr;
    sDEObject* object = DEParseObject(tree, owner, nullptr);
    DEDestroyTreeRep(tree);
    return object;
}

const Program* startOnce() {
    static Program program;
    static const bool started = [] {
        if (DEInitialize(u"h64", nullptr) != 1 || DELoadModule(u"base", nullptr, nullptr) != 1 ||
            DELoadModule(u"geometry3", nullptr, nullptr) != 1 || InitModule(nullptr) != 0)
            return false;
        program.settings = DECreateObject(DE_ID_SETTINGS, nullptr, nullptr);
        sDETreeRep* data =
            DEParseTreeRepFromString(kProgramData, static_cast<int>(std::char_traits<char>::length(kProgramData)));
        if (program.settings == nullptr || data == nullptr) return false;
        DEParseObjectElements(data, program.settings, nullptr);
        DEDestroyTreeRep(data);
        program.clipboard = DECreateObject(DE_ID_CLIPBOARD, program.settings, nullptr);
        program.pasteItem = DECreateObject(DE_ID_MENU, program.settings, nullptr);
        return program.clipboard != nullptr && program.pasteItem != nullptr &&
               DEAssignSpecificID(program.clipboard, DEGetStringIndex(u"clipboard", 1)) == 1 &&
               DEAssignSpecificID(program.pasteItem, DEGetStringIndex(u"edit_paste_menu", 1)) == 1;
    }();
    return started ? &program : nullptr;
}

// Whether the document's pages are numbered 1 to n.
bool pagesNumberedInOrder(sDEObject* document) {
    std::vector<sDEObject*> pages;
    DEObjectEnumerator collect{[](void* user, void* item) {
                                   static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
                               },
                               &pages};
    DEGetMembersMatchingClass(document, DE_ID_PAGE, &collect);
    std::vector<int> numbers;
    for (sDEObject* page : pages) {
        DEPageInfo info{};
        if (DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &info) != 1) return false;
        numbers.push_back(info.number);
    }
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] != static_cast<int>(i) + 1) return false;
    return true;
}

int undoSteps(sDEObject* document) {
    DEOperateDocumentStackInfo info{1, 0};
    return DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &info);
}

// Pastes text as the format into the document with the paste command, checks
// the numbering, and undoes the paste when it made a step.
void pasteAndUndo(const Program& program, sDEObject* document, int format, const std::string& text) {
    FUZZ_CHECK(DEProcessMessage(program.clipboard, DE_ID_CLEAR_CLIPBOARD, nullptr) == 1);
    DEClipboardData data{format, text.c_str()};
    FUZZ_CHECK(DEProcessMessage(program.clipboard, DE_ID_SET_CLIPBOARD_DATA, &data) == 1);
    const std::string before = ovxtest::objectText(document);
    const int steps = undoSteps(document);
    DEMenuActivationInfo paste{program.pasteItem, 0};
    const int answer = DEProcessMessage(document, DE_ID_NOTIFY_MENU_ACTIVATED, &paste);
    FUZZ_CHECK(answer == 0 || answer == 1);
    DEProcessTasks(0);
    FUZZ_CHECK(pagesNumberedInOrder(document));
    const int made = undoSteps(document) - steps;
    FUZZ_CHECK(made == 0 || made == 1);
    if (made == 0) {
        FUZZ_CHECK(ovxtest::objectText(document) == before);
        return;
    }
    DEOperateDocumentStackInfo undo{1, 1};
    DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo);
    DEProcessTasks(0);
    FUZZ_CHECK(pagesNumberedInOrder(document));
    FUZZ_CHECK(ovxtest::objectText(document) == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Program* program = startOnce();
    if (program == nullptr) return 0;
    // The text ends at the first NUL, as a clipboard's text does.
    std::string text;
    for (size_t i = 0; i < size && data[i] != 0; ++i) text.push_back(static_cast<char>(data[i]));

    sDEObject* document = parseObject(program->settings, kDocument);
    FUZZ_CHECK(document != nullptr);
    sDEObject* page = DEGetMemberByID(document, -900);
    sDEObject* view = DEGetMemberByID(document, -901);
    DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &page);
    DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
    DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEProcessTasks(0);
    DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);

    for (int format : {DE_CLIPBOARD_LAYOUT, DE_CLIPBOARD_INTERNAL}) pasteAndUndo(*program, document, format, text);
    DEDestroyObject(document);
    DEProcessMessage(program->clipboard, DE_ID_CLEAR_CLIPBOARD, nullptr);
    return 0;
}

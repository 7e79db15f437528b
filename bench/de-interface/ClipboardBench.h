// The engine of the clipboard and menu benchmarks: the real kernel, base and
// geometry modules and the interface module's start-up; a program holding
// the layers, a colour, the engine clipboard and menu items by name; and a
// document of a page with a 3D view, free points and lines through them.
#ifndef OVX_BENCH_CLIPBOARDBENCH_H
#define OVX_BENCH_CLIPBOARDBENCH_H

#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/InterfaceIds.h>

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int InitModule(void*);

namespace clipbench {

inline sDEObject* parseText(const std::string& text, sDEObject* owner, bool membersOnly) {
    sDETreeRep* tree = DEParseTreeRepFromString(text.c_str(), static_cast<int>(text.size()));
    if (tree == nullptr) std::abort();
    sDEObject* object = nullptr;
    if (membersOnly) {
        DEParseObjectElements(tree, owner, nullptr);
    } else {
        object = DEParseObject(tree, owner, nullptr);
    }
    DEDestroyTreeRep(tree);
    return object;
}

// The engine with the program's objects the commands look up by name.
class Program {
public:
    Program() {
        if (DEInitialize(u"h64", nullptr) != 1 || DELoadModule(u"base", nullptr, nullptr) != 1 ||
            DELoadModule(u"geometry3", nullptr, nullptr) != 1 || InitModule(nullptr) != 0)
            std::abort();
        settings = DECreateObject(DE_ID_SETTINGS, nullptr, nullptr);
        parseText(R"(<settings>
          <layer><id>default_layer</id><value>1</value></layer>
          <layer><id>hidden_layer</id><value>2</value></layer>
          <color><id>red_color</id><value>#FF0000</value></color>
        </settings>)",
                  settings, true);
        clipboard = DECreateObject(DE_ID_CLIPBOARD, settings, nullptr);
        DEAssignSpecificID(clipboard, DEGetStringIndex(u"clipboard", 1));
    }
    sDEObject* named(const char16_t* name) const { return DEGetMemberByID(settings, DEGetStringIndex(name, 0)); }
    // A menu item of the program, made on first use.
    sDEObject* item(const char16_t* name) {
        const int id = DEGetStringIndex(name, 1);
        if (sDEObject* existing = DEGetMemberByID(settings, id)) return existing;
        sDEObject* menu = DECreateObject(DE_ID_MENU, settings, nullptr);
        DEAssignSpecificID(menu, id);
        return menu;
    }

    sDEObject* settings = nullptr;
    sDEObject* clipboard = nullptr;
};

// A document of 10,000 objects: 2,000 free points with their relations and
// 3,000 lines through two of them with theirs, on page 1 with a 3D view
// showing the default layer; computed, with its first undo state. Points
// are %1..%2000, lines %10001..%13000.
inline sDEObject* makeDocument(Program& program) {
    constexpr int kPoints = 2000;
    constexpr int kLines = 3000;
    std::string text = R"(<document>
      <page><id>%900000</id><width>21</width><height>29.7</height><number>1</number><views>%900001</views></page>
      <gview3><id>%900001</id><width>18</width><height>15</height><x>1.5</x><y>1.5</y><layers>default_layer</layers></gview3>)";
    for (int i = 1; i <= kPoints; ++i) {
        const std::string id = std::to_string(i);
        text += "<point3><id>%" + id + "</id><graphic_layers>default_layer</graphic_layers></point3>";
        text += "<free_point_in_space3><id>%" + std::to_string(100000 + i) + "</id><position>(" +
                std::to_string(i % 37) + "," + std::to_string(i % 41) + "," + std::to_string(i % 43) +
                ",1)</position><out_point>%" + id + "</out_point></free_point_in_space3>";
    }
    for (int k = 0; k < kLines; ++k) {
        const int a = 1 + k % kPoints;
        const int b = 1 + (k * 7 + 1 + k / kPoints) % kPoints;
        const std::string id = std::to_string(10001 + k);
        text += "<line3><id>%" + id + "</id><graphic_layers>default_layer</graphic_layers></line3>";
        text += "<line_by_two_points3><id>%" + std::to_string(110001 + k) + "</id><in_points>%" +
                std::to_string(a) + " %" + std::to_string(b == a ? 1 + b % kPoints : b) +
                "</in_points><out_line>%" + id + "</out_line></line_by_two_points3>";
    }
    text += "</document>";
    sDEObject* document = parseText(text, program.settings, false);
    if (document == nullptr) std::abort();
    sDEObject* page = DEGetMemberByID(document, -900000);
    sDEObject* view = DEGetMemberByID(document, -900001);
    DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &page);
    DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
    DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEProcessTasks(0);
    DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    return document;
}

inline void select(sDEObject* document, std::vector<sDEObject*> objects) {
    DEDocumentSetInfo clear{1, 0, nullptr, nullptr};
    DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &clear);
    DEDocumentSetInfo insert{1, static_cast<int>(objects.size()), objects.data(), nullptr};
    DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &insert);
}

}  // namespace clipbench

#endif

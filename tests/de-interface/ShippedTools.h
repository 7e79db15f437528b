// The tools of the program's tool file: one construction tool made alone in
// an owner, or any tool as the user reaches it, through the 3D geometry tool
// bar of an application that read the whole file.
#ifndef OVX_TESTS_SHIPPEDTOOLS_H
#define OVX_TESTS_SHIPPEDTOOLS_H

#include <ovxbase/BaseIds.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/InterfaceIds.h>

#include <fstream>
#include <sstream>
#include <string>

#ifndef OVX_SOURCE_DIR
#error "OVX_SOURCE_DIR must name the source tree"
#endif

namespace iftest {

inline std::string shippedToolsText() {
    std::ifstream in(std::string(OVX_SOURCE_DIR) + "/etc/tools.ovx");
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The construction tool of that id, made in owner; null when the file has none.
inline sDEObject* shippedTool(sDEObject* owner, const std::string& id) {
    const std::string text = shippedToolsText();
    const std::size_t at = text.find("<construction_tool><id>" + id + "</id>");
    const std::size_t end = text.find("</construction_tool>", at);
    if (at == std::string::npos || end == std::string::npos) return nullptr;
    const std::string element = text.substr(at, end + 20 - at);
    sDETreeRep* tree = DEParseTreeRepFromString(element.data(), static_cast<int>(element.size()));
    if (tree == nullptr) return nullptr;
    int problems = 0;
    sDEObject* tool = DEParseObjectChecked(tree, owner, nullptr, &problems);
    DEDestroyTreeRep(tree);
    return tool;
}

// The tool of that id on a tool set of the 3D geometry tool bar, the file
// read into the application first when it has no such bar yet; null when
// the bar does not offer it.
inline sDEObject* toolOnTheBar(sDEObject* application, const char16_t* id) {
    const int barId = DEGetStringIndex(u"3d_geometry_toolbar", 1);
    if (DEGetMemberByID(application, barId) == nullptr) {
        const std::string text = shippedToolsText();
        sDETreeRep* tree = DEParseTreeRepFromString(text.data(), static_cast<int>(text.size()));
        if (tree == nullptr) return nullptr;
        DEParseObjectElements(tree, application, nullptr);
        DEDestroyTreeRep(tree);
    }
    sDEObject* bar = DEGetMemberByID(application, barId);
    const int toolId = DEGetStringIndex(id, 1);
    for (int i = 0, n = DEGetAttributeSize(bar, DE_ID_TOOLSETS); i < n; ++i) {
        sDEObject* toolset = DEGetAttributeElement(bar, DE_ID_TOOLSETS, i);
        for (int j = 0, m = DEGetAttributeSize(toolset, DE_ID_TOOLS); j < m; ++j) {
            sDEObject* tool = DEGetAttributeElement(toolset, DE_ID_TOOLS, j);
            if (tool != nullptr && DEGetID(tool) == toolId) return tool;
        }
    }
    return nullptr;
}

}  // namespace iftest

#endif

// The data files the program ships (language tables, tools, bitmaps), read
// from the build's data folder beside the test programs' folder.
#ifndef OVXTEST_G3_SHIPPEDTABLES_H
#define OVXTEST_G3_SHIPPEDTABLES_H

#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace g3test {

// The whole text of a shipped data file, or "" when the build has none.
inline std::string dataFile(const char* name) {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    std::ifstream in(exe.parent_path().parent_path() / "etc" / name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether a table holds the key.
inline bool hasKey(const std::string& table, const std::string& key) {
    return table.find("<id>" + key + "</id>") != std::string::npos;
}

// The text of a key in a table, or "" when it has none.
inline std::string textOf(const std::string& table, const std::string& key) {
    const std::string start = "<id>" + key + "</id><value>";
    const std::size_t at = table.find(start);
    if (at == std::string::npos) return "";
    const std::size_t from = at + start.size();
    const std::size_t to = table.find("</value>", from);
    return to == std::string::npos ? "" : table.substr(from, to - from);
}

// A new object of the class holding the strings of a table's text, as the
// program reads a language table; null when the text does not parse.
inline sDEObject* readTable(const std::string& table, int holderClass) {
    sDETreeRep* tree = DEParseTreeRepFromString(table.data(), static_cast<int>(table.size()));
    if (tree == nullptr) return nullptr;
    sDEObject* holder = DECreateObject(holderClass, nullptr, nullptr);
    if (holder != nullptr) DEParseObjectElements(tree, holder, nullptr);
    DEDestroyTreeRep(tree);
    return holder;
}

}  // namespace g3test

#endif

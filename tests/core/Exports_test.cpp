// The dynamic symbol table of libovxde-core.so holds only the documented
// interface: DE functions and data, and the root class procedure.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace exports_test {

namespace {

std::string folderOfThisProgram() {
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string text(path, static_cast<size_t>(n));
    return text.substr(0, text.rfind('/'));
}

// Defined dynamic symbols with their nm type letters; the sanitizer's own
// symbols are left out.
std::map<std::string, char> definedSymbols(const std::string& library) {
    std::map<std::string, char> symbols;
    FILE* nm = ::popen(("nm -D --defined-only '" + library + "' 2>/dev/null").c_str(), "r");
    if (nm == nullptr) return symbols;
    char line[4096];
    while (std::fgets(line, sizeof line, nm)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // "<address> <type> <name>"
        size_t first = text.find(' ');
        size_t second = text.find(' ', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        std::string name = text.substr(second + 1);
        if (name.rfind("__asan", 0) == 0 || name.rfind("__odr_asan", 0) == 0) continue;
        symbols[name] = text[first + 1];
    }
    ::pclose(nm);
    return symbols;
}

TEST(Exports, OnlyTheDocumentedInterfaceIsVisible) {
    const std::string library = folderOfThisProgram() + "/libovxde-core.so";
    ASSERT_EQ(::access(library.c_str(), R_OK), 0) << library;
    const std::map<std::string, char> symbols = definedSymbols(library);
    ASSERT_FALSE(symbols.empty()) << "nm gave nothing for " << library;
    const std::set<std::string> documentedOthers = {"object_proc"};
    for (const auto& [name, type] : symbols) {
        EXPECT_TRUE(name.rfind("DE", 0) == 0 || documentedOthers.count(name) != 0) << name;
    }
    // A sample of the interface, the markers exported as data.
    for (const char* name : {"DESetStringIndex", "DEGetStringIndex", "DEGetString", "DESetConsole", "DEFails",
                             "DECreateTreeRep", "DEParseDouble", "DEReadBase64Data",
                             "DEParseTreeRepFromString", "DESerializeTreeRepToLocalFile"}) {
        auto found = symbols.find(name);
        ASSERT_NE(found, symbols.end()) << name;
        EXPECT_EQ(found->second, 'T') << name;
    }
    for (const char* name : {"DEDebug", "DEWarning", "DEError", "DEEnd"}) {
        auto found = symbols.find(name);
        ASSERT_NE(found, symbols.end()) << name;
        EXPECT_NE(found->second, 'T') << name;
    }
}

}  // namespace

}  // namespace exports_test

// The kernel library's dynamic symbol table holds exactly the kernel
// functions it is meant to export.
#include <gtest/gtest.h>
#include <ovxmk/MKFunctionNames.h>

#include <cstdio>
#include <set>
#include <string>

#include "LoadingSupport.h"

namespace kernelexports_test {

namespace {

// Runs nm over the built libovxmkh64.so and compares the symbols it prints with two name sets
// expanded from the kernel's function list. OVX_TEST_NAME turns a name into a string and
// OVX_TEST_SKIP drops it, so swapping the two splits one list into exported and absent names. Each
// symbol found must be on the exported side, but a listed name that is not found fails only for
// the three library entry points.
#define OVX_TEST_NAME(name) #name,
#define OVX_TEST_SKIP(name)
const std::set<std::string> kExported = {OVX_MK_FUNCTIONS(OVX_TEST_NAME, OVX_TEST_SKIP)
                                             OVX_MK_UNBOUND_EXPORTS(OVX_TEST_NAME)};
const std::set<std::string> kAbsent = {OVX_MK_FUNCTIONS(OVX_TEST_SKIP, OVX_TEST_NAME)};
#undef OVX_TEST_NAME
#undef OVX_TEST_SKIP

// rfind with position 0 matches only at the start, so this is a prefix test. An instrumented build
// adds such symbols, which would fail the MK check below.
bool isSanitizerSymbol(const std::string& name) {
    return name.rfind("__asan", 0) == 0 || name.rfind("__odr_asan", 0) == 0 || name.rfind("__ubsan", 0) == 0;
}

// The defined dynamic symbols of a library, read with nm -D.
std::set<std::string> definedSymbols(const std::string& library) {
    std::set<std::string> names;
    std::string command = std::string(OVX_NM) + " -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // The name is the last column: "0000000000001a20 T MKCreateReal" gives "MKCreateReal", and
        // a symbol version after '@' is cut off next.
        std::size_t space = text.rfind(' ');
        std::string name = space == std::string::npos ? text : text.substr(space + 1);
        std::size_t at = name.find('@');
        if (at != std::string::npos) name.erase(at);
        if (!name.empty() && !isSanitizerSymbol(name)) names.insert(name);
    }
    pclose(pipe);
    return names;
}

TEST(KernelExports, AreKernelFunctionsOfTheListOnly) {
    // A set drops repeated names, so a name listed twice would show up here as a smaller count.
    ASSERT_EQ(kExported.size(), 459u);
    ASSERT_EQ(kAbsent.size(), 221u);
    const std::set<std::string> symbols = definedSymbols(ovxtest::programFolder() + "/libovxmkh64.so");
    // A failed popen or nm leaves the set empty, and the loop below would then check nothing.
    ASSERT_FALSE(symbols.empty());
    for (const std::string& name : symbols) {
        EXPECT_EQ(name.rfind("MK", 0), 0u) << name;
        EXPECT_EQ(kAbsent.count(name), 0u) << name << " would replace a stub of the core";
        EXPECT_EQ(kExported.count(name), 1u) << name << " is no kernel function";
    }
    for (const char* entry : {"MKInitLibraryInternal", "MKFreeLibraryInternal", "MKGetLibraryVersion"})
        EXPECT_EQ(symbols.count(entry), 1u) << entry;
}

}  // namespace

}  // namespace kernelexports_test

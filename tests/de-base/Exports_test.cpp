// The dynamic symbol table of libovxde-base.so holds exactly the entry
// point, the DE and TK functions and the helpers of namespace de.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

namespace exports_test {

namespace {

// Finds the running program through /proc/self/exe and cuts the path at its last slash:
// /opt/t/base_test gives /opt/t. If the link can't be read, the length is clamped to 0 and the
// result is an empty string.
std::string programFolder() {
    char path[4096];
    // One byte of the buffer stays unused. readlink writes no terminating zero, so the string is
    // built from the returned length.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string whole(path, length > 0 ? static_cast<size_t>(length) : 0);
    return whole.substr(0, whole.rfind('/'));
}

// Runs nm on the dynamic symbol table and keeps the demangled name of each line.
std::set<std::string> definedNames(const std::string& library) {
    std::set<std::string> names;
    std::string command = std::string(OVX_NM) + " -D --defined-only -C '" + library + "' 2>/dev/null";
    FILE* nm = ::popen(command.c_str(), "r");
    // An nm that can't be started yields an empty set, which fails the comparison in the test
    // instead of passing it.
    if (nm == nullptr) return names;
    char line[4096];
    while (std::fgets(line, sizeof line, nm)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // A line reads "0000000000001130 T InitModule". Only the first two spaces separate fields;
        // demangled signatures contain further spaces, which must stay in the name.
        size_t first = text.find(' ');
        // When there is no first space, npos is passed on as it is, because npos + 1 would wrap to
        // 0 and search from the start again.
        size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
        if (second == std::string::npos) continue;
        std::string name = text.substr(second + 1);
        // Sanitizer builds add symbols of their own. rfind with position 0 matches only at the
        // start, so it works as a prefix test.
        if (name.rfind("__asan", 0) == 0 || name.rfind("__odr_asan", 0) == 0 || name.rfind("__ubsan", 0) == 0)
            continue;
        names.insert(name);
    }
    ::pclose(nm);
    return names;
}

TEST(BaseExports, AreExactlyTheDocumentedNames) {
    // This is how the demangler spells std::u16string& for libstdc++, including the space before
    // the last bracket. The comparison is by text, so one different character counts as another
    // name.
    const std::string u16 =
        "std::__cxx11::basic_string<char16_t, std::char_traits<char16_t>, std::allocator<char16_t> >&";
    // Compared as whole sets, so an extra export fails the test just as a missing one does. A
    // changed parameter type of a de:: helper shows up as one of each.
    const std::set<std::string> expected = {
        "InitModule",
        "DEGetTopOwner",
        "DEDereference",
        "DELookupAttributeElement",
        "DECreateBoxHierarchy",
        "DEDestroyBoxHierarchy",
        "DEPickBox",
        "DEGetObjectBoxInHierarchy",
        "TKCreateText",
        "TKDestroyText",
        "TKTextParse",
        "TKTextSerialize",
        "TKGetTextBoundingRect",
        "TKRenderText",
        "TKEditText",
        "TKEditLabel",
        "TKEndEdit",
        "TKInsertText",
        "TKInsertHTML",
        "TKInvalidateText",
        "TKPickTextElement",
        "TKSetFont",
        "TKCreateBitmapDevice",
        "TKGetBitmap",
        "TKDestroyDevice",
        "TKSetLabelText",
        "TKGetLabelText",
        "TKSetDefaultFont",
        "TKSetFacetAttribute",
        "TKGetFacetAttribute",
        "TKModifyAnchorStyle",
        "de::appendStringValue(sDEObject*, " + u16 + ")",
        "de::appendStringValue(sDEObject*, char16_t const*, " + u16 + ")",
        "de::appendTextFacet(sDEObject*, char16_t const*, " + u16 + ")",
        "de::setStringArg(" + u16 + ", int, char16_t const*)",
        "de::setDescriptionStringArg(" + u16 + ", int, sDEObject*)",
        "de::operateAndCheckImplicit(sDEObject*, sDEObject*, DEPickInfo*)",
        "de::operateAndCheckImplicitPointSequence(int, sDEObject**, sDEObject*, DECreateImplicitObjects*)",
        "de::areOutputsEqual(sDEObject*, sDEObject*)",
        "de::getNameLabel(sDEObject*)",
        "de::getFirstContainingLabel(sDEObject*)",
        "de::getLabelTarget(sDEObject*)",
        "de::isNameLabel(sDEObject*)",
        "de::pinnedLabelOffsetAt(DEProcessInputEventInfo const*, double*, double*)",
        "de::getMKExpression(sDEObject*)",
        "de::evaluateExpressionToReal(char16_t const*, sMKReal_*)",
        "de::serializeFont(DEFontInfo*, sDETreeRep*)",
        "de::parseFont(DEFontInfo*, sDETreeRep const*)",
        "de::getTextHandle(sDEObject*)",
    };
    // The library is expected in the same folder as the test program.
    EXPECT_EQ(definedNames(programFolder() + "/libovxde-base.so"), expected);
}

}  // namespace

}  // namespace exports_test

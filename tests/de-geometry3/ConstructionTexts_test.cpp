// Every string key a construction row names has a text in both language
// tables the program ships.
#include <gtest/gtest.h>
#include <ovxde/DEIdentifiers.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Construction.h"
#include "Geometry3Fixture.h"

namespace constructiontexts_test {

namespace {

// A table of the build's data folder (beside the test programs' folder).
std::string tableText(const char* name) {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    std::ifstream in(exe.parent_path().parent_path() / "etc" / name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of a key in a table, or "" when it has none.
std::string textOf(const std::string& table, const std::string& key) {
    const std::string start = "<id>" + key + "</id><value>";
    const std::size_t at = table.find(start);
    if (at == std::string::npos) return "";
    const std::size_t from = at + start.size();
    const std::size_t to = table.find("</value>", from);
    return to == std::string::npos ? "" : table.substr(from, to - from);
}

class ConstructionTexts : public g3test::Geometry3Test {};

TEST_F(ConstructionTexts, EveryKeyOfEveryRowHasATextInBothLanguages) {
    // The module's classes (test programs may register rows of their own).
    std::vector<const de::ConstructionRow*> rows;
    for (const de::ConstructionRow* row : de::construction::registeredRows())
        if (row->classId >= 3000 && row->classId <= 3289) rows.push_back(row);
    ASSERT_GE(rows.size(), 17u);
    for (const char* name : {"strings_en_us.ovx", "strings_fr_fr.ovx"}) {
        const std::string table = tableText(name);
        ASSERT_FALSE(table.empty()) << name;
        for (const de::ConstructionRow* row : rows) {
            // Before the first pick the class names the text.
            if (row->acceptedEvents != 0) {
                const std::string own = ovxtest::u8(DEGetString(row->classId));
                EXPECT_FALSE(textOf(table, own).empty()) << name << " " << own;
            }
            for (const DEWChar* key : de::construction::keysOf(*row)) {
                const std::string k = ovxtest::u8(key);
                EXPECT_FALSE(textOf(table, k).empty())
                    << name << " " << k << " (class " << row->classId << ")";
            }
        }
    }
}

}  // namespace

}  // namespace constructiontexts_test

// Every string key a construction row names has a text in both language
// tables the program ships.
#include <gtest/gtest.h>
#include <ovxde/DEIdentifiers.h>

#include <string>

#include "Construction.h"
#include "Geometry3Fixture.h"
#include "ShippedTables.h"

namespace constructiontexts_test {

namespace {

class ConstructionTexts : public g3test::Geometry3Test {};

TEST_F(ConstructionTexts, EveryKeyOfEveryRowHasATextInBothLanguages) {
    // The module's classes (test programs may register rows of their own).
    std::vector<const de::ConstructionRow*> rows;
    for (const de::ConstructionRow* row : de::construction::registeredRows())
        if (row->classId >= 3000 && row->classId <= 3289) rows.push_back(row);
    ASSERT_GE(rows.size(), 17u);
    for (const char* name : {"strings_en_us.ovx", "strings_fr_fr.ovx"}) {
        const std::string table = g3test::dataFile(name);
        ASSERT_FALSE(table.empty()) << name;
        for (const de::ConstructionRow* row : rows) {
            // Before the first pick the class names the text.
            if (row->acceptedEvents != 0) {
                const std::string own = ovxtest::u8(DEGetString(row->classId));
                EXPECT_FALSE(g3test::textOf(table, own).empty()) << name << " " << own;
            }
            for (const DEWChar* key : de::construction::keysOf(*row)) {
                const std::string k = ovxtest::u8(key);
                EXPECT_FALSE(g3test::textOf(table, k).empty())
                    << name << " " << k << " (class " << row->classId << ")";
            }
        }
    }
}

}  // namespace

}  // namespace constructiontexts_test

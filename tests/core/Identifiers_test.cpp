// The table of interned identifiers.
#include "StringTable.h"

#include <ovxde/DEIdentifiers.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace identifiers_test {

namespace {

class Identifiers : public ::testing::Test {
protected:
    void SetUp() override { de::clearStringTable(); }
    void TearDown() override { de::clearStringTable(); }
};

TEST_F(Identifiers, BindingRules) {
    EXPECT_EQ(DESetStringIndex(u"x", 5), 5);
    EXPECT_EQ(DESetStringIndex(u"x", 5), 5);   // same pair again
    EXPECT_EQ(DESetStringIndex(u"y", 5), 0);   // id taken by another name
    EXPECT_EQ(DESetStringIndex(u"x", 6), 0);   // name bound to another id
    EXPECT_EQ(DEGetString(6), nullptr);         // the refused pair left nothing
    EXPECT_EQ(DEGetStringIndex(u"y", 0), 0);
    EXPECT_EQ(DESetStringIndex(nullptr, 3), -1);
    EXPECT_EQ(DESetStringIndex(u"z", 0), -1);
    EXPECT_EQ(DESetStringIndex(u"z", -4), -1);
    EXPECT_EQ(std::u16string(DEGetString(5)), u"x");
}

TEST_F(Identifiers, InterningFollowsTheHighestBoundId) {
    ASSERT_EQ(DESetStringIndex(u"x", 5), 5);
    EXPECT_EQ(DEGetStringIndex(u"a", 1), 6);
    EXPECT_EQ(DEGetStringIndex(u"b", 1), 7);
    EXPECT_EQ(DEGetStringIndex(u"a", 1), 6);   // found, not bound again
    // Binding below the next free id does not lower it.
    EXPECT_EQ(DESetStringIndex(u"low", 2), 2);
    EXPECT_EQ(DEGetStringIndex(u"c", 1), 8);
}

TEST_F(Identifiers, UnboundLookupsBindNothing) {
    EXPECT_EQ(DEGetStringIndex(u"nothing", 0), 0);
    EXPECT_EQ(DEGetString(0), nullptr);
    EXPECT_EQ(DEGetString(1), nullptr);
    EXPECT_EQ(DEGetString(-1), nullptr);
    EXPECT_EQ(DEGetStringIndex(u"nothing", 1), 1);   // nothing was bound before
    EXPECT_EQ(DEGetStringIndex(nullptr, 1), 0);
}

TEST_F(Identifiers, NamesAreCaseSensitive) {
    int lower = DEGetStringIndex(u"point", 1);
    int upper = DEGetStringIndex(u"Point", 1);
    EXPECT_NE(lower, upper);
    EXPECT_EQ(std::u16string(DEGetString(upper)), u"Point");
}

// Core block 1000..1028 as bound at start, then module blocks, then run-time names.
TEST_F(Identifiers, BlocksAndRunTimeIds) {
    for (int id = 1000; id <= 1028; ++id) {
        std::u16string name = u"core_" + std::u16string(1, char16_t(u'a' + (id - 1000)));
        ASSERT_EQ(DESetStringIndex(name.c_str(), id), id);
    }
    for (int id = 4000; id <= 4267; ++id) {
        std::u16string name = u"interface_" + std::u16string(1, char16_t(0x100 + id - 4000));
        ASSERT_EQ(DESetStringIndex(name.c_str(), id), id);
    }
    // A block bound after the interface block, lower than it, keeps run-time ids above all.
    for (int id = 2000; id <= 2190; ++id) {
        std::u16string name = u"base_" + std::u16string(1, char16_t(0x1000 + id - 2000));
        ASSERT_EQ(DESetStringIndex(name.c_str(), id), id);
    }
    EXPECT_EQ(DEGetStringIndex(u"unregistered_element", 1), 4268);
    EXPECT_EQ(DEGetStringIndex(u"another", 1), 4269);
}

TEST_F(Identifiers, NamePointersSurviveLaterInsertions) {
    std::vector<const DEWChar*> first;
    for (int i = 1; i <= 50; ++i) {
        std::u16string name = u"n" + std::u16string(i, u'x');
        ASSERT_EQ(DESetStringIndex(name.c_str(), i), i);
        first.push_back(DEGetString(i));
    }
    for (int i = 0; i < 5000; ++i) {
        std::u16string name = u"later" + std::u16string(1, char16_t(0x4E00 + i));
        ASSERT_GT(DEGetStringIndex(name.c_str(), 1), 0);
    }
    for (int i = 1; i <= 50; ++i) {
        EXPECT_EQ(DEGetString(i), first[i - 1]);
        EXPECT_EQ(std::u16string(first[i - 1]), u"n" + std::u16string(i, u'x'));
    }
}

TEST_F(Identifiers, ClearingStartsOverAtOne) {
    ASSERT_EQ(DESetStringIndex(u"x", 900), 900);
    de::clearStringTable();
    EXPECT_EQ(DEGetString(900), nullptr);
    EXPECT_EQ(DEGetStringIndex(u"x", 0), 0);
    EXPECT_EQ(DEGetStringIndex(u"x", 1), 1);
}

TEST_F(Identifiers, HighestIdDoesNotOverflow) {
    ASSERT_EQ(DESetStringIndex(u"top", 2147483647), 2147483647);
    EXPECT_EQ(DEGetStringIndex(u"beyond", 1), 0);   // no id is left to give
    EXPECT_EQ(DEGetStringIndex(u"beyond", 0), 0);
}

}  // namespace

}  // namespace identifiers_test

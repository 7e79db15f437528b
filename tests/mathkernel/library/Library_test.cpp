// Entry points of the kernel library.
#include <gtest/gtest.h>
#include <ovxmk/MKLibrary.h>

#include <string>
#include <vector>

#include "library/LibraryHooks.h"
#include "library/Object.h"

// What the library asks of the families, recorded in place of the real
// tables (these definitions replace the library's stand-ins).
namespace {
// Shared by the tests of this program and filled in call order, so a test has to clear it before
// it counts on the contents.
std::vector<std::string> hookCalls;
}

namespace mk {
// Answers success each time, so the start below runs as with a table that could be built.
bool buildRealApproximationTable() {
    hookCalls.push_back("build table");
    return true;
}
void destroyRealApproximationTable() {
    hookCalls.push_back("destroy table");
}
void createTopologies() {
    hookCalls.push_back("create atlases");
}
void destroyTopologies() {
    hookCalls.push_back("destroy atlases");
}
}  // namespace mk

namespace {

TEST(KernelLibrary, AnswersItsVersion) {
    EXPECT_EQ(MKGetLibraryVersion(), 318);
}

TEST(KernelLibrary, StartsWithAConsoleOnlyAndFreesAsOftenAsAsked) {
    hookCalls.clear();
    // A null console is refused before any hook runs, and none is remembered.
    EXPECT_EQ(MKInitLibraryInternal(nullptr), -1);
    EXPECT_TRUE(hookCalls.empty());
    EXPECT_EQ(mk::libraryConsole(), nullptr);

    MKConsole console{};
    EXPECT_EQ(MKInitLibraryInternal(&console), 1);
    // The same address comes back: the library keeps the pointer, so the console must outlive its
    // use.
    EXPECT_EQ(mk::libraryConsole(), &console);
    // The table comes before the atlases, and freeing goes the other way round.
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"build table", "create atlases"}));

    hookCalls.clear();
    EXPECT_EQ(MKFreeLibraryInternal(), 1);
    // Frees are not counted against starts: the second runs both hooks again, so they must bear
    // repetition.
    EXPECT_EQ(MKFreeLibraryInternal(), 1);
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"destroy atlases", "destroy table", "destroy atlases",
                                                   "destroy table"}));
}

// Three kinds behind one handle type, so only the object itself can tell them apart.
struct Value : mk::Object {};
struct OtherValue : mk::Object {};
struct DerivedValue : Value {};

TEST(KernelLibrary, HandlesOfAnotherKindAnswerMinusOne) {
    sMKReal* value = mk::created<sMKReal, Value>();
    sMKReal* other = mk::created<sMKReal, OtherValue>();
    sMKReal* derived = mk::created<sMKReal, DerivedValue>();
    ASSERT_NE(value, nullptr);
    // checked refuses a wrong or null handle, and guarded turns that into -1.
    auto use = [](sMKReal* handle) {
        return mk::guarded([&] {
            mk::checked<Value>(handle);
            return 1;
        });
    };
    EXPECT_EQ(use(value), 1);
    EXPECT_EQ(use(derived), 1);
    EXPECT_EQ(use(other), -1);
    EXPECT_EQ(use(nullptr), -1);
    for (sMKReal* handle : {value, other, derived}) delete mk::objectOf(handle);
}

}  // namespace

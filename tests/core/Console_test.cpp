// The console, the assertion functions and the shared writers.
#include "Console.h"
#include "Writers.h"

#include <ovxde/DEConsole.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console_test {

namespace {

// Records every console call: markers as "<n>", texts as they came.
struct Recorder {
    std::vector<std::u16string> calls;
    // The code becomes a single digit character, so DEError, which is 3, is recorded as "<3>".
    // This holds for codes 0 to 9 only.
    static void marker(void* user, int code) {
        static_cast<Recorder*>(user)->calls.push_back(u"<" + std::u16string(1, char16_t(u'0' + code)) + u">");
    }
    static void write(void* user, const DEWChar* text, int count) {
        // The text is built from pointer and count, so it needs no terminator, and an empty write
        // still leaves an entry, as WritersChainAndFormat expects.
        static_cast<Recorder*>(user)->calls.emplace_back(text, static_cast<size_t>(count));
    }
    DEConsole console() { return {marker, write, this}; }
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This record is gone when SetUp returns, so the fixture relies on DESetConsole copying
        // it.
        DEConsole c = recorder.console();
        ASSERT_EQ(DESetConsole(&c), 1);
    }
    // The console is reset while the recorder member still exists, so no later write can reach a
    // dead object through the user pointer.
    void TearDown() override { DESetConsole(nullptr); }
    Recorder recorder;
};

TEST_F(ConsoleTest, MarkersAreExportedWithTheirValues) {
    EXPECT_EQ(DEDebug, 1);
    EXPECT_EQ(DEWarning, 2);
    EXPECT_EQ(DEError, 3);
    EXPECT_EQ(DEEnd, 4);
}

TEST_F(ConsoleTest, FailsWritesOneErrorMessage) {
    EXPECT_EQ(DEFails(1), 0);
    // Anything but zero passes the assertion, negative values included, and a passing one writes
    // nothing.
    EXPECT_EQ(DEFails(-7), 0);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(DEFails(0), 1);
    std::vector<std::u16string> expected = {u"<3>", u"Assertion failed", u"<4>"};
    EXPECT_EQ(recorder.calls, expected);
    // "Assertion failed" is 9 + 1 + 6 = 16 characters, so the count leaves out the terminating
    // null.
    EXPECT_EQ(recorder.calls[1].size(), 16u);
}

TEST_F(ConsoleTest, FailsHereOnlyAnswers) {
    EXPECT_EQ(DEFailsHere(0, u"file.cpp", 12, u"x != 0"), 1);
    EXPECT_EQ(DEFailsHere(5, u"file.cpp", 12, u"x != 0"), 0);
    EXPECT_EQ(DEFailsHere(0, nullptr, 0, nullptr), 1);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ConsoleTest, SetAndGetCopyTheRecord) {
    DEConsole got{};
    ASSERT_EQ(DEGetConsole(&got), 1);
    EXPECT_EQ(got.marker, &Recorder::marker);
    EXPECT_EQ(got.write, &Recorder::write);
    EXPECT_EQ(got.user, &recorder);
    EXPECT_EQ(DEGetConsole(nullptr), -1);

    EXPECT_EQ(DESetConsole(nullptr), 0);
    // The answer stays 1 without a recording console, since it depends on the value alone.
    EXPECT_EQ(DEFails(0), 1);
    EXPECT_TRUE(recorder.calls.empty());   // the no-op console swallowed it
    ASSERT_EQ(DEGetConsole(&got), 1);
    EXPECT_EQ(got.user, nullptr);
}

TEST_F(ConsoleTest, WritersChainAndFormat) {
    const DEConsole& c = de::console();
    // Each writer returns the console it was given, so the innermost call writes first: "n=", then
    // "(null)", then "-42".
    de::writeInt(de::writeText(de::writeText(c, u"n="), nullptr), -42);
    de::writeString(c, u"");
    // The lowest int is spelled as a difference because 2147483648 does not fit in an int.
    de::writeInt(c, -2147483647 - 1);
    std::vector<std::u16string> expected = {u"n=", u"(null)", u"-42", u"", u"-2147483648"};
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(ConsoleTest, PointersAreHexadecimal) {
    de::writePointer(de::console(), reinterpret_cast<const void*>(0x1f2e));
    de::writePointer(de::console(), nullptr);
    std::vector<std::u16string> expected = {u"0x1f2e", u"0x0"};
    EXPECT_EQ(recorder.calls, expected);
}

TEST(TextStream, AppendCallbackCollectsPieces) {
    std::u16string text;
    sDEOutStream out{de::appendTextCallback, &text};
    de::writeString(de::writeString(out, u"ab"), u"");
    // Only the first 2 of the 4 characters are taken, so "ab" becomes "abcd". The null target
    // below is ignored.
    de::appendTextCallback(&text, u"cdef", 2);
    de::appendTextCallback(nullptr, u"x", 1);
    EXPECT_EQ(text, u"abcd");
}

}  // namespace

}  // namespace console_test

// The number printer, its power tables and the reader of one number.
#include "reals/NumberText.h"

#include "RecordingSink.h"
#include "WideText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace numbertext_test {

namespace {

using ovxtest::u16;
using ovxtest::u8;

// Checks the double printer, the power tables it rests on, and the readers for doubles, ints and
// value numbers. Printed text is read back through the standard library and through the project's
// own reader, and the readers are compared with fixed cases and with classic stream extraction on
// random text. The random generators have fixed seeds, so a failure repeats. The later tests cover
// end of input, sticky failure, the process locale and gathering output for a sink.
std::string text(double x) {
    return u8(mk::doubleText(x));
}

// The documented examples go through MKSerializeReal (RealExports_test);
// these are the special values around them.
TEST(WriteDouble, SpecialValues) {
    // Values below the normal range print as a plain 0 without their sign, and NaN loses its sign
    // too, while infinity keeps it.
    struct Case { double x; const char* expected; };
    const Case cases[] = {
        {0.1, "0.10000000000000001"},
        {0.5, "0.5"},
        {-DBL_MIN / 2, "0"},                 // negative subnormal
        {DBL_MIN, "2.2250738585072014e-308"},
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.x), c.expected) << "for " << c.x;
}

TEST(WriteDouble, PowerTables) {
    // Documented entries.
    EXPECT_EQ(mk::kPowerTableK[1022], -19);
    // The index is the biased exponent of a double, and an entry is 10^-K * 2^(index - 1022):
    // 10^19 for 1022, 2 * 10^18 for 1023 and 1000 * 2^53 for 1075.
    EXPECT_EQ(mk::kPowerTableP[1022], 10000000000000000000u);
    EXPECT_EQ(mk::kPowerTableK[1023], -18);
    EXPECT_EQ(mk::kPowerTableP[1023], 2000000000000000000u);
    EXPECT_EQ(mk::kPowerTableK[1075], -3);
    EXPECT_EQ(mk::kPowerTableP[1075], 1000u * (std::uint64_t{1} << 53));

    // Every entry lies in [2^64/10, 2^64), and neighbours differ by one
    // doubling (with one more power of ten when k steps).
    using Wide = unsigned __int128;
    for (int e = 0; e < 2048; ++e) {
        // Only the lower bound needs a check; the upper one, 2^64, holds because the entry is a
        // 64-bit unsigned number.
        ASSERT_GE(mk::kPowerTableP[e], std::numeric_limits<std::uint64_t>::max() / 10) << e;
        if (e == 0) continue;
        const Wide previous = mk::kPowerTableP[e - 1], current = mk::kPowerTableP[e];
        const int step = mk::kPowerTableK[e] - mk::kPowerTableK[e - 1];
        ASSERT_TRUE(step == 0 || step == 1) << e;
        // From 1022 to 1023 K steps from -19 to -18 and the entry drops from 10^19 to 2 * 10^18;
        // ten times the new one is again twice the old. These products can pass 2^64, hence the
        // 128-bit type.
        const Wide lhs = step == 0 ? current : current * 10;
        const Wide rhs = 2 * previous;
        const Wide diff = lhs > rhs ? lhs - rhs : rhs - lhs;
        // Entries are rounded to whole numbers, so neighbours may be off by 1, and by up to 10
        // once the current entry is multiplied by ten.
        ASSERT_LE(diff, step == 0 ? Wide{1} : Wide{10}) << e;
    }
}

TEST(WriteDouble, TextsReadBackCloseToTheValue) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns spread over the whole range of exponents, unlike random values.
        // Infinities, NaNs, subnormals and zeros also turn up this way and are skipped, as they do
        // not print as ordinary numbers.
        std::uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x) || std::fpclassify(x) == FP_SUBNORMAL || x == 0.0) continue;
        const std::string written = text(x);
        ASSERT_LE(written.size(), 25u) << written;
        double back = 0.0;
        // from_chars ignores the locale and gives a reader independent of the project's own. It
        // must use up the whole text, so stray characters at the end fail.
        const auto result = std::from_chars(written.data(), written.data() + written.size(), back);
        ASSERT_EQ(result.ptr, written.data() + written.size()) << written;
        ASSERT_LE(std::fabs(back - x), std::fabs(x) * 1e-15) << written;
        // No trailing zeros in a fraction.
        const auto point = written.find('.');
        if (point != std::string::npos) {
            const auto mantissaEnd = written.find('e');
            // The last digit of the fraction stands before the e, or at the end of the text when
            // there is no exponent. Texts without a point are left out, since an integer may well
            // end in 0.
            const char last = written[(mantissaEnd == std::string::npos ? written.size() : mantissaEnd) - 1];
            ASSERT_NE(last, '0') << written;
        }
    }
}

// 17 digits name one double: the text of every normal number reads back as
// that very number. The margin is smallest where the printer's product
// carries 20 digits and rounds three times: near the top of the binades
// whose power-table entry is smallest; those are searched hardest.
TEST(WriteDouble, EveryNormalNumberReadsBackAsItself) {
    std::mt19937_64 random(37);
    const auto expectReadBack = [](double x) {
        const std::u16string written = mk::doubleText(x);
        mk::WideTextReader in(written.c_str());
        double back = 0.0;
        ASSERT_TRUE(mk::readDouble(in, back)) << u8(written);
        // Comparing the bytes is stricter than ==, as it demands the same sign and the same last
        // bit.
        ASSERT_EQ(std::memcmp(&back, &x, sizeof x), 0) << u8(written) << " read as " << back;
    };
    constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
    // Exponent field 0 holds zero and the subnormals, 2047 holds infinity and NaN; the loop covers
    // the normal numbers between them.
    for (std::uint64_t e = 1; e < 2047; ++e) {
        const bool tight = mk::kPowerTableP[e] < (std::uint64_t{9} << 60);  // below 0.5625 * 2^64
        for (int i = 0; i < (tight ? 4000 : 200); ++i) {
            std::uint64_t fraction = random() & kFraction;
            // fraction >> 6 is below 2^46, so taking it from the largest fraction stays within the
            // last 1/64 of the 2^52 steps. Every second try goes there; the others cover the whole
            // binade.
            if (tight && i % 2 == 0) fraction = kFraction - (fraction >> 6);  // the top 1/64 of the binade
            const std::uint64_t bits = (e << 52) | fraction;
            double x;
            std::memcpy(&x, &bits, sizeof x);
            expectReadBack(x);
            expectReadBack(-x);
        }
    }
}

// Numbers of value texts read as the number their text is written back as.
TEST(ReadValueNumber, ZeroAndSubnormalNumbersReadAsZero) {
    // The inputs are signed zeros, subnormals and a number too small for a double. In each case
    // the result is +0, which is also what the printer writes for such values, so reading and
    // writing agree.
    for (const char* zero : {"-0", "0", "-0.0e5", "1e-310", "-4.9406564584124654e-324", "1e-400"}) {
        const std::u16string input = u16(zero);
        mk::WideTextReader in(input.c_str());
        // A start value other than zero shows that the reader really stores the zero.
        double value = 7.0;
        ASSERT_TRUE(mk::readValueNumber(in, value)) << zero;
        EXPECT_EQ(value, 0.0) << zero;
        EXPECT_FALSE(std::signbit(value)) << zero;
        EXPECT_EQ(text(value), "0");
        EXPECT_TRUE(in.atEnd()) << zero;
    }
    const std::u16string input = u16("-2.5e-7 x");
    mk::WideTextReader in(input.c_str());
    double value = 0.0;
    ASSERT_TRUE(mk::readValueNumber(in, value));
    EXPECT_EQ(value, -2.5e-7);
    // The second read skips the space, stops at the x and fails; value must keep the number from
    // the first read.
    EXPECT_FALSE(mk::readValueNumber(in, value));
    EXPECT_EQ(value, -2.5e-7);
    for (const double x : {1.0, -DBL_MAX, DBL_MIN, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(mk::numberReadBack(x), x);
}

// The value and the count of consumed characters matter only when ok is true; on failure the test
// demands that the output keeps its old value.
struct ReadCase {
    const char* text;
    bool ok;
    double value;
    size_t consumed;  // checked on success only
};

TEST(ReadDouble, ClassicExtraction) {
    // A number that occurs in none of the cases, so a reader that writes its output before failing
    // is caught.
    const double untouched = 42.0;
    const ReadCase cases[] = {
        {"1.5x", true, 1.5, 3},
        {" \t\n\r\v\f7", true, 7.0, 7},
        {"-2e3", true, -2000.0, 4},
        {"+.5", true, 0.5, 3},
        {"1.", true, 1.0, 2},
        {"1.E+2)", true, 100.0, 5},
        {"0x10", true, 0.0, 1},
        {"1.5.3", true, 1.5, 3},
        {"1e5.3", true, 1e5, 3},
        {"1,5", true, 1.0, 1},
        {"1e-400", true, 0.0, 6},            // underflow reads as zero
        {"4.9406564584124654e-324", true, 4.9406564584124654e-324, 23},
        {"1e", false, 0, 0},
        {"1e+", false, 0, 0},
        {".", false, 0, 0},
        {"-", false, 0, 0},
        {"", false, 0, 0},
        {"abc", false, 0, 0},
        {"inf", false, 0, 0},
        {"nan", false, 0, 0},
        {".e5", false, 0, 0},
        {"1e400", false, 0, 0},
        {"-1e400", false, 0, 0},
        {"\xd9\xa1", false, 0, 0},             // a non-ASCII digit
    };
    // An incomplete exponent such as 1e fails altogether and does not fall back to 1, whereas a
    // character that cannot belong to the number just ends it: 0x10 gives 0 after one character
    // and 1.5.3 gives 1.5 after three. Leading white space counts as consumed.
    for (const ReadCase& c : cases) {
        const std::u16string input = u16(c.text);
        mk::WideTextReader in(input.c_str());
        double value = untouched;
        EXPECT_EQ(mk::readDouble(in, value), c.ok) << c.text;
        EXPECT_EQ(in.fail(), !c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(in.consumed(), c.consumed) << c.text;
        } else {
            EXPECT_EQ(value, untouched) << c.text;
        }
    }
}

// The reader is defined as the classic formatted extraction: compare the two
// on random texts over the characters that matter.
template <class T, class Read>
void expectSameAsStreamExtraction(const char* alphabet, const char* tail, Read read) {
    std::mt19937 random(11);
    const std::string letters(alphabet);
    for (int i = 0; i < 30000; ++i) {
        std::string text;
        for (int n = static_cast<int>(random() % 9); n > 0; --n) text += letters[random() % letters.size()];
        // One text in about forty gets the tail, which pushes many numbers out of range; texts of
        // up to eight characters would rarely get there by chance.
        if (random() % 40 == 0) text += tail;
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        T expected{};
        stream >> expected;
        const bool expectedOk = !stream.fail();

        const std::u16string input = u16(text);
        mk::WideTextReader in(input.c_str());
        T value{};
        const bool ok = read(in, value);
        ASSERT_EQ(ok, expectedOk) << "'" << text << "'";
        // After a failure the values are not compared: the stream stores something of its own
        // then, while this reader leaves its output alone.
        if (!ok) continue;
        ASSERT_EQ(value, expected) << "'" << text << "'";
        // 0.0 == -0.0 holds, so the sign of a zero needs its own comparison.
        ASSERT_EQ(std::signbit(static_cast<double>(value)), std::signbit(static_cast<double>(expected)))
            << "'" << text << "'";
        // A number that reaches the end of the text sets eof, and tellg then gives -1 instead of a
        // position, so the length of the text stands in for it.
        const size_t consumed = stream.eof() ? text.size() : static_cast<size_t>(stream.tellg());
        ASSERT_EQ(in.consumed(), consumed) << "'" << text << "'";
    }
}

TEST(ReadDouble, AgreesWithClassicStreamExtraction) {
    expectSameAsStreamExtraction<double>("0123456789.eE+- x", "e400",
                                         [](mk::WideTextReader& in, double& v) { return mk::readDouble(in, v); });
}

TEST(ReadInt, AgreesWithClassicStreamExtraction) {
    expectSameAsStreamExtraction<int>("0123456789+- x", "99999999999",
                                      [](mk::WideTextReader& in, int& v) { return mk::readInt(in, v); });
}

TEST(ReadDouble, LongAndExtremeTexts) {
    // Many digits: a long mantissa and a long run of leading zeros.
    std::string longOne = "0." + std::string(400, '0') + "1e401";
    std::u16string input = u16(longOne);
    mk::WideTextReader in(input.c_str());
    double value = 0.0;
    ASSERT_TRUE(mk::readDouble(in, value));
    EXPECT_DOUBLE_EQ(value, 1.0);

    input = u16(std::string(5000, '9'));  // far beyond the range of double
    mk::WideTextReader huge(input.c_str());
    EXPECT_FALSE(mk::readDouble(huge, value));

    // The exponent itself is too large for an int. The result underflows to zero, is accepted, and
    // keeps the minus sign, unlike in readValueNumber.
    input = u16("-1e-99999999999999999999");
    mk::WideTextReader tiny(input.c_str());
    ASSERT_TRUE(mk::readDouble(tiny, value));
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(std::signbit(value));
}

TEST(ReadDouble, NeverReadsPastTheGivenEnd) {
    const std::u16string input = u16("12345");
    // The end given is 2, so the digits 345 beyond it must not be seen, even though they would
    // continue the number.
    mk::WideTextReader in(input.c_str(), 2);
    double value = 0.0;
    ASSERT_TRUE(mk::readDouble(in, value));
    EXPECT_EQ(value, 12.0);
    // A null text behaves like an empty one: peek gives -1 and a read fails.
    EXPECT_EQ(mk::WideTextReader(nullptr).peek(), -1);
    mk::WideTextReader none(nullptr);
    EXPECT_FALSE(mk::readDouble(none, value));
}

TEST(ReadDouble, FailureSticks) {
    const std::u16string input = u16("x 1");
    mk::WideTextReader in(input.c_str());
    double value = 0.0;
    EXPECT_FALSE(mk::readDouble(in, value));
    // Moving on past the x does not help: once failed, the reader refuses the 1 that follows, and
    // get answers -1 as it does at the end.
    in.advance();
    EXPECT_FALSE(mk::readDouble(in, value));
    EXPECT_EQ(in.get(), -1);
}

TEST(ReadInt, DecimalInts) {
    struct Case { const char* text; bool ok; int value; };
    // INT_MIN must be accepted although its digits without the sign exceed INT_MAX; one above
    // INT_MAX fails. Reading 3.5 gives 3 and stops at the point.
    const Case cases[] = {
        {" -42}", true, -42},
        {"+7", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"99999999999999999999999", false, 0},
        {"x", false, 0},
        {"-", false, 0},
        {"3.5", true, 3},
    };
    for (const Case& c : cases) {
        const std::u16string input = u16(c.text);
        mk::WideTextReader in(input.c_str());
        int value = 5;
        EXPECT_EQ(mk::readInt(in, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 5) << c.text;
    }
}

TEST(NumberText, IndependentOfTheProcessLocale) {
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                  "de_DE", "fr_FR"};
    const char* chosen = nullptr;
    for (const char* name : commaLocales) {
        // setlocale gives null for a locale that is not installed and leaves the current one as it
        // was, so the loop simply tries the next name.
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) GTEST_SKIP() << "no comma-decimal locale installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    EXPECT_EQ(text(1234.5), "1234.5");
    // Seventeen digits are written even where fewer would do; this text still names the same
    // double as -2.5e-7.
    EXPECT_EQ(text(-2.5e-7), "-2.4999999999999999e-7");
    // With a decimal comma in force, a reader that followed the locale would stop at the point or
    // take the comma for part of the number. Here the comma ends it after four characters.
    const std::u16string input = u16("0.25,3");
    mk::WideTextReader in(input.c_str());
    double value = 0.0;
    const bool ok = mk::readDouble(in, value);
    // The locale belongs to the whole process, so it is put back before the assertion below, which
    // would leave the test early on failure and pass the comma on to later tests.
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(ok);
    EXPECT_EQ(value, 0.25);
    EXPECT_EQ(in.consumed(), 4u);
}


TEST(SinkStream, OneWriteWithTheWholeText) {
    ovxtest::RecordingSink recorder;
    MKTextSink& sink = recorder.sink;
    mk::SinkStream stream = mk::openSinkStream(&sink);
    mk::writeDouble(1.5, stream.text);
    stream.text.put(',');
    mk::writeDouble(-2.0, stream.text);
    // Nothing reaches the sink while text is being added; the flush hands over the two numbers and
    // the comma in a single call.
    EXPECT_EQ(recorder.calls(), 0);
    mk::flushSinkStream(stream);
    EXPECT_EQ(recorder.calls(), 1);
    EXPECT_EQ(u8(recorder.last()), "1.5,-2");

    mk::SinkStream empty = mk::openSinkStream(&sink);
    mk::flushSinkStream(empty);
    // Flushing a stream without text still calls the sink once, with an empty text, so the
    // receiver learns that the output is complete.
    EXPECT_EQ(recorder.calls(), 2);
    EXPECT_TRUE(recorder.last().empty());
}

}  // namespace

}  // namespace numbertext_test

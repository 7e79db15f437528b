// The value-text parsers and the bit-set writer.
#include "WideText.h"
#include "Writers.h"

#include <ovxde/DEValueText.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace valuetext_test {

namespace {

using ovxtest::u16;

struct IntCase {
    const char* text;
    int result;
    int value;        // when read
    int endOffset;    // position of end in the text
};

TEST(ParseInt, Table) {
    const IntCase cases[] = {
        {"  -42x", 1, -42, 5},
        {"- 42", 0, 0, 0},
        {"+17", 1, 17, 3},
        {"", 0, 0, 0},
        {"   ", 0, 0, 0},
        {"x1", 0, 0, 0},
        {"007", 1, 7, 3},
        {"2147483639", 1, 2147483639, 10},
        {"2147483640", 1, 2147483640, 10},
        {"2147483647", 1, 2147483647, 10},
        {"2147483648", 1, 2147483647, 10},
        {"-2147483648", 1, -2147483647 - 1, 11},
        {"-2147483649", 1, -2147483647 - 1, 11},
        {"-99999999999", 1, -2147483647 - 1, 12},
        {"00000000000000000000000000012", 1, 12, 29},
        {"99999999999999999999999999999 ", 1, 2147483647, 29},
        {"\t\n12.5", 1, 12, 4},
    };
    for (const IntCase& c : cases) {
        std::u16string text = u16(c.text);
        const DEWChar* end = nullptr;
        int value = 12345;
        EXPECT_EQ(DEParseInt(text.c_str(), &end, &value), c.result) << c.text;
        EXPECT_EQ(end - text.c_str(), c.endOffset) << c.text;
        EXPECT_EQ(value, c.result == 1 ? c.value : 12345) << c.text;
    }
    int value = 0;
    EXPECT_EQ(DEParseInt(nullptr, nullptr, &value), -1);
    EXPECT_EQ(DEParseInt(u"1", nullptr, nullptr), -1);
    EXPECT_EQ(DEParseInt(u"31", nullptr, &value), 1);
    EXPECT_EQ(value, 31);
}

struct DoubleCase {
    const char* text;
    int result;
    double value;
    int endOffset;
};

TEST(ParseDouble, GrammarTable) {
    const double inf = std::numeric_limits<double>::infinity();
    const DoubleCase cases[] = {
        {"1.5e3", 1, 1500.0, 5},
        {".25", 1, 0.25, 3},
        {"-3", 1, -3.0, 2},
        {"1e", 0, 0, 0},
        {"1e+", 0, 0, 0},
        {"7.", 1, 7.0, 2},
        {"7.x", 1, 7.0, 2},
        {"+e5", 0, 0, 0},
        {".e5", 0, 0, 0},
        {".", 0, 0, 0},
        {"-", 0, 0, 0},
        {"2em", 0, 0, 0},
        {"  +4.5E-1;", 1, 0.45, 9},
        {"5.e2", 1, 500.0, 4},
        {"0.3", 1, 0.3, 3},
        {"0.1", 1, 0.1, 3},
        {"1e400", 1, inf, 5},
        {"-1e400", 1, -inf, 6},
        {"1e-400", 1, 0.0, 6},
        {"1e99999999999999999999", 1, inf, 22},
        {"1e-99999999999999999999", 1, 0.0, 23},
        {"1.7976931348623157e308", 1, 1.7976931348623157e308, 22},
        {"4.9406564584124654e-324", 1, 4.9406564584124654e-324, 23},
        {"0.000000000000000000000000000001e30", 1, 1.0, 35},
        {"123456789012345678901234567890", 1, 1.2345678901234568e29, 30},
    };
    for (const DoubleCase& c : cases) {
        std::u16string text = u16(c.text);
        const DEWChar* end = nullptr;
        double value = -777.0;
        EXPECT_EQ(DEParseDouble(text.c_str(), &end, &value), c.result) << c.text;
        EXPECT_EQ(end - text.c_str(), c.endOffset) << c.text;
        if (c.result == 1) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        else EXPECT_EQ(value, -777.0) << c.text;
    }
    double v = 0;
    EXPECT_EQ(DEParseDouble(nullptr, nullptr, &v), -1);
    EXPECT_EQ(DEParseDouble(u"1", nullptr, nullptr), -1);
    ASSERT_EQ(DEParseDouble(u"-0", nullptr, &v), 1);
    EXPECT_TRUE(std::signbit(v));
}

// Every 17-digit text reads back to the double it was printed from, also
// under a comma-decimal locale.
TEST(ParseDouble, SeventeenDigitTextsRoundTrip) {
    const char* oldLocale = std::setlocale(LC_ALL, nullptr);
    std::string saved = oldLocale ? oldLocale : "C";
    const char* commaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"};
    bool commaSet = false;
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            commaSet = true;
            break;
        }
    }
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double x;
        uint64_t bits = state;
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x)) continue;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.16e", x);   // 17 significant digits
        for (char* p = buffer; *p; ++p)
            if (*p == ',') *p = '.';
        std::u16string text = u16(buffer);
        double back = 0;
        ASSERT_EQ(DEParseDouble(text.c_str(), nullptr, &back), 1) << buffer;
        ASSERT_EQ(back, x) << buffer;
    }
    std::setlocale(LC_ALL, saved.c_str());
    if (!commaSet) GTEST_LOG_(INFO) << "no comma-decimal locale installed";
}

TEST(ParseDouble, LongDigitRunsAndRounding) {
    // 1 followed by 5000 zeros after the point, then a 1: just above 1.
    std::u16string text = u"1." + std::u16string(5000, u'0') + u"1";
    double v = 0;
    const DEWChar* end = nullptr;
    ASSERT_EQ(DEParseDouble(text.c_str(), &end, &v), 1);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(*end, 0);
    // Halfway between 1 and the next double, decided by a digit far away.
    // 1 + 2^-53 = 1.00000000000000011102230246251565404236316680908203125
    std::u16string half = u"1.00000000000000011102230246251565404236316680908203125";
    ASSERT_EQ(DEParseDouble(half.c_str(), nullptr, &v), 1);
    EXPECT_EQ(v, 1.0);   // ties to even
    std::u16string above = half + std::u16string(1000, u'0') + u"1";
    ASSERT_EQ(DEParseDouble(above.c_str(), nullptr, &v), 1);
    EXPECT_EQ(v, std::nextafter(1.0, 2.0));
    // A long run of integer digits.
    std::u16string big = u"1" + std::u16string(400, u'0');
    ASSERT_EQ(DEParseDouble(big.c_str(), nullptr, &v), 1);
    EXPECT_TRUE(std::isinf(v));
}

TEST(ParseBool, WordsAndUntouchedValue) {
    struct Case { const char16_t* text; int result; int value; int endOffset; };
    const Case cases[] = {
        {u" TRUE", 1, 1, 5}, {u"false", 1, 0, 5}, {u"trueX", 1, 1, 4}, {u"FaLsE ", 1, 0, 5},
        {u"yes", 0, 9, 0},   {u"tru", 0, 9, 0},   {u"", 0, 9, 0},      {u"fals", 0, 9, 0},
    };
    for (const Case& c : cases) {
        const DEWChar* end = nullptr;
        int value = 9;
        EXPECT_EQ(DEParseBool(c.text, &end, &value), c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(end - c.text, c.endOffset);
    }
    int value = 0;
    EXPECT_EQ(DEParseBool(nullptr, nullptr, &value), -1);
    EXPECT_EQ(DEParseBool(u"true", nullptr, nullptr), -1);
}

TEST(ParseWordIdentifierSpaces, Table) {
    const DEWChar* end = nullptr;
    const DEWChar* t1 = u"  Color=red";
    EXPECT_EQ(DEParseWord(t1, &end, u"color"), 1);
    EXPECT_EQ(end - t1, 7);
    EXPECT_EQ(DEParseWord(u"col", &end, u"color"), 0);
    EXPECT_EQ(DEParseWord(u"color", &end, u""), 0);
    EXPECT_EQ(DEParseWord(nullptr, &end, u"x"), -1);
    EXPECT_EQ(DEParseWord(u"x", &end, nullptr), -1);

    const DEWChar* t2 = u"_a-9b c";
    EXPECT_EQ(DEParseIdentifier(t2, &end), 1);
    EXPECT_EQ(end - t2, 5);
    const DEWChar* t3 = u" a";
    EXPECT_EQ(DEParseIdentifier(t3, &end), 0);   // no white space is skipped
    EXPECT_EQ(end, t3);
    EXPECT_EQ(DEParseIdentifier(u"9a", &end), 0);
    const DEWChar* t4 = u"\u00e9t\u00e9 x";
    EXPECT_EQ(DEParseIdentifier(t4, &end), 1);
    EXPECT_EQ(end - t4, 3);
    EXPECT_EQ(DEParseIdentifier(nullptr, &end), -1);

    const DEWChar* t5 = u" \t\r\n\v\f\u3000x";
    EXPECT_EQ(DESkipSpaces(t5, &end), 1);
    EXPECT_EQ(*end, u'x');
    const DEWChar* t6 = u"   ";
    EXPECT_EQ(DESkipSpaces(t6, &end), 1);
    EXPECT_EQ(end, t6 + 3);
    EXPECT_EQ(DESkipSpaces(nullptr, &end), -1);
    // A no-break space is not white space.
    const DEWChar* t7 = u"\u00a0";
    EXPECT_EQ(DESkipSpaces(t7, &end), 1);
    EXPECT_EQ(end, t7);
}

TEST(Bitset, ParseTable) {
    const DEWChar* names[] = {u"locked", u"no_display", nullptr, u"hidden"};
    struct Case { const char16_t* text; int result; unsigned bits; int endOffset; };
    const Case cases[] = {
        {u"no_display locked", 1, 3u, 17},
        {u"LOCKED foo", 1, 1u, 7},
        {u"", 0, 0u, 0},
        {u"   ", 0, 0u, 0},
        {u"foo locked", 0, 0u, 0},
        {u" hidden  ", 1, 8u, 9},
        {u"locked,hidden", 1, 1u, 6},
        {u"lock", 0, 0u, 0},
    };
    for (const Case& c : cases) {
        const DEWChar* end = nullptr;
        unsigned bits = 0xFFFF;
        EXPECT_EQ(DEParseBitset(c.text, &end, 4, names, &bits), c.result) << ovxtest::u8(c.text);
        if (c.result == 1) {
            EXPECT_EQ(bits, c.bits) << ovxtest::u8(c.text);
        }
        EXPECT_EQ(end - c.text, c.endOffset) << ovxtest::u8(c.text);
    }
    unsigned bits = 0;
    EXPECT_EQ(DEParseBitset(nullptr, nullptr, 4, names, &bits), -1);
    EXPECT_EQ(DEParseBitset(u"x", nullptr, 4, nullptr, &bits), -1);
    EXPECT_EQ(DEParseBitset(u"x", nullptr, 4, names, nullptr), -1);
    // Index 33 sets bit 1.
    const DEWChar* many[34] = {};
    many[33] = u"far";
    EXPECT_EQ(DEParseBitset(u"far", nullptr, 34, many, &bits), 1);
    EXPECT_EQ(bits, 2u);
}

TEST(Bitset, SerializeTable) {
    const DEWChar* names[] = {u"a", u"b", u"c"};
    const DEWChar* gap[] = {u"a", nullptr, u"c"};
    const DEWChar* nine[9] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"};
    struct Case { unsigned bits; int count; const DEWChar* const* names; std::u16string expected; };
    const Case cases[] = {
        {0x5, 3, names, u"a c"},
        {0x100, 9, nine, u""},
        {0x1FF, 9, nine, u"0 1 2 3 4 5 6 7"},
        {0x7, 3, gap, u"a  c"},
        {0x0, 3, names, u""},
        {0x4, 2, names, u""},
    };
    for (const Case& c : cases) {
        std::u16string text;
        sDEOutStream out{de::appendTextCallback, &text};
        EXPECT_EQ(DESerializeBitset(c.bits, c.count, c.names, &out), 1);
        EXPECT_EQ(text, c.expected);
    }
    EXPECT_EQ(DESerializeBitset(1, 3, names, nullptr), -1);
}

// Parsers stop at the terminator even when it comes mid-construct: every
// prefix of these texts is copied into an exact-size buffer, so a read past
// the zero shows under the address sanitizer.
TEST(Parsers, NeverReadPastTheTerminator) {
    const char* texts[] = {"  -2147483648", "1.5e+30", "true", "false", "no_display locked", "_id-1"};
    const DEWChar* names[] = {u"locked", u"no_display"};
    for (const char* t : texts) {
        std::u16string full = u16(t);
        for (size_t n = 0; n <= full.size(); ++n) {
            std::unique_ptr<DEWChar[]> text(new DEWChar[n + 1]);
            std::memcpy(text.get(), full.data(), n * sizeof(DEWChar));
            text[n] = 0;
            int i = 0;
            double d = 0;
            unsigned bits = 0;
            DEParseInt(text.get(), nullptr, &i);
            DEParseDouble(text.get(), nullptr, &d);
            DEParseBool(text.get(), nullptr, &i);
            DEParseWord(text.get(), nullptr, u"falsehood");
            DEParseIdentifier(text.get(), nullptr);
            DEParseBitset(text.get(), nullptr, 2, names, &bits);
        }
    }
}

}  // namespace

}  // namespace valuetext_test

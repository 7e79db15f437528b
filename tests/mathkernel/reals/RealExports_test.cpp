// The exported functions of the real kind.
#include <ovxmk/MKReals.h>

#include "library/Object.h"
#include "reals/RootFractionTable.h"

#include "RecordingSink.h"
#include "WideText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace realexports_test {

namespace {

using ovxtest::u16;
using ovxtest::u8;

// A kernel value of another kind.
struct OtherValue : mk::Object {};

// The cast goes through the mk::Object base first, so the exports receive the address of a live
// library object of another kind, not an arbitrary pointer. Their refusal then has to come from
// checking the kind of the object.
sMKReal* otherKind(OtherValue& value) {
    return reinterpret_cast<sMKReal*>(static_cast<mk::Object*>(&value));
}

// Owns one real for the length of a scope. The member initialiser creates the handle before either
// constructor body runs, so the constructor from a double can already store into it.
struct RealHandle {
    sMKReal* handle = MKCreateReal();
    ~RealHandle() { MKDestroyReal(handle); }
    RealHandle() = default;
    explicit RealHandle(double value) { MKSetRealDoubleValue(value, handle); }
    double value() const {
        // The start value is one that no test expects, so a getter that answers 0 without writing
        // still fails the caller's comparison.
        double v = -12345.0;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns double.
        EXPECT_EQ(MKGetRealDoubleValue(handle, &v), 0);
        return v;
    }
};


TEST(RealExports, CreateCopyDestroy) {
    RealHandle a, b;
    ASSERT_NE(a.handle, nullptr);
    EXPECT_EQ(a.value(), 0.0);
    EXPECT_EQ(MKSetRealDoubleValue(2.5, a.handle), 0);
    // The source comes first and the destination second. The destination still holds its initial
    // value, so reading 2.5 from it proves the copy.
    EXPECT_EQ(MKCopyReal(a.handle, b.handle), 0);
    EXPECT_EQ(b.value(), 2.5);

    // Held as a plain pointer because the test destroys it itself to see the answer; a RealHandle
    // would destroy it a second time.
    sMKReal* extra = MKCreateReal();
    EXPECT_EQ(MKDestroyReal(extra), 0);
    EXPECT_EQ(MKDestroyReal(nullptr), -1);
}

TEST(RealExports, WrongHandlesAnswerMinusOneAndWriteNothing) {
    OtherValue other;
    sMKReal* wrong = otherKind(other);
    // The 7.0 here and the 1.0 in `out` are witnesses: both are read again after the failing calls
    // to show that nothing was stored.
    RealHandle real(7.0);
    double out = 1.0;
    ovxtest::RecordingSink recorder;
    MKTextSink& sink = recorder.sink;

    EXPECT_EQ(MKDestroyReal(wrong), -1);  // nothing freed: `other` lives on the stack
    EXPECT_EQ(MKCopyReal(wrong, real.handle), -1);
    EXPECT_EQ(MKCopyReal(real.handle, wrong), -1);
    EXPECT_EQ(MKCopyReal(real.handle, nullptr), -1);
    EXPECT_EQ(MKAreRealsEqual(real.handle, wrong), -1);
    EXPECT_EQ(MKGetRealDoubleValue(wrong, &out), -1);
    EXPECT_EQ(out, 1.0);
    EXPECT_EQ(MKGetRealDoubleValue(real.handle, nullptr), -1);
    EXPECT_EQ(MKSetRealDoubleValue(3.0, wrong), -1);
    EXPECT_EQ(MKIsRealZero(nullptr), -1);
    EXPECT_EQ(MKIsRealInfinity(wrong), -1);
    EXPECT_EQ(MKSerializeReal(wrong, &sink), -1);
    EXPECT_EQ(MKSerializeReal(real.handle, nullptr), -1);
    // Neither refused serialization reached the sink, not even with an empty text.
    EXPECT_EQ(recorder.calls(), 0);
    EXPECT_EQ(real.value(), 7.0);

    // The parser sets *end to the text before it checks the handle.
    const std::u16string text = u16("1.5");
    const DEWChar* end = nullptr;
    EXPECT_EQ(MKParseReal(wrong, text.c_str(), &end), -1);
    EXPECT_EQ(end, text.c_str());
}

TEST(RealExports, EqualityZeroAndInfinity) {
    // `equal` is the exact answer expected, 1 or 0, so the -1 of a bad handle can't pass for
    // either. The 1e20 row is a real difference: doubles near 1e20 lie 16384 apart, so adding 1e8
    // isn't lost in rounding.
    struct Pair { double a, b; int equal; };
    const Pair pairs[] = {
        {1.0, 1.0, 1},
        {1.0, 1.0 + 1e-13, 1},
        {1.0, 1.0 + 1e-11, 0},
        {1e20, 1e20 + 1e8, 0},  // equality is absolute
        {0.0, -0.0, 1},
    };
    for (const Pair& p : pairs) {
        RealHandle a(p.a), b(p.b);
        EXPECT_EQ(MKAreRealsEqual(a.handle, b.handle), p.equal) << p.a << " " << p.b;
    }

    // Both limits are powers of two and ignore the sign. 2^-40 counts as zero and 2^-39 doesn't;
    // 2^158 is finite and 2^159 is infinite, as is -2^200. Finite doubles such as DBL_MAX
    // therefore answer 1 to the infinity test.
    struct Single { double x; int zero, infinity; };
    const Single singles[] = {
        {0.0, 1, 0},
        {std::ldexp(1.0, -40), 1, 0},
        {std::ldexp(1.0, -39), 0, 0},
        {1.0, 0, 0},
        {std::ldexp(1.0, 158), 0, 0},
        {std::ldexp(1.0, 159), 0, 1},
        {-std::ldexp(1.0, 200), 0, 1},
        {DBL_MAX, 0, 1},
    };
    for (const Single& s : singles) {
        RealHandle r(s.x);
        EXPECT_EQ(MKIsRealZero(r.handle), s.zero) << s.x;
        EXPECT_EQ(MKIsRealInfinity(r.handle), s.infinity) << s.x;
    }
}

TEST(RealExports, SerializedTexts) {
    // The rows pin the format: up to 17 significant digits without trailing zeros, and no padding
    // of the exponent. 0.001 and 1e9 are still written in plain notation, while 0.0001 and 1e10
    // switch to an exponent. Negative zero loses its sign, and the smallest denormal is written as
    // 0.
    struct Case { double x; const char* expected; };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-1.0, "-1"},
        {100.0, "100"},
        {1234.5, "1234.5"},
        {0.001, "0.001"},
        {0.0001, "1.0000000000000001e-4"},
        {0.1, "0.10000000000000001"},
        {999999999.0, "999999999"},
        {1e9, "1000000000"},
        {1e10, "1e+10"},
        {12345678901.0, "1.2345678901e+10"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {3.141592653589793, "3.1415926535897931"},
        {-2.5e-7, "-2.4999999999999999e-7"},
        {1e-300, "1e-300"},
        {5e-324, "0"},
        {DBL_MAX, "1.7976931348623157e+308"},
    };
    for (const Case& c : cases) {
        RealHandle r(c.x);
        ovxtest::RecordingSink recorder;
        MKTextSink& sink = recorder.sink;
        ASSERT_EQ(MKSerializeReal(r.handle, &sink), 0);
        // The whole text must arrive in a single sink call; the next check looks only at the last
        // one.
        EXPECT_EQ(recorder.calls(), 1);
        EXPECT_EQ(u8(recorder.last()), c.expected) << "for " << c.x;
    }
}

TEST(RealExports, ParseReadsOneNumber) {
    RealHandle r(9.0);
    // The parser should skip the two spaces, read the seven characters of -1.25e2 and stop at the
    // x, which puts the end at offset 2 + 7 = 9.
    const std::u16string text = u16("  -1.25e2xyz");
    const DEWChar* end = nullptr;
    ASSERT_EQ(MKParseReal(r.handle, text.c_str(), &end), 0);
    EXPECT_EQ(r.value(), -125.0);
    EXPECT_EQ(end, text.c_str() + 9);

    EXPECT_EQ(MKParseReal(r.handle, text.c_str(), nullptr), 0);  // end may be null

    // Input that only starts like a number fails as a whole: "1e" isn't read as 1 with the rest
    // left over. "1e999" is well formed but beyond the range of double.
    const char* failures[] = {"", "  ", "abc", "-", "1e", ".", "1e999", "(1)"};
    for (const char* bad : failures) {
        // A fresh target for each text, so a value stored by one failure can't hide behind
        // another.
        RealHandle target(4.0);
        const std::u16string input = u16(bad);
        const DEWChar* badEnd = nullptr;
        EXPECT_EQ(MKParseReal(target.handle, input.c_str(), &badEnd), -1) << bad;
        EXPECT_EQ(badEnd, input.c_str()) << bad;
        EXPECT_EQ(target.value(), 4.0) << bad;
    }
    // Starts non-null so that the null seen afterwards must have been written by the parser, which
    // reports the start of the text, here null, on failure.
    const DEWChar* nullEnd = text.c_str();
    EXPECT_EQ(MKParseReal(r.handle, nullptr, &nullEnd), -1);
    EXPECT_EQ(nullEnd, nullptr);
}

TEST(RealExports, SerializedTextParsesBack) {
    const double values[] = {0.1, -2.5e-7, 1.0 / 3.0, 6.02214076e23, -DBL_MAX, 1e-300};
    for (double x : values) {
        RealHandle in(x), out;
        ovxtest::RecordingSink recorder;
        MKTextSink& sink = recorder.sink;
        ASSERT_EQ(MKSerializeReal(in.handle, &sink), 0);
        ASSERT_EQ(MKParseReal(out.handle, recorder.last().c_str(), nullptr), 0);
        // The bound scales with the value, about 1e-16 for 0.1, because one fixed bound couldn't
        // suit both 1e-300 and DBL_MAX. A last-digit difference is allowed, so bit equality isn't
        // promised.
        EXPECT_NEAR(out.value(), x, std::fabs(x) * 1e-15) << u8(recorder.last());
    }
}

// The approximation table is state shared by the whole process. Building it before each test and
// destroying it afterwards keeps these tests independent of their order; a failed build in SetUp
// skips the test body.
class RealApproximation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mk::buildRealApproximationTable()); }
    void TearDown() override { mk::destroyRealApproximationTable(); }
};

TEST(RealApproximationWithoutTable, AnswersZero) {
    // Destroyed first so that the result doesn't depend on which tests ran earlier. 0.5 is
    // recognised when the table exists, so the 0 below comes from its absence, while a null output
    // still answers -1.
    mk::destroyRealApproximationTable();
    int out[4] = {7, 7, 7, 7};
    EXPECT_EQ(MKGetRealApproximation(0.5, out), 0);
    EXPECT_EQ(MKGetRealApproximation(0.5, nullptr), -1);
}

TEST_F(RealApproximation, RecognisedForms) {
    // A found row means x = (a + b*sqrt(n)) / q, with the signs carried by a and b. For example,
    // (1 + sqrt(5)) / 2 gives 1, 1, 5, 2, and -0.75 gives -3, 0, 0, 4. Rational values have b = n
    // = 0. In rows with found = 0 the other fields are filler.
    struct Case { double x; int found; int a, b, n, q; };
    const Case cases[] = {
        {0.5, 1, 1, 0, 0, 2},
        {-0.75, 1, -3, 0, 0, 4},
        {1.0 / 3.0, 1, 1, 0, 0, 3},
        {std::sqrt(2.0) / 2.0, 1, 0, 1, 2, 2},
        {1.0 - std::sqrt(2.0), 1, 1, -1, 2, 1},
        {(1.0 + std::sqrt(5.0)) / 2.0, 1, 1, 1, 5, 2},
        {-std::sqrt(6.0) / 3.0, 1, 0, -1, 6, 3},
        {1e-13, 1, 0, 0, 0, 1},
        {0.0, 1, 0, 0, 0, 1},
        {7.0, 1, 7, 0, 0, 1},
        {1e-9, 0, 0, 0, 0, 0},
        {2e8, 0, 0, 0, 0, 0},
        {M_PI, 0, 0, 0, 0, 0},
        {std::nan(""), 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int out[4] = {99, 99, 99, 99};
        ASSERT_EQ(MKGetRealApproximation(c.x, out), c.found) << c.x;
        // The output is compared only on success; its content after an answer of 0 is left open
        // here.
        if (c.found) {
            EXPECT_EQ(out[0], c.a) << c.x;
            EXPECT_EQ(out[1], c.b) << c.x;
            EXPECT_EQ(out[2], c.n) << c.x;
            EXPECT_EQ(out[3], c.q) << c.x;
        }
    }
}

TEST_F(RealApproximation, NumeratorsBeyondIntAreNotReported) {
    // Only 99 * x is an integer, 9899999999, far above the range of int.
    int out[4] = {5, 5, 5, 5};
    EXPECT_EQ(MKGetRealApproximation(1e8 - 1.0 / 99.0, out), 0);
}

TEST(RootFractionTable, FirstInsertedEntryStays) {
    auto table = mk::buildRootFractionTable();
    ASSERT_NE(table, nullptr);
    // i*sqrt(n) for six square-free radicands never share a fractional part.
    EXPECT_EQ(table->size(), 6u * 99u);
    const double d = std::sqrt(2.0);
    // The key is the fractional part in units of 1e-8, rounded to the nearest integer: sqrt(2) has
    // the fraction 0.41421356237, which gives 41421356.
    const int key = static_cast<int>(std::floor((d - std::floor(d)) * 1e8 + 0.5));
    const mk::RootFractionTable::Entry* entry = table->find(key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->multiplier, 1);
    EXPECT_EQ(entry->radicand, 2);
    mk::RootFractionTable copy;
    copy.insert(5, {1, 2});
    // A second insert under key 5 must not replace the first, so the multiplier stays 1. A key
    // that was never inserted finds null.
    copy.insert(5, {3, 3});
    EXPECT_EQ(copy.find(5)->multiplier, 1);
    EXPECT_EQ(copy.find(6), nullptr);
}

}  // namespace

}  // namespace realexports_test

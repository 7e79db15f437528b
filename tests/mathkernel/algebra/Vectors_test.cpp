// Vectors and matrices: creation, coordinates in both forms, operations with
// aliased results, and their texts.
#include "algebra/Vectors.h"

#include <gtest/gtest.h>
#include <ovxmk/MKVectors.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RecordingSink.h"
#include "WideText.h"
#include "algebra/Matrices.h"
#include "reals/Scalar.h"

namespace vectors_test {

using ovxtest::u16;
using ovxtest::u8;

namespace {

using Real = mk::Scalar<double>;

using ovxtest::RecordingSink;

// Exercises the exported vector and matrix functions through their opaque handles: values are
// created, set, combined, written as text and parsed back. The fixture owns four handles for the
// arithmetic and error tests, while the text tests create and destroy their own. Setting, getting,
// copying, parsing and writing answer 0 on success, sums and products answer 1, and a wrong handle
// or a null argument answers -1. Serialized text is caught by a RecordingSink, whose list of
// writes the tests read. The last test switches the locale of the whole process and therefore has
// to restore it on each way out.
template <class Handle>
Handle* handleTo(mk::Object* object) {
    // The argument has already been converted to the mk::Object base at the call, so the handle
    // carries the address of that base and not of the derived object.
    return reinterpret_cast<Handle*>(object);
}

// The handle borrows a Real living in the test; it is not passed to a destroy function, and the
// Real must outlive the call.
sMKReal* realHandle(Real& real) {
    return handleTo<sMKReal>(&real);
}

std::u16string vectorText(sMKVector3* v) {
    RecordingSink out;
    EXPECT_EQ(MKSerializeVector3(v, &out.sink), 0);
    // A vector has to reach the sink as one single write, not piece by piece. If nothing was
    // written, the expectation fails and an empty text is returned instead of reading a missing
    // element.
    EXPECT_EQ(out.writes.size(), 1u);
    return out.writes.empty() ? u"" : out.writes.front();
}

class VectorExports : public ::testing::Test {
protected:
    void SetUp() override {
        u2 = MKCreateVector2();
        u3 = MKCreateVector3();
        v3 = MKCreateVector3();
        m2 = MKCreateMatrix2();
        // A fatal failure here keeps the test body from running with null handles; gtest still
        // calls TearDown afterwards.
        ASSERT_TRUE(u2 && u3 && v3 && m2);
    }
    void TearDown() override {
        MKDestroyVector2(u2);
        MKDestroyVector3(u3);
        MKDestroyVector3(v3);
        MKDestroyMatrix2(m2);
    }
    void set3(sMKVector3* v, double x, double y, double z) {
        const double in[3] = {x, y, z};
        // A fatal assertion in a helper leaves just the helper: the test is marked as failed, but
        // its body goes on.
        ASSERT_EQ(MKSetVectorDoubleCoordinates3(in, v), 0);
    }
    std::vector<double> get3(sMKVector3* v) {
        // The preset of -1 makes coordinates that were not written visible, since new vectors are
        // expected to hold zeros.
        double out[3] = {-1, -1, -1};
        EXPECT_EQ(MKGetVectorDoubleCoordinates3(v, out), 0);
        return {out[0], out[1], out[2]};
    }

    sMKVector2* u2 = nullptr;
    sMKVector3* u3 = nullptr;
    sMKVector3* v3 = nullptr;
    sMKMatrix2* m2 = nullptr;
};

TEST_F(VectorExports, NewValuesAreZeroNotUndefined) {
    EXPECT_EQ(get3(u3), (std::vector<double>{0, 0, 0}));
    RecordingSink out;
    ASSERT_EQ(MKSerializeMatrix2(m2, &out.sink), 0);
    EXPECT_EQ(u8(out.writes.at(0)), "((0,0),(0,0))");
}

TEST_F(VectorExports, WrongKindsAnswerMinusOneAndChangeNothing) {
    // These casts compile for any pair of handle types, so the library has to recognise the wrong
    // kind at run time.
    auto* matrixAsVector = reinterpret_cast<sMKVector2*>(m2);
    auto* vector2As3 = reinterpret_cast<sMKVector3*>(u2);
    set3(u3, 1, 2, 3);
    // The refused destroy must leave the matrix alive, because TearDown still destroys it through
    // its proper function.
    EXPECT_EQ(MKDestroyVector2(matrixAsVector), -1);
    EXPECT_EQ(MKDestroyVector3(nullptr), -1);
    // The wrong kind is tried in turn as source, as destination, as operand and as result. In the
    // first and third of these calls u3 is the destination, so its unchanged value proves that
    // nothing was written before the check.
    EXPECT_EQ(MKCopyVector3(vector2As3, u3), -1);
    EXPECT_EQ(MKCopyVector3(u3, vector2As3), -1);
    EXPECT_EQ(MKGetVectorSumOfTwoVectors3(u3, vector2As3, u3), -1);
    EXPECT_EQ(MKGetVectorCrossProductOfTwoVectors3(u3, u3, vector2As3), -1);
    EXPECT_EQ(get3(u3), (std::vector<double>{1, 2, 3}));
    double out[2];
    EXPECT_EQ(MKGetVectorDoubleCoordinates2(matrixAsVector, out), -1);
    EXPECT_EQ(MKGetVectorDoubleCoordinates2(u2, nullptr), -1);
    EXPECT_EQ(MKSetVectorDoubleCoordinates3(nullptr, u3), -1);
    // The matrix survived being offered as a vector.
    EXPECT_EQ(MKCopyMatrix2(m2, m2), 0);
}

TEST_F(VectorExports, CoordinatesThroughRealsMoveUpToAWrongReal) {
    Real x(1.5), y(-2.0), z(4.0);
    ASSERT_EQ(MKSetVectorCoordinates3(realHandle(x), realHandle(y), realHandle(z), u3), 0);
    EXPECT_EQ(get3(u3), (std::vector<double>{1.5, -2.0, 4.0}));

    Real a(7), b(8);
    auto* wrong = reinterpret_cast<sMKReal*>(v3);
    // The coordinates are moved one after another, not as a whole: 7 and 8 are already stored when
    // the third handle turns out to be no real, so u3 ends as (7, 8, 4).
    EXPECT_EQ(MKSetVectorCoordinates3(realHandle(a), realHandle(b), wrong, u3), -1);
    EXPECT_EQ(get3(u3), (std::vector<double>{7, 8, 4.0}));

    Real gx, gy, gz;
    ASSERT_EQ(MKGetVectorCoordinates3(u3, realHandle(gx), realHandle(gy), realHandle(gz)), 0);
    EXPECT_EQ(gx.value, 7);
    EXPECT_EQ(gy.value, 8);
    EXPECT_EQ(gz.value, 4);

    ASSERT_EQ(MKSetVectorCoordinates2(realHandle(x), realHandle(y), u2), 0);
    // Reading behaves the same way: gx goes from 7 to 1.5 before the wrong second handle ends the
    // call.
    EXPECT_EQ(MKGetVectorCoordinates2(u2, realHandle(gx), wrong), -1);
    EXPECT_EQ(gx.value, 1.5);
}

TEST_F(VectorExports, OperationsAllowTheResultToBeAnOperand) {
    const double in[2] = {1.25, -3};
    ASSERT_EQ(MKSetVectorDoubleCoordinates2(in, u2), 0);
    EXPECT_EQ(MKGetVectorSumOfTwoVectors2(u2, u2, u2), 1);
    double out[2];
    ASSERT_EQ(MKGetVectorDoubleCoordinates2(u2, out), 0);
    EXPECT_EQ(out[0], 2.5);
    EXPECT_EQ(out[1], -6);

    set3(u3, 1, 0, 0);
    set3(v3, 0, 1, 0);
    // The result is also the first operand. Writing it component by component would clear x before
    // z = 1 * 1 - 0 * 0 is formed and give (0, 0, 0), so the operands have to be read first.
    EXPECT_EQ(MKGetVectorCrossProductOfTwoVectors3(u3, v3, u3), 1);
    EXPECT_EQ(get3(u3), (std::vector<double>{0, 0, 1}));

    set3(u3, 1, 2, 3);
    set3(v3, 4, 5, 6);
    // Now the result is the second operand: (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
    EXPECT_EQ(MKGetVectorCrossProductOfTwoVectors3(u3, v3, v3), 1);
    EXPECT_EQ(get3(v3), (std::vector<double>{-3, 6, -3}));
    EXPECT_EQ(MKGetVectorCrossProductOfTwoVectors3(u3, u3, u3), 1);
    EXPECT_EQ(get3(u3), (std::vector<double>{0, 0, 0}));

    set3(u3, 1, 2, 3);
    set3(v3, 4, -5, 6);
    EXPECT_EQ(MKGetVectorSumOfTwoVectors3(u3, v3, v3), 1);
    EXPECT_EQ(get3(v3), (std::vector<double>{5, -3, 9}));
}

TEST_F(VectorExports, DotProductWritesAReal) {
    set3(u3, 1, 2, 3);
    set3(v3, 4, -5, 6);
    Real dot;
    EXPECT_EQ(MKGetDotProductOfTwoVectors3(u3, v3, realHandle(dot)), 1);
    // 1*4 + 2*(-5) + 3*6 = 12, exact in doubles.
    EXPECT_EQ(dot.value, 12);
    EXPECT_EQ(MKGetDotProductOfTwoVectors3(u3, v3, reinterpret_cast<sMKReal*>(u2)), -1);
}

TEST_F(VectorExports, CopyReplacesTheWholeValue) {
    set3(u3, 1, 2, 3);
    ASSERT_EQ(MKCopyVector3(u3, v3), 0);
    EXPECT_EQ(get3(v3), (std::vector<double>{1, 2, 3}));
}

TEST(VectorTexts, AreTuplesOfNumberTexts) {
    sMKVector3* v = MKCreateVector3();
    const double in[3] = {0.1, -2.5e-7, 1e10};
    MKSetVectorDoubleCoordinates3(in, v);
    // Numbers carry up to 17 significant digits, which is why 0.1 gets its long form. Exponents
    // are not padded with zeros, and positive ones keep their plus sign.
    EXPECT_EQ(u8(vectorText(v)), "(0.10000000000000001,-2.4999999999999999e-7,1e+10)");
    RecordingSink out;
    EXPECT_EQ(MKSerializeVector3(v, nullptr), -1);
    sMKVector2* other = MKCreateVector2();
    EXPECT_EQ(MKSerializeVector3(reinterpret_cast<sMKVector3*>(other), &out.sink), -1);
    // Neither a null sink nor a handle of the wrong kind may lead to a partial write.
    EXPECT_TRUE(out.writes.empty());
    MKDestroyVector2(other);
    MKDestroyVector3(v);
}

TEST(VectorTexts, StrictReadingTable) {
    struct Case {
        const char* text;
        int result;
        // On failure this is 0, because the end pointer is then expected back at the start of the
        // text.
        int consumed;  // characters read on success
        double x, y;   // the vector afterwards (starting from (9, 9))
    };
    const Case cases[] = {
        {"(1,2)", 0, 5, 1, 2},
        {"(1,2)tail", 0, 5, 1, 2},
        {"( 1,\t2)", 0, 7, 1, 2},  // blanks after "(" and "," belong to the numbers
        {"(-1.5e2,+.25)", 0, 13, -150, 0.25},
        {"(1 ,2)", -1, 0, 9, 9},  // a blank before "," fails
        {"(1,2 )", -1, 0, 9, 9},  // ... before ")"
        {" (1,2)", -1, 0, 9, 9},  // ... before "("
        {"(1,2", -1, 0, 9, 9},    // a failed parse leaves the value unchanged
        {"(1;2)", -1, 0, 9, 9},
        {"(1,2,3)", -1, 0, 9, 9},
        {"(1,)", -1, 0, 9, 9},
        {"(1,x)", -1, 0, 9, 9},
        {"", -1, 0, 9, 9},
    };
    sMKVector2* v = MKCreateVector2();
    for (const Case& c : cases) {
        // Each case starts from (9, 9), so a failed parse that had stored its first number, as in
        // "(1,x)", would be noticed.
        const double start[2] = {9, 9};
        MKSetVectorDoubleCoordinates2(start, v);
        // The end pointer points into this string, so it has to stay alive until the comparison
        // below.
        const std::u16string text = u16(c.text);
        const DEWChar* end = nullptr;
        EXPECT_EQ(MKParseVector2(v, text.c_str(), &end), c.result) << c.text;
        EXPECT_EQ(end, text.c_str() + c.consumed) << c.text;
        double out[2];
        MKGetVectorDoubleCoordinates2(v, out);
        EXPECT_EQ(out[0], c.x) << c.text;
        EXPECT_EQ(out[1], c.y) << c.text;
    }
    // A null text fails; a null end is allowed.
    const DEWChar* end = u"x";
    EXPECT_EQ(MKParseVector2(v, nullptr, &end), -1);
    EXPECT_EQ(end, nullptr);
    EXPECT_EQ(MKParseVector2(v, u"(3,4)", nullptr), 0);
    // A wrong handle leaves end where it was.
    const DEWChar* text = u"(1,2)";
    // The handle is checked before the end pointer is touched, unlike a syntax error, which moves
    // it to the start of the text.
    end = u"unchanged";
    const DEWChar* before = end;
    sMKMatrix2* matrix = MKCreateMatrix2();
    EXPECT_EQ(MKParseVector2(reinterpret_cast<sMKVector2*>(matrix), text, &end), -1);
    EXPECT_EQ(end, before);
    MKDestroyMatrix2(matrix);
    MKDestroyVector2(v);
}

TEST(VectorTexts, RoundTripExactly) {
    // Fractions without a finite binary form, a very small number and the negative double of
    // largest magnitude: 17 significant digits are enough to bring each back exactly, hence
    // EXPECT_EQ.
    const double values[][3] = {{0.1, 1.0 / 3.0, -2.0 / 7.0},
                                {1e-300, -1.7976931348623157e308, 123456789.125}};
    sMKVector3* v = MKCreateVector3();
    sMKVector3* back = MKCreateVector3();
    for (const auto& in : values) {
        MKSetVectorDoubleCoordinates3(in, v);
        const std::u16string text = vectorText(v);
        ASSERT_EQ(MKParseVector3(back, text.c_str(), nullptr), 0) << u8(text);
        double out[3];
        MKGetVectorDoubleCoordinates3(back, out);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], in[i]) << u8(text);
    }
    MKDestroyVector3(v);
    MKDestroyVector3(back);
}

TEST(MatrixTexts, AreRowTuplesAndReadStrictly) {
    sMKMatrix2* m2 = MKCreateMatrix2();
    sMKMatrix3* m3 = MKCreateMatrix3();
    const DEWChar* end = nullptr;
    const std::u16string text2 = u"((1,2),(3,4.5))";
    ASSERT_EQ(MKParseMatrix2(m2, text2.c_str(), &end), 0);
    EXPECT_EQ(end, text2.c_str() + text2.size());
    RecordingSink out;
    ASSERT_EQ(MKSerializeMatrix2(m2, &out.sink), 0);
    EXPECT_EQ(out.writes.at(0), text2);

    const std::u16string text3 = u"((1,2,3),(4,5,6),(7,8,-9))";
    ASSERT_EQ(MKParseMatrix3(m3, text3.c_str(), &end), 0);
    // A blank before a closing bracket, a blank before a comma, a missing last bracket, rows of
    // three for a 2x2 matrix, and four numbers without row brackets.
    for (const char* bad :
         {"((1,2),(3,4) )", "((1,2) ,(3,4))", "((1,2),(3,4)", "((1,2,3),(4,5))", "(1,2,3,4)"}) {
        const std::u16string text = u16(bad);
        EXPECT_EQ(MKParseMatrix2(m2, text.c_str(), &end), -1) << bad;
        EXPECT_EQ(end, text.c_str()) << bad;
    }
    RecordingSink again;
    ASSERT_EQ(MKSerializeMatrix2(m2, &again.sink), 0);
    EXPECT_EQ(again.writes.at(0), text2);  // unchanged by the failed parses
    ASSERT_EQ(MKSerializeMatrix3(m3, &again.sink), 0);
    // The sink collects its writes in order, so the second matrix is at index 1.
    EXPECT_EQ(again.writes.at(1), text3);

    sMKMatrix2* copy = MKCreateMatrix2();
    ASSERT_EQ(MKCopyMatrix2(m2, copy), 0);
    RecordingSink copied;
    MKSerializeMatrix2(copy, &copied.sink);
    EXPECT_EQ(copied.writes.at(0), text2);
    EXPECT_EQ(MKCopyMatrix3(reinterpret_cast<sMKMatrix3*>(m2), m3), -1);
    MKDestroyMatrix2(copy);
    MKDestroyMatrix2(m2);
    MKDestroyMatrix3(m3);
}

// Switches the process to a locale whose decimal separator is a comma: an
// installed one, or one compiled into a temporary folder when the system
// has the locale sources. Empty when none can be had.
std::string useCommaDecimalLocale(std::string& scratch) {
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_ALL, name) != nullptr) return name;
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/ovx-locale-XXXXXX";
    if (mkdtemp(folder) == nullptr) return {};
    // Handed to the caller before anything else can fail, so the folder can be removed even when
    // compiling the locale does not work.
    scratch = folder;
    const std::string command = "localedef -i de_DE -f UTF-8 " + scratch + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    // The C library looks for locales in the folder named by LOCPATH, which lets setlocale find
    // the one just compiled.
    setenv("LOCPATH", folder, 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr ? "de_DE.UTF-8" : std::string();
}

TEST(VectorTexts, DoNotDependOnTheProcessLocale) {
    std::string scratch;
    const std::string name = useCommaDecimalLocale(scratch);
    // The name alone is not enough; the separator really in force decides whether the test would
    // show anything.
    if (name.empty() || std::string(std::localeconv()->decimal_point) != ",") {
        // GTEST_SKIP returns from the test, so the locale and the folder have to be dealt with
        // before it.
        std::setlocale(LC_ALL, "C");
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
        GTEST_SKIP() << "no comma-decimal locale available";
    }
    sMKVector3* v = MKCreateVector3();
    // A conversion that followed the locale would stop at the point in "1.5", and one that wrote
    // by it would print "1,5".
    EXPECT_EQ(MKParseVector3(v, u"(1.5,-0.25,1e3)", nullptr), 0);
    EXPECT_EQ(u8(vectorText(v)), "(1.5,-0.25,1000)");
    // Read by the comma locale, "1,5" could be taken as one number; three coordinates 1, 5 and 2
    // are expected, with the trailing x left unread.
    EXPECT_EQ(MKParseVector3(v, u"(1,5,2)x", nullptr), 0);  // commas are delimiters only
    EXPECT_EQ(u8(vectorText(v)), "(1,5,2)");
    sMKMatrix2* m = MKCreateMatrix2();
    EXPECT_EQ(MKParseMatrix2(m, u"((0.5,2),(3,0.125))", nullptr), 0);
    RecordingSink out;
    MKSerializeMatrix2(m, &out.sink);
    EXPECT_EQ(u8(out.writes.at(0)), "((0.5,2),(3,0.125))");
    MKDestroyMatrix2(m);
    MKDestroyVector3(v);
    // The locale belongs to the process, so tests that run later would otherwise inherit the
    // comma.
    std::setlocale(LC_ALL, "C");
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
}

}  // namespace

}  // namespace vectors_test

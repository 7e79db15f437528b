// Texts of space conics, circle-arc parameters and quadric parameters.
#include <gtest/gtest.h>
#include <ovxmk/MKValueTexts.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "ConicFixtures.h"
#include "RecordingSink.h"
#include "WideText.h"
#include "linear/Parameters.h"

namespace conictexts_test {

namespace {

using namespace conictest;
using ovxtest::RecordingSink;
using ovxtest::u16;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Parses a narrow text through the wide interface and reports how many characters were read. The
// wide copy has to outlive the subtraction, since end points into it, and the count relies on the
// parser setting end on failure as well.
int parseConic(sMKConic3* conic, const std::string& text, size_t* consumed = nullptr) {
    const std::u16string wide = u16(text);
    const DEWChar* end = nullptr;
    const int result = MKParseConic3(conic, wide.c_str(), &end);
    if (consumed != nullptr) *consumed = static_cast<size_t>(end - wide.c_str());
    return result;
}

// Counts the entries of a single tuple as commas plus one, so (0,1,2) gives 3. A decimal comma
// would raise the count.
int countNumbers(const std::string& text) {
    int commas = 0;
    for (char ch : text) commas += ch == ',';
    return commas + 1;
}

TEST(ConicText, CircleRoundTrip) {
    ConicHandle c = circle(1.0, 2.0, 3.0, 2.0);
    RecordingSink sink;
    ASSERT_EQ(MKSerializeConic3(c.get(), &sink.sink), 0);
    ASSERT_EQ(sink.calls(), 1);
    const std::string text = sink.only();
    // Thirteen entries are the kind followed by twelve numbers.
    EXPECT_EQ(countNumbers(text), 13);
    EXPECT_EQ(text.rfind("(0,", 0), 0u) << text;
    ConicHandle back(MKCreateConic3());
    size_t consumed = 0;
    // The parser must stop right after the closing parenthesis and leave the tail unread.
    ASSERT_EQ(parseConic(back.get(), text + "tail", &consumed), 0);
    EXPECT_EQ(consumed, text.size());
    EXPECT_EQ(conicOf(back).affineKind(kBits), 7);
    // The internal point test ignores distance from the plane, so these points confirm the curve
    // within its frame and not the height z = 3.
    for (double s : {0.0, 1.0, 2.5}) {
        const double x[4] = {1.0 + 2.0 * std::cos(s), 2.0 + 2.0 * std::sin(s), 3.0, 1.0};
        EXPECT_TRUE(conicOf(back).containsPoint(x, kBits)) << s;
    }
}

TEST(ConicText, DoubleLineAndLinePair) {
    ConicHandle line(MKCreateConic3());
    Conic3& l = conicOf(line);
    // Each row is a homogeneous point: (1, 1, 1), (0, 0.5, 0) and the point at infinity in the z
    // direction. The entries are exact binary fractions, so the text is short and the round trip
    // can be compared with EXPECT_EQ.
    const double frame[3][4] = {{0.5, 0.5, 0.5, 0.5}, {0.0, 0.25, 0.0, 0.5}, {0.0, 0.0, 1.0, 0.0}};
    for (int i = 0; i < 3; ++i) std::copy(frame[i], frame[i] + 4, l.frame[i]);
    l.kind = 2;
    // Called once frame and kind are set, because it works from both of them.
    ASSERT_TRUE(l.update(kBits));
    RecordingSink sink;
    ASSERT_EQ(MKSerializeConic3(line.get(), &sink.sink), 0);
    EXPECT_EQ(sink.only(), "(2,0.5,0.5,0.5,0.5,0,0.25,0,0.5,0,0,1,0)");
    ConicHandle back(MKCreateConic3());
    ASSERT_EQ(parseConic(back.get(), sink.only()), 0);
    EXPECT_EQ(conicOf(back).kind, 2);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(conicOf(back).frame[i][k], frame[i][k]);

    // A kind of 1.9 reads as a line pair: the pair yz = 0.
    ASSERT_EQ(parseConic(back.get(), "(1.9,0,0,0,1,1,0,0,1,0,1,0,1)"), 0);
    // The frame rows are the origin, (1, 0, 0) and (0, 1, 0), so the pair consists of the x and y
    // axes. The point (0, 7, 0) tested below is -6 times the first row plus 7 times the third; its
    // second frame coordinate is 0 and so yz = 0 holds.
    EXPECT_EQ(conicOf(back).kind, 1);
    EXPECT_EQ(conicOf(back).a, 0.0);
    EXPECT_EQ(conicOf(back).b, 0.0);
    EXPECT_NE(conicOf(back).c, 0.0);
    EXPECT_EQ(MKIsPointOnConic3(point3(0.0, 7.0, 0.0).get(), back.get()), 1);
}

TEST(ConicText, KindNumbersAndBadTexts) {
    ConicHandle c = circle(0.0, 0.0, 0.0, 1.0);
    RecordingSink sink;
    ASSERT_EQ(MKSerializeConic3(c.get(), &sink.sink), 0);
    // Dropping the first two characters removes "(0" and keeps the comma, so another kind can be
    // put in front of otherwise valid numbers.
    std::string text = sink.only();
    // -0.5 truncates to a proper conic.
    std::string negative = "(-0.5" + text.substr(2);
    ConicHandle back(MKCreateConic3());
    ASSERT_EQ(parseConic(back.get(), negative), 0);
    EXPECT_EQ(conicOf(back).affineKind(kBits), 7);
    // Kinds that are no kind, short tuples, blanks before a delimiter and a
    // null text fail and leave the conic as it was.
    const Conic3 before = conicOf(back);
    // Converting nan or 1e300 to an integer is undefined in C++, so the range has to be checked
    // before truncation. The last text has a valid kind, but its all-zero frame spans nothing.
    for (const std::string& bad :
         {"(nan" + text.substr(2), "(3" + text.substr(2), "(1e300" + text.substr(2), std::string("(0,1,2)"),
          std::string(""), "(0 " + text.substr(2), std::string("(2,0,0,0,0,0,0,0,0,0,0,0,0)")}) {
        // Starts at 99 so that the expected 0 can only come from the parser putting end back at
        // the start of the text.
        size_t consumed = 99;
        EXPECT_EQ(parseConic(back.get(), bad, &consumed), -1) << bad;
        EXPECT_EQ(consumed, 0u) << bad;
        EXPECT_EQ(std::memcmp(&conicOf(back).frame, &before.frame, sizeof before.frame), 0) << bad;
        EXPECT_EQ(conicOf(back).kind, before.kind);
    }
    EXPECT_EQ(MKParseConic3(back.get(), nullptr, nullptr), -1);
    // A conic without text writes nothing and answers -1; so does a null sink.
    ConicHandle empty(MKCreateConic3());
    // A separate sink, so that a call count of 0 proves nothing was written for the empty conic.
    RecordingSink none;
    EXPECT_EQ(MKSerializeConic3(empty.get(), &none.sink), -1);
    EXPECT_EQ(none.calls(), 0);
    EXPECT_EQ(MKSerializeConic3(c.get(), nullptr), -1);
}

TEST(ParameterTexts, CircleArcAndQuadric) {
    sMKCircleArcParameter3* arc = MKCreateCircleArcParameter3();
    RecordingSink sink;
    ASSERT_EQ(MKSerializeCircleArcParameter3(arc, &sink.sink), 0);
    EXPECT_EQ(sink.only(), "0");
    // Leading blanks are skipped, and the null end pointer passed below is accepted.
    const std::u16string quarter = u16("  0.25");
    ASSERT_EQ(MKParseCircleArcParameter3(arc, quarter.c_str(), nullptr), 0);
    RecordingSink again;
    ASSERT_EQ(MKSerializeCircleArcParameter3(arc, &again.sink), 0);
    EXPECT_EQ(again.only(), "0.25");
    const std::u16string junk = u16("x");
    EXPECT_EQ(MKParseCircleArcParameter3(arc, junk.c_str(), nullptr), -1);
    MKDestroyCircleArcParameter3(arc);

    sMKQuadricParameter3* parameter = MKCreateQuadricParameter3();
    struct Case {
        const char* text;
        int result;
    };
    // A blank is allowed after the opening parenthesis but not before a comma. A missing entry or
    // parenthesis fails too.
    for (const Case& c : {Case{"(1,0.5,0.25)", 0}, Case{"( 1,0.5,0.25)", 0}, Case{"(1 ,0.5,0.25)", -1},
                          Case{"(1,0.5)", -1}, Case{"1,0.5,0.25)", -1}}) {
        // Kept in a named variable because end is compared with pointers into this buffer.
        const std::u16string text = u16(c.text);
        const DEWChar* end = nullptr;
        EXPECT_EQ(MKParseQuadricParameter3(parameter, text.c_str(), &end), c.result) << c.text;
        EXPECT_EQ(end, c.result == 0 ? text.c_str() + text.size() : text.c_str()) << c.text;
    }
    RecordingSink written;
    ASSERT_EQ(MKSerializeQuadricParameter3(parameter, &written.sink), 0);
    // The last three texts failed, yet the parameter still holds the tuple read before them.
    EXPECT_EQ(written.only(), "(1,0.5,0.25)");
    EXPECT_EQ(MKSerializeQuadricParameter3(parameter, nullptr), -1);
    MKDestroyQuadricParameter3(parameter);
}

TEST(ConicText, LocaleFree) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
    bool set = false;
    // Stops at the first locale that is installed; a failed setlocale call leaves the current one
    // in place.
    for (const char* name : names) set = set || std::setlocale(LC_ALL, name) != nullptr;
    ConicHandle c = circle(0.5, 0.0, 0.0, 1.5);
    RecordingSink sink;
    ASSERT_EQ(MKSerializeConic3(c.get(), &sink.sink), 0);
    ConicHandle back(MKCreateConic3());
    EXPECT_EQ(parseConic(back.get(), sink.only()), 0);
    EXPECT_EQ(conicOf(back).affineKind(kBits), 7);
    // With a decimal comma, 0.5 would read as two entries and break the tuple.
    EXPECT_NE(sink.only().find('.'), std::string::npos);
    // The locale belongs to the whole process, so it is put back before the skip below leaves the
    // test. Without a German locale the checks above still ran, but they are reported as skipped,
    // not passed.
    std::setlocale(LC_ALL, "C");
    if (!set) GTEST_SKIP() << "no comma-decimal locale installed";
}

}  // namespace

}  // namespace conictexts_test

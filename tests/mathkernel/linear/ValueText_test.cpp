// Texts of points, lines, planes, parameters and the regular-polygon symbol.
#include <gtest/gtest.h>
#include <ovxmk/MKValueTexts.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "RecordingSink.h"
#include "WideText.h"
#include "algebra/DenseAlgebra.h"
#include "library/Object.h"
#include "linear/Line2.h"
#include "linear/Line3.h"
#include "linear/Parameters.h"
#include "linear/Plane3.h"
#include "linear/Points.h"

namespace valuetext_test {

using ovxtest::u16;
using ovxtest::u8;

namespace {

namespace ls = mk::LinearSystems;

using mk::kExportBits;

using ovxtest::RecordingSink;

template <class Handle>
Handle* handle(mk::Object& object) {
    return reinterpret_cast<Handle*>(&object);
}

template <class Handle, class Value>
std::string textOf(int (*serialize)(Handle*, MKTextSink*), Value& value) {
    RecordingSink out;
    EXPECT_EQ(serialize(handle<Handle>(value), &out.sink), 0);
    return out.only();
}

// Parses text into a value; answers the result and the characters read.
template <class Handle, class Value>
std::pair<int, long> parse(int (*parser)(Handle*, const DEWChar*, const DEWChar**), Value& value,
                           const std::string& text) {
    const std::u16string wide = u16(text);
    const DEWChar* end = nullptr;
    const int result = parser(handle<Handle>(value), wide.c_str(), &end);
    return {result, end ? static_cast<long>(end - wide.c_str()) : -1L};
}

// The coordinates are assigned as they are, not scaled to unit length as
// every setter of the kernel does: the text is that of the unit vector that
// reading makes of them, so that it reads back as what it writes.
TEST(PointTexts, DivideByTheWeightUnlessItIsZero) {
    struct Case {
        std::vector<double> coords;
        const char* text;
    };
    const Case cases[] = {
        {{2, 4, 6, 2}, "(1,2,3,1)"},
        {{1, 2, 3, 0}, "(0.2672612419124244,0.53452248382484879,0.80178372573727319,0)"},
        // A weight zero under the tolerance: the tuple, not the quotients.
        {{1, 2, 3, 1e-13}, "(0.2672612419124244,0.53452248382484879,0.80178372573727319,2.6726124191242439e-14)"},
        {{0.6, 0, 0.8, 0}, "(0.59999999999999998,0,0.80000000000000004,0)"},
        {{-0.5, 0.25, 0, 0.5}, "(-1,0.5,0,1)"},
    };
    for (const Case& c : cases) {
        ls::Point3 p;
        p.assign(c.coords.data());
        EXPECT_EQ(textOf(MKSerializePoint3, p), c.text);
    }
    ls::Point2 p2;
    const double c2[3] = {3, 1.5, 3};
    p2.assign(c2);
    EXPECT_EQ(textOf(MKSerializePoint2, p2), "(1,0.5,1)");
    ls::Point1 p1;
    const double c1[2] = {-4, 0};
    p1.assign(c1);
    EXPECT_EQ(textOf(MKSerializePoint1, p1), "(-1,0)");
}

TEST(PointTexts, ParseScalesToUnitLengthAndRejectsZero) {
    ls::Point3 p;
    EXPECT_EQ(parse(MKParsePoint3, p, "(1,2,3,1)z"), std::make_pair(0, 9L));
    const double s = 1 / std::sqrt(15.0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(p.coords[i], (i < 3 ? i + 1 : 1) * s, 1e-15);

    ls::Point2 p2;
    const double start[3] = {0.6, 0, 0.8};
    p2.assign(start);
    for (const char* bad : {"(0,0,0)", "(0,0,1e-13)", "(1,2 ,3)", "(1,2,3", "(1,2)", "(1,2,3,4)"}) {
        EXPECT_EQ(parse(MKParsePoint2, p2, bad), std::make_pair(-1, 0L)) << bad;
        EXPECT_EQ(p2.coords[0], 0.6) << bad;
        EXPECT_EQ(p2.coords[2], 0.8) << bad;
    }
    ls::Point1 p1;
    EXPECT_EQ(parse(MKParsePoint1, p1, "(3,4)"), std::make_pair(0, 5L));
    EXPECT_NEAR(p1.coords[0], 0.6, 1e-15);
    // A point of another dimension is another kind.
    EXPECT_EQ(parse(MKParsePoint1, p2, "(3,4)").first, -1);
}

TEST(CarrierTexts, Line2RecomputesItsBasis) {
    ls::Line2 line;
    EXPECT_EQ(parse(MKParseLine2, line, "(3,4,0)"), std::make_pair(0, 7L));
    EXPECT_NEAR(line.coefficients[0], 0.6, 1e-15);
    EXPECT_NEAR(line.coefficients[1], 0.8, 1e-15);
    for (const double* basis : {line.a, line.b}) {
        EXPECT_NEAR(line.coefficients[0] * basis[0] + line.coefficients[1] * basis[1] +
                        line.coefficients[2] * basis[2],
                    0, 1e-15);
        EXPECT_GE(basis[2], 0);
    }
    const ls::Line2 before = line;
    EXPECT_EQ(parse(MKParseLine2, line, "(0,0,0)").first, -1);
    EXPECT_EQ(parse(MKParseLine2, line, "(1,1,1").first, -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(line.coefficients[i], before.coefficients[i]);
        EXPECT_EQ(line.a[i], before.a[i]);
    }
    EXPECT_EQ(parse(MKParseLine2, line, "(0,-2,0)").first, 0);
    EXPECT_EQ(textOf(MKSerializeLine2, line), "(0,-1,0)");
}

TEST(CarrierTexts, Line3AndPlane3RecomputeTheirFrames) {
    ls::Line3 line;
    // The line at infinity of the planes z = constant.
    EXPECT_EQ(parse(MKParseLine3, line, "(0,0,0,0,0,1)"), std::make_pair(0, 13L));
    const double a[4] = {0, 1, 0, 0}, b[4] = {-1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(line.a[i], a[i], 1e-15);
        EXPECT_NEAR(line.b[i], b[i], 1e-15);
    }
    EXPECT_EQ(textOf(MKSerializeLine3, line), "(0,0,0,0,0,1)");
    EXPECT_EQ(parse(MKParseLine3, line, "(0,0,0,0,0,0)").first, -1);
    EXPECT_EQ(line.pluecker[5], 1);

    ls::Plane3 plane;
    EXPECT_EQ(parse(MKParsePlane3, plane, "(0,0,2,-1)"), std::make_pair(0, 10L));
    const double s = 1 / std::sqrt(5.0);
    EXPECT_NEAR(plane.coefficients[2], 2 * s, 1e-15);
    EXPECT_NEAR(plane.coefficients[3], -s, 1e-15);
    const double basis[3][4] = {{0, 0, s, 2 * s}, {2 * s, 0, 0, 0}, {0, 2 * s, 0, 0}};
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(plane.basis[p][i], basis[p][i], 1e-15) << p << "," << i;
    const ls::Plane3 before = plane;
    EXPECT_EQ(parse(MKParsePlane3, plane, "(0,0,0,0)").first, -1);
    EXPECT_EQ(parse(MKParsePlane3, plane, "(0,0,1 ,0)").first, -1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(plane.coefficients[i], before.coefficients[i]);
    EXPECT_EQ(textOf(MKSerializePlane3, plane), "(0,0,0.89442719099991586,-0.44721359549995793)");
}

TEST(ParameterTexts, CurveParametersAreChartAndNumber) {
    mk::CurveParameter p;
    struct Case {
        const char* text;
        int result;
        long consumed;
        int chart;
        double t;
    };
    const Case cases[] = {
        {"(1,0.5)", 0, 7, 1, 0.5},        {"( -2,\t-0.25)x", 0, 12, -2, -0.25},
        {"(1.5,0.5)", -1, 0, 7, 7},  // the chart is an integer
        {"(1 ,0.5)", -1, 0, 7, 7},        {"(1,0.5 )", -1, 0, 7, 7},
        {"(99999999999,0)", -1, 0, 7, 7}, {"(1,0.5", -1, 0, 7, 7},
    };
    for (const Case& c : cases) {
        p.chart = 7;
        p.t = 7;
        EXPECT_EQ(parse(MKParseConicParameter3, p, c.text), std::make_pair(c.result, c.consumed)) << c.text;
        EXPECT_EQ(p.chart, c.chart) << c.text;
        EXPECT_EQ(p.t, c.t) << c.text;
    }
    p.chart = 1;
    p.t = 0.1;
    EXPECT_EQ(textOf(MKSerializeLineParameter2, p), "(1,0.10000000000000001)");
    EXPECT_EQ(textOf(MKSerializeConicParameter2, p), "(1,0.10000000000000001)");
    EXPECT_EQ(textOf(MKSerializeConicParameter3, p), "(1,0.10000000000000001)");
    EXPECT_EQ(parse(MKParseLineParameter2, p, "(0,-1)").first, 0);
    EXPECT_EQ(parse(MKParseConicParameter2, p, "(-2147483648,2)").first, 0);
    EXPECT_EQ(p.chart, -2147483647 - 1);
    ls::PointOnLineRep other;
    EXPECT_EQ(parse(MKParseLineParameter2, other, "(0,1)").first, -1);
}

TEST(ParameterTexts, HomogeneousAndPolygonParameters) {
    ls::PointOnLineRep onLine;
    EXPECT_EQ(parse(MKParseLineParameter3, onLine, "(3,4)"), std::make_pair(0, 5L));
    EXPECT_NEAR(onLine.r0, 0.6, 1e-15);
    EXPECT_NEAR(onLine.r1, 0.8, 1e-15);
    EXPECT_EQ(parse(MKParseLineParameter3, onLine, "(0,0)").first, -1);
    EXPECT_NEAR(onLine.r0, 0.6, 1e-15);
    onLine.r0 = 1;
    onLine.r1 = 0;
    EXPECT_EQ(textOf(MKSerializeLineParameter3, onLine), "(1,0)");

    ls::PointOnPlaneRep onPlane;
    EXPECT_EQ(parse(MKParsePlaneParameter3, onPlane, "(0,0,2)"), std::make_pair(0, 7L));
    EXPECT_EQ(onPlane.r2, 1);
    EXPECT_EQ(parse(MKParsePlaneParameter3, onPlane, "(0,0,0)").first, -1);
    EXPECT_EQ(textOf(MKSerializePlaneParameter3, onPlane), "(0,0,1)");

    ls::PointInPolygonRep inPolygon;
    EXPECT_EQ(textOf(MKSerializePolygonParameter3, inPolygon), "(-1,0,0)");
    EXPECT_EQ(parse(MKParsePolygonParameter3, inPolygon, "(2,0.5,0.25)"), std::make_pair(0, 12L));
    EXPECT_EQ(inPolygon.index, 2);
    EXPECT_EQ(inPolygon.s, 0.5);
    EXPECT_EQ(inPolygon.t, 0.25);
    EXPECT_EQ(parse(MKParsePolygonParameter3, inPolygon, "(2.9999999999999,0,0)").first, 0);
    EXPECT_EQ(inPolygon.index, 3);
    for (const char* bad : {"(2.5,0.5,0.25)", "(1e300,0,0)", "(-1e10,0,0)", "(1,2)"}) {
        EXPECT_EQ(parse(MKParsePolygonParameter3, inPolygon, bad).first, -1) << bad;
        EXPECT_EQ(inPolygon.index, 3) << bad;
    }
}

TEST(SymbolTexts, ReadingTable) {
    struct Case {
        const char* text;
        int result;
        long consumed;
        int n, d;
    };
    const Case cases[] = {
        {"{5}", 0, 3, 5, 1},     {"{5/2}", 0, 5, 5, 2}, {"{5/3}", 0, 5, 5, 2},
        {"{6/3}", 0, 5, 6, 3},   {"{7/8}", 0, 5, 7, 1}, {"{12/5}rest", 0, 6, 12, 5},
        {"{ 5/ 2}", 0, 7, 5, 2},  // blanks before the numbers belong to them
        {"{6/6}", -1, 0, 0, 0},  {"{2}", -1, 0, 0, 0},  {"{5/0}", -1, 0, 0, 0},
        {"{5/-1}", -1, 0, 0, 0}, {" {5}", -1, 0, 0, 0}, {"{5 }", -1, 0, 0, 0},
        {"{5", -1, 0, 0, 0},     {"{5/2", -1, 0, 0, 0}, {"{99999999999}", -1, 0, 0, 0},
        {"5", -1, 0, 0, 0},      {"", -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int symbol[2] = {0, 0};
        const std::u16string text = u16(c.text);
        const DEWChar* end = nullptr;
        EXPECT_EQ(MKParseRegularPolygonSymbol(symbol, text.c_str(), &end), c.result) << c.text;
        EXPECT_EQ(end - text.c_str(), c.consumed) << c.text;
        EXPECT_EQ(symbol[0], c.n) << c.text;
        EXPECT_EQ(symbol[1], c.d) << c.text;
    }
    const DEWChar* end = u"x";
    EXPECT_EQ(MKParseRegularPolygonSymbol(nullptr, u"{5}", &end), -1);
    int symbol[2] = {0, 0};
    EXPECT_EQ(MKParseRegularPolygonSymbol(symbol, nullptr, nullptr), -1);
}

TEST(SymbolTexts, WritingValidatesTheSymbol) {
    struct Case {
        int n, d;
        const char* text;  // null: refused
    };
    const Case cases[] = {
        {5, 1, "{5}"},
        {5, 2, "{5/2}"},
        {7, 3, "{7/3}"},
        {3, 1, "{3}"},
        {2147483647, 1073741823, "{2147483647/1073741823}"},
        {6, 3, "{6/3}"},
        {4, 2, "{4/2}"},
        {10, 5, "{10/5}"},
        {2147483646, 1073741823, "{2147483646/1073741823}"},
        {5, 3, nullptr},
        {6, 4, nullptr},
        {2, 1, nullptr},
        {5, 0, nullptr},
        {5, -2, nullptr},
        {-5, 2, nullptr},
        {-2147483647 - 1, -2147483647 - 1, nullptr},
        {2147483647, 1073741824, nullptr},
        {2147483647, 2147483646, nullptr},
    };
    for (const Case& c : cases) {
        const int symbol[2] = {c.n, c.d};
        RecordingSink out;
        const int result = MKSerializeRegularPolygonSymbol(symbol, &out.sink);
        if (c.text == nullptr) {
            EXPECT_EQ(result, -1) << c.n << "/" << c.d;
            EXPECT_TRUE(out.writes.empty());
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(out.only(), c.text);
        }
    }
    const int valid[2] = {5, 2};
    EXPECT_EQ(MKSerializeRegularPolygonSymbol(nullptr, nullptr), -1);
    EXPECT_EQ(MKSerializeRegularPolygonSymbol(valid, nullptr), -1);
}

// Whatever the reader accepts, the writer writes, and the written text reads
// back as the same symbol.
TEST(SymbolTexts, EverySymbolReadIsWrittenBack) {
    for (const char* text : {"{4/2}", "{6/3}", "{10/5}", "{4/6}", "{5/3}", "{7/8}", "{3}", "{8/12}",
                             "{2147483647/1073741824}", "{2147483646/1073741823}"}) {
        int symbol[2] = {0, 0};
        const std::u16string wide = u16(text);
        ASSERT_EQ(MKParseRegularPolygonSymbol(symbol, wide.c_str(), nullptr), 0) << text;
        RecordingSink out;
        ASSERT_EQ(MKSerializeRegularPolygonSymbol(symbol, &out.sink), 0) << text;
        int again[2] = {0, 0};
        const std::u16string written = u16(out.only());
        ASSERT_EQ(MKParseRegularPolygonSymbol(again, written.c_str(), nullptr), 0) << out.only();
        EXPECT_EQ(again[0], symbol[0]) << text;
        EXPECT_EQ(again[1], symbol[1]) << text;
    }
}

// A finite coordinate vector whose sum of squares overflows is still a
// direction: it is scaled to unit length like any other.
TEST(PointTexts, HugeFiniteCoordinatesAreNormalised) {
    const char* const texts[] = {"(1e155,0,1)", "(1e300,-1e300,1)", "(1e300,1,0)",
                                 "(1.7976931348623157e308,1.7976931348623157e308,1)"};
    for (const char* text : texts) {
        ls::Point2 point;
        ASSERT_EQ(parse(MKParsePoint2, point, text).first, 0) << text;
        double sum = 0;
        for (double v : point.coords) {
            EXPECT_TRUE(std::isfinite(v)) << text;
            sum += v * v;
        }
        EXPECT_NEAR(sum, 1.0, 1e-15) << text;
    }
    ls::Point2 point;
    for (const char* bad : {"(inf,0,1)", "(nan,0,1)", "(0,0,0)"}) EXPECT_EQ(parse(MKParsePoint2, point, bad).first, -1) << bad;
}

// ---- Texts are fixed points of writing and reading ----

// The numbers of a value's text, then what the value derives from them.
std::vector<double> numbers(const ls::Point1& p) { return {p.coords, p.coords + 2}; }
std::vector<double> numbers(const ls::Point2& p) { return {p.coords, p.coords + 3}; }
std::vector<double> numbers(const ls::Point3& p) { return {p.coords, p.coords + 4}; }
std::vector<double> numbers(const ls::Line2& l) { return {l.coefficients, l.coefficients + 3}; }
std::vector<double> numbers(const ls::Line3& l) { return {l.pluecker, l.pluecker + 6}; }
std::vector<double> numbers(const ls::Plane3& p) { return {p.coefficients, p.coefficients + 4}; }
std::vector<double> numbers(const ls::PointOnLineRep& p) { return {p.r0, p.r1}; }
std::vector<double> numbers(const ls::PointOnPlaneRep& p) { return {p.r0, p.r1, p.r2}; }
template <class Value>
std::vector<double> derived(const Value&) {
    return {};
}
std::vector<double> derived(const ls::Line2& l) {
    std::vector<double> all(l.a, l.a + 3);
    all.insert(all.end(), l.b, l.b + 3);
    return all;
}
std::vector<double> derived(const ls::Line3& l) {
    std::vector<double> all(l.a, l.a + 4);
    all.insert(all.end(), l.b, l.b + 4);
    return all;
}
std::vector<double> derived(const ls::Plane3& p) {
    std::vector<double> all;
    for (const auto& row : p.basis) all.insert(all.end(), row, row + 4);
    return all;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// value -> text -> value -> text: the two texts are equal and the value read
// from its own text keeps its doubles (and what it derives from them). When
// `kept`, the numbers of the first value come back too (numerically: a
// stored -0 reads as 0; a line or plane set from points derives its basis
// from its equation once read).
template <class Value, class Handle>
void expectFixedPoint(int (*serialize)(Handle*, MKTextSink*), int (*parser)(Handle*, const DEWChar*, const DEWChar**),
                      Value& value, bool kept) {
    const std::string first = textOf(serialize, value);
    Value read;
    ASSERT_EQ(parse(parser, read, first).first, 0) << first;
    const std::string second = textOf(serialize, read);
    EXPECT_EQ(second, first);
    Value again;
    ASSERT_EQ(parse(parser, again, second).first, 0) << second;
    EXPECT_TRUE(sameBits(numbers(read), numbers(again))) << first;
    EXPECT_TRUE(sameBits(derived(read), derived(again))) << first;
    if (kept) {
        EXPECT_EQ(numbers(read), numbers(value)) << first;
    }
}

// The plane x = 1 as a file holds it: reading it keeps its coefficients, so
// it saves back to the same text (reading used to scale them once more).
TEST(TextFixedPoints, ThePlaneXEqualsOneSavesBackUnchanged) {
    for (const char* text : {"(0.70710678118654746,0,0,-0.70710678118654746)",
                             "(0.70710678118654757,0,0,-0.70710678118654757)"}) {
        ls::Plane3 plane;
        ASSERT_EQ(parse(MKParsePlane3, plane, text).first, 0);
        EXPECT_EQ(textOf(MKSerializePlane3, plane), text);
    }
    // A vector that is not of unit length is still scaled, and its text is
    // then a fixed point.
    ls::Plane3 plane;
    ASSERT_EQ(parse(MKParsePlane3, plane, "(2,0,0,-2)").first, 0);
    const std::string text = textOf(MKSerializePlane3, plane);
    EXPECT_EQ(text, "(0.70710678118654746,0,0,-0.70710678118654746)");
    expectFixedPoint(MKSerializePlane3, MKParsePlane3, plane, true);
}

// Points written as affine coordinates read back as the stored doubles,
// in the fewest digits the neighbours of the quotients offer.
TEST(TextFixedPoints, AffinePointsReadBackAsTheStoredValue) {
    struct Case {
        double x, y, z;
        const char* text;  // the expected text, when it is short
    };
    const Case cases[] = {{2, 3, 4, "(2,3,4,1)"},
                          {1, 2, 3, "(1,2,3,1)"},
                          {0.1, 0.2, 0.3, "(0.10000000000000001,0.20000000000000001,0.29999999999999999,1)"},
                          {1e-9, 1e9, -7.0 / 3, nullptr},
                          {1000, -1000, 0.5, "(1000,-1000,0.5,1)"},
                          {0, 0, 0, "(0,0,0,1)"},
                          {-0.0, 1e-310, 5, "(0,0,5,1)"}};
    for (const Case& c : cases) {
        ls::Point3 p;
        const double coords[4] = {c.x, c.y, c.z, 1};
        ASSERT_TRUE(p.setNormalized(coords, kExportBits));
        if (c.text != nullptr) {
            EXPECT_EQ(textOf(MKSerializePoint3, p), c.text);
        }
        // Only values of the normal range come back: -0 and subnormal
        // numbers are written 0.
        expectFixedPoint(MKSerializePoint3, MKParsePoint3, p, c.y != 1e-310);
    }
}

// A value no affine text gives back (a point computed with another weight)
// is written as the value its reading makes of it; texts written before
// settle at their first save.
TEST(TextFixedPoints, PointsNoTextGivesBackSettle) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    int settled = 0;
    for (int i = 0; i < 500; ++i) {
        ls::Point3 p;
        const double coords[4] = {unit(random) * 7, unit(random) * 7, unit(random) * 7, 0.5 + unit(random) * 0.4};
        ASSERT_TRUE(p.setNormalized(coords, kExportBits));
        const ls::Point3 before = p;
        expectFixedPoint(MKSerializePoint3, MKParsePoint3, p, false);
        ls::Point3 read;
        ASSERT_EQ(parse(MKParsePoint3, read, textOf(MKSerializePoint3, p)).first, 0);
        settled += numbers(read) != numbers(before);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(read.coords[k], before.coords[k], 1e-15);
    }
    EXPECT_GT(settled, 0);  // the case this test is about occurred

    ls::Point2 p2;
    const double raw[3] = {3, 1.5, -3};  // a negative weight reads back positive
    p2.assign(raw);
    expectFixedPoint(MKSerializePoint2, MKParsePoint2, p2, false);
    EXPECT_EQ(textOf(MKSerializePoint2, p2), "(-1,-0.5,1)");
    for (const char* old : {"(1.9999999999999996,3,4,1)", "(1.9999999999999998,3.0000000000000004,4,1)",
                            "(-4,-6,-8,-2)", "(1,2,3,1e-13)", "(0.1,0.2,0.3,1)", "(0,-2,-1e-300,-1)"}) {
        ls::Point3 p;
        ASSERT_EQ(parse(MKParsePoint3, p, old).first, 0) << old;
        expectFixedPoint(MKSerializePoint3, MKParsePoint3, p, true);
        EXPECT_GE(p.coords[3], 0.0) << old;  // the sign a finite point's text gives back
    }
}

// A few thousand random values of every kind kept at unit length, made as
// the kernel makes them: the text reads back as the very value.
TEST(TextFixedPoints, RandomValuesOfEveryKindComeBack) {
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-9, 9);
    const auto coordinate = [&] { return unit(random) * std::pow(10.0, exponent(random)); };
    for (int i = 0; i < 1000; ++i) {
        double a[4] = {coordinate(), coordinate(), coordinate(), 1};
        double b[4] = {coordinate(), coordinate(), coordinate(), 1};
        double c[4] = {coordinate(), coordinate(), coordinate(), 1};
        if (i % 10 == 0) a[3] = 0;  // a point at infinity

        ls::Point3 point;
        ASSERT_TRUE(point.setNormalized(a, kExportBits));
        expectFixedPoint(MKSerializePoint3, MKParsePoint3, point, true);
        ls::Point2 point2;
        ASSERT_TRUE(point2.setNormalized(b + 1, kExportBits));
        expectFixedPoint(MKSerializePoint2, MKParsePoint2, point2, true);
        ls::Point1 point1;
        ASSERT_TRUE(point1.setNormalized(c + 2, kExportBits));
        expectFixedPoint(MKSerializePoint1, MKParsePoint1, point1, true);

        ls::Line3 line;
        if (i % 2 == 0) {
            if (!line.setByTwoPoints(a, b, kExportBits)) continue;
        } else {
            const double dm[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
            ASSERT_TRUE(line.setCoordinates(dm, kExportBits));
        }
        expectFixedPoint(MKSerializeLine3, MKParseLine3, line, true);
        ls::Plane3 plane;
        if (i % 2 == 0) {
            if (!plane.setByThreePoints(a, b, c, kExportBits)) continue;
        } else {
            ASSERT_TRUE(plane.setCoordinates(c, kExportBits));
        }
        expectFixedPoint(MKSerializePlane3, MKParsePlane3, plane, true);
        ls::Line2 line2;
        ASSERT_TRUE(line2.setCoordinates(b, kExportBits));
        expectFixedPoint(MKSerializeLine2, MKParseLine2, line2, true);

        double weights[3] = {unit(random), unit(random), unit(random)};
        ASSERT_TRUE(mk::normalizeVector(3, weights, 1, kExportBits));
        ls::PointOnPlaneRep onPlane;
        onPlane.r0 = weights[0], onPlane.r1 = weights[1], onPlane.r2 = weights[2];
        expectFixedPoint(MKSerializePlaneParameter3, MKParsePlaneParameter3, onPlane, true);
        ASSERT_TRUE(mk::normalizeVector(2, weights, 1, kExportBits));
        ls::PointOnLineRep onLine;
        onLine.r0 = weights[0], onLine.r1 = weights[1];
        expectFixedPoint(MKSerializeLineParameter3, MKParseLineParameter3, onLine, true);
    }
}

// Texts that are no unit vector: scaled once, then a fixed point. Bad texts
// keep their answers.
TEST(TextFixedPoints, OtherTextsSettleAtTheirFirstSave) {
    for (const char* text : {"(3,4,0)", "(1,1,1)", "(0.6,0.8,1e-300)", "(-0,1e-310,2)", "(1e300,1e300,-1e300)"}) {
        ls::Line2 line;
        ASSERT_EQ(parse(MKParseLine2, line, text).first, 0) << text;
        expectFixedPoint(MKSerializeLine2, MKParseLine2, line, true);
    }
    ls::Line3 line;
    for (const char* bad : {"(0,0,0,0,0,0)", "(nan,0,0,0,0,1)", "(1e999,0,0,0,0,1)", "(1,0,0,0,0,1", "(inf,0,0,0,0,1)"})
        EXPECT_EQ(parse(MKParseLine3, line, bad).first, -1) << bad;
    // A value kept at unit length whose stored vector is not (not made by the
    // kernel's setters) is written as the unit vector reading makes of it.
    ls::Plane3 plane;
    const double raw[4] = {0, 0, 2, -1};
    std::copy(raw, raw + 4, plane.coefficients);
    EXPECT_EQ(textOf(MKSerializePlane3, plane), "(0,0,0.89442719099991586,-0.44721359549995793)");
}

TEST(ValueTexts, WrongKindsAnswerMinusOne) {
    ls::Point3 point;
    ls::Line3 line;
    RecordingSink out;
    EXPECT_EQ(MKSerializeLine3(handle<sMKLine3>(point), &out.sink), -1);
    EXPECT_EQ(MKSerializePoint2(handle<sMKPoint2>(point), &out.sink), -1);
    EXPECT_EQ(MKSerializePlane3(nullptr, &out.sink), -1);
    EXPECT_TRUE(out.writes.empty());
    const DEWChar* text = u"(1,2,3,1)";
    const DEWChar* end = u"unchanged";
    const DEWChar* before = end;
    EXPECT_EQ(MKParsePlane3(handle<sMKPlane3>(line), text, &end), -1);
    EXPECT_EQ(end, before);
    EXPECT_EQ(MKSerializePoint3(handle<sMKPoint3>(point), nullptr), -1);
}

}  // namespace

}  // namespace valuetext_test

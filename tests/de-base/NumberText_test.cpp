// Number, coordinate and equation texts, in the C locale and under a
// comma-decimal locale.
#include <ovxbase/NumberText.h>

#include <cmath>
#include <limits>

#include "BaseModuleFixture.h"
#include "CommaLocale.h"
#include "WideText.h"

namespace numbertext_test {

using ovxtest::u8;

namespace {

// The parameter tells whether the test runs under a comma-decimal locale. The expected texts are
// the same in both runs, so the decimal separator may come only from the argument and not from the
// process locale.
class NumberText : public ovxtest::BaseModuleTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ovxtest::BaseModuleTest::SetUp();
        if (GetParam()) {
            locale = std::make_unique<ovxtest::ScopedCommaLocale>();
            // Skipping in SetUp keeps the test body from running, while TearDown still runs. A
            // machine without such a locale therefore reports a skip, not a failure.
            if (!locale->active()) GTEST_SKIP() << "no comma-decimal locale installed";
        }
    }
    void TearDown() override {
        // Released before the base fixture shuts down, in the reverse order of SetUp.
        locale.reset();
        ovxtest::BaseModuleTest::TearDown();
    }
    std::unique_ptr<ovxtest::ScopedCommaLocale> locale;
};

// Returns a marker when the function answers false, so that "nothing was written" can't be
// mistaken for an empty text that was reported as written.
std::string decimal(double x, int precision, bool showPlus = false, bool writeZero = true,
                    char16_t separator = u'.', char16_t letter = 0, int power = 0) {
    std::u16string text;
    bool written =
        de::appendDecimalValueText(text, x, precision, showPlus, writeZero, separator, letter, power);
    return written ? u8(text) : "<nothing>";
}

// The four integers stand for (a + b√n)/q: 1, -1, 2, 3 is (1-√2)/3. With b = 0 the root term drops
// out, and q = 0 means infinity.
std::string exact(int a, int b, int n, int q, bool showPlus = false, bool writeZero = true,
                  char16_t letter = 0, int power = 0) {
    const int value[4] = {a, b, n, q};
    std::u16string text;
    bool written = de::appendExactValueText(text, value, showPlus, writeZero, letter, power);
    return written ? u8(text) : "<nothing>";
}

// The coefficients mean ax + by + cz + d = 0, but the text has the constant on the right, so d =
// -8 is printed as a positive number there.
std::string plane(double a, double b, double c, double d, bool approx, int precision = 2) {
    const double coefficients[4] = {a, b, c, d};
    std::u16string text;
    de::appendPlaneEquationText(coefficients, text, precision, approx, u'.');
    return u8(text);
}

// The table pins the edges of the format. 1e14 is still written in full and 1e15 switches to an
// exponent; a precision of 20 yields 15 decimals; -4 acts like 0, where 2.5 rounds to the even 2.
// A tiny negative number keeps its sign, but negative zero loses it.
TEST_P(NumberText, DecimalsFollowTheMagnitude) {
    const struct {
        double x;
        int precision;
        const char* expected;
    } cases[] = {
        {2.5, 2, "2.50"},
        {1e15, 2, "1.00e+15"},
        {1e14, 2, "100000000000000.00"},
        {-1234.5678, 3, "-1234.568"},
        {1e-120, 2, "0.00"},
        {-1e-120, 2, "-0.00"},
        {-0.0, 2, "0.00"},
        {1.0 / 3.0, 20, "0.333333333333333"},
        {2.5, -4, "2"},
        {std::numeric_limits<double>::infinity(), 2, "inf"},
        {-std::numeric_limits<double>::infinity(), 2, "-inf"},
        {std::nan(""), 2, "nan"},
        {1.7976931348623157e308, 1, "1.8e+308"},
    };
    for (const auto& c : cases) EXPECT_EQ(decimal(c.x, c.precision), c.expected) << c.x;
}

TEST_P(NumberText, DecimalsTakeSeparatorSignZeroAndPower) {
    EXPECT_EQ(decimal(2.5, 2, false, true, u','), "2,50");
    EXPECT_EQ(decimal(2.5, 1, true), "+2.5");
    EXPECT_EQ(decimal(-2.5, 1, true), "-2.5");
    // With writeZero off a zero writes nothing, and showPlus doesn't bring it back. The next case
    // shows that 1e-60 already counts as zero here.
    EXPECT_EQ(decimal(0.0, 1, true, false), "<nothing>");
    EXPECT_EQ(decimal(1e-60, 1, false, false), "<nothing>");
    EXPECT_EQ(decimal(0.0, 1, true, true), "+0.0");
    // A letter with power 1 is written without an exponent; higher powers add one, as in 3x^3.
    EXPECT_EQ(decimal(3.0, 0, false, true, u'.', u'x', 1), "3x");
    EXPECT_EQ(decimal(3.0, 0, false, true, u'.', u'x', 3), "3x^3");
}

TEST_P(NumberText, ExactValues) {
    EXPECT_EQ(exact(3, 0, 0, 1), "3");
    EXPECT_EQ(exact(1, 0, 0, 2), "1/2");
    EXPECT_EQ(exact(0, 2, 3, 1), "2\u221A3");
    EXPECT_EQ(exact(1, -1, 2, 3), "(1-\u221A2)/3");
    EXPECT_EQ(exact(-1, 1, 2, 1), "-1+\u221A2");
    // With a denominator, a leading minus is drawn out of the bracket and both signs flip:
    // (-1+√2)/3 becomes -(1-√2)/3. The case before has denominator 1, needs no bracket and keeps
    // its signs.
    EXPECT_EQ(exact(-1, 1, 2, 3), "-(1-\u221A2)/3");
    EXPECT_EQ(exact(2, 3, 5, 1), "2+3\u221A5");
    EXPECT_EQ(exact(1, 0, 0, 0), "\u221E");
    EXPECT_EQ(exact(1, 0, 0, 0, true), "+\u221E");
    EXPECT_EQ(exact(0, 0, 0, 1, true), "+0");
    EXPECT_EQ(exact(0, 0, 0, 1, false, false), "<nothing>");
    // A coefficient of 1 disappears in front of a letter, but without a letter it has to be
    // written, as the +1 below shows.
    EXPECT_EQ(exact(1, 0, 0, 1, false, true, u'y', 1), "y");
    EXPECT_EQ(exact(-1, 0, 0, 1, true, true, u'y', 2), "-y^2");
    EXPECT_EQ(exact(1, 0, 0, 1, true), "+1");
    EXPECT_EQ(exact(0, -1, 2, 1, true), "-\u221A2");
    // Negations of the extreme int happen in 64 bits.
    EXPECT_EQ(exact(std::numeric_limits<int>::min(), 0, 0, 1), "-2147483648");
    // Drawing out the minus negates both numbers, and 2147483648 doesn't fit in a 32-bit int.
    EXPECT_EQ(exact(std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), 2, 7),
              "-(2147483648+2147483648\u221A2)/7");
}

TEST_P(NumberText, PlaneEquations) {
    // The common factor 2 is divided out: 2, 4, 6 and 8 become 1, 2, 3 and 4.
    EXPECT_EQ(plane(2, 4, 6, -8, true), "x+2y+3z = 4");
    // In this mode the same plane is scaled until the right side is 10. The factor is 10/8 = 1.25,
    // which turns 2, 4, 6 into 2.50, 5.00, 7.50.
    EXPECT_EQ(plane(2, 4, 6, -8, false), "2.50x+5.00y+7.50z = 10");
    EXPECT_EQ(plane(0, 0, 1, 0, true), "z = 0");
    EXPECT_EQ(plane(1, -1, 0, 0, true), "x-y = 0");
    EXPECT_EQ(plane(0, 0, 0, 1, true), "\u221E");
    // A normal of length 1e-13 counts as zero, so this is the plane at infinity like the case
    // before.
    EXPECT_EQ(plane(1e-13, 0, 0, 1, true), "\u221E");
    // √2x + y = 1 multiplied by √2 gives coefficients that can all be written exactly: 2, √2 and
    // √2.
    EXPECT_EQ(plane(std::sqrt(2.0), 1, 0, -1, true), "2x+\u221A2y = \u221A2");
}

// A line is given by six numbers, its direction followed by its moment, and is written as two
// plane equations joined by a line break tag.
TEST_P(NumberText, LineEquations) {
    // The z axis: direction (0, 0, 1), moment 0.
    const double zAxis[6] = {0, 0, 1, 0, 0, 0};
    std::u16string text;
    de::appendLineEquationText(text, zAxis, 2, true, u'.');
    EXPECT_EQ(u8(text), "x = 0<br>y = 0");
    // The line through (0, 1, 0) along x: moment p x d = (0, 0, -1).
    const double alongX[6] = {1, 0, 0, 0, 0, -1};
    // The append functions add to what is already there, so the text has to be emptied between
    // cases.
    text.clear();
    de::appendLineEquationText(text, alongX, 2, true, u'.');
    EXPECT_EQ(u8(text), "y = 1<br>z = 0");
    // Without a direction the line is at infinity, even though its moment isn't zero.
    const double none[6] = {0, 0, 0, 1, 0, 0};
    text.clear();
    de::appendLineEquationText(text, none, 2, true, u'.');
    EXPECT_EQ(u8(text), "\u221E");
}

TEST_P(NumberText, SphereEquations) {
    std::u16string text;
    de::appendSphereEquationText(text, 1, 2, 3, 2, true, u'.', 2);
    EXPECT_EQ(u8(text), "(x-1)^2+(y-2)^2+(z-3)^2 = 2^2");
    text.clear();
    // A centre coordinate of 0 leaves a bare x^2, and -0.5 turns into y+1/2. The radius √2 is
    // squared to a plain 2 instead of being written as a root with an exponent.
    de::appendSphereEquationText(text, 0, -0.5, 0, 2, true, u'.', std::sqrt(2.0));
    EXPECT_EQ(u8(text), "x^2+(y+1/2)^2+z^2 = 2");
    text.clear();
    // The sign of the radius is dropped. At one decimal 2.25 lies exactly between two values and
    // rounds to the even 2,2.
    de::appendSphereEquationText(text, 1.5, 0, 0, 1, false, u',', -2.25);
    EXPECT_EQ(u8(text), "(x-1,5)^2+y^2+z^2 = 2,2^2");
}

TEST_P(NumberText, PointCoordinates) {
    // Homogeneous coordinates: the first three are divided by the fourth, so 2, 1, -3 over 2 is
    // the point (1, 1/2, -3/2).
    const double point[4] = {2, 1, -3, 2};
    std::u16string text;
    de::appendPointCoordinatesText(text, u',', point, 2, true, u'.', true);
    EXPECT_EQ(
        u8(text),
        "<zkanchor index=0 facet=x edit=1>1</zkanchor>, <zkanchor index=0 facet=y edit=1>1/2</zkanchor>, "
        "<zkanchor index=0 facet=z edit=1>-3/2</zkanchor>");
    text.clear();
    // The list separator decides the spacing: a comma is followed by a space, a semicolon has one
    // on both sides, and the bar in the next case writes nothing between the anchors. The last
    // argument adds edit=1 to each anchor.
    de::appendPointCoordinatesText(text, u';', point, 1, false, u',', false);
    EXPECT_EQ(u8(text),
              "<zkanchor index=0 facet=x>1,0</zkanchor> ; <zkanchor index=0 facet=y>0,5</zkanchor> ; "
              "<zkanchor index=0 facet=z>-1,5</zkanchor>");
    text.clear();
    // At precision 0 the halves round to even: 0.5 becomes 0 and -1.5 becomes -2.
    de::appendPointCoordinatesText(text, u'|', point, 0, false, u'.', false);
    EXPECT_EQ(u8(text),
              "<zkanchor index=0 facet=x>1</zkanchor><zkanchor index=0 facet=y>0</zkanchor>"
              "<zkanchor index=0 facet=z>-2</zkanchor>");
    // A fourth coordinate of 1e-13 counts as zero. The point is then at infinity and gets a single
    // sign without anchors.
    const double atInfinity[4] = {1, 0, 0, 1e-13};
    text.clear();
    de::appendPointCoordinatesText(text, u',', atInfinity, 2, true, u'.', false);
    EXPECT_EQ(u8(text), "\u221E");
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberText, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The suffix becomes part of the test name, where googletest accepts
                             // only letters, digits and underscores, and it must differ between
                             // the two parameters.
                             return info.param ? std::string("CommaLocale") : std::string("CLocale");
                         });

}  // namespace

}  // namespace numbertext_test

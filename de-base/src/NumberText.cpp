// Number, coordinate and equation texts. Numbers are printed without the
// process locale; exact values use 64-bit arithmetic throughout.
#include <ovxbase/NumberText.h>

#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "BaseSupport.h"

namespace de {
namespace {

// Turns doubles and exact values into UTF-16 text for numbers, point coordinates and the equations
// of planes, lines and spheres. A number goes first to approximate, which asks the kernel for the
// form (a + b sqrt(n)) / q; appendExact writes that form, and appendDecimalValueText writes the
// number when there is none. The plane equation scales its coefficients before it writes them, and
// the line equation is written as two such planes. The append functions add to the end of the
// caller's string and keep no state between calls.
constexpr DEWChar kRootSign = u'\u221A';
constexpr DEWChar kInfinitySign = u'\u221E';
// Magnitude of a number that counts as zero.
constexpr int kZeroMagnitude = -1000;

// An exact value (a + b sqrt(n)) / q.
struct Exact {
    // b multiplies the root of n, and q divides the whole sum: (3 + 2 sqrt(5)) / 4 is held as 3,
    // 2, 5, 4. A q of 0 stands for infinity in appendExact, so a default Exact is not the number
    // zero.
    std::int64_t a = 0, b = 0, n = 0, q = 0;
};

void appendAscii(std::u16string& text, const char* begin, const char* end) {
    // The step through unsigned char keeps a byte above 127 from being sign-extended into a wrong
    // 16-bit character.
    for (const char* c = begin; c != end; ++c) text.push_back(static_cast<DEWChar>(static_cast<unsigned char>(*c)));
}

void appendInteger(std::u16string& text, std::int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room and its error code needs no look.
    char buffer[24];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    appendAscii(text, buffer, result.ptr);
}

void appendLetterAndPower(std::u16string& text, DEWChar letter, int power) {
    // Power 0 writes nothing, power 1 the letter alone and power 2 the letter with ^2. A letter of
    // 0 leaves the letter out.
    if (power > 0 && letter != 0) text.push_back(letter);
    if (power >= 2) {
        text.push_back(u'^');
        appendInteger(text, power);
    }
}

int clampPrecision(int precision) {
    return precision < 0 ? 0 : precision > kMaxNumberPrecision ? kMaxNumberPrecision : precision;
}

// ceil(log10 |x|) of a finite number, or kZeroMagnitude when it counts as zero.
int magnitude(double x) {
    double absolute = std::fabs(x);
    // The negated comparison also catches NaN, which therefore counts as zero here; callers that
    // must tell the two apart test for NaN themselves. It also keeps log10 away from 0.
    if (!(absolute > 1e-100)) return kZeroMagnitude;
    if (!std::isfinite(absolute)) return std::numeric_limits<int>::max();
    // 1000 gives 3, 1001 gives 4 and 0.05 gives -1. A result under -50 counts as zero, so 1e-60
    // does although it passed the test above.
    int g = static_cast<int>(std::ceil(std::log10(absolute)));
    return g < -50 ? kZeroMagnitude : g;
}

// The kernel's exact form of x; false when there is none (or no kernel).
bool approximate(double x, Exact& exact) {
    auto function = OVX_MK(MKGetRealApproximation);
    if (function == nullptr || !std::isfinite(x)) return false;
    int out[4] = {0, 0, 0, 0};
    // An answer below 1 means that the number was not recognised; exact then keeps what it held.
    if (function(x, out) < 1) return false;
    exact = Exact{out[0], out[1], out[2], out[3]};
    return true;
}

bool appendExact(std::u16string& text, Exact e, bool showPlus, bool writeZero, DEWChar letter, int power) {
    // Moves the sign of the denominator into the numerator, so that the code below can take q as
    // positive: 1 / -2 becomes -1 / 2.
    if (e.q < 0) {
        e.a = -e.a;
        e.b = -e.b;
        e.q = -e.q;
    }
    // Infinity is written without letter, power or sign of its own, whatever a and b hold.
    if (e.q == 0) {
        if (showPlus) text.push_back(u'+');
        text.push_back(kInfinitySign);
        return true;
    }
    if (e.a == 0 && e.b == 0) {
        // False tells the caller that no term was written, so that an equation can leave it out
        // and hold back the plus of the next term.
        if (!writeZero) return false;
        text += showPlus ? u"+0" : u"0";
        return true;
    }
    if (e.b == 0) {
        if (e.a > 0 && showPlus) text.push_back(u'+');
        if (e.a < 0) {
            text.push_back(u'-');
            e.a = -e.a;
        }
        // A factor of 1 is dropped before a letter: 1 with power 1 gives "x", with power 0 it
        // gives "1".
        if (e.a != 1 || power == 0) appendInteger(text, e.a);
    } else if (e.a == 0) {
        if (e.b > 0 && showPlus) text.push_back(u'+');
        if (e.b < 0) {
            text.push_back(u'-');
            e.b = -e.b;
        }
        if (e.b > 1) appendInteger(text, e.b);
        text.push_back(kRootSign);
        appendInteger(text, e.n);
    } else {
        // The sum needs parentheses when a letter or a denominator follows, as these apply to all
        // of it. A minus is then written before the parenthesis, so b must change sign too: (-1 +
        // sqrt(5)) / 2 is written as -(1 - sqrt(5)) / 2. Without parentheses the minus belongs to
        // a alone and b stays.
        bool parentheses = power > 0 || e.q > 1;
        if (e.a > 0 && showPlus) text.push_back(u'+');
        if (e.a < 0) {
            text.push_back(u'-');
            e.a = -e.a;
            if (parentheses) e.b = -e.b;
        }
        if (parentheses) text.push_back(u'(');
        appendInteger(text, e.a);
        if (e.b == 1) {
            text.push_back(u'+');
        } else if (e.b == -1) {
            text.push_back(u'-');
        } else {
            // appendInteger writes the minus of a negative b itself, so just the plus is added
            // here.
            if (e.b > 0) text.push_back(u'+');
            appendInteger(text, e.b);
        }
        text.push_back(kRootSign);
        appendInteger(text, e.n);
        if (parentheses) text.push_back(u')');
    }
    appendLetterAndPower(text, letter, power);
    // The denominator comes after the letter: a = 3, q = 2 with letter x gives "3x/2".
    if (e.q > 1) {
        text.push_back(u'/');
        appendInteger(text, e.q);
    }
    return true;
}

// A number through its exact form when allowed and recognised, else in
// decimals.
void appendNumber(std::u16string& text, double x, int precision, bool allowApprox, bool showPlus,
                  DEWChar decimalSeparator) {
    Exact exact;
    if (allowApprox && approximate(x, exact))
        appendExact(text, exact, showPlus, true, 0, 0);
    else
        appendDecimalValueText(text, x, precision, showPlus, true, decimalSeparator, 0, 0);
}

// Whether a length or coefficient is zero: 0, or a base-2 exponent at or
// below the limit.
bool isZeroUnderExponent(double x, int limit) {
    // With a limit of -40, values below 2^-39 (about 1.8e-12) count as zero. NaN and infinity do
    // not, so callers must handle them apart.
    return x == 0 || (std::isfinite(x) && std::ilogb(x) <= limit);
}

std::int64_t greatestCommonDivisor(std::int64_t a, std::int64_t b) {
    // Euclid's algorithm: 12 and 18 go through (18, 12) and (12, 6) to 6. With b 0 the result is
    // the absolute value of a.
    while (b != 0) {
        std::int64_t r = a % b;
        a = b;
        b = r;
    }
    return a < 0 ? -a : a;
}

}  // namespace

DEWChar getDecimalSeparator(sDEObject* object) {
    std::u16string separator;
    // The setting is read from the top owner, not from the object itself, and its first character
    // alone counts. A missing or empty string gives the point.
    if (appendStringValue(DEGetTopOwner(object), u"real_decimal_separator_string", separator) &&
        !separator.empty())
        return separator[0];
    return u'.';
}

DEWChar getCoordinatesSeparator(sDEObject* object) {
    std::u16string separator;
    if (appendStringValue(DEGetTopOwner(object), u"real_coordinates_separator_string", separator) &&
        !separator.empty())
        return separator[0];
    return u',';
}

void appendMarkupEscapedText(std::u16string& text, const std::u16string& plain) {
    // The ampersand is escaped along with the angle brackets, so that a name holding "&lt;" is
    // shown as typed and not read as an entity.
    for (DEWChar c : plain) {
        switch (c) {
            case u'&': text += u"&amp;"; break;
            case u'<': text += u"&lt;"; break;
            case u'>': text += u"&gt;"; break;
            default: text.push_back(c);
        }
    }
}

void appendInputVarNameText(std::u16string& text, sDEObject* object) {
    sDEObject* owner = DEGetOwner(object);
    if (owner == nullptr) return;
    TextStream name;
    DEGetExpressionInputVarNameInfo info{object, name.stream()};
    // The owner, not the object, knows the variable name. An answer of 0 adds nothing to the text,
    // not even the brackets.
    if (DEProcessMessage(owner, DE_ID_GET_EXPRESSION_INPUT_VAR_NAME, &info) == 0) return;
    text += u"<rxmnor>&nbsp;[";
    appendMarkupEscapedText(text, name.text);
    text += u"]</rxmnor>";
}

bool appendDecimalValueText(std::u16string& text, double x, int precision, bool showPlus, bool writeZero,
                            DEWChar decimalSeparator, DEWChar letter, int power) {
    int p = clampPrecision(precision);
    // NaN and infinity are written before magnitude is asked, because it would take NaN for zero
    // and the point and precision have no meaning for them.
    if (std::isnan(x)) {
        text += u"nan";
        appendLetterAndPower(text, letter, power);
        return true;
    }
    if (std::isinf(x)) {
        if (x > 0 && showPlus) text.push_back(u'+');
        text += x < 0 ? u"-inf" : u"inf";
        appendLetterAndPower(text, letter, power);
        return true;
    }
    int g = magnitude(x);
    if (g == kZeroMagnitude && !writeZero) return false;
    if (x >= 0 && showPlus) text.push_back(u'+');
    // The sign is written by hand and the conversion gets the absolute value. For example 1234.5
    // with precision 2, showPlus and a comma gives "+1234,50".
    if (x < 0) {
        text.push_back(u'-');
        x = -x;
    }
    if (x == 0) x = 0.0;  // no sign of a negative zero
    char buffer[128];
    std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, x, g <= 14 ? std::chars_format::fixed : std::chars_format::scientific, p);
    if (result.ec != std::errc()) return false;
    std::u16string number;
    appendAscii(number, buffer, result.ptr);
    // to_chars writes a point whatever the locale, so it is replaced afterwards. With precision 0
    // there is none to replace.
    size_t point = number.find(u'.');
    if (point != std::u16string::npos) number[point] = decimalSeparator;
    text += number;
    appendLetterAndPower(text, letter, power);
    return true;
}

bool appendExactValueText(std::u16string& text, const int exact[4], bool showPlus, bool writeZero,
                          DEWChar letter, int power) {
    if (exact == nullptr) return false;
    return appendExact(text, Exact{exact[0], exact[1], exact[2], exact[3]}, showPlus, writeZero, letter, power);
}

void appendPointCoordinatesText(std::u16string& text, DEWChar coordinatesSeparator, const double point[4],
                                int precision, bool allowApprox, DEWChar decimalSeparator, bool editable) {
    if (point == nullptr) return;
    double w = point[3];
    // The point is homogeneous, and a fourth coordinate under 2^-40 puts it at infinity. Written
    // as a negated comparison, the test catches a NaN as well.
    if (!(std::fabs(w) >= std::ldexp(1.0, -40))) {
        text.push_back(kInfinitySign);
        return;
    }
    // Separators other than comma and semicolon write nothing between the coordinates.
    const char16_t* separator = coordinatesSeparator == u',' ? u", " : coordinatesSeparator == u';' ? u" ; " : u"";
    const DEWChar letters[3] = {u'x', u'y', u'z'};
    for (int k = 0; k < 3; ++k) {
        if (k > 0) text += separator;
        // Each coordinate gets its own anchor with its letter as the facet. The separator stays
        // outside, so it belongs to no coordinate.
        text += u"<zkanchor index=0 facet=";
        text.push_back(letters[k]);
        if (editable) text += u" edit=1";
        text += u">";
        // Dividing by w gives the ordinary coordinate: (2, 4, 6, 2) is written as 1, 2, 3.
        appendNumber(text, point[k] / w, precision, allowApprox, false, decimalSeparator);
        text += u"</zkanchor>";
    }
}

void appendPlaneEquationText(const double plane[4], std::u16string& text, int precision, bool allowApprox,
                             DEWChar decimalSeparator) {
    if (plane == nullptr) return;
    double normal = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    // Without a normal the four numbers describe no finite plane, and the divisions below would
    // have nothing sound to scale by.
    if (isZeroUnderExponent(normal, -40)) {
        text.push_back(kInfinitySign);
        return;
    }
    // a x + b y + c z = e, divided by the coefficient of largest absolute value.
    double v[4] = {plane[0], plane[1], plane[2], plane[3]};
    int largest = 0;
    for (int k = 1; k < 4; ++k)
        if (std::fabs(v[k]) > std::fabs(v[largest])) largest = k;
    double divisor = v[largest];
    for (double& c : v) c /= divisor;
    v[largest] = 1.0;
    // The constant moves to the right of the equals sign and so changes sign.
    v[3] = -v[3];
    // The largest value is 1 by now, so this limit is relative to it and removes rounding noise
    // that would show up as a term.
    for (double& c : v)
        if (std::fabs(c) < 1e-11) c = 0.0;
    // Makes the first coefficient that is not zero positive, so that a plane and its negated copy
    // get the same text.
    for (double c : v) {
        if (c == 0) continue;
        if (c < 0)
            for (double& d : v) d = -d;
        break;
    }

    Exact exact[4];
    bool recognised[4] = {false, false, false, false};
    if (allowApprox) {
        // Tries each large enough value as the divisor and scores how many of the other ratios the
        // kernel recognises, 100 for each. The constant starts 20 lower, and roots of multiples of
        // 2, 3 or 5 cost up to 33 together, so one more recognised ratio outweighs all of these.
        // The start of 101 keeps out a coefficient without any recognised ratio.
        int bestScore = 101;
        int best = 3;
        for (int k = 0; k < 4; ++k) {
            if (!(std::fabs(v[k]) >= 1e-5)) continue;
            int score = k == 3 ? 80 : 100;
            bool even = false, byThree = false, byFive = false;
            for (int j = 0; j < 4; ++j) {
                Exact e;
                if (j == k || !approximate(v[j] / v[k], e)) continue;
                score += 100;
                if (e.b != 0) {
                    even = even || e.n % 2 == 0;
                    byThree = byThree || e.n % 3 == 0;
                    byFive = byFive || e.n % 5 == 0;
                }
            }
            score -= (even ? 10 : 0) + (byThree ? 11 : 0) + (byFive ? 12 : 0);
            if (score > bestScore) {
                bestScore = score;
                best = k;
            }
        }
        // Dividing by the absolute value keeps the signs chosen above.
        double chosen = std::fabs(v[best]);
        if (chosen != 0 && std::isfinite(chosen))
            for (double& c : v) c /= chosen;
        std::int64_t multiple = 1;
        for (int j = 0; j < 4; ++j) {
            recognised[j] = approximate(v[j], exact[j]) && exact[j].q > 0;
            // Builds the least common multiple of the denominators, dividing first to keep the
            // numbers small: 2 and 3 give 6.
            if (recognised[j]) multiple = multiple / greatestCommonDivisor(multiple, exact[j].q) * exact[j].q;
        }
        for (int j = 0; j < 4; ++j) {
            // The decimal values are scaled along with the exact ones, so an unrecognised term
            // still fits the others. With multiple 6, the exact 1/2 gets factor 3 and becomes 3.
            v[j] *= static_cast<double>(multiple);
            if (!recognised[j]) continue;
            std::int64_t factor = multiple / exact[j].q;
            std::int64_t a = exact[j].a * factor, b = exact[j].b * factor;
            // A value too large for an int falls back to decimals; v[j] already has the common
            // scale.
            if (std::llabs(a) > std::numeric_limits<int>::max() || std::llabs(b) > std::numeric_limits<int>::max())
                recognised[j] = false;
            else
                exact[j] = Exact{a, b, exact[j].n, 1};
        }
    }
    int exactCount = 0;
    for (bool r : recognised) exactCount += r ? 1 : 0;
    // One exact value alone says nothing about the ratios, so the largest value is set to 10 and
    // the rest go to decimals. The plane 1, 2, 2, -6 without exact forms and with precision 2
    // gives "1.67x+3.33y+3.33z = 10".
    if (exactCount < 2) {
        int top = 0;
        for (int k = 1; k < 4; ++k)
            if (std::fabs(v[k]) > std::fabs(v[top])) top = k;
        if (v[top] != 0 && std::isfinite(v[top])) {
            double factor = 10.0 / v[top];
            for (double& c : v) c *= factor;
        }
        v[top] = 10.0;
        for (bool& r : recognised) r = false;
        recognised[top] = true;
        exact[top] = Exact{10, 0, 0, 1};
    }

    const DEWChar letters[3] = {u'x', u'y', u'z'};
    bool written = false;
    for (int k = 0; k < 3; ++k) {
        if (recognised[k]) {
            // The call stands left of the || so that it runs even after an earlier term was
            // written. A zero term leaves written as it was.
            written = appendExact(text, exact[k], written, false, letters[k], 1) || written;
            continue;
        }
        // NaN has the magnitude of zero, so it is let through explicitly and shows up in the text.
        if (magnitude(v[k]) == kZeroMagnitude && !std::isnan(v[k])) continue;
        if (v[k] >= 0 && written) text.push_back(u'+');
        double value = v[k];
        if (value < 0) {
            text.push_back(u'-');
            value = -value;
        }
        appendDecimalValueText(text, value, precision, false, true, decimalSeparator, letters[k], 1);
        written = true;
    }
    text += u" = ";
    // Zero must be written here, since the right side cannot stay empty.
    if (recognised[3])
        appendExact(text, exact[3], false, true, 0, 0);
    else
        appendDecimalValueText(text, v[3], precision, false, true, decimalSeparator, 0, 0);
}

void appendLineEquationText(std::u16string& text, const double line[6], int precision, bool allowApprox,
                            DEWChar decimalSeparator) {
    if (line == nullptr) return;
    // The first three numbers are the direction d, the last three the moment m = p x d of a point
    // p on the line.
    const double* d = line;
    const double* m = line + 3;
    // The largest component of the direction decides which pair of planes is used, so that the
    // divisions below are by a number well away from zero.
    int i = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(d[k]) > std::fabs(d[i])) i = k;
    if (isZeroUnderExponent(d[i], -40) || !std::isfinite(d[i])) {
        text.push_back(kInfinitySign);
        return;
    }
    double first[4], second[4];
    if (i == 2) {
        // The point where the line meets z = 0 (the moment is p x d).
        double px = -m[1] / d[2], py = m[0] / d[2];
        if (!std::isfinite(px) || !std::isfinite(py)) {
            text.push_back(kInfinitySign);
            return;
        }
        // Each of the two planes leaves out one of x and y. The upright line through (2, 3, 0) has
        // d = (0, 0, 1) and m = (3, -2, 0), which gives the planes x = 2 and y = 3.
        double a[4] = {d[2], 0.0, -d[0], -px * d[2]};
        double b[4] = {0.0, d[2], -d[1], -py * d[2]};
        std::copy(a, a + 4, first);
        std::copy(b, b + 4, second);
    } else {
        // The point of the line nearest the origin: d x m / |d|^2.
        double squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        double p[3] = {(d[1] * m[2] - d[2] * m[1]) / squared, (d[2] * m[0] - d[0] * m[2]) / squared,
                       (d[0] * m[1] - d[1] * m[0]) / squared};
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            text.push_back(kInfinitySign);
            return;
        }
        double planar = d[0] * d[0] + d[1] * d[1];
        // The first plane holds the line and is parallel to the z axis. The normal of the second
        // is perpendicular to both the line and the first normal, so the planes meet at a right
        // angle in the line.
        double a[4] = {-d[1], d[0], 0.0, d[1] * p[0] - d[0] * p[1]};
        double b[4] = {d[0] * d[2], d[1] * d[2], -planar, 0.0};
        b[3] = -(b[0] * p[0] + b[1] * p[1] + b[2] * p[2]);
        std::copy(a, a + 4, first);
        std::copy(b, b + 4, second);
    }
    appendPlaneEquationText(first, text, precision, allowApprox, decimalSeparator);
    text += u"<br>";
    appendPlaneEquationText(second, text, precision, allowApprox, decimalSeparator);
}

void appendSphereEquationText(std::u16string& text, double x, double y, double z, int precision,
                              bool allowApprox, DEWChar decimalSeparator, double radius) {
    const double centre[3] = {x, y, z};
    const DEWChar letters[3] = {u'x', u'y', u'z'};
    for (int k = 0; k < 3; ++k) {
        if (k > 0) text.push_back(u'+');
        // A centre coordinate near zero leaves the bare letter, without parentheses.
        if (std::fabs(centre[k]) < 1e-8) {
            text.push_back(letters[k]);
        } else {
            text.push_back(u'(');
            text.push_back(letters[k]);
            // The negated centre is written with its sign: 2 gives "(x-2)" and -3 gives "(x+3)".
            appendNumber(text, -centre[k], precision, allowApprox, true, decimalSeparator);
            text.push_back(u')');
        }
        text += u"^2";
    }
    text += u" = ";
    double r = std::fabs(radius);
    Exact e;
    if (allowApprox && approximate(r, e)) {
        // A radius that is a plain root has a whole square, so sqrt(5) is written as 5 and the
        // closing ^2 is skipped.
        if (e.q == 1 && e.a == 0 && e.b == 1) {
            appendInteger(text, e.n);
            return;
        }
        if (e.q == 1 && e.b == 0) {
            appendInteger(text, e.a);
        } else {
            // Other exact radii need parentheses, so that the power applies to the whole value and
            // not to its last part.
            text.push_back(u'(');
            appendExact(text, e, false, true, 0, 0);
            text.push_back(u')');
        }
    } else {
        appendDecimalValueText(text, r, precision, false, true, decimalSeparator, 0, 0);
    }
    text += u"^2";
}

}  // namespace de

// Zero and equality tests by base-2 exponents, and the exact helpers beside
// them.
#include "reals/Tolerance.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace mk {

int binaryExponentSlow(double x) {
    int e = 0;
    std::frexp(x, &e);
    return e;
}

double powerOfTwoSlow(int e) {
    return std::ldexp(1.0, e);
}

int compareAbsolute(double a, int bits, double b) {
    return toleranceSign(bits, a - b);
}

int compareRelative(double a, double b, int bits) {
    if (a == 0.0 && b == 0.0) return 0;
    const std::int64_t ed = static_cast<std::int64_t>(binaryExponent(a - b)) + bits;
    if (ed < binaryExponent(a) && ed < binaryExponent(b)) return 0;
    return a < b ? -1 : 1;
}

int compareMagnitudesRelative(double a, int bits, double b) {
    return compareRelative(std::fabs(b), std::fabs(a), bits);
}

int compareMagnitudesAbsolute(double a, int bits, double b) {
    return toleranceSign(bits, std::fabs(a) - std::fabs(b));
}

bool isNearInteger(int bits, double x) {
    return toleranceSign(bits, x - std::floor(x + 0.5)) == 0;
}

int sign(double x) {
    return x < 0.0 ? -1 : (x > 0.0 ? 1 : 0);
}

int compare(double a, double b) {
    if (b < a) return -1;
    if (b > a) return 1;
    return 0;
}

int compareMagnitudes(double a, double b) {
    return compare(std::fabs(a), std::fabs(b));
}

double roundHalfUp(double x) {
    // floor(x + 0.5) as exact arithmetic gives it: the sum itself would be
    // rounded first (0.49999999999999994 + 0.5 is 1, 2^52 + 1 + 0.5 is
    // 2^52 + 2). From 2^52 up every double is an integer.
    if (!(std::fabs(x) < 4503599627370496.0)) return x;  // also infinities and NaN
    const double below = std::floor(x);
    // The fraction is exact wherever it could be compared equal to one half.
    const double fraction = x - below;
    return fraction >= 0.5 ? below + 1.0 : below + 0.0;  // + 0.0: no -0
}

double randomUnit() {
    return static_cast<double>(std::rand()) / static_cast<double>(RAND_MAX);
}

double scaleByPowerOfTwo(std::int16_t x, std::int16_t e) {
    return std::ldexp(static_cast<double>(x), e);
}

}  // namespace mk

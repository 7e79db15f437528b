// The square-root fraction table and the recognition of exact values.
#include "reals/RootFractionTable.h"

#include "library/LibraryHooks.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <numeric>

namespace mk {

namespace {

constexpr double kKeyScale = 1e8;
constexpr std::int64_t kKeyModulus = 100000000;

// The library's table (between library initialisation and release).
std::unique_ptr<RootFractionTable> g_rootFractionTable;

// The fraction is taken from the floor, so negative numbers get a key too: -0.25 has the fraction
// 0.75. A fraction just below 1 can round up to 100000000, one past the last key.
int fractionKey(double d) {
    return static_cast<int>(std::floor((d - std::floor(d)) * kKeyScale + 0.5));
}

bool fitsInt(std::int64_t v) {
    return v >= INT_MIN && v <= INT_MAX;
}

// Stores (a, b, n, q) reduced by their common divisor; false when a value
// does not fit an int (such a form is not reported).
bool storeForm(std::int64_t a, std::int64_t b, int n, std::int64_t q, int out[4]) {
    // q is at least 1, so the divisor is never 0, even when a and b both are. The radicand is not
    // part of the reduction.
    const std::int64_t g = std::gcd(std::gcd(a < 0 ? -a : a, b < 0 ? -b : b), q);
    if (g > 1) {
        a /= g;
        b /= g;
        q /= g;
    }
    if (!fitsInt(a) || !fitsInt(b) || !fitsInt(q)) return false;
    out[0] = static_cast<int>(a);
    out[1] = static_cast<int>(b);
    out[2] = n;
    out[3] = static_cast<int>(q);
    return true;
}

}  // namespace

const RootFractionTable::Entry* RootFractionTable::find(int key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

std::unique_ptr<RootFractionTable> buildRootFractionTable() {
    static const int kRadicands[] = {2, 3, 5, 6, 10, 15};
    auto table = std::make_unique<RootFractionTable>();
    for (int n : kRadicands) {
        const double root = std::sqrt(static_cast<double>(n));
        for (int i = 1; i <= 99; ++i) table->insert(fractionKey(i * root), {i, n});
    }
    return table;
}

bool approximateReal(const RootFractionTable& table, double x, int out[4]) {
    const double magnitude = std::fabs(x);
    if (magnitude < 1e-12) {
        out[0] = 0;
        out[1] = 0;
        out[2] = 0;
        out[3] = 1;
        return true;
    }
    // Written as a negated range test so that NaN, which fails every comparison, is rejected as
    // well.
    if (!(magnitude >= 1e-8 && magnitude <= 1e8)) return false;  // NaN included

    // Denominators are tried in rising order, so the smallest one that fits wins; 0.75 is found at
    // q = 4 as {3, 0, 0, 4}.
    for (int q = 1; q <= 99; ++q) {
        const double qx = q * x;
        const double r = std::floor(qx + 0.5);
        if (std::fabs(qx - r) < 1e-11 &&
            storeForm(static_cast<std::int64_t>(r), 0, 0, q, out))
            return true;
        // The table holds positive multiples only, so a negative b is found by looking up -q*x.
        // For 1 - sqrt(2), s = -1 gives y = 0.41421356, which matches sqrt(2) with a0 = -1;
        // multiplying by s yields a = 1, b = -1.
        for (int s = -1; s <= 1; s += 2) {
            const double y = s * qx;
            const std::int64_t f = static_cast<std::int64_t>(fractionKey(y));
            for (int j = -2; j <= 2; ++j) {
                // Neighbouring keys allow for rounding in the last decimal. The modulus wraps them
                // around: key 0 with j = -1 becomes 99999999, and 100000000 becomes 0.
                const int key = static_cast<int>((f + j + kKeyModulus) % kKeyModulus);
                const RootFractionTable::Entry* entry = table.find(key);
                if (entry == nullptr) continue;
                const double c = entry->multiplier * std::sqrt(static_cast<double>(entry->radicand));
                const double w = c - y;
                // Equal keys only show agreement to about eight decimals, so the candidate must
                // also differ from y by an integer within 1e-11.
                if (std::fabs(w - std::floor(w + 0.5)) > 1e-11) continue;
                const std::int64_t a0 = static_cast<std::int64_t>(std::floor(y - c + 0.5));
                if (storeForm(s * a0, static_cast<std::int64_t>(s) * entry->multiplier,
                              entry->radicand, q, out))
                    return true;
            }
        }
    }
    return false;
}

const RootFractionTable* realApproximationTable() {
    return g_rootFractionTable.get();
}

bool buildRealApproximationTable() {
    // A repeated call keeps the existing table, so pointers already handed out stay valid.
    if (g_rootFractionTable) return true;
    try {
        g_rootFractionTable = buildRootFractionTable();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void destroyRealApproximationTable() {
    // Pointers obtained from realApproximationTable dangle after this; the accessor itself returns
    // null again.
    g_rootFractionTable.reset();
}

}  // namespace mk

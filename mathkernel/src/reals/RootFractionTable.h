// Recognition of a double as an exact value (a + b*sqrt(n))/q, and the table
// of square-root fractions it looks candidates up in.
#ifndef OVXMK_REALS_ROOTFRACTIONTABLE_H
#define OVXMK_REALS_ROOTFRACTIONTABLE_H

#include <map>
#include <memory>

#include "library/LibraryHooks.h"

namespace mk {

// Ordered map from the first 8 decimals of the fractional part of i*sqrt(n)
// (key = floor(frac * 10^8 + 0.5)) to (multiplier i, radicand n), for n in
// 2, 3, 5, 6, 10, 15 and i in 1 ... 99. When two entries share a key the
// first inserted stays.
class RootFractionTable {
public:
    struct Entry {
        int multiplier;
        int radicand;
    };

    // Inserts unless the key is already present.
    void insert(int key, Entry entry) { entries_.emplace(key, entry); }
    const Entry* find(int key) const;
    std::size_t size() const { return entries_.size(); }

private:
    std::map<int, Entry> entries_;
};

// A new, filled table.
std::unique_ptr<RootFractionTable> buildRootFractionTable();

// Looks x up as (a + b*sqrt(n))/q: true with out = {a, b, n, q} (b = n = 0
// for a rational, q > 0, no common divisor of a, b and q above 1), false
// when no form was found.
bool approximateReal(const RootFractionTable& table, double x, int out[4]);

// The library's table: built by MKInitLibraryInternal, freed by
// MKFreeLibraryInternal; null outside that time.
const RootFractionTable* realApproximationTable();

}  // namespace mk

#endif

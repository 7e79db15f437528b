/*
 * Keeps its own limit, capacity_, beside the vector's: reserve raises it, append refuses to pass
 * it, and copyFrom lowers or raises it to the count, so a fresh copy accepts no append before the
 * next reserve.
 */
#include "subsets/PolygonVertexArray.h"

#include <new>
#include <stdexcept>

namespace mk {

bool PolygonVertexArray::reserve(int n) {
    if (n <= capacity_) return true;
    try {
        entries_.reserve(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    capacity_ = n;
    return true;
}

bool PolygonVertexArray::append(const PolygonVertex& entry) {
    if (count() >= capacity_) return false;
    entries_.push_back(entry);  // within the reserved storage: no allocation
    return true;
}

bool PolygonVertexArray::copyFrom(const PolygonVertexArray& source) {
    if (&source == this) return true;
    // The copy that can throw goes into a local vector; the swap after it cannot fail.
    std::vector<PolygonVertex> entries;
    try {
        entries = source.entries_;
    } catch (const std::bad_alloc&) {
        return false;
    }
    entries_.swap(entries);
    kind = source.kind;
    capacity_ = count();
    return true;
}

int PolygonVertexArray::wrapIndex(long long index) const {
    const long long n = count();
    if (n <= 0) return -1;
    // With n = 4, index -1 leaves remainder -1 and becomes 3, while 9 gives 1.
    long long r = index % n;
    if (r < 0) r += n;
    return static_cast<int>(r);
}

}  // namespace mk

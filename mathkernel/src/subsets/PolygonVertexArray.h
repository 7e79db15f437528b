// The vertex list of a polygonal surface subset: the subset's polygon kind
// and one entry per polygon vertex, in polygon order, so that an entry's
// number is the vertex number stamped into the chart's triangulation.
#ifndef OVXMK_SUBSETS_POLYGONVERTEXARRAY_H
#define OVXMK_SUBSETS_POLYGONVERTEXARRAY_H

#include <cstddef>
#include <vector>

namespace mk {

// One vertex entry: tag 0 marks a polygon vertex; a fresh entry is
// (4, -1, 0, 0).
struct PolygonVertex {
    int tag = 4;
    int chart = -1;
    double u = 0.0;
    double v = 0.0;
};

class PolygonVertexArray {
public:
    // The subset's polygon kind: 0 for none, 3 to 5 for polygons.
    int kind = 0;

    int count() const { return static_cast<int>(entries_.size()); }
    int capacity() const { return capacity_; }
    const PolygonVertex& operator[](int i) const { return entries_[static_cast<std::size_t>(i)]; }

    // Grows the capacity to exactly n when it is below n, keeping the
    // entries; false when memory runs out (the array is then unchanged).
    bool reserve(int n);
    // Appends an entry; false when the array is full.
    bool append(const PolygonVertex& entry);
    // Count 0; the capacity stays.
    void clear() { entries_.clear(); }
    // Moves entry i (an existing one) to the chart point (u, v).
    void moveEntry(int i, double u, double v) {
        PolygonVertex& entry = entries_[static_cast<std::size_t>(i)];
        entry.u = u;
        entry.v = v;
    }
    // Copies the kind, the count and every entry; the capacity becomes the
    // count. False when memory runs out (this array is then unchanged).
    bool copyFrom(const PolygonVertexArray& source);

    // The entry number of any index taken cyclically (a true modulo, also
    // for negative indices); -1 for an empty array.
    int wrapIndex(long long index) const;

private:
    int capacity_ = 0;
    std::vector<PolygonVertex> entries_;
};

}  // namespace mk

#endif

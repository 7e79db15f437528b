// Points of the projective line, plane and space in homogeneous coordinates,
// the weight last. A point whose weight is zero is a direction (a point at
// infinity); every point is stored scaled to unit Euclidean length.
#ifndef OVXMK_LINEAR_POINTS_H
#define OVXMK_LINEAR_POINTS_H

#include <algorithm>
#include <cstddef>

#include "library/Object.h"

namespace mk {
namespace LinearSystems {

template <int N>
class HomogeneousPoint : public Object {
public:
    static constexpr int kSize = N;

    double weight() const { return coords[N - 1]; }
    void assign(const double* values) {
        double copy[N];  // the values may be this point's own coordinates
        std::copy(values, values + N, copy);
        std::copy(copy, copy + N, coords);
    }
    // Stores the values and scales them to unit length; false when their
    // norm is zero under the threshold (the values then stay as passed).
    bool setNormalized(const double* values, int bits);

    // Every coordinate starts at 0: nothing ever reads an undefined value.
    double coords[N] = {};

protected:
    HomogeneousPoint() = default;
    HomogeneousPoint(const HomogeneousPoint&) = default;
    HomogeneousPoint& operator=(const HomogeneousPoint&) = default;
};

// (x, w)
class Point1 final : public HomogeneousPoint<2> {};
// (x, y, w)
class Point2 final : public HomogeneousPoint<3> {};
// (x, y, z, w). Made with new, a point lies in the dense slots of its class
// (DenseSlots.h): a figure's points are made by the thousand.
class Point3 final : public HomogeneousPoint<4> {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* point, std::size_t size) noexcept;
};

}  // namespace LinearSystems
}  // namespace mk

#endif

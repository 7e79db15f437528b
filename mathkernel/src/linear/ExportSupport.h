// Shared pieces of the linear family's exported functions.
#ifndef OVXMK_LINEAR_EXPORTSUPPORT_H
#define OVXMK_LINEAR_EXPORTSUPPORT_H

#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "library/Object.h"
#include "linear/Line2.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"
#include "linear/Points.h"
#include "reals/Scalar.h"

namespace mk {

using Real = Scalar<double>;

// Writes values into reals in order, checking each real just before it is
// written: a wrong one throws after the earlier ones were written.
inline void writeReals(const double* values, std::initializer_list<sMKReal*> reals) {
    int i = 0;
    for (sMKReal* real : reals) checked<Real>(real).value = values[i++];
}

// Reads reals into target in order, checking each just before it is read.
inline void readReals(std::initializer_list<sMKReal*> reals, double* target) {
    int i = 0;
    for (sMKReal* real : reals) target[i++] = checked<Real>(real).value;
}

// A caller's array of doubles must exist.
inline void requireArray(const void* values) {
    if (values == nullptr) throw std::bad_cast();
}

// The stored numbers of points, lines and planes, and how many there are.
template <int N>
const auto& coordinatesOf(const LinearSystems::HomogeneousPoint<N>& point) {
    return point.coords;
}
inline const auto& coordinatesOf(const LinearSystems::Line2& line) {
    return line.coefficients;
}
inline const auto& coordinatesOf(const LinearSystems::Line3& line) {
    return line.pluecker;
}
inline const auto& coordinatesOf(const LinearSystems::Plane3& plane) {
    return plane.coefficients;
}
template <class T>
constexpr int kCoordinateCount = static_cast<int>(
    std::extent_v<std::remove_reference_t<decltype(coordinatesOf(std::declval<const T&>()))>>);

// Every entry of a handle array, checked before anything is computed.
template <class T, class Handle>
void checkAll(int n, Handle** handles) {
    if (n > 0 && handles == nullptr) throw std::bad_cast();
    for (int i = 0; i < n; ++i) checked<T>(handles[i]);
}

}  // namespace mk

#endif

// The kernel value behind an sMKReal handle: one real number.
#ifndef OVXMK_REALS_SCALAR_H
#define OVXMK_REALS_SCALAR_H

#include "library/Object.h"
#include "reals/RealTraits.h"

namespace mk {

template <class T>
class Scalar : public Object {
public:
    using Traits = RealTraits<T>;

    Scalar() = default;
    explicit Scalar(T v) : value(v) {}

    T value = Traits::zero();
};

}  // namespace mk

#endif

#include "linear/Points.h"

#include "algebra/DenseAlgebra.h"
#include "linear/DenseSlots.h"

namespace mk {
namespace LinearSystems {

template <int N>
bool HomogeneousPoint<N>::setNormalized(const double* values, int bits) {
    assign(values);
    return normalizeVector(N, coords, 1, bits);
}

// Point3 is final: every size asked is its own.
void* Point3::operator new(std::size_t) {
    return denseSlotsOf<Point3>().allocate();
}

void Point3::operator delete(void* point, std::size_t) noexcept {
    denseSlotsOf<Point3>().release(point);
}

template class HomogeneousPoint<2>;
template class HomogeneousPoint<3>;
template class HomogeneousPoint<4>;

}  // namespace LinearSystems
}  // namespace mk

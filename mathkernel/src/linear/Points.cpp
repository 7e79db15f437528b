#include "linear/Points.h"

#include "algebra/DenseAlgebra.h"

namespace mk {
namespace LinearSystems {

template <int N>
bool HomogeneousPoint<N>::setNormalized(const double* values, int bits) {
    assign(values);
    return normalizeVector(N, coords, 1, bits);
}

template class HomogeneousPoint<2>;
template class HomogeneousPoint<3>;
template class HomogeneousPoint<4>;

}  // namespace LinearSystems
}  // namespace mk

// Statistics the benchmarks report over their iterations.
#ifndef OVX_BENCH_BENCHSTATISTICS_H
#define OVX_BENCH_BENCHSTATISTICS_H

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ovxbench {

// The median of the values (the upper one of an even count), 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace ovxbench

#endif

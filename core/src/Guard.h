// Keeps exceptions from crossing the exported C interface.
#ifndef OVXDE_GUARD_H
#define OVXDE_GUARD_H

#include <utility>

namespace de {

// The result of f, or fallback when f throws (memory exhaustion, a failure
// inside the XML library).
template <typename R, typename F>
R guarded(R fallback, F&& f) noexcept {
    try {
        return std::forward<F>(f)();
    } catch (...) {
        return fallback;
    }
}

}  // namespace de

#endif

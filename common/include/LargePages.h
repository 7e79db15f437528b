// Large storage of the engine's objects and of the kernel's big computations
// (hulls, triangulations) mapped straight from the system in whole 2 MiB
// pages, aligned to them and advised for them: first writes then fault once
// per large page instead of once per 4 KiB page. Only advice: where the
// system has no large pages the mapping works the same.
#ifndef OVX_COMMON_LARGEPAGES_H
#define OVX_COMMON_LARGEPAGES_H

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace ovx {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// The bytes a mapping of `bytes` really takes: whole large pages.
inline std::size_t largePagesLength(std::size_t bytes) {
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

// A zero-filled run of at least `bytes`, aligned to a large page; null when
// the system has no such room (or the size cannot be mapped at all).
inline void* mapLargePages(std::size_t bytes) {
    if (bytes == 0 || bytes > static_cast<std::size_t>(-1) - 2 * kLargePage) return nullptr;
    const std::size_t length = largePagesLength(bytes);
    // Map one large page more than needed and give the ends around the first
    // aligned address back.
    void* raw = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto* start = static_cast<unsigned char*>(raw);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t head = (kLargePage - address % kLargePage) % kLargePage;
    if (head > 0) munmap(start, head);
    if (kLargePage - head > 0) munmap(start + head + length, kLargePage - head);
    unsigned char* data = start + head;
#ifdef MADV_HUGEPAGE
    madvise(data, length, MADV_HUGEPAGE);
#endif
    return data;
}

// Gives back a run mapLargePages made for `bytes`.
inline void unmapLargePages(void* data, std::size_t bytes) {
    if (data != nullptr) munmap(data, largePagesLength(bytes));
}

}  // namespace ovx

#endif

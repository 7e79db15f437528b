// Memory taken straight from the system in whole pages, for stores that
// would otherwise leave the heap full of holes among a figure's own blocks.
#ifndef OVXDE_PAGES_H
#define OVXDE_PAGES_H

#include <cstddef>
#include <new>

#include <sys/mman.h>

namespace de {

// Zero-filled pages for `bytes`; std::bad_alloc when none are left.
inline void* mapPages(std::size_t bytes) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    return pages;
}

// Gives back what mapPages made for `bytes`.
inline void unmapPages(void* pages, std::size_t bytes) {
    munmap(pages, bytes);
}

}  // namespace de

#endif

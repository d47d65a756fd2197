#include "heap_room.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace darv::layout {

void make_heap_room(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t huge_page = std::size_t(2) << 20;
    constexpr std::size_t least = 2 * huge_page;
    constexpr std::size_t most = std::size_t(32) << 20;
    if (bytes < least) {
        return;
    }
    bytes = std::min(bytes, most);
    // Freed, a mapped block raises the threshold (or the threshold is already above it and the
    // block came from the heap). Held in a volatile so that the compiler keeps the pair, which
    // it may otherwise drop as unused.
    void* volatile probe = std::malloc(bytes);
    std::free(probe);
    void* block = std::malloc(bytes);
    if (block == nullptr) {
        return;
    }
    // Only whole huge pages inside the block: the hint never reaches memory in use.
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t end = (start + bytes) & ~(huge_page - 1);
    if (end > first) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
    std::free(block);
#else
    (void)bytes;
#endif
}

} // namespace darv::layout

#include "darv/render/pixels.h"

#include <bit>
#include <cstring>
#include <utility>

#include <sys/mman.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define DARV_PIXELS_AVX2 1
#endif

namespace darv::render {
namespace {

// B, G, R, A in memory: swapping the first and third byte gives R, G, B, A. Done on whole
// 32-bit pixels, which the compiler turns into vector shifts and masks.
void swap_red_blue(std::uint8_t* pixels, std::size_t pixel_count) {
    for (std::size_t i = 0; i < pixel_count; ++i) {
        std::uint32_t v;
        std::memcpy(&v, pixels + i * 4, 4);
        v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        std::memcpy(pixels + i * 4, &v, 4);
    }
}

#ifdef DARV_PIXELS_AVX2
// A redrawn page converts millions of pixels per keystroke; one byte shuffle per eight pixels
// is several times quicker than the shifts and masks the baseline instruction set allows.
__attribute__((target("avx2"))) void swap_red_blue_avx2(std::uint8_t* pixels,
                                                        std::size_t pixel_count) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2,
                                           1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    std::size_t i = 0;
    for (; i + 8 <= pixel_count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(pixels + i * 4);
        _mm256_storeu_si256(at, _mm256_shuffle_epi8(_mm256_loadu_si256(at), order));
    }
    swap_red_blue(pixels + i * 4, pixel_count - i);
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

} // namespace

void argb32_to_rgba(std::uint8_t* pixels, std::size_t pixel_count) {
    if constexpr (std::endian::native == std::endian::little) {
#ifdef DARV_PIXELS_AVX2
        if (has_avx2()) {
            swap_red_blue_avx2(pixels, pixel_count);
            return;
        }
#endif
        swap_red_blue(pixels, pixel_count);
    } else {
        // A, R, G, B in memory: rotate each pixel left by one byte.
        for (std::size_t i = 0; i < pixel_count; ++i) {
            std::uint8_t* p = pixels + i * 4;
            std::uint8_t a = p[0];
            p[0] = p[1];
            p[1] = p[2];
            p[2] = p[3];
            p[3] = a;
        }
    }
}

void resize_pixels(std::vector<std::uint8_t>& pixels, std::size_t bytes) {
    // Below a few huge pages the hint saves little, and a small buffer may share its pages.
    constexpr std::size_t huge_page = std::size_t(2) << 20;
    if (bytes >= 2 * huge_page && pixels.capacity() < bytes) {
        std::vector<std::uint8_t> grown;
        grown.reserve(bytes);
        // Only whole huge pages inside the new block: the hint never reaches other memory.
        const auto start = reinterpret_cast<std::uintptr_t>(grown.data());
        const std::uintptr_t first = (start + huge_page - 1) & ~(huge_page - 1);
        const std::uintptr_t end = (start + bytes) & ~(huge_page - 1);
#ifdef MADV_HUGEPAGE
        if (end > first)
            madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
        grown.assign(pixels.begin(), pixels.end());
        pixels = std::move(grown);
    }
    pixels.resize(bytes);
}

} // namespace darv::render

#pragma once

// A process-wide cache of HarfBuzz shaping results. Pango shapes every item of a paragraph (an
// Urdu word between spaces is one item: the spaces carry attributes of their own) through
// `hb_shape`; this cache answers a call it has seen before with the glyphs HarfBuzz gave then,
// so a keystroke re-shapes the word it changed rather than its whole paragraph. Nastaliq shaping
// is slow enough that this is most of the cost of laying out Urdu; text in other scripts is
// shaped by HarfBuzz every time, about as fast as the cache could answer it.
//
// A result is reused only when everything HarfBuzz reads is the same: the font (by an id that is
// never reused, and its change serial), the buffer's characters, cluster values relative to the
// first one, direction, script, language, flags, cluster level, the special glyphs, the
// features, and the five characters of context on either side. The answer is then the one
// HarfBuzz would give, bit for bit. Safe to use from any thread.

#include <cstdint>

namespace darv::layout {

struct ShapeCacheStats {
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
    std::uint64_t entries = 0;
    // Left-to-right shapings answered as a part of the same thread's shaping before.
    std::uint64_t slices = 0;
};

// Called by every layout engine: referring to this file makes sure its two HarfBuzz entry points
// are part of the program.
void install_shape_cache();

// On by default. Turned off, every call goes to HarfBuzz (for comparing layouts).
void set_shape_cache_enabled(bool enabled);
bool shape_cache_enabled();
ShapeCacheStats shape_cache_stats();
void clear_shape_cache();

} // namespace darv::layout

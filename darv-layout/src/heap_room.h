#pragma once

#include <cstddef>

// Room in the calling thread's malloc heap for a burst of small allocations.
//
// Laying out a whole script fills some tens of megabytes with small blocks (glyphs, clusters,
// Pango's glyph strings), and a heap that grows page by page takes one page fault for every
// 4 KB it reaches: thousands for one script, several microseconds each on a virtual machine,
// a third of a fresh process's time. `make_heap_room` grows the heap once by the given size and
// asks the kernel to back the whole 2 MB pages of that range with huge pages, so that filling
// it takes a fault per 2 MB. Nothing is touched here: memory is only made resident as the
// heap's later allocations reach it, in the same amount as before rounded to huge pages.
//
// How: a block as large as this is first mapped on its own by glibc; freeing it raises the
// size glibc serves from the heap to the block's (its dynamic mmap threshold, documented in
// mallopt(3)), so a second block of the same size comes from the top of the calling thread's
// heap, which it extends. The hint goes on that block's range and the block is freed again: it
// joins the heap's free top, which glibc keeps (the trim threshold rises with the mmap
// threshold), and the following small allocations are carved from it.
// Sizes are kept between 4 MB (below, the faults saved are few) and 32 MB (glibc's largest
// dynamic threshold). Without glibc or the hint this does nothing.

namespace darv::layout {

void make_heap_room(std::size_t bytes);

} // namespace darv::layout

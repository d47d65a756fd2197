#pragma once

// The typeset pages of a whole script. `paginate` builds a `PaginatedScript`, the one
// description of the pages that the rasteriser, the PDF writer, the editor's caret and the
// report read. It is immutable once returned; its layouts are shared with the typesetter's cache.

#include <darv/core/replaced_blocks.h>
#include <darv/core/script.h>
#include <darv/layout/offset_map.h>
#include <darv/layout/placed_items.h>
#include <darv/layout/shared_array.h>
#include <darv/layout/text_layout.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace darv::layout {

class Typesetter;

// A page as it is drawn. Copies share its items (see `PlacedItems`): a pagination after an edit
// holds the pages the edit did not reach as the previous one's, without copying their items.
struct LaidPage {
    PlacedItems items;                // drawing order
    std::optional<std::string> label; // set on every numbered page when the script has page locks
    std::uint32_t number = 0;         // 1, 2, ... for numbered pages; 0 for the title page
    bool numbered = true;             // false only for the title page

    // The label when there is one, else the number in Western digits.
    std::string label_text() const;

    bool operator==(const LaidPage&) const = default;
};

// The first_page entry of a block that no page holds.
inline constexpr std::uint64_t no_page = std::numeric_limits<std::uint64_t>::max();

// What a pagination remembers of its own pass, so that the next one after an edit can start at
// the edited page and take the pages after it over (see `repaginate`). Opaque to readers.
struct PaginationMemo;

// The per-block arrays are shared with the pagination this one was made from wherever their
// entries did not change: copying a pagination, or making the next one after a keystroke, does
// not copy an entry per block.
struct PaginatedScript {
    // Entry i < block count is block i's layout; furniture layouts follow.
    SharedArray<TextLayoutPtr> layouts;
    std::vector<LaidPage> pages;            // the title page, when there is one, is page 0
    SharedArray<OffsetMap> offset_maps;     // one per block
    SharedArray<std::uint64_t> first_page;  // one per block; `no_page` when not placed
    float page_width = 612;
    float page_height = 792;
    float top_margin = 72;
    float bottom_margin = 72;
    float header_top = 36;
    // Shared, never changed: copies of a result share it.
    std::shared_ptr<const PaginationMemo> memo;

    // Numbered pages before the last one plus the filled fraction of the last one.
    float length_in_pages() const;
};

// Where a block's box lies: the full text column, or one side of a dual-dialogue pair.
enum class BlockColumn : std::uint8_t { Left = 0, Right = 1, Full = 2 };

// The fixed geometry of one element kind.
struct KindGeometry {
    float left = 0;
    float width = 0;
    int blank_lines = 0;
    std::uint8_t align = 0; // TextAlign value
    float dual_width = 0;
    float dual_offset_in = 0; // inches
    bool upper = false;
    bool keeps_with_next = false;
    bool breaks_between_lines = false;
};

const KindGeometry& kind_geometry(core::BlockKind kind);

// The layouts of all blocks, in block order, and how each block's offsets map into its layout.
struct BlockLayouts {
    std::vector<TextLayoutPtr> layouts;
    std::vector<OffsetMap> offset_maps;
    // Whether each block runs right to left.
    std::vector<bool> rtl;
};

// Lays out every block at its kind's width and alignment in its column (a dual column: the dual
// width, start alignment), upper-cased where the kind asks, with " (CONT'D)" or " (جاری)" where
// `continued` is set. Misses of the typesetter's cache are shaped in parallel.
// How far a pagination has come, for a thread that watches it run: each block counts once when
// its layout is ready and once when it stands on a page, so the work is done at twice the
// number of blocks. Only ever grows.
struct PaginationProgress {
    std::atomic<std::uint64_t> done{0};
};

BlockLayouts block_layouts(Typesetter& typesetter, const core::Script& script,
                           const std::vector<BlockColumn>& columns,
                           const std::vector<bool>& continued,
                           PaginationProgress* progress = nullptr);

// Typesets the whole script. Never fails. With `progress`, counts the blocks as it goes.
PaginatedScript paginate(Typesetter& typesetter, const core::Script& script,
                         PaginationProgress* progress = nullptr);

// Typesets the script again after an edit. `previous` is a pagination of an earlier state of the
// script (any earlier state, or another script: it is only a hint). The result is exactly what
// `paginate` gives; only the pages from the edit to where the page breaks agree again with
// `previous` are placed anew, and the pages after them are taken over, renumbered when the edit
// added or removed pages.
PaginatedScript repaginate(Typesetter& typesetter, const core::Script& script,
                           const PaginatedScript& previous);
// The same when the caller knows which blocks changed since `previous` was made: `replaced`
// names them (in the script `previous` was made of, and in this one), and every other block is
// what it was then. The blocks are then not compared with the previous ones, and only the
// replaced ones and their scene are looked at again. The settings and title are still compared.
// A debug build checks the blocks against the previous pagination and stops on a wrong range.
PaginatedScript repaginate(Typesetter& typesetter, const core::Script& script,
                           const PaginatedScript& previous, const core::ReplacedBlocks& replaced);

// The pages of `after` that may draw differently from the same page of `before`, as the range
// [first, end): when `after` was made by `repaginate` from `before`, every page outside it draws
// exactly what `before`'s page of the same index draws. Otherwise all pages of `after`.
struct RedonePages {
    std::size_t first = 0;
    std::size_t end = 0;
};
RedonePages pages_redone(const PaginatedScript& before, const PaginatedScript& after);

} // namespace darv::layout

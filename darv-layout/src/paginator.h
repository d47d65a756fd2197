#pragma once

// The state of one pagination in progress, shared by the pagination pass and the page furniture
// it places at fixed points of that pass.

#include <darv/core/replaced_blocks.h>
#include <darv/core/script.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace darv::layout {

// Whether a text holds a character other than white space.
bool has_visible_text(std::string_view text);

// One flag a block, kept a byte each so that an edit's splice moves bytes rather than bits.
using Flags = std::vector<std::uint8_t>;
// The same in chunks that paginations share.
using SharedFlags = SharedArray<std::uint8_t>;

struct BlockBox {
    float x = 0;
    float width = 0;
    TextAlign align = TextAlign::Start;
};

// Layout units.
enum class UnitKind : std::uint8_t { Single, Speech, DualSpeech };
struct Unit {
    UnitKind kind = UnitKind::Single;
    std::size_t first = 0;       // the block, or the (left) cue
    std::size_t end = 0;         // end of the (left) speech
    std::size_t right_first = 0; // the right cue of a dual speech
    std::size_t right_end = 0;

    bool operator==(const Unit&) const = default;
};

// The pass's state as a unit begins: all that placing it and everything after it reads of what
// came before.
struct UnitStart {
    std::uint32_t page = 0;      // index of the current page
    std::uint32_t items = 0;     // items already on it
    std::uint32_t furniture = 0; // layouts the pass had made (after the blocks' and title's)
    float y = 0;
    bool content = false; // the current page holds lines
    bool star = false;    // the revision mark's layout exists

    bool same_state(const UnitStart& other) const;
};

// What placing a block reads of it besides its layout's lines.
struct BlockInput {
    std::uint32_t label = 0; // 1 + index into the scene labels when numbers are shown, else 0
    std::uint32_t lock = 0;  // 1 + index into the page locks, else 0
    core::BlockKind kind = core::BlockKind::Action;
    BlockColumn column = BlockColumn::Full;
    bool rtl = false;
    bool dual = false;
    bool page_break = false;
    bool continued = false;
    bool marked = false; // revised, with visible text: it gets revision marks
};

struct PaginationMemo {
    std::uint64_t serial = 0;
    // The pagination whose pages this one took over, and the pages it placed anew; 0 when it
    // was made whole.
    std::uint64_t made_from = 0;
    std::size_t redone_first = 0;
    std::size_t redone_end = 0;

    // What the whole result depends on besides the blocks.
    std::uint64_t typesetter = 0; // its serial
    FontSettings fonts;
    core::ScriptSettings settings;
    core::TitlePage title;

    std::size_t blocks = 0;
    std::size_t title_layouts = 0; // layouts after the blocks' for the title page
    std::size_t pass_layouts = 0;  // layouts the pass made after those
    std::optional<std::size_t> star; // the revision mark's layout, counted from the pass's first
    std::optional<std::size_t> header; // the revision header's layout

    // Per block, in chunks the next pagination shares where its blocks did not change (see
    // `SharedArray`): an edit copies none of them whole.
    SharedArray<BlockInput> inputs;
    // Each block's column, automatic "(CONT'D)" and direction, as its layout was made.
    SharedArray<BlockColumn> columns;
    SharedFlags continued;
    SharedFlags rtl;
    std::vector<std::string> labels;
    std::vector<core::PageLock> locks;
    std::vector<Unit> units;
    std::vector<UnitStart> starts; // one per unit
    // Per page, the index of its page number's layout; `no_number` for a page without one.
    static constexpr std::uint32_t no_number = UINT32_MAX;
    std::vector<std::uint32_t> page_numbers;

    // A pagination told which blocks changed leaves the layouts those blocks had in the
    // typesetter's cache rather than walk every block to find what no block uses any more: the
    // text they held and the paginations made that way since a whole or compared one, which
    // lets them go (see `Paginator::use_replaced`).
    std::size_t unswept_bytes = 0;
    std::size_t unswept_passes = 0;
};

// The layout request of one block, and what the block memo keeps of how it was made.
struct BlockRequest {
    LayoutRequest request;
    std::uint32_t context = 0;
    std::optional<Typesetter::DisplayArgs> display;
    OffsetMap map;
    bool rtl = false;
};
BlockRequest block_request(Typesetter& typesetter, const core::Block& block, bool full,
                           bool continued, bool urdu);
// Lays out the blocks no memo held (each with its index in `blocks` and its request), in one
// call so the typesetter can spread them over its workers, and remembers each in its memo; the
// layouts in the order of `fresh`. With `progress`, in pieces, each counted as it is done.
std::vector<TextLayoutPtr>
lay_out_fresh_blocks(Typesetter& typesetter, const std::vector<core::Block>& blocks,
                     const std::vector<std::pair<std::size_t, BlockRequest>>& fresh,
                     PaginationProgress* progress = nullptr);

class Paginator {
public:
    Paginator(Typesetter& typesetter, const core::Script& script,
              PaginationProgress* progress = nullptr);

    // With `previous`, starts at the first unit the script's changes since it can reach and takes
    // its pages over from where the pass agrees with it again.
    PaginatedScript run(const PaginatedScript* previous = nullptr,
                        const core::ReplacedBlocks* replaced = nullptr);

private:
    struct SpeechLine {
        std::size_t block = 0;
        std::size_t line = 0;
    };

    // Geometry and measurement.
    bool block_rtl(std::size_t block) const;
    BlockBox box_of(std::size_t block) const;
    float blank(core::BlockKind kind) const;
    bool at_top() const;
    const TextLayout& layout_at(std::size_t index) const { return *m_out.layouts[index]; }
    float lines_height(const TextLayout& layout, std::size_t a, std::size_t end) const;
    float layout_height(const TextLayout& layout) const;
    float block_height(std::size_t block) const;
    float dual_height(const Unit& unit) const;
    void speech_lines(std::size_t first, std::size_t end, std::vector<SpeechLine>& lines) const;
    float speech_lines_height(const std::vector<SpeechLine>& lines, std::size_t a,
                              std::size_t end) const;
    float look_ahead(std::size_t next_unit) const;
    std::size_t append_layout(TextLayoutPtr layout);

    // The pass.
    void build_units();
    // Units of blocks [first, end) appended; `first` starts a unit.
    void append_units(std::size_t first, std::size_t end);
    void build_inputs();
    BlockInput input_of(std::size_t block) const;
    // Steps 3-5 after an edit that replaced the blocks `replaced`: the units, columns, flags,
    // inputs and layouts of `previous`, with only the replaced blocks' scene made anew. False,
    // with nothing changed, when the previous pagination cannot serve so.
    bool use_replaced(const PaginatedScript& previous, const core::ReplacedBlocks& replaced);
    // Whether the blocks outside `replaced` are those `previous` was made of, as far as it
    // tells (a debug check of the caller's range).
    bool outside_matches(const PaginatedScript& previous,
                         const core::ReplacedBlocks& replaced) const;
    bool same_input(std::size_t block, const PaginationMemo& old, std::size_t old_block,
                    const PaginatedScript& previous) const;
    // Where the pass can start after the changes since `previous`: restores its state there and
    // gives the unit, or gives nothing when it must start at the top.
    std::optional<std::size_t> resume(const PaginatedScript& previous);
    // Whether the pass, about to place unit `u`, is where the previous one was at one of its
    // units; if so, takes the rest of its pages over and returns true.
    bool take_over(std::size_t u);
    // Whether the items the previous pagination placed keep their block and layout indices
    // when the pass's furniture moved by `furniture` layouts before them.
    bool indices_stay(std::ptrdiff_t furniture) const;
    PlacedItem moved_item(PlacedItem item, std::ptrdiff_t blocks_from, std::ptrdiff_t furniture) const;
    void copy_items(const LaidPage& from, std::size_t first, std::size_t end, LaidPage& into,
                    std::ptrdiff_t blocks_from, std::ptrdiff_t furniture) const;
    // How the items of a page before the edit (or, with `after_edit`, after it) move when the
    // pass's furniture moved by `furniture` layouts before them.
    ItemShift item_shift(bool after_edit, std::ptrdiff_t furniture) const;
    // A page's items before its page furniture, as `copy_items` moves them, read through that
    // shift from the same list rather than copied.
    void move_items(const LaidPage& from, LaidPage& into, std::ptrdiff_t blocks_from,
                    bool after_edit, std::ptrdiff_t furniture) const;
    void take_layouts(const PaginatedScript& previous, std::size_t first, std::size_t end);
    // Counts a layout taken from the previous pagination as used (see `keep_layout`).
    void keep(const TextLayout* layout);
    void finish();
    void place_first_pages();
    void open_page();
    bool page_has_content() const;
    void place_block_lines(std::size_t layout, PlacedItemKind kind, std::size_t block,
                           std::size_t a, std::size_t b, float x, float top);
    // A cue that leaves no room for its speech even on an empty page: broken over pages like
    // any tall block, its speech following line by line.
    void place_tall_cue(std::size_t cue_layout, PlacedItemKind cue_kind, std::size_t block,
                        const std::vector<SpeechLine>& lines);
    void place_speech_lines(const std::vector<SpeechLine>& lines, std::size_t a, std::size_t end);
    void place_single(const Unit& unit, float look, bool next_is_transition);
    void place_speech(const Unit& unit, float look, bool next_is_transition);
    void place_dual(const Unit& unit);

    // Furniture.
    void place_title_page();
    void place_scene_numbers(std::size_t block, float heading_top);
    void place_revision_marks(const PlacedItem& item);
    void label_locked_pages();
    void place_page_numbers();
    void place_revision_header();
    // The previous pagination's page that page p of this one continues, when it is known to hold
    // the same lines.
    const LaidPage* previous_page(std::size_t p) const;
    bool is_whole(std::size_t p) const { return p < m_whole.size() && m_whole[p]; }
    // Page p holds its own page items from here on: the previous number and header are taken off.
    void drop_page_furniture(std::size_t p);

    Typesetter& m_typesetter;
    const core::Script& m_script;
    PaginationProgress* m_progress = nullptr;
    PaginatedScript m_out;
    std::shared_ptr<PaginationMemo> m_memo;
    // The previous pagination and its memo while resuming; cleared once its pages are taken over.
    const PaginatedScript* m_previous = nullptr;
    const PaginationMemo* m_old = nullptr;
    std::size_t m_common_end = 0; // blocks from here to the end match the previous script's
    // With the replaced blocks known: the blocks before `m_same_before` and from `m_same_after`
    // on are known to match the previous script's; nothing was compared or evicted.
    bool m_replaced_known = false;
    std::size_t m_same_before = 0;
    std::size_t m_same_after = 0;
    std::size_t m_window_unit = 0; // the first unit the window made anew
    // The unit and page the pass resumed at, and the unit from which it took pages over.
    std::size_t m_resumed_unit = 0;
    std::size_t m_resumed_page = 0;
    std::size_t m_taken_unit = 0;
    std::ptrdiff_t m_block_shift = 0;
    std::ptrdiff_t m_unit_shift = 0;
    // Pages the previous pagination's page p became: p + m_page_shift from m_taken_page on.
    std::size_t m_taken_page = 0;
    std::ptrdiff_t m_page_shift = 0;
    bool m_taken = false;
    // Per page: it is the previous pagination's page whole, its number, label and revision header
    // included (the edit moved nothing it holds). Pages the pass places are not.
    std::vector<bool> m_whole;
    std::size_t m_pass_base = 0; // index of the pass's first layout
    bool m_page_content = false;
    std::vector<Unit> m_units;
    SharedArray<BlockColumn> m_columns;
    SharedFlags m_continued;
    // Each block's direction, as its layout was made.
    SharedFlags m_rtl;
    // The lines of the speech being placed, kept so that every speech does not allocate its own.
    std::vector<SpeechLine> m_speech_lines;
    std::optional<std::size_t> m_star_layout;
    float m_line = 12;  // L, the standard line height
    float m_bottom = 0; // B, the usable bottom
    float m_y = 0;
};

} // namespace darv::layout

/*
 * Breaks a script into pages: it has each block's text laid out, groups the blocks into units, and
 * places the units down the page from the top margin to m_bottom. Paginator::run drives the pass,
 * and the functions that place a unit advance the shared position m_y and call open_page when room
 * runs out. Every pass leaves a memo of its inputs and of the state at the start of each unit. A
 * later pass uses it in resume to start near the first change, and in take_over to stop once its
 * state matches the earlier pass again. The layouts lie in one array, the blocks' own first, and
 * placed items refer to them by index, so much of the code for edits moves indices.
 */
#include "heap_room.h"
#include "paginator.h"

#include <darv/core/lang.h>
#include <darv/core/scene_labels.h>
#include <darv/layout/pagination.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>

namespace darv::layout {

namespace {

using core::BlockKind;

// The geometry table keeps the alignment as a byte, which is cast back to TextAlign where a
// request or a box is made.
constexpr std::uint8_t start = static_cast<std::uint8_t>(TextAlign::Start);
constexpr std::uint8_t end = static_cast<std::uint8_t>(TextAlign::End);
constexpr std::uint8_t centre = static_cast<std::uint8_t>(TextAlign::Centre);

// Indexed by BlockKind. Widths are the nearest 32-bit floats to the typed values.
constexpr KindGeometry geometry[] = {
    // left, width, blank, align, dual width, dual offset, upper, keeps, breaks
    {108.0f, 432.0f, 2, start, 208.8f, 0.0f, true, true, false},    // SceneHeading
    {108.0f, 432.0f, 1, start, 208.8f, 0.0f, false, false, true},   // Action
    {266.4f, 237.6f, 1, start, 144.0f, 0.9f, true, true, false},    // Character
    {223.2f, 172.8f, 0, start, 158.4f, 0.4f, false, true, false},   // Parenthetical
    {180.0f, 252.0f, 0, start, 208.8f, 0.0f, false, false, true},   // Dialogue
    {108.0f, 432.0f, 1, end, 208.8f, 0.0f, true, false, false},     // Transition
    {108.0f, 432.0f, 1, start, 208.8f, 0.0f, true, true, false},    // Shot
    {108.0f, 432.0f, 1, centre, 208.8f, 0.0f, false, false, false}, // Centered
    {180.0f, 252.0f, 0, start, 208.8f, 0.0f, false, false, true},   // Lyric
};

// A cue is left out on purpose: append_units ends a speech at the first block for which this is
// false, so the next cue starts a unit of its own.
bool is_speech_part(BlockKind kind) {
    return kind == BlockKind::Parenthetical || kind == BlockKind::Dialogue ||
           kind == BlockKind::Lyric;
}

// These markers are searched for as well as drawn: place_speech looks for the exact bytes in a
// cue's shown text before it adds the marker again.
constexpr std::string_view more_text = "(MORE)";
constexpr std::string_view more_text_urdu = "(مزید)";
constexpr std::string_view continued_text = "(CONT'D)";
constexpr std::string_view continued_text_urdu = "(جاری)";

} // namespace

const KindGeometry& kind_geometry(core::BlockKind kind) {
    return geometry[static_cast<std::size_t>(kind)];
}

std::string LaidPage::label_text() const {
    return label ? *label : std::to_string(number);
}

namespace {

// Packs what shapes a block besides its own content into one number: the kind in the low 8 bits,
// then one bit each for full width, continued and Urdu. Kind 2 at full width in an Urdu script
// gives 2 + 256 + 1024 = 1282. block_layouts recalls a block by this value and
// lay_out_fresh_blocks remembers it by the same one, so a new input that changes the layout needs
// a bit here too.
std::uint32_t block_context(core::BlockKind kind, bool full, bool continued, bool urdu) {
    return static_cast<std::uint32_t>(kind) | (full ? 1u << 8 : 0u) | (continued ? 1u << 9 : 0u) |
           (urdu ? 1u << 10 : 0u);
}

} // namespace

// Describes how one block is to be laid out, without laying it out. The request points at the
// marks of the block or of the typesetter's display text instead of owning them, so these must
// stay in place until the layouts are made.
BlockRequest block_request(Typesetter& typesetter, const core::Block& b, bool full,
                           bool continued, bool urdu) {
    BlockRequest out;
    out.context = block_context(b.kind, full, continued, urdu);
    const KindGeometry& g = kind_geometry(b.kind);
    out.rtl = b.is_rtl(urdu);
    std::optional<std::string_view> suffix;
    // The marker follows the direction of the cue itself, so a left-to-right cue in an Urdu script
    // still gets the English one.
    if (continued) {
        suffix = out.rtl ? continued_text_urdu : continued_text;
    }
    out.request = LayoutRequest{{},
                                nullptr,
                                out.rtl,
                                full ? g.width : g.dual_width,
                                full ? static_cast<TextAlign>(g.align) : TextAlign::Start};
    // Marks that reach past the end of the text cannot be handed on as they are, so such a block
    // takes the display route below even when it has no uppercase or suffix.
    const bool marks_inside = std::all_of(b.marks.begin(), b.marks.end(), [&](const auto& m) {
        return m.range.start <= b.text.size() && m.range.end <= b.text.size();
    });
    if (!g.upper && !suffix && marks_inside) {
        // Shown as written: the block's own text and marks, no copies.
        out.request.text = b.text;
        out.request.marks = &b.marks;
        out.map.source_len = b.text.size();
    } else {
        const DisplayText& display = typesetter.block_display(b.text, b.marks, g.upper, suffix);
        out.request.text = display.text;
        out.request.marks = &display.marks;
        out.map = display.map;
        out.display = Typesetter::DisplayArgs{g.upper, suffix};
    }
    return out;
}

// Lays out the blocks that could not be recalled and returns the layouts in the order of `fresh`,
// so entry k belongs to block fresh[k].first.
std::vector<TextLayoutPtr>
lay_out_fresh_blocks(Typesetter& typesetter, const std::vector<core::Block>& blocks,
                     const std::vector<std::pair<std::size_t, BlockRequest>>& fresh,
                     PaginationProgress* progress) {
    std::vector<LayoutRequest> requests;
    requests.reserve(fresh.size());
    for (const auto& [i, r] : fresh) {
        requests.push_back(r.request);
    }
    std::vector<TextLayoutPtr> laid;
    if (progress == nullptr) {
        laid = typesetter.layout_block_texts(requests);
    } else {
        // In pieces, so that a watcher sees the shaping advance; the results are the same.
        constexpr std::size_t piece = 512;
        // With 1200 requests the pieces are 512, 512 and 176. Each piece is still handed over as
        // one batch.
        laid.reserve(requests.size());
        for (std::size_t at = 0; at < requests.size(); at += piece) {
            const std::size_t end = std::min(requests.size(), at + piece);
            std::vector<LayoutRequest> part(requests.begin() + static_cast<std::ptrdiff_t>(at),
                                            requests.begin() + static_cast<std::ptrdiff_t>(end));
            for (TextLayoutPtr& layout : typesetter.layout_block_texts(part)) {
                laid.push_back(std::move(layout));
            }
            // Reports the position in the script, not the number of blocks shaped. If the last
            // block of the piece is block 899, this stores 900, which also counts the recalled
            // blocks in between.
            progress->done.store(fresh[end - 1].first + 1, std::memory_order_relaxed);
        }
    }
    // The memos are written once all pieces are done, and before the caller moves the pointers out
    // of the returned list.
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        const auto& [i, r] = fresh[k];
        typesetter.remember_block(i, r.context, blocks[i], r.request, r.display, r.map, laid[k]);
    }
    return laid;
}

// Fills three arrays with one entry per block. A block is either recalled from the typesetter's
// memos or put on the list of fresh ones, and the fresh ones are then laid out together. The
// direction and offset map are known from the request, so only the layouts are filled in
// afterwards.
BlockLayouts block_layouts(Typesetter& typesetter, const core::Script& script,
                           const std::vector<BlockColumn>& columns,
                           const std::vector<bool>& continued,
                           PaginationProgress* progress) {
    const auto& blocks = script.blocks;
    const bool urdu = script.settings.language == core::Language::Urdu;
    BlockLayouts out;
    // Layout i is the layout of block i. The Paginator relies on this wherever it passes a block's
    // index to layout_at, so anything else may only be appended behind these.
    out.layouts.resize(blocks.size());
    out.offset_maps.resize(blocks.size());
    out.rtl.resize(blocks.size());
    // The blocks not recalled, with their requests.
    std::vector<std::pair<std::size_t, BlockRequest>> fresh;
    typesetter.begin_block_memos(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const core::Block& b = blocks[i];
        // Both lists may be shorter than the script: a block without an entry counts as full width
        // and not continued.
        const bool full = i >= columns.size() || columns[i] == BlockColumn::Full;
        const bool cont = i < continued.size() && continued[i];
        // Recalling a block compares its text with the memo's, each in its own allocation:
        // asking for a text a few blocks ahead hides most of the wait for memory.
        if (i + 6 < blocks.size()) {
            __builtin_prefetch(blocks[i + 6].text.data());
        }
        const std::uint32_t context = block_context(b.kind, full, cont, urdu);
        if (const Typesetter::BlockMemo* memo = typesetter.recall_block(i, context, b)) {
            out.layouts[i] = memo->layout;
            out.offset_maps[i] = memo->map;
            out.rtl[i] = memo->rtl;
            continue;
        }
        fresh.emplace_back(i, block_request(typesetter, b, full, cont, urdu));
        out.rtl[i] = fresh.back().second.rtl;
        out.offset_maps[i] = fresh.back().second.map;
    }
    std::vector<TextLayoutPtr> laid = lay_out_fresh_blocks(typesetter, blocks, fresh, progress);
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        out.layouts[fresh[k].first] = std::move(laid[k]);
    }
    typesetter.end_block_memos();
    // Progress counts to twice the number of blocks, half for layout and half for placing. With
    // 100 blocks the layouts end at 100, a unit that starts at block 40 reports 140, and the end
    // of the run reports 200.
    if (progress != nullptr) {
        progress->done.store(blocks.size(), std::memory_order_relaxed);
    }
    return out;
}

PaginatedScript paginate(Typesetter& typesetter, const core::Script& script,
                         PaginationProgress* progress) {
    // A whole pagination fills the heap with the blocks' layouts and the pages' lists at once:
    // room for them is made in one step (see heap_room.h). About 100 bytes a byte of text
    // (Big Fish, 146 KB: 13 MB).
    constexpr std::size_t bytes_per_text_byte = 96;
    std::size_t text_bytes = 0;
    for (const core::Block& block : script.blocks) {
        text_bytes += block.text.size();
    }
    make_heap_room(text_bytes * bytes_per_text_byte);
    return Paginator(typesetter, script, progress).run();
}

// Compares the blocks with those of `previous` to find where to start again. If the memo of
// `previous` does not fit the present fonts, settings or title, the pass simply runs from the
// first page. `previous` is read until the run ends.
PaginatedScript repaginate(Typesetter& typesetter, const core::Script& script,
                           const PaginatedScript& previous) {
    return Paginator(typesetter, script).run(&previous);
}

// Takes the caller's word for which blocks were replaced, so the blocks around them need no
// comparing. When use_replaced declines, the run goes on as the overload above does.
PaginatedScript repaginate(Typesetter& typesetter, const core::Script& script,
                           const PaginatedScript& previous, const core::ReplacedBlocks& replaced) {
    return Paginator(typesetter, script).run(&previous, &replaced);
}

// Gives a half-open range of pages that may draw differently. The range in the memo holds only
// against the very pagination it was made from, which the serials tell; against another one the
// answer is every page.
RedonePages pages_redone(const PaginatedScript& before, const PaginatedScript& after) {
    if (after.memo && before.memo && after.memo->made_from == before.memo->serial &&
        after.memo->redone_first <= after.memo->redone_end &&
        after.memo->redone_end <= after.pages.size()) {
        return {after.memo->redone_first, after.memo->redone_end};
    }
    return {0, after.pages.size()};
}

Paginator::Paginator(Typesetter& typesetter, const core::Script& script,
                     PaginationProgress* progress)
    : m_typesetter(typesetter), m_script(script), m_progress(progress) {}

// m_rtl is empty until the layouts are built, so before that the direction is worked out from the
// block itself.
bool Paginator::block_rtl(std::size_t block) const {
    if (block < m_rtl.size()) {
        return m_rtl[block];
    }
    return m_script.blocks[block].is_rtl(m_script.settings.language == core::Language::Urdu);
}

BlockBox Paginator::box_of(std::size_t block) const {
    const KindGeometry& g = kind_geometry(m_script.blocks[block].kind);
    BlockBox box;
    switch (m_columns[block]) {
    case BlockColumn::Full:
        box = {g.left, g.width, static_cast<TextAlign>(g.align)};
        break;
    case BlockColumn::Left:
        box = {(1.5f + g.dual_offset_in) * 72.0f, g.dual_width, TextAlign::Start};
        break;
    case BlockColumn::Right:
        box = {(4.6f + g.dual_offset_in) * 72.0f, g.dual_width, TextAlign::Start};
        break;
    }
    // Right-to-left blocks are mirrored across the page. On a page 612 points wide, a block at 108
    // with width 432 moves to 612 - 108 - 432 = 72.
    if (block_rtl(block)) {
        box.x = m_out.page_width - box.x - box.width;
    }
    return box;
}

float Paginator::blank(core::BlockKind kind) const {
    return static_cast<float>(kind_geometry(kind).blank_lines) * m_line;
}

// The hundredth of a point absorbs float rounding. At the top the callers leave out the blank
// lines and the room for the next unit, and they force a line onto the page instead of opening
// another one. Without that last rule their loops would open pages for ever.
bool Paginator::at_top() const {
    return m_y <= m_out.top_margin + 0.01f;
}

// Height of the lines from `a` up to but not including `end`, measured from the top of the first
// to the bottom of the last, so the gaps between them count. A layout without lines counts as one
// line whatever the range, while an empty range of a layout with lines is 0.
float Paginator::lines_height(const TextLayout& layout, std::size_t a, std::size_t end) const {
    if (layout.lines.empty()) {
        return m_line;
    }
    end = std::min(end, layout.lines.size());
    if (a >= end) {
        return 0;
    }
    return layout.lines[end - 1].bottom - layout.lines[a].top;
}

float Paginator::layout_height(const TextLayout& layout) const {
    return lines_height(layout, 0, layout.lines.size());
}

float Paginator::block_height(std::size_t block) const {
    return layout_height(layout_at(block));
}

// Lists each line of the blocks as a pair of block and line, so that place_speech can break a
// speech at any line with a single index. An empty block still gives one entry, to match the line
// of height that lines_height gives it.
void Paginator::speech_lines(std::size_t first, std::size_t end,
                             std::vector<SpeechLine>& lines) const {
    lines.clear();
    for (std::size_t b = first; b < end; ++b) {
        const std::size_t n = std::max<std::size_t>(layout_at(b).lines.size(), 1);
        for (std::size_t l = 0; l < n; ++l) {
            lines.push_back({b, l});
        }
    }
}

float Paginator::speech_lines_height(const std::vector<SpeechLine>& lines, std::size_t a,
                                     std::size_t end) const {
    float total = 0;
    for (std::size_t i = a; i < end;) {
        std::size_t j = i;
        while (j < end && lines[j].block == lines[i].block) {
            ++j;
        }
        total += lines_height(layout_at(lines[i].block), lines[i].line, lines[j - 1].line + 1);
        i = j;
    }
    return total;
}

// Tells how much room the next unit needs to make a start, its blank lines included, for a unit
// that has to stay on a page with it. Past the last unit this is 0.
float Paginator::look_ahead(std::size_t next) const {
    if (next >= m_units.size()) {
        return 0;
    }
    const Unit& unit = m_units[next];
    const BlockKind kind = m_script.blocks[unit.first].kind;
    switch (unit.kind) {
    case UnitKind::Single: {
        const TextLayout& layout = layout_at(unit.first);
        const bool breaks = kind_geometry(kind).breaks_between_lines;
        // Matches how place_single breaks: a block that may break and has 4 lines or more can
        // start with 2, while a shorter one is needed whole. An action of 5 lines asks for 2, one
        // of 3 lines for all 3.
        const std::size_t count = breaks && layout.lines.size() >= 4 ? 2 : layout.lines.size();
        return blank(kind) + lines_height(layout, 0, std::max<std::size_t>(count, 1));
    }
    case UnitKind::Speech: {
        // The cue, the first two lines of the speech and one more when a third follows; summed
        // block by block as speech_lines_height would, without listing every line.
        float a = blank(BlockKind::Character) + block_height(unit.first);
        float first_two = 0;
        std::size_t counted = 0;
        for (std::size_t b = unit.first + 1; b < unit.end && counted < 3; ++b) {
            const TextLayout& layout = layout_at(b);
            const std::size_t n = std::max<std::size_t>(layout.lines.size(), 1);
            // Takes from this block only what is still missing from the first two lines. With a
            // parenthetical of 1 line and a dialogue of 5, it takes 1 and then 1; `counted`
            // reaches 6, so the line for a third is added below.
            const std::size_t take = std::min(n, 2 - std::min<std::size_t>(counted, 2));
            if (take > 0) {
                first_two += lines_height(layout, 0, take);
            }
            counted += n;
        }
        a += first_two;
        if (counted >= 3) {
            a += m_line;
        }
        return a;
    }
    case UnitKind::DualSpeech: {
        return blank(kind) + dual_height(unit);
    }
    }
    return 0;
}

// Returns the new layout's index. Nothing is inserted before it during the pass, so the index may
// be stored in placed items.
std::size_t Paginator::append_layout(TextLayoutPtr layout) {
    m_out.layouts.push_back(std::move(layout));
    return m_out.layouts.size() - 1;
}

void Paginator::build_units() {
    append_units(0, m_script.blocks.size());
}

// Groups the blocks from `first` up to `end` into units and appends them to m_units. A cue takes
// the speech parts that follow it; a cue without any, and every other block, is a single unit. A
// dual cue looks back at the last unit already in the list, so the units before `first` must be
// there when this is called.
void Paginator::append_units(std::size_t first, std::size_t end) {
    const auto& blocks = m_script.blocks;
    for (std::size_t i = first; i < end;) {
        if (blocks[i].kind != BlockKind::Character) {
            m_units.push_back({UnitKind::Single, i, i + 1, 0, 0});
            ++i;
            continue;
        }
        std::size_t e = i + 1;
        while (e < end && is_speech_part(blocks[e].kind)) {
            ++e;
        }
        if (e == i + 1) {
            // A dual cue joins the speech just before it. Cue, dialogue, dual cue, dialogue as
            // blocks 0 to 3 become one unit with 0 to 2 on the left and 2 to 4 on the right, ends
            // excluded. The joined unit is no longer a plain speech, so a third dual cue in a row
            // starts a new speech.
            m_units.push_back({UnitKind::Single, i, i + 1, 0, 0});
        } else if (blocks[i].dual && !m_units.empty() && m_units.back().kind == UnitKind::Speech) {
            Unit& previous = m_units.back();
            previous.kind = UnitKind::DualSpeech;
            previous.right_first = i;
            previous.right_end = e;
        } else {
            m_units.push_back({UnitKind::Speech, i, e, 0, 0});
        }
        i = e;
    }
}

void Paginator::open_page() {
    LaidPage page;
    page.numbered = true;
    // Only the title page, always the first, is not numbered: the numbered pages before are
    // counted by the last one's number.
    page.number = !m_out.pages.empty() && m_out.pages.back().numbered
                      ? m_out.pages.back().number + 1
                      : 1;
    m_out.pages.push_back(std::move(page));
    m_y = m_out.top_margin;
    m_page_content = false;
}

// Lines and continued cues are placed only through place_block_lines, which notes them.
bool Paginator::page_has_content() const {
    return m_page_content;
}

// Puts lines `a` up to `b` of a layout on the last page with the top of line `a` at `top`. It does
// not advance m_y; the callers add the height themselves, since the two columns of a dual pair
// start at the same height.
void Paginator::place_block_lines(std::size_t layout, PlacedItemKind kind, std::size_t block,
                                  std::size_t a, std::size_t b, float x, float top) {
    const TextLayout& l = layout_at(layout);
    PlacedItem item;
    item.kind = kind;
    item.block = block;
    item.layout = layout;
    item.first_line = a;
    item.end_line = b;
    item.x = x;
    // An item's y is where the layout's own zero goes, not where its first shown line goes. If
    // line `a` lies 36 below the layout's zero and has to appear at 72, y is 36.
    item.y = top - (a < l.lines.size() ? l.lines[a].top : 0.0f);
    m_out.pages.back().items.push_back(item);
    m_page_content = true;
    // A continued cue repeats text that was already placed, so it gets no revision marks.
    if (kind == PlacedItemKind::Lines) {
        place_revision_marks(item);
    }
}

// Places a cue and its speech line by line over as many pages as they need, without (MORE) or a
// repeated cue. It is called at the top of a page, so its first line can be forced there even when
// it is too tall.
void Paginator::place_tall_cue(std::size_t cue_layout, PlacedItemKind cue_kind, std::size_t block,
                               const std::vector<SpeechLine>& lines) {
    const TextLayout& cue = layout_at(cue_layout);
    const std::size_t n = std::max<std::size_t>(cue.lines.size(), 1);
    const float x = box_of(block).x;
    for (std::size_t t = 0; t < n;) {
        std::size_t c = 0;
        while (t + c < n && m_y + lines_height(cue, t, t + c + 1) <= m_bottom) {
            ++c;
        }
        // At least one line goes on each page, or a line taller than the page would keep this loop
        // from moving on.
        c = std::max<std::size_t>(c, 1); // at the top of a page
        place_block_lines(cue_layout, cue_kind, block, t, t + c, x, m_y);
        m_y += lines_height(cue, t, t + c);
        t += c;
        if (t < n) {
            open_page();
        }
    }
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t c = 0;
        float height = 0;
        while (i + c < lines.size()) {
            const float line = speech_lines_height(lines, i + c, i + c + 1);
            if (m_y + height + line > m_bottom) {
                break;
            }
            height += line;
            ++c;
        }
        // A line that does not fit is tried again on a fresh page, and one that does not fit there
        // either is placed all the same.
        if (c == 0) {
            if (!at_top()) {
                open_page();
                continue;
            }
            c = 1;
        }
        place_speech_lines(lines, i, i + c);
        i += c;
    }
}

// Places the entries from `a` up to `end` below one another and moves m_y past them. Neighbouring
// lines of one block become a single item, so an unbroken dialogue is one item however many lines
// it has.
void Paginator::place_speech_lines(const std::vector<SpeechLine>& lines, std::size_t a,
                                   std::size_t end) {
    for (std::size_t i = a; i < end;) {
        std::size_t j = i;
        while (j < end && lines[j].block == lines[i].block) {
            ++j;
        }
        const std::size_t block = lines[i].block;
        const BlockBox box = box_of(block);
        place_block_lines(block, PlacedItemKind::Lines, block, lines[i].line, lines[j - 1].line + 1,
                          box.x, m_y);
        m_y += lines_height(layout_at(block), lines[i].line, lines[j - 1].line + 1);
        i = j;
    }
}

// Places one block that is not part of a speech. Each turn of the loop either places all that is
// left from line `t`, places a part and opens a page, or opens a page and tries again. Blank lines
// and scene numbers go with the first piece only.
void Paginator::place_single(const Unit& unit, float look_next, bool next_is_transition) {
    const std::size_t m = unit.first;
    const core::Block& block = m_script.blocks[m];
    const KindGeometry& g = kind_geometry(block.kind);
    const TextLayout& layout = layout_at(m);
    const std::size_t n = std::max<std::size_t>(layout.lines.size(), 1);
    const bool keeps = next_is_transition || g.keeps_with_next;
    const BlockBox box = box_of(m);
    const bool heading = block.kind == BlockKind::SceneHeading;
    std::size_t t = 0;
    while (true) {
        const bool top = at_top();
        const float blank_before = t == 0 && !top ? blank(block.kind) : 0.0f;
        const float rest = lines_height(layout, t, n);
        // The room for the next unit is asked for only before the first piece and below the top of
        // a page. On an empty page, moving the block on would gain nothing.
        const float look = keeps && t == 0 && !top ? look_next : 0.0f;
        if (m_y + blank_before + rest + look <= m_bottom) {
            place_block_lines(m, PlacedItemKind::Lines, m, t, n, box.x, m_y + blank_before);
            if (heading && t == 0) {
                place_scene_numbers(m, m_y + blank_before);
            }
            m_y += blank_before + rest;
            return;
        }
        const float room = m_bottom - m_y - blank_before;
        const std::size_t r = n - t;
        auto fitting = [&] {
            std::size_t c = 0;
            while (c < r && lines_height(layout, t, t + c + 1) <= room) {
                ++c;
            }
            return c;
        };
        std::size_t c = 0;
        if (g.breaks_between_lines && r >= 4) {
            // Leaves at least 2 lines for the next page and wants at least 2 on this one. With 6
            // lines and room for 5, 4 stay and 2 go over. The same happens when the whole block
            // fits but a transition after it does not: the last 2 lines move on and the transition
            // follows them.
            c = std::min(fitting(), r - 2);
            if (c < 2) {
                if (!top) {
                    open_page();
                    continue;
                }
                // On an empty page the rule of two lines gives way: what fits is placed, and at
                // least one line.
                c = std::max<std::size_t>(fitting(), 1);
            }
        } else {
            // A block that may not break, or has fewer than 4 lines left, is moved whole. It is
            // cut only when even an empty page cannot hold it.
            if (!top) {
                open_page();
                continue;
            }
            c = std::max<std::size_t>(fitting(), 1);
        }
        place_block_lines(m, PlacedItemKind::Lines, m, t, t + c, box.x, m_y + blank_before);
        if (heading && t == 0) {
            place_scene_numbers(m, m_y + blank_before);
        }
        // Reached when a line forced onto the page was also the last one. No page is opened then,
        // so the next unit finds m_y past the bottom and opens its own.
        if (t + c >= n) {
            m_y += blank_before + lines_height(layout, t, t + c);
            return;
        }
        t += c;
        open_page();
    }
}

// Places a cue with its speech. Each turn puts down the cue and as many lines from `s` on as may
// stay; if some are left, it adds (MORE), opens a page and goes on under a continued cue. The
// entries live in m_speech_lines, a buffer shared by all speeches, so nothing called from here may
// refill it.
void Paginator::place_speech(const Unit& unit, float look_next, bool next_is_transition) {
    const std::size_t m = unit.first;
    const core::Block& cue_block = m_script.blocks[m];
    // A speech keeps room only for a transition after it; any other unit may start on the next
    // page.
    const float look_ahead_room = next_is_transition ? look_next : 0.0f;
    std::vector<SpeechLine>& lines = m_speech_lines;
    speech_lines(m + 1, unit.end, lines);
    const BlockBox cue_box = box_of(m);
    const bool rtl = block_rtl(m);
    std::size_t s = 0;
    std::size_t cue_layout = m;
    PlacedItemKind cue_kind = PlacedItemKind::Lines;
    bool first_piece = true;
    std::optional<std::size_t> more_layout;
    while (true) {
        const bool top = at_top();
        const float blank_before = first_piece && !top ? blank(BlockKind::Character) : 0.0f;
        const TextLayout& cue = layout_at(cue_layout);
        const float cue_height = layout_height(cue);
        const float look = !top ? look_ahead_room : 0.0f;
        const float rest = speech_lines_height(lines, s, lines.size());
        const std::size_t r = lines.size() - s;
        // Nothing may lie below the paper: a cue too tall for an empty page with one line of its
        // speech is broken like a tall block.
        if (top && first_piece &&
            m_y + cue_height + speech_lines_height(lines, 0, std::min<std::size_t>(1, r)) >
                m_bottom) {
            place_tall_cue(cue_layout, cue_kind, m, lines);
            return;
        }
        if (m_y + blank_before + cue_height + rest + look <= m_bottom || r == 0) {
            place_block_lines(cue_layout, cue_kind, m, 0,
                              std::max<std::size_t>(cue.lines.size(), 1), cue_box.x,
                              m_y + blank_before);
            m_y += blank_before + cue_height;
            place_speech_lines(lines, s, lines.size());
            return;
        }
        // Laid out at the first break that needs it and used again for later breaks of the same
        // speech.
        if (!more_layout) {
            more_layout = append_layout(m_typesetter.layout_block_text(
                rtl ? more_text_urdu : more_text, {}, rtl, cue_box.width, TextAlign::Start));
        }
        const TextLayout& more = layout_at(*more_layout);
        const float room = m_bottom - m_y - blank_before - cue_height - layout_height(more);
        // At least 2 lines are left to follow the continued cue on the next page.
        const std::size_t max = r >= 2 ? r - 2 : 0;
        auto block_kind = [&](std::size_t entry) {
            return m_script.blocks[lines[entry].block].kind;
        };
        auto fits = [&](std::size_t c) { return speech_lines_height(lines, s, s + c) <= room; };
        // The last resort at the top of a page: the most lines that fit while one is left over,
        // even if the break falls after a parenthetical, and one line if none fits.
        auto forced = [&] {
            for (std::size_t c = r - 1; c >= 1; --c) {
                if (fits(c)) {
                    return c;
                }
            }
            return std::size_t{1};
        };
        std::size_t c = 0;
        // Looks for the largest piece that fits and does not end on a parenthetical, which would
        // part it from the words it belongs to. With 7 lines left, 5 are tried first; if the fifth
        // is a parenthetical, 4 are tried, then 3, and 2 in the check below. When none will do,
        // the speech moves to a new page, or at the top takes what `forced` gives.
        for (std::size_t k = max; k >= 3; --k) {
            if (block_kind(s + k - 1) != BlockKind::Parenthetical && fits(k)) {
                c = k;
                break;
            }
        }
        if (c == 0) {
            if (max >= 2 && block_kind(s + 1) != BlockKind::Parenthetical && fits(2)) {
                c = 2;
            } else if (!top) {
                open_page();
                continue;
            } else {
                c = forced();
            }
        }
        place_block_lines(cue_layout, cue_kind, m, 0, std::max<std::size_t>(cue.lines.size(), 1),
                          cue_box.x, m_y + blank_before);
        m_y += blank_before + cue_height;
        place_speech_lines(lines, s, s + c);
        s += c;
        // Added straight to the page, since the page already holds the cue and (MORE) needs no
        // revision marks.
        PlacedItem more_item;
        more_item.kind = PlacedItemKind::More;
        more_item.block = m;
        more_item.layout = *more_layout;
        more_item.first_line = 0;
        more_item.end_line = 1;
        more_item.x = cue_box.x;
        more_item.y = m_y - (more.lines.empty() ? 0.0f : more.lines[0].top);
        m_out.pages.back().items.push_back(more_item);
        open_page();

        // The continued cue is made at the first break and kept for the rest of the speech, so its
        // layout is made only once.
        if (first_piece) {
            const std::string_view marker = rtl ? continued_text_urdu : continued_text;
            std::optional<std::string_view> suffix;
            if (m_continued[m]) {
                suffix = marker;
            }
            DisplayText display = block_display_text(
                cue_block.text, cue_block.marks, kind_geometry(BlockKind::Character).upper, suffix);
            // Adds the marker only when it is not there yet, either from the suffix above or typed
            // by the writer. It goes behind the text, so the offsets of the marks stay right.
            if (display.text.find(marker) == std::string::npos) {
                display.text += ' ';
                display.text += marker;
            }
            const TextAlign align =
                m_columns[m] == BlockColumn::Full
                    ? static_cast<TextAlign>(kind_geometry(BlockKind::Character).align)
                    : TextAlign::Start;
            cue_layout = append_layout(m_typesetter.layout_block_text(display.text, display.marks,
                                                                      rtl, cue_box.width, align));
            cue_kind = PlacedItemKind::ContinuedCue;
            first_piece = false;
        }
    }
}

// The taller of the two columns of a dual pair.
float Paginator::dual_height(const Unit& unit) const {
    float left = 0;
    for (std::size_t b = unit.first; b < unit.end; ++b) {
        left += block_height(b);
    }
    float right = 0;
    for (std::size_t b = unit.right_first; b < unit.right_end; ++b) {
        right += block_height(b);
    }
    return std::max(left, right);
}

// The two columns are placed whole and side by side, and move to a new page together when they do
// not fit below what is there.
void Paginator::place_dual(const Unit& unit) {
    const float h = dual_height(unit);
    float blank_before = 0;
    if (!at_top()) {
        blank_before = blank(m_script.blocks[unit.first].kind);
        if (m_y + blank_before + h > m_bottom) {
            open_page();
            blank_before = 0;
        }
    }
    // Both columns start from the same m_y, which is moved past the taller one only after the
    // second column.
    auto column = [&](std::size_t first, std::size_t end) {
        float y = m_y + blank_before;
        for (std::size_t b = first; b < end; ++b) {
            const BlockBox box = box_of(b);
            const std::size_t n = std::max<std::size_t>(layout_at(b).lines.size(), 1);
            place_block_lines(b, PlacedItemKind::Lines, b, 0, n, box.x, y);
            y += block_height(b);
        }
    };
    column(unit.first, unit.end);
    column(unit.right_first, unit.right_end);
    // (y + blank) + h, not y + (blank + h): the two can differ in the last bit of a float.
    m_y = m_y + blank_before + h;
}

// Runs the whole pass. The layouts must come first, because units are placed by their measured
// heights; labels, page numbers and the revision header come last, in finish, because they need
// the final pages. The Paginator can run once: its result and memo are moved out at the end.
PaginatedScript Paginator::run(const PaginatedScript* previous,
                               const core::ReplacedBlocks* replaced) {
    const auto& blocks = m_script.blocks;
    const core::PaperSize paper = core::paper_size(m_script.settings.paper);
    m_out.page_width = static_cast<float>(paper.width);
    m_out.page_height = static_cast<float>(paper.height);
    m_bottom = m_out.page_height - m_out.bottom_margin;
    // Height of one line of text. It also stands for a blank line and for a block whose layout has
    // no lines.
    m_line = m_typesetter.settings().size * m_typesetter.settings().line_height;
    m_memo = std::make_shared<PaginationMemo>();

    // With the replaced blocks known, 3-5 take the previous pagination's over around them.
    m_replaced_known =
        previous != nullptr && replaced != nullptr && use_replaced(*previous, *replaced);
    if (!m_replaced_known) {
        // 1-2. Generation, page size and margins.
        m_typesetter.begin_generation();

        // 3-4. Units and columns.
        build_units();
        std::vector<BlockColumn> columns(blocks.size(), BlockColumn::Full);
        for (const Unit& unit : m_units) {
            if (unit.kind == UnitKind::DualSpeech) {
                std::fill(columns.begin() + static_cast<std::ptrdiff_t>(unit.first),
                          columns.begin() + static_cast<std::ptrdiff_t>(unit.end),
                          BlockColumn::Left);
                std::fill(columns.begin() + static_cast<std::ptrdiff_t>(unit.right_first),
                          columns.begin() + static_cast<std::ptrdiff_t>(unit.right_end),
                          BlockColumn::Right);
            }
        }

        // 5. Block layouts, built together so that misses can be shaped in parallel.
        std::vector<bool> continued = core::continued_flags(m_script);
        continued.resize(blocks.size(), false);
        BlockLayouts laid = block_layouts(m_typesetter, m_script, columns, continued, m_progress);
        m_out.layouts = std::move(laid.layouts);
        m_out.offset_maps = std::move(laid.offset_maps);
        m_columns = SharedArray<BlockColumn>(std::move(columns));
        m_continued = SharedFlags(Flags(continued.begin(), continued.end()));
        m_rtl = SharedFlags(Flags(laid.rtl.begin(), laid.rtl.end()));
        build_inputs();
    }
    m_memo->starts.resize(m_units.size());

    // After an edit the pass starts where the edit can first change a page; otherwise (6-7) at
    // the title page, then the first numbered page.
    std::optional<std::size_t> resumed;
    if (previous != nullptr) {
        resumed = resume(*previous);
    }
    if (!resumed) {
        m_previous = nullptr;
        m_old = nullptr;
        if (!m_script.title.fields.empty()) {
            place_title_page();
        }
        // From here the layouts form three runs: one per block, then those of the title page, then
        // those the pass adds. With 200 blocks and 3 title layouts the base is 203. The memo
        // counts the last run from this base, so that its numbers still hold when the number of
        // blocks changes.
        m_pass_base = m_out.layouts.size();
        open_page();
    }
    m_memo->title_layouts = m_pass_base - blocks.size();

    // 8-12. The units.
    for (std::size_t u = resumed.value_or(0); u < m_units.size(); ++u) {
        // Notes the state before the unit does anything, even before its forced page breaks. A
        // later pass can start again from here, or see that it has come to the same point.
        m_memo->starts[u] = {static_cast<std::uint32_t>(m_out.pages.size() - 1),
                             static_cast<std::uint32_t>(m_out.pages.back().items.size()),
                             static_cast<std::uint32_t>(m_out.layouts.size() - m_pass_base),
                             m_y,
                             m_page_content,
                             m_star_layout.has_value()};
        if (m_old != nullptr && take_over(u)) {
            break;
        }
        const Unit& unit = m_units[u];
        if (m_progress != nullptr) {
            m_progress->done.store(blocks.size() + unit.first, std::memory_order_relaxed);
        }
        const core::Block& first = blocks[unit.first];
        // An empty page is not broken again, so a block that has both a page break and the start
        // of a page lock opens one page, not two.
        if (first.page_break_before && page_has_content()) {
            open_page();
        }
        if (first.page_lock && !first.page_lock->continued && page_has_content()) {
            open_page();
        }
        const float look = look_ahead(u + 1);
        const bool next_is_transition = u + 1 < m_units.size() &&
                                        m_units[u + 1].kind == UnitKind::Single &&
                                        blocks[m_units[u + 1].first].kind == BlockKind::Transition;
        switch (unit.kind) {
        case UnitKind::Single:
            place_single(unit, look, next_is_transition);
            break;
        case UnitKind::Speech:
            place_speech(unit, look, next_is_transition);
            break;
        case UnitKind::DualSpeech:
            place_dual(unit);
            break;
        }
    }
    finish();
    if (m_progress != nullptr) {
        m_progress->done.store(2 * blocks.size(), std::memory_order_relaxed);
    }
    return std::move(m_out);
}

// Adds what depends on the finished pages and turns the pass's own lists into the memo. The labels
// come before the page numbers, and the lists are moved out last because place_first_pages still
// reads the units.
void Paginator::finish() {
    PaginationMemo& memo = *m_memo;
    memo.pass_layouts = m_out.layouts.size() - m_pass_base;
    memo.star = m_star_layout ? std::optional(*m_star_layout - m_pass_base) : std::nullopt;

    // 13. Labels, page numbers and the revision header.
    if (!memo.locks.empty()) {
        label_locked_pages();
    } else {
        // Pages held whole from a pagination with page locks lose their labels with the locks.
        for (std::size_t p = 0; p < m_out.pages.size(); ++p) {
            if (is_whole(p) && m_out.pages[p].label) {
                m_out.pages[p].label.reset();
                drop_page_furniture(p);
            }
        }
    }
    place_page_numbers();
    if (m_script.settings.revision != 0) {
        place_revision_header();
    }

    // 14. Cache eviction, unless the replaced blocks were known: nothing was then counted as
    //     used again, and what they left waits for a compared pagination.
    if (!m_replaced_known) {
        m_typesetter.evict_stale_layouts();
    }
    // 15. Each block's first page.
    place_first_pages();

    // The counter is shared by every Paginator in the program and is atomic, so passes on several
    // threads get different serials. The first one is 1.
    static std::atomic<std::uint64_t> serials{0};
    memo.serial = ++serials;
    if (m_previous != nullptr) {
        memo.made_from = m_previous->memo->serial;
        // If no page was taken over, everything from the page it resumed at to the end was placed
        // anew.
        if (!m_taken) {
            memo.redone_end = m_out.pages.size();
        }
        // Pages taken over whose number, label or revision header changed draw differently.
        const auto& before = m_previous->pages;
        // Collects the layouts of the page number and revision header, reading from the back of
        // the page and stopping at the first other item. The pages are then compared by layout
        // pointer, so a layout made again counts as a change even when it looks the same.
        auto furniture_of = [&](const PaginatedScript& script, const LaidPage& page) {
            std::array<const TextLayout*, 2> out{};
            std::size_t k = 0;
            for (auto it = page.items.rbegin(); it != page.items.rend() && k < 2; ++it) {
                if (it->kind != PlacedItemKind::PageNumber &&
                    it->kind != PlacedItemKind::RevisionHeader) {
                    break;
                }
                out[k++] = script.layouts[it->layout].get();
            }
            return out;
        };
        for (std::size_t p = 0; p < m_out.pages.size(); ++p) {
            // Pages inside the range are already reported, and one that shares its items and label
            // with the previous page draws the same.
            if ((p >= memo.redone_first && p < memo.redone_end) ||
                (p < before.size() && m_out.pages[p].items.shares(before[p].items) &&
                 before[p].label == m_out.pages[p].label)) {
                continue;
            }
            if (p >= before.size() || before[p].label != m_out.pages[p].label ||
                furniture_of(*m_previous, before[p]) != furniture_of(m_out, m_out.pages[p])) {
                // There is one range, so it grows to reach each changed page and takes in those
                // between. With pages 3 and 4 redone and page 8 changed, it becomes 3 up to 9.
                memo.redone_first = std::min(memo.redone_first, p);
                memo.redone_end = std::max(memo.redone_end, p + 1);
            }
        }
    }
    memo.units = std::move(m_units);
    memo.columns = std::move(m_columns);
    memo.continued = std::move(m_continued);
    memo.rtl = std::move(m_rtl);
    m_out.memo = std::move(m_memo);
}

// Finds, for each block, the first page that holds lines of it. A continued cue is another kind of
// item and does not count, and a block that was never placed keeps no_page.
void Paginator::place_first_pages() {
    const std::size_t n = m_script.blocks.size();
    // After a pass that took pages over, the blocks before the unit it resumed at start where
    // they started, and those it took over where they started moved by the pages it added or
    // took out: only the blocks it placed are looked for, on the pages it placed.
    if (m_previous != nullptr && m_taken && m_previous->first_page.size() == m_old->blocks &&
        m_resumed_unit <= m_taken_unit && m_taken_unit < m_units.size()) {
        const std::size_t b0 = m_units[m_resumed_unit].first;
        const std::size_t b1 = m_units[m_taken_unit].first;
        // The index in the previous script of the first block taken over. If that is block 50 now
        // and the edit added 2 blocks, it was block 48.
        const auto from = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(b1) - m_block_shift);
        std::vector<std::uint64_t> placed(b1 - b0, no_page);
        // The page where the pages were taken over is searched too, as blocks placed by this pass
        // can stand at its head.
        for (std::size_t p = m_resumed_page; p <= m_taken_page && p < m_out.pages.size(); ++p) {
            for (const PlacedItem& item : m_out.pages[p].items) {
                if (item.kind == PlacedItemKind::Lines && item.block >= b0 && item.block < b1 &&
                    placed[item.block - b0] == no_page) {
                    placed[item.block - b0] = p;
                }
            }
        }
        SharedArray<std::uint64_t> pages;
        pages.append(m_previous->first_page, 0, b0);
        for (std::uint64_t page : placed) {
            pages.push_back(page);
        }
        if (m_page_shift == 0) {
            pages.append(m_previous->first_page, from, m_old->blocks);
        } else {
            for (std::size_t j = from; j < m_old->blocks; ++j) {
                const std::uint64_t page = m_previous->first_page[j];
                // no_page is a marker and not a page, so it must not be moved with the others.
                pages.push_back(page == no_page ? page
                                                : static_cast<std::uint64_t>(
                                                      static_cast<std::ptrdiff_t>(page) +
                                                      m_page_shift));
            }
        }
        assert(pages.size() == n);
        m_out.first_page = std::move(pages);
        return;
    }
    std::vector<std::uint64_t> pages(n, no_page);
    for (std::size_t p = 0; p < m_out.pages.size(); ++p) {
        for (const PlacedItem& item : m_out.pages[p].items) {
            if (item.kind == PlacedItemKind::Lines && item.block < n &&
                pages[item.block] == no_page) {
                pages[item.block] = p;
            }
        }
    }
    m_out.first_page = std::move(pages);
}

namespace {

// For a dual pair the right column comes last in the script, so its end is the end of the unit.
std::size_t unit_end(const Unit& unit) {
    return unit.kind == UnitKind::DualSpeech ? unit.right_end : unit.end;
}

// Compares the bits and not the values: the rest of a pass repeats exactly only when it starts
// from exactly the same number. Unlike ==, this tells 0 from -0.
bool same_bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The end of a page's items before the page number and revision header placed after the pass.
std::size_t end_of_pass_items(const LaidPage& page) {
    return page.items.pass_size();
}

} // namespace

// Leaves out the page and the counts of items and furniture. These may differ after an edit, and
// take_over allows for the page and furniture by moving indices.
bool UnitStart::same_state(const UnitStart& other) const {
    return same_bits(y, other.y) && content == other.content && star == other.star;
}

// Records what the pass reads of each block, along with the fonts, settings and title. The next
// pagination compares its own record with this one to find the blocks that changed.
void Paginator::build_inputs() {
    const auto& blocks = m_script.blocks;
    PaginationMemo& memo = *m_memo;
    memo.typesetter = m_typesetter.serial();
    memo.fonts = m_typesetter.settings();
    memo.settings = m_script.settings;
    memo.title = m_script.title;
    memo.blocks = blocks.size();
    std::vector<BlockInput> inputs(blocks.size());
    // The k-th scene heading's label is the k-th of the script's scene labels; they are drawn
    // only when scene numbers are shown, and made only then.
    const bool numbers = m_script.settings.scene_numbers;
    if (numbers) {
        memo.labels = core::scene_labels(m_script);
    }
    std::size_t heading = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const core::Block& b = blocks[i];
        BlockInput& in = inputs[i];
        in = input_of(i);
        if (b.page_lock) {
            memo.locks.push_back(*b.page_lock);
            // Locks and labels are stored as a position counted from 1, so that 0 can mean none.
            // Taking the size after the push gives just that: the first lock is 1 and is read back
            // as locks[0].
            in.lock = static_cast<std::uint32_t>(memo.locks.size());
        }
        if (numbers && b.kind == BlockKind::SceneHeading) {
            if (heading < memo.labels.size()) {
                in.label = static_cast<std::uint32_t>(heading + 1);
            }
            ++heading;
        }
    }
    memo.inputs = SharedArray<BlockInput>(std::move(inputs));
}

// All but the lock and label, which count the blocks before.
BlockInput Paginator::input_of(std::size_t i) const {
    const core::Block& b = m_script.blocks[i];
    BlockInput in;
    in.kind = b.kind;
    in.column = m_columns[i];
    in.rtl = m_rtl[i];
    in.dual = b.dual;
    in.page_break = b.page_break_before;
    in.continued = m_continued[i];
    // A revised block counts as marked only when it has text to be seen.
    in.marked = b.revision && has_visible_text(b.text);
    return in;
}

// Tells whether a block would be placed as the previous one was. The text is not compared, but the
// layout pointers are. Labels and locks are compared by content, each through its own memo,
// because their positions change when a heading or lock is added before them.
bool Paginator::same_input(std::size_t block, const PaginationMemo& old, std::size_t old_block,
                           const PaginatedScript& previous) const {
    const BlockInput& a = m_memo->inputs[block];
    const BlockInput& b = old.inputs[old_block];
    if (m_out.layouts[block] != previous.layouts[old_block] || a.kind != b.kind ||
        a.column != b.column || a.rtl != b.rtl || a.dual != b.dual ||
        a.page_break != b.page_break || a.continued != b.continued || a.marked != b.marked ||
        (a.label == 0) != (b.label == 0) || (a.lock == 0) != (b.lock == 0)) {
        return false;
    }
    return (a.label == 0 || m_memo->labels[a.label - 1] == old.labels[b.label - 1]) &&
           (a.lock == 0 || m_memo->locks[a.lock - 1] == old.locks[b.lock - 1]);
}

// Finds the unit from which the pass has to be done again, restores the state it started from, and
// returns its index. Returns nothing when the previous pagination cannot be used, and does so
// before it touches the output, so that run can start from the first page.
std::optional<std::size_t> Paginator::resume(const PaginatedScript& previous) {
    const PaginationMemo* old = previous.memo.get();
    const std::size_t n = m_script.blocks.size();
    if (old == nullptr || old->typesetter != m_typesetter.serial() ||
        !(old->fonts == m_typesetter.settings()) || !(old->settings == m_script.settings) ||
        !(old->title == m_script.title) || old->inputs.size() != old->blocks ||
        old->starts.size() != old->units.size() ||
        previous.layouts.size() < old->blocks + old->title_layouts + old->pass_layouts ||
        m_units.empty() || old->units.empty()) {
        return std::nullopt;
    }
    const std::size_t on = old->blocks;
    const std::size_t common = std::min(n, on);
    // The blocks the same before the first change, and after the last; with the replaced
    // blocks known, only those between are compared.
    std::size_t before = m_replaced_known ? m_same_before : 0;
    while (before < common && same_input(before, *old, before, previous)) {
        ++before;
    }
    std::size_t after = m_replaced_known ? n - m_same_after : 0;
    // The two runs of equal blocks must not overlap. When 3 equal blocks become 4, `before` is
    // already 3, which uses up the shorter script, so `after` stays 0 and the fourth block counts
    // as the new one.
    while (after < common - before && same_input(n - 1 - after, *old, on - 1 - after, previous)) {
        ++after;
    }
    // The first unit that holds a changed block or was ended by one, and the unit before it,
    // whose keeping with the next unit reads that one. The units before the window are the
    // previous ones, in block order.
    std::size_t u = 0;
    const std::size_t units = std::min(m_units.size(), old->units.size());
    if (m_replaced_known) {
        const auto known = m_units.begin() +
                           static_cast<std::ptrdiff_t>(std::min(m_window_unit, units));
        // A binary search instead of a walk through the known units. It needs their ends to rise,
        // which holds because units are kept in block order.
        u = static_cast<std::size_t>(
            std::partition_point(m_units.begin(), known,
                                 [&](const Unit& unit) { return unit_end(unit) < before; }) -
            m_units.begin());
    }
    // The end must lie strictly before the first change. If a speech ends just before block 7 and
    // block 7 changed, that block may now be dialogue and belong to the speech, so the speech has
    // to be placed again.
    while (u < units && m_units[u] == old->units[u] && unit_end(m_units[u]) < before) {
        ++u;
    }
    const std::size_t first = u > 0 ? u - 1 : 0;
    const UnitStart& start = old->starts[first];
    // Whether the revision mark's layout existed before this point in the previous pass. If this
    // disagrees with the state noted there, the pass cannot be picked up here.
    const bool star = old->star && *old->star < start.furniture;
    if (start.page >= previous.pages.size() ||
        start.items > previous.pages[start.page].items.size() || star != start.star ||
        start.furniture > old->pass_layouts) {
        return std::nullopt;
    }

    m_previous = &previous;
    m_old = old;
    m_common_end = n - after;
    m_block_shift = static_cast<std::ptrdiff_t>(n) - static_cast<std::ptrdiff_t>(on);
    m_unit_shift = static_cast<std::ptrdiff_t>(m_units.size()) -
                   static_cast<std::ptrdiff_t>(old->units.size());
    m_pass_base = n + old->title_layouts;
    // The new blocks' layouts already lie in front. The title's and those the pass had added
    // before this unit go behind them in the same order, which keeps their distance from
    // m_pass_base.
    take_layouts(previous, on, on + old->title_layouts + start.furniture);
    if (star) {
        m_star_layout = m_pass_base + *old->star;
    }
    // The pages before, whole; then the current page as far as the previous pass had filled it.
    // Labels are given again after the pass.
    const std::ptrdiff_t blocks_from = static_cast<std::ptrdiff_t>(on - after);
    // When the edit moved no index those pages hold, they are the previous ones, shared whole
    // with their numbers and labels (see `place_page_numbers`).
    m_out.pages.reserve(previous.pages.size() + 1);
    const bool whole = indices_stay(0);
    for (std::size_t p = 0; p <= start.page; ++p) {
        const LaidPage& from = previous.pages[p];
        if (whole && p < start.page) {
            m_out.pages.push_back(from);
            m_whole.push_back(true);
            continue;
        }
        LaidPage page;
        page.number = from.number;
        page.numbered = from.numbered;
        if (p < start.page) {
            // Before the edit: only the layouts after the blocks' moved.
            move_items(from, page, blocks_from, false, 0);
        } else {
            // Only the items placed before the unit are copied; the pass adds the rest of this
            // page itself.
            copy_items(from, 0, start.items, page, blocks_from, 0);
        }
        m_out.pages.push_back(std::move(page));
        m_whole.push_back(false);
    }
    m_y = start.y;
    m_page_content = start.content;
    // The units before are not placed again, so their states are copied. The loop in run notes the
    // others from this unit on.
    std::copy(old->starts.begin(), old->starts.begin() + static_cast<std::ptrdiff_t>(first),
              m_memo->starts.begin());
    m_memo->redone_first = start.page;
    m_resumed_unit = first;
    m_resumed_page = start.page;
    return first;
}

// Checks whether the rest of the pass would only repeat the previous one from unit `u` on, and if
// so copies its remaining pages and returns true, which ends the loop in run. On false nothing has
// been changed, and the unit is placed as usual.
bool Paginator::take_over(std::size_t u) {
    const PaginationMemo& old = *m_old;
    const PaginatedScript& previous = *m_previous;
    const Unit& unit = m_units[u];
    const std::ptrdiff_t w = static_cast<std::ptrdiff_t>(u) - m_unit_shift;
    // The unit must lie wholly after the last changed block and must have a counterpart, found by
    // counting units back from the end. With 2 units added, unit 30 is compared with the previous
    // unit 28.
    if (unit.first < m_common_end || w < 0 || w >= static_cast<std::ptrdiff_t>(old.units.size())) {
        return false;
    }
    const std::size_t v = static_cast<std::size_t>(w);
    Unit moved = old.units[v];
    auto shift = [&](std::size_t& b) { b = static_cast<std::size_t>(b + m_block_shift); };
    shift(moved.first);
    shift(moved.end);
    if (moved.kind == UnitKind::DualSpeech) {
        shift(moved.right_first);
        shift(moved.right_end);
    }
    const UnitStart& here = m_memo->starts[u];
    const UnitStart& there = old.starts[v];
    if (!(moved == unit) || !here.same_state(there) || there.page >= previous.pages.size() ||
        there.items > previous.pages[there.page].items.size() ||
        there.furniture > old.pass_layouts) {
        return false;
    }
    // The pages ahead may use the mark's layout, which the previous pass made before this point.
    // This pass has not made it, and it would not be among the layouts taken below.
    if (old.star && !m_star_layout && *old.star < there.furniture) {
        return false;
    }

    // From here on the pass would place what the previous one placed: the same units from the
    // same state. Its pages are taken over, the blocks, furniture and pages moved by what the
    // edit added or removed before them.
    const std::ptrdiff_t furniture =
        static_cast<std::ptrdiff_t>(here.furniture) - static_cast<std::ptrdiff_t>(there.furniture);
    m_page_shift = static_cast<std::ptrdiff_t>(here.page) - static_cast<std::ptrdiff_t>(there.page);
    const std::size_t on = old.blocks;
    const std::size_t base = on + old.title_layouts;
    take_layouts(previous, base + there.furniture, base + old.pass_layouts);
    // The mark first appears in the part taken over, so its layout came along with the others and
    // its new place is noted here.
    if (old.star && !m_star_layout) {
        m_star_layout = static_cast<std::size_t>(
            static_cast<std::ptrdiff_t>(m_pass_base + *old.star) + furniture);
    }
    const std::ptrdiff_t blocks_from = static_cast<std::ptrdiff_t>(on) -
                                       static_cast<std::ptrdiff_t>(m_script.blocks.size() -
                                                                   m_common_end);
    const LaidPage& current = previous.pages[there.page];
    // Finishes the current page with the items that followed the unit on the previous one. Page
    // number and revision header are left out, since finish places them again.
    copy_items(current, there.items, end_of_pass_items(current), m_out.pages.back(), blocks_from,
               furniture);
    const bool whole = m_page_shift == 0 && indices_stay(furniture);
    m_whole.resize(m_out.pages.size(), false);
    for (std::size_t p = there.page + 1; p < previous.pages.size(); ++p) {
        const LaidPage& from = previous.pages[p];
        m_whole.push_back(whole);
        if (whole) {
            m_out.pages.push_back(from);
            continue;
        }
        LaidPage page;
        page.numbered = from.numbered;
        page.number = from.numbered ? static_cast<std::uint32_t>(from.number + m_page_shift) : 0;
        move_items(from, page, blocks_from, true, furniture);
        m_out.pages.push_back(std::move(page));
    }
    if (m_page_shift == 0 && furniture == 0) {
        std::copy(old.starts.begin() + static_cast<std::ptrdiff_t>(v), old.starts.end(),
                  m_memo->starts.begin() + static_cast<std::ptrdiff_t>(u));
    } else {
        for (std::size_t i = v; i < old.starts.size(); ++i) {
            UnitStart start = old.starts[i];
            start.page = static_cast<std::uint32_t>(start.page + m_page_shift);
            start.furniture = static_cast<std::uint32_t>(start.furniture + furniture);
            m_memo->starts[u + (i - v)] = start;
        }
    }
    m_taken = true;
    m_taken_page = here.page;
    m_taken_unit = u;
    // If the page count did not change, the redone pages end with this one. Otherwise every later
    // page has another number and counts as redone up to the end.
    m_memo->redone_end = m_page_shift == 0 ? here.page + 1 : m_out.pages.size();
    return true;
}

bool Paginator::indices_stay(std::ptrdiff_t furniture) const {
    // When the edit added no block and no furniture before the items, and the revision mark
    // kept its place among the layouts, every index stays: the items are the previous ones.
    const PaginationMemo& old = *m_old;
    return m_block_shift == 0 && furniture == 0 && m_pass_base == old.blocks + old.title_layouts &&
           (!old.star || !m_star_layout || *m_star_layout == m_pass_base + *old.star);
}

// Translates one item from the previous numbering of blocks and layouts to the new one. Which
// shift a layout gets depends on the run it lies in: blocks, title, revision mark or the rest of
// the pass. With 200 blocks before, 202 now and 3 title layouts, layout 201 becomes 203, and
// layout 210 becomes 205 + 7 plus `furniture`.
PlacedItem Paginator::moved_item(PlacedItem item, std::ptrdiff_t blocks_from,
                                 std::ptrdiff_t furniture) const {
    const PaginationMemo& old = *m_old;
    const std::size_t on = old.blocks;
    // The block of a title item is not moved, whatever its value.
    if (item.kind != PlacedItemKind::TitleText &&
        static_cast<std::ptrdiff_t>(item.block) >= blocks_from) {
        item.block = static_cast<std::uint64_t>(static_cast<std::ptrdiff_t>(item.block) +
                                                m_block_shift);
    }
    if (item.layout < on) {
        if (static_cast<std::ptrdiff_t>(item.layout) >= blocks_from) {
            item.layout = static_cast<std::uint64_t>(static_cast<std::ptrdiff_t>(item.layout) +
                                                     m_block_shift);
        }
        return item;
    }
    const std::size_t rel = item.layout - on;
    if (rel < old.title_layouts) {
        item.layout = m_script.blocks.size() + rel;
        return item;
    }
    const std::size_t k = rel - old.title_layouts;
    // The mark is looked up and not shifted, because this pass may have made it at another point
    // than the previous one.
    if (old.star && k == *old.star && m_star_layout) {
        item.layout = *m_star_layout;
        return item;
    }
    item.layout =
        static_cast<std::uint64_t>(static_cast<std::ptrdiff_t>(m_pass_base + k) + furniture);
    return item;
}

// Appends the items from `first` up to `end` to a page, moved one by one, or copied as they are
// when no index changes.
void Paginator::copy_items(const LaidPage& from, std::size_t first, std::size_t end,
                           LaidPage& into, std::ptrdiff_t blocks_from,
                           std::ptrdiff_t furniture) const {
    // Room for the page number and the revision header placed after the pass.
    into.items.reserve(into.items.size() + (end - first) + 2);
    if (indices_stay(furniture)) {
        into.items.append(from.items.begin() + first, from.items.begin() + end);
        return;
    }
    for (std::size_t i = first; i < end; ++i) {
        into.items.push_back(moved_item(from.items[i], blocks_from, furniture));
    }
}

// States the translation of moved_item as a few numbers for a whole page, so that the items can
// stay shared and be moved when read. A change to one of the two has to be made in the other;
// move_items compares them in debug builds.
ItemShift Paginator::item_shift(bool after_edit, std::ptrdiff_t furniture) const {
    const PaginationMemo& old = *m_old;
    ItemShift shift;
    shift.title_from = old.blocks;
    shift.pass_from = old.blocks + old.title_layouts;
    // Before the edit the blocks keep their indices. The title's and the pass's layouts still move
    // there, because they lie behind all the blocks.
    if (after_edit) {
        shift.block = m_block_shift;
        shift.block_layouts = m_block_shift;
    }
    shift.title_layouts = static_cast<std::ptrdiff_t>(m_script.blocks.size()) -
                          static_cast<std::ptrdiff_t>(old.blocks);
    shift.pass_layouts = static_cast<std::ptrdiff_t>(m_pass_base) -
                         static_cast<std::ptrdiff_t>(shift.pass_from) + furniture;
    if (old.star && m_star_layout) {
        shift.star = shift.pass_from + *old.star;
        shift.star_to = *m_star_layout;
    }
    return shift;
}

void Paginator::move_items(const LaidPage& from, LaidPage& into, std::ptrdiff_t blocks_from,
                           bool after_edit, std::ptrdiff_t furniture) const {
    into.items = from.items.shifted(item_shift(after_edit, furniture));
#ifndef NDEBUG
    // Every item of the page lies on one side of the edit: read through the shift, it is the
    // item moved one by one.
    LaidPage copied;
    copy_items(from, 0, end_of_pass_items(from), copied, blocks_from, furniture);
    assert(into.items == copied.items && "a page's items do not move as one");
#else
    (void)blocks_from;
#endif
}

// Appends previous layouts to this pagination. In a new generation each one is first reported as
// used, so that evict_stale_layouts does not treat it as left over.
void Paginator::take_layouts(const PaginatedScript& previous, std::size_t first, std::size_t end) {
    if (!m_replaced_known) {
        for (std::size_t i = first; i < end; ++i) {
            m_typesetter.keep_layout(previous.layouts[i].get());
        }
    }
    m_out.layouts.append(previous.layouts, first, end);
}

void Paginator::keep(const TextLayout* layout) {
    // Without a new generation every cached layout still counts as used.
    if (!m_replaced_known) {
        m_typesetter.keep_layout(layout);
    }
}

// Finds the previous page that page `p` corresponds to, or null if there is none. Pages before the
// point of taking over keep their index, and later ones are moved back by the page shift. If that
// point is page 12 and one page was added, page 9 gives 9 and page 15 gives 14.
const LaidPage* Paginator::previous_page(std::size_t p) const {
    if (m_previous == nullptr) {
        return nullptr;
    }
    const std::ptrdiff_t q = m_taken && p >= m_taken_page
                                 ? static_cast<std::ptrdiff_t>(p) - m_page_shift
                                 : static_cast<std::ptrdiff_t>(p);
    if (q < 0 || q >= static_cast<std::ptrdiff_t>(m_previous->pages.size())) {
        return nullptr;
    }
    return &m_previous->pages[static_cast<std::size_t>(q)];
}

} // namespace darv::layout

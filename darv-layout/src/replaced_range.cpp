// A pagination after an edit whose replaced blocks are known: the previous pagination's units,
// flags, inputs and layouts are taken over outside the scene the edit touched, so that a
// keystroke in a long script looks at one scene's blocks rather than compare every block.

#include "paginator.h"

#include "engine.h"

#include <darv/core/scene_labels.h>

#include <algorithm>
#include <cassert>
#include <iterator>

namespace darv::layout {

using core::BlockKind;

namespace {

// Blocks looked at around an edit before the previous pagination is compared instead: a scene
// is rarely longer, and a script without scene headings would otherwise be walked whole.
constexpr std::size_t window_limit = 4096;
// What replaced blocks may leave in the typesetter's cache before a pagination compares every
// block and lets the layouts no block uses go.
constexpr std::size_t unswept_bytes_limit = 1 << 20;
constexpr std::size_t unswept_passes_limit = 256;
// Counted for each layout left, besides its text: its lines, runs and glyphs.
constexpr std::size_t layout_overhead = 512;

} // namespace

bool Paginator::outside_matches(const PaginatedScript& previous,
                                const core::ReplacedBlocks& r) const {
    const PaginationMemo& old = *previous.memo;
    const auto& blocks = m_script.blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i >= r.first && i < r.first + r.inserted) {
            continue;
        }
        const std::size_t j = i < r.first ? i : i - r.inserted + r.removed;
        const core::Block& b = blocks[i];
        const BlockInput& in = old.inputs[j];
        const OffsetMap& map = previous.offset_maps[j];
        if (in.kind != b.kind || in.dual != b.dual || in.page_break != b.page_break_before ||
            in.marked != (b.revision && has_visible_text(b.text)) ||
            map.source_len != b.text.size()) {
            return false;
        }
        // A layout of the block's own text holds it after the direction mark, before any
        // "(CONT'D)"; upper-cased kinds may hold other bytes of the same length.
        const TextLayout* layout = previous.layouts[j].get();
        if (map.entries.empty() && layout != nullptr && !kind_geometry(b.kind).upper &&
            std::string_view(layout->text).substr(direction_mark_len, b.text.size()) != b.text) {
            return false;
        }
    }
    return true;
}

bool Paginator::use_replaced(const PaginatedScript& previous, const core::ReplacedBlocks& r) {
    const PaginationMemo* old = previous.memo.get();
    const auto& blocks = m_script.blocks;
    const std::size_t n = blocks.size();
    if (old == nullptr || old->typesetter != m_typesetter.serial() ||
        !(old->fonts == m_typesetter.settings()) || !(old->settings == m_script.settings) ||
        !(old->title == m_script.title)) {
        return false;
    }
    const std::size_t on = old->blocks;
    if (n == 0 || r.first > on || r.removed > on - r.first || on - r.removed + r.inserted != n ||
        old->inputs.size() != on || old->columns.size() != on || old->continued.size() != on ||
        old->rtl.size() != on || previous.offset_maps.size() != on ||
        previous.layouts.size() < on || old->units.empty()) {
        return false;
    }
    // Scene labels are counted over every heading; such scripts are compared. So are the
    // layouts a long pagination of replaced blocks left, once there are many.
    if (m_script.settings.scene_numbers || old->unswept_bytes > unswept_bytes_limit ||
        old->unswept_passes >= unswept_passes_limit) {
        return false;
    }
    // A long paragraph is laid out again from its previous layout, which only the comparison
    // finds.
    for (std::size_t i = r.first; i < r.first + r.inserted; ++i) {
        if (lays_out_in_pieces(blocks[i].text)) {
            return false;
        }
    }
    assert(outside_matches(previous, r) && "the replaced blocks do not cover the edit");

    // 1. The window: from the scene heading before the first replaced block to the heading
    //    after the last (or the ends). Units, columns and automatic "(CONT'D)" never reach past
    //    a scene heading, so outside it they are the previous pagination's.
    std::size_t lo = r.first;
    while (lo > 0 && r.first - lo < window_limit) {
        --lo;
        if (blocks[lo].kind == BlockKind::SceneHeading) {
            break;
        }
    }
    std::size_t hi = r.first + r.inserted;
    while (hi < n && blocks[hi].kind != BlockKind::SceneHeading && hi - lo < window_limit) {
        ++hi;
    }
    if ((lo > 0 && blocks[lo].kind != BlockKind::SceneHeading) ||
        (hi < n && blocks[hi].kind != BlockKind::SceneHeading)) {
        return false;
    }
    const std::size_t hi_old = hi - r.inserted + r.removed;
    const auto delta = static_cast<std::ptrdiff_t>(r.inserted) - static_cast<std::ptrdiff_t>(r.removed);
    // Page locks are numbered over the script; a window with one is compared.
    for (std::size_t i = lo; i < hi; ++i) {
        if (blocks[i].page_lock) {
            return false;
        }
    }
    for (std::size_t j = lo; j < hi_old; ++j) {
        if (old->inputs[j].lock != 0) {
            return false;
        }
    }
    auto by_first = [](const Unit& unit, std::size_t block) { return unit.first < block; };
    const std::size_t ua = static_cast<std::size_t>(
        std::lower_bound(old->units.begin(), old->units.end(), lo, by_first) - old->units.begin());
    const std::size_t ub = static_cast<std::size_t>(
        std::lower_bound(old->units.begin(), old->units.end(), hi_old, by_first) -
        old->units.begin());
    if ((ua < old->units.size() && old->units[ua].first != lo) ||
        (ub < old->units.size() && old->units[ub].first != hi_old) || ua > ub) {
        return false;
    }

    // 2. Units: the previous ones before and after the window, those after moved by the
    //    blocks the edit added or took out.
    m_units.reserve(old->units.size() + 8);
    m_units.assign(old->units.begin(), old->units.begin() + static_cast<std::ptrdiff_t>(ua));
    append_units(lo, hi);
    const std::size_t moved_from = m_units.size();
    m_units.insert(m_units.end(), old->units.begin() + static_cast<std::ptrdiff_t>(ub),
                   old->units.end());
    for (std::size_t u = moved_from; delta != 0 && u < m_units.size(); ++u) {
        Unit& unit = m_units[u];
        auto move = [&](std::size_t& b) {
            b = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(b) + delta);
        };
        move(unit.first);
        move(unit.end);
        if (unit.kind == UnitKind::DualSpeech) {
            move(unit.right_first);
            move(unit.right_end);
        }
    }

    // 3. Columns, automatic "(CONT'D)" and directions.
    std::vector<BlockColumn> columns(hi - lo, BlockColumn::Full);
    for (std::size_t u = ua; u < m_units.size() && m_units[u].first < hi; ++u) {
        const Unit& unit = m_units[u];
        if (unit.kind == UnitKind::DualSpeech) {
            std::fill(columns.begin() + static_cast<std::ptrdiff_t>(unit.first - lo),
                      columns.begin() + static_cast<std::ptrdiff_t>(unit.end - lo),
                      BlockColumn::Left);
            std::fill(columns.begin() + static_cast<std::ptrdiff_t>(unit.right_first - lo),
                      columns.begin() + static_cast<std::ptrdiff_t>(unit.right_end - lo),
                      BlockColumn::Right);
        }
    }
    m_columns = old->columns;
    m_columns.replace(lo, hi_old - lo, std::move(columns));
    m_continued = old->continued;
    const std::vector<bool> continued = core::continued_flags(m_script, lo, hi);
    m_continued.replace(lo, hi_old - lo, Flags(continued.begin(), continued.end()));

    // 4. Layouts: a block outside the replaced ones keeps its layout when its column and
    //    "(CONT'D)" did; the others are looked up or shaped.
    const bool urdu = m_script.settings.language == core::Language::Urdu;
    std::vector<TextLayoutPtr> layouts(hi - lo);
    std::vector<OffsetMap> maps(hi - lo);
    Flags rtl(hi - lo);
    std::vector<std::pair<std::size_t, BlockRequest>> fresh;
    std::size_t unswept = 0;
    for (std::size_t i = lo; i < hi; ++i) {
        const bool full = m_columns[i] == BlockColumn::Full;
        const bool cont = m_continued[i];
        if (i < r.first || i >= r.first + r.inserted) {
            const std::size_t j = i < r.first ? i : i - r.inserted + r.removed;
            if ((old->columns[j] == BlockColumn::Full) == full && old->continued[j] == cont) {
                layouts[i - lo] = previous.layouts[j];
                maps[i - lo] = previous.offset_maps[j];
                rtl[i - lo] = old->rtl[j];
                continue;
            }
        }
        fresh.emplace_back(i, block_request(m_typesetter, blocks[i], full, cont, urdu));
        maps[i - lo] = fresh.back().second.map;
        rtl[i - lo] = fresh.back().second.rtl;
    }
    std::vector<TextLayoutPtr> laid = lay_out_fresh_blocks(m_typesetter, blocks, fresh);
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        layouts[fresh[k].first - lo] = std::move(laid[k]);
    }
    for (std::size_t j = lo; j < hi_old; ++j) {
        const TextLayoutPtr& before = previous.layouts[j];
        if (before != nullptr && std::none_of(layouts.begin(), layouts.end(),
                                              [&](const TextLayoutPtr& l) { return l == before; })) {
            unswept += before->text.size() + layout_overhead;
        }
    }
    m_rtl = old->rtl;
    m_rtl.replace(lo, hi_old - lo, std::move(rtl));
    m_out.layouts.append(previous.layouts, 0, lo);
    for (TextLayoutPtr& layout : layouts) {
        m_out.layouts.push_back(std::move(layout));
    }
    m_out.layouts.append(previous.layouts, hi_old, on);
    m_out.offset_maps.append(previous.offset_maps, 0, lo);
    for (OffsetMap& map : maps) {
        m_out.offset_maps.push_back(std::move(map));
    }
    m_out.offset_maps.append(previous.offset_maps, hi_old, on);

    // 5. Inputs: the previous ones outside the window, with its page locks.
    PaginationMemo& memo = *m_memo;
    memo.typesetter = old->typesetter;
    memo.fonts = old->fonts;
    memo.settings = old->settings;
    memo.title = old->title;
    memo.blocks = n;
    memo.locks = old->locks;
    memo.inputs = old->inputs;
    std::vector<BlockInput> inputs;
    inputs.reserve(hi - lo);
    for (std::size_t i = lo; i < hi; ++i) {
        inputs.push_back(input_of(i));
    }
    memo.inputs.replace(lo, hi_old - lo, std::move(inputs));
    memo.unswept_bytes = old->unswept_bytes + unswept;
    memo.unswept_passes = old->unswept_passes + 1;

    m_same_before = lo;
    m_same_after = hi;
    m_window_unit = ua;
    return true;
}

} // namespace darv::layout

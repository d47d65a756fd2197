// Page furniture: the title page, scene numbers, revision marks, locked-page labels, page numbers
// and the revision header, placed by the pagination pass as items of their own kinds.

#include "paginator.h"

#include <darv/core/lang.h>
#include <darv/core/scene_labels.h>
#include <darv/core/text.h>

#include <algorithm>
#include <array>

namespace darv::layout {

namespace {

// A title page field with a place of its own in the centred upper block, and how many line heights
// of space follow it.
struct KeyedField {
    std::string_view key;
    int blank_after = 0;
};

// The order here is the order down the page, whatever order the script lists its fields in.
constexpr std::array<KeyedField, 5> keyed_fields = {{
    {"title", 4},
    {"credit", 1},
    {"author", 2},
    {"authors", 2},
    {"source", 0},
}};

bool is_keyed(std::string_view key) {
    return std::any_of(keyed_fields.begin(), keyed_fields.end(), [&](const KeyedField& field) {
        return core::ascii_eq_ignore_case(field.key, key);
    });
}

// For the texts made here, such as numbers and labels, which carry no formatting.
const std::vector<core::Mark> no_marks;

} // namespace

// Stops at the first character that is not Unicode white space, so text of spaces alone, or none,
// gives false.
bool has_visible_text(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const core::DecodedChar c = core::decode_utf8(text, i);
        if (!core::is_white_space(c.code_point)) {
            return true;
        }
        i += c.length;
    }
    return false;
}

// Adds an unnumbered page and fills it in two parts: the keyed fields centred from a fixed height
// downwards, then the remaining fields as one block that ends a fixed distance above the bottom
// edge.
void Paginator::place_title_page() {
    const float w = m_out.page_width;
    const float h = m_out.page_height;
    LaidPage title;
    title.number = 0;
    // Labelling and page numbering pass over pages without this flag, so the title page uses up no
    // number.
    title.numbered = false;
    m_out.pages.push_back(std::move(title));

    const bool urdu = m_script.settings.language == core::Language::Urdu;
    // Text without a direction of its own, digits for example, follows the script's language.
    auto field_rtl = [&](const core::TitleField& field) {
        const core::Direction d = core::text_direction(field.value);
        return d == core::Direction::Rtl || (d == core::Direction::Neutral && urdu);
    };
    auto place = [&](std::size_t layout, float x, float top) {
        const TextLayout& l = layout_at(layout);
        PlacedItem item;
        item.kind = PlacedItemKind::TitleText;
        item.layout = layout;
        item.first_line = 0;
        item.end_line = std::max<std::size_t>(l.lines.size(), 1);
        item.x = x;
        // An item's y is the origin of its layout, so the first line's own top is taken off to
        // make that line start exactly at `top`.
        item.y = top - (l.lines.empty() ? 0.0f : l.lines[0].top);
        m_out.pages.back().items.push_back(item);
    };

    float u = 216;
    for (const KeyedField& keyed : keyed_fields) {
        const core::TitleField* field = m_script.title.field(keyed.key);
        if (field == nullptr) {
            continue;
        }
        // The width of w - 144 placed at 72 leaves 72 free on both sides.
        const std::size_t layout = append_layout(m_typesetter.layout_block_text(
            field->value, field->marks, field_rtl(*field), w - 144, TextAlign::Centre));
        place(layout, 72, u);
        // A title 24 high with a line height of 12 moves the next field down by 24 + 4 * 12 = 72.
        // Fields the script lacks take no space, since they are skipped before this.
        u += layout_height(layout_at(layout)) + static_cast<float>(keyed.blank_after) * m_line;
    }

    // These are laid out before any is placed, because the top of the block depends on the height
    // of them all.
    std::vector<std::pair<std::size_t, bool>> others;
    for (const core::TitleField& field : m_script.title.fields) {
        if (is_keyed(field.key)) {
            continue;
        }
        const bool rtl = field_rtl(field);
        others.emplace_back(append_layout(m_typesetter.layout_block_text(
                                field.value, field.marks, rtl, 252, TextAlign::Start)),
                            rtl);
    }
    if (others.empty()) {
        return;
    }
    // One line height goes between neighbours. Three fields 12 high with a line height of 12 make
    // 24 + 36 = 60, so on a page 792 high the block starts at 792 - 72 - 60 = 660. The early
    // return above keeps size() - 1 from wrapping round.
    float total = static_cast<float>(others.size() - 1) * m_line;
    for (const auto& [layout, rtl] : others) {
        total += layout_height(layout_at(layout));
    }
    float v = h - 72 - total;
    for (const auto& [layout, rtl] : others) {
        // The boxes are 252 wide and mirror each other: on a page 612 wide, 108 to 360 for left to
        // right and 252 to 504 for right to left.
        place(layout, rtl ? w - 360 : 108, v);
        v += layout_height(layout_at(layout)) + m_line;
    }
}

// Puts the scene's number on both sides of its heading. The block's label is an index counted from
// one into the memo's labels, with 0 for a block that has none.
void Paginator::place_scene_numbers(std::size_t block, float heading_top) {
    const std::uint32_t index = m_memo->inputs[block].label;
    if (!m_script.settings.scene_numbers || index == 0) {
        return;
    }
    const std::string label = core::localized_digits(
        m_script.settings.numerals == core::Numerals::Urdu, m_memo->labels[index - 1]);
    const TextLayout& heading = layout_at(block);
    // The distance from the heading's top to its first baseline. The number is aligned by
    // baseline, not by top, so it sits level with the heading even if their line heights differ.
    const float d = heading.lines.empty() ? 0.0f : heading.lines[0].baseline - heading.lines[0].top;
    const bool rtl = block_rtl(block);
    const float w = m_out.page_width;
    struct Box {
        float x, width;
        TextAlign align;
    };
    // Given for a left-to-right page: the left box aligns to its right edge and the right box to
    // its left edge, so both numbers face the text.
    const Box boxes[2] = {{36, 61.2f, TextAlign::End}, {w - 64.8f, 43.2f, TextAlign::Start}};
    for (const Box& box : boxes) {
        const std::size_t layout = append_layout(
            m_typesetter.layout_block_text(label, no_marks, rtl, box.width, box.align));
        const TextLayout& l = layout_at(layout);
        PlacedItem item;
        item.kind = PlacedItemKind::SceneNumber;
        item.block = block;
        item.layout = layout;
        item.first_line = 0;
        item.end_line = 1;
        // Right to left, the box is mirrored across the page: at a width of 612 the first one
        // moves from 36 to 612 - 36 - 61.2 = 514.8. Its alignment turns with the text direction
        // and needs no change.
        item.x = rtl ? w - box.x - box.width : box.x;
        item.y = heading_top + d - (l.lines.empty() ? 0.0f : l.lines[0].baseline);
        m_out.pages.back().items.push_back(item);
    }
}

// Sets a star in the margin beside each line the item draws, so a revised block split over pages
// is marked on each of them. Blocks showing nothing but white space get none.
void Paginator::place_revision_marks(const PlacedItem& lines_item) {
    const core::Block& block = m_script.blocks[lines_item.block];
    if (!block.revision || !has_visible_text(block.text)) {
        return;
    }
    if (!m_star_layout && m_old != nullptr && m_old->star) {
        // The pages taken over from the previous pagination show its "*": the one made here
        // must be the same layout, or those pages would count as drawn anew.
        const TextLayoutPtr& before =
            m_previous->layouts[m_old->blocks + m_old->title_layouts + *m_old->star];
        keep(before.get());
        m_star_layout = append_layout(before);
    }
    // Laid out once per pagination; each mark refers to this same layout by index.
    if (!m_star_layout) {
        m_star_layout = append_layout(
            m_typesetter.layout_block_text("*", no_marks, false, 21.6f, TextAlign::Start));
    }
    const TextLayout& star = layout_at(*m_star_layout);
    const TextLayout& layout = layout_at(lines_item.layout);
    const float star_baseline = star.lines.empty() ? 0.0f : star.lines[0].baseline;
    const bool rtl = block_rtl(lines_item.block);
    for (std::size_t l = lines_item.first_line; l < lines_item.end_line && l < layout.lines.size();
         ++l) {
        PlacedItem item;
        item.kind = PlacedItemKind::RevisionMark;
        item.block = lines_item.block;
        item.layout = *m_star_layout;
        item.first_line = 0;
        item.end_line = 1;
        // The left-to-right star box is 21.6 wide and ends 18 from the right edge, the mirror of
        // the 18 used on the left.
        item.x = rtl ? 18.0f : m_out.page_width - 39.6f;
        item.y = lines_item.y + layout.lines[l].baseline - star_baseline;
        m_out.pages.back().items.push_back(item);
    }
}

// Gives each numbered page its label, carrying the last one along from page to page. A page takes
// the label of a lock that applies to it, or else the one following the running label. This has to
// come before the page numbers are placed, as they print these labels.
void Paginator::label_locked_pages() {
    std::string running = "0";
    for (std::size_t p = 0; p < m_out.pages.size(); ++p) {
        LaidPage& page = m_out.pages[p];
        if (!page.numbered) {
            continue;
        }
        // A page held whole follows the label before it as it did: when that label is the one
        // it followed, its own is too.
        if (is_whole(p) && page.label) {
            // A page held whole has the same index in both paginations, so its old neighbour is
            // found at p - 1. The "0" for a missing label matches the value `running` starts from.
            const LaidPage* before = p > 0 ? &m_previous->pages[p - 1] : nullptr;
            const std::string& was =
                before != nullptr && before->numbered && before->label ? *before->label : "0";
            if (was == running) {
                running = *page.label;
                continue;
            }
        }
        std::optional<std::string> label;
        for (const PlacedItem& item : page.items) {
            if (item.kind != PlacedItemKind::Lines || item.block >= m_script.blocks.size()) {
                continue;
            }
            const auto& lock = m_script.blocks[item.block].page_lock;
            // A lock applies where its block begins, or, when marked continued, where the block
            // resumes. For a block split over two pages a continued lock labels the second page
            // and leaves the first alone. The first matching item on the page wins.
            if (lock && (item.first_line == 0) != lock->continued) {
                label = lock->label;
                break;
            }
        }
        std::string made = label ? *label : core::next_scene_label(running);
        // The number and header on the page were made for the old label. Taking them off also ends
        // its held state, so the later passes build them again.
        if (is_whole(p) && page.label != made) {
            drop_page_furniture(p);
        }
        page.label = std::move(made);
        running = *page.label;
    }
}

// Relies on the page number and the revision header being the last items added to a page: it pops
// from the back and stops at the first item of another kind. Clearing the flag makes the later
// passes treat the page as new.
void Paginator::drop_page_furniture(std::size_t p) {
    PlacedItems& items = m_out.pages[p].items;
    while (!items.empty() && (items.back().kind == PlacedItemKind::PageNumber ||
                              items.back().kind == PlacedItemKind::RevisionHeader)) {
        items.pop_back();
    }
    m_whole[p] = false;
}

// Numbers the pages while reusing as much of the previous pagination as possible: whole runs of
// held pages first, then single layouts from a matching old page, and only then a new layout. The
// memo records each page's number layout, or `no_number`, for the next pagination to read.
void Paginator::place_page_numbers() {
    const bool urdu_language = m_script.settings.language == core::Language::Urdu;
    const bool urdu_digits = m_script.settings.numerals == core::Numerals::Urdu;
    std::vector<std::uint32_t>& numbers = m_memo->page_numbers;
    numbers.assign(m_out.pages.size(), PaginationMemo::no_number);
    // The previous pagination's, for the pages held whole; without them no page is.
    const std::vector<std::uint32_t>& old_numbers =
        m_old != nullptr ? m_old->page_numbers : numbers;
    // The runs below index the old numbers by page, so these must have one entry for each previous
    // page. If they don't, all held pages are stripped here and numbered like new ones.
    if (m_old == nullptr || old_numbers.size() != m_previous->pages.size()) {
        for (std::size_t p = 0; p < m_out.pages.size(); ++p) {
            if (is_whole(p)) {
                drop_page_furniture(p);
            }
        }
    }
    for (std::size_t p = 0; p < m_out.pages.size(); ++p) {
        LaidPage& page = m_out.pages[p];
        if (!page.numbered && !is_whole(p)) {
            continue;
        }
        // Pages held whole keep their numbers where the layouts before them are the ones
        // before them in the previous pagination: a run of such pages lists the previous
        // pagination's number layouts of the run again, at once.
        if (is_whole(p)) {
            std::size_t q = p;
            std::optional<std::uint32_t> first;
            std::uint32_t last = 0;
            while (q < m_out.pages.size() && is_whole(q)) {
                const std::uint32_t at = old_numbers[q];
                if (at != PaginationMemo::no_number) {
                    // A run needs consecutive layout indices, though pages without a number may
                    // lie in between. Old numbers 40, none, 41, 42, 50 give a run from 40 to 42,
                    // and the page with 50 begins the next one.
                    if (first && at != last + 1) {
                        break;
                    }
                    first = first.value_or(at);
                    last = at;
                }
                ++q;
            }
            // The items of held pages stay untouched and go on naming their old layout indices. So
            // the run can be taken over only if its first layout lands on the same index again: 40
            // needs exactly 40 layouts in the output now. A run without numbers adds none and
            // always fits.
            if (!first || *first == m_out.layouts.size()) {
                if (first) {
                    for (std::uint32_t i = *first; i <= last; ++i) {
                        keep(m_previous->layouts[i].get());
                    }
                    m_out.layouts.append(m_previous->layouts, *first, last + 1);
                }
                std::copy(old_numbers.begin() + static_cast<std::ptrdiff_t>(p),
                          old_numbers.begin() + static_cast<std::ptrdiff_t>(q),
                          numbers.begin() + static_cast<std::ptrdiff_t>(p));
                // The loop's own increment then moves on to q, the first page after the run.
                p = q - 1;
                continue;
            }
            // Only this page gives up its furniture; the next held page tries a run of its own.
            drop_page_furniture(p);
            if (!page.numbered) {
                continue;
            }
        }
        // The number the previous pagination gave a page of the same text is taken over: the
        // page's own, or, when the edit added or took out pages before it, the one the page of
        // the same index showed.
        auto same_number = [&](const LaidPage* before) {
            return before != nullptr && before->numbered && before->label == page.label &&
                   (page.label || before->number == page.number);
        };
        const LaidPage* before = previous_page(p);
        if (!same_number(before) && m_previous != nullptr && p < m_previous->pages.size()) {
            before = &m_previous->pages[p];
        }
        if (same_number(before)) {
            // Searched from the back, where the number stands last or just before the revision
            // header. The position is copied with the item and only the layout index changes.
            for (auto it = before->items.rbegin(); it != before->items.rend(); ++it) {
                if (it->kind == PlacedItemKind::PageNumber) {
                    const TextLayoutPtr& layout = m_previous->layouts[it->layout];
                    keep(layout.get());
                    PlacedItem item = *it;
                    item.layout = append_layout(layout);
                    numbers[p] = static_cast<std::uint32_t>(item.layout);
                    page.items.push_back(item);
                    break;
                }
                if (it->kind != PlacedItemKind::RevisionHeader) {
                    break; // the page has no number: its text is "1"
                }
            }
            continue;
        }
        const std::string text = page.label ? *page.label : std::to_string(page.number);
        // The page keeps `no_number` in the memo.
        if (text == "1") {
            continue;
        }
        // Page 12 reads "12." in Western digits; Urdu digits go without the point.
        const std::string shown = urdu_digits ? core::localized_digits(true, text) : text + ".";
        // A number in Western digits reads left to right with its point after it ("2.") on an
        // Urdu page too; laid right to left the point would stand before it (".2"). It keeps
        // to the page's outer edge, the left one on an Urdu page.
        const bool number_rtl = urdu_language && urdu_digits;
        const std::size_t layout = append_layout(m_typesetter.layout_block_text(
            shown, no_marks, number_rtl, 72,
            urdu_language && !urdu_digits ? TextAlign::Start : TextAlign::End));
        const TextLayout& l = layout_at(layout);
        PlacedItem item;
        item.kind = PlacedItemKind::PageNumber;
        item.layout = layout;
        item.first_line = 0;
        item.end_line = 1;
        // The box is 72 wide and leaves 72 to the page edge on either side.
        item.x = urdu_language ? 72.0f : m_out.page_width - 144;
        item.y = m_out.header_top - (l.lines.empty() ? 0.0f : l.lines[0].top);
        numbers[p] = static_cast<std::uint32_t>(layout);
        m_out.pages[p].items.push_back(item);
    }
}

// Shows the revision label on pages that carry a revision mark, through one layout they all share.
// It runs after the marks, which it looks for, and after the page numbers, since the header must
// stay the last item of its page for held pages to be recognised and stripped.
void Paginator::place_revision_header() {
    const bool urdu = m_script.settings.language == core::Language::Urdu;
    std::optional<std::size_t> layout;
    for (std::size_t p = 0; p < m_out.pages.size(); ++p) {
        LaidPage& page = m_out.pages[p];
        // A page held whole shows the header it showed, the previous pagination's layout, at
        // the index the layout has here (the same unless the page numbers before it changed).
        if (is_whole(p)) {
            if (page.items.empty() || page.items.back().kind != PlacedItemKind::RevisionHeader) {
                continue;
            }
            if (!layout) {
                // A held page ending in a header means the previous pagination had made one, which
                // is why the index is read without a test.
                const TextLayoutPtr& before = m_previous->layouts[*m_old->header];
                keep(before.get());
                layout = append_layout(before);
            }
            // Compared first, so a held page is written to only if the index has moved.
            if (page.items.back().layout != *layout) {
                page.items[page.items.size() - 1].layout = *layout;
            }
            continue;
        }
        const bool marked =
            std::any_of(page.items.begin(), page.items.end(), [](const PlacedItem& item) {
                return item.kind == PlacedItemKind::RevisionMark;
            });
        if (!marked) {
            continue;
        }
        if (!layout && m_previous != nullptr && m_old->header) {
            const TextLayoutPtr& before = m_previous->layouts[*m_old->header];
            keep(before.get());
            layout = append_layout(before);
        }
        if (!layout) {
            layout = append_layout(m_typesetter.layout_block_text(
                core::revision_label(m_script.settings.revision, urdu), no_marks, urdu, 216,
                TextAlign::Start));
        }
        const TextLayout& l = layout_at(*layout);
        PlacedItem item;
        item.kind = PlacedItemKind::RevisionHeader;
        item.layout = *layout;
        item.first_line = 0;
        item.end_line = 1;
        // The box is 216 wide, so the right-to-left one ends 108 from the right edge, mirroring
        // the other.
        item.x = urdu ? m_out.page_width - 324 : 108;
        item.y = m_out.header_top - (l.lines.empty() ? 0.0f : l.lines[0].top);
        page.items.push_back(item);
    }
    // Stays empty when no page shows a header.
    m_memo->header = layout;
}

} // namespace darv::layout

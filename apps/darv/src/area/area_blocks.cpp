/*
 * Cuts a text area's text into blocks of lines, lays each out as its own paragraph and stacks them
 * from top to bottom. `split_blocks` comes first; each block then needs a height, measured by
 * `lay_out_block` or guessed by `estimated_height`, before `place_blocks` turns the heights into
 * tops. The caret, hit-test and selection functions find their block by binary search over the
 * starts or tops, so the blocks must stay in text order. Offsets are bytes of the whole text
 * outside a block and relative to its start inside it.
 */
#include "area/area_blocks.h"

#include "area/area_edit.h"
#include "kit/text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace darv::app::area {

namespace {

// Whether a line holds a letter of a strong direction: the first one sets its direction.
bool has_strong_direction(std::string_view line) {
    const auto n = static_cast<std::int32_t>(line.size());
    for (std::int32_t i = 0; i < n;) {
        UChar32 c = 0;
        // U8_NEXT moves `i` on even over ill-formed bytes, for which it gives a negative `c`; they
        // are passed over and the loop still ends.
        U8_NEXT(line.data(), i, n, c);
        if (c < 0)
            continue;
        const UCharDirection d = u_charDirection(c);
        if (d == U_LEFT_TO_RIGHT || d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC)
            return true;
    }
    return false;
}

// The visual lines moved into the layout's own coordinates, where 0 is the text box's left.
std::vector<ui::VisualLine> layout_lines(const ui::Paragraph& p) {
    std::vector<ui::VisualLine> lines = p.visual_lines();
    const float shift = p.origin_x();
    for (ui::VisualLine& v : lines) {
        v.x += shift;
        // Clusters carry their own x beside the line's, so both must shift or they would drift
        // apart.
        for (ui::GlyphCluster& g : v.clusters)
            g.x += shift;
    }
    return lines;
}

} // namespace

// The area's own face keeps its size; Urdu beside Latin text is set larger so the two read
// alike, and Latin inside an Urdu area smaller by as much.
std::vector<ui::StyledRun> script_run_styles(std::string_view text, const ui::Font& face,
                                             float size) {
    const bool urdu_face = face.family == gulzar().family;
    std::vector<ui::StyledRun> runs;
    for (const AreaLine& line : area_lines(text)) {
        for (const ScriptRun& r : script_runs(text.substr(line.start, line.end - line.start))) {
            const bool urdu_run = r.language == 0;
            // Runs in the face's own script need no style; only the other script gets one.
            if (urdu_run == urdu_face)
                continue;
            ui::StyledRun run;
            // `script_runs` saw one line only, so its offsets are moved on by the line's start.
            run.start = line.start + r.start;
            run.end = line.start + r.end;
            run.family = font_for_language(r.language).family;
            // If `urdu_size(20)` were 24, an Urdu run in a Latin area would be set at 24 and a
            // Latin run in an Urdu area at 20 - 4 = 16.
            run.size = urdu_run ? urdu_size(size) : size - (urdu_size(size) - size);
            runs.push_back(run);
        }
    }
    return runs;
}

std::vector<AreaBlock> split_blocks(std::string_view text, bool one_block) {
    const std::vector<AreaLine> lines = area_lines(text);
    std::vector<AreaBlock> blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = text.substr(lines[i].start, lines[i].end - lines[i].start);
        // The first line opens a block whatever it holds. Later lines without a strong letter,
        // such as blank ones or bare digits, join the block above: "abc", "", "12", "دن" give two
        // blocks, of three lines and one. With `one_block` everything stays in the first.
        if (blocks.empty() || (!one_block && has_strong_direction(line))) {
            AreaBlock b;
            b.start = lines[i].start;
            b.first_line = i;
            b.line_count = 0;
            blocks.push_back(std::move(b));
        }
        blocks.back().end = lines[i].end;
        ++blocks.back().line_count;
    }
    // Cut only now that each end is final; one slice of the whole text keeps the line breaks
    // inside the block.
    for (AreaBlock& b : blocks)
        b.text = std::string(text.substr(b.start, b.end - b.start));
    return blocks;
}

// A rough advance per byte (an Urdu letter takes two) wrapped at the layout width. Only blocks
// out of sight carry the guess, and each is corrected as soon as it comes near the view.
float estimated_height(std::string_view text, const AreaLayoutKey& key) {
    const float line = key.line_height.to_absolute(key.size);
    const bool wraps = key.wrapping == ui::Wrapping::Word && key.width > 0;
    float height = 0;
    for (const AreaLine& l : area_lines(text)) {
        float rows = 1;
        // An empty line still takes one row. At size 20 and width 400, a line of 120 bytes gives
        // 120 * 0.4 * 20 / 400 = 2.4, so 3 rows.
        if (wraps)
            rows = std::max(
                1.0f, std::ceil(static_cast<float>(l.end - l.start) * 0.4f * key.size / key.width));
        height += rows * line;
    }
    return height;
}

float lay_out_block(AreaBlock& block, ui::FontSystem& fonts, const AreaLayoutKey& key) {
    std::vector<ui::StyledRun> runs = script_run_styles(block.text, key.font, key.size);
    // The preedit range counts from the block's start, like the script runs, because both are
    // applied to `block.text`.
    if (block.preedit) {
        ui::StyledRun run;
        run.start = block.preedit->first;
        run.end = block.preedit->second;
        run.underline = true;
        runs.push_back(run);
    }
    const ui::TextSpec spec{block.text,          key.font,     key.size,
                            key.line_height,     key.wrapping, key.width,
                            ui::Alignment::Start};
    block.paragraph = fonts.make_paragraph(spec, runs);
    block.lines = layout_lines(*block.paragraph);
    // The height is returned, not stored in the block. `place_blocks` reads `height`, so the
    // caller has to store it and place the blocks again before tops are relied on.
    return block.paragraph->size().height;
}

// Heights of 30, 50 and 20 give tops 0, 30 and 80 and return the total, 100. A change to one
// height leaves the later tops stale until this runs again.
float place_blocks(std::vector<AreaBlock>& blocks) {
    float top = 0;
    for (AreaBlock& b : blocks) {
        b.top = top;
        top += b.height;
    }
    return top;
}

// Finds the last block starting at or before the offset: with starts 0 and 10, offset 9 gives
// block 0 and 10 gives block 1. Offsets past the end give the last block. An empty list also gives
// 0, so callers check for that before indexing.
std::size_t block_of(const std::vector<AreaBlock>& blocks, std::size_t offset) {
    auto it = std::upper_bound(blocks.begin(), blocks.end(), offset,
                               [](std::size_t at, const AreaBlock& b) { return at < b.start; });
    return it == blocks.begin() ? 0 : static_cast<std::size_t>(it - blocks.begin()) - 1;
}

// Works like `block_of`, but on tops: a y above the first block gives block 0 and one below
// everything gives the last block.
std::size_t block_at_y(const std::vector<AreaBlock>& blocks, float y) {
    auto it = std::upper_bound(blocks.begin(), blocks.end(), y,
                               [](float at, const AreaBlock& b) { return at < b.top; });
    return it == blocks.begin() ? 0 : static_cast<std::size_t>(it - blocks.begin()) - 1;
}

ui::Point blocks_caret_point(const std::vector<AreaBlock>& blocks, std::size_t offset,
                             float layout_width, bool rtl) {
    if (blocks.empty())
        return area_caret_point({}, {}, layout_width, 0, 0, rtl);
    const AreaBlock& b = blocks[block_of(blocks, offset)];
    // The clamp puts an offset that lies between two blocks at the end of the earlier one.
    const LineByte lb = line_byte_of(b.text, std::clamp(offset, b.start, b.end) - b.start);
    ui::Point p = area_caret_point(b.lines, b.text, layout_width, lb.line, lb.byte, rtl);
    p.y += b.top;
    return p;
}

std::size_t blocks_hit_test(const std::vector<AreaBlock>& blocks, ui::Point point) {
    if (blocks.empty())
        return 0;
    const AreaBlock& b = blocks[block_at_y(blocks, point.y)];
    // Without a paragraph there is nothing to measure against, so the hit falls on the block's
    // first byte.
    if (!b.laid_out())
        return b.start;
    // Takes off the origin that `layout_lines` added and the block's top, since the paragraph
    // tests points in its own coordinates.
    return b.start + b.paragraph->hit_test({point.x - b.paragraph->origin_x(), point.y - b.top});
}

std::vector<ui::Rectangle> blocks_selection_rects(const std::vector<AreaBlock>& blocks,
                                                  std::string_view text, std::size_t a,
                                                  std::size_t b, float top, float bottom) {
    std::vector<ui::Rectangle> out;
    // Ordered here, so the selection may run either way. These lines count through the whole text
    // and are made relative to each block below.
    LineByte from = line_byte_of(text, std::min(a, b));
    LineByte to = line_byte_of(text, std::max(a, b));
    // Only blocks between `top` and `bottom` are visited, so a long selection costs no more than
    // what is in view.
    for (std::size_t i = block_at_y(blocks, std::max(top, 0.0f));
         i < blocks.size() && blocks[i].top < bottom; ++i) {
        const AreaBlock& k = blocks[i];
        // Relies on each block having at least one line, as `split_blocks` makes them; a count of
        // 0 in a first block would wrap around.
        const std::size_t last = k.first_line + k.line_count - 1;
        if (!k.laid_out() || to.line < k.first_line || from.line > last)
            continue;
        // Ends outside the block reach its first line or past its last.
        const TextPoint start = from.line < k.first_line
                                    ? TextPoint{0, 0}
                                    : TextPoint{from.line - k.first_line, from.byte};
        const TextPoint end = to.line > last ? TextPoint{static_cast<std::size_t>(-1), 0}
                                             : TextPoint{to.line - k.first_line, to.byte};
        for (ui::Rectangle r : area_selection_rects(k.lines, start, end)) {
            // The rectangles come back relative to the block, so its top moves them to their place
            // in the stack.
            r.y += k.top;
            out.push_back(r);
        }
    }
    return out;
}

} // namespace darv::app::area

#pragma once

// The text area's text laid out in blocks of whole lines, so that an edit lays out again only
// the block it touched and a long text lays out only the blocks near the view. Carets,
// selections and hit tests over the blocks are the ones a single layout of the whole text
// would give: a block begins at the text's start or at a line holding a strongly directed
// letter, because a line without one takes the direction of the line above it.

#include "text_input/caret.h"

#include <darv/ui/font.h>
#include <darv/ui/geometry.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace darv::app::area {

// The settings the blocks were laid out with; any change lays every block out again.
struct AreaLayoutKey {
    float width = 0;
    float size = 0;
    ui::LineHeight line_height;
    ui::Font font;
    ui::Wrapping wrapping = ui::Wrapping::Word;

    bool operator==(const AreaLayoutKey&) const = default;
};

struct AreaBlock {
    std::size_t start = 0;      // bytes of the shown text, the composition included
    std::size_t end = 0;        // before the line break that ends the block
    std::size_t first_line = 0; // index of its first line among the text's lines
    std::size_t line_count = 1;
    float top = 0;    // from the top of the text
    float height = 0; // laid out, or estimated until it is
    std::string text;
    // The composition's bytes within `text`, drawn underlined.
    std::optional<std::pair<std::size_t, std::size_t>> preedit;
    std::shared_ptr<const ui::Paragraph> paragraph; // none until laid out
    std::vector<ui::VisualLine> lines;              // in the block's own bytes, lines and rows

    bool laid_out() const { return paragraph != nullptr; }
};

// Each line in runs by script, each run in its script's face, as the area draws them.
std::vector<ui::StyledRun> script_run_styles(std::string_view text, const ui::Font& face,
                                             float size);

// The blocks of `text`, not laid out, with no heights. Without wrapping, right-to-left lines
// line up with the widest line of the whole text, so `one_block` keeps it in one.
std::vector<AreaBlock> split_blocks(std::string_view text, bool one_block);

// A block's height before it is laid out, from its length alone.
float estimated_height(std::string_view text, const AreaLayoutKey& key);

// Lays the block out and returns its height; `top` and `height` are the caller's to update.
float lay_out_block(AreaBlock& block, ui::FontSystem& fonts, const AreaLayoutKey& key);

// Stacks the blocks from the top and returns the text's height.
float place_blocks(std::vector<AreaBlock>& blocks);

// The block holding byte `offset` of the shown text (an offset at a block's end is its own),
// and the block drawn at `y` from the text's top (past the end, the last).
std::size_t block_of(const std::vector<AreaBlock>& blocks, std::size_t offset);
std::size_t block_at_y(const std::vector<AreaBlock>& blocks, float y);

// The caret of byte `offset` of the shown text, from the text's top-left corner.
ui::Point blocks_caret_point(const std::vector<AreaBlock>& blocks, std::size_t offset,
                             float layout_width, bool rtl);

// The byte of the shown text under `point` (from the text's top-left, y not negative).
std::size_t blocks_hit_test(const std::vector<AreaBlock>& blocks, ui::Point point);

// The rectangles of the selection of bytes [`a`, `b`) of `text` (either order), from the
// text's top-left, over the laid-out blocks that meet the rows from `top` to `bottom`.
std::vector<ui::Rectangle> blocks_selection_rects(const std::vector<AreaBlock>& blocks,
                                                  std::string_view text, std::size_t a,
                                                  std::size_t b, float top, float bottom);

} // namespace darv::app::area

/*
 * Renders a screenplay as fixed-width plain text, with position shown by spaces and page breaks by
 * blank lines. The title page comes first, if there are title fields, then each block with visible
 * text is laid out by the table row for its kind. Both split text at line feeds and then wrap each
 * piece, so the script's own line breaks survive. Widths are counted in displayed columns, not
 * bytes, and wrapping, alignment and the revision mark all depend on that same count.
 */
#include "darv/formats/text.h"

#include "title_keys.h"

#include <darv/core/scene_labels.h>
#include <darv/core/text.h>

#include <array>

namespace darv::formats {

using core::Block;
using core::BlockKind;

namespace {

constexpr std::size_t page_width = 60;
// Counted from zero, so a mark is preceded by 62 columns: two spaces after a full 60-column line.
constexpr std::size_t revision_column = 62;

enum class Align : std::uint8_t { Start, End, Center };

struct KindLayout {
    std::size_t indent;
    std::size_t width;
    Align align;
    bool upper;
    // Empty lines before the block. The preceding output already ends in a line feed, so this is
    // also the number of line feeds to append.
    std::size_t blank_lines;
};

// Indexed by the numeric value of BlockKind, so the rows must stay in the enumerators' order.
constexpr std::array<KindLayout, 9> kind_layouts = {{
    {0, 60, Align::Start, true, 2},   // SceneHeading
    {0, 60, Align::Start, false, 1},  // Action
    {22, 33, Align::Start, true, 1},  // Character
    {16, 24, Align::Start, false, 0}, // Parenthetical
    {10, 35, Align::Start, false, 0}, // Dialogue
    {0, 60, Align::End, true, 1},     // Transition
    {0, 60, Align::Start, true, 1},   // Shot
    {0, 60, Align::Center, false, 1}, // Centered
    {10, 35, Align::Start, false, 0}, // Lyric
}};

// Arabic marks and zero-width or direction characters add no width; counting them would wrap lines
// early and misplace padding.
bool takes_no_column(char32_t c) {
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED) ||
           (c >= 0x200B && c <= 0x200F);
}

// The pieces are views into the text, which must outlive them. Empty pieces are kept: "a\n" gives
// "a" and "", and empty text gives one empty piece.
std::vector<std::string_view> split_at_line_feeds(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
}

using detail::is_named_title_key;
using detail::named_title_keys;

// Named fields come first, centred and in the order of named_title_keys; the rest follow at the
// left margin, unwrapped, in script order. A row of equals signs divides the page from the script.
void write_title_page(std::string& out, const core::TitlePage& title) {
    bool named_written = false;
    for (std::string_view name : named_title_keys) {
        const core::TitleField* field = title.field(name);
        if (!field)
            continue;
        if (named_written)
            out += "\n";
        named_written = true;
        for (std::string_view piece : split_at_line_feeds(field->value)) {
            for (const std::string& line :
                 wrap_to_width(core::trim_white_space(piece), page_width)) {
                const std::size_t columns = text_columns(line);
                if (columns < page_width)
                    out.append((page_width - columns) / 2, ' ');
                out += line;
                out += "\n";
            }
        }
    }
    bool first_other = true;
    for (const core::TitleField& field : title.fields) {
        if (is_named_title_key(field.key))
            continue;
        // The preceding line is already ended, so three line feeds leave three empty lines below
        // the centred fields, and one leaves a single empty line between the others.
        out += first_other && named_written ? "\n\n\n" : "\n";
        first_other = false;
        for (std::string_view piece : split_at_line_feeds(field.value)) {
            out += core::trim_white_space(piece);
            out += "\n";
        }
    }
    out += "\n\n";
    out.append(page_width, '=');
    out += "\n";
}

std::size_t leading_spaces(const KindLayout& layout, std::size_t columns) {
    switch (layout.align) {
    case Align::Start:
        return layout.indent;
    case Align::End:
        // A 7-column "CUT TO:" gets 53 spaces. The test comes first because the unsigned
        // subtraction would wrap round for a longer line.
        return columns > page_width ? 0 : page_width - columns;
    case Align::Center:
        return (columns > layout.width ? 0 : (layout.width - columns) / 2) + layout.indent;
    }
    return 0;
}

} // namespace

std::size_t text_columns(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const core::DecodedChar d = core::decode_utf8(text, i);
        i += d.length;
        if (!takes_no_column(d.code_point))
            ++columns;
    }
    return columns;
}

// Fills lines greedily, turning each run of white space between words into one space. A word wider
// than the limit is kept whole on its own line. Text without words gives one empty line, so
// callers still write a line for it.
std::vector<std::string> wrap_to_width(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t line_columns = 0;
    bool has_line = false;
    std::size_t i = 0;
    while (i < text.size()) {
        // Skip white space, then take one word.
        core::DecodedChar d = core::decode_utf8(text, i);
        if (core::is_white_space(d.code_point)) {
            i += d.length;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size()) {
            d = core::decode_utf8(text, i);
            if (core::is_white_space(d.code_point))
                break;
            i += d.length;
        }
        const std::string_view word = text.substr(start, i - start);
        const std::size_t word_columns = text_columns(word);
        if (!has_line) {
            line = std::string(word);
            line_columns = word_columns;
            has_line = true;
        } else if (line_columns + 1 + word_columns <= width) {
            line += " ";
            line += word;
            line_columns += 1 + word_columns;
        } else {
            lines.push_back(std::move(line));
            line = std::string(word);
            line_columns = word_columns;
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

std::string write_plain_text(const core::Script& script) {
    std::string out;
    if (!script.title.fields.empty())
        write_title_page(out, script.title);

    const std::vector<bool> continued = core::continued_flags(script);
    const bool urdu = script.settings.language == core::Language::Urdu;
    for (std::size_t index = 0; index < script.blocks.size(); ++index) {
        const Block& block = script.blocks[index];
        // A blank block adds no spacing either; the index still advances, keeping the continued
        // flags in step with the blocks.
        if (core::trim_white_space(block.text).empty())
            continue;
        const KindLayout& layout = kind_layouts[static_cast<std::size_t>(block.kind)];
        if (!out.empty())
            out.append(block.page_break_before ? 3 : layout.blank_lines, '\n');

        std::string text = layout.upper ? core::to_upper(block.text) : block.text;
        if (index < continued.size() && continued[index]) {
            // Trailing white space, line feeds included, would separate the suffix from the name.
            // It is added before wrapping, so it counts towards the width.
            text = std::string(core::trim_white_space_end(text));
            text += block.is_rtl(urdu) ? " (جاری)" : " (CONT'D)";
        }
        for (std::string_view piece : split_at_line_feeds(text)) {
            for (const std::string& line :
                 wrap_to_width(core::trim_white_space(piece), layout.width)) {
                const std::size_t columns = text_columns(line);
                const std::size_t spaces = leading_spaces(layout, columns);
                out.append(spaces, ' ');
                out += line;
                if (block.revision) {
                    const std::size_t used = spaces + columns;
                    // A line already reaching the column gets its mark directly after the text.
                    if (used < revision_column)
                        out.append(revision_column - used, ' ');
                    out += "*";
                }
                out += "\n";
            }
        }
    }
    // Everything written above ends in a line feed, so this acts only when there was nothing to
    // write.
    if (out.empty() || out.back() != '\n')
        out += "\n";
    return out;
}

} // namespace darv::formats

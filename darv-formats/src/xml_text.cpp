/*
 * Escapes text for XML output, moves emphasis marks onto character boundaries and turns a byte
 * offset into a line and column. The functions share no state and need no order of calls;
 * append_xml_text adds to the caller's string, the others return new values. Text is handled as
 * UTF-8 bytes throughout, so offsets count bytes, not characters.
 */
#include "xml_text.h"

#include <darv/core/text.h>

#include <algorithm>

namespace darv::formats::detail {

namespace {

// A decoded U+FFFD means either damaged bytes or a genuine U+FFFD in the text. Only the genuine
// one is spelled EF BF BD, so comparing the bytes keeps it while damage is dropped.
bool is_real_replacement_char(std::string_view text, std::size_t at, std::size_t length) {
    return length == 3 && text.substr(at, 3) == "\xEF\xBF\xBD";
}

} // namespace

void append_xml_text(std::string& out, std::string_view text, LineFeeds line_feeds) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            switch (byte) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\t':
                out.push_back('\t');
                break;
            case '\n':
                if (line_feeds == LineFeeds::Keep)
                    out.push_back('\n');
                break;
            default:
                if (byte >= 0x20)
                    out.push_back(static_cast<char>(byte));
                break;
            }
            continue;
        }
        const core::DecodedChar d = core::decode_utf8(text, i);
        const bool invalid = d.code_point == 0xFFFD && !is_real_replacement_char(text, i, d.length);
        if (!invalid && d.code_point != 0xFFFE && d.code_point != 0xFFFF)
            out.append(text.substr(i, d.length));
        // Dropped characters are stepped over like kept ones; the loop relies on a length of at
        // least one, for damaged bytes too.
        i += d.length;
    }
}

std::vector<core::Mark> marks_on_char_boundaries(std::string_view text,
                                                 const std::vector<core::Mark>& marks) {
    const auto snap = [text](std::uint64_t offset) {
        // The minimum is taken in 64 bits before narrowing, so an offset past the end becomes the
        // text's size. In a two-byte "é", offset 1 moves back to 0.
        std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(offset, text.size()));
        while (at > 0 && !core::is_char_boundary(text, at))
            --at;
        return static_cast<std::uint64_t>(at);
    };
    std::vector<core::Mark> out = marks;
    // A mark lying inside one character becomes empty but stays in the list, so the number and
    // order of marks do not change.
    for (core::Mark& mark : out)
        mark.range = {snap(mark.range.start), snap(mark.range.end)};
    return out;
}

std::string line_column(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    std::size_t column = 1;
    for (std::size_t i = line_start; i < offset; ++i) {
        // Continuation bytes (10xxxxxx) do not count. In "a\né<" the "<" is at offset 4; its line
        // starts at 2 and the two bytes of "é" add one column, giving "2:2".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

} // namespace darv::formats::detail

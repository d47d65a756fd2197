#pragma once

// Final Draft documents ("fdx", XML, document version 5): a writer of the screenplay and its
// title page, and a reader that accepts the files of other programs too.

#include <darv/core/result.h>
#include <darv/core/script.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::formats {

// Why a text could not be read as a Final Draft document.
struct FdxError {
    std::string reason;
    // Well-formed XML of some other kind, rather than XML that is damaged or refused.
    bool other_document = false;

    // "not a Final Draft file: " and the reason.
    std::string text() const;

    bool operator==(const FdxError&) const = default;
};

// One non-blank paragraph of a Final Draft title page.
struct TitleLine {
    std::string text;
    std::vector<core::Mark> marks;
    bool left_aligned = true;
    // Aligned to the right (not left_aligned either): such lines keep a place of their own.
    bool right_aligned = false;
    // A blank paragraph stands between this line and the one before: a new group of lines.
    bool follows_blank = false;

    bool operator==(const TitleLine&) const = default;
};

std::string write_fdx(const core::Script& script);
// The script as a Final Draft document that keeps the bytes of `original` (the file it was read
// from, or last written to) wherever the script still holds what they hold: each paragraph whose
// blocks are unchanged, the title page, the page size and the revision sets, the declaration, the
// root element and the white space and comments between them; `write_fdx` writes the rest. Only
// parts of the original that a reading keeps whole are kept: a part holding anything the script
// has no place for (a style, a colour, element settings) is written as the writer writes it, so
// the result never holds more than `write_fdx(script)` does, nor less. It always reads back as
// that text does, with the same losses; when it would not, it is that text. An original that is
// not well-formed UTF-8 Final Draft is not kept at all.
std::string write_fdx_keeping(std::string_view original, const core::Script& script);
// Appends the one-line Paragraph of a block, indented by `indent` spaces.
void write_fdx_paragraph(std::string& out, const core::Block& block, std::size_t indent);
// Appends the Text elements of one paragraph: one per style run, or one empty element.
void write_fdx_text_runs(std::string& out, std::string_view text,
                         const std::vector<core::Mark>& marks,
                         std::optional<std::uint8_t> revision);
// Appends the text with XML escaping; characters XML 1.0 does not allow are dropped.
void push_xml_escaped(std::string& out, std::string_view text);
// The parts of the marks inside [start, end), shifted so that `start` becomes 0.
std::vector<core::Mark> marks_in_range(const std::vector<core::Mark>& marks, std::uint64_t start,
                                       std::uint64_t end);

Result<core::Script, FdxError> read_fdx(std::string_view text);
std::vector<std::size_t> scene_heading_indices(const std::vector<core::Block>& blocks);
void append_shifted_marks(std::vector<core::Mark>& marks, const std::vector<core::Mark>& more,
                          std::uint64_t offset);

} // namespace darv::formats

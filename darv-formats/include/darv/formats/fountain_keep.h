#pragma once

// Writing a script back into the Fountain file it was read from without respelling what the
// writer did not touch. Other programs' files carry their own spelling (tabs, trailing spaces,
// "====" page breaks, "!" before action, sections and boneyards Darv does not read); a save
// after a one-line edit should change that line, not five hundred others.

#include <darv/core/script.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::formats {

// Where the blocks of one Fountain text stand in it: the title page, then pieces of whole
// paragraphs laid end to end, each with the blocks it holds. Made once when a file is read and
// again by each save that keeps bytes, and kept with the document, so that a save need not cut
// the file up again. It belongs to the text whose size and digest it holds; a save given any
// other text lays that text out first.
struct FountainLayout {
    struct Piece {
        std::size_t begin = 0; // byte offsets into the text
        std::size_t end = 0;
        std::size_t first_block = 0;
        std::size_t block_count = 0;
        bool operator==(const Piece&) const = default;
    };
    std::size_t text_size = 0;
    std::uint64_t text_digest = 0;
    std::size_t title_end = 0; // the title page with the blank lines after it; 0 for none
    core::TitlePage title;
    std::vector<Piece> pieces;
    // A digest of each block the text holds, of what Fountain spells of it, in order.
    std::vector<std::uint64_t> blocks;

    bool operator==(const FountainLayout&) const = default;
};

// The layout of a text, given the script it reads as; none when the text cannot be cut into
// paragraphs that each read as their blocks on their own.
std::optional<FountainLayout> fountain_layout(std::string_view text, const core::Script& read);

struct KeptFountain {
    std::string text;
    // The layout of `text`, for the next save; none when the text is the plain writer's after
    // kept bytes would have read differently.
    std::optional<FountainLayout> layout;
};

// The script as Fountain text that keeps the original's bytes for each run of blocks (and the
// title page) the script still has exactly as `original` reads, and has `write_fountain` write
// the rest. The result always reads back as the same script as `write_fountain(script)` does:
// whenever keeping bytes could change that, the whole text comes from the writer instead.
// Original text that is not UTF-8 is never kept (the caller passes decoded text only when the
// file's bytes were UTF-8 already).
KeptFountain write_fountain_keeping(std::string_view original, const FountainLayout& layout,
                                    const core::Script& script);
// The same for a text with no layout at hand: it is read and laid out first.
std::string write_fountain_keeping(std::string_view original, const core::Script& script);

} // namespace darv::formats

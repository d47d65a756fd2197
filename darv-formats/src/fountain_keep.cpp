#include "darv/formats/fountain_keep.h"

#include <darv/core/text.h>
#include <darv/formats/fountain.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace darv::formats {

namespace {

using core::Block;

// A stretch of the original file and the blocks of the script as read that came from it. Every
// piece is whole paragraphs (lines up to a blank one, with the blank lines after them), so the
// pieces laid end to end are the file again.
struct Piece {
    std::string_view bytes;
    std::size_t first_block = 0;
    std::size_t block_count = 0;
};

struct FileLayout {
    // The title page with the blank lines after it; empty when the file has none.
    std::string_view title;
    std::vector<Piece> pieces;
};

// A piece never grows past this many paragraphs: text that only reads right together with
// something further off (an unclosed boneyard) is then written whole instead of searched for.
constexpr std::size_t longest_piece = 64;
// The block alignment is a table of lengths; past this many cells the changed middle of the
// script is written whole.
constexpr std::size_t largest_alignment = 4'000'000;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Blank as the reader sees it between elements. A line of exactly two spaces keeps an empty
// line inside a speech, so it is no paragraph break.
bool is_blank_line(std::string_view line) {
    return line != "  " && core::trim_white_space(line).empty();
}

// The file cut into paragraphs. Lines end at LF, CR LF or a lone CR, as the reader's do; blank
// lines before the first paragraph belong to it.
std::vector<std::string_view> paragraphs(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool seen_text = false;
    bool in_blank_tail = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find_first_of("\r\n", at);
        std::size_t next = 0;
        if (end == std::string_view::npos) {
            end = text.size();
            next = end;
        } else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
            next = end + 2;
        } else {
            next = end + 1;
        }
        const bool blank = is_blank_line(text.substr(at, end - at));
        if (!blank && in_blank_tail) {
            out.push_back(text.substr(start, at - start));
            start = at;
            in_blank_tail = false;
        }
        if (blank && seen_text)
            in_blank_tail = true;
        if (!blank)
            seen_text = true;
        at = next;
    }
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

std::string_view joined(std::string_view first, std::string_view last) {
    return {first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data())};
}

// The blocks a stretch of the file reads as on its own. A blank line goes first, so that no
// stretch but the file's start is taken for a title page; a byte-order mark is dropped only
// where the reader drops it, at the start of the file.
std::vector<Block> blocks_alone(std::string_view bytes, bool at_file_start) {
    if (at_file_start && bytes.starts_with(byte_order_mark))
        bytes.remove_prefix(byte_order_mark.size());
    std::string text = "\n";
    text += bytes;
    return read_fountain(text).blocks;
}

bool reads_as(const std::vector<Block>& got, const std::vector<Block>& read, std::size_t from) {
    return !got.empty() && from + got.size() <= read.size() &&
           std::equal(got.begin(), got.end(), read.begin() + static_cast<std::ptrdiff_t>(from));
}

// Which stretch of the file each block came from, found without the reader's help: paragraphs
// are read on their own and grouped until each group reads as the next blocks of the whole
// file's reading. A paragraph that only reads right with the one before it (a second speech of
// dual dialogue) joins that one's piece; one that reads as no block (a page break, a section)
// joins the next. None when the file cannot be cut so.
std::optional<FileLayout> lay_out(std::string_view original, const core::Script& read) {
    FileLayout layout;
    std::string_view body = original;
    if (!read.title.fields.empty()) {
        const std::vector<std::string_view> first = paragraphs(original);
        if (first.empty())
            return std::nullopt;
        const core::Script title = read_fountain(first.front());
        if (title.title != read.title || !title.blocks.empty())
            return std::nullopt;
        layout.title = first.front();
        body.remove_prefix(layout.title.size());
    }
    const std::vector<std::string_view> paras = paragraphs(body);
    std::size_t block = 0;
    for (std::size_t i = 0; i < paras.size();) {
        bool placed = false;
        for (std::size_t end = i + 1; end <= paras.size() && end - i <= longest_piece; ++end) {
            const std::string_view bytes = joined(paras[i], paras[end - 1]);
            const std::vector<Block> got = blocks_alone(bytes, bytes.data() == original.data());
            if (reads_as(got, read.blocks, block)) {
                layout.pieces.push_back({bytes, block, got.size()});
                block += got.size();
                i = end;
                placed = true;
                break;
            }
            if (end == i + 1 && !layout.pieces.empty()) {
                Piece& last = layout.pieces.back();
                const std::string_view both = joined(last.bytes, bytes);
                const std::vector<Block> together =
                    blocks_alone(both, both.data() == original.data());
                // Only a paragraph that brings blocks of its own joins backwards; one that
                // reads as none (a page break) belongs to what follows it.
                if (together.size() > last.block_count &&
                    reads_as(together, read.blocks, last.first_block)) {
                    last.bytes = both;
                    last.block_count = together.size();
                    block = last.first_block + together.size();
                    i = end;
                    placed = true;
                    break;
                }
            }
            // What reads as no block at the end of the file (a closing boneyard, a section)
            // stays with the last piece.
            if (end == paras.size() && got.empty() && block == read.blocks.size()) {
                if (layout.pieces.empty())
                    layout.pieces.push_back({bytes, block, 0});
                else
                    layout.pieces.back().bytes = joined(layout.pieces.back().bytes, bytes);
                i = end;
                placed = true;
                break;
            }
        }
        if (!placed)
            return std::nullopt;
    }
    if (block != read.blocks.size())
        return std::nullopt;
    return layout;
}

// For each block of the script now, the block read from the file it is, or none: the longest
// common stretch of blocks, found past the unchanged start and end of the script.
std::vector<std::optional<std::size_t>> align(const std::vector<Block>& read,
                                              const std::vector<Block>& now) {
    std::vector<std::optional<std::size_t>> match(now.size());
    std::size_t start = 0;
    while (start < read.size() && start < now.size() && read[start] == now[start]) {
        match[start] = start;
        ++start;
    }
    std::size_t tail = 0;
    while (tail < read.size() - start && tail < now.size() - start &&
           read[read.size() - 1 - tail] == now[now.size() - 1 - tail]) {
        match[now.size() - 1 - tail] = read.size() - 1 - tail;
        ++tail;
    }
    const std::size_t rows = read.size() - start - tail;
    const std::size_t cols = now.size() - start - tail;
    if (rows == 0 || cols == 0 || (rows + 1) * (cols + 1) > largest_alignment)
        return match;
    // lengths[r][c]: the longest common stretch of read[start + r ..] and now[start + c ..].
    std::vector<std::uint32_t> lengths((rows + 1) * (cols + 1), 0);
    const auto at = [&](std::size_t r, std::size_t c) -> std::uint32_t& {
        return lengths[r * (cols + 1) + c];
    };
    for (std::size_t r = rows; r-- > 0;)
        for (std::size_t c = cols; c-- > 0;)
            at(r, c) = read[start + r] == now[start + c] ? at(r + 1, c + 1) + 1
                                                          : std::max(at(r + 1, c), at(r, c + 1));
    for (std::size_t r = 0, c = 0; r < rows && c < cols;) {
        if (read[start + r] == now[start + c]) {
            match[start + c] = start + r;
            ++r;
            ++c;
        } else if (at(r + 1, c) >= at(r, c + 1)) {
            ++r;
        } else {
            ++c;
        }
    }
    return match;
}

bool ends_with_blank_line(std::string_view text) {
    if (!text.ends_with('\n') && !text.ends_with('\r'))
        return false;
    text.remove_suffix(text.ends_with("\r\n") ? 2 : 1);
    const std::size_t line_start = text.find_last_of("\r\n");
    const std::string_view line =
        line_start == std::string_view::npos ? text : text.substr(line_start + 1);
    return is_blank_line(line) && !text.empty();
}

// The file's own line end: CR LF when its first line ends so.
std::string_view line_end_of(std::string_view original) {
    const std::size_t end = original.find('\n');
    return end != std::string_view::npos && end > 0 && original[end - 1] == '\r' ? "\r\n" : "\n";
}

class KeptText {
public:
    explicit KeptText(std::string_view line_end) : m_line_end(line_end) {}

    void keep(std::string_view bytes) {
        separate();
        m_out += bytes;
    }

    void write(std::string_view text) {
        separate();
        if (m_line_end == "\n") {
            m_out += text;
            return;
        }
        for (char c : text) {
            if (c == '\n')
                m_out += m_line_end;
            else
                m_out += c;
        }
    }

    std::string take() { return std::move(m_out); }

private:
    // Elements of Fountain are apart by a blank line, whatever came before.
    void separate() {
        if (m_out.empty() || ends_with_blank_line(m_out))
            return;
        if (!m_out.ends_with('\n') && !m_out.ends_with('\r'))
            m_out += m_line_end;
        m_out += m_line_end;
    }

    std::string_view m_line_end;
    std::string m_out;
};

} // namespace

std::string write_fountain_keeping(std::string_view original, const core::Script& script) {
    std::string plain = write_fountain(script);
    const core::Script read = read_fountain(original);
    const std::optional<FileLayout> layout = lay_out(original, read);
    if (!layout)
        return plain;

    const std::vector<std::optional<std::size_t>> match = align(read.blocks, script.blocks);
    std::vector<const Piece*> piece_at(read.blocks.size(), nullptr);
    for (const Piece& piece : layout->pieces)
        if (piece.block_count > 0)
            piece_at[piece.first_block] = &piece;

    KeptText out(line_end_of(original));
    if (!layout->title.empty() && script.title == read.title) {
        out.keep(layout->title);
    } else if (!script.title.fields.empty()) {
        core::Script title;
        title.title = script.title;
        out.write(write_fountain(title));
    }
    if (script.blocks.empty() && read.blocks.empty())
        for (const Piece& piece : layout->pieces)
            out.keep(piece.bytes);

    // 1. Walk the script: a run of blocks that is one whole piece of the file, in order, keeps
    //    the piece's bytes; 2. the blocks between such runs are written as the writer writes
    //    them.
    std::vector<Block> changed;
    const auto write_changed = [&] {
        if (changed.empty())
            return;
        core::Script part;
        part.settings = script.settings;
        part.blocks = std::move(changed);
        changed.clear();
        out.write(write_fountain(part));
    };
    for (std::size_t i = 0; i < script.blocks.size();) {
        const Piece* piece = match[i] ? piece_at[*match[i]] : nullptr;
        bool whole = piece != nullptr && i + piece->block_count <= script.blocks.size();
        for (std::size_t k = 0; whole && k < piece->block_count; ++k)
            whole = match[i + k] == piece->first_block + k;
        if (whole) {
            write_changed();
            out.keep(piece->bytes);
            i += piece->block_count;
            continue;
        }
        changed.push_back(script.blocks[i]);
        ++i;
    }
    write_changed();

    // 3. Kept bytes stand in the writer's context only where the reader agrees: the text must
    //    read back as the writer's own text would.
    std::string kept = out.take();
    if (read_fountain(kept) != read_fountain(plain))
        return plain;
    return kept;
}

} // namespace darv::formats

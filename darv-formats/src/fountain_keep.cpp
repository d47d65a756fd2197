#include "darv/formats/fountain_keep.h"

#include <darv/core/text.h>
#include <darv/formats/fountain.h>

#include "block_alignment.h"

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
struct PieceView {
    std::string_view bytes;
    std::size_t first_block = 0;
    std::size_t block_count = 0;
};

struct FileLayout {
    // The title page with the blank lines after it; empty when the file has none.
    std::string_view title;
    std::vector<PieceView> pieces;
};

// FNV-1a over lengths and bytes: equal digests stand for equal blocks when the script is lined
// up with the file, and the reading back that ends every save catches the rare pair that is
// not.
class Digest {
public:
    void number(std::uint64_t value) {
        for (int i = 0; i < 8; ++i)
            byte(static_cast<unsigned char>(value >> (8 * i)));
    }
    void text(std::string_view text) {
        number(text.size());
        for (const char c : text)
            byte(static_cast<unsigned char>(c));
    }
    std::uint64_t value() const { return m_value; }

private:
    void byte(unsigned char b) {
        m_value ^= b;
        m_value *= 0x100000001b3ULL;
    }
    std::uint64_t m_value = 0xcbf29ce484222325ULL;
};

std::uint64_t text_digest(std::string_view text) {
    Digest digest;
    digest.text(text);
    return digest.value();
}

// What Fountain spells of a block: its kind, text and emphasis, the dual flag, the page break,
// the locked label and the note. Tags, revisions, comments and the other versions of the text
// are in no Fountain file, so a change to them leaves the block's bytes as they are.
std::uint64_t block_digest(const Block& block) {
    Digest digest;
    digest.number(static_cast<std::uint64_t>(block.kind));
    digest.text(block.text);
    digest.number(block.marks.size());
    for (const core::Mark& mark : block.marks) {
        digest.number(mark.range.start);
        digest.number(mark.range.end);
        digest.number((mark.emphasis.bold ? 1U : 0U) | (mark.emphasis.italic ? 2U : 0U) |
                      (mark.emphasis.underline ? 4U : 0U));
    }
    digest.number((block.dual ? 1U : 0U) | (block.page_break_before ? 2U : 0U) |
                  (block.scene_number ? 4U : 0U));
    if (block.scene_number)
        digest.text(*block.scene_number);
    digest.text(block.note);
    return digest.value();
}

std::vector<std::uint64_t> block_digests(const std::vector<Block>& blocks) {
    std::vector<std::uint64_t> digests;
    digests.reserve(blocks.size());
    for (const Block& block : blocks)
        digests.push_back(block_digest(block));
    return digests;
}

// A piece never grows past this many paragraphs: text that only reads right together with
// something further off (an unclosed boneyard) is then written whole instead of searched for.
constexpr std::size_t longest_piece = 64;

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
                PieceView& last = layout.pieces.back();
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

    // Each part goes after a blank line; the offset where it begins is returned.
    std::size_t keep(std::string_view bytes) {
        separate();
        const std::size_t begin = m_out.size();
        m_out += bytes;
        return begin;
    }

    std::size_t write(std::string_view text) {
        separate();
        const std::size_t begin = m_out.size();
        if (m_line_end == "\n") {
            m_out += text;
            return begin;
        }
        for (char c : text) {
            if (c == '\n')
                m_out += m_line_end;
            else
                m_out += c;
        }
        return begin;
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

struct Assembled {
    KeptFountain kept;
    bool kept_bytes = false; // whether any of the original's bytes are in the text
};

// Lays the script out as the layout's pieces where whole runs of its blocks are unchanged, and
// as the writer's text elsewhere, with the layout of the result. Without a layout everything is
// the writer's.
Assembled assemble(std::string_view original, const FountainLayout* layout,
                   const core::Script& script, const std::vector<std::uint64_t>& now) {
    std::vector<std::optional<std::size_t>> match(now.size());
    std::vector<const FountainLayout::Piece*> piece_at;
    if (layout) {
        match = detail::align_blocks(layout->blocks, now);
        piece_at.assign(layout->blocks.size(), nullptr);
        for (const FountainLayout::Piece& piece : layout->pieces)
            if (piece.block_count > 0)
                piece_at[piece.first_block] = &piece;
    }
    const auto bytes_of = [&](const FountainLayout::Piece& piece) {
        return original.substr(piece.begin, piece.end - piece.begin);
    };

    FountainLayout made;
    made.title = script.title;
    // Where each part of the result begins, with the blocks of the script it holds.
    std::vector<FountainLayout::Piece> parts;
    KeptText out(line_end_of(original));
    bool kept_bytes = false;
    if (layout && layout->title_end > 0 && script.title == layout->title) {
        out.keep(original.substr(0, layout->title_end));
        kept_bytes = true;
    } else if (!script.title.fields.empty()) {
        core::Script title;
        title.title = script.title;
        out.write(write_fountain(title));
    }
    if (layout && script.blocks.empty() && layout->blocks.empty())
        for (const FountainLayout::Piece& piece : layout->pieces)
            parts.push_back({out.keep(bytes_of(piece)), 0, 0, 0});
    kept_bytes = kept_bytes || (layout && script.blocks.empty() && !layout->pieces.empty());

    // 1. Walk the script: a run of blocks that is one whole piece of the file, in order, keeps
    //    the piece's bytes; 2. the blocks between such runs are written as the writer writes
    //    them, and are one piece of the result.
    std::size_t changed_from = 0;
    std::vector<Block> changed;
    const auto write_changed = [&] {
        if (changed.empty())
            return;
        core::Script part;
        part.settings = script.settings;
        part.blocks = std::move(changed);
        changed.clear();
        parts.push_back({out.write(write_fountain(part)), 0, changed_from, part.blocks.size()});
    };
    for (std::size_t i = 0; i < script.blocks.size();) {
        const FountainLayout::Piece* piece =
            match[i] && !piece_at.empty() ? piece_at[*match[i]] : nullptr;
        bool whole = piece != nullptr && i + piece->block_count <= script.blocks.size();
        for (std::size_t k = 0; whole && k < piece->block_count; ++k)
            whole = match[i + k] == piece->first_block + k;
        if (whole) {
            write_changed();
            parts.push_back({out.keep(bytes_of(*piece)), 0, i, piece->block_count});
            kept_bytes = true;
            i += piece->block_count;
            continue;
        }
        if (changed.empty())
            changed_from = i;
        changed.push_back(script.blocks[i]);
        ++i;
    }
    write_changed();

    KeptFountain kept;
    kept.text = out.take();
    made.text_size = kept.text.size();
    made.text_digest = text_digest(kept.text);
    made.title_end =
        parts.empty() ? (script.title.fields.empty() ? 0 : kept.text.size()) : parts.front().begin;
    for (std::size_t p = 0; p < parts.size(); ++p)
        parts[p].end = p + 1 < parts.size() ? parts[p + 1].begin : kept.text.size();
    made.pieces = std::move(parts);
    made.blocks = now;
    kept.layout = std::move(made);
    return {std::move(kept), kept_bytes};
}

} // namespace

std::optional<FountainLayout> fountain_layout(std::string_view text, const core::Script& read) {
    const std::optional<FileLayout> views = lay_out(text, read);
    if (!views)
        return std::nullopt;
    FountainLayout layout;
    layout.text_size = text.size();
    layout.text_digest = text_digest(text);
    layout.title_end = views->title.size();
    layout.title = read.title;
    for (const PieceView& piece : views->pieces) {
        const auto begin = static_cast<std::size_t>(piece.bytes.data() - text.data());
        layout.pieces.push_back(
            {begin, begin + piece.bytes.size(), piece.first_block, piece.block_count});
    }
    layout.blocks = block_digests(read.blocks);
    return layout;
}

KeptFountain write_fountain_keeping(std::string_view original, const FountainLayout& layout,
                                    const core::Script& script) {
    // A layout of some other text (the file was written since) is no guide to this one.
    const bool usable =
        layout.text_size == original.size() && layout.text_digest == text_digest(original);
    if (!usable) {
        const std::optional<FountainLayout> fresh =
            fountain_layout(original, read_fountain(original));
        if (fresh)
            return write_fountain_keeping(original, *fresh, script);
    }
    const std::vector<std::uint64_t> now = block_digests(script.blocks);
    Assembled assembled = assemble(original, usable ? &layout : nullptr, script, now);
    // Without a byte of the original the text is the writer's own, in the file's line ends.
    if (!assembled.kept_bytes)
        return std::move(assembled.kept);
    // 3. Kept bytes stand in the writer's context only where the reader agrees: the text must
    //    read back as the writer's own text would.
    const std::string plain = write_fountain(script);
    if (assembled.kept.text == plain || read_fountain(assembled.kept.text) == read_fountain(plain))
        return std::move(assembled.kept);
    // The writer's text is then one piece of its own: the next save keeps what it leaves alone.
    return std::move(assemble(original, nullptr, script, now).kept);
}

std::string write_fountain_keeping(std::string_view original, const core::Script& script) {
    const std::optional<FountainLayout> layout = fountain_layout(original, read_fountain(original));
    if (!layout)
        return write_fountain(script);
    return write_fountain_keeping(original, *layout, script).text;
}

} // namespace darv::formats

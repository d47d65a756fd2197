/*
 * Finds objects in a PDF held in memory by byte offset and splits their text into tokens, without
 * copying any text. `open()` must succeed first: it starts from the end of the file, fills the
 * offset table and takes the root and information object numbers from the trailer. `object()` then
 * reads one object through that table and caches it, and the lookup methods search its tokens for
 * a key at a given depth. Tokens, references and streams are all byte positions in the same
 * buffer, so a reference is matched to a token by its first byte. `page_objects()` goes from the
 * catalog through the page tree to the pages.
 */
#pragma once

// Reading back what this program's writing layer (cairo) writes: the objects of a PDF with an
// uncompressed cross-reference table, found through that table and read on demand. For joining
// the runs of pages written on threads of their own, and for adding the text layer.

#include <darv/core/result.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace darv::pdf::written {

using PdfBytes = std::vector<std::uint8_t>;

// One token of an object's text. Depth counts the dictionaries and arrays around the token (an
// opening bracket has the depth outside it).
struct Token {
    enum class Kind : std::uint8_t { Integer, Number, Name, String, Open, Close, Keyword };
    Kind kind = Kind::Keyword;
    // Offsets count from the start of the file, and `end` is one past the last byte.
    std::size_t begin = 0;
    std::size_t end = 0;
    // In "<< /Size 5 >>" at the top level both brackets have depth 0, while /Size and 5 have depth
    // 1.
    int depth = 0;
};

// A reference "N G R" inside an object's text.
struct Reference {
    std::size_t begin = 0; // of N
    std::size_t end = 0;   // after R
    // The generation number G is not kept; objects are looked up by N alone.
    std::uint32_t number = 0;
};

struct Object {
    std::size_t text_begin = 0; // after "N G obj"
    std::size_t text_end = 0;   // before "stream" or "endobj"
    // The closing "stream" or "endobj" is left out, so an object holding a single integer has
    // exactly one token.
    std::vector<Token> tokens;
    std::vector<Reference> references;
    // Begin and end offsets in the file; unset for an object without a stream, which differs from
    // a stream of length zero.
    std::optional<std::pair<std::size_t, std::size_t>> stream; // the stream's bytes
};

inline bool is_space(std::uint8_t c) {
    return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// These bytes end a word even without a space, so "/Length 5>>" gives the name, the integer and
// the bracket.
inline bool is_delimiter(std::uint8_t c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

// The whole text must be digits and fit 64 bits: "0000000017" gives 17, while "-5", "1.5" and an
// empty text give nothing.
inline std::optional<std::uint64_t> to_integer(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Reading an object fills the cache, so `object()` is not const and two threads must not call it
// on one Document at the same time.
class Document {
public:
    // Only a reference is kept: the bytes must outlive the Document and stay unchanged, as must
    // every view it hands out.
    explicit Document(const PdfBytes& bytes) : m_bytes(bytes) {}

    // The range is not checked here; callers pass offsets already known to lie inside the file.
    std::string_view text(std::size_t begin, std::size_t end) const {
        return {reinterpret_cast<const char*>(m_bytes.data()) + begin, end - begin};
    }
    std::string_view text(const Token& token) const { return text(token.begin, token.end); }

    // Reads the cross-reference table and the trailer; every object is read on demand.
    Result<void, std::string> open() {
        const std::string_view all = text(0, m_bytes.size());
        // The last "startxref" counts, since an update appended to a file brings its own and
        // leaves the earlier one in place.
        const std::size_t start = all.rfind("startxref");
        if (start == std::string_view::npos)
            return unexpected(std::string("no startxref"));
        // 9 is the length of "startxref"; the first token after it must be the table's offset.
        std::vector<Token> tail = tokens_until(start + 9, m_bytes.size(), {});
        if (tail.empty() || tail[0].kind != Token::Kind::Integer)
            return unexpected(std::string("no cross-reference offset"));
        std::size_t at = *to_integer(text(tail[0]));
        m_xref = at;
        if (at + 4 > m_bytes.size() || text(at, at + 4) != "xref")
            return unexpected(std::string("not a cross-reference table"));
        at += 4;
        for (;;) {
            // Two tokens are enough to tell a section head such as "0 12" (first number, count)
            // from the word "trailer". After "trailer" only the first token is consumed, so the
            // dictionary is read again in full below.
            std::vector<Token> head = tokens_until(at, m_bytes.size(), {}, 2);
            if (!head.empty() && text(head[0]) == "trailer") {
                at = head[0].end;
                break;
            }
            if (head.size() != 2 || head[0].kind != Token::Kind::Integer ||
                head[1].kind != Token::Kind::Integer)
                return unexpected(std::string("bad cross-reference section"));
            const std::uint64_t first = *to_integer(text(head[0]));
            const std::uint64_t count = *to_integer(text(head[1]));
            at = head[1].end;
            // Entries are read by fixed position, 20 bytes each, so `at` has to stand exactly on
            // the first digit of the first one.
            while (at < m_bytes.size() && is_space(m_bytes[at]))
                ++at;
            if (at + count * 20 > m_bytes.size())
                return unexpected(std::string("short cross-reference section"));
            for (std::uint64_t i = 0; i < count; ++i, at += 20) {
                // In "0000000017 00000 n" the offset fills bytes 0 to 9 and the state is byte 17.
                // Free entries are passed over, so their numbers count as missing in `object()`.
                if (m_bytes[at + 17] != 'n')
                    continue;
                auto offset = to_integer(text(at, at + 10));
                if (!offset)
                    return unexpected(std::string("bad cross-reference entry"));
                // Entry i of a section that begins at 4 describes object 4 + i. A number listed
                // twice keeps the later offset.
                m_offsets[std::uint32_t(first + i)] = std::size_t(*offset);
            }
        }
        // The trailer's own keys stand at depth 1, inside its one pair of brackets.
        std::vector<Token> trailer = tokens_until(at, m_bytes.size(), "startxref");
        m_root = reference_after(trailer, references_in(trailer), "/Root", 1);
        m_info = reference_after(trailer, references_in(trailer), "/Info", 1);
        m_size = direct_integer_after(trailer, "/Size").value_or(0);
        if (!m_root || !m_info)
            return unexpected(std::string("no root or information dictionary"));
        // The header ends where the earliest object starts, whatever its number; with no object in
        // use it spans the whole file.
        m_header_end = m_bytes.size();
        for (const auto& [number, offset] : m_offsets)
            m_header_end = std::min(m_header_end, offset);
        return {};
    }

    // The pointer stays valid for the life of the Document: an unordered_map does not move its
    // elements when it grows.
    Result<const Object*, std::string> object(std::uint32_t number) {
        if (auto found = m_objects.find(number); found != m_objects.end())
            return &found->second;
        auto offset = m_offsets.find(number);
        if (offset == m_offsets.end())
            return unexpected("object " + std::to_string(number) + " is missing");
        // The three tokens must be "N G obj" with the number asked for, which catches an offset
        // that points into another object.
        std::vector<Token> head = tokens_until(offset->second, m_bytes.size(), {}, 3);
        if (head.size() != 3 || text(head[2]) != "obj" ||
            to_integer(text(head[0])) != std::uint64_t(number))
            return unexpected("object " + std::to_string(number) + " is not where the table says");
        Object read;
        read.text_begin = head[2].end;
        // A stream's bytes are not tokens: the dictionary before them gives their length.
        read.tokens = tokens_until(read.text_begin, m_bytes.size(), "endobj", SIZE_MAX, "stream");
        // `tokens_until` also returns when the file runs out, so the last token shows whether the
        // object really ended.
        if (read.tokens.empty() ||
            (text(read.tokens.back()) != "endobj" && text(read.tokens.back()) != "stream"))
            return unexpected("object " + std::to_string(number) + " does not end");
        const Token last = read.tokens.back();
        read.tokens.pop_back();
        if (text(last) == "stream") {
            const std::size_t keyword_begin = last.begin, keyword_end = last.end;
            read.references = references_in(read.tokens);
            // The length is either written in place, as "/Length 42", or held by another object,
            // as "/Length 8 0 R", where object 8 is a lone integer.
            std::optional<std::uint64_t> length = direct_integer_after(read.tokens, "/Length");
            if (!length) {
                auto indirect = reference_after(read.tokens, read.references, "/Length", 1);
                // A stream naming itself as its length would recurse without end, since it enters
                // the cache only once it is read.
                if (!indirect || *indirect == number)
                    return unexpected("stream " + std::to_string(number) + " has no length");
                auto holder = object(*indirect);
                if (!holder)
                    return unexpected(holder.error());
                const auto& value = (*holder)->tokens;
                if (value.size() != 1 || value[0].kind != Token::Kind::Integer)
                    return unexpected("stream " + std::to_string(number) + " has a bad length");
                length = to_integer(text(value[0]));
            }
            // The line end after "stream" (CR, LF or both) is not part of the data and is not
            // counted in the length.
            std::size_t data = keyword_end;
            if (data < m_bytes.size() && m_bytes[data] == '\r')
                ++data;
            if (data < m_bytes.size() && m_bytes[data] == '\n')
                ++data;
            if (data + *length > m_bytes.size())
                return unexpected("stream " + std::to_string(number) + " is cut short");
            read.stream = std::pair{data, data + std::size_t(*length)};
            read.text_end = keyword_begin;
        } else {
            read.references = references_in(read.tokens);
            // Ends right after the last token, so white space before "endobj" is left out; an
            // empty object gets an empty range.
            read.text_end = read.tokens.empty() ? read.text_begin : read.tokens.back().end;
        }
        return &m_objects.emplace(number, std::move(read)).first->second;
    }

    // The reference that follows the name `key` at `depth`.
    std::optional<std::uint32_t> reference_after(const std::vector<Token>& tokens,
                                                 const std::vector<Reference>& references,
                                                 std::string_view key, int depth) const {
        // A key whose value is not a reference is passed over and the search goes on. The depth
        // test keeps out the same key in a nested dictionary.
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
            if (tokens[i].depth != depth || text(tokens[i]) != key)
                continue;
            for (const Reference& r : references)
                if (r.begin == tokens[i + 1].begin)
                    return r.number;
        }
        return std::nullopt;
    }

    // The references inside the array or dictionary that follows the name `key` at depth 1,
    // each with the name before it when the value is a dictionary.
    std::vector<std::pair<std::string_view, std::uint32_t>>
    references_under(const Object& object, std::string_view key) const {
        // "/Kids [3 0 R 5 0 R]" gives 3 and 5 with empty names; "/Font << /F1 7 0 R >>" gives 7
        // with the name "/F1", slash included.
        std::vector<std::pair<std::string_view, std::uint32_t>> found;
        const auto& tokens = object.tokens;
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
            if (tokens[i].depth != 1 || text(tokens[i]) != key ||
                tokens[i + 1].kind != Token::Kind::Open)
                continue;
            const std::size_t open = tokens[i + 1].begin;
            std::size_t close = open;
            // A closing bracket has the depth of its opening one, so the first at depth 1 ends
            // this value. Without one, `close` stays at `open` and the loop below adds nothing.
            for (std::size_t j = i + 2; j < tokens.size(); ++j)
                if (tokens[j].kind == Token::Kind::Close && tokens[j].depth == 1) {
                    close = tokens[j].begin;
                    break;
                }
            std::string_view name;
            for (std::size_t j = i + 2; j < tokens.size() && tokens[j].begin < close; ++j) {
                // Names deeper than the value's own keys are ignored, so a reference in a nested
                // dictionary is listed under the outer key.
                if (tokens[j].kind == Token::Kind::Name && tokens[j].depth == 2)
                    name = text(tokens[j]);
                for (const Reference& r : object.references)
                    if (r.begin == tokens[j].begin)
                        found.emplace_back(name, r.number);
            }
        }
        return found;
    }

    // The name of a font object (with its subset tag), empty when it has none.
    std::optional<std::string_view> base_font(std::uint32_t number) {
        auto font = object(number);
        // An object that cannot be read counts as having no name; its error is dropped.
        if (!font)
            return std::nullopt;
        const auto& tokens = (*font)->tokens;
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
            if (tokens[i].depth == 1 && text(tokens[i]) == "/BaseFont" &&
                tokens[i + 1].kind == Token::Kind::Name)
                return text(tokens[i + 1]);
        return std::nullopt;
    }

    // Valid only after `open()` succeeded, which guarantees that both numbers are set.
    std::uint32_t root() const { return *m_root; }
    std::uint32_t info() const { return *m_info; }
    // Where the cross-reference table starts, and the trailer's object count.
    std::size_t xref_offset() const { return m_xref; }
    // Where each object in use starts, by number.
    const std::map<std::uint32_t, std::size_t>& offsets() const { return m_offsets; }
    // The bytes of a stream as stored (still encoded).
    std::string_view stream_bytes(const Object& object) const {
        return object.stream ? text(object.stream->first, object.stream->second)
                             : std::string_view();
    }
    // Zero when the trailer has no direct /Size; `open()` does not treat that as an error.
    std::uint64_t size() const { return m_size; }
    std::size_t header_end() const { return m_header_end; }

private:
    // Tokens from `at` up to and including the keyword `stop` or `other_stop` (or at most
    // `limit` tokens).
    std::vector<Token> tokens_until(std::size_t at, std::size_t end, std::string_view stop,
                                    std::size_t limit = SIZE_MAX,
                                    std::string_view other_stop = {}) const {
        // The stop word is kept as the last token. A result without it means that the limit or the
        // end was reached first.
        std::vector<Token> tokens;
        int depth = 0;
        while (at < end && tokens.size() < limit) {
            const std::uint8_t c = m_bytes[at];
            if (is_space(c)) {
                ++at;
                continue;
            }
            if (c == '%') {
                while (at < end && m_bytes[at] != '\n' && m_bytes[at] != '\r')
                    ++at;
                continue;
            }
            Token token;
            token.begin = at;
            token.depth = depth;
            if (c == '(') {
                // Brackets inside a string are counted: in "(a(b)c)" the count goes 1, 2, 1, 0 and
                // the string ends at 0. A backslash skips the byte after it, so an escaped bracket
                // does not count.
                int nesting = 0;
                for (; at < end; ++at) {
                    if (m_bytes[at] == '\\') {
                        ++at;
                        continue;
                    }
                    if (m_bytes[at] == '(')
                        ++nesting;
                    if (m_bytes[at] == ')' && --nesting == 0) {
                        ++at;
                        break;
                    }
                }
                token.kind = Token::Kind::String;
            } else if (c == '<' && at + 1 < end && m_bytes[at + 1] == '<') {
                at += 2;
                token.kind = Token::Kind::Open;
                ++depth;
            } else if (c == '>' && at + 1 < end && m_bytes[at + 1] == '>') {
                at += 2;
                token.kind = Token::Kind::Close;
                // Lowered before it is stored, so that the closing bracket gets the depth of its
                // opening one.
                token.depth = --depth;
            } else if (c == '<') {
                while (at < end && m_bytes[at] != '>')
                    ++at;
                ++at;
                token.kind = Token::Kind::String;
            } else if (c == '[' || c == '{') {
                ++at;
                token.kind = Token::Kind::Open;
                ++depth;
            } else if (c == ']' || c == '}') {
                ++at;
                token.kind = Token::Kind::Close;
                token.depth = --depth;
            } else {
                // The slash is a delimiter itself, so it must be stepped over or the loop below
                // would stop on it at once.
                if (c == '/')
                    ++at;
                while (at < end && !is_space(m_bytes[at]) && !is_delimiter(m_bytes[at]))
                    ++at;
                if (at == token.begin)
                    ++at; // a stray delimiter
                const std::string_view word = text(token.begin, at);
                if (c == '/')
                    token.kind = Token::Kind::Name;
                else if (to_integer(word))
                    token.kind = Token::Kind::Integer;
                else if (word.find_first_not_of("+-.0123456789") == std::string_view::npos)
                    token.kind = Token::Kind::Number;
                else
                    token.kind = Token::Kind::Keyword;
            }
            // An unclosed string can carry `at` past the end.
            token.end = std::min(at, end);
            tokens.push_back(token);
            // Only a keyword stops the reading, so "(endobj)" in a string or a name "/stream" does
            // not.
            if (token.kind == Token::Kind::Keyword && !stop.empty() &&
                (text(token) == stop || (!other_stop.empty() && text(token) == other_stop)))
                break;
        }
        return tokens;
    }

    std::vector<Reference> references_in(const std::vector<Token>& tokens) const {
        std::vector<Reference> references;
        // Three tokens are tried at each place: in "1 2 0 R" the first try fails on 0, and the
        // second finds object 2. After a match its other two tokens are skipped.
        for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
            if (tokens[i].kind == Token::Kind::Integer &&
                tokens[i + 1].kind == Token::Kind::Integer &&
                tokens[i + 2].kind == Token::Kind::Keyword && text(tokens[i + 2]) == "R") {
                references.push_back(
                    {tokens[i].begin, tokens[i + 2].end,
                     std::uint32_t(to_integer(text(tokens[i])).value_or(0))});
                i += 2;
            }
        }
        return references;
    }

    // The integer after the name `key` at depth 1 when it is not the start of a reference.
    std::optional<std::uint64_t> direct_integer_after(const std::vector<Token>& tokens,
                                                      std::string_view key) const {
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
            if (tokens[i].depth != 1 || text(tokens[i]) != key ||
                tokens[i + 1].kind != Token::Kind::Integer)
                continue;
            // "/Length 8 0 R" also begins with an integer; without this test, object number 8
            // would be taken for the length.
            const bool is_reference = i + 3 < tokens.size() &&
                                      tokens[i + 2].kind == Token::Kind::Integer &&
                                      text(tokens[i + 3]) == "R";
            if (!is_reference)
                return to_integer(text(tokens[i + 1]));
        }
        return std::nullopt;
    }

    const PdfBytes& m_bytes;
    // Ordered, so going through `offsets()` visits the objects by ascending number, not by
    // position in the file.
    std::map<std::uint32_t, std::size_t> m_offsets;
    std::unordered_map<std::uint32_t, Object> m_objects;
    std::optional<std::uint32_t> m_root;
    std::optional<std::uint32_t> m_info;
    std::size_t m_header_end = 0;
    std::size_t m_xref = 0;
    std::uint64_t m_size = 0;
};

// Adds the bytes as they are; spaces and line ends are up to the caller.
inline void append(PdfBytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// The page objects of a document, in page order (one flat page tree, as the layer writes it).
inline Result<std::vector<std::uint32_t>, std::string> page_objects(Document& document,
                                                             std::uint32_t& pages_object) {
    auto catalog = document.object(document.root());
    if (!catalog)
        return unexpected(catalog.error());
    auto pages = document.reference_after((*catalog)->tokens, (*catalog)->references, "/Pages", 1);
    if (!pages)
        return unexpected(std::string("the catalog has no page tree"));
    // Set before the tree is read, so the caller has it even when a later step fails.
    pages_object = *pages;
    auto tree = document.object(*pages);
    if (!tree)
        return unexpected(tree.error());
    std::vector<std::uint32_t> kids;
    // The kids are taken in array order, which is the page order, and are not opened here.
    for (const auto& [name, number] : document.references_under(**tree, "/Kids"))
        kids.push_back(number);
    if (kids.empty())
        return unexpected(std::string("the page tree has no pages"));
    return kids;
}

} // namespace darv::pdf::written

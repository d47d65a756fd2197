/*
 * Provides the UTF-8 and Unicode groundwork: decoding and repair, character classes, trimming,
 * case mapping, and grapheme and word boundaries through ICU. Offsets and lengths are in bytes
 * throughout. Malformed input is decoded as U+FFFD instead of failing, and decoding moves at least
 * one byte, so loops over broken text still end. Case maps and break iterators are kept per
 * thread, and the shared iterators are lent out for one scan at a time.
 */
#include "darv/core/text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ubrk.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cassert>
#include <memory>

namespace darv::core {

namespace {

constexpr char32_t replacement_char = 0xFFFD;

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};
using UTextPtr = std::unique_ptr<UText, UTextCloser>;

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

UCaseMap* root_case_map() {
    // A case map is read-only once made, so one per thread is enough and safe.
    thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UCaseMap, CaseMapCloser> made(ucasemap_open("", 0, &status));
        assert(U_SUCCESS(status));
        return made;
    }();
    return map.get();
}

// ASCII maps to ASCII under the root locale's full case mapping, so such text needs no ICU call.
bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
}

using CaseFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t,
                                 UErrorCode*);

std::string map_case(std::string_view text, CaseFunction function) {
    if (text.empty()) {
        return {};
    }
    // ICU lengths are 32-bit; longer texts are mapped in pieces cut at code point boundaries.
    constexpr std::size_t piece_limit = std::size_t{1} << 28;
    std::string out;
    // The piece limit is 2^28 bytes, so a mapped piece could grow nearly eightfold before its
    // length passed the int32_t range.
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t end = std::min(text.size(), offset + piece_limit);
        while (end < text.size() && !is_char_boundary(text, end)) {
            --end;
        }
        std::string_view piece = text.substr(offset, end - offset);
        // Most mappings barely change the length, so a little slack usually avoids a second call.
        std::string mapped(piece.size() + 16, '\0');
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = function(root_case_map(), mapped.data(), int32_t(mapped.size()),
                                  piece.data(), int32_t(piece.size()), &status);
        // On overflow ICU still reports the full length needed, so the second call fits exactly.
        // The status must be cleared first, because ICU functions do nothing when given a failed
        // status.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            mapped.assign(std::size_t(length), '\0');
            status = U_ZERO_ERROR;
            length = function(root_case_map(), mapped.data(), int32_t(mapped.size()), piece.data(),
                              int32_t(piece.size()), &status);
        }
        if (U_FAILURE(status)) {
            // A piece that cannot be mapped is kept as it was, so no text is lost.
            out.append(piece);
        } else {
            mapped.resize(std::size_t(length));
            out.append(mapped);
        }
        offset = end;
    }
    return out;
}

enum class BreakKind { Grapheme, Word };

// Making a break iterator loads its rules, so each thread keeps one of each kind and only
// points it at new text. Returns null when ICU cannot make one (no data), and callers fall back
// to code point steps.
icu::BreakIterator* break_iterator(BreakKind kind) {
    auto make = [](BreakKind k) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            k == BreakKind::Grapheme
                ? icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)
                : icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            made.reset();
        }
        return made;
    };
    // Both iterators are made on a thread's first call, whichever kind it asks for, and a failed
    // one stays null for that thread.
    thread_local std::unique_ptr<icu::BreakIterator> grapheme = make(BreakKind::Grapheme);
    thread_local std::unique_ptr<icu::BreakIterator> word = make(BreakKind::Word);
    return kind == BreakKind::Grapheme ? grapheme.get() : word.get();
}

// A break iterator set on UTF-8 text through UText, so its positions are byte offsets. The
// UText is closed, and the iterator let go of the text, when this goes out of scope.
class BoundaryScan {
public:
    // The iterator is shared by the whole thread, so two scans of the same kind must not be alive
    // together: the second would repoint the first. The text is not copied and must outlive the
    // scan.
    BoundaryScan(std::string_view text, BreakKind kind) : m_iterator(break_iterator(kind)) {
        if (!m_iterator) {
            return;
        }
        UErrorCode status = U_ZERO_ERROR;
        m_text.reset(utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status));
        if (U_SUCCESS(status)) {
            m_iterator->setText(m_text.get(), status);
        }
        if (U_FAILURE(status)) {
            // A null iterator sends callers to their code point fallback and tells the destructor
            // there is nothing to reset.
            m_iterator = nullptr;
        }
    }
    ~BoundaryScan() {
        if (m_iterator) {
            // Point the shared iterator away from the text that is about to go.
            UErrorCode status = U_ZERO_ERROR;
            UTextPtr empty(utext_openUTF8(nullptr, "", 0, &status));
            // This runs before m_text is destroyed, so the iterator lets go while the old text is
            // still open. ICU keeps its own shallow clone of the UText, so closing the local one
            // afterwards does no harm.
            m_iterator->setText(empty.get(), status);
        }
    }
    BoundaryScan(const BoundaryScan&) = delete;
    BoundaryScan& operator=(const BoundaryScan&) = delete;

    icu::BreakIterator* iterator() const { return m_iterator; }

private:
    // Borrowed from the thread's store, never deleted here.
    icu::BreakIterator* m_iterator;
    UTextPtr m_text;
};

// Calls visit(offset, rule status) for every boundary of the text, 0 and the end included.
template <typename Visit>
void each_boundary(std::string_view text, BreakKind kind, Visit visit) {
    // The scan lasts for the whole loop, so visit must not start another scan of the same kind.
    BoundaryScan scan(text, kind);
    icu::BreakIterator* it = scan.iterator();
    if (!it) {
        // Without an iterator every code point start is a boundary with status 0. Empty text gives
        // a single visit at 0.
        for (std::size_t i = 0; i < text.size(); i += decode_utf8(text, i).length) {
            visit(i, 0);
        }
        visit(text.size(), 0);
        return;
    }
    for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next()) {
        visit(std::size_t(p), it->getRuleStatus());
    }
}

} // namespace

// The offset must lie inside the text. Callers step by the returned length, not by the size of the
// code point's encoding, because the two differ for malformed input.
DecodedChar decode_utf8(std::string_view text, std::size_t offset) {
    assert(offset < text.size());
    // U8_NEXT takes int32_t positions; a window of four bytes is all one code point can need.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data() + offset);
    int32_t length = int32_t(std::min<std::size_t>(4, text.size() - offset));
    int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT signals malformed bytes with a negative value but has still moved forward. The
    // length may cover several bytes when a sequence is cut short.
    if (c < 0) {
        return {replacement_char, std::size_t(i)};
    }
    return {char32_t(c), std::size_t(i)};
}

DecodedChar decode_utf8_before(std::string_view text, std::size_t offset) {
    assert(offset > 0 && offset <= text.size());
    std::size_t start = offset - 1;
    // No character is longer than four bytes, so the search back stops there even in a long run of
    // continuation bytes.
    std::size_t floor = offset >= 4 ? offset - 4 : 0;
    while (start > floor && (uint8_t(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    DecodedChar decoded = decode_utf8(text, start);
    // With 'a' followed by a lone 0x80 and offset 2, the search lands on 'a', whose length 1 ends
    // at 1 and not at 2. Only the stray byte is then consumed, and 'a' is left for the next step.
    if (start + decoded.length != offset) {
        // A stray continuation byte stands for itself.
        return {replacement_char, 1};
    }
    return decoded;
}

void append_utf8(std::string& out, char32_t code_point) {
    uint8_t buffer[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, 4, UChar32(code_point), error);
    if (error) {
        // Surrogates and values above U+10FFFF cannot be encoded. The replacement character can,
        // so this recursion goes one level deep.
        append_utf8(out, replacement_char);
        return;
    }
    out.append(reinterpret_cast<const char*>(buffer), std::size_t(length));
}

// Returns the length of the well-formed sequence at a position, or 0 if there is none. The
// position must be inside the text.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    // Continuation bytes, 0xC0, 0xC1 and anything above 0xF4 can never begin a sequence.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // This also guards the reads below, which would otherwise pass the end of a truncated
    // sequence.
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    // The second byte's range is narrower after four leads: that is where overlong forms,
    // surrogates and values past U+10FFFF would start.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xE0) {
        low = 0xA0;
    } else if (lead == 0xED) {
        high = 0x9F;
    } else if (lead == 0xF0) {
        low = 0x90;
    } else if (lead == 0xF4) {
        high = 0x8F;
    }
    const unsigned char second = byte(at + 1);
    // For ED A0 80 the upper limit is 0x9F, so A0 is refused; those bytes would encode a
    // surrogate.
    if (second < low || second > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // ASCII runs are the common case and need no sequence check.
        if (uint8_t(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8_sequence_length(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string valid_utf8(std::string_view text) {
    std::string out(text);
    make_valid_utf8(out);
    return out;
}

void make_valid_utf8(std::string& text) {
    // Valid text is left untouched, with no second buffer.
    if (is_valid_utf8(text)) {
        return;
    }
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8_sequence_length(text, i);
        if (length == 0) {
            // Each bad byte gets its own U+FFFD and checking resumes at the next byte: E2 82 41
            // becomes two replacements and "A". A one-byte fault grows to three bytes, so offsets
            // taken before the repair may no longer fit.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    text = std::move(out);
}

bool is_white_space(char32_t c) {
    // Word counts test every character, so ASCII skips the property lookup.
    if (c < 0x80) {
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    }
    return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}

bool is_alphabetic(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t c) {
    // Covers decimal digits, letter numbers and other numbers, so Urdu digits, Roman numeral
    // characters and fractions all qualify.
    return (U_GET_GC_MASK(UChar32(c)) & U_GC_N_MASK) != 0;
}

bool is_punctuation(char32_t c) {
    return (U_GET_GC_MASK(UChar32(c)) & U_GC_P_MASK) != 0;
}

bool is_mark(char32_t c) {
    return (U_GET_GC_MASK(UChar32(c)) & U_GC_M_MASK) != 0;
}

std::string_view trim_white_space_start(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        DecodedChar d = decode_utf8(text, start);
        // A malformed byte decodes to U+FFFD, which is not white space, so trimming stops there
        // and keeps it.
        if (!is_white_space(d.code_point)) {
            break;
        }
        start += d.length;
    }
    return text.substr(start);
}

std::string_view trim_white_space_end(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        // Stepping back by whole characters is needed because Unicode has multi-byte spaces, such
        // as U+3000.
        DecodedChar d = decode_utf8_before(text, end);
        if (!is_white_space(d.code_point)) {
            break;
        }
        end -= d.length;
    }
    return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) {
    // The result is a view into the caller's text, empty when there is nothing but white space.
    return trim_white_space_end(trim_white_space_start(text));
}

std::string to_upper(std::string_view text) {
    if (is_ascii(text)) {
        std::string out(text);
        for (char& b : out) {
            if (b >= 'a' && b <= 'z') {
                b = char(b - 'a' + 'A');
            }
        }
        return out;
    }
    // Full mapping can change the number of characters: "ß" becomes "SS". Offsets into the source
    // do not carry over to the result.
    return map_case(text, ucasemap_utf8ToUpper);
}

std::string to_lower(std::string_view text) {
    if (is_ascii(text)) {
        return ascii_lower(text);
    }
    return map_case(text, ucasemap_utf8ToLower);
}

std::string lower_char(char32_t c) {
    std::string one;
    append_utf8(one, c);
    return to_lower(one);
}

// Lowers each character without regard to its neighbours, unlike to_lower. A capital sigma at the
// end of a Greek word becomes "σ" here, where to_lower gives the final form "ς".
std::string to_lower_per_char(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        DecodedChar d = decode_utf8(text, i);
        if (d.code_point < 0x80) {
            char b = char(d.code_point);
            out.push_back(b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b);
        } else {
            // A malformed sequence arrives here as U+FFFD and is written out as that character.
            out += lower_char(d.code_point);
        }
        i += d.length;
    }
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& b : out) {
        if (b >= 'A' && b <= 'Z') {
            b = char(b - 'A' + 'a');
        }
    }
    return out;
}

bool upper_eq(std::string_view a, std::string_view b) {
    // Comparing full upper-case forms makes "straße" equal to "STRASSE", though their lengths
    // differ.
    return to_upper(a) == to_upper(b);
}

bool lower_per_char_eq(std::string_view a, std::string_view b) {
    return to_lower_per_char(a) == to_lower_per_char(b);
}

bool is_char_boundary(std::string_view text, std::size_t offset) {
    if (offset == 0 || offset == text.size()) {
        return true;
    }
    if (offset > text.size()) {
        return false;
    }
    // Tests only that the byte is not a continuation byte, which does not prove that the text is
    // valid.
    return (uint8_t(text[offset]) & 0xC0) != 0x80;
}

std::size_t floor_char_boundary(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    // Offset 1 inside the two-byte "é" goes down to 0 here, and up to 2 in ceil_char_boundary.
    while (offset > 0 && !is_char_boundary(text, offset)) {
        --offset;
    }
    return offset;
}

std::size_t ceil_char_boundary(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    // The text's end counts as a boundary, so the loop stops there at the latest.
    while (!is_char_boundary(text, offset)) {
        ++offset;
    }
    return offset;
}

std::vector<std::size_t> grapheme_boundaries(std::string_view text) {
    std::vector<std::size_t> out;
    each_boundary(text, BreakKind::Grapheme, [&](std::size_t p, int32_t) { out.push_back(p); });
    return out;
}

std::size_t next_grapheme_boundary(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) {
        return text.size();
    }
    BoundaryScan scan(text, BreakKind::Grapheme);
    if (!scan.iterator()) {
        // Without ICU data a step covers one code point, so a letter and its combining mark are
        // passed separately.
        return offset + decode_utf8(text, offset).length;
    }
    // Finds the first boundary strictly after the offset, so an offset inside a cluster moves to
    // that cluster's end.
    int32_t p = scan.iterator()->following(int32_t(offset));
    return p == icu::BreakIterator::DONE ? text.size() : std::size_t(p);
}

std::size_t previous_grapheme_boundary(std::string_view text, std::size_t offset) {
    if (offset == 0 || text.empty()) {
        return 0;
    }
    offset = std::min(offset, text.size());
    BoundaryScan scan(text, BreakKind::Grapheme);
    if (!scan.iterator()) {
        // The fallback goes back at least one byte, then on to the start of that code point.
        std::size_t p = offset - 1;
        while (p > 0 && !is_char_boundary(text, p)) {
            --p;
        }
        return p;
    }
    // The boundary lies strictly before the offset, so a caller already on a boundary still moves
    // back.
    int32_t p = scan.iterator()->preceding(int32_t(offset));
    return p == icu::BreakIterator::DONE ? 0 : std::size_t(p);
}

std::vector<WordSegment> word_segments(std::string_view text) {
    std::vector<WordSegment> out;
    std::size_t previous = 0;
    bool first = true;
    each_boundary(text, BreakKind::Word, [&](std::size_t p, int32_t rule) {
        // The first boundary only opens the first segment. "Hi 42" has boundaries 0, 2, 3 and 5,
        // which give a Letter, an Other and a Number segment. Empty text gives no segments.
        if (first) {
            first = false;
            previous = p;
            return;
        }
        WordSegmentKind kind = WordSegmentKind::Other;
        // The rule status describes the segment that ends at p. ICU's kana and ideograph ranges
        // lie above the letter range, so they count as Letter; the fallback's status 0 gives
        // Other.
        if (rule >= UBRK_WORD_NUMBER && rule < UBRK_WORD_NUMBER_LIMIT) {
            kind = WordSegmentKind::Number;
        } else if (rule >= UBRK_WORD_LETTER) {
            kind = WordSegmentKind::Letter;
        }
        out.push_back({previous, p, kind});
        previous = p;
    });
    return out;
}

// Includes 0 and the text's end, so empty text gives just 0. Spaces and punctuation are bounded
// too, not only words.
std::vector<std::size_t> word_boundaries(std::string_view text) {
    std::vector<std::size_t> out;
    each_boundary(text, BreakKind::Word, [&](std::size_t p, int32_t) { out.push_back(p); });
    return out;
}

} // namespace darv::core

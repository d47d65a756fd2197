#pragma once

// Unicode helpers over UTF-8 text, built on ICU. Every offset is a UTF-8 byte offset into the
// text passed in, so results can index the caller's string directly. Invalid UTF-8 bytes are read
// one at a time as U+FFFD and never cause a read past the end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace darv::core {

// One decoded code point and the number of bytes it took.
struct DecodedChar {
    char32_t code_point = 0;
    std::size_t length = 0;

    bool operator==(const DecodedChar&) const = default;
};

// Decodes the code point starting at byte `offset` (which must be below text.size()).
DecodedChar decode_utf8(std::string_view text, std::size_t offset);
// Decodes the code point ending just before byte `offset` (which must be above 0).
DecodedChar decode_utf8_before(std::string_view text, std::size_t offset);
void append_utf8(std::string& out, char32_t code_point);

// The length of the well-formed UTF-8 sequence at byte `at` (below text.size()), or 0 when the
// bytes there are not one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);
// True when the whole text is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);
// Text from outside (files, keys, the clipboard) as the program keeps it: each byte that does
// not begin a well-formed UTF-8 sequence becomes U+FFFD. Well-formed text comes back unchanged.
std::string valid_utf8(std::string_view text);
// The same in place; text that is already well-formed is not copied.
void make_valid_utf8(std::string& text);

// The Unicode White_Space property.
bool is_white_space(char32_t c);
// The Unicode Alphabetic property.
bool is_alphabetic(char32_t c);
// General category N* (decimal, letter and other numbers).
bool is_numeric(char32_t c);
// General category P* (punctuation).
bool is_punctuation(char32_t c);
// General category M* (combining marks).
bool is_mark(char32_t c);

std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);

// Full Unicode case mapping of the whole text with the root locale ("ß" gives "SS").
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
// Full lower-case mapping of one code point on its own, without context (root locale).
std::string lower_char(char32_t c);
// Each code point lowered on its own and the results joined.
std::string to_lower_per_char(std::string_view text);
// A-Z mapped onto a-z; every other byte unchanged.
std::string ascii_lower(std::string_view text);

// The three ways the program compares text without regard to case. ascii_eq_ignore_case (in
// script.h) folds A-Z only; these two use full Unicode case mapping.
bool upper_eq(std::string_view a, std::string_view b);
bool lower_per_char_eq(std::string_view a, std::string_view b);

// True when `offset` lies on a code point boundary of the text (0 and size() included).
bool is_char_boundary(std::string_view text, std::size_t offset);
// The offset limited to the text's length and moved back to the start of the character it
// falls in.
std::size_t floor_char_boundary(std::string_view text, std::size_t offset);
// The offset limited to the text's length and moved on past the character it falls in.
std::size_t ceil_char_boundary(std::string_view text, std::size_t offset);

// Extended grapheme cluster boundaries, from 0 to text.size() inclusive (just 0 for empty text).
std::vector<std::size_t> grapheme_boundaries(std::string_view text);
// The first grapheme boundary after `offset`, or text.size() at the end.
std::size_t next_grapheme_boundary(std::string_view text, std::size_t offset);
// The last grapheme boundary before `offset`, or 0 at the start.
std::size_t previous_grapheme_boundary(std::string_view text, std::size_t offset);

// What a word-break segment holds, from the word break iterator's rule status.
enum class WordSegmentKind : std::uint8_t { Other, Letter, Number };

// One segment between two consecutive word boundaries.
struct WordSegment {
    std::size_t start = 0;
    std::size_t end = 0;
    WordSegmentKind kind = WordSegmentKind::Other;

    bool is_word() const { return kind != WordSegmentKind::Other; }
    bool operator==(const WordSegment&) const = default;
};

// All segments between the word boundaries of the text, in order, covering it without gaps.
std::vector<WordSegment> word_segments(std::string_view text);
// Word boundaries from 0 to text.size() inclusive.
std::vector<std::size_t> word_boundaries(std::string_view text);

} // namespace darv::core

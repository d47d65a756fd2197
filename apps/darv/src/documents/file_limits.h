#pragma once

// The largest files Darv opens, and the most text it takes into the editor from any of them.
// Each limit is far above what the format's largest real screenplays need (a feature is about
// 150 KB of text, a serial of a thousand pages about 2 MB, the same in Final Draft's XML about
// 10 MB), and far below what would make the window freeze for minutes or run out of memory:
// a file past its limit is refused by its size, before it is read.

#include <cstddef>
#include <cstdint>

namespace darv::app::documents {

inline constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;

// Fountain, plain text and files of unknown kind.
inline constexpr std::uint64_t fountain_file_limit = 16 * mebibyte;
// Final Draft's XML spends several times the text's bytes on markup.
inline constexpr std::uint64_t final_draft_file_limit = 64 * mebibyte;
// InPage files may carry pictures and fonts beside their text records.
inline constexpr std::uint64_t inpage_file_limit = 16 * mebibyte;
// A ".darv" file keeps versions and a serial's episodes beside the script.
inline constexpr std::uint64_t darv_file_limit = 1024 * mebibyte;
// The text of the script as read (every block, title field and note): the same bound for
// every kind, so that a ".darv" file made elsewhere cannot bring more than a Fountain file may.
inline constexpr std::uint64_t script_text_limit = 16 * mebibyte;

// What the first layout of a script costs follows its paragraphs and their lengths more than its
// bytes: a small file of a million one-letter paragraphs, or one word of ten megabytes that the
// line breaker must cut letter by letter, takes minutes and gigabytes to lay out. A feature has
// about 2,000 paragraphs and a season of a serial in one file under 60,000; its longest
// paragraph is a few thousand characters and its longest word (an address, a run of dashes)
// far under a thousand. Lengths are counted in characters, so Urdu text has the same room.
inline constexpr std::uint64_t block_limit = 100'000;
inline constexpr std::uint64_t paragraph_limit = 20'000;
inline constexpr std::uint64_t word_limit = 1'000;
// Before a Fountain or Final Draft text is read, its filled lines or paragraph elements are
// counted against this many times the limit on paragraphs: every paragraph takes at least one,
// and so many more make a file the reader would spend its time and memory on only to refuse.
inline constexpr std::uint64_t lines_per_block_allowance = 4;

} // namespace darv::app::documents

// Find and replace over the script's blocks, and renaming a character everywhere.

#include "darv/editor/find.h"

#include "darv/editor/editor.h"

#include <darv/core/emphasis.h>
#include <darv/core/scene_labels.h>
#include <darv/core/text.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <utility>

namespace darv::editor {
namespace {

// Empty text counts as ASCII. find_matches relies on this test to choose the byte-by-byte search,
// where a byte and a character are the same thing.
bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One element of a text mapped for comparison. Lower-casing may expand one source character
// into several elements; only the first of them may start a match.
struct Mapped {
    // The code point to compare, already lower-cased when case is ignored.
    char32_t c = 0;
    // Byte offset of the source character in the original text, not in its expansion. All elements
    // of one expansion share it, which is how a match on mapped text is turned back into a byte
    // range.
    std::size_t offset = 0;
    bool starts_char = true;
};

// Adds one source character to the mapped text. With lower off it is always one element. With
// lower on, a character at byte 4 that expands into two code points gives two elements, both with
// offset 4, the first with starts_char true and the second with it false.
void append_mapped(std::vector<Mapped>& out, char32_t c, std::size_t offset, bool lower) {
    if (!lower) {
        out.push_back({c, offset, true});
        return;
    }
    if (c < 0x80) {
        out.push_back({static_cast<char32_t>(ascii_lower(static_cast<char>(c))), offset, true});
        return;
    }
    std::string expansion = core::lower_char(c);
    bool first = true;
    for (std::size_t i = 0; i < expansion.size();) {
        core::DecodedChar d = core::decode_utf8(expansion, i);
        out.push_back({d.code_point, offset, first});
        first = false;
        i += d.length;
    }
}

// Query and block text both go through here, and must do so with the same lower flag, or equal
// text would compare as different. The reserve is one element per byte, enough unless lower-casing
// expands the text.
std::vector<Mapped> map_text(std::string_view text, bool lower) {
    std::vector<Mapped> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        core::DecodedChar d = core::decode_utf8(text, i);
        append_mapped(out, d.code_point, i, lower);
        i += d.length;
    }
    return out;
}

// Compares bytes directly, so text and query must both be ASCII. The query must not be empty: a
// match of length zero would leave k where it is and the loop would never end. find_matches
// returns early for that case.
void find_ascii(std::size_t block, std::string_view text, std::string_view query,
                const FindOptions& options, std::vector<FindMatch>& out) {
    std::size_t k = 0;
    // Written as a sum because text.size() - query.size() would wrap around when the text is
    // shorter than the query.
    while (k + query.size() <= text.size()) {
        bool equal = true;
        for (std::size_t i = 0; i < query.size() && equal; ++i) {
            char a = text[k + i];
            char b = query[i];
            equal = options.match_case ? a == b : ascii_lower(a) == ascii_lower(b);
        }
        std::size_t end = k + query.size();
        if (equal && whole_word_at(text, k, end, options.whole_words)) {
            out.push_back({block, k, end});
            // Going on from the end keeps matches from overlapping: "aa" in "aaaa" gives 0 to 2
            // and 2 to 4, and in "aaa" only 0 to 2. A candidate refused by the whole-word test
            // moves on by one byte instead, so a later start is still tried.
            k = end;
        } else {
            ++k;
        }
    }
}

// Same search as find_ascii, over code points instead of bytes. The query must come mapped with
// lower set to !options.match_case, as the text is here, and must hold at least one element, so
// that mapped[k] exists whenever the loop condition holds.
void find_mapped(std::size_t block, std::string_view text, const std::vector<Mapped>& query,
                 const FindOptions& options, std::vector<FindMatch>& out) {
    std::vector<Mapped> mapped = map_text(text, !options.match_case);
    std::size_t n = query.size();
    std::optional<FindMatch> last;
    std::size_t k = 0;
    while (k + n <= mapped.size()) {
        bool equal = mapped[k].starts_char;
        for (std::size_t i = 0; i < n && equal; ++i) {
            equal = mapped[k + i].c == query[i].c;
        }
        // A match must end where a source character ends, never inside its expansion.
        bool ends_char = k + n == mapped.size() || mapped[k + n].starts_char;
        if (equal && ends_char) {
            std::size_t start = mapped[k].offset;
            // The match ends where the next source character begins, or at the end of the text
            // when no element follows. In a text of a two-byte character followed by "b", matching
            // the first character gives 0 to 2.
            std::size_t end = k + n == mapped.size() ? text.size() : mapped[k + n].offset;
            FindMatch match{block, start, end};
            if (start < end && whole_word_at(text, start, end, options.whole_words) &&
                match != last) {
                out.push_back(match);
                last = match;
                k += n;
                continue;
            }
        }
        ++k;
    }
}

// False for letters of scripts without case, such as Arabic, which adapt_case must leave alone.
bool has_case(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE) ||
           u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

// The blocks [first, last] of the document with the matches applied last first. Matches that
// no longer fit their text, or that overlap one applied already, are passed over.
template <typename ReplacementFor>
std::vector<core::Block> apply_matches(const std::vector<core::Block>& doc,
                                       const std::vector<FindMatch>& matches, std::size_t first,
                                       std::size_t last, ReplacementFor replacement_for) {
    // Only the affected range is copied and doc stays untouched, so the caller can hand the result
    // to replace_blocks as one edit. The range includes last, hence the added 1.
    std::vector<core::Block> copies(doc.begin() + static_cast<std::ptrdiff_t>(first),
                                    doc.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    // For each copied block, the start of the match applied most recently. npos means none yet, so
    // the first match is held back only by the length of the text.
    std::vector<std::size_t> applied_from(copies.size(), std::string::npos);
    // Working backwards keeps the offsets of earlier matches right. Replacing "ab" with "xyz" in
    // "ab ab" changes 3 to 5 first, giving "ab xyz", and 0 to 2 still points at the first "ab".
    // Within a block the matches must therefore be in ascending order; one that ends beyond the
    // current limit is skipped.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        const FindMatch& m = *it;
        if (m.block < first || m.block > last) {
            continue;
        }
        core::Block& block = copies[m.block - first];
        std::size_t& limit = applied_from[m.block - first];
        if (m.end < m.start || m.end > block.text.size() || m.end > limit ||
            !core::is_char_boundary(block.text, m.start) ||
            !core::is_char_boundary(block.text, m.end)) {
            continue;
        }
        // The replacement is made before the text changes, because the callback gets a view into
        // block.text that the replace below would spoil.
        std::string replacement =
            replacement_for(std::string_view(block.text).substr(m.start, m.end - m.start));
        // The marks follow the text as a deletion and then an insertion at the same place. Both
        // calls use byte lengths, and the second needs the marks the first returned.
        block.marks = core::marks_after_delete(block.marks, m.start, m.end);
        block.text.replace(m.start, m.end - m.start, replacement);
        block.marks = core::marks_after_insert(block.marks, m.start, replacement.size());
        limit = m.start;
    }
    return copies;
}

} // namespace

// A Transition block passes only the All filter, and Names takes Character blocks alone, not names
// spoken of in other text.
bool filter_accepts(KindFilter filter, core::BlockKind kind) {
    using core::BlockKind;
    switch (filter) {
    case KindFilter::All:
        return true;
    case KindFilter::Dialogue:
        return kind == BlockKind::Parenthetical || kind == BlockKind::Dialogue ||
               kind == BlockKind::Lyric;
    case KindFilter::Action:
        return kind == BlockKind::Action || kind == BlockKind::Shot || kind == BlockKind::Centered;
    case KindFilter::Headings:
        return kind == BlockKind::SceneHeading;
    case KindFilter::Names:
        return kind == BlockKind::Character;
    }
    return false;
}

// The listed ranges add Arabic-script marks to letters and digits. Without them a word written
// with vowel signs would seem to end at the sign, and a whole-word search could match only part of
// it.
bool is_word_char(char32_t c) {
    return core::is_alphabetic(c) || core::is_numeric(c) || (c >= 0x0610 && c <= 0x061A) ||
           (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

// Looks only at the characters just outside the range; the ends of the text count as word
// boundaries. For "cat" in "cats" the range 0 to 3 is followed by "s" and is refused, while in
// "cat, dog" the comma lets it pass.
bool whole_word_at(std::string_view text, std::size_t start, std::size_t end, bool whole_words) {
    if (!whole_words) {
        return true;
    }
    if (start > 0 && start <= text.size() &&
        is_word_char(core::decode_utf8_before(text, start).code_point)) {
        return false;
    }
    if (end < text.size() && is_word_char(core::decode_utf8(text, end).code_point)) {
        return false;
    }
    return true;
}

// Matches come out by ascending block and, within a block, by ascending offset without overlap.
// apply_matches needs that order, and rename_character takes the first and last match as the ends
// of its block range.
std::vector<FindMatch> find_matches(const core::Script& script, std::string_view query,
                                    const FindOptions& options) {
    std::vector<FindMatch> out;
    if (query.empty()) {
        return out;
    }
    bool ascii_query = is_ascii(query);
    std::vector<Mapped> mapped_query = map_text(query, !options.match_case);
    for (std::size_t b = 0; b < script.blocks.size(); ++b) {
        const core::Block& block = script.blocks[b];
        if (!filter_accepts(options.filter, block.kind)) {
            continue;
        }
        // Both sides must be ASCII for the quick path. Otherwise even an ASCII query needs the
        // mapped search when case is ignored, since Unicode lower-casing can turn a non-ASCII
        // character into an ASCII one, as the Kelvin sign becomes "k".
        if (ascii_query && is_ascii(block.text)) {
            find_ascii(b, block.text, query, options, out);
        } else {
            find_mapped(b, block.text, mapped_query, options, out);
        }
    }
    return out;
}

// Gives the replacement the case pattern of the text it replaces. With "Maria" as replacement,
// "ANNA" gives "MARIA", "Anna" gives "Maria" and "anna" gives "maria". Only letters are looked at,
// so digits and punctuation in the match do not affect the choice.
std::string adapt_case(std::string_view matched, std::string_view replacement) {
    std::vector<char32_t> letters;
    for (std::size_t i = 0; i < matched.size();) {
        core::DecodedChar d = core::decode_utf8(matched, i);
        if (core::is_alphabetic(d.code_point)) {
            letters.push_back(d.code_point);
        }
        i += d.length;
    }
    // Also true when the match has no letters at all, so past this point letters.front() exists.
    if (std::none_of(letters.begin(), letters.end(), has_case)) {
        return std::string(replacement);
    }
    auto is_lower = [](char32_t c) {
        return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE) != 0;
    };
    // At least two letters are needed to read the match as all capitals. A lone "A" could as well
    // be an initial capital, so it falls through and capitalises only the first character.
    if (letters.size() >= 2 && std::none_of(letters.begin(), letters.end(), is_lower)) {
        return core::to_upper(replacement);
    }
    std::string lowered = core::to_lower(replacement);
    if (u_hasBinaryProperty(static_cast<UChar32>(letters.front()), UCHAR_UPPERCASE) &&
        !lowered.empty()) {
        // The first character may take several bytes, so its decoded length decides where to cut;
        // cutting after one byte could split it.
        std::size_t first = core::decode_utf8(lowered, 0).length;
        return core::to_upper(std::string_view(lowered).substr(0, first)) + lowered.substr(first);
    }
    return lowered;
}

// Offsets from an older search may no longer fit, so the block is limited here and the bytes by
// clamp. The script must hold at least one block, or the subtraction would wrap. Closing the
// history makes the next keystroke start its own undo entry instead of joining earlier typing.
void Editor::select_range(const FindMatch& match) {
    std::size_t block = std::min(match.block, m_script.blocks.size() - 1);
    m_selection = {clamp({block, match.start}), clamp({block, match.end})};
    m_pending_emphasis.reset();
    m_history.open = false;
}

void Editor::replace_all(const std::vector<FindMatch>& matches, std::string_view raw_replacement) {
    const std::string replacement = core::valid_utf8(raw_replacement);
    std::vector<FindMatch> valid;
    // Matches naming a block that no longer exists are dropped here, before their indices set the
    // range to copy. Offsets that no longer fit are left to apply_matches.
    for (const FindMatch& m : matches) {
        if (m.block < m_script.blocks.size()) {
            valid.push_back(m);
        }
    }
    if (valid.empty()) {
        return;
    }
    // The caller's list may have its blocks in any order, so the range is searched for rather than
    // read from the ends. Blocks between the two that have no match are copied and put back
    // unchanged.
    auto [low, high] =
        std::minmax_element(valid.begin(), valid.end(), [](const FindMatch& a, const FindMatch& b) {
            return a.block < b.block;
        });
    std::size_t first = low->block;
    std::size_t last = high->block;
    std::vector<core::Block> copies =
        apply_matches(m_script.blocks, valid, first, last,
                      [&](std::string_view) { return std::string(replacement); });
    TextPos caret = m_selection.caret;
    replace_blocks(first, last + 1, std::move(copies), caret.block, caret.byte, EditKind::Other);
}

// Returns the number of occurrences replaced, not of blocks. It is 0, with script and profiles
// untouched, when a name is blank, both are identical after trimming, or nothing matches. The
// comparison of the two names is exact, so a change from "anna" to "Anna" goes through.
std::size_t Editor::rename_character(std::string_view old_name, std::string_view new_name) {
    // Copies: the names may be views into the blocks this rewrites.
    std::string from(core::trim_white_space(old_name));
    std::string to(core::trim_white_space(core::valid_utf8(new_name)));
    if (from.empty() || to.empty() || from == to) {
        return 0;
    }
    const std::vector<core::Block>& doc = m_script.blocks;
    std::vector<FindMatch> counted;
    for (const FindMatch& m : find_matches(m_script, from, {true, false, KindFilter::All})) {
        const core::Block& block = doc[m.block];
        // In a Character block only a match at the start of the name counts, and the block's whole
        // key must equal the old name. Renaming "Anna" thus leaves a block with the key "ANNA
        // MARIA" alone. Other kinds of block take every match.
        if (block.kind == core::BlockKind::Character) {
            // The number of bytes of leading white space: for "  ANNA" that is 6 - 4 = 2, where
            // the match has to start.
            std::size_t name_start =
                block.text.size() - core::trim_white_space_start(block.text).size();
            if (m.start != name_start ||
                !core::ascii_eq_ignore_case(core::character_key(block.text), from)) {
                continue;
            }
        }
        counted.push_back(m);
    }
    if (counted.empty()) {
        return 0;
    }
    std::size_t first = counted.front().block;
    std::size_t last = counted.back().block;
    // Each occurrence gets its own case, so a name in capitals stays in capitals while the same
    // name in running text does not.
    std::vector<core::Block> copies =
        apply_matches(doc, counted, first, last,
                      [&](std::string_view matched) { return adapt_case(matched, to); });
    TextPos caret = m_selection.caret;
    replace_blocks(first, last + 1, std::move(copies), caret.block, caret.byte, EditKind::Other);

    // The profile follows the name, outside the undo step.
    if (!m_script.profile_for(to)) {
        for (core::Profile& profile : m_script.profiles) {
            if (core::upper_eq(profile.name, from)) {
                profile.name = std::string(to);
                break;
            }
        }
    }
    return counted.size();
}

} // namespace darv::editor

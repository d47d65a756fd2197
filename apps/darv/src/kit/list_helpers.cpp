/*
 * Prepares list data without keeping any state between calls: row heights from script blocks,
 * filtered text parts, and scores for ranking entries against a typed query. command_entry_score
 * runs fuzzy_match_score on the label, lower-cased through ICU, and again on the keywords, then
 * merges the two results into one.
 */
#include "kit/list_helpers.h"

#include "kit/text.h"

#include <darv/core/heading.h>
#include <darv/core/lang.h>

#include <unicode/ucasemap.h>

#include <algorithm>
#include <memory>

namespace darv::app {
namespace {

std::string lower_case(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status),
                                                            ucasemap_close);
    if (U_FAILURE(status))
        return std::string(text);
    // Lower-casing can change the UTF-8 length, so the buffer starts with 16 spare bytes. If that
    // is too small, ICU reports the length needed and the second attempt uses exactly that.
    std::string out(text.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // ICU calls do nothing when handed a failing status, so the overflow from the first
        // attempt must be cleared before the retry.
        status = U_ZERO_ERROR;
        int32_t n = ucasemap_utf8ToLower(map.get(), out.data(), int32_t(out.size()), text.data(),
                                         int32_t(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(std::size_t(n), '\0');
            continue;
        }
        if (U_FAILURE(status))
            return std::string(text);
        out.resize(std::size_t(n));
        return out;
    }
    return std::string(text);
}

} // namespace

std::vector<float> side_panel_collect_row_heights(const std::vector<core::Block>& blocks) {
    std::vector<float> heights;
    for (const core::Block& block : blocks) {
        // Other blocks add no height, so an index into the result counts scene headings, not
        // blocks.
        if (block.kind != core::BlockKind::SceneHeading)
            continue;
        std::string_view judged = block.text;
        auto parts = core::parse_scene_heading(block.text);
        if (parts && !parts->place.empty())
            judged = parts->place;
        heights.push_back(core::text_direction(judged) == core::Direction::Rtl ? 64.0f : 48.0f);
    }
    return heights;
}

std::vector<std::string> side_panel_collect_rows(std::optional<std::string_view> first,
                                                 std::optional<std::string_view> second,
                                                 std::optional<std::string_view> third) {
    std::vector<std::string> out;
    for (const auto& text : {first, second, third})
        if (text && !text->empty())
            out.emplace_back(*text);
    return out;
}

std::vector<std::string> side_panel_collect_entries(std::span<const std::optional<std::string>> texts) {
    std::vector<std::string> out;
    for (const auto& text : texts)
        if (text && !text->empty())
            out.push_back(*text);
    return out;
}

// Greedy, without backtracking: p is the first candidate position still free. For "new scene" and
// "ns", n at 0 gives 20; s at 4 gives 10, plus 10 after the space, less 3 skipped, so 37 in total.
// An empty or all-blank query matches with score 0.
MatchResult fuzzy_match_score(std::string_view candidate, std::string_view query) {
    const std::u32string chars = code_points(candidate);
    std::size_t p = 0;
    std::int64_t score = 0;
    std::optional<std::size_t> previous;
    for (char32_t q : code_points(query)) {
        if (is_white_space(q))
            continue;
        auto found = std::find(chars.begin() + std::ptrdiff_t(std::min(p, chars.size())),
                               chars.end(), q);
        if (found == chars.end())
            return {false, 0};
        std::size_t m = std::size_t(found - chars.begin());
        // The search starts at p, so m is never below it and the unsigned subtraction cannot wrap.
        std::size_t skipped = m - p;
        if (m == 0) {
            score += 20;
        } else {
            // Before the first match previous is empty and compares unequal to any position, so a
            // first hit inside the text earns 10, not 25. The branch above handles m == 0, which
            // keeps m - 1 in range.
            score += previous == m - 1 ? 25 : 10;
            if (!is_alphanumeric(chars[m - 1]))
                score += 10;
        }
        score -= std::int64_t(std::min<std::size_t>(skipped, 10));
        previous = m;
        p = m + 1;
    }
    // Every step adds at least 10 before taking away at most 10, so the score never drops
    // below 0; it is kept within 32 bits for very long queries.
    return {true, std::uint32_t(std::clamp<std::int64_t>(score, 0, UINT32_MAX))};
}

std::optional<EntryScore> command_entry_score(std::string_view label, std::string_view keywords,
                                              std::size_t position, std::string_view query) {
    // Only the label is lower-cased here; keywords are compared as given, so a capital in them
    // cannot match a lower-case query.
    MatchResult by_label = fuzzy_match_score(lower_case(label), query);
    MatchResult by_keywords = fuzzy_match_score(keywords, query);
    if (by_keywords.matched) {
        // Signed arithmetic matters, since a keyword score below 5 turns negative. With a blank
        // query both score 0, and the label's 0 beats the keywords' -5.
        std::int64_t keyword_score = std::int64_t(by_keywords.score) - 5;
        if (by_label.matched && std::int64_t(by_label.score) > keyword_score)
            return EntryScore{position, std::int64_t(by_label.score)};
        return EntryScore{position, keyword_score};
    }
    if (by_label.matched)
        return EntryScore{position, std::int64_t(by_label.score)};
    return std::nullopt;
}

} // namespace darv::app

/*
 * Compares two versions of a block list, and two versions of a text word by word. Both block
 * functions skip the common prefix and suffix, give the remaining blocks content ids, and match
 * equal ids with a longest common subsequence, or with a cheaper greedy pass when the table would
 * pass block_table_limit. changed_block_flags reports which new blocks are unmatched and how many
 * old ones are gone, while diff_blocks turns the matches into an ordered list of changes.
 * diff_words uses the same subsequence routine on word tokens and falls back to one removed and
 * one added run for large inputs.
 */
#include "darv/core/diff.h"

#include "darv/core/text.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

namespace darv::core {

namespace {

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

// The differing middle of two block lists once the common prefix and suffix are skipped.
struct Middle {
    // Index i of the middle is index prefix + i of the full list; the ids and pairs below use
    // middle indices, and prefix is added back on output.
    std::size_t prefix = 0;
    std::size_t suffix = 0;
    std::size_t old_size = 0;
    std::size_t new_size = 0;
};

Middle find_middle(const std::vector<Block>& old_blocks, const std::vector<Block>& new_blocks) {
    std::size_t limit = std::min(old_blocks.size(), new_blocks.size());
    Middle m;
    while (m.prefix < limit && old_blocks[m.prefix].same_content(new_blocks[m.prefix])) {
        ++m.prefix;
    }
    // Counting the prefix in the bound keeps a block from being used twice. With old A A and new
    // A, the prefix takes the one new block, the suffix stays 0, and the middle is one old block
    // against none.
    while (m.prefix + m.suffix < limit && old_blocks[old_blocks.size() - 1 - m.suffix].same_content(
                                              new_blocks[new_blocks.size() - 1 - m.suffix])) {
        ++m.suffix;
    }
    m.old_size = old_blocks.size() - m.prefix - m.suffix;
    m.new_size = new_blocks.size() - m.prefix - m.suffix;
    return m;
}

// Whether x * y is above the limit. The division test comes first because the product itself could
// wrap around and look small; the zero test keeps that division defined.
bool exceeds(std::size_t x, std::size_t y, std::uint64_t limit) {
    if (x == 0 || y == 0) {
        return false;
    }
    if (std::uint64_t(x) > std::numeric_limits<std::uint64_t>::max() / std::uint64_t(y)) {
        return true;
    }
    return std::uint64_t(x) * std::uint64_t(y) > limit;
}

// The matched pairs of a longest common subsequence, walked from the start: a match advances
// both; otherwise the new side advances when that keeps a longer subsequence, and the old side
// advances in every other case, ties included.
template <typename Equal>
Pairs lcs_pairs(std::size_t x, std::size_t y, Equal equal) {
    std::size_t width = y + 1;
    // Cell (i, j) holds the longest match length of old[i..] against new[j..]. The extra row and
    // column stay 0 and serve as the base case. Memory grows with x * y, so callers check exceeds
    // first.
    std::vector<std::uint32_t> table((x + 1) * width, 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return table[i * width + j]; };
    // Filled from the end because each cell reads the row below and the column to the right.
    for (std::size_t i = x; i-- > 0;) {
        for (std::size_t j = y; j-- > 0;) {
            at(i, j) = equal(i, j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    Pairs pairs;
    std::size_t i = 0;
    std::size_t j = 0;
    // With old A B and new B A, both moves from (0, 0) keep length 1, so the tie advances the old
    // side past A; B then matches as pair (1, 0), and the new A stays unmatched. Pairs come out
    // strictly ascending on both sides, which the gap walks in diff_blocks and diff_words depend
    // on.
    while (i < x && j < y) {
        if (equal(i, j)) {
            pairs.emplace_back(i, j);
            ++i;
            ++j;
        } else if (at(i + 1, j) < at(i, j + 1)) {
            ++j;
        } else {
            ++i;
        }
    }
    return pairs;
}

// Blocks equal under same_content must hash alike, or they land in different buckets and get
// different ids. A field that same_content ignores must therefore stay out of this hash.
std::size_t content_hash(const Block& b) {
    std::size_t h = std::hash<std::string_view>{}(b.text);
    auto mix = [&h](std::uint64_t v) {
        h ^= std::size_t(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    };
    mix(std::uint64_t(b.kind));
    mix(std::uint64_t(b.dual) | std::uint64_t(b.page_break_before) << 1);
    for (const Mark& m : b.marks) {
        mix(m.range.start);
        mix(m.range.end);
        mix(std::uint64_t(m.emphasis.bold) | std::uint64_t(m.emphasis.italic) << 1 |
            std::uint64_t(m.emphasis.underline) << 2);
    }
    return h;
}

// Gives every block of the two middles a content id: equal ids exactly when same_content holds.
// Hashing only finds candidates; same_content decides, so collisions cannot change a result.
struct ContentIds {
    std::vector<std::size_t> old_ids;
    std::vector<std::size_t> new_ids;
    // For each id, the old middle indices carrying it, ascending.
    std::vector<std::vector<std::size_t>> old_by_id;
};

// Ids are numbered by first appearance, old middle first. Old A B A with new B C gives old_ids 0 1
// 0, new_ids 1 2 and old_by_id {0, 2}, {1}, {}.
ContentIds content_ids(const std::vector<Block>& old_blocks, const std::vector<Block>& new_blocks,
                       const Middle& m) {
    ContentIds ids;
    std::vector<const Block*> representative;
    std::unordered_map<std::size_t, std::vector<std::size_t>> by_hash;
    auto id_of = [&](const Block& b) {
        std::vector<std::size_t>& candidates = by_hash[content_hash(b)];
        for (std::size_t id : candidates) {
            if (representative[id]->same_content(b)) {
                return id;
            }
        }
        std::size_t id = representative.size();
        representative.push_back(&b);
        candidates.push_back(id);
        // Grown for new-side ids too, so old_by_id can be indexed by any id; content found just in
        // the new middle has an empty list.
        ids.old_by_id.emplace_back();
        return id;
    };
    ids.old_ids.reserve(m.old_size);
    for (std::size_t i = 0; i < m.old_size; ++i) {
        std::size_t id = id_of(old_blocks[m.prefix + i]);
        ids.old_ids.push_back(id);
        ids.old_by_id[id].push_back(i);
    }
    ids.new_ids.reserve(m.new_size);
    for (std::size_t j = 0; j < m.new_size; ++j) {
        ids.new_ids.push_back(id_of(new_blocks[m.prefix + j]));
    }
    return ids;
}

// Joins text onto the last run when the kind is the same, so neighbouring runs differ in kind, and
// drops empty text.
void append_run(std::vector<WordRun>& runs, WordRun::Kind kind, std::string_view text) {
    if (text.empty()) {
        return;
    }
    if (!runs.empty() && runs.back().kind == kind) {
        runs.back().text.append(text);
    } else {
        runs.push_back({kind, std::string(text)});
    }
}

// Words with the white space that follows them; leading white space is a token of its own.
std::vector<std::string_view> word_tokens(std::string_view text) {
    // The tokens cover the text without gaps, so joined together they give it back: "  a b "
    // becomes "  ", "a " and "b ". They are views into the text and must not outlive it.
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    std::size_t i = 0;
    bool in_space = true; // leading white space belongs to no word
    while (i < text.size()) {
        DecodedChar d = decode_utf8(text, i);
        bool space = is_white_space(d.code_point);
        // A token ends where a word starts after white space. The i > start test avoids an empty
        // token when the text begins with a word.
        if (!space && in_space && i > start) {
            tokens.push_back(text.substr(start, i - start));
            start = i;
        }
        in_space = space;
        i += d.length;
    }
    if (start < text.size()) {
        tokens.push_back(text.substr(start));
    }
    return tokens;
}

} // namespace

// Flags are indexed like new_blocks. The two matching methods can differ: for old A B and new B A,
// the subsequence flags A and counts one removal, while the greedy branch ignores order and
// reports no change.
ChangedBlocks changed_block_flags(const std::vector<Block>& old_blocks,
                                  const std::vector<Block>& new_blocks) {
    Middle m = find_middle(old_blocks, new_blocks);
    ContentIds ids = content_ids(old_blocks, new_blocks, m);

    std::vector<bool> matched_new(m.new_size, false);
    std::size_t matched = 0;
    if (exceeds(m.old_size, m.new_size, block_table_limit)) {
        // Greedy: each new block takes the first unused old block of the same content. Within
        // one content id old blocks are used in ascending order, so a cursor per id suffices.
        std::vector<std::size_t> next(ids.old_by_id.size(), 0);
        for (std::size_t j = 0; j < m.new_size; ++j) {
            std::size_t id = ids.new_ids[j];
            if (next[id] < ids.old_by_id[id].size()) {
                ++next[id];
                matched_new[j] = true;
                ++matched;
            }
        }
    } else {
        Pairs pairs = lcs_pairs(m.old_size, m.new_size, [&](std::size_t i, std::size_t j) {
            return ids.old_ids[i] == ids.new_ids[j];
        });
        for (const auto& [i, j] : pairs) {
            matched_new[j] = true;
        }
        matched = pairs.size();
    }

    ChangedBlocks out;
    // Prefix and suffix blocks keep false; the loop writes the middle flags alone.
    out.flags.assign(new_blocks.size(), false);
    for (std::size_t j = 0; j < m.new_size; ++j) {
        out.flags[m.prefix + j] = !matched_new[j];
    }
    // Cannot go below zero, since each match uses up a different old block in either branch.
    out.removed = m.old_size - matched;
    return out;
}

// Output follows both lists in order: prefix, middle, suffix. Each old and each new index appears
// in exactly one entry, with same and changed entries carrying one of each.
std::vector<BlockChange> diff_blocks(const std::vector<Block>& old_blocks,
                                     const std::vector<Block>& new_blocks) {
    Middle m = find_middle(old_blocks, new_blocks);
    ContentIds ids = content_ids(old_blocks, new_blocks, m);

    // 1. Match the middle.
    Pairs pairs;
    if (exceeds(m.old_size, m.new_size, block_table_limit)) {
        // In order: each new block takes the first old block of the same content at or after
        // the cursor, found by binary search among the old blocks of its content id.
        std::size_t cursor = 0;
        // Unlike the greedy pass in changed_block_flags, this one must keep pairs ascending, so a
        // far match closes off everything before it. With old A B C and new C A B, C takes old
        // index 2, the cursor becomes 3, and A and B find nothing.
        for (std::size_t j = 0; j < m.new_size; ++j) {
            const std::vector<std::size_t>& candidates = ids.old_by_id[ids.new_ids[j]];
            auto found = std::lower_bound(candidates.begin(), candidates.end(), cursor);
            if (found != candidates.end()) {
                pairs.emplace_back(*found, j);
                cursor = *found + 1;
            }
        }
    } else {
        pairs = lcs_pairs(m.old_size, m.new_size, [&](std::size_t i, std::size_t j) {
            return ids.old_ids[i] == ids.new_ids[j];
        });
    }

    // Old middle blocks by kind, ascending, to pair unmatched new blocks with rewritten ones.
    std::array<std::vector<std::size_t>, all_block_kinds.size()> old_by_kind;
    // The kind's numeric value is the array index, so all_block_kinds must have more entries than
    // the largest kind value.
    for (std::size_t i = 0; i < m.old_size; ++i) {
        old_by_kind[std::size_t(old_blocks[m.prefix + i].kind)].push_back(i);
    }

    std::vector<BlockChange> out;
    out.reserve(std::max(old_blocks.size(), new_blocks.size()));
    for (std::size_t i = 0; i < m.prefix; ++i) {
        out.push_back(BlockChange::same(i, i));
    }

    // 2. Walk the middle between matched pairs, closed by an imaginary pair at its end.
    std::size_t old_cursor = 0;
    std::size_t new_cursor = 0;
    // The closing pair makes the loop handle the blocks after the last match like any other gap.
    // It stands for no real block, so the p + 1 test below emits no same entry for it.
    pairs.emplace_back(m.old_size, m.new_size);
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        auto [pair_old, pair_new] = pairs[p];
        for (std::size_t j = new_cursor; j < pair_new; ++j) {
            const auto& same_kind = old_by_kind[std::size_t(new_blocks[m.prefix + j].kind)];
            auto found = std::lower_bound(same_kind.begin(), same_kind.end(), old_cursor);
            // A rewritten block must lie in the current gap, before pair_old, or it would take a
            // block that is matched or belongs to a later gap. Old blocks skipped on the way are
            // reported as removed first: old kinds P Q against new kind Q gives removed(0), then
            // changed(1, 0).
            if (found != same_kind.end() && *found < pair_old) {
                for (std::size_t i = old_cursor; i < *found; ++i) {
                    out.push_back(BlockChange::removed(m.prefix + i));
                }
                out.push_back(BlockChange::changed(m.prefix + *found, m.prefix + j));
                old_cursor = *found + 1;
            } else {
                out.push_back(BlockChange::added(m.prefix + j));
            }
        }
        // Old blocks that no new block in this gap claimed.
        for (std::size_t i = old_cursor; i < pair_old; ++i) {
            out.push_back(BlockChange::removed(m.prefix + i));
        }
        if (p + 1 < pairs.size()) {
            out.push_back(BlockChange::same(m.prefix + pair_old, m.prefix + pair_new));
            old_cursor = pair_old + 1;
            new_cursor = pair_new + 1;
        }
    }

    // The suffix is counted from each list's own end, because the two indices differ when the
    // lists have different lengths.
    for (std::size_t k = 0; k < m.suffix; ++k) {
        out.push_back(
            BlockChange::same(old_blocks.size() - m.suffix + k, new_blocks.size() - m.suffix + k));
    }
    return out;
}

// Joining old_runs gives back the old text and joining new_runs the new text, on the fallback path
// as well.
WordDiff diff_words(std::string_view old_text, std::string_view new_text) {
    WordDiff out;
    std::vector<std::string_view> old_tokens = word_tokens(old_text);
    std::vector<std::string_view> new_tokens = word_tokens(new_text);
    if (exceeds(old_tokens.size(), new_tokens.size(), word_table_limit)) {
        append_run(out.old_runs, WordRun::Kind::Removed, old_text);
        append_run(out.new_runs, WordRun::Kind::Added, new_text);
        return out;
    }

    std::vector<std::string_view> old_keys;
    std::vector<std::string_view> new_keys;
    // Words are compared without their trailing white space, but the runs keep it. Old "a b"
    // against new "a  c" has "a" as the same word, shown with one space on the old side and two on
    // the new.
    for (std::string_view t : old_tokens) {
        old_keys.push_back(trim_white_space_end(t));
    }
    for (std::string_view t : new_tokens) {
        new_keys.push_back(trim_white_space_end(t));
    }
    Pairs pairs =
        lcs_pairs(old_tokens.size(), new_tokens.size(),
                  [&](std::size_t i, std::size_t j) { return old_keys[i] == new_keys[j]; });
    // Closing pair, as in diff_blocks: it flushes the words after the last match.
    pairs.emplace_back(old_tokens.size(), new_tokens.size());

    std::size_t old_cursor = 0;
    std::size_t new_cursor = 0;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        auto [pair_old, pair_new] = pairs[p];
        for (std::size_t i = old_cursor; i < pair_old; ++i) {
            append_run(out.old_runs, WordRun::Kind::Removed, old_tokens[i]);
        }
        for (std::size_t j = new_cursor; j < pair_new; ++j) {
            append_run(out.new_runs, WordRun::Kind::Added, new_tokens[j]);
        }
        if (p + 1 < pairs.size()) {
            append_run(out.old_runs, WordRun::Kind::Same, old_tokens[pair_old]);
            append_run(out.new_runs, WordRun::Kind::Same, new_tokens[pair_new]);
            old_cursor = pair_old + 1;
            new_cursor = pair_new + 1;
        }
    }
    return out;
}

} // namespace darv::core

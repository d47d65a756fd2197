/*
 * Remembers the block kinds of a script, with the texts and counts of chosen kinds, to tell
 * whether something derived from them is still current. Both forms of take bring the memory up to
 * date and return true when nothing relevant changed. One walks the whole script through same; the
 * other looks only at a replaced range and falls back to the first when the range does not fit
 * what is kept. Texts, their readings and counts are packed lists in block order, holding entries
 * only for the kinds that keep them, so an index into them is found by counting kinds.
 */
#include "darv/editor/block_signature.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace darv::editor {

bool BlockSignature::keeps_text(core::BlockKind kind) const {
    return std::find(m_text_kinds.begin(), m_text_kinds.end(), kind) != m_text_kinds.end();
}

bool BlockSignature::keeps_count(core::BlockKind kind) const {
    return std::find(m_count_kinds.begin(), m_count_kinds.end(), kind) != m_count_kinds.end();
}

// Without a reading function the whole text is its own reading. An empty optional is a result like
// any other: two of them compare equal.
std::optional<std::string> BlockSignature::read(std::string_view text) const {
    return m_reading ? m_reading(text) : std::optional<std::string>(std::string(text));
}

// Walks the script with separate cursors into the packed lists, which stay aligned because each
// kind is checked before its entry is used. A counted block with no entry in counts makes the
// result false.
bool BlockSignature::same(const core::Script& script, std::span<const std::uint64_t> counts) {
    const std::vector<core::Block>& blocks = script.blocks;
    // m_taken tells a signature taken from an empty script apart from one never taken.
    if (!m_taken || blocks.size() != m_kinds.size())
        return false;
    std::size_t text = 0, count = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const core::BlockKind kind = blocks[i].kind;
        if (kind != m_kinds[i])
            return false;
        if (keeps_text(kind)) {
            if (text >= m_texts.size())
                return false;
            // The texts are compared first so that only a changed one has to be read again.
            if (m_texts[text] != blocks[i].text) {
                // A text that changed where the list does not read it still counts as the same.
                std::optional<std::string> reading = read(blocks[i].text);
                if (reading != m_readings[text])
                    return false;
                // Keeps the new text, so the next call finds it equal without another reading.
                m_texts[text] = blocks[i].text;
            }
            ++text;
        }
        if (keeps_count(kind) &&
            (count >= m_counts.size() || i >= counts.size() || m_counts[count++] != counts[i]))
            return false;
    }
    return true;
}

bool BlockSignature::take(const core::Script& script, std::span<const std::uint64_t> counts) {
    if (same(script, counts))
        return true;
    m_taken = true;
    m_kinds.clear();
    m_texts.clear();
    m_readings.clear();
    m_counts.clear();
    for (std::size_t i = 0; i < script.blocks.size(); ++i) {
        const core::Block& block = script.blocks[i];
        m_kinds.push_back(block.kind);
        if (keeps_text(block.kind)) {
            m_texts.push_back(block.text);
            m_readings.push_back(read(block.text));
        }
        if (keeps_count(block.kind))
            m_counts.push_back(i < counts.size() ? counts[i] : 0);
    }
    return false;
}

// Compares only the blocks in the replaced range; kinds, texts and counts outside it are assumed
// to be as they were at the last take.
bool BlockSignature::take(const core::Script& script, std::span<const std::uint64_t> counts,
                          const core::ReplacedBlocks& replaced) {
    const std::vector<core::Block>& blocks = script.blocks;
    const std::size_t first = replaced.first;
    // The range must lie inside the kept kinds before removed is subtracted from their number, or
    // the unsigned difference would wrap.
    if (!m_taken || first + replaced.removed > m_kinds.size() ||
        m_kinds.size() - replaced.removed + replaced.inserted != blocks.size() ||
        first + replaced.inserted > blocks.size() ||
        (!m_count_kinds.empty() && counts.size() != blocks.size()))
        return take(script, counts);
    // Where the range starts among the kept texts and counts, read from a table of the kinds.
    std::array<std::uint8_t, 256> kept_text{}, kept_count{};
    for (core::BlockKind kind : m_text_kinds)
        kept_text[std::uint8_t(kind)] = 1;
    for (core::BlockKind kind : m_count_kinds)
        kept_count[std::uint8_t(kind)] = 1;
    // Counts the kept entries before the range. If only headings keep text and the kinds run
    // heading, action, heading, a range starting at 2 gives text_at 1, the second kept text.
    std::size_t text_at = 0, count_at = 0;
    for (std::size_t i = 0; i < first; ++i) {
        text_at += kept_text[std::uint8_t(m_kinds[i])];
        count_at += kept_count[std::uint8_t(m_kinds[i])];
    }
    std::size_t old_texts = 0, old_counts = 0;
    for (std::size_t i = first; i < first + replaced.removed; ++i) {
        old_texts += kept_text[std::uint8_t(m_kinds[i])];
        old_counts += kept_count[std::uint8_t(m_kinds[i])];
    }
    // The range as it is now.
    std::vector<core::BlockKind> kinds;
    std::vector<std::string> texts;
    std::vector<std::optional<std::string>> readings;
    std::vector<std::uint64_t> new_counts;
    for (std::size_t i = first; i < first + replaced.inserted; ++i) {
        const core::Block& block = blocks[i];
        kinds.push_back(block.kind);
        if (keeps_text(block.kind)) {
            texts.push_back(block.text);
            readings.push_back(read(block.text));
        }
        if (keeps_count(block.kind))
            new_counts.push_back(i < counts.size() ? counts[i] : 0);
    }
    const auto kind_at = m_kinds.begin() + std::ptrdiff_t(first);
    const auto text_from = std::ptrdiff_t(text_at), count_from = std::ptrdiff_t(count_at);
    // Must run before the lists are spliced, while they still hold the old range. Equal kinds are
    // tested first: they guarantee that the old range has as many readings and counts as the new
    // one, so the later comparisons stay inside it.
    const bool same =
        replaced.removed == replaced.inserted && std::equal(kinds.begin(), kinds.end(), kind_at) &&
        std::equal(readings.begin(), readings.end(), m_readings.begin() + text_from) &&
        std::equal(new_counts.begin(), new_counts.end(), m_counts.begin() + count_from);
    // The splices run even when nothing relevant changed, because a text can differ while its
    // reading is equal. Positions are worked out again from begin() after each erase, since
    // erasing invalidates the old iterators.
    m_kinds.erase(kind_at, kind_at + std::ptrdiff_t(replaced.removed));
    m_kinds.insert(m_kinds.begin() + std::ptrdiff_t(first), kinds.begin(), kinds.end());
    m_texts.erase(m_texts.begin() + text_from, m_texts.begin() + text_from + std::ptrdiff_t(old_texts));
    m_texts.insert(m_texts.begin() + text_from, std::make_move_iterator(texts.begin()),
                   std::make_move_iterator(texts.end()));
    m_readings.erase(m_readings.begin() + text_from,
                     m_readings.begin() + text_from + std::ptrdiff_t(old_texts));
    m_readings.insert(m_readings.begin() + text_from, std::make_move_iterator(readings.begin()),
                      std::make_move_iterator(readings.end()));
    m_counts.erase(m_counts.begin() + count_from,
                   m_counts.begin() + count_from + std::ptrdiff_t(old_counts));
    m_counts.insert(m_counts.begin() + count_from, new_counts.begin(), new_counts.end());
    return same;
}

} // namespace darv::editor

/*
 * Keeps a word count for each block, and their sum, current as a script changes, recounting just
 * the blocks in the changed stretch. Three members move together: m_words[i] is the count of
 * m_texts[i], and m_total is the sum of m_words. One update finds the stretch by comparing texts
 * from both ends; the other is told the range and falls back on the first when the range does not
 * fit. Both take the old counts out of m_total before they overwrite or erase them.
 */
#include "darv/editor/block_words.h"

#include <darv/core/scene_labels.h>

#include <algorithm>
#include <iterator>

namespace darv::editor {

const std::vector<std::uint64_t>& BlockWords::update(const core::Script& script) {
    const std::vector<core::Block>& blocks = script.blocks;
    const std::size_t old_count = m_texts.size(), new_count = blocks.size();
    const std::size_t shorter = std::min(old_count, new_count);
    // 1. The blocks that still start the script, and those that still end it.
    std::size_t head = 0;
    while (head < shorter && m_texts[head] == blocks[head].text)
        ++head;
    if (head == old_count && head == new_count)
        return m_words;
    std::size_t tail = 0;
    // The tail may use at most shorter - head blocks, so it never overlaps the head. From {A, A}
    // to {A}, head is 1 and tail stays 0, which leaves one old block to remove.
    while (tail < shorter - head &&
           m_texts[old_count - 1 - tail] == blocks[new_count - 1 - tail].text)
        ++tail;

    // 2. The stretch between them is counted again; the ends keep their counts.
    const auto old_middle = std::ptrdiff_t(head), old_end = std::ptrdiff_t(old_count - tail);
    for (std::ptrdiff_t i = old_middle; i < old_end; ++i)
        m_total -= m_words[std::size_t(i)];
    if (new_count - tail - head == old_count - tail - head) {
        // As many blocks as before (a letter typed): counted in place.
        for (std::size_t i = head; i < new_count - tail; ++i) {
            m_texts[i] = blocks[i].text;
            m_words[i] = core::word_count(blocks[i].text);
            m_total += m_words[i];
        }
        return m_words;
    }
    // The new stretch is built aside and put in with one erase and one insert per list, so the
    // tail is not shifted once for each new block.
    std::vector<std::string> texts;
    std::vector<std::uint64_t> words;
    texts.reserve(new_count - head - tail);
    words.reserve(new_count - head - tail);
    for (std::size_t i = head; i < new_count - tail; ++i) {
        texts.push_back(blocks[i].text);
        words.push_back(core::word_count(blocks[i].text));
        m_total += words.back();
    }
    m_texts.erase(m_texts.begin() + old_middle, m_texts.begin() + old_end);
    m_texts.insert(m_texts.begin() + old_middle, std::make_move_iterator(texts.begin()),
                   std::make_move_iterator(texts.end()));
    m_words.erase(m_words.begin() + old_middle, m_words.begin() + old_end);
    m_words.insert(m_words.begin() + old_middle, words.begin(), words.end());
    return m_words;
}

const std::vector<std::uint64_t>& BlockWords::update(const core::Script& script,
                                                    const core::ReplacedBlocks& replaced) {
    const std::vector<core::Block>& blocks = script.blocks;
    const std::size_t first = replaced.first;
    // The first test protects the second: removed is then at most m_texts.size(), so the unsigned
    // subtraction cannot wrap. With 10 known blocks, 3 removed and 1 inserted need a script of 8.
    // Texts outside the range are not compared, so a caller must report a range that covers every
    // change.
    if (first + replaced.removed > m_texts.size() ||
        m_texts.size() - replaced.removed + replaced.inserted != blocks.size() ||
        first + replaced.inserted > blocks.size())
        return update(script);
    const auto begin = std::ptrdiff_t(first);
    const auto old_end = std::ptrdiff_t(first + replaced.removed);
    for (std::ptrdiff_t i = begin; i < old_end; ++i)
        m_total -= m_words[std::size_t(i)];
    // Paired blocks are overwritten in place and the rest erased or inserted. With first 2, 3
    // removed and 1 inserted, block 2 is rewritten and old blocks 3 and 4 are erased.
    const std::size_t kept = std::min(replaced.removed, replaced.inserted);
    for (std::size_t k = 0; k < kept; ++k) {
        m_texts[first + k] = blocks[first + k].text;
        m_words[first + k] = core::word_count(blocks[first + k].text);
        m_total += m_words[first + k];
    }
    if (replaced.removed > kept) {
        m_texts.erase(m_texts.begin() + begin + std::ptrdiff_t(kept), m_texts.begin() + old_end);
        m_words.erase(m_words.begin() + begin + std::ptrdiff_t(kept), m_words.begin() + old_end);
    } else if (replaced.inserted > kept) {
        std::vector<std::string> texts;
        std::vector<std::uint64_t> words;
        for (std::size_t i = first + kept; i < first + replaced.inserted; ++i) {
            texts.push_back(blocks[i].text);
            words.push_back(core::word_count(blocks[i].text));
            m_total += words.back();
        }
        const auto at = begin + std::ptrdiff_t(kept);
        m_texts.insert(m_texts.begin() + at, std::make_move_iterator(texts.begin()),
                       std::make_move_iterator(texts.end()));
        m_words.insert(m_words.begin() + at, words.begin(), words.end());
    }
    return m_words;
}

} // namespace darv::editor

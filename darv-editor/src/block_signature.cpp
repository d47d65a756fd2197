#include "darv/editor/block_signature.h"

#include <algorithm>

namespace darv::editor {

bool BlockSignature::keeps_text(core::BlockKind kind) const {
    return std::find(m_text_kinds.begin(), m_text_kinds.end(), kind) != m_text_kinds.end();
}

bool BlockSignature::keeps_count(core::BlockKind kind) const {
    return std::find(m_count_kinds.begin(), m_count_kinds.end(), kind) != m_count_kinds.end();
}

std::optional<std::string> BlockSignature::read(std::string_view text) const {
    return m_reading ? m_reading(text) : std::optional<std::string>(std::string(text));
}

bool BlockSignature::same(const core::Script& script, std::span<const std::uint64_t> counts) {
    const std::vector<core::Block>& blocks = script.blocks;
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
            if (m_texts[text] != blocks[i].text) {
                // A text that changed where the list does not read it still counts as the same.
                std::optional<std::string> reading = read(blocks[i].text);
                if (reading != m_readings[text])
                    return false;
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

} // namespace darv::editor

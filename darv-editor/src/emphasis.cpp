// Bold, italic and underline commands over the selection, or for the text typed next.

#include "darv/editor/editor.h"

#include <darv/core/emphasis.h>

#include <utility>

namespace darv::editor {
namespace {

core::EmphasisFlags as_flags(core::Emphasis e) {
    return {e.bold, e.italic, e.underline};
}

} // namespace

core::Emphasis Editor::emphasis_at_caret() const {
    // Emphasis toggled with an empty selection outranks what the text carries, until a caret move
    // or new selection clears it.
    if (m_pending_emphasis) {
        return *m_pending_emphasis;
    }
    TextPos caret = clamp(m_selection.caret);
    const core::Block& block = m_script.blocks[caret.block];
    // Looks at the byte before the caret, so typing at the end of a bold run stays bold: with bold
    // over [0, 3) and the caret at 3, the probe is 2. At the start of a block it looks at the
    // first byte instead.
    std::uint64_t probe = caret.byte == 0 ? 0 : caret.byte - 1;
    for (const core::Run& run : core::merge_marks(block.text.size(), block.marks)) {
        if (run.range.start <= probe && probe < run.range.end) {
            return run.emphasis;
        }
    }
    return {};
}

bool Editor::selection_has_emphasis(core::Emphasis flag) const {
    TextPos s = clamp(m_selection.start());
    TextPos t = clamp(m_selection.end());
    const std::vector<core::Block>& doc = m_script.blocks;
    auto carries = [&](const core::Block& block, std::size_t from, std::size_t to) {
        return core::range_has_emphasis(block.marks, block.text.size(), from, to, as_flags(flag));
    };
    if (s.block == t.block) {
        return s.byte >= t.byte || carries(doc[s.block], s.byte, t.byte);
    }
    for (std::size_t b = s.block; b < t.block; ++b) {
        std::size_t from = b == s.block ? s.byte : 0;
        std::size_t to = doc[b].text.size();
        // Stretches without text are skipped, so an empty block among bold ones does not make the
        // answer false.
        if (from < to && !carries(doc[b], from, to)) {
            return false;
        }
    }
    return t.byte == 0 || carries(doc[t.block], 0, t.byte);
}

void Editor::toggle_emphasis(core::Emphasis flag) {
    if (m_selection.is_empty()) {
        core::Emphasis next = emphasis_at_caret();
        // The inequality works as exclusive or: flags set in flag are flipped and the others kept.
        next.bold = next.bold != flag.bold;
        next.italic = next.italic != flag.italic;
        next.underline = next.underline != flag.underline;
        m_pending_emphasis = next;
        return;
    }
    // A selection that carries the emphasis only in part gets it throughout; it is removed when
    // all of the text has it.
    bool value = !selection_has_emphasis(flag);
    TextPos s = clamp(m_selection.start());
    TextPos t = clamp(m_selection.end());
    std::vector<core::Block> blocks;
    for (std::size_t b = s.block; b <= t.block; ++b) {
        core::Block copy = m_script.blocks[b];
        std::size_t from = b == s.block ? s.byte : 0;
        std::size_t to = b == t.block ? t.byte : copy.text.size();
        if (from < to) {
            copy.marks =
                core::set_emphasis(copy.marks, copy.text.size(), from, to, as_flags(flag), value);
        }
        blocks.push_back(std::move(copy));
    }
    // replace_blocks collapses the selection to the caret, so it is saved and put back. Its
    // positions still fit, because the marks changed and the text did not.
    Selection kept = m_selection;
    replace_blocks(s.block, t.block + 1, std::move(blocks), kept.caret.block, kept.caret.byte,
                   EditKind::Other);
    // The selection stays on screen for the next command.
    m_selection = kept;
}

core::Emphasis Editor::emphasis_state() const {
    if (m_selection.is_empty()) {
        return emphasis_at_caret();
    }
    // Each flag is asked for by itself, so text that is all bold but partly italic reports bold
    // alone.
    return {selection_has_emphasis({true, false, false}),
            selection_has_emphasis({false, true, false}),
            selection_has_emphasis({false, false, true})};
}

} // namespace darv::editor

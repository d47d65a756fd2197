#pragma once

// What a list drawn from a script depends on, kept from one change to the next: the kind of
// every block, what the list reads of the text of the blocks of some kinds and a count for the
// blocks of others. The rail's cast list depends only on the names of the cues and on the words
// of each speech, its places only on the places the scene headings name; a letter typed
// anywhere else (in a heading's time of day, inside a word of a speech) leaves them as they
// were, yet every change of the script counted as a reason to collect them again, a tenth of a
// keystroke in a long script. The signature tells such a change apart exactly, at the cost of
// one comparison of the kept parts and of reading again only the texts that changed.

#include "darv/core/replaced_blocks.h"
#include "darv/core/script.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace darv::editor {

class BlockSignature {
public:
    // What the list reads of a block's text (all of it, when nothing is given).
    using Reading = std::function<std::optional<std::string>(std::string_view)>;

    // The kinds whose blocks' texts are kept, read through `reading`, and those whose blocks'
    // counts are.
    BlockSignature(std::vector<core::BlockKind> text_kinds, Reading reading,
                   std::vector<core::BlockKind> count_kinds)
        : m_text_kinds(std::move(text_kinds)), m_reading(std::move(reading)),
          m_count_kinds(std::move(count_kinds)) {}

    // Takes the script's signature, `counts` holding one count per block (it may be empty when
    // no kind keeps a count); true when it equals the one taken last.
    bool take(const core::Script& script, std::span<const std::uint64_t> counts);
    // The same when the blocks `replaced` names are all that changed since the last take: only
    // they are compared and read. A range that does not fit the signature kept falls back to
    // the whole comparison.
    bool take(const core::Script& script, std::span<const std::uint64_t> counts,
              const core::ReplacedBlocks& replaced);

private:
    bool keeps_text(core::BlockKind kind) const;
    bool keeps_count(core::BlockKind kind) const;
    std::optional<std::string> read(std::string_view text) const;
    bool same(const core::Script& script, std::span<const std::uint64_t> counts);

    std::vector<core::BlockKind> m_text_kinds;
    Reading m_reading;
    std::vector<core::BlockKind> m_count_kinds;
    bool m_taken = false;
    std::vector<core::BlockKind> m_kinds;
    // For each block of a kept kind, in order: its text and what was read of it.
    std::vector<std::string> m_texts;
    std::vector<std::optional<std::string>> m_readings;
    std::vector<std::uint64_t> m_counts;
};

} // namespace darv::editor

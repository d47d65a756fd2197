#pragma once

// How offsets in a block's text map to offsets in its layout text. The layout text is a 3-byte
// direction mark followed by the display text, which may be upper-cased (one character can
// become several) and may end with a continuation suffix.

#include <darv/core/script.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::layout {

// Bytes of the direction mark that starts every layout text.
inline constexpr std::uint64_t direction_mark_len = 3;

struct OffsetEntry {
    std::uint64_t source = 0;
    std::uint64_t layout = 0;

    bool operator==(const OffsetEntry&) const = default;
};

// Empty `entries` means the identity shifted by the direction mark. Otherwise one entry at the
// start of every character of the text, plus (text length, display length before any suffix +
// 3), sorted.
struct OffsetMap {
    std::vector<OffsetEntry> entries;
    std::uint64_t source_len = 0;

    bool operator==(const OffsetMap&) const = default;
};

struct DisplayText {
    std::string text;
    std::vector<core::Mark> marks;
    OffsetMap map;

    bool operator==(const DisplayText&) const = default;
};

// The display text of a block's text: upper-cased when `upper`, with " " + suffix appended.
DisplayText block_display_text(std::string_view text, const std::vector<core::Mark>& marks,
                               bool upper, std::optional<std::string_view> suffix);

// Source offset (clamped to the text) to layout offset.
std::uint64_t locate_map_offset(const OffsetMap& map, std::uint64_t offset);
// Layout offset to source offset; offsets in the direction mark give 0, in the suffix the end.
std::uint64_t unmap_layout_offset(const OffsetMap& map, std::uint64_t offset);

} // namespace darv::layout

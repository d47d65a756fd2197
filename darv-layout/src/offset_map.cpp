/*
 * Builds the text a block is shown with and turns offsets in its source into offsets in its layout
 * and back. block_display_text uppercases one character at a time and notes where each one lands;
 * locate_map_offset and unmap_layout_offset then search those entries in the two directions. An
 * empty entry list means that the offsets differ only by direction_mark_len. Layout offsets count
 * that mark at the front, while the marks returned with the text do not.
 */
#include <darv/core/text.h>
#include <darv/layout/offset_map.h>

#include <algorithm>

namespace darv::layout {

namespace {

// The entry of the character at `offset`: the last one whose source offset is at or before it.
const OffsetEntry* entry_at_source(const OffsetMap& map, std::uint64_t offset) {
    auto it = std::upper_bound(
        map.entries.begin(), map.entries.end(), offset,
        [](std::uint64_t value, const OffsetEntry& entry) { return value < entry.source; });
    return it == map.entries.begin() ? nullptr : &*std::prev(it);
}

} // namespace

DisplayText block_display_text(std::string_view text, const std::vector<core::Mark>& marks,
                               bool upper, std::optional<std::string_view> suffix) {
    DisplayText out;
    out.map.source_len = text.size();
    if (!upper) {
        out.text = std::string(text);
    } else {
        bool same_lengths = true;
        for (std::size_t i = 0; i < text.size();) {
            const core::DecodedChar c = core::decode_utf8(text, i);
            out.map.entries.push_back({i, out.text.size() + direction_mark_len});
            const std::string upper_char = core::to_upper(text.substr(i, c.length));
            const core::DecodedChar first =
                upper_char.empty() ? core::DecodedChar{} : core::decode_utf8(upper_char, 0);
            // The lengths are compared per character, not in total. A two-byte ß that became SS
            // would still be two bytes, but two characters, so the map must be kept.
            if (first.length != upper_char.size() || upper_char.size() != c.length) {
                same_lengths = false;
            }
            out.text += upper_char;
            i += c.length;
        }
        // Closes the map, so that an offset at the end of the source lands after the last
        // uppercased character and before any suffix.
        out.map.entries.push_back({text.size(), out.text.size() + direction_mark_len});
        if (same_lengths) {
            out.map.entries.clear();
        }
    }

    out.marks.reserve(marks.size());
    for (const core::Mark& mark : marks) {
        auto convert = [&](std::uint64_t offset) -> std::uint64_t {
            if (out.map.entries.empty()) {
                return std::min<std::uint64_t>(offset, text.size());
            }
            const OffsetEntry* entry = entry_at_source(out.map, offset);
            return entry == nullptr ? 0 : entry->layout - direction_mark_len;
        };
        out.marks.push_back({{convert(mark.range.start), convert(mark.range.end)}, mark.emphasis});
    }

    if (suffix) {
        out.text += ' ';
        out.text += *suffix;
    }
    return out;
}

std::uint64_t locate_map_offset(const OffsetMap& map, std::uint64_t offset) {
    offset = std::min(offset, map.source_len);
    if (map.entries.empty()) {
        return offset + direction_mark_len;
    }
    const OffsetEntry* entry = entry_at_source(map, offset);
    return entry == nullptr ? direction_mark_len : entry->layout;
}

std::uint64_t unmap_layout_offset(const OffsetMap& map, std::uint64_t offset) {
    if (map.entries.empty()) {
        // Offsets inside the leading mark go to 0, and those in a suffix go back to the end of the
        // source.
        return std::min(offset < direction_mark_len ? 0 : offset - direction_mark_len,
                        map.source_len);
    }
    auto it = std::upper_bound(
        map.entries.begin(), map.entries.end(), offset,
        [](std::uint64_t value, const OffsetEntry& entry) { return value < entry.layout; });
    return it == map.entries.begin() ? 0 : std::prev(it)->source;
}

} // namespace darv::layout

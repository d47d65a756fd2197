/*
 * Implements the script model: names and byte codes for its enumerations, title and profile
 * lookups, alternate versions of a block, and revision colours. Enumeration values double as
 * indexes into the name tables, which ties the order of each table to its enumeration. Lookups
 * that can fail return an empty optional or null. Operations that derive a block return a changed
 * copy and leave the source alone.
 */
#include "darv/core/script.h"

#include "darv/core/scene_labels.h"
#include "darv/core/text.h"

#include <algorithm>
#include <limits>

namespace darv::core {

namespace {

// Must keep the order of BlockKind: names are read by enumerator value, and a parsed name's index
// is cast back to the kind.
constexpr std::array<std::string_view, 9> block_kind_names = {
    "scene_heading", "action", "character", "parenthetical", "dialogue",
    "transition",    "shot",   "centered",  "lyric",
};

// Must keep the order of TagColour, since the enumerator value is the index.
constexpr std::array<std::string_view, 5> tag_colour_names = {
    "rose", "orange", "green", "blue", "violet",
};

// Row order is the order in which revision levels take their colours.
constexpr std::array<RevisionColour, 8> revision_colours = {{
    {"Blue", "نیلی", {0x6F, 0xA8, 0xDC}},
    {"Pink", "گلابی", {0xE8, 0x9A, 0xB8}},
    {"Yellow", "پیلی", {0xE8, 0xC8, 0x4A}},
    {"Green", "سبز", {0x6D, 0xBE, 0x72}},
    {"Goldenrod", "سنہری", {0xDA, 0xA5, 0x20}},
    {"Buff", "بادامی", {0xE2, 0xC9, 0x9A}},
    {"Salmon", "سامن", {0xF0, 0x8E, 0x76}},
    {"Cherry", "چیری", {0xC8, 0x3A, 0x5A}},
}};

} // namespace

// Folds only A to Z; all other bytes must match exactly, so accented letters that differ in case
// count as different.
bool ascii_eq_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = char(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = char(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// The first field with a matching key wins. The pointer leads to the element itself, so a caller
// can edit it in place.
TitleField* TitlePage::field(std::string_view key) {
    for (TitleField& f : fields) {
        if (ascii_eq_ignore_case(f.key, key)) {
            return &f;
        }
    }
    return nullptr;
}

const TitleField* TitlePage::field(std::string_view key) const {
    for (const TitleField& f : fields) {
        if (ascii_eq_ignore_case(f.key, key)) {
            return &f;
        }
    }
    return nullptr;
}

std::string_view block_kind_name(BlockKind kind) {
    return block_kind_names[static_cast<std::size_t>(kind)];
}

std::optional<BlockKind> parse_block_kind(std::string_view name) {
    for (std::size_t i = 0; i < block_kind_names.size(); ++i) {
        if (block_kind_names[i] == name) {
            return static_cast<BlockKind>(i);
        }
    }
    return std::nullopt;
}

std::optional<BlockKind> block_kind_from_byte(std::uint8_t value) {
    // The range check has to come before the cast, because an out-of-range kind would index past
    // the end of the name table.
    if (value >= all_block_kinds.size()) {
        return std::nullopt;
    }
    return static_cast<BlockKind>(value);
}

std::string_view tag_colour_name(TagColour tag) {
    return tag_colour_names[static_cast<std::size_t>(tag)];
}

// Accepts more names than tag_colour_name gives back: "pink" parses as Rose, which is then written
// as "rose". Matching is exact, so upper-case input finds nothing.
std::optional<TagColour> parse_tag_colour(std::string_view text) {
    struct Name {
        std::string_view text;
        TagColour tag;
    };
    static constexpr Name names[] = {
        {"rose", TagColour::Rose},        {"pink", TagColour::Rose},
        {"rani", TagColour::Rose},        {"orange", TagColour::Orange},
        {"yellow", TagColour::Orange},    {"saffron", TagColour::Orange},
        {"goldenrod", TagColour::Orange}, {"green", TagColour::Green},
        {"blue", TagColour::Blue},        {"peacock", TagColour::Blue},
        {"violet", TagColour::Violet},
    };
    for (const Name& n : names) {
        if (n.text == text) {
            return n.tag;
        }
    }
    return std::nullopt;
}

std::optional<TagColour> tag_colour_from_byte(std::uint8_t value) {
    if (value >= tag_colour_names.size()) {
        return std::nullopt;
    }
    return static_cast<TagColour>(value);
}

Block make_block(BlockKind kind, std::string text, std::vector<Mark> marks) {
    Block b;
    b.kind = kind;
    b.text = std::move(text);
    b.marks = std::move(marks);
    return b;
}

Block Block::with_marks(std::vector<Mark> new_marks) const {
    Block copy = *this;
    copy.marks = std::move(new_marks);
    return copy;
}

// Leaves out the other members, among them the scene number, page lock and alternates, so blocks
// that differ only there count as the same.
bool Block::same_content(const Block& other) const {
    return kind == other.kind && text == other.text && marks == other.marks && dual == other.dual &&
           page_break_before == other.page_break_before;
}

std::vector<TextVersion> Block::versions() const {
    std::vector<TextVersion> out;
    out.reserve(alternates.size() + 1);
    for (const Alternate& a : alternates) {
        out.push_back({a.text, a.marks});
    }
    // The alternates exclude the current text, and alternate_at says where it belongs among them.
    // With alternates A and C and position 1, the current B gives A, B, C. A position past the end
    // is clamped to the end.
    std::size_t at = std::min<std::uint64_t>(alternate_at, alternates.size());
    out.insert(out.begin() + std::ptrdiff_t(at), TextVersion{text, marks});
    return out;
}

Block Block::take_alternate(std::uint64_t n) const {
    std::vector<TextVersion> all = versions();
    // The list always holds at least the current text, so the modulo never divides by zero. Index
    // 3 of three versions wraps to 0.
    std::size_t chosen = std::size_t(n % all.size());
    Block out = *this;
    out.text = std::move(all[chosen].text);
    out.marks = std::move(all[chosen].marks);
    out.alternates.clear();
    out.alternates.reserve(all.size() - 1);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i != chosen) {
            out.alternates.push_back({std::move(all[i].text), std::move(all[i].marks)});
        }
    }
    // Recording the position lets versions() rebuild the same order. Taking 2 from A, B, C leaves
    // alternates A, B with position 2, so an index keeps its meaning from one call to the next.
    out.alternate_at = chosen;
    return out;
}

std::uint32_t WritingDay::words() const {
    constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t sum = start;
    for (std::uint32_t h : hours) {
        // The sum is 64-bit and capped at each step, so adding another 32-bit value cannot wrap.
        sum = std::min(limit, sum + h);
    }
    // The larger figure wins: start 100 with hours 20 and 30 gives 150, even if finish is 140.
    return std::max(std::uint32_t(sum), finish);
}

PaperSize paper_size(Paper paper) {
    switch (paper) {
    case Paper::UsLetter:
        return {612, 792};
    case Paper::A4:
        return {595, 842};
    }
    // Reached only by a value that is not a listed enumerator.
    return {612, 792};
}

std::optional<std::string> Script::title_text() const {
    return title_value("title");
}

std::optional<std::string> Script::title_value(std::string_view key) const {
    if (const TitleField* f = title.field(key)) {
        return f->value;
    }
    return std::nullopt;
}

std::vector<IndexedBlock> Script::indexed_blocks() const& {
    std::vector<IndexedBlock> out;
    out.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Entries point into blocks, so the list is usable only while the script lives and its
        // blocks are not moved.
        out.push_back({i, &blocks[i]});
    }
    return out;
}

bool Script::has_page_locks() const {
    return std::any_of(blocks.begin(), blocks.end(),
                       [](const Block& b) { return b.page_lock.has_value(); });
}

bool Script::has_locked_scene_numbers() const {
    // An empty locked label is treated as no lock: it names no scene and must not renumber others.
    return std::any_of(blocks.begin(), blocks.end(), [](const Block& b) {
        return b.kind == BlockKind::SceneHeading && b.scene_number && !b.scene_number->empty();
    });
}

std::optional<Profile> Script::profile_for(std::string_view name) const {
    // The name is reduced like a cue, so "Ali (V.O.)" finds the profile "ALI". Profile names are
    // upper-cased but not reduced.
    std::string key = to_upper(character_key(name));
    for (const Profile& p : profiles) {
        if (to_upper(p.name) == key) {
            return p;
        }
    }
    return std::nullopt;
}

RevisionColour revision_colour(std::uint8_t level) {
    // Levels 0 and 1 share the first row. After that the rows cycle: level 2 is row 1, level 8 is
    // row 7 and level 9 is row 0 again.
    std::size_t row = level < 2 ? 0 : std::size_t(level - 1) % revision_colours.size();
    return revision_colours[row];
}

std::string revision_label(std::uint8_t level, bool urdu) {
    RevisionColour colour = revision_colour(level);
    if (urdu) {
        return std::string(colour.urdu) + " ترمیم";
    }
    return to_upper(colour.english) + " REVISION";
}

} // namespace darv::core

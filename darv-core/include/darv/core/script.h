#pragma once

// The script model: the in-memory form of one screenplay or one episode of a serial. Every record
// is a plain value that owns what it holds, so copying a script copies everything. Texts are
// UTF-8 and every position inside a text is a byte offset on a character boundary.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::core {

// True when two byte strings are equal after mapping A-Z onto a-z; every other byte compares
// exactly. Strings of different lengths never match.
bool ascii_eq_ignore_case(std::string_view a, std::string_view b);

// The three emphasis flags of a mark.
struct Emphasis {
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const Emphasis&) const = default;
};

// A half-open byte range [start, end) of a UTF-8 text.
struct ByteRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    bool operator==(const ByteRange&) const = default;
};

// One emphasised byte range of a text.
struct Mark {
    ByteRange range;
    Emphasis emphasis;

    bool operator==(const Mark&) const = default;
};

// One entry of the title page; `value` may hold line breaks and `marks` lie over it.
struct TitleField {
    std::string key;
    std::string value;
    std::vector<Mark> marks;

    bool operator==(const TitleField&) const = default;
};

// The title page. Keys are looked up ignoring ASCII case; the earliest of equal keys wins.
struct TitlePage {
    std::vector<TitleField> fields;

    TitleField* field(std::string_view key);
    const TitleField* field(std::string_view key) const;

    bool operator==(const TitlePage&) const = default;
};

// The element kind of a block. The byte values are stored in documents and must never change.
enum class BlockKind : std::uint8_t {
    SceneHeading = 0,
    Action = 1,
    Character = 2,
    Parenthetical = 3,
    Dialogue = 4,
    Transition = 5,
    Shot = 6,
    Centered = 7,
    Lyric = 8,
};

inline constexpr std::array<BlockKind, 9> all_block_kinds = {
    BlockKind::SceneHeading,  BlockKind::Action,   BlockKind::Character,
    BlockKind::Parenthetical, BlockKind::Dialogue, BlockKind::Transition,
    BlockKind::Shot,          BlockKind::Centered, BlockKind::Lyric,
};

// The name a document file stores for the kind, such as "scene_heading".
std::string_view block_kind_name(BlockKind kind);
// The kind of a stored name, or none for an unknown name.
std::optional<BlockKind> parse_block_kind(std::string_view name);
// The kind of a stored byte value, or none when the value is out of range.
std::optional<BlockKind> block_kind_from_byte(std::uint8_t value);

// The colour tag of a block; stored names are "rose", "orange", "green", "blue", "violet".
enum class TagColour : std::uint8_t {
    Rose = 0,
    Orange = 1,
    Green = 2,
    Blue = 3,
    Violet = 4,
};

std::string_view tag_colour_name(TagColour tag);
// Reads a stored tag name, older names included; exact (lower case only) comparison.
std::optional<TagColour> parse_tag_colour(std::string_view text);
std::optional<TagColour> tag_colour_from_byte(std::uint8_t value);

// One comment on a block.
struct Comment {
    std::string quote;  // the passage commented on; empty when none was selected
    std::string text;   // the comment body
    std::string author; // empty for comments made in this program
    std::string day;    // year-month-day, as made by civil_date
    bool resolved = false;

    bool operator==(const Comment&) const = default;
};

// Another version of a block's text; only the block's current text prints.
struct Alternate {
    std::string text;
    std::vector<Mark> marks;

    bool operator==(const Alternate&) const = default;
};

// A locked page that begins at its block. When `continued` is false the lock forces a new page.
struct PageLock {
    std::string label;
    bool continued = false;

    bool operator==(const PageLock&) const = default;
};

// The script language; Urdu makes text without a strong direction run right to left.
enum class Language : std::uint8_t { English = 0, Urdu = 1, Bilingual = 2 };
enum class Numerals : std::uint8_t { Western = 0, Urdu = 1 };
enum class Paper : std::uint8_t { UsLetter = 0, A4 = 1 };

// One version of a block's text with its marks, as listed by Block::versions.
struct TextVersion {
    std::string text;
    std::vector<Mark> marks;

    bool operator==(const TextVersion&) const = default;
};

// One paragraph of the script. Continuations and scene numbers are computed, never stored in
// `text`. `alternate_at` is the position of the current text among all its versions.
// A script holds one block per paragraph, millions in a long or crafted file, so the small
// fields after `page_break_before` share its word instead of padding one of their own. The
// first five keep their places: blocks are built by position, as {kind, text, marks, dual}.
struct Block {
    BlockKind kind = BlockKind::Action;
    std::string text;
    std::vector<Mark> marks;
    bool dual = false;
    bool page_break_before = false;
    std::optional<TagColour> tag;
    std::optional<std::uint8_t> revision;
    std::string note;
    std::optional<std::string> scene_number;
    std::optional<PageLock> page_lock;
    std::vector<Comment> comments;
    std::vector<Alternate> alternates;
    std::uint64_t alternate_at = 0;

    // The same block with its marks replaced.
    Block with_marks(std::vector<Mark> new_marks) const;
    // Kind, text, marks, dual and page break equal; every other field is ignored.
    bool same_content(const Block& other) const;
    // The alternates with the current text and marks inserted at min(alternate_at, count).
    std::vector<TextVersion> versions() const;
    // The block switched to version n (taken modulo the number of versions).
    Block take_alternate(std::uint64_t n) const;
    // Whether the text runs right to left by its first strong character; a text without one
    // gives `default_rtl`.
    bool is_rtl(bool default_rtl) const;
    // The same, with a text without a strong character right to left only in an Urdu script.
    bool is_rtl(Language language) const;

    bool operator==(const Block&) const = default;
};

// A block made from a kind, a text and marks, every other field empty. Prefer this to designated
// initialisers, which g++ 12 flags with -Wmissing-field-initializers.
Block make_block(BlockKind kind, std::string text = {}, std::vector<Mark> marks = {});

// A character profile, never printed.
struct Profile {
    std::string name;
    std::string note;

    bool operator==(const Profile&) const = default;
};

// One day of the writing log.
struct WritingDay {
    std::string day; // YYYY-MM-DD, the local calendar day
    std::array<std::uint32_t, 24> hours{};
    std::uint32_t start = 0;
    std::uint32_t finish = 0;

    // The day's high-water mark: start plus the hour counters (saturating), or finish if larger.
    std::uint32_t words() const;

    bool operator==(const WritingDay&) const = default;
};

// Page size in points.
struct PaperSize {
    double width = 0;
    double height = 0;

    bool operator==(const PaperSize&) const = default;
};
PaperSize paper_size(Paper paper);

// Per-document settings.
struct ScriptSettings {
    Language language = Language::English;
    Numerals numerals = Numerals::Western;
    Paper paper = Paper::UsLetter;
    bool scene_numbers = false;
    bool auto_continued = true;
    std::uint8_t revision = 0;
    bool mark_revisions = false;

    bool operator==(const ScriptSettings&) const = default;
};

// A block together with its index in the script.
struct IndexedBlock {
    std::size_t index = 0;
    const Block* block = nullptr;

    bool operator==(const IndexedBlock&) const = default;
};

// One screenplay or episode. A script may have no blocks; a scene is a SceneHeading block with
// the blocks that follow it up to the next heading.
struct Script {
    TitlePage title;
    std::vector<Block> blocks;
    std::vector<Profile> profiles;
    std::vector<WritingDay> writing; // one entry per day, oldest first
    ScriptSettings settings;

    // The value of the first title field keyed "title" (ASCII case ignored).
    std::optional<std::string> title_text() const;
    // The value of the first title field with the key (ASCII case ignored).
    std::optional<std::string> title_value(std::string_view key) const;
    // The entries point into this script, so a temporary script cannot hand them out.
    std::vector<IndexedBlock> indexed_blocks() const&;
    std::vector<IndexedBlock> indexed_blocks() const&& = delete;
    bool has_page_locks() const;
    // True when any SceneHeading block has a non-empty locked scene number.
    bool has_locked_scene_numbers() const;
    // The first profile whose name, upper-cased, equals the character key of the cue text
    // upper-cased (full Unicode case mapping, so the cue "NDEEM (V.O.)" finds "Ndeem").
    std::optional<Profile> profile_for(std::string_view name) const;

    bool operator==(const Script&) const = default;
};

// Every text of the script made well-formed UTF-8 (see valid_utf8), the marks over a text moved
// with the bytes they covered. Scripts read from files pass through this, so no invalid byte
// reaches the editor, the layout or a saved document.
void make_valid_utf8(Script& script);
// Whether every text of the script is well-formed UTF-8.
bool is_valid_utf8(const Script& script);

// One row of the fixed revision colour table.
struct RevisionColour {
    std::string_view english;
    std::string_view urdu;
    std::array<std::uint8_t, 3> rgb{};

    bool operator==(const RevisionColour&) const = default;
};

// Levels 0 and 1 give row 0; a level L of 2 or more gives row (L - 1) mod 8.
RevisionColour revision_colour(std::uint8_t level);

// "BLUE REVISION" in English, or the Urdu colour name followed by " ترمیم".
std::string revision_label(std::uint8_t level, bool urdu);

} // namespace darv::core

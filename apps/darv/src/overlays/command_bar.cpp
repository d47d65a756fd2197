/*
 * Lists the commands of the command bar, ranks them against what the writer types, and turns a
 * chosen one into an application message. `filter_commands` builds the rows from the present
 * state, scores them by fuzzy matching and returns the rows with a separate order of indexes into
 * them. A row carries a kind and an argument rather than a message; `command_message` makes the
 * message when asked, looking at the state again. Rows are built once in each language, so a query
 * in either can find them. Nothing here changes the app.
 */
#include "overlays/command_bar.h"

#include "app/counts.h"
#include "app/state.h"
#include "kit/key_names.h"
#include "text_input/urdu_typing.h"

#include <darv/core/scene_labels.h>
#include <darv/core/script.h>
#include <darv/core/text.h>
#include <darv/core/urdu_keyboard.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <limits>

namespace darv::app::overlays {

namespace {

// Turns UTF-8 into code points, so that `fuzzy_score` counts positions and gaps in characters and
// not in bytes. Ill-formed input becomes U+FFFD and decoding goes on.
std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (i < length) {
        UChar32 c = 0;
        // Moves `i` past the sequence it read and gives a negative value for an ill-formed one, so
        // the loop advances either way.
        U8_NEXT(text.data(), i, length, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

// Lowers case for matching, as `fuzzy_score` compares code points exactly. Letters without case,
// such as the Urdu ones, come through unchanged. The length can change, so positions in the result
// need not fit the original.
std::string lower(std::string_view text) {
    auto s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), std::int32_t(text.size())));
    s.toLower();
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Cuts ASCII blanks from both ends without copying: the result points into `text` and must not
// outlive it. Working by bytes can't split a character, because the bytes of a multi-byte UTF-8
// sequence are all above the ASCII range.
std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A row's text in the interface language.
struct Texts {
    // Chooses between the two wordings; calls give the English one first and the Urdu one second.
    bool urdu = false;
    std::string operator()(std::string_view english, std::string_view urdu_text) const {
        return std::string(urdu ? urdu_text : english);
    }
};

using core::BlockKind;

// Finds the scene a block belongs to by walking back to the nearest heading. Blocks before the
// first heading belong to none, which gives nothing. A block past the end is treated as the last
// one.
std::optional<std::size_t> heading_at_or_before(const core::Script& script, std::size_t block) {
    if (script.blocks.empty()) return std::nullopt;
    // The test lowers `i` before the body runs, so the loop can reach block 0 with an unsigned
    // index and stop there without wrapping.
    for (std::size_t i = std::min(block, script.blocks.size() - 1) + 1; i-- > 0;)
        if (script.blocks[i].kind == BlockKind::SceneHeading) return i;
    return std::nullopt;
}

// Counts the headings before `block`, which for a heading is its own scene number from zero: with
// headings at 0, 5 and 9, block 9 gives 2. `block` must not exceed the number of blocks.
std::uint64_t heading_ordinal(const core::Script& script, std::size_t block) {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < block; ++i)
        if (script.blocks[i].kind == BlockKind::SceneHeading) ++n;
    return n;
}

// The last part of a path as displayable text. A path ending in a separator has no file name, so
// the whole path is used. A file name can hold bytes that are not UTF-8, and these are replaced so
// that the row's title stays well formed.
std::string file_name(const std::filesystem::path& path) {
    const auto name = path.filename();
    const std::string raw = name.empty() ? path.string() : name.string();
    std::string out;
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(raw.size());
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(raw.data(), i, length, c);
        // Appends U+FFFD in UTF-8 for an ill-formed sequence, while a good one is copied byte for
        // byte.
        if (c < 0) out += "\xEF\xBF\xBD";
        else out.append(raw, std::size_t(start), std::size_t(i - start));
    }
    return out;
}

// Compares the parts of the paths as written, without asking the file system. Doubled separators
// make no difference, but a link or a relative path to the same file counts as another path.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Indexed by the number behind BlockKind: `command_rows` puts the index into the command and
// `command_message` casts it back. The names, their Urdu forms and the digits must therefore keep
// the order of that enum.
constexpr std::array<std::string_view, 9> kind_english = {
    "Scene Heading", "Action", "Character", "Parenthetical", "Dialogue",
    "Transition", "Shot", "Centered", "Lyric"};
constexpr std::array<std::string_view, 9> kind_urdu = {
    "منظر", "ایکشن", "کردار", "قوسین", "مکالمہ", "منتقلی", "شاٹ", "درمیان", "گیت"};
constexpr std::array<std::string_view, 9> kind_digit = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
// Indexed by a tag's number, with the sixth name standing for a heading that has no tag.
constexpr std::array<std::string_view, 6> colour_english = {"Rose", "Orange", "Green", "Blue", "Violet", "No colour"};
constexpr std::array<std::string_view, 6> colour_urdu = {"گلابی", "نارنجی", "سبز", "نیلا", "جامنی", "کوئی رنگ نہیں"};

Command command(CommandKind kind, CommandArgument argument = NoArgument{}) {
    return Command{kind, std::move(argument)};
}

// Reads the byte argument, or 0 when the command holds another kind of argument. Zero is a real
// value for several commands: for CutEpisode it means cutting, which is why that row needs no
// argument.
std::uint8_t byte_of(const Command& c) {
    const auto* b = std::get_if<ByteArgument>(&c.argument);
    return b ? b->value : 0;
}

// The rows that step through, open, cut, restore and reorder the episodes of an open serial.
// Each is listed only while running it would change something.
template <typename Add>
void add_episode_rows(const App& app, const Texts& t, const Add& add) {
    // A document that is no serial gets none of these rows, including the one for restoring.
    const auto& serial = app.document.serial;
    if (!serial)
        return;
    using K = CommandKind;
    const std::uint64_t before = serial->before.size();
    const std::uint64_t after = serial->after.size();
    // The open episode is in neither list, hence the one added. With two before it and three
    // after, the total is 6 and the open one is at position 2.
    const std::uint64_t total = before + after + 1;
    if (before > 0)
        add(t("Previous episode", "پچھلی قسط"), command(K::StepEpisode, StepArgument{-1}),
            "previous episode back serial", "⌥[");
    if (after > 0)
        add(t("Next episode", "اگلی قسط"), command(K::StepEpisode, StepArgument{1}),
            "next episode forward serial", "⌥]");
    // Positions count from zero and labels from one. A heading is added to the label when a digest
    // is there and its first heading is more than white space; otherwise the number stands alone.
    const auto episode_row = [&](std::uint64_t position, std::int64_t id) {
        std::string title = episode_label(t.urdu, position + 1);
        const auto digest = app.document.episode_digests.find(id);
        if (digest != app.document.episode_digests.end() && digest->second &&
            !digest->second->headings.empty() &&
            !core::trim_white_space(digest->second->headings.front()).empty())
            // Beside Urdu digits a middle dot reads as the Urdu zero («قسط ۱ · …» as «۱۰»):
            // the Urdu interface separates with its comma, as the window title does.
            title += (t.urdu ? "، " : " · ") + digest->second->headings.front();
        add(std::move(title), command(K::GoToEpisode, PositionArgument{position}),
            "episode serial go");
    };
    for (std::uint64_t i = 0; i < before; ++i)
        episode_row(i, serial->before[i].id);
    // Position `before` is the open episode's own and gets no row, so the later ones start one
    // past it. With two before, the first later episode is position 3 and is labelled 4.
    for (std::uint64_t i = 0; i < after; ++i)
        episode_row(before + 1 + i, serial->after[i].id);
    // The last remaining episode can't be cut from here.
    if (total > 1)
        add(t("Cut this episode", "یہ قسط نکال دیں"), command(K::CutEpisode),
            "cut delete remove episode serial");
    // The cut notice's Restore is gone once another notice replaces it; this row keeps the cut
    // episode within reach for as long as the document holds it.
    if (const auto& cut = app.document.cut_episode) {
        // A restore puts the episode back where it stood, or last when the serial got shorter.
        const std::uint64_t number = std::min(cut->position, total) + 1;
        add(t.urdu ? "قسط " + count_text(true, number) + " بحال کریں"
                   : "Restore episode " + count_text(false, number),
            command(K::CutEpisode, ByteArgument{1}), "restore cut episode serial undo back");
    }
    if (total > 1 && before > 0)
        add(t("Move episode earlier", "قسط کو پہلے لے جائیں"), command(K::MoveEpisode, StepArgument{-1}),
            "move episode earlier reorder up serial");
    if (total > 1 && after > 0)
        add(t("Move episode later", "قسط کو بعد میں لے جائیں"), command(K::MoveEpisode, StepArgument{1}),
            "move episode later reorder down serial");
}

} // namespace

// Matches when the query's characters occur in the candidate in the same order, gaps allowed. A
// higher score is better: "sa" on "save" gets 20 for the start and 25 for the character right
// after, so 45, while "sv" gets 20 + 10 - 1 = 29. An empty query matches with 0. Case counts, so
// callers lower both texts first.
FuzzyScore fuzzy_score(std::string_view candidate_text, std::string_view query_text) {
    const std::u32string candidate = decode(candidate_text);
    const std::u32string query = decode(query_text);
    std::int32_t score = 0;
    std::size_t from = 0;
    std::optional<std::size_t> previous;
    for (const char32_t q : query) {
        // White space in the query is skipped, so "sa ve" still finds "save".
        if (u_isUWhiteSpace(UChar32(q))) continue;
        std::size_t p = from;
        while (p < candidate.size() && candidate[p] != q) ++p;
        // Taking the first occurrence each time can't miss a match, though a later occurrence
        // might have scored higher. One character not found rejects the whole candidate.
        if (p >= candidate.size()) return {false, 0};
        if (p == 0) score += 20;
        else {
            // A character directly after the previous match counts far more than one after a gap,
            // which favours unbroken pieces of a word.
            score += (previous && p == *previous + 1) ? 25 : 10;
            // A character that follows a space or a sign starts a word and gets extra: the "p" of
            // "np" in "new page" earns 10 + 10 - 3.
            if (!u_isalnum(UChar32(candidate[p - 1]))) score += 10;
        }
        // Each skipped character costs one point, up to ten, so that a long title isn't pushed
        // down without limit.
        score -= std::int32_t(std::min<std::size_t>(p - from, 10));
        previous = p;
        from = p + 1;
    }
    return {true, score};
}

// Returns indexes into `entries`, best match first, and leaves out the rows that don't match.
// `keys_typed` is a second form of the query, the keys behind its Urdu letters, and a row is kept
// when either form matches.
std::vector<std::uint64_t> palette_filter_rank(const std::vector<CommandEntry>& entries,
                                               std::string_view query_text,
                                               std::optional<std::string_view> keys_typed) {
    const std::string query = lower(trim(query_text));
    std::vector<std::uint64_t> order;
    // Nothing typed means all rows in the order they were built.
    if (query.empty()) {
        for (std::uint64_t i = 0; i < entries.size(); ++i) order.push_back(i);
        return order;
    }
    // Each query form is tried on each name; the best match counts. The interface language's
    // own title wins a tie, the keywords and the other language's title rank a little after.
    std::vector<std::string> queries{query};
    // A second form equal to the first would score the same, so it is dropped.
    if (keys_typed) {
        std::string keys = lower(trim(*keys_typed));
        if (!keys.empty() && keys != query) queries.push_back(std::move(keys));
    }
    std::vector<std::pair<std::int32_t, std::uint64_t>> scored;
    for (std::uint64_t i = 0; i < entries.size(); ++i) {
        const std::string title = lower(entries[i].title);
        const std::string other = lower(entries[i].other_title);
        // Kept optional rather than started at 0, since a true match can score below zero: a
        // single character far into the keywords gets 10 - 10, less the penalty of 5.
        std::optional<std::int32_t> best;
        const auto consider = [&best](FuzzyScore score, std::int32_t penalty) {
            if (score.matched && (!best || score.score - penalty > *best))
                best = score.score - penalty;
        };
        for (const std::string& q : queries) {
            consider(fuzzy_score(title, q), 0);
            consider(fuzzy_score(entries[i].keywords, q), 5);
            if (!other.empty()) consider(fuzzy_score(other, q), 5);
        }
        if (best) scored.emplace_back(*best, i);
    }
    // A stable sort keeps rows with equal scores in the order of the list, so the results don't
    // shuffle among themselves.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [s, i] : scored) order.push_back(i);
    return order;
}

// Reads a query that asks for a page: "12", "p. 12" and "ص ۱۲" all give 12. Anything besides the
// prefix and digits gives nothing, so "12a" and "page 3" are left to the ordinary search.
std::optional<std::uint32_t> page_query_number(std::string_view query) {
    std::string_view rest = trim(query);
    // Prefix characters are removed in any mix and number, until something else comes first. The
    // Urdu letter takes two bytes in UTF-8, so both go together.
    for (;;) {
        if (!rest.empty() && (rest[0] == 'p' || rest[0] == 'P' || rest[0] == ' ' || rest[0] == '.'))
            rest.remove_prefix(1);
        else if (rest.starts_with("\xD8\xB5")) // ص
            rest.remove_prefix(2);
        else
            break;
    }
    std::string digits;
    for (const char32_t c : decode(rest)) {
        // Arabic-Indic, Urdu and Western digits are all brought to ASCII, and may be mixed in one
        // number.
        if (c >= 0x660 && c <= 0x669) digits.push_back(char('0' + (c - 0x660)));
        else if (c >= 0x6F0 && c <= 0x6F9) digits.push_back(char('0' + (c - 0x6F0)));
        else if (c >= '0' && c <= '9') digits.push_back(char(c));
        else return std::nullopt;
    }
    if (digits.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (const char d : digits) {
        n = n * 10 + std::uint64_t(d - '0');
        // Tested after each digit, so `n` is at most the 32-bit limit before the next
        // multiplication and the 64-bit value can't overflow, however many digits are typed.
        if (n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return std::uint32_t(n);
}

namespace {

// Builds the rows in the given language from the present state. `command_list` calls this once for
// each language and pairs the results by position, so which rows appear, and in what order, must
// not depend on `urdu`. The order is also what the writer sees before typing anything.
std::vector<CommandEntry> command_rows(const App& app, bool urdu) {
    const Texts t{urdu};
    const core::Script& script = app.editor.script();
    const auto& settings = script.settings;
    const std::size_t caret = app.editor.caret_block();
    const auto heading = heading_at_or_before(script, caret);
    std::vector<CommandEntry> rows;
    // A guess at the size to save reallocations: room for the fixed rows and for a heading in
    // every fourth block. More rows than that still fit, as the vector grows.
    rows.reserve(80 + script.blocks.size() / 4);
    // A row without a shortcut gets an empty optional. The last field, the title in the other
    // language, stays empty until `command_list` fills it.
    const auto add = [&rows](std::string title, Command c, std::string_view keywords,
                             std::optional<std::string_view> shortcut = std::nullopt) {
        rows.push_back(CommandEntry{std::move(title), std::move(c), keywords, shortcut, {}});
    };
    using K = CommandKind;

    add(t("Save", "محفوظ کریں"), command(K::Save), "save write fountain", "S");
    add(t("New script", "نیا اسکرپٹ"), command(K::NewScript), "new blank script", "N");
    add(t("Bold", "جلی"), command(K::ToggleEmphasis, EmphasisArgument{true, false, false}), "bold strong emphasis", "B");
    add(t("Italic", "ترچھا"), command(K::ToggleEmphasis, EmphasisArgument{false, true, false}), "italic emphasis slant", "I");
    add(t("Underline", "خط کشیدہ"), command(K::ToggleEmphasis, EmphasisArgument{false, false, true}), "underline emphasis", "U");
    add(t("Undo", "واپس کریں"), command(K::Undo), "undo revert", "Z");
    add(t("Redo", "دوبارہ کریں"), command(K::Redo), "redo again");
    add(t("Export PDF", "پی ڈی ایف بنائیں"), command(K::ExportPdf), "export pdf print save share", "E");
    // The entry names what choosing it does, not the keyboard's present state.
    add(app.prefs.urdu_keys ? t("Turn off the Urdu phonetic keyboard", "اردو صوتی کی بورڈ بند کریں")
                            : t("Turn on the Urdu phonetic keyboard", "اردو صوتی کی بورڈ چلائیں"),
        command(K::UrduKeyboard), "urdu keyboard phonetic typing input type", "⇧U");
    add(t("Find", "تلاش کریں"), command(K::Find), "find search look", "F");
    // The byte gives the direction: 0 moves the scene up and 1 moves it down.
    add(t("Move scene up", "منظر اوپر لے جائیں"), command(K::MoveScene, ByteArgument{0}), "move scene up earlier reorder", move_scene_up_keys);
    add(t("Move scene down", "منظر نیچے لے جائیں"), command(K::MoveScene, ByteArgument{1}), "move scene down later reorder", move_scene_down_keys);
    {
        // Once a heading carries a scene number, the row speaks of omitting rather than deleting.
        // The command is the same in both cases.
        const bool locked = std::any_of(script.blocks.begin(), script.blocks.end(), [](const core::Block& b) {
            return b.kind == BlockKind::SceneHeading && b.scene_number.has_value();
        });
        std::string label;
        // The label is looked up by the scene's ordinal, since the labels are listed by scene and
        // not by block. The bounds test leaves the label empty if there are fewer labels than
        // headings.
        if (heading) {
            const auto labels = core::scene_labels(script);
            const auto ordinal = heading_ordinal(script, *heading);
            if (ordinal < labels.size()) label = localize_digits(urdu, labels[ordinal]);
        }
        std::string title = urdu ? "منظر " + label + (locked ? " حذف کریں" : " مٹائیں")
                                 : std::string(locked ? "Omit scene " : "Delete scene ") + label;
        add(std::move(title), command(K::OmitScene), "omit omitted delete remove cut scene");
    }
    add(t("Edit title page…", "سرورق میں ترمیم…"), command(K::EditTitlePage), "title page cover author credit contact draft name");
    add(t("Dual dialogue", "دوہرا مکالمہ"), command(K::DualDialogue), "dual dialogue side by side simultaneous both speak", "D");
    add(t("Keyboard shortcuts", "کی بورڈ شارٹ کٹ"), command(K::KeyboardShortcuts), "keyboard shortcuts keys help cheat sheet hotkeys", "/");
    add(t("Scene note…", "منظر کا نوٹ…"), command(K::SceneNote), "note notes scene reminder memo", "⌥N");
    add(t("Add comment", "تبصرہ کریں"), command(K::AddComment), "comment remark feedback review note line director producer", "⌥M");
    {
        // Counts unresolved comments over the whole script; the number is left off the title when
        // there are none.
        std::uint64_t open = 0;
        for (const auto& b : script.blocks)
            for (const auto& c : b.comments)
                if (!c.resolved) ++open;
        std::string title = t("Comments", "تبصرے");
        if (open > 0) title += " (" + open_count_label(urdu, open) + ")";
        add(std::move(title), command(K::Comments), "comments feedback review resolve notes");
    }
    // A board with a selected card is also not Pages, so it too offers the way back.
    add(app.main.main_mode == BoardMode::Pages ? t("Index cards", "انڈیکس کارڈ") : t("Back to the pages", "صفحات پر واپس"),
        command(K::IndexCards), "index cards board outline corkboard scenes structure beat pages", "⇧B");
    add(app.main.report_open ? t("Back to the pages", "صفحات پر واپس") : t("Report", "رپورٹ"), command(K::Report),
        "report breakdown statistics stats production schedule cast csv day night interior exterior", "⇧R");
    add(app.main.focus_mode ? t("Leave focus mode", "توجہ موڈ سے باہر") : t("Focus mode", "توجہ موڈ"),
        command(K::FocusMode), "focus distraction free fullscreen zen write", "⇧F");
    add(app.main.typewriter ? t("Turn off typewriter scrolling", "ٹائپ رائٹر اسکرولنگ بند کریں")
                            : t("Turn on typewriter scrolling", "ٹائپ رائٹر اسکرولنگ چلائیں"),
        command(K::Typewriter),
        "typewriter scrolling center centre line middle");
    add(t("Appearance: Light", "انداز: روشن"), command(K::Appearance, ByteArgument{std::uint8_t(Appearance::Light)}),
        "light theme appearance day bright white mode");
    add(t("Appearance: Dark", "انداز: گہرا"), command(K::Appearance, ByteArgument{std::uint8_t(Appearance::Dark)}),
        "dark theme appearance night black mode");
    add(t("Appearance: Sepia", "انداز: کاغذی"), command(K::Appearance, ByteArgument{std::uint8_t(Appearance::Sepia)}),
        "sepia theme appearance paper cream warm reading mode");
    add(t("Appearance: Match system", "انداز: سسٹم کے مطابق"), command(K::Appearance, ByteArgument{std::uint8_t(Appearance::System)}),
        "system theme appearance auto automatic mode");
    // Starting and stopping share one command kind: an argument without minutes stops the sprint,
    // one with minutes starts it.
    if (app.sprint)
        add(t("Stop the sprint", "سپرنٹ روکیں"), command(K::Sprint, MinutesArgument{}), "sprint timer stop end writing session");
    else
        add(urdu ? count_text(true, 25) + " منٹ کا لکھنے کا سپرنٹ شروع کریں" : "Start a 25-minute writing sprint",
            command(K::Sprint, MinutesArgument{25}), "sprint timer pomodoro focus writing session start");
    add(t("Print…", "پرنٹ…"), command(K::Print), "print printer paper table read hard copy", "P");
    add(t("Preferences", "ترجیحات"), command(K::Preferences),
        "preferences settings options appearance theme interface language goal typewriter keyboard", ",");
    add(t("Save version", "نسخہ محفوظ کریں"), command(K::SaveVersion), "save version snapshot draft keep backup checkpoint", "⌥S");
    add(t("Versions", "نسخے"), command(K::Versions), "versions snapshots history restore backup draft revisions delete", "⇧⌥S");
    add(t("Find and replace", "تلاش اور تبدیل"), command(K::FindReplace), "replace find change rename");
    add(t("Export Word…", "ورڈ میں برآمد کریں…"), command(K::ExportAs, ByteArgument{std::uint8_t(documents::FileKind::Word)}),
        "export word docx microsoft office doc");
    add(t("Export Final Draft…", "فائنل ڈرافٹ میں برآمد کریں…"),
        command(K::ExportAs, ByteArgument{std::uint8_t(documents::FileKind::FinalDraft)}), "export final draft fdx share");
    add(t("Export plain text…", "سادہ متن میں برآمد کریں…"),
        command(K::ExportAs, ByteArgument{std::uint8_t(documents::FileKind::PlainText)}), "export plain text txt email message paste");
    add(t("Export Fountain…", "فاؤنٹین میں برآمد کریں…"),
        command(K::ExportAs, ByteArgument{std::uint8_t(documents::FileKind::Fountain)}), "export fountain text plain");
    add(t("Open…", "کھولیں…"), command(K::Open), "open file fountain import", "O");
    add(t("Show or hide scenes", "مناظر دکھائیں یا چھپائیں"), command(K::ToggleRail), "scenes sidebar rail navigator outline", "\\");
    // Offers the language not in use, with a word of that language in the title for someone who
    // can't read the present one. Its byte differs between the two language lists, so
    // `command_list` does not pair this row.
    add(urdu ? "انٹرفیس انگریزی میں | English" : "Interface in Urdu · اردو",
        command(K::InterfaceLanguage, ByteArgument{std::uint8_t(urdu ? UiLanguage::English : UiLanguage::Urdu)}),
        "interface language urdu english mirror rtl");
    // The byte holds the value to set, not a request to flip: with numbers shown now, the row
    // carries 0. The paper, numeral, lock and marking rows work the same way.
    add(settings.scene_numbers ? t("Hide scene numbers", "منظر نمبر چھپائیں") : t("Show scene numbers", "منظر نمبر دکھائیں"),
        command(K::SceneNumbers, ByteArgument{std::uint8_t(!settings.scene_numbers)}), "scene numbers");
    {
        const bool a4 = settings.paper == core::Paper::A4;
        add(t("Paper", "کاغذ") + ": " + (a4 ? t("US Letter", "یو ایس لیٹر") : t("A4", "اے فور")),
            command(K::Paper, ByteArgument{std::uint8_t(a4 ? core::Paper::UsLetter : core::Paper::A4)}),
            "paper size a4 letter page");
    }
    {
        const bool urdu_numerals = settings.numerals == core::Numerals::Urdu;
        add(urdu_numerals ? t("Use Western numerals 123", "انگریزی ہندسے 123 استعمال کریں") : t("Use Urdu numerals ۱۲۳", "اردو ہندسے ۱۲۳ استعمال کریں"),
            command(K::Numerals, ByteArgument{std::uint8_t(urdu_numerals ? core::Numerals::Western : core::Numerals::Urdu)}),
            "numerals digits numbers");
    }

    // The rows that depend on the moment.
    add(t("About Darv", "دارف کا تعارف"), command(K::About), "about darv version credits pelvoran powered website");
    add(t("New episode", "نئی قسط"), command(K::NewEpisode), "new episode serial drama qist season tv series add");
    add_episode_rows(app, t, add);
    add(t("Add alternate", "متبادل شامل کریں"), command(K::AddAlternate),
        "alternate alternative version line rewrite option try another take", keep_alternate_keys);
    // The caret's block is checked against the size before use, so an empty script gets no such
    // row.
    if (caret < script.blocks.size()) {
        const auto versions = script.blocks[caret].versions().size();
        // The row needs at least two versions, as with one there is nothing to switch to.
        if (versions >= 2)
            add(t("Alternates of this line", "اس سطر کے متبادل") + " (" + alternate_count_label(urdu, versions) + ")",
                command(K::Alternates), "alternates alternatives versions line choose switch");
    }
    add(t("Check for updates", "نیا ورژن دیکھیں"), command(K::CheckForUpdates),
        "check for updates new version release download upgrade about");
    {
        const bool any_locked = std::any_of(script.blocks.begin(), script.blocks.end(),
                                            [](const core::Block& b) { return b.scene_number.has_value(); });
        add(any_locked ? t("Unlock scene numbers", "منظر نمبر کھولیں") : t("Lock scene numbers", "منظر نمبر مقفل کریں"),
            command(K::LockSceneNumbers, ByteArgument{std::uint8_t(!any_locked)}),
            "lock unlock scene numbers production 12a omitted shooting");
        const bool pages_locked = std::any_of(script.blocks.begin(), script.blocks.end(),
                                              [](const core::Block& b) { return b.page_lock.has_value(); });
        add(pages_locked ? t("Unlock pages", "صفحات کھولیں") : t("Lock pages", "صفحات مقفل کریں"),
            command(K::LockPages, ByteArgument{std::uint8_t(!pages_locked)}),
            "lock unlock pages production a pages 12a shooting script");
    }
    {
        constexpr std::string_view revision_words =
            "revision revisions mark changes changed asterisk blue pink colour color production";
        const auto colour = core::revision_colour(settings.revision);
        const std::string label = urdu ? std::string(colour.urdu) + " ترمیم" : std::string(colour.english) + " revision";
        add(settings.mark_revisions ? t("Stop marking changes", "تبدیلیوں پر نشان لگانا بند کریں")
                                    : t("Mark changes", "تبدیلیوں پر نشان") + ": " + label,
            command(K::MarkChanges, ByteArgument{std::uint8_t(!settings.mark_revisions)}), revision_words);
        if (settings.revision != 0) {
            // Stays at 255 there, because adding one would wrap a byte round to 0.
            const std::uint8_t next_level = settings.revision == 255 ? 255 : std::uint8_t(settings.revision + 1);
            const auto next = core::revision_colour(next_level);
            add(urdu ? std::string(next.urdu) + " ترمیم شروع کریں" : "Start the " + std::string(next.english) + " revision",
                command(K::NextRevision), revision_words);
        }
        if (std::any_of(script.blocks.begin(), script.blocks.end(), [](const core::Block& b) { return b.revision.has_value(); }))
            add(t("Clear revision marks", "ترمیم کے نشان ہٹائیں"), command(K::ClearRevisionMarks), revision_words);
    }
    {
        constexpr std::array<std::pair<std::string_view, std::string_view>, 3> names = {
            {{"English", "انگریزی"}, {"Urdu", "اردو"}, {"Both", "دونوں"}}};
        // The index is the number behind the script's language setting and travels in the command,
        // so the names must keep that order. The language in use is skipped.
        for (std::uint8_t l = 0; l < 3; ++l) {
            if (l == std::uint8_t(settings.language)) continue;
            add(t("Script language", "اسکرپٹ کی زبان") + ": " + t(names[l].first, names[l].second),
                command(K::ScriptLanguage, ByteArgument{l}), "script language urdu english bilingual");
        }
    }
    add(t("Zoom in", "بڑا کریں"), command(K::ZoomIn), "zoom in bigger larger", "+");
    add(t("Zoom out", "چھوٹا کریں"), command(K::ZoomOut), "zoom out smaller", "−");
    add(t("Fit page width", "صفحہ پوری چوڑائی میں"), command(K::FitWidth), "zoom fit width page wide fill");
    add(t("Actual size", "اصل سائز"), command(K::ActualSize), "zoom actual size 100 reset", "0");
    {
        // 255 stands for no current block. It equals none of the nine kinds, so all of them are
        // listed then.
        const auto current = caret < script.blocks.size() ? std::uint8_t(script.blocks[caret].kind) : std::uint8_t(255);
        for (std::uint8_t k = 0; k < 9; ++k) {
            if (k == current) continue;
            add(t("Element", "عنصر") + ": " + t(kind_english[k], kind_urdu[k]), command(K::Element, ByteArgument{k}),
                "element format paragraph type", kind_digit[k]);
        }
    }
    if (heading) {
        const auto& tag = script.blocks[*heading].tag;
        // A heading without a tag counts as colour 5, so "No colour" is left out for it and the
        // five real colours are offered.
        const std::uint8_t current = tag ? std::uint8_t(*tag) : std::uint8_t(5);
        for (std::uint8_t c = 0; c < 6; ++c) {
            if (c == current) continue;
            add(t("Scene colour", "منظر کا رنگ") + ": " + t(colour_english[c], colour_urdu[c]),
                command(K::SceneColour, ByteArgument{c}), "tag colour color label mark scene storyline");
        }
    }
    for (std::uint64_t i = 0; i < app.prefs.recent_files.size(); ++i) {
        const auto& path = app.prefs.recent_files[i];
        // The open document is skipped, but the others keep their own index in the recent list,
        // which is what the command refers to.
        if (app.document.document_path && same_path(*app.document.document_path, path)) continue;
        add(t("Open recent", "حالیہ کھولیں") + ": " + file_name(path), command(K::OpenRecent, PositionArgument{i}),
            "recent open file history");
    }
    // Numbers the headings from zero as they come, which is the scene number that GoToScene
    // expects.
    std::uint64_t ordinal = 0;
    for (const auto& b : script.blocks) {
        if (b.kind != BlockKind::SceneHeading) continue;
        auto upper = icu::UnicodeString::fromUTF8(icu::StringPiece(b.text.data(), std::int32_t(b.text.size())));
        upper.toUpper();
        std::string title;
        upper.toUTF8String(title);
        add(std::move(title), command(K::GoToScene, PositionArgument{ordinal++}), "");
    }
    return rows;
}

// The keys that type a text with the Urdu keyboard, where every letter has one: "خ" back to
// "K". A query typed with the Urdu keyboard on then finds the English names as well.
std::optional<std::string> typed_keys(core::UrduLayout layout, std::string_view text) {
    // Gives nothing when a character has no key, since half a word would find the wrong rows, and
    // nothing when no character needed mapping, since the result would only repeat the query.
    std::string keys;
    bool mapped = false;
    for (const char32_t c : decode(text)) {
        if (c < 0x80) {
            keys.push_back(char(c));
            continue;
        }
        std::optional<char> key;
        // Tries the printable ASCII keys in ascending order and takes the first that types this
        // character. A capital therefore comes before its small letter; `palette_filter_rank`
        // lowers the case afterwards.
        for (char k = ' '; k <= '~' && !key; ++k)
            if (core::urdu_key(layout, char32_t(k)) == c)
                key = k;
        if (!key)
            return std::nullopt;
        keys.push_back(*key);
        mapped = true;
    }
    if (!mapped)
        return std::nullopt;
    return keys;
}

} // namespace

// The rows in the interface language, each with its title in the other language where that
// differs. Every call builds the whole list twice, scene headings included.
std::vector<CommandEntry> command_list(const App& app) {
    const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
    std::vector<CommandEntry> rows = command_rows(app, urdu);
    // The same rows in the other language, row for row: the lists differ in their words only.
    const std::vector<CommandEntry> other = command_rows(app, !urdu);
    // Equal commands confirm that the two rows are really the same one. Scene headings read alike
    // in both lists, so they get no second title and are not scored twice.
    for (std::size_t i = 0; i < rows.size() && i < other.size(); ++i)
        if (rows[i].command == other[i].command && rows[i].title != other[i].title)
            rows[i].other_title = other[i].title;
    return rows;
}

// The results for a query, as rows and the order to show them in. When the query is also the
// number of an existing page, a row for going there is put first, ahead of the fuzzy matches.
CommandResults filter_commands(const App& app, std::string_view query) {
    CommandResults results;
    results.entries = command_list(app);
    // With the Urdu keyboard on, the letters typed are Urdu whatever the interface: the keys
    // behind them find the English names too.
    std::optional<std::string> keys;
    if (const auto layout = urdu_typing(app.prefs)) keys = typed_keys(*layout, query);
    results.order = palette_filter_rank(results.entries, query, keys);
    if (const auto n = page_query_number(query)) {
        const auto& pages = app.pages.paginated.pages;
        // Looks for the number printed on a page, not its place in the document, and passes over
        // pages that carry none.
        const bool exists = std::any_of(pages.begin(), pages.end(), [n](const layout::LaidPage& p) {
            return p.numbered && p.number == *n;
        });
        if (exists) {
            const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
            std::string title = urdu ? "صفحہ " + count_text(true, *n) + " پر جائیں" : "Go to page " + count_text(false, *n);
            results.entries.push_back(CommandEntry{std::move(title), command(CommandKind::GoToPage, PageArgument{*n}), "", std::nullopt, {}});
            // The row goes at the end of the entries, so the indexes already in `order` stay
            // valid, and its own index goes to the front.
            results.order.insert(results.order.begin(), results.entries.size() - 1);
        }
    }
    return results;
}

// The order holds all matches; this is how many of them are shown at most.
std::uint64_t shown_count(const CommandResults& results) {
    return std::min<std::uint64_t>(results.order.size(), command_rows_shown);
}

// Turns a chosen command into the message that carries it out, or nothing when it can't be done
// now. Bytes are cast back to the enums `command_rows` took them from, so the two must agree on
// what each byte means.
std::optional<Message> command_message(const App& app, const Command& c) {
    using K = CommandKind;
    const core::Script& script = app.editor.script();
    // Worked out from the caret as it is now, not as it was when the row was built.
    const auto heading = heading_at_or_before(script, app.editor.caret_block());
    const std::uint8_t b = byte_of(c);
    switch (c.kind) {
    case K::Save: return Message::Save{};
    case K::NewScript: return Message::NewScript{};
    case K::ToggleEmphasis: {
        const auto e = std::get_if<EmphasisArgument>(&c.argument);
        // Without the three flags there is no telling which emphasis to switch, so nothing is
        // sent.
        if (!e) return std::nullopt;
        return Message::ToggleEmphasis{e->bold, e->italic, e->underline};
    }
    case K::Undo: return Message::Undo{};
    case K::Redo: return Message::Redo{};
    case K::ExportPdf: return Message::ShowExport{};
    case K::UrduKeyboard: return Message::ToggleUrduKeys{};
    case K::Find: return Message::ShowFind{false};
    case K::FindReplace: return Message::ShowFind{true};
    case K::MoveScene: return Message::MoveScene{b};
    case K::OmitScene:
        if (!heading) return std::nullopt;
        // Omitting names the scene by its ordinal, while SceneColour below names the heading by
        // its block index.
        return Message::OmitScene{heading_ordinal(script, *heading)};
    case K::EditTitlePage: return Message::EditTitlePage{};
    case K::DualDialogue: return Message::ToggleDualDialogue{};
    case K::KeyboardShortcuts: return Message::ShowShortcuts{};
    case K::SceneNote: return Message::EditSceneNote{};
    case K::AddComment: return Message::AddComment{};
    case K::Comments: return Message::ShowComments{};
    case K::IndexCards: return Message::ShowBoard{};
    case K::Report: return Message::ShowReport{};
    case K::FocusMode: return Message::ToggleFocusMode{};
    case K::Typewriter: return Message::ToggleTypewriter{};
    case K::Appearance: return Message::SetAppearance{Appearance(b)};
    case K::Sprint: {
        const auto m = std::get_if<MinutesArgument>(&c.argument);
        // A missing argument and one without minutes both stop the sprint.
        if (m && m->minutes) return Message::StartSprint{*m->minutes};
        return Message::StopSprint{};
    }
    case K::Print: return Message::Print{};
    case K::Preferences: return Message::ShowPreferences{};
    case K::SaveVersion: return Message::SaveVersion{};
    case K::Versions: return Message::ShowVersions{};
    case K::ExportAs: return Message::ExportAs{documents::FileKind(b)};
    case K::Open: return Message::OpenFile{};
    case K::ToggleRail: return Message::ToggleRail{};
    case K::InterfaceLanguage: return Message::SetUiLanguage{UiLanguage(b)};
    case K::SceneNumbers: return Message::SetSceneNumbers{b != 0};
    case K::Paper: return Message::SetPaper{core::Paper(b)};
    case K::Numerals: return Message::SetNumerals{core::Numerals(b)};
    case K::About: return Message::ShowAbout{};
    case K::NewEpisode: return Message::AddEpisode{};
    case K::StepEpisode: {
        const auto s = std::get_if<StepArgument>(&c.argument);
        // A command without its step gives 0 rather than failing; the position and page commands
        // below fall back in the same way.
        return Message::GoToEpisodeOffset{s ? s->step : 0};
    }
    case K::GoToEpisode: {
        const auto p = std::get_if<PositionArgument>(&c.argument);
        return Message::GoToEpisode{p ? p->position : 0};
    }
    // Like the lock rows, one command both ways: 0 cuts the open episode, 1 restores the cut one.
    case K::CutEpisode:
        if (b != 0) return Message::RestoreCutEpisode{};
        return Message::CutEpisode{};
    case K::MoveEpisode: {
        const auto s = std::get_if<StepArgument>(&c.argument);
        return Message::MoveEpisode{s ? s->step : 0};
    }
    case K::AddAlternate: return Message::KeepAlternate{};
    case K::Alternates: return Message::ShowAlternates{};
    case K::CheckForUpdates: return Message::CheckForUpdates{true};
    case K::LockSceneNumbers: return Message::LockSceneNumbers{b != 0};
    case K::LockPages: return Message::LockPages{b != 0};
    case K::MarkChanges: return Message::MarkChanges{b != 0};
    case K::NextRevision: return Message::NextRevision{};
    case K::ClearRevisionMarks: return Message::ClearRevisionMarks{};
    case K::ScriptLanguage: return Message::SetScriptLanguage{core::Language(b)};
    case K::ZoomIn: return Message::ZoomBy{1.1f};
    // The reciprocal of the step for zooming in, so that one step each way cancels out apart from
    // rounding.
    case K::ZoomOut: return Message::ZoomBy{1.0f / 1.1f};
    case K::FitWidth: return Message::FitWidth{};
    case K::ActualSize: return Message::ZoomReset{};
    case K::Element: return Message::SetElement{BlockKind(b)};
    case K::SceneColour:
        if (!heading) return std::nullopt;
        return Message::SetSceneTag{*heading, b};
    case K::OpenRecent: {
        const auto p = std::get_if<PositionArgument>(&c.argument);
        // Checked again because the recent list may have become shorter since the row was built.
        if (!p || p->position >= app.prefs.recent_files.size()) return std::nullopt;
        return Message::OpenRecent{app.prefs.recent_files[p->position]};
    }
    case K::GoToScene: {
        const auto p = std::get_if<PositionArgument>(&c.argument);
        return Message::GoToScene{p ? p->position : 0};
    }
    case K::GoToPage: {
        const auto p = std::get_if<PageArgument>(&c.argument);
        return Message::GoToPage{p ? p->page : 0};
    }
    }
    return std::nullopt;
}

// Scrolls the results so that the row ending at `row_bottom` sits at the lower edge of the list. A
// row that ends within the first listful would need a negative offset, so the list goes to its top
// instead.
Task command_scroll_task(float row_bottom) {
    return Task::scroll_to(std::string(command_results_id),
                           ui::AbsoluteOffset{std::nullopt, std::max(0.0f, row_bottom - command_list_height)});
}

std::string shortcut_label(std::string_view text) {
    return key_label(text);
}

} // namespace darv::app::overlays

/*
 * Keeps a serial's episodes in order and moves them in and out of the editor. The open episode
 * lives in app.editor, and the others are stored images in serial->before and serial->after, so
 * the open position is the size of before. Switching, cutting and restoring share one path: decode
 * the target, store the open episode, rearrange the lists, then install the target. Decoding comes
 * first so that an unreadable image stops the action with the lists untouched. Profiles and the
 * writing log belong to the serial as a whole and are carried from one script to the next.
 */
#include "serial/serial_state.h"

#include "documents/file_failure.h"

#include "app/counts.h"
#include "app/notices.h"
#include "app/time_labels.h"
#include "documents/document_actions.h"
#include "find/find.h"
#include "pages/app_pages.h"
#include "serial/digests.h"
#include "overlays/messages.h"

#include <darv/core/date.h>
#include <darv/core/lang.h>
#include <darv/core/text.h>
#include <darv/store/script_image.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace darv::app::serial {

namespace {

// No revision counter reaches it, so the document reads as changed until it is saved.
constexpr std::uint64_t never_saved = std::numeric_limits<std::uint64_t>::max();

// A clock set before 1970 reads as zero.
std::int64_t unix_now() {
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
}

// Sums the digests of the stored episodes. The open episode must have no entry here, or its words
// would count twice beside the editor's; install_episode removes it. A null digest adds nothing.
std::uint64_t stored_words(const App& app) {
    std::uint64_t sum = 0;
    for (const auto& [id, digest] : app.document.episode_digests)
        if (digest)
            sum += digest->words;
    return sum;
}

// An episode is read from the serial's own file: told like any failed open of it, with its
// name and cause.
void open_failed(App& app, const std::string& error) {
    const std::filesystem::path file =
        app.document.document_path.value_or(std::filesystem::path("serial.darv"));
    show_notice(app, documents::file_failure_notice(documents::FileAction::Open, file, error),
                NoticeKind::Warning);
}

// The full order with the stored open episode in its place.
std::vector<store::Episode> full_order(const store::Serial& serial, store::Episode open) {
    std::vector<store::Episode> all = serial.before;
    all.push_back(std::move(open));
    all.insert(all.end(), serial.after.begin(), serial.after.end());
    return all;
}

// Divides a list that does not hold the episode about to open: p episodes go before it and the
// rest after. With three episodes and p = 1, one goes before and two after. A p past the end is
// clamped, which puts everything before.
void split_at(store::Serial& serial, std::vector<store::Episode> all, std::size_t p) {
    p = std::min(p, all.size());
    serial.before.assign(std::make_move_iterator(all.begin()),
                         std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(p)));
    serial.after.assign(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(p)),
                        std::make_move_iterator(all.end()));
}

// Folds A to Z only and compares other bytes as they are, so UTF-8 text matches just when it is
// identical.
bool ascii_equal_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

enum class Digits : std::uint8_t { None, Ascii, Urdu };

// All ASCII digits, or all Extended Arabic-Indic digits (two bytes each, U+06F0-U+06F9).
Digits digits_kind(std::string_view text) {
    // Without this check an empty text would pass the test below, since all_of holds for an empty
    // range.
    if (text.empty())
        return Digits::None;
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Digits::Ascii;
    if (text.size() % 2 != 0)
        return Digits::None;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto trail = static_cast<unsigned char>(text[i + 1]);
        if (lead != 0xDB || trail < 0xB0 || trail > 0xB9)
            return Digits::None;
    }
    return Digits::Urdu;
}

} // namespace

// The kept digests, carets, tag images and page figures are tied to the episodes of one document,
// so they go before the new serial comes in. Digests are then made for the stored episodes alone;
// the open one is measured from the editor. Without a serial only the clearing takes place.
void open_serial(App& app, std::optional<store::Serial> serial) {
    auto& doc = app.document;
    doc.episode_digests.clear();
    doc.episode_carets.clear();
    doc.undo_tag_images.clear();
    doc.episode_page_figures.clear();
    doc.open_digest.reset();
    doc.serial = std::move(serial);
    if (!doc.serial)
        return;
    for (const auto* list : {&doc.serial->before, &doc.serial->after})
        for (const auto& episode : *list)
            doc.episode_digests[episode.id] = digest_of_image(episode);
}

// The one added is the open episode, which is in neither list. A document that is not a serial
// counts as one episode.
std::uint64_t episode_count(const App& app) {
    const auto& serial = app.document.serial;
    return serial ? serial->before.size() + serial->after.size() + 1 : 1;
}

std::uint64_t open_position(const App& app) {
    const auto& serial = app.document.serial;
    return serial ? serial->before.size() : 0;
}

std::uint64_t serial_word_total(const App& app) {
    const std::uint64_t open = app.editor.word_count();
    return app.document.serial ? open + stored_words(app) : open;
}

std::string today_text() {
    constexpr std::int64_t day = 86400;
    const std::int64_t local = unix_now() + local_utc_offset();
    // Rounds down for times before 1970 as well: -1 second gives day -1, where plain division
    // would give day 0.
    const std::int64_t number = local >= 0 ? local / day : -((-local + day - 1) / day);
    return core::civil_date(number);
}

void record_writing_progress(App& app) {
    const std::int64_t local = unix_now() + local_utc_offset();
    // Adding a day before the second remainder keeps the hour within 0 to 23 when local is
    // negative: -1 gives 86399 seconds, which is hour 23.
    const auto hour = static_cast<std::size_t>(((local % 86400) + 86400) % 86400 / 3600);
    // The editor counts only its own script, so the words of the stored episodes are handed to the
    // log beside it.
    app.editor.log_writing(today_text(), hour, app.document.serial ? stored_words(app) : 0);
}

// Packs the open episode into an image and leaves its digest and caret under its id for the time
// it is stored. It does not touch the lists: the caller places the returned episode and installs
// another. Until then the open episode counts both in the editor and among the digests, so callers
// take their word totals before calling this. Without a serial, or when the image cannot be made,
// the answer is none.
std::optional<StoredOpen> save_open_episode(App& app) {
    // The log is brought up to date first, so that the copy in carried includes the words written
    // up to now.
    record_writing_progress(app);
    auto image = store::episode_image_from_editor(app.editor.script());
    if (!image) {
        const std::filesystem::path file =
            app.document.document_path.value_or(std::filesystem::path("serial.darv"));
        show_notice(app,
                    documents::file_failure_notice(documents::FileAction::Save, file,
                                                   image.error().message()),
                    NoticeKind::Warning);
        return std::nullopt;
    }
    SharedDigest digest = open_episode_digest(app);
    Carried carried{app.editor.script().profiles, app.editor.script().writing};
    auto& serial = app.document.serial;
    if (!serial)
        return std::nullopt;
    const std::int64_t id = serial->episode_id;
    app.document.episode_digests[id] = std::move(digest);
    app.document.episode_carets[id] = app.editor.selection().caret;
    return StoredOpen{std::move(carried), store::Episode::from_image(id, std::move(*image))};
}

std::optional<core::Script> load_episode_image(App& app, const store::Episode& episode) {
    auto script = store::episode_script_from_image(*episode.image);
    if (!script) {
        open_failed(app, script.error().message());
        return std::nullopt;
    }
    return std::move(*script);
}

// Opens a stored episode under its id. The carried profiles and log replace those in its image,
// which date from when it was stored. Its digest goes because the editor now speaks for it, while
// its caret entry is only read.
void install_episode(App& app, std::int64_t id, core::Script script, Carried carried,
                     bool mark_changed) {
    script.profiles = std::move(carried.profiles);
    script.writing = std::move(carried.writing);
    std::optional<editor::TextPos> caret;
    if (app.document.serial) {
        app.document.serial->episode_id = id;
        app.document.episode_digests.erase(id);
        if (auto it = app.document.episode_carets.find(id); it != app.document.episode_carets.end())
            caret = it->second;
    }
    install_episode_script(app, std::move(script), caret, mark_changed);
}

// The mark sits on the editor, so it is lost when the editor is replaced and has to be set after
// that.
void mark_document_changed(App& app) {
    app.editor.set_saved_revision(never_saved);
}

// Replaces the editor and resets what depended on the old script: overlays, comparison, report,
// completions, scroll position, pages and search matches. The caller must have stored the old
// script by now, since it is gone after this. It does not touch the episode lists or the open id.
void install_episode_script(App& app, core::Script script, std::optional<editor::TextPos> caret,
                            bool mark_changed) {
    close_transient_overlays(app);
    app.document.compare_view.reset();
    app.main.report_open = false;
    app.editor = editor::Editor(std::move(script));
    app.document.document_generation += 1;
    // The revision refers to the editor that has just been replaced and says nothing about the new
    // one.
    app.document.autosaved_revision.reset();
    app.document.open_digest.reset();
    if (app.document.serial)
        app.document.undo_tag_images.clear();
    const auto& blocks = app.editor.script().blocks;
    const auto heading = std::find_if(blocks.begin(), blocks.end(), [](const core::Block& b) {
        return b.kind == core::BlockKind::SceneHeading;
    });
    // The caret goes back to where the episode was left, or else to the start of its first scene
    // heading; with neither it stays where a new editor puts it.
    if (caret)
        app.editor.set_caret(caret->block, caret->byte, editor::SelectMode::Move);
    else if (heading != blocks.end())
        app.editor.set_caret(static_cast<std::size_t>(heading - blocks.begin()), 0,
                             editor::SelectMode::Move);
    if (mark_changed)
        mark_document_changed(app);
    app.completion.completions.reset();
    app.pages.scroll_y = 0;
    pages::repaginate(app);
    pages::invalidate_page_rasters(app);
    // The board stays open, but without the card that was opened on the old script.
    if (app.main.main_mode == BoardMode::BoardWithCard)
        app.main.main_mode = BoardMode::Board;
    refresh_find_after_episode_change(app);
}

// The matches are worked out again even when the find bar is closed; the per-episode cache is
// dropped only while it is open.
void refresh_find_after_episode_change(App& app) {
    if (app.find.open)
        app.find.episode_cache.reset();
    (void)find::recompute_matches(app, false);
}

// Goes to the episode at zero-based place i. The open place itself, or one past the end, does
// nothing.
Task go_to_episode(App& app, std::uint64_t i) {
    auto& serial = app.document.serial;
    if (!serial || i == serial->before.size() || i >= episode_count(app))
        return Task::none();
    const std::size_t before = serial->before.size();
    // A copy, because the lists are rebuilt below before its id is used. With two episodes before
    // the open one, i = 4 is after[1], since place 2 is the open episode.
    const store::Episode target =
        i < before ? serial->before[i] : serial->after[i - before - 1];
    auto script = load_episode_image(app, target);
    if (!script)
        return Task::none();
    // Read before the editor is replaced, so that unsaved changes still show after the switch and
    // a document without any stays unchanged.
    const bool changed = app.editor.revision() != app.editor.saved_revision();
    const std::uint64_t previous_total = serial_word_total(app);
    auto stored = save_open_episode(app);
    if (!stored)
        return Task::none();
    // With A and B before, C open and D after, going to 0 makes A B C D, takes out A and splits at
    // 0: nothing before, and B C D after.
    auto all = full_order(*serial, std::move(stored->episode));
    all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
    split_at(*serial, std::move(all), i);
    install_episode(app, target.id, std::move(*script), std::move(stored->carried), changed);
    log_serial_word_change(app, previous_total);
    return pages::scroll_caret_into_view(app);
}

Task go_to_episode_offset(App& app, std::int64_t offset) {
    if (!app.document.serial)
        return Task::none();
    // A negative offset works through unsigned wrap-around: from place 2, -1 gives 1, while from
    // place 0 it gives a huge number that the next check turns away.
    const std::uint64_t target = open_position(app) + static_cast<std::uint64_t>(offset);
    if (target >= episode_count(app))
        return Task::none();
    return go_to_episode(app, target);
}

// Keeps the centered lines of the open episode as the frame of a new one and leaves out the rest.
// A centered line directly followed by a scene heading gets an empty heading after it, so two
// centered lines, a heading and some action become the two lines and one blank heading. At least
// one heading is present in the end, which add_episode uses to place the caret.
std::vector<core::Block> new_episode_blocks(const editor::Editor& editor) {
    const auto& blocks = editor.script().blocks;
    std::vector<core::Block> out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind != core::BlockKind::Centered)
            continue;
        core::Block line = core::make_block(core::BlockKind::Centered, blocks[i].text,
                                            blocks[i].marks);
        line.page_break_before = blocks[i].page_break_before;
        out.push_back(std::move(line));
        if (i + 1 < blocks.size() && blocks[i + 1].kind == core::BlockKind::SceneHeading)
            out.push_back(core::make_block(core::BlockKind::SceneHeading));
    }
    if (std::none_of(out.begin(), out.end(), [](const core::Block& b) {
            return b.kind == core::BlockKind::SceneHeading;
        }))
        out.push_back(core::make_block(core::BlockKind::SceneHeading));
    return out;
}

namespace {

// The number of a title-page line of the form "Episode 3", "EP. 12" or "قسط نمبر ۳" (the word,
// a space, then ASCII or Urdu digits alone), with where the digits start and which they are.
struct NumberedLine {
    std::string_view word;
    Digits digits = Digits::None;
    std::uint64_t number = 0;
};

std::optional<NumberedLine> numbered_line(std::string_view line) {
    const std::string_view value = core::trim_white_space(line);
    // The last space is the divider, because the word itself may hold one, as "قسط نمبر" does. A
    // line without a space cannot match.
    const std::size_t space = value.rfind(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::string_view word = core::trim_white_space(value.substr(0, space));
    const std::string_view digits = value.substr(space + 1);
    const Digits kind = digits_kind(digits);
    if (kind == Digits::None)
        return std::nullopt;
    if (!ascii_equal_folded(word, "episode") && !ascii_equal_folded(word, "ep.") &&
        word != "قسط" && word != "قسط نمبر")
        return std::nullopt;
    std::uint64_t number = 0;
    const std::size_t step = kind == Digits::Urdu ? 2 : 1;
    for (std::size_t i = 0; i < digits.size(); i += step) {
        const unsigned d = kind == Digits::Urdu
                               ? static_cast<unsigned char>(digits[i + 1]) - 0xB0
                               : static_cast<unsigned>(digits[i] - '0');
        // True just when number * 10 + d would exceed 64 bits; such a line counts as unnumbered
        // instead of wrapping to a small number. "12" runs through 1 and then 12.
        if (number > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            return std::nullopt;
        number = number * 10 + d;
    }
    return NumberedLine{word, kind, number};
}

// A field's value with every numbered line set to `number`; none when nothing changes. A title
// page keeps the episode on a line of its own ("بارش" above "قسط ۲"), so each line counts.
std::optional<std::string> renumbered_value(std::string_view value, std::uint64_t number) {
    std::string out;
    bool changed = false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(value.find('\n', start), value.size());
        const std::string_view line = value.substr(start, end - start);
        const auto numbered = numbered_line(line);
        if (numbered && numbered->number != number) {
            out += std::string(numbered->word) + " " +
                   core::number_text(number, numbered->digits == Digits::Urdu);
            changed = true;
        } else {
            out += line;
        }
        if (end == value.size())
            break;
        out += '\n';
        start = end + 1;
    }
    if (!changed)
        return std::nullopt;
    return out;
}

} // namespace

// The first numbered line in field order decides; later ones are not looked at.
std::optional<std::uint64_t> title_episode_number(const std::vector<core::TitleField>& fields) {
    for (const auto& field : fields) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = std::min(field.value.find('\n', start), field.value.size());
            if (auto numbered = numbered_line(std::string_view(field.value).substr(start, end - start)))
                return numbered->number;
            if (end == field.value.size())
                break;
            start = end + 1;
        }
    }
    return std::nullopt;
}

std::vector<core::TitleField> renumbered_title_page(std::vector<core::TitleField> fields,
                                                    std::uint64_t number) {
    for (auto& field : fields)
        if (auto value = renumbered_value(field.value, number)) {
            field.value = std::move(*value);
            // The marks were made for the old text, so they go with it. Fields whose text does not
            // change keep theirs.
            field.marks.clear();
        }
    return fields;
}

std::vector<core::TitleField> new_episode_title_page(const editor::Editor& editor,
                                                     std::uint64_t number) {
    return renumbered_title_page(editor.script().title.fields, number);
}

// Brings the numbers on title pages in line with the order, and so runs after the lists have been
// rearranged and the open episode installed. An unreadable episode, or one without a number, is
// passed over.
void keep_episode_numbers(App& app) {
    auto& serial = app.document.serial;
    if (!serial)
        return;
    auto& digests = app.document.episode_digests;
    // Only an episode whose digest shows a number other than its place is read and written
    // again, so a reorder costs nothing for title pages without one.
    const auto renumber_stored = [&](store::Episode& episode, std::uint64_t position) {
        const auto digest = digests.find(episode.id);
        if (digest == digests.end() || !digest->second || !digest->second->title_number ||
            *digest->second->title_number == position + 1)
            return;
        auto script = store::episode_script_from_image(*episode.image);
        if (!script)
            return;
        script->title.fields = renumbered_title_page(std::move(script->title.fields), position + 1);
        auto image = store::episode_image_from_editor(*script);
        if (!image) {
            spdlog::warn("episode {} keeps its old number: {}", episode.id,
                         image.error().message());
            return;
        }
        episode = store::Episode::from_image(episode.id, std::move(*image));
        // The digest is made again with the image, so the next run sees the new number and leaves
        // the episode alone.
        digest->second = std::make_shared<const EpisodeDigest>(episode_digest(*script));
    };
    std::uint64_t position = 0;
    for (auto& episode : serial->before)
        renumber_stored(episode, position++);
    // The open episode takes its turn in the count, so the stored ones after it get the right
    // places.
    const std::uint64_t open = position++;
    for (auto& episode : serial->after)
        renumber_stored(episode, position++);
    // The open episode's title page lives outside its undo history, as every title-page edit.
    const auto& fields = app.editor.script().title.fields;
    // A title page without a number counts as right, so none is ever added to it.
    if (title_episode_number(fields).value_or(open + 1) == open + 1)
        return;
    const std::vector<core::TitleField> renumbered = renumbered_title_page(fields, open + 1);
    // Both lists hold the same fields in the same order, so one index serves both, and only
    // changed values go to the editor.
    for (std::size_t i = 0; i < renumbered.size(); ++i)
        if (renumbered[i].value != app.editor.script().title.fields[i].value)
            app.editor.set_title_field(renumbered[i].key, renumbered[i].value);
    app.document.open_digest.reset();
}

// Puts a new episode directly after the open one and opens it. A plain document first becomes a
// serial whose sole episode has id 0, with 1 as the next id.
Task add_episode(App& app) {
    if (!app.document.serial)
        open_serial(app, store::Serial{{}, {}, 0, 1});
    auto& serial = app.document.serial;
    // The open episode is number before.size() + 1 and the new one follows it: with two before,
    // the open one is 3 and the new one 4. Later episodes are renumbered further down.
    const std::uint64_t number = serial->before.size() + 2;
    core::Script script;
    script.blocks = new_episode_blocks(app.editor);
    script.title.fields = new_episode_title_page(app.editor, number);
    const auto& open = app.editor.script().settings;
    script.settings.numerals = open.numerals;
    script.settings.paper = open.paper;
    script.settings.scene_numbers = open.scene_numbers;
    script.settings.auto_continued = open.auto_continued;
    script.settings.language = open.language;
    script.settings.mark_revisions = false;
    script.settings.revision = 0;
    std::optional<editor::TextPos> caret;
    for (std::size_t i = 0; i < script.blocks.size(); ++i)
        if (script.blocks[i].kind == core::BlockKind::SceneHeading) {
            caret = editor::TextPos{i, 0};
            break;
        }
    // Taken before the open episode is stored, while its words still count once.
    const std::uint64_t previous_total = serial_word_total(app);
    auto stored = save_open_episode(app);
    if (!stored)
        return Task::none();
    serial->before.push_back(std::move(stored->episode));
    // Ids are handed out upwards and not taken back when an episode is cut, so a restored episode
    // cannot meet its id on another one.
    serial->episode_id = serial->next_episode_id;
    serial->next_episode_id += 1;
    script.profiles = std::move(stored->carried.profiles);
    script.writing = std::move(stored->carried.writing);
    install_episode_script(app, std::move(script), caret, true);
    keep_episode_numbers(app);
    log_serial_word_change(app, previous_total);
    show_notice(app, [&](bool u) { return std::string(episode_added_notice(u, app.document.serial->before.size() + 1)); },
                NoticeKind::Success);
    return pages::scroll_caret_into_view(app);
}

// Takes the open episode out and opens the next one, or the one before it when the last is cut.
// The episode goes to cut_episode with its place, ready for the notice's restore action. A new cut
// replaces the one kept before.
Task cut_episode(App& app) {
    auto& serial = app.document.serial;
    if (!serial)
        return Task::none();
    if (episode_count(app) == 1) {
        show_notice(app,
                    [&](bool u) { return std::string(u ? "ڈرامے میں کم از کم ایک قسط رہتی ہے۔"
                              : "A serial keeps at least one episode."); },
                    NoticeKind::Warning);
        return Task::none();
    }
    const bool next = !serial->after.empty();
    // A copy, because the entry is removed from its list before the id is used.
    const store::Episode target = next ? serial->after.front() : serial->before.back();
    auto script = load_episode_image(app, target);
    if (!script)
        return Task::none();
    auto stored = save_open_episode(app);
    if (!stored)
        return Task::none();
    const std::uint64_t position = serial->before.size();
    // Storing the episode has just added its digest, which would keep its words in the serial's
    // total. Its caret entry stays, so a restored episode opens where it was left.
    app.document.episode_digests.erase(serial->episode_id);
    if (next)
        serial->after.erase(serial->after.begin());
    else
        serial->before.pop_back();
    app.document.cut_episode = CutEpisode{std::move(stored->episode), position};
    install_episode(app, target.id, std::move(*script), std::move(stored->carried), true);
    keep_episode_numbers(app);
    show_notice_with_action(app, [&](bool u) { return std::string(cut_episode_notice(u, position + 1)); },
                            NoticeAction{NoticeAction::RestoreCutEpisode{}}, true);
    return pages::scroll_caret_into_view(app);
}

// Puts the cut episode back at its old place and opens it, while the episode open until now joins
// the stored ones. If B was cut from A B C, then A C is split at 1, with A before and C after.
// When a step fails, the cut episode goes back to where it was kept, so the action can be tried
// again.
Task restore_removed_episode(App& app) {
    std::optional<CutEpisode> cut = std::move(app.document.cut_episode);
    app.document.cut_episode.reset();
    if (!cut || !app.document.serial)
        return Task::none();
    auto script = load_episode_image(app, cut->episode);
    if (!script) {
        app.document.cut_episode = std::move(cut);
        return Task::none();
    }
    auto stored = save_open_episode(app);
    if (!stored) {
        app.document.cut_episode = std::move(cut);
        return Task::none();
    }
    auto& serial = *app.document.serial;
    auto all = full_order(serial, std::move(stored->episode));
    split_at(serial, std::move(all), static_cast<std::size_t>(cut->position));
    app.notice.reset();
    install_episode(app, cut->episode.id, std::move(*script), std::move(stored->carried), true);
    keep_episode_numbers(app);
    return pages::scroll_caret_into_view(app);
}

// Moves the open episode one place by passing its neighbour across it; the editor keeps its
// script, caret and undo history. With A and B before and D after, -1 leaves A before and B D
// after, so the open episode goes from 3 to 2. At either end nothing happens.
void move_episode(App& app, std::int64_t direction) {
    auto& serial = app.document.serial;
    if (!serial || (direction != -1 && direction != 1))
        return;
    if (direction == -1) {
        if (serial->before.empty())
            return;
        serial->after.insert(serial->after.begin(), std::move(serial->before.back()));
        serial->before.pop_back();
    } else {
        if (serial->after.empty())
            return;
        serial->before.push_back(std::move(serial->after.front()));
        serial->after.erase(serial->after.begin());
    }
    keep_episode_numbers(app);
    app.document.document_generation += 1;
    // The order is not part of the editor's script, so its revision alone would not show the move
    // as a change to save.
    mark_document_changed(app);
    refresh_find_after_episode_change(app);
    show_notice(app, [&](bool u) { return std::string(now_episode_notice(u, serial->before.size() + 1)); },
                NoticeKind::Success);
}

// Drops a half-made comment together with the overlays, so that it cannot carry over to the
// episode opened next.
void close_transient_overlays(App& app) {
    overlays::close_overlays(app);
    app.side.comment_composer = CommentComposer{};
}

} // namespace darv::app::serial

/*
 * Writes a whole script into the database tables and reads it back. Blocks are numbered from 0 by
 * their place in the list, and that position ties the rows of the side tables, such as notes, tags
 * and comments, to their block. Writing empties the script tables first and then fills them.
 * Reading checks the format, loads the settings, title and blocks, and only then attaches the side
 * rows. Many odd values fall back to a default on reading, while a failed database call ends the
 * work and returns its error.
 */
#include "clock.h"
#include "stored_names.h"

#include <darv/store/document_database.h>
#include <darv/store/marks.h>
#include <darv/store/script_rows.h>

#include <limits>
#include <optional>

namespace darv::store {

namespace {

using core::Block;
using core::Script;

// Held as a signed 64-bit value so that the range check compares like with like and negatives stay
// negative.
constexpr std::int64_t u32_max = std::numeric_limits<std::uint32_t>::max();

// A value out of range becomes 0 instead of wrapping: 4294967297 gives 0, where a bare cast would
// give 1.
std::uint32_t u32_or_zero(std::int64_t value) {
    return value >= 0 && value <= u32_max ? static_cast<std::uint32_t>(value) : 0;
}

const char* flag_text(bool flag) {
    return flag ? "1" : "0";
}

// Every setting is stored as text under its key, and read_settings must look for the same keys and
// spellings. The rows are plain inserts, which relies on write_script having emptied the table
// first.
StoreResult<void> write_meta(Database& db, const core::ScriptSettings& settings) {
    auto insert = DARV_TRY(db.prepare("INSERT INTO meta (key, value) VALUES (?1, ?2)"));
    // check_format refuses a database without this row, so it must be written on every save.
    DARV_TRY(insert.run_with("format", "1"));
    DARV_TRY(insert.run_with("language", stored_name(settings.language)));
    DARV_TRY(insert.run_with("numerals", stored_name(settings.numerals)));
    DARV_TRY(insert.run_with("paper", stored_name(settings.paper)));
    DARV_TRY(insert.run_with("scene_numbers", flag_text(settings.scene_numbers)));
    DARV_TRY(insert.run_with("auto_continued", flag_text(settings.auto_continued)));
    DARV_TRY(insert.run_with("revision", std::to_string(settings.revision)));
    DARV_TRY(insert.run_with("mark_revisions", flag_text(settings.mark_revisions)));
    // The time of the save is part of the data, so the same script written at two different
    // seconds gives different rows, and a different image when packed by script_to_blob.
    // read_settings does not load it.
    DARV_TRY(insert.run_with("saved_at", std::to_string(unix_seconds_now())));
    return {};
}

// The inserts that write_block needs, prepared once and reused for every block instead of being
// compiled again each time.
struct BlockStatements {
    Statement blocks;
    Statement notes;
    Statement tags;
    Statement revisions;
    Statement scene_numbers;
    Statement page_locks;
    Statement comments;
    Statement alternates;
};

// The numbered parameters here must stay in step with the argument order of the run_with calls in
// write_block.
StoreResult<BlockStatements> prepare_block_statements(Database& db) {
    auto blocks =
        DARV_TRY(db.prepare("INSERT INTO blocks (pos, kind, text, marks, dual, page_break)\n"
                            "             VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    auto notes = DARV_TRY(db.prepare("INSERT INTO notes (pos, note) VALUES (?1, ?2)"));
    auto tags = DARV_TRY(db.prepare("INSERT INTO tags (pos, tag) VALUES (?1, ?2)"));
    auto revisions = DARV_TRY(db.prepare("INSERT INTO revisions (pos, level) VALUES (?1, ?2)"));
    auto scene_numbers =
        DARV_TRY(db.prepare("INSERT INTO scene_numbers (pos, label) VALUES (?1, ?2)"));
    auto page_locks =
        DARV_TRY(db.prepare("INSERT INTO page_locks (pos, label, continued) VALUES (?1, ?2, ?3)"));
    auto comments =
        DARV_TRY(db.prepare("INSERT INTO comments (pos, ord, quote, body, author, day, resolved)\n"
                            "             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    auto alternates = DARV_TRY(
        db.prepare("INSERT INTO alternates (pos, ord, text, marks) VALUES (?1, ?2, ?3, ?4)"));
    // The values fill the struct in the order its fields are declared. All of them have the same
    // type, so swapping two would still compile and would send rows to the wrong table.
    return BlockStatements{std::move(blocks),    std::move(notes),         std::move(tags),
                           std::move(revisions), std::move(scene_numbers), std::move(page_locks),
                           std::move(comments),  std::move(alternates)};
}

// Writes one block and its side rows under the same position. With three versions and alternate_at
// 1, the versions get ord 0, 2 and 3, and the missing 1 records where the current text belongs.
StoreResult<void> write_block(BlockStatements& s, std::int64_t pos, const Block& block) {
    // The ord numbers leave a gap where the current text sits among the versions.
    const std::uint64_t limit =
        std::min<std::uint64_t>(block.alternate_at, block.alternates.size());
    // An alternate_at past the end was cut down to the number of versions above. Three versions
    // then get 0, 1 and 2 with no gap, which reads back as the current text coming last.
    for (std::size_t i = 0; i < block.alternates.size(); ++i) {
        const auto& alternate = block.alternates[i];
        const std::uint64_t ord = i < limit ? i : i + 1;
        DARV_TRY(s.alternates.run_with(pos, ord, alternate.text, marks_text(alternate.marks)));
    }
    DARV_TRY(s.blocks.run_with(pos, core::block_kind_name(block.kind), block.text,
                               marks_text(block.marks), block.dual ? 1 : 0,
                               block.page_break_before ? 1 : 0));
    // From here on a row is written only when the block has something to store. A missing row
    // therefore means no note, tag, revision, scene number or page lock, and the reader leaves the
    // block's field as it was built.
    if (!block.note.empty())
        DARV_TRY(s.notes.run_with(pos, block.note));
    if (block.tag)
        DARV_TRY(s.tags.run_with(pos, core::tag_colour_name(*block.tag)));
    if (block.revision)
        DARV_TRY(s.revisions.run_with(pos, *block.revision));
    if (block.scene_number)
        DARV_TRY(s.scene_numbers.run_with(pos, *block.scene_number));
    if (block.page_lock)
        DARV_TRY(
            s.page_locks.run_with(pos, block.page_lock->label, block.page_lock->continued ? 1 : 0));
    // The index is stored as ord so that the comments of a block come back in the same order.
    for (std::size_t i = 0; i < block.comments.size(); ++i) {
        const auto& comment = block.comments[i];
        DARV_TRY(s.comments.run_with(pos, i, comment.quote, comment.text, comment.author,
                                     comment.day, comment.resolved ? 1 : 0));
    }
    return {};
}

// Reading

core::Language read_language(const std::optional<std::string>& value) {
    // An absent value equals none of these names, so a missing or unknown language ends up as
    // English.
    if (value == "ur")
        return core::Language::Urdu;
    if (value == "bilingual")
        return core::Language::Bilingual;
    return core::Language::English;
}

// Missing, empty, negative, non-numeric and too large values all give 0. "300" gives 0 and not the
// 44 that a bare cast to one byte would leave.
std::uint8_t read_revision_setting(const std::optional<std::string>& value) {
    if (!value || value->empty() || value->front() == '-')
        return 0;
    const auto number = parse_meta_integer(*value);
    return number && *number >= 0 && *number <= 255 ? static_cast<std::uint8_t>(*number) : 0;
}

// Reads each setting by its key. An unknown or missing name picks the fallback branch, Western
// numerals and US Letter paper, so a setting that a file lacks does not stop it from opening.
StoreResult<core::ScriptSettings> read_settings(Database& db) {
    core::ScriptSettings settings;
    settings.language = read_language(DARV_TRY(meta_value(db, "language")));
    settings.numerals = DARV_TRY(meta_value(db, "numerals")) == "urdu" ? core::Numerals::Urdu
                                                                       : core::Numerals::Western;
    settings.paper =
        DARV_TRY(meta_value(db, "paper")) == "a4" ? core::Paper::A4 : core::Paper::UsLetter;
    settings.scene_numbers = DARV_TRY(meta_value(db, "scene_numbers")) == "1";
    // This flag counts as on when its key is missing, unlike the other flags, which are on only
    // when the stored value is "1".
    const auto auto_continued = DARV_TRY(meta_value(db, "auto_continued"));
    settings.auto_continued = !auto_continued || *auto_continued == "1";
    settings.revision = read_revision_setting(DARV_TRY(meta_value(db, "revision")));
    settings.mark_revisions = DARV_TRY(meta_value(db, "mark_revisions")) == "1";
    return settings;
}

// The block a per-block row belongs to, or null for a position outside the list.
Block* block_at(std::vector<Block>& blocks, std::int64_t pos) {
    // The position is used directly as an index, which matches the numbering from 0 that
    // write_script gives. The sign is tested first because a negative value cast to unsigned would
    // be huge.
    if (pos < 0 || static_cast<std::uint64_t>(pos) >= blocks.size())
        return nullptr;
    return &blocks[static_cast<std::size_t>(pos)];
}

// Runs the query over every row when the table exists.
template <typename RowFn>
StoreResult<void> for_each_row(Database& db, std::string_view table, std::string_view sql,
                               RowFn&& row) {
    // A missing table counts as one with no rows, so a file without it still loads. The check must
    // come before the prepare, which fails on an unknown table.
    if (!DARV_TRY(table_exists(db, table)))
        return {};
    auto query = DARV_TRY(db.prepare(sql));
    // An error from the row function stops the loop and is returned, so rows after it are not
    // visited.
    while (DARV_TRY(query.step()))
        DARV_TRY(row(query));
    return {};
}

// Attaches the side rows to blocks that are already loaded. Rows whose position is outside the
// list are skipped, but their columns are read first, so an unreadable value fails the load even
// there. Where a block can hold just one value, a later row for the same position replaces an
// earlier one.
StoreResult<void> read_block_rows(Database& db, std::vector<Block>& blocks) {
    DARV_TRY(for_each_row(db, "tags", "SELECT pos, tag FROM tags",
                          [&](Statement& q) -> StoreResult<void> {
                              const auto pos = DARV_TRY(q.integer(0));
                              const auto name = DARV_TRY(q.text(1));
                              if (Block* block = block_at(blocks, pos))
                                  block->tag = core::parse_tag_colour(name);
                              return {};
                          }));
    DARV_TRY(for_each_row(db, "revisions", "SELECT pos, level FROM revisions",
                          [&](Statement& q) -> StoreResult<void> {
                              const auto pos = DARV_TRY(q.integer(0));
                              const auto level = DARV_TRY(q.integer(1));
                              if (Block* block = block_at(blocks, pos)) {
                                  // Cleared first so that the last row decides even when its level
                                  // is out of range: a level of 0 or 256 leaves the block with no
                                  // revision.
                                  block->revision = std::nullopt;
                                  if (level >= 1 && level <= 255)
                                      block->revision = static_cast<std::uint8_t>(level);
                              }
                              return {};
                          }));
    DARV_TRY(for_each_row(db, "scene_numbers", "SELECT pos, label FROM scene_numbers",
                          [&](Statement& q) -> StoreResult<void> {
                              const auto pos = DARV_TRY(q.integer(0));
                              auto label = DARV_TRY(q.text(1));
                              if (Block* block = block_at(blocks, pos))
                                  block->scene_number = std::move(label);
                              return {};
                          }));
    DARV_TRY(
        for_each_row(db, "page_locks", "SELECT pos, label, continued FROM page_locks",
                     [&](Statement& q) -> StoreResult<void> {
                         const auto pos = DARV_TRY(q.integer(0));
                         auto label = DARV_TRY(q.text(1));
                         const auto continued = DARV_TRY(q.integer(2));
                         if (Block* block = block_at(blocks, pos))
                             block->page_lock = core::PageLock{std::move(label), continued != 0};
                         return {};
                     }));
    // Comments are appended as they arrive, so the sort by ord is what keeps their order within a
    // block.
    DARV_TRY(for_each_row(
        db, "comments",
        "SELECT pos, quote, body, author, day, resolved FROM comments ORDER BY pos, ord",
        [&](Statement& q) -> StoreResult<void> {
            const auto pos = DARV_TRY(q.integer(0));
            core::Comment comment;
            comment.quote = DARV_TRY(q.text(1));
            comment.text = DARV_TRY(q.text(2));
            comment.author = DARV_TRY(q.text(3));
            comment.day = DARV_TRY(q.text(4));
            comment.resolved = DARV_TRY(q.integer(5)) != 0;
            if (Block* block = block_at(blocks, pos))
                block->comments.push_back(std::move(comment));
            return {};
        }));
    // The first gap in a block's ord numbers is where its current text sits.
    std::vector<bool> fixed(blocks.size(), false);
    // The sort by ord is needed here, since a gap can be seen only when the numbers arrive in
    // rising order. The flags in fixed record which blocks have had their gap found.
    DARV_TRY(for_each_row(
        db, "alternates", "SELECT pos, ord, text, marks FROM alternates ORDER BY pos, ord",
        [&](Statement& q) -> StoreResult<void> {
            const auto pos = DARV_TRY(q.integer(0));
            const auto ord = DARV_TRY(q.integer(1));
            core::Alternate alternate;
            alternate.text = DARV_TRY(q.text(2));
            alternate.marks = fit_marks(parse_marks(DARV_TRY(q.text(3))), alternate.text);
            Block* block = block_at(blocks, pos);
            if (block == nullptr)
                return {};
            const auto index = static_cast<std::size_t>(pos);
            const std::uint64_t count = block->alternates.size();
            // The count is the ord expected next. With rows 0, 2 and 3, row 2 arrives when the
            // count is 1, so alternate_at becomes 1. Row 3 also exceeds its count of 2, and
            // without the flag it would move the place to 2. A negative ord is kept as a version
            // but cannot mark a gap.
            if (!fixed[index] && ord >= 0 && static_cast<std::uint64_t>(ord) > count) {
                block->alternate_at = count;
                fixed[index] = true;
            }
            block->alternates.push_back(std::move(alternate));
            return {};
        }));
    // Without a gap the current text comes after all versions: ord 0 and 1 give alternate_at 2,
    // and a block with no versions gets 0.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (!fixed[i])
            blocks[i].alternate_at = blocks[i].alternates.size();
    }
    DARV_TRY(for_each_row(db, "notes", "SELECT pos, note FROM notes",
                          [&](Statement& q) -> StoreResult<void> {
                              const auto pos = DARV_TRY(q.integer(0));
                              auto note = DARV_TRY(q.text(1));
                              if (Block* block = block_at(blocks, pos))
                                  block->note = std::move(note);
                              return {};
                          }));
    return {};
}

// Loads the days first and then fills in their hours by matching the day text. The order matters,
// because an hour whose day is not yet in the log is dropped.
StoreResult<void> read_writing_log(Database& db, std::vector<core::WritingDay>& log) {
    DARV_TRY(for_each_row(db, "writing", "SELECT day, start, finish FROM writing ORDER BY day",
                          [&](Statement& q) -> StoreResult<void> {
                              core::WritingDay day;
                              day.day = DARV_TRY(q.text(0));
                              day.start = u32_or_zero(DARV_TRY(q.integer(1)));
                              day.finish = u32_or_zero(DARV_TRY(q.integer(2)));
                              log.push_back(std::move(day));
                              return {};
                          }));
    DARV_TRY(for_each_row(db, "writing_hours", "SELECT day, hour, words FROM writing_hours",
                          [&](Statement& q) -> StoreResult<void> {
                              const auto day = DARV_TRY(q.text(0));
                              const auto hour = DARV_TRY(q.integer(1));
                              const auto words = DARV_TRY(q.integer(2));
                              // Guards the array index below; a row with any other hour is skipped
                              // without failing the load.
                              if (hour < 0 || hour > 23)
                                  return {};
                              // Only the first entry with this day receives the words, and a day
                              // that is not found leaves the log unchanged.
                              for (auto& entry : log) {
                                  if (entry.day == day) {
                                      entry.hours[static_cast<std::size_t>(hour)] =
                                          u32_or_zero(words);
                                      break;
                                  }
                              }
                              return {};
                          }));
    return {};
}

} // namespace

// Tells a file that is not a Darv script from one written in a newer format. A missing or
// non-numeric format gives the first error; a number above newest_format gives the second and
// carries that number along.
StoreResult<void> check_format(Database& db) {
    const auto format = DARV_TRY(meta_value(db, "format"));
    if (!format)
        return darv::unexpected(StoreError::not_darv_script());
    const auto number = parse_meta_integer(*format);
    if (!number)
        return darv::unexpected(StoreError::not_darv_script());
    if (*number > newest_format)
        return darv::unexpected(StoreError::newer_format(*number));
    return {};
}

// Replaces the stored script with the given one. It starts no transaction itself, and a failure
// after the deletes leaves the tables partly filled, so the caller should hold one open around it,
// as script_to_blob does. The tables must already exist.
StoreResult<void> write_script(Database& db, const Script& given) {
    // Reading refuses text that is not UTF-8. A script holding some (an import the readers did
    // not mend) is mended here, marks moved with their text, so that what saved always opens.
    std::optional<Script> mended;
    if (!core::is_valid_utf8(given)) {
        mended = given;
        core::make_valid_utf8(*mended);
    }
    // Everything below must use this reference and not the argument, or unmended text could reach
    // the tables. The script is copied only when it needs mending.
    const Script& script = mended ? *mended : given;
    // A table that write_script fills must also be listed here, or rows from the previous save
    // would remain beside the new ones.
    for (const char* table :
         {"meta", "title", "blocks", "notes", "tags", "revisions", "scene_numbers", "profiles",
          "writing", "writing_hours", "page_locks", "comments", "alternates"}) {
        DARV_TRY(db.execute(std::string("DELETE FROM ") + table));
    }
    DARV_TRY(write_meta(db, script.settings));

    auto title =
        DARV_TRY(db.prepare("INSERT INTO title (pos, key, value, marks) VALUES (?1, ?2, ?3, ?4)"));
    // The index is stored as pos, which read_script sorts by to restore the order of the fields.
    for (std::size_t i = 0; i < script.title.fields.size(); ++i) {
        const auto& field = script.title.fields[i];
        DARV_TRY(title.run_with(i, field.key, field.value, marks_text(field.marks)));
    }

    // Block positions come from the list index, so they run from 0 without gaps, as block_at
    // expects when the side rows are read.
    auto statements = DARV_TRY(prepare_block_statements(db));
    for (std::size_t i = 0; i < script.blocks.size(); ++i)
        DARV_TRY(write_block(statements, static_cast<std::int64_t>(i), script.blocks[i]));

    auto profiles =
        DARV_TRY(db.prepare("INSERT INTO profiles (pos, name, note) VALUES (?1, ?2, ?3)"));
    for (std::size_t i = 0; i < script.profiles.size(); ++i)
        DARV_TRY(profiles.run_with(i, script.profiles[i].name, script.profiles[i].note));

    // With OR REPLACE, a log entry that collides with an earlier one on a unique key takes its
    // place instead of failing the save.
    auto writing = DARV_TRY(
        db.prepare("INSERT OR REPLACE INTO writing (day, start, finish) VALUES (?1, ?2, ?3)"));
    auto hours = DARV_TRY(
        db.prepare("INSERT OR REPLACE INTO writing_hours (day, hour, words) VALUES (?1, ?2, ?3)"));
    for (const auto& day : script.writing) {
        DARV_TRY(writing.run_with(day.day, day.start, day.finish));
        for (std::size_t hour = 0; hour < day.hours.size(); ++hour) {
            // Hours without words get no row, which keeps the table small; on reading, such an
            // hour keeps the value a new entry starts with.
            if (day.hours[hour] != 0)
                DARV_TRY(hours.run_with(day.day, hour, day.hours[hour]));
        }
    }
    return {};
}

// Builds the script in a fixed order: format check, settings, title, blocks, then everything that
// hangs on them. The title and blocks tables are queried directly, so a file lacking either one
// fails, while the tables read through for_each_row may be absent.
StoreResult<Script> read_script(Database& db) {
    DARV_TRY(check_format(db));
    Script script;
    script.settings = DARV_TRY(read_settings(db));

    auto title = DARV_TRY(db.prepare("SELECT key, value, marks FROM title ORDER BY pos"));
    while (DARV_TRY(title.step())) {
        core::TitleField field;
        field.key = DARV_TRY(title.text(0));
        field.value = DARV_TRY(title.text(1));
        // The value must be read before the marks, because fit_marks trims them to it and moves
        // their ends to character boundaries.
        field.marks = fit_marks(parse_marks(DARV_TRY(title.text(2))), field.value);
        script.title.fields.push_back(std::move(field));
    }

    auto blocks =
        DARV_TRY(db.prepare("SELECT kind, text, marks, dual, page_break FROM blocks ORDER BY pos"));
    while (DARV_TRY(blocks.step())) {
        Block block;
        // A kind name that is not recognised turns the block into an action, so its text is kept
        // instead of the load failing.
        block.kind =
            core::parse_block_kind(DARV_TRY(blocks.text(0))).value_or(core::BlockKind::Action);
        block.text = DARV_TRY(blocks.text(1));
        block.marks = fit_marks(parse_marks(DARV_TRY(blocks.text(2))), block.text);
        block.dual = DARV_TRY(blocks.integer(3)) != 0;
        block.page_break_before = DARV_TRY(blocks.integer(4)) != 0;
        script.blocks.push_back(std::move(block));
    }
    // Runs only once the list is complete, since a side row for a block not yet loaded would be
    // taken as out of range and skipped.
    DARV_TRY(read_block_rows(db, script.blocks));

    DARV_TRY(for_each_row(db, "profiles", "SELECT name, note FROM profiles ORDER BY pos",
                          [&](Statement& q) -> StoreResult<void> {
                              core::Profile profile;
                              profile.name = DARV_TRY(q.text(0));
                              profile.note = DARV_TRY(q.text(1));
                              script.profiles.push_back(std::move(profile));
                              return {};
                          }));
    // The log does not depend on the blocks, but its two tables must be read together because the
    // hours attach to the days.
    DARV_TRY(read_writing_log(db, script.writing));
    return script;
}

} // namespace darv::store

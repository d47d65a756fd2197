/*
 * Builds the inputs for store tests and gives tests a raw SQLite route into a file. The scripts
 * are put together in memory from two small helpers, with no random or clock values, so repeated
 * calls give equal content. The SQL functions open a connection on each call and close it before
 * returning. The only changing state shared between calls is the counter behind the folder names,
 * which is atomic so that fixtures on several threads draw different numbers.
 */
#include "support/store_fixtures.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>

namespace darv::store::testing {

namespace {

std::atomic<int> next_dir{0};

core::Mark mark(std::uint64_t start, std::uint64_t end, bool b, bool i, bool u) {
    return core::Mark{{start, end}, {b, i, u}};
}

core::Block block(core::BlockKind kind, std::string text) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

// The caller must close the handle even after a failed open, since SQLite can hand one back along
// with the error. The failed expectation does not stop the test. A missing file is created, not
// reported.
sqlite3* open_raw(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    EXPECT_EQ(rc, SQLITE_OK) << file;
    return db;
}

} // namespace

TempDir::TempDir() {
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the folder exists, for instance left by an earlier
    // process with the same id, and the loop tries the next number. Other errors throw, so a
    // missing base folder ends the loop.
    for (;;) {
        m_path = base / ("darv-store-test-" + std::to_string(::getpid()) + "-" +
                         std::to_string(next_dir++));
        if (std::filesystem::create_directory(m_path))
            break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // Owner rights come back first, because a folder that a test locked could be neither listed
    // nor emptied. The iterator enters a subfolder only when it advances, after the loop body has
    // unlocked it.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

core::Script full_script() {
    using core::BlockKind;
    core::Script script;
    script.title.fields = {
        {"Title", "THE LONG NIGHT", {mark(0, 3, true, false, true)}},
        {"Credit", "written by", {}},
        {"Author", "Amna Rafiq\nSaleem Javed", {mark(5, 10, false, true, false)}},
    };

    auto heading = block(BlockKind::SceneHeading, "INT. KITCHEN - NIGHT");
    heading.scene_number = "12A";
    heading.tag = core::TagColour::Blue;
    heading.note = "Shoot this one first.";
    heading.page_lock = core::PageLock{"4A", true};
    heading.page_break_before = true;
    script.blocks.push_back(heading);

    auto action = block(BlockKind::Action, "Rain hammers the window. \"Quiet\" \\ nothing.");
    // Ends are exclusive: 0 to 4 is "Rain", while 10 to 17 starts inside a word. The third mark
    // has every flag off, so code that drops such marks gives back a different list.
    action.marks = {mark(0, 4, true, false, false), mark(10, 17, false, true, true),
                    mark(18, 24, false, false, false)};
    action.revision = 3;
    action.tag = core::TagColour::Rose;
    action.comments = {
        {"Rain", "Too loud?", "Saleem", "2026-12-01", false},
        {"", "Fixed in the pass.", "", "2026-12-02", true},
    };
    script.blocks.push_back(action);

    script.blocks.push_back(block(BlockKind::Character, "AMNA"));
    script.blocks.push_back(block(BlockKind::Parenthetical, "(softly)"));

    auto line = block(BlockKind::Dialogue, "We wait until morning.");
    line.alternates = {{"We wait.", {mark(3, 7, false, true, false)}},
                       {"Morning, then.", {}},
                       {"We go now.", {mark(0, 2, true, true, true)}}};
    line.alternate_at = 1;
    line.revision = 255;
    script.blocks.push_back(line);

    auto cue = block(BlockKind::Character, "SALEEM");
    cue.dual = true;
    script.blocks.push_back(cue);

    auto urdu =
        block(BlockKind::Dialogue, "\xD8\xB5\xD8\xA8\xD8\xAD \xDB\x81\xD9\x88\xD9\x86\xDB\x92 "
                                   "\xD8\xAA\xDA\xA9");
    // Six bytes stand before the first space, so this mark ends on a word boundary when offsets
    // count bytes.
    urdu.marks = {mark(0, 6, true, false, false)};
    urdu.alternates = {{"\xD8\xA7\xD8\xA8\xDA\xBE\xDB\x8C", {}}};
    urdu.alternate_at = 0;
    urdu.tag = core::TagColour::Violet;
    script.blocks.push_back(urdu);

    auto more = block(BlockKind::Action, "She nods.");
    more.alternates = {{"She shrugs.", {}}, {"Nothing.", {}}};
    // Equal to the number of alternates, so one past the last index; the blocks above use 1 of
    // three and 0 of one.
    more.alternate_at = 2;
    more.tag = core::TagColour::Green;
    script.blocks.push_back(more);

    script.blocks.push_back(block(BlockKind::Transition, "CUT TO:"));
    auto shot = block(BlockKind::Shot, "CLOSE ON THE DOOR");
    shot.tag = core::TagColour::Orange;
    script.blocks.push_back(shot);
    script.blocks.push_back(block(BlockKind::Centered, "THE END"));
    script.blocks.push_back(block(BlockKind::Lyric, "Row, row, row"));
    script.blocks.push_back(block(BlockKind::Action, ""));

    script.profiles = {{"AMNA", "Thirty, a nurse."}, {"SALEEM", ""}};

    core::WritingDay first;
    first.day = "2026-11-30";
    first.hours[9] = 120;
    // The largest unsigned 32-bit value; a signed 32-bit integer would not hold it.
    first.hours[23] = 4294967295u;
    first.start = 1000;
    first.finish = 1400;
    core::WritingDay second;
    second.day = "2026-12-01";
    second.start = 1400;
    second.finish = 1400;
    script.writing = {first, second};

    script.settings.language = core::Language::Bilingual;
    script.settings.numerals = core::Numerals::Urdu;
    script.settings.paper = core::Paper::A4;
    script.settings.scene_numbers = true;
    script.settings.auto_continued = false;
    script.settings.revision = 200;
    script.settings.mark_revisions = true;
    return script;
}

core::Script long_script(std::size_t blocks) {
    using core::BlockKind;
    static const std::pair<BlockKind, const char*> pattern[] = {
        {BlockKind::SceneHeading, "INT. POLICE STATION - NIGHT"},
        {BlockKind::Action,
         "The room is quiet but for the hum of a broken fan. Files everywhere, stacked on every "
         "surface, some of them older than the building."},
        {BlockKind::Character, "INSPECTOR RAZA"},
        {BlockKind::Parenthetical, "(without looking up)"},
        {BlockKind::Dialogue, "You are late again. The third time this week, and it is Tuesday."},
        {BlockKind::Character, "NADIA"},
        {BlockKind::Dialogue, "The bridge was closed. I came the long way round, past the river."},
        {BlockKind::Action, "He finally looks up. Takes her in. Something has changed."},
        {BlockKind::Transition, "CUT TO:"},
    };
    core::Script script;
    script.title.fields = {{"Title", "A Generated Feature", {}}};
    for (std::size_t i = 0; i < blocks; ++i) {
        const auto& [kind, text] = pattern[i % std::size(pattern)];
        auto b = block(kind, text);
        // Actions have remainder 1 or 7 in the nine-entry pattern, and the second test thins them
        // out: blocks 1 and 25 get a mark, 7, 10, 16 and 19 do not.
        if (kind == BlockKind::Action && i % 4 == 1)
            b.marks = {mark(0, 8, true, false, false)};
        if (i % 50 == 0)
            b.note = "Check continuity here.";
        script.blocks.push_back(std::move(b));
    }
    return script;
}

void run_sql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = open_raw(file);
    char* error = nullptr;
    // Several statements may be given, split by semicolons; the first error stops the run.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "") << "\n" << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string query_text(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = open_raw(file);
    sqlite3_stmt* statement = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << "\n" << sql;
    } else if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(statement, 0);
        // The text belongs to the statement and is gone after finalize, so it is copied here.
        result = text == nullptr ? "NULL" : reinterpret_cast<const char*>(text);
    }
    // sqlite3_close refuses while a statement is open, so finalize comes first. After a failed
    // prepare the statement is null, which finalize accepts.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

std::int64_t query_int(const std::filesystem::path& file, const std::string& sql) {
    // std::stoll throws on text that is not a number, so no row or a NULL ends in an exception,
    // not a zero.
    return std::stoll(query_text(file, sql));
}

} // namespace darv::store::testing

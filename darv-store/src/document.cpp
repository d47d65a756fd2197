/*
 * Loads and saves a whole document as rows of an SQLite file. In a serial the open episode's
 * script lives in the script tables, and the other episodes are images in the episodes table, with
 * a gap left at the open one's position. Loading checks format and limits before it reads the
 * script, then adds origin losses and episodes. Saving to a file and building an image in memory
 * share one writer, which puts everything in a single transaction.
 */
#include <darv/store/document.h>
#include <darv/store/document_database.h>
#include <darv/store/load_limits.h>
#include <darv/store/script_rows.h>

#include <algorithm>
#include <map>
#include <string_view>

namespace darv::store {

namespace {

// A missing key and a value that is not a whole number both give an empty result, so callers can
// fall back with value_or. Only a failed read is an error.
StoreResult<std::optional<std::int64_t>> meta_integer(Database& db, std::string_view key) {
    const auto value = DARV_TRY(meta_value(db, key));
    if (!value)
        return std::optional<std::int64_t>();
    return parse_meta_integer(*value);
}

// Splits the rows around the open position. With rows at 0, 1 and 3 and episode_open at 2, the
// first two go before and the last goes after.
StoreResult<Serial> read_serial(Database& db) {
    Serial serial;
    serial.episode_id = DARV_TRY(meta_integer(db, "episode_id")).value_or(0);
    const std::int64_t open_position = DARV_TRY(meta_integer(db, "episode_open")).value_or(0);

    // The open episode has no row in the table, so its id has to enter the comparison here.
    std::int64_t largest_id = serial.episode_id;
    auto rows = DARV_TRY(db.prepare("SELECT pos, id, script FROM episodes ORDER BY pos"));
    while (DARV_TRY(rows.step())) {
        const std::int64_t pos = DARV_TRY(rows.integer(0));
        const std::int64_t id = DARV_TRY(rows.integer(1));
        auto episode = Episode::from_image(DARV_TRY(rows.blob(2)), id);
        largest_id = std::max(largest_id, id);
        (pos < open_position ? serial.before : serial.after).push_back(std::move(episode));
    }
    const std::int64_t stored_next = DARV_TRY(meta_integer(db, "next_episode_id")).value_or(0);
    // The largest id + 1 cannot overflow into a used id; at the very top it stays put.
    const std::int64_t after_largest =
        largest_id == std::numeric_limits<std::int64_t>::max() ? largest_id : largest_id + 1;
    // A stored counter may raise the next id but not lower it below one in use. With a largest id
    // of 7, a stored 12 gives 12, while a stored 3 or a missing value gives 8.
    serial.next_episode_id = std::max(stored_next, after_largest);
    return serial;
}

// The origin losses as one meta value, a name a word; a name the value could not give back as
// it is (empty, or holding a space) is left out.
std::string origin_losses_text(std::span<const std::string> names) {
    // The names "a", "b c" and "d" become "a d".
    std::string text;
    for (const std::string& name : names) {
        if (name.empty() || name.find(' ') != std::string::npos)
            continue;
        if (!text.empty())
            text += ' ';
        text += name;
    }
    return text;
}

// The inverse of origin_losses_text. Doubled, leading or trailing spaces produce empty words,
// which are skipped.
std::vector<std::string> origin_losses_of(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view name = text.substr(0, space);
        if (!name.empty())
            names.emplace_back(name);
        // The last word has no space after it. Adding 1 to npos would wrap to 0 and repeat the
        // same text forever, so the view is emptied instead.
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    return names;
}

bool has_alternates(const core::Script& script) {
    return std::any_of(script.blocks.begin(), script.blocks.end(),
                       [](const core::Block& block) { return !block.alternates.empty(); });
}

// What is compared to decide whether a row must be rewritten; the image itself is not read back.
struct StoredEpisode {
    std::int64_t id = 0;
    std::int64_t hash = 0;
};

// Brings the episodes table in line with the serial by touching only rows that differ. Without a
// serial nothing is wanted, so every row is deleted.
StoreResult<void> write_episodes(Database& db, const std::optional<Serial>& serial) {
    std::vector<std::pair<std::int64_t, const Episode*>> wanted;
    if (serial) {
        // The open episode's position is skipped: two episodes before and one after get positions
        // 0, 1 and 3.
        const auto open_position = static_cast<std::int64_t>(serial->before.size());
        for (std::size_t i = 0; i < serial->before.size(); ++i)
            wanted.emplace_back(static_cast<std::int64_t>(i), &serial->before[i]);
        for (std::size_t j = 0; j < serial->after.size(); ++j)
            wanted.emplace_back(open_position + 1 + static_cast<std::int64_t>(j),
                                &serial->after[j]);
    }

    // The rows are collected in full and the query is finalized at the end of the inner block, so
    // no read is under way when the table is changed.
    std::map<std::int64_t, StoredEpisode> stored;
    {
        auto rows = DARV_TRY(db.prepare("SELECT pos, id, hash FROM episodes"));
        while (DARV_TRY(rows.step())) {
            const std::int64_t pos = DARV_TRY(rows.integer(0));
            stored[pos] = {DARV_TRY(rows.integer(1)), DARV_TRY(rows.integer(2))};
        }
    }

    auto remove = DARV_TRY(db.prepare("DELETE FROM episodes WHERE pos = ?1"));
    for (const auto& [pos, row] : stored) {
        // Only the position counts here. A row whose episode has changed stays for now and is
        // replaced by the insert below.
        const bool kept = std::any_of(wanted.begin(), wanted.end(),
                                      [pos = pos](const auto& pair) { return pair.first == pos; });
        if (!kept)
            DARV_TRY(remove.run_with(pos));
    }

    auto insert = DARV_TRY(db.prepare(
        "INSERT OR REPLACE INTO episodes (pos, id, script, hash) VALUES (?1, ?2, ?3, ?4)"));
    for (const auto& [pos, episode] : wanted) {
        // The hash is compared in the signed form in which the column holds it.
        const auto hash = static_cast<std::int64_t>(episode->hash);
        const auto found = stored.find(pos);
        // An equal id and hash are taken to mean an equal image, so saving a long serial does not
        // rewrite untouched episodes.
        if (found != stored.end() && found->second.id == episode->id && found->second.hash == hash)
            continue;
        DARV_TRY(
            insert.run_with(pos, episode->id, episode->image ? *episode->image : Bytes(), hash));
    }
    return {};
}

// The rows of a whole document in one transaction on an open connection whose tables exist.
StoreResult<void> write_document(Database& db, const core::Script& script,
                                 const std::optional<Serial>& serial,
                                 std::span<const std::string> origin_losses) {
    // An early return from any step below destroys this object and rolls back, so the file keeps
    // its previous rows.
    auto transaction = DARV_TRY(Transaction::begin(db));
    DARV_TRY(write_script(db, script));
    auto set_meta =
        DARV_TRY(db.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES (?1, ?2)"));
    if (has_alternates(script))
        DARV_TRY(set_meta.run_with("format", "2"));
    // Only a document read from another program's file has the key, so every other file stays
    // one that earlier versions write into too.
    if (const std::string losses = origin_losses_text(origin_losses); !losses.empty())
        DARV_TRY(set_meta.run_with("origin_losses", losses));
    DARV_TRY(write_episodes(db, serial));
    // The number of episodes before the open one is also its position, which is how read_serial
    // finds the gap again.
    if (serial) {
        DARV_TRY(set_meta.run_with("serial", "1"));
        DARV_TRY(set_meta.run_with("episode_id", std::to_string(serial->episode_id)));
        DARV_TRY(set_meta.run_with("episode_open", std::to_string(serial->before.size())));
        DARV_TRY(set_meta.run_with("next_episode_id", std::to_string(serial->next_episode_id)));
        // The 1 stands for the open episode. A serial of that episode alone does not raise the
        // format; one neighbour makes two and does.
        if (serial->before.size() + serial->after.size() + 1 >= 2)
            DARV_TRY(set_meta.run_with("format", "2"));
    }
    return transaction.commit();
}

} // namespace

StoreResult<Document> load_document(const std::filesystem::path& path, const LoadLimits& limits) {
    // Declared before the read transaction, so the transaction ends while the connection is still
    // open.
    auto db = DARV_TRY(open_existing(path));
    // One read transaction, so a save by another connection cannot mix old and new rows.
    auto reading = DARV_TRY(ReadTransaction::begin(db));
    // A file that is no document, or a newer one, is told as that, whatever its size.
    DARV_TRY(check_format(db));
    DARV_TRY(check_load_limits(db, limits));
    Document document;
    document.script = DARV_TRY(read_script(db));
    if (const auto losses = DARV_TRY(meta_value(db, "origin_losses")))
        document.origin_losses = origin_losses_of(*losses);
    // A missing key does not equal "1" either, so a plain script returns here with serial left
    // unset.
    if (DARV_TRY(meta_value(db, "serial")) != "1")
        return document;
    document.serial = DARV_TRY(read_serial(db));
    return document;
}

// Loads the whole document, episodes included, so the same checks apply and the same errors can
// come back. The explicit move is needed because a member of a local is not moved by itself.
StoreResult<core::Script> load_script_only(const std::filesystem::path& path) {
    auto document = DARV_TRY(load_document(path));
    return std::move(document.script);
}

// Opening commits the tables in a transaction of its own. If the write then fails, the file has
// its tables and the rows it had before.
StoreResult<void> save_document(const std::filesystem::path& path, const core::Script& script,
                                const std::optional<Serial>& serial,
                                std::span<const std::string> origin_losses) {
    auto db = DARV_TRY(open_document(path));
    return write_document(db, script, serial, origin_losses);
}

StoreResult<Bytes> document_image(const core::Script& script, const std::optional<Serial>& serial,
                                  std::span<const std::string> origin_losses) {
    // No file is involved, so open_document does not run and the tables have to be created here
    // before the write.
    auto db = DARV_TRY(Database::open_memory());
    DARV_TRY(create_document_tables(db));
    DARV_TRY(write_document(db, script, serial, origin_losses));
    // The write has been committed by now, so the image holds the finished document.
    return db.serialize();
}

} // namespace darv::store

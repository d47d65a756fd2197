/*
 * Splits a clock reading into a local civil day and the seconds since local midnight, then uses
 * them twice: to feed the editor's writing log, and to decide whether a file about to be saved
 * over needs a version from the start of the day. The App remembers the last file, episode and day
 * asked about, so a repeated save yields no request.
 */
#include "documents/writing_progress.h"

#include "app/state.h"
#include "app/time_labels.h"
#include "documents/document_actions.h"
#include "kit/count_labels.h"

#include <darv/core/date.h>
#include <darv/store/snapshots.h>

#include <chrono>

namespace darv::app::documents {

namespace {

std::int64_t seconds_into_day(const LocalClock& clock) {
    const std::int64_t local = clock.now + clock.offset;
    // The second modulo brings negative local times into 0 to 86399: now 0 with offset -18000
    // gives -18000, then 68400, which is 19:00 on the day before.
    return ((local % 86400) + 86400) % 86400;
}

std::int64_t local_day_of(const LocalClock& clock) {
    const std::int64_t local = clock.now + clock.offset;
    // Taking the seconds off first makes the division exact, so days before 1970 round down: the
    // same reading gives -86400 / 86400 = -1, not 0.
    return (local - seconds_into_day(clock)) / 86400;
}

std::int64_t open_episode(const App& app) {
    return app.document.serial ? app.document.serial->episode_id : 0;
}

} // namespace

LocalClock LocalClock::system() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return {seconds < 0 ? 0 : std::int64_t(seconds), local_utc_offset()};
}

void record_writing_progress(App& app, LocalClock clock) {
    std::uint64_t extra = 0;
    // The other episodes' words, so the log counts the serial's whole total.
    if (app.document.serial)
        for (const auto& [id, digest] : app.document.episode_digests)
            if (id != app.document.serial->episode_id && digest)
                extra += digest->words;
    const std::string day = core::civil_date(local_day_of(clock));
    app.editor.log_writing(day, std::size_t(seconds_into_day(clock) / 3600), extra);
}

std::optional<DailyVersionRequest>
daily_version_request(App& app, const std::filesystem::path& path, LocalClock clock) {
    const auto& own = app.document.document_path;
    std::error_code error;
    if (!own || !same_path(*own, path) || !std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    const std::string today = core::civil_date(local_day_of(clock));
    const std::int64_t episode = open_episode(app);
    auto& key = app.document.daily_version_key;
    if (key && same_path(key->path, path) && key->episode == episode && key->day == today)
        return std::nullopt;
    // The key is set before the store is asked, so the store's outcome does not bring the request
    // back on the next save.
    key = DailyVersionKey{path, episode, today};
    const bool urdu = app.prefs.ui_language == UiLanguage::Urdu;
    const std::string date = date_label(urdu, today, local_day_of(clock));
    // With now 100000 and offset 3600, the local day is 17200 seconds old, so `since` is 82800.
    return DailyVersionRequest{path, urdu ? date + " کا آغاز" : "Start of " + date, episode,
                               clock.now - seconds_into_day(clock)};
}

void keep_daily_version(const std::optional<DailyVersionRequest>& request) {
    if (request)
        (void)store::add_daily_snapshot_if_due(request->path, request->episode, request->label,
                                               request->since);
}

} // namespace darv::app::documents

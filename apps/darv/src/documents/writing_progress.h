#pragma once

// The writing log kept current before every save and autosave and whenever a document is
// installed, and the daily-version request made before the document's own ".darv" file is
// written over: at most once per file, episode and local day in a run.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace darv::app {
struct App;
}

namespace darv::app::documents {

// A wall-clock reading: Unix seconds (0 before 1970) and the local offset from UTC.
struct LocalClock {
    std::int64_t now = 0;
    std::int64_t offset = 0;
    static LocalClock system();
};

// What the store needs to keep a file's content from before the day's first save.
struct DailyVersionRequest {
    std::filesystem::path path;
    std::string label;
    std::int64_t episode = 0;
    std::int64_t since = 0; // Unix seconds of today's local midnight
    bool operator==(const DailyVersionRequest&) const = default;
};

// Records the open script's word count (plus the words of a serial's other episodes) for the
// local day and hour.
void record_writing_progress(App& app, LocalClock clock = LocalClock::system());

// A request when `path` is the open document's existing file and the file, episode and day were
// not asked about yet this run; none otherwise.
std::optional<DailyVersionRequest> daily_version_request(App& app,
                                                         const std::filesystem::path& path,
                                                         LocalClock clock = LocalClock::system());

// Asks the store for the daily version when it is due; its outcome never stops a save.
void keep_daily_version(const std::optional<DailyVersionRequest>& request);

} // namespace darv::app::documents

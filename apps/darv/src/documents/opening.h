#pragma once

// Opening a file in the background. Reading a file and laying out its pages can take seconds
// for a long script, so both run as one job off the main thread: the window keeps drawing, a
// notice shows how far the open has come once it takes longer than half a second, and the
// writer can cancel it. The open document is replaced only once the new one is read and laid
// out, and a file that cannot be opened (too costly, unreadable, more than memory allows)
// leaves it as it was.

#include "app/task.h"
#include "documents/document_io.h"
#include "documents/messages.h"
#include "documents/open_progress.h"
#include "kit/ui_text.h"

#include <darv/core/script.h>
#include <darv/editor/editor.h>
#include <darv/layout/fonts.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace darv::app {
struct App;
}

namespace darv::app::documents {

// Everything the job needs, copied from the App when the open starts.
struct OpenRequest {
    std::filesystem::path path;
    UiLanguage language = UiLanguage::English;
    layout::FontContext fonts;
    layout::FontSettings font_settings;
    // The open document's settings, which a file of another kind than ".darv" takes over.
    core::ScriptSettings open_settings;
    // Called as each phase begins, on the job's thread; tests make allocations fail here.
    std::function<void(OpenPhase)> on_phase;
};

// The new document, read and laid out with a typesetter of its own that the App then takes
// over, so the first keystroke finds every layout in its cache.
struct OpenedDocument {
    // The script read is held by `editor` once the job has made it; `read` keeps the rest.
    ReadFile read;
    // Unrecognised InPage characters, counted here rather than on the main thread.
    std::uint64_t unrecognised = 0;
    core::ScriptSettings laid_out_with;
    std::optional<layout::Typesetter> typesetter;
    layout::PaginatedScript pages;
    // The editor of the script, its counts (words, cast, places) filled, so that neither the
    // install nor the first view after it goes through the whole script on the main thread.
    std::optional<editor::Editor> editor;
    // A ".darv" document's content hash, taken from what was read.
    std::optional<std::uint64_t> content_hash;
};

struct OpenOutcome {
    // Either the document, or why the file cannot be opened, or neither when it was cancelled.
    std::optional<OpenedDocument> document;
    std::optional<std::string> error;
};

// The job: reads, checks and lays out the file. Never throws: running out of memory anywhere
// in it is an outcome with the out-of-memory text.
std::shared_ptr<OpenOutcome> open_in_background(const OpenRequest& request,
                                                const std::shared_ptr<OpenProgress>& progress);

// Starts opening the file (a running open of another file is cancelled); the returned task is
// the job. The document arrives as `FileOpened`.
Task start_open(App& app, const std::filesystem::path& path);
// A file named at start-up that is short enough to lay out before the window's first frame
// (about 200 pages), so that frame shows its first page rather than the sample before it.
inline constexpr std::uintmax_t open_at_start_limit = 256 * 1024;
bool opens_before_first_frame(const std::filesystem::path& path);
// Opens the file at once, on the calling thread (the boot's, beside the window's making): the
// same job and install as `start_open` and `FileOpened`, the task being what the install asks.
Task open_now(App& app, const std::filesystem::path& path);
Task on_file_opened(App& app, const FileOpened& opened);
// Shows or updates the progress notice once the open has taken longer than the delay.
Task on_open_progress_tick(App& app);
// The open is forgotten at once; the job stops at its next step and its result is dropped.
Task cancel_open(App& app);

} // namespace darv::app::documents

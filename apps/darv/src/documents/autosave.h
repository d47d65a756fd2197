#pragma once

// The background autosave and the restore of recovery files. A tick copies the script on the main
// thread and writes it on the executor: into the document's own ".darv" file, or else into this
// run's recovery file with a sidecar naming where the work came from.

#include "app/task.h"
#include "documents/messages.h"

#include <darv/core/replaced_blocks.h>
#include <darv/core/script.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace darv::editor {
class Editor;
}

namespace darv::app::documents {

Task autosave_tick(App& app);
// Ends the write in flight; when a tick came meanwhile, the next write starts at once.
Task autosave_result(App& app, const AutosaveFinished& result);

// The system ends the program: no one is there to answer the save question, so unsaved work
// is written where the autosave puts it (the document's own ".darv" file, else this run's
// recovery file) at once, and the window closes. Work left in the recovery file stays there for
// the next start to offer, as after a crash; a document with nothing unsaved closes as the
// window's close does.
Task end_requested(App& app);

// Reopens a recovery file's work as an unsaved document under the path it came from.
Task restore_recovered_session(App& app, const std::filesystem::path& recovery_file);

// The lasting offer of a recovery file's work: "Darv found unsaved changes…" with Restore.
void offer_recovery(App& app, const std::filesystem::path& recovery_file);

// Deletes this run's recovery file and sidecar after any background write still in flight, which
// then writes nothing.
void remove_own_recovery_files(App& app);

// Holds the lock on this run's recovery file for as long as the process runs, so another copy
// never offers or deletes it; false when the lock cannot be taken.
bool claim_session(const std::filesystem::path& recovery_file);

// The copy of the script a background write takes. Copying a long script whole took the main
// thread milliseconds on every tick, so the copy a write is done with is kept and brought up to
// date from the blocks the editor replaced since: taking it costs what changed.
struct ScriptCopy {
    std::unique_ptr<core::Script> script;
    std::uint64_t editor_serial = 0;
    std::uint64_t change_count = 0;
    // Brought up to date from the replaced blocks rather than copied whole.
    bool followed = false;
};

// `copy` made equal to `now`, where only the blocks `replaced` names differ between them; false,
// and `copy` left as it was, when the change does not fit the copy's blocks.
bool follow_replaced_blocks(core::Script& copy, const core::Script& now,
                            const core::ReplacedBlocks& replaced);

// Holds the copy between writes. A write in flight still holds its own, so a copy taken
// meanwhile (the write at the program's end) is made whole; a write hands its copy back from
// whichever thread it ran on.
class ScriptCopies {
public:
    // The editor's script as it is now, for the caller alone to read.
    ScriptCopy take(const editor::Editor& editor);
    // A write is done with its copy: the next take starts from it.
    void give_back(ScriptCopy copy);

private:
    std::mutex m_mutex;
    std::optional<ScriptCopy> m_kept;
};

} // namespace darv::app::documents

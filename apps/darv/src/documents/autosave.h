#pragma once

// The background autosave and the restore of recovery files. A tick copies the script on the main
// thread and writes it on the executor: into the document's own ".darv" file, or else into this
// run's recovery file with a sidecar naming where the work came from.

#include "app/task.h"
#include "documents/messages.h"

#include <filesystem>
#include <optional>
#include <string>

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

} // namespace darv::app::documents

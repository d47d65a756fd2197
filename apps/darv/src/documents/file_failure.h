#pragma once

// What a writer is told when a file fails them. The layers below report a failure as text (the
// operating system's, SQLite's, the store's or a reader's); here that text, and a look at the
// path itself, name the cause, and each cause gets its own sentence in the interface language
// with the file's name: "Permission denied" or "Invalid argument" alone tells a writer neither
// which file nor what to do, and "check that the folder is writable" sends them to the wrong
// place when the file was another program's or came from a newer Darv.

#include "app/notices.h"
#include "kit/ui_text.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace darv::app::documents {

// What the writer was doing; each has its own opening words. Save covers Save As.
enum class FileAction : std::uint8_t { Open, Save, Export, Autosave };

// Why a file could not be read or written, as far as the program can tell.
enum class FileFailure : std::uint8_t {
    Unknown,          // only the lower layer's own text says
    NotFound,         // nothing at the path, or a folder on the way is gone
    PermissionDenied, // the system refuses this user
    IsFolder,
    NotAFile,         // a pipe, a device or a socket: nothing a script is saved in
    LinkLoop,         // links that lead round to themselves
    NameTooLong,
    ReadOnlyDisk,
    DiskFull,         // or the user's quota
    FileSizeLimit,    // the process may not write a file that large
    DiskError,
    InUse,            // another program holds the file's lock
    NotDarvDocument,  // a file or database of another program under a Darv name
    NewerFormat,      // a Darv document of a format this version does not know
    Damaged,          // a Darv document whose database is corrupt
};

// The cause of `error` met while doing `action` with `path`. The error's text decides where it
// names a cause; otherwise the path is looked at (what is there, what may be done with it).
FileFailure classify_file_failure(FileAction action, const std::filesystem::path& path,
                                  std::string_view error);

// The reading of a file that is not a regular file (a pipe, a device) never ends or never
// starts: the refusal read_document_file gives for it, in the interface language.
std::string not_a_file_reason(const UiText& texts);

// The whole notice text: the action's opening words with the file's name, then the cause's
// sentence, or the error's own text where the cause is unknown.
std::string file_failure_text(const UiText& texts, FileAction action,
                              const std::filesystem::path& path, std::string_view error);

// The same for both interface languages, so the notice follows a switch of language.
NoticeTextFn file_failure_notice(FileAction action, const std::filesystem::path& path,
                                 std::string error);

// When not even this run's recovery copy can be written: the typing is on screen only, which
// the writer must be told plainly, with the cause.
NoticeTextFn unkept_work_notice(const std::filesystem::path& path, std::string error);

// The cause's sentence alone, for a notice with words of its own around it.
std::string file_failure_reason(const UiText& texts, FileAction action,
                                const std::filesystem::path& path, std::string_view error);

} // namespace darv::app::documents

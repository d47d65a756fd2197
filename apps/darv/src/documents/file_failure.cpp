#include "documents/file_failure.h"

#include "app/document_title.h"

#include <darv/store/store_error.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace darv::app::documents {

namespace {

// Opening words, as the fragments before and after the file's name.
constexpr std::size_t slot_open_before = 780;
constexpr std::size_t slot_save_before = 782;
constexpr std::size_t slot_export_before = 784;
constexpr std::size_t slot_autosave_before = 786;
// ". Check that the folder is writable and try again.": after a write error of unknown cause.
constexpr std::size_t slot_unknown_write_end = 487;
// The causes' sentences, one run of slots for reading and one for writing, in the order of
// FileFailure from NotFound on.
constexpr std::size_t slot_read_reasons = 790;
constexpr std::size_t slot_write_reasons = 810;
constexpr std::size_t slot_unkept_before = 830;
constexpr std::size_t slot_unkept_after = 831;

constexpr std::size_t reason_count = std::size_t(FileFailure::Damaged);

bool is_reading(FileAction action) {
    return action == FileAction::Open;
}

std::optional<FileFailure> failure_of_errno(int code) {
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return FileFailure::NotFound;
    case EACCES:
    case EPERM:
        return FileFailure::PermissionDenied;
    case EISDIR:
        return FileFailure::IsFolder;
    case ENXIO:
    case ENODEV:
    case ESPIPE:
        return FileFailure::NotAFile;
    case ELOOP:
        return FileFailure::LinkLoop;
    case ENAMETOOLONG:
        return FileFailure::NameTooLong;
    case EROFS:
        return FileFailure::ReadOnlyDisk;
    case ENOSPC:
    case EDQUOT:
        return FileFailure::DiskFull;
    case EFBIG:
        return FileFailure::FileSizeLimit;
    case EIO:
        return FileFailure::DiskError;
    case EBUSY:
    case ETXTBSY:
        return FileFailure::InUse;
    default:
        return std::nullopt;
    }
}

// The files layer reports the system's text for an error number (strerror). Only the numbers
// above name a cause of their own, so the text is compared with theirs.
std::optional<FileFailure> failure_of_system_text(std::string_view error) {
    static constexpr std::array codes{ENOENT, ENOTDIR, EACCES, EPERM,        EISDIR,
                                      ENXIO,  ENODEV,  ESPIPE, ELOOP,        ENAMETOOLONG,
                                      EROFS,  ENOSPC,  EDQUOT, EFBIG,        EIO,
                                      EBUSY,  ETXTBSY};
    for (int code : codes)
        if (error == std::strerror(code))
            return failure_of_errno(code);
    return std::nullopt;
}

// SQLite's own texts for its result codes (sqlite3_errstr), which the store passes on, and the
// store's refusals.
std::optional<FileFailure> failure_of_store_text(std::string_view error) {
    struct Known {
        std::string_view text;
        FileFailure failure;
    };
    static constexpr Known known[] = {
        {"database or disk is full", FileFailure::DiskFull},
        {"disk I/O error", FileFailure::DiskError},
        {"database is locked", FileFailure::InUse},
        {"database table is locked", FileFailure::InUse},
        {"file is not a database", FileFailure::NotDarvDocument},
        {"database disk image is malformed", FileFailure::Damaged},
        {"attempt to write a readonly database", FileFailure::PermissionDenied},
        {"access permission denied", FileFailure::PermissionDenied},
    };
    for (const Known& k : known)
        if (error == k.text)
            return k.failure;
    if (error == store::StoreError::not_darv_script().message())
        return FileFailure::NotDarvDocument;
    // The newer format's text carries the file's format number at its end.
    const std::string newer = store::StoreError::newer_format(0).message();
    const std::string_view newer_start = std::string_view(newer).substr(0, newer.rfind('0'));
    if (!newer_start.empty() && error.starts_with(newer_start))
        return FileFailure::NewerFormat;
    return std::nullopt;
}

// What the path itself shows: nothing there, a folder, a pipe or device, no permission, a
// read-only disk. For a write the folder it goes into counts as much as the file.
std::optional<FileFailure> failure_of_path(FileAction action, const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return FileFailure::IsFolder;
        if (!S_ISREG(info.st_mode))
            return FileFailure::NotAFile;
        if (::access(path.c_str(), is_reading(action) ? R_OK : W_OK) != 0)
            return failure_of_errno(errno);
        if (is_reading(action))
            return std::nullopt;
    } else if (errno != ENOENT || is_reading(action)) {
        return failure_of_errno(errno);
    }
    const std::filesystem::path folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    if (::stat(folder.c_str(), &info) != 0)
        return failure_of_errno(errno);
    if (!S_ISDIR(info.st_mode))
        return FileFailure::NotFound;
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return failure_of_errno(errno);
    return std::nullopt;
}

bool has_file_size_limit() {
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

std::pair<std::size_t, std::size_t> opening_slots(FileAction action) {
    switch (action) {
    case FileAction::Open:
        return {slot_open_before, slot_open_before + 1};
    case FileAction::Save:
        return {slot_save_before, slot_save_before + 1};
    case FileAction::Export:
        return {slot_export_before, slot_export_before + 1};
    case FileAction::Autosave:
        break;
    }
    return {slot_autosave_before, slot_autosave_before + 1};
}

std::string reason_text(const UiText& texts, FileAction action, FileFailure failure) {
    const std::size_t first = is_reading(action) ? slot_read_reasons : slot_write_reasons;
    return std::string(texts.get(first + std::size_t(failure) - 1));
}

} // namespace

FileFailure classify_file_failure(FileAction action, const std::filesystem::path& path,
                                  std::string_view error) {
    std::optional<FileFailure> failure = failure_of_system_text(error);
    if (!failure)
        failure = failure_of_store_text(error);
    // SQLite says only "disk I/O error" when a write runs into the file-size limit. (Reading a
    // document can write too: an unfinished change left in its journal is undone first.)
    if (failure == FileFailure::DiskError && has_file_size_limit())
        failure = FileFailure::FileSizeLimit;
    // "unable to open database file" and texts of no known cause: the path may tell.
    if (!failure || failure == FileFailure::DiskError)
        if (auto seen = failure_of_path(action, path))
            failure = seen;
    return failure.value_or(FileFailure::Unknown);
}

std::string not_a_file_reason(const UiText& texts) {
    return reason_text(texts, FileAction::Open, FileFailure::NotAFile);
}

std::string file_failure_reason(const UiText& texts, FileAction action,
                                const std::filesystem::path& path, std::string_view error) {
    const FileFailure failure = classify_file_failure(action, path, error);
    if (failure == FileFailure::Unknown) {
        std::string text(error);
        if (!is_reading(action))
            text += texts.get(slot_unknown_write_end);
        return text;
    }
    static_assert(reason_count == 14, "one sentence per cause in each run of slots");
    return reason_text(texts, action, failure);
}

std::string file_failure_text(const UiText& texts, FileAction action,
                              const std::filesystem::path& path, std::string_view error) {
    const auto [before, after] = opening_slots(action);
    return std::string(texts.get(before)) + file_name_text(path) + std::string(texts.get(after)) +
           file_failure_reason(texts, action, path, error);
}

NoticeTextFn file_failure_notice(FileAction action, const std::filesystem::path& path,
                                 std::string error) {
    return [action, path, error = std::move(error)](bool urdu) {
        return file_failure_text(UiText::of(urdu ? UiLanguage::Urdu : UiLanguage::English),
                                 action, path, error);
    };
}

NoticeTextFn unkept_work_notice(const std::filesystem::path& path, std::string error) {
    return [path, error = std::move(error)](bool urdu) {
        const UiText& texts = UiText::of(urdu ? UiLanguage::Urdu : UiLanguage::English);
        return std::string(texts.get(slot_unkept_before)) +
               file_failure_reason(texts, FileAction::Autosave, path, error) +
               std::string(texts.get(slot_unkept_after));
    };
}

} // namespace darv::app::documents

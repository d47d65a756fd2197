#pragma once

// The document's own ".darv" file as Darv last left it. This program writes the file in more
// ways than a save (autosave, versions, export versions), so its size and time alone cannot tell
// another program's change (a sync client, a second machine) from one of ours: where they differ,
// the document the file holds decides. An open descriptor follows the file through a rename or a
// move, so that the work goes on into the file with its versions, never into a new one at the
// old name.

#include <darv/core/script.h>
#include <darv/platform/files.h>
#include <darv/store/document.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace darv::app::documents {

// A read-only descriptor of a file, kept open for as long as the value lives.
class OpenedFile {
public:
    // None when the file cannot be opened.
    static std::shared_ptr<const OpenedFile> open(const std::filesystem::path& path);
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    // Where the file is now, as the system tells it; none once it was deleted or replaced.
    std::optional<std::filesystem::path> current_path() const;

private:
    explicit OpenedFile(int descriptor) : m_descriptor(descriptor) {}
    int m_descriptor = -1;
};

struct OwnDarvFile {
    // The content of the document the file held when Darv last read or wrote it.
    std::optional<std::uint64_t> content_hash;
    std::shared_ptr<const OpenedFile> opened;
    // Another program changed, moved or deleted the file: the work goes into the recovery file
    // until the writer has chosen, and Save asks again.
    bool changed_elsewhere = false;
    bool operator==(const OwnDarvFile&) const = default;
};

// The script's content (its writing log aside, which only records time spent) and the serial's
// episodes.
std::uint64_t document_content_hash(const core::Script& script,
                                    const std::optional<store::Serial>& serial);

// What Darv knows of the file at `path`, for a thread that has no App.
struct OwnFileKnown {
    std::optional<platform::FileStamp> stamp;
    std::optional<std::uint64_t> content_hash;
};

enum class OwnFileState : std::uint8_t { AsLeft, ChangedElsewhere, Missing };

struct OwnFileCheck {
    OwnFileState state = OwnFileState::AsLeft;
    // The file's stamp now; when it is as left, the stamp to remember from here on.
    std::optional<platform::FileStamp> stamp;
};

// A file that never existed for Darv (no stamp) is as left; one that existed and is gone is
// missing. Where nothing of the content is known, its stamp alone cannot be judged, and the file
// counts as left as it was.
OwnFileCheck check_own_file(const std::filesystem::path& path, const OwnFileKnown& known);

} // namespace darv::app::documents

#include "documents/own_file.h"

#include <darv/store/content_hash.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>

namespace darv::app::documents {

std::shared_ptr<const OpenedFile> OpenedFile::open(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    return std::shared_ptr<const OpenedFile>(new OpenedFile(descriptor));
}

OpenedFile::~OpenedFile() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::optional<std::filesystem::path> OpenedFile::current_path() const {
    const std::string link = "/proc/self/fd/" + std::to_string(m_descriptor);
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return std::nullopt;
    const std::string target(buffer.data(), static_cast<std::size_t>(length));
    // The system marks a file no name leads to any more; a file of that very name might exist.
    std::error_code ec;
    if (target.ends_with(" (deleted)") && !std::filesystem::exists(target, ec))
        return std::nullopt;
    if (!target.starts_with('/'))
        return std::nullopt;
    return std::filesystem::path(target);
}

std::uint64_t document_content_hash(const core::Script& script,
                                    const std::optional<store::Serial>& serial) {
    std::string text = std::to_string(store::version_content_hash(script));
    if (serial) {
        text += " serial " + std::to_string(serial->episode_id) + " " +
                std::to_string(serial->next_episode_id);
        for (const auto* episodes : {&serial->before, &serial->after}) {
            text += " |";
            for (const store::Episode& episode : *episodes)
                text += " " + std::to_string(episode.id) + ":" + std::to_string(episode.hash);
        }
    }
    return store::content_fnv1a(text);
}

OwnFileCheck check_own_file(const std::filesystem::path& path, const OwnFileKnown& known) {
    OwnFileCheck check;
    check.stamp = platform::file_stamp(path);
    if (!check.stamp) {
        check.state = known.stamp ? OwnFileState::Missing : OwnFileState::AsLeft;
        return check;
    }
    if (known.stamp == check.stamp || !known.content_hash)
        return check;
    // A version or an export this program added changes the stamp and not the document; a
    // file that is no document of Darv's any more was not left by Darv either.
    auto document = store::load_document(path);
    if (!document ||
        document_content_hash(document->script, document->serial) != *known.content_hash)
        check.state = OwnFileState::ChangedElsewhere;
    return check;
}

} // namespace darv::app::documents

#include "documents/document_claim.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace darv::app::documents {

namespace fs = std::filesystem;

namespace {

// The same file reached by two spellings of its path is one document.
std::string identity(const fs::path& path) {
    std::error_code error;
    auto canonical = fs::weakly_canonical(fs::absolute(path, error), error);
    return (error ? path.lexically_normal() : canonical).string();
}

// The stem of the lock file: the recovery folder's locks are "<stem>.lock".
fs::path claim_stem(const fs::path& recovery_folder, const fs::path& path) {
    // FNV-1a: a stable name of fixed length for a path of any length or alphabet.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : identity(path)) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return recovery_folder / ("open-" + std::string(hex));
}

struct HeldDocument {
    std::string identity;
    std::optional<SessionLock> lock;
};

HeldDocument& held_document() {
    static HeldDocument held;
    return held;
}

} // namespace

std::optional<SessionLock> lock_document(const fs::path& recovery_folder, const fs::path& path) {
    return SessionLock::acquire(claim_stem(recovery_folder, path));
}

bool is_open_elsewhere(const fs::path& recovery_folder, const fs::path& path) {
    auto& held = held_document();
    if (held.lock && held.identity == identity(path))
        return false;
    return is_session_live(claim_stem(recovery_folder, path));
}

bool hold_document(const fs::path& recovery_folder, const std::optional<fs::path>& path) {
    auto& held = held_document();
    if (!path) {
        held = HeldDocument{};
        return true;
    }
    const std::string wanted = identity(*path);
    if (held.lock && held.identity == wanted)
        return true;
    auto lock = lock_document(recovery_folder, *path);
    held = HeldDocument{};
    if (!lock)
        return false;
    held.identity = wanted;
    held.lock = std::move(lock);
    return true;
}

} // namespace darv::app::documents

/*
 * Turns an update offer into a started installer, with a digest comparison before each handover.
 * download_update fetches into a partial file, checks it against the offer and renames it, and
 * returns a PreparedInstaller that carries the path, the scope and the digest. launch_update takes
 * that value, hashes the file once more and spawns it. The folder, the launcher and the browser
 * opener come from UpdaterEnvironment, and failures travel back as Result errors, except in
 * open_in_browser, which logs them.
 */
#include "updates/installer.h"

#include "darv/core/text.h"
#include "darv/platform/private_folder.h"
#include "darv/platform/process.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace darv::app::updates {

namespace fs = std::filesystem;

namespace {

// Takes the code as an argument, so the caller reads errno before another call can change it.
Error system_text(int code) {
    return Error{std::strerror(code)};
}

// EVP_MD_CTX is an opaque OpenSSL type that has to be released by its own function, not by delete.
struct DigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestDeleter>;

// Owns one descriptor and closes it on every way out of file_sha256. It may hold the negative
// result of a failed open, which is not closed. Copying is off, since two owners would close the
// same number twice.
class ReadFd {
public:
    explicit ReadFd(int fd) : m_fd(fd) {}
    ~ReadFd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadFd(const ReadFd&) = delete;
    ReadFd& operator=(const ReadFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Slash, backslash, colon and space are left out, so an accepted name stays a single path
// component. The ranges are spelled out to keep the test independent of the locale.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

Error mismatch(std::string_view name) {
    return Error{std::string(name) + " does not match its checksum"};
}

// A file that is already gone, or cannot be removed, neither throws nor replaces the error the
// caller is about to return.
void remove_quietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

} // namespace

InstallScope install_scope(const UpdaterEnvironment& env) {
    // A bare file name has no folder in which to look for the uninstaller.
    if (!env.executable_path || !env.executable_path->has_parent_path())
        return InstallScope::CannotUpdate;
    std::error_code error;
    if (!fs::is_regular_file(env.executable_path->parent_path() / "unins000.exe", error))
        return InstallScope::CannotUpdate;
    // Both sides are lower-cased because Windows paths ignore case: "C:\Program Files\App\app.exe"
    // matches a variable holding "C:\PROGRAM FILES".
    std::string path = core::to_lower(env.executable_path->string());
    for (std::string_view name : {"ProgramFiles", "ProgramW6432"}) {
        auto value = env.environment ? env.environment->variable(name) : std::nullopt;
        if (value && path.starts_with(core::to_lower(*value)))
            return InstallScope::AllUsers;
    }
    return InstallScope::CurrentUser;
}

std::optional<std::string> installer_file_name(std::string_view address) {
    // Without "?" or "#" the search gives npos and the whole address is kept.
    // "a/b/app-1.2.exe?x=1" becomes "a/b/app-1.2.exe" and then "app-1.2.exe"; an address ending in
    // "/" leaves an empty name, which is refused.
    address = address.substr(0, address.find_first_of("?#"));
    std::size_t slash = address.rfind('/');
    std::string_view name = slash == std::string_view::npos ? address : address.substr(slash + 1);
    // Refusing a leading dot rules out "." and ".." and keeps real names apart from partial ones,
    // which begin with a dot.
    if (name.empty() || name.front() == '.' || name.find('.') == std::string_view::npos)
        return std::nullopt;
    for (char c : name)
        if (!is_name_char(c))
            return std::nullopt;
    return std::string(name);
}

// For "app.exe", process 410 and sequence 2 this gives ".app.exe.410-2.part".
std::string partial_file_name(std::string_view name, std::uint64_t sequence) {
    return "." + std::string(name) + "." + std::to_string(platform::current_process_id()) + "-" +
           std::to_string(sequence) + ".part";
}

Result<std::string> file_sha256(const fs::path& file) {
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link; O_CLOEXEC
    // keeps the descriptor out of programs started meanwhile.
    ReadFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return unexpected(system_text(errno));
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return unexpected(Error{"SHA-256 is not available"});
    unsigned char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        // A signal interrupted the read before it delivered anything, so it is tried again and not
        // reported as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return unexpected(system_text(errno));
        if (n == 0)
            break;
        EVP_DigestUpdate(context.get(), buffer, static_cast<size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        // High half first, so the byte 0xA7 becomes "a7". The digits are lower-case because
        // digests are compared as plain text.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0xF];
    }
    return text;
}

// Scope, checksum and name are checked first, so an offer that cannot be used touches neither the
// disk nor the network.
Result<PreparedInstaller> download_update(const UpdaterEnvironment& env, const UpdateOffer& offer,
                                          std::uint64_t sequence, std::uint32_t limit_seconds,
                                          std::uint64_t size_limit) {
    InstallScope scope = install_scope(env);
    if (scope == InstallScope::CannotUpdate)
        return unexpected(Error{"this copy cannot update itself"});
    if (!offer.sha256)
        return unexpected(Error{"no checksum"});
    auto name = installer_file_name(offer.url);
    if (!name)
        return unexpected(Error{"not a download"});
    // Another local user must not be able to prepare the folder or anything in it.
    if (auto folder = platform::ensure_private_folder(env.download_folder); !folder)
        return unexpected(folder.error());

    fs::path partial = env.download_folder / partial_file_name(*name, sequence);
    // Clears a leftover from an earlier process that had the same id and sequence number.
    remove_quietly(partial);
    if (auto fetched = run_curl(env, offer.url, limit_seconds, size_limit, partial);
        !fetched) {
        remove_quietly(partial);
        return unexpected(fetched.error());
    }
    auto digest = file_sha256(partial);
    if (!digest) {
        remove_quietly(partial);
        return unexpected(digest.error());
    }
    // An exact text comparison: the offer's digest has to be lower-case hex, or even an intact
    // file counts as a mismatch.
    if (*digest != *offer.sha256) {
        remove_quietly(partial);
        return unexpected(mismatch(*name));
    }
    // The installer runs as a program here, so only its owner may read and run it.
    std::error_code error;
    fs::permissions(partial, fs::perms::owner_all, fs::perm_options::replace, error);
    fs::path installer = env.download_folder / *name;
    // Both names lie in one folder, so the rename replaces an older installer of that name in one
    // step. It is skipped when setting the permissions failed, and the check below covers both
    // calls.
    if (!error)
        fs::rename(partial, installer, error);
    if (error)
        return unexpected(Error{error.message()});
    return PreparedInstaller{offer.version, installer, scope == InstallScope::AllUsers, *digest};
}

Result<void> launch_update(const UpdaterEnvironment& env, const PreparedInstaller& installer) {
    // An absolute path, so that the program started is this file and never one found on PATH.
    std::error_code error;
    fs::path program = fs::absolute(installer.path, error);
    if (error)
        return unexpected(Error{error.message()});
    auto digest = file_sha256(program);
    if (!digest)
        return unexpected(digest.error());
    // A prepared installer without a digest is refused, never started unchecked.
    if (installer.sha256.empty() || *digest != installer.sha256)
        return unexpected(mismatch(installer.path.filename().string()));
    // The scope is the one found at download time, carried in all_users; it is not worked out
    // again here.
    return env.launch.spawn({program.string(), "/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART",
                             "/CLOSEAPPLICATIONS", "/RELAUNCH=1",
                             installer.all_users ? "/ALLUSERS" : "/CURRENTUSER"});
}

void open_in_browser(const UpdaterEnvironment& env, std::string_view address) {
    if (!address.starts_with("https://") || env.browser_opener.empty())
        return;
    // A control character could end the address early in whatever the opener hands it to.
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return;
    // The opener may bring arguments of its own; the address follows them as one separate element.
    std::vector<std::string> args = env.browser_opener;
    args.emplace_back(address);
    if (auto started = env.launch.spawn(args); !started)
        spdlog::warn("[darv::updates] could not open {}: {}", address, started.error().message);
}

} // namespace darv::app::updates

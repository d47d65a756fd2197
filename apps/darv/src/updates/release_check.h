#pragma once

// The release check: fetch the maker's manifest over HTTPS with the download program, read it,
// and decide whether it offers a release newer than this build, on the manifest's own site, with
// the installer's expected SHA-256 digest.

#include "darv/core/result.h"
#include "updates/offer.h"
#include "updates/updater_environment.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace darv::app::updates {

// This build's version, used in the user agent, as the current side of the comparison and in
// the up-to-date notice.
inline constexpr std::string_view CURRENT_VERSION = "0.2.1";
// The release manifest on the maker's release server, whose host is a build setting
// (DARV_RELEASE_HOST). A build without one has no manifest address and never checks, so that
// no test or development build talks to a server by accident.
#ifdef DARV_RELEASE_HOST
inline constexpr std::string_view MANIFEST_URL =
    "https://" DARV_RELEASE_HOST "/downloads/darv/latest.json";
#else
inline constexpr std::string_view MANIFEST_URL = "";
#endif

inline constexpr std::uint32_t manifest_time_limit_seconds = 20;
inline constexpr std::uint32_t installer_time_limit_seconds = 900;
// The largest manifest and installer taken: a manifest is a few hundred bytes, an installer
// with its fonts some tens of megabytes. Larger answers are stopped while they arrive, so a
// hostile or broken server can fill neither the memory nor the disk.
inline constexpr std::uint64_t manifest_size_limit = std::uint64_t{1} << 20;
inline constexpr std::uint64_t installer_size_limit = std::uint64_t{512} << 20;

// The answer of a check: an error text, no offer (up to date, or no usable address), or an offer.
using CheckAnswer = Result<std::optional<UpdateOffer>>;

// Runs the download program once for the address and waits for it: "-q" first (the user's curl
// configuration is not read), then "--fail --silent --show-error --location", https only (also
// for redirects), the time limit, the size limit, no caching, the user agent "Darv/<version>",
// and a line on the standard error naming the address after redirects. The answer is the
// standard output, or goes into a new file at `output` when a path is given (then the result
// is empty); more than `size_limit` bytes stop the program. Exit code 0 gives the answer when
// the final address is on the site of `address`; any other exit code gives the program's
// standard error, trimmed, as the error; a program that cannot be started gives the system's
// error text.
Result<std::string> run_curl(const UpdaterEnvironment& env, std::string_view address,
                             std::uint32_t limit_seconds, std::uint64_t size_limit,
                             const std::optional<std::filesystem::path>& output = std::nullopt);

// Reads a fetched manifest body, in the order of the checks: at most the manifest size limit,
// UTF-8, this build's version, JSON
// with nothing but white space after it, an object, a string "version", a readable version,
// newer than `current` (pre-releases only for a pre-release build), a string download address
// ("windows", else "url"), on the manifest's site, and the digest sha256.windows when the
// address came from "windows".
CheckAnswer check_manifest(std::string_view body, std::string_view manifest_url,
                           std::string_view current = CURRENT_VERSION);

// Fetches the manifest named by the environment (limit 20 seconds) and reads it. Blocking.
CheckAnswer check_for_update(const UpdaterEnvironment& env);

// None for valid UTF-8; otherwise the fault and its byte index, as "invalid utf-8 sequence of 1
// bytes from index 3" or "incomplete utf-8 byte sequence from index 5".
std::optional<std::string> utf8_fault(std::string_view bytes);

} // namespace darv::app::updates

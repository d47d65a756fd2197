#pragma once

// Release versions in the semantic-version form "1.2.3-rc.1+build" and their precedence.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app::updates {

struct ReleaseVersion {
    // The pre-release identifiers in order; empty for a release.
    std::vector<std::string> pre;
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    bool operator==(const ReleaseVersion&) const = default;
};

// Trims white space, drops every leading "v" or "V" and everything from the first "+" (build
// metadata), and splits the pre-release part off at the first "-". The core has one to three
// numbers of ASCII digits (leading zeros allowed); a missing minor or patch number is 0. None
// for anything else, including a number that does not fit in 64 bits.
std::optional<ReleaseVersion> parse_version(std::string_view text);

// Semantic-version precedence: the numbers first; then a release is above its pre-releases;
// then identifiers pairwise (numeric by value and below any non-numeric one, others byte by
// byte), and with all pairs equal the longer list is greater. Build metadata never counts.
std::strong_ordering compare_versions(const ReleaseVersion& a, const ReleaseVersion& b);

// The text with every leading "v" or "V" removed, otherwise unchanged.
std::string_view without_v_prefix(std::string_view text);

} // namespace darv::app::updates

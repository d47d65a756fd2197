/*
 * Reads version texts into numbers and pre-release identifiers, and ranks two such versions.
 * parse_version strips the decoration and cuts the text at its separators with split, and
 * digits_value accepts or refuses each number. compare_versions weighs the three numbers first and
 * turns to the pre-release identifiers only when those are equal.
 */
#include "updates/release_version.h"

#include "darv/core/text.h"

#include <charconv>

namespace darv::app::updates {

namespace {

// One or more ASCII digits whose value fits in 64 bits.
std::optional<std::uint64_t> digits_value(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 64 bits is reported as an error here and refused, not wrapped.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Keeps empty pieces and returns at least one: "1..2" gives "1", "" and "2", and an empty text
// gives one empty piece. parse_version relies on this to refuse missing numbers.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        std::size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
    auto a_number = digits_value(a);
    auto b_number = digits_value(b);
    // Numbers compare by value, so "2" ranks below "10", although byte order would say otherwise.
    // A number ranks below a text identifier.
    if (a_number && b_number)
        return *a_number <=> *b_number;
    if (a_number)
        return std::strong_ordering::less;
    if (b_number)
        return std::strong_ordering::greater;
    // Byte order, with a prefix below the longer text.
    return a.compare(b) <=> 0;
}

} // namespace

std::string_view without_v_prefix(std::string_view text) {
    while (!text.empty() && (text.front() == 'v' || text.front() == 'V'))
        text.remove_prefix(1);
    return text;
}

std::optional<ReleaseVersion> parse_version(std::string_view text) {
    text = without_v_prefix(core::trim_white_space(text));
    // Build metadata goes before the dash is sought, so a dash inside it starts no pre-release.
    // "v1.2.0-rc.1+b-7" becomes "1.2.0-rc.1", with identifiers "rc" and "1".
    text = text.substr(0, text.find('+'));
    std::size_t dash = text.find('-');
    ReleaseVersion version;
    if (dash != std::string_view::npos) {
        for (auto identifier : split(text.substr(dash + 1), '.'))
            version.pre.emplace_back(identifier);
        text = text.substr(0, dash);
    }
    auto pieces = split(text, '.');
    // Must precede the loop, which uses the piece index on an array of three.
    if (pieces.size() > 3)
        return std::nullopt;
    std::uint64_t* numbers[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        auto value = digits_value(pieces[i]);
        if (!value)
            return std::nullopt;
        *numbers[i] = *value;
    }
    return version;
}

std::strong_ordering compare_versions(const ReleaseVersion& a, const ReleaseVersion& b) {
    for (auto order : {a.major <=> b.major, a.minor <=> b.minor, a.patch <=> b.patch})
        if (order != 0)
            return order;
    // With equal numbers the finished release outranks its pre-releases: 1.2.0 is above
    // 1.2.0-rc.1.
    if (a.pre.empty() && b.pre.empty())
        return std::strong_ordering::equal;
    if (a.pre.empty())
        return std::strong_ordering::greater;
    if (b.pre.empty())
        return std::strong_ordering::less;
    for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i)
        if (auto order = compare_identifiers(a.pre[i], b.pre[i]); order != 0)
            return order;
    // All shared identifiers are equal, so the longer list wins: rc.1.1 is above rc.1.
    return a.pre.size() <=> b.pre.size();
}

} // namespace darv::app::updates

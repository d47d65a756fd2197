/*
 * Turns a Preferences value into key=value text and back, and moves that text to and from disk.
 * Loading checks the file as UTF-8, then parse_prefs cuts it into lines and apply_line writes each
 * recognised value over the defaults it was given. Saving builds the text with prefs_text, writes
 * it to a temporary sibling, syncs it and renames it over the target. queue_prefs_write and
 * write_queued_prefs share one slot, so a caller hands values over without touching the disk and a
 * later call saves them.
 */
#include "app/preferences.h"

#include <darv/core/text.h>
#include <darv/platform/process.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace darv::app {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length. 0 marks a byte that cannot
        // start one: a continuation byte (10xxxxxx) or 0xF8 and above.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the text is refused here, so the loop below never reads
        // past it.
        if (n == 0 || i + n > s.size())
            return false;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 0x2)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point that needs n bytes, indexed by n. The bytes C0 AF decode to 0x2F
        // with n = 2, which is below 0x80, so they are refused as overlong.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < smallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

// An unsigned decimal with an optional leading "+"; none when empty, not digits or too large.
template <typename T>
std::optional<T> parse_unsigned(std::string_view s) {
    // std::from_chars takes no leading plus, so one is removed first: "+5" gives 5, while "++5"
    // still starts with a plus and gives none.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end check refuses trailing text: "12a" parses as 12 but stops at the "a", so the result
    // is none.
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

std::optional<float> parse_float(std::string_view s) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    float value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// A repeated key overwrites the earlier value, except "recent", which appends. A key that matches
// no branch changes nothing.
void apply_line(Preferences& p, std::string_view key, std::string_view value) {
    if (key == "ui") {
        if (value == "en")
            p.ui = UiLanguage::English;
        else if (value == "ur")
            p.ui = UiLanguage::Urdu;
    } else if (key == "zoom") {
        // from_chars also reads "inf" and "nan", and std::clamp would pass a NaN through, hence
        // the finite check. "5" becomes 3.0 and "0.1" becomes 0.5; text that is no number leaves
        // the zoom already in p.
        if (auto z = parse_float(value); z && std::isfinite(*z))
            p.zoom = std::clamp(*z, min_zoom_preference, max_zoom_preference);
    } else if (key == "rail") {
        // Flags that default to on are turned off just by "0", and those that default to off are
        // turned on just by "1". A damaged value such as "yes" therefore lands on the built-in
        // default: rail on, typewriter off.
        p.rail = value != "0";
    } else if (key == "check_updates") {
        p.check_updates = value != "0";
    } else if (key == "typewriter") {
        p.typewriter = value == "1";
    } else if (key == "night_page") {
        p.night_page = value == "1";
    } else if (key == "urdu_keys") {
        p.urdu_keys = value == "1";
    } else if (key == "rail_tab") {
        // Unrecognised text selects the last arm here and in the choices below, whatever p held
        // before.
        p.rail_tab = value == "characters"  ? RailTab::Characters
                     : value == "locations" ? RailTab::Locations
                                            : RailTab::Scenes;
    } else if (key == "appearance") {
        p.appearance = value == "light"   ? Appearance::Light
                       : value == "dark"  ? Appearance::Dark
                       : value == "sepia" ? Appearance::Sepia
                                          : Appearance::System;
    } else if (key == "urdu_layout") {
        p.urdu_layout = value == "inpage" ? UrduLayout::InPage : UrduLayout::Crulp;
    } else if (key == "daily_goal") {
        // "-5" and "5000000000" (too large for 32 bits) both give 0, which means no goal.
        p.daily_goal = parse_unsigned<std::uint32_t>(value).value_or(0);
    } else if (key == "last_update_check") {
        p.last_update_check = parse_unsigned<std::uint64_t>(value).value_or(0);
    } else if (key == "skipped_update") {
        p.skipped_update = std::string(value);
    } else if (key == "recent") {
        // Entries past the limit are dropped as they are read; with the most recent first, those
        // are the oldest.
        if (!value.empty() && p.recent.size() < max_recent_files)
            p.recent.emplace_back(std::string(value));
    }
}

// These words must stay the ones apply_line compares with, or a saved choice would not be
// recognised on the next load. The same holds for appearance_text.
std::string_view rail_tab_text(RailTab t) {
    switch (t) {
    case RailTab::Scenes: return "scenes";
    case RailTab::Characters: return "characters";
    case RailTab::Locations: return "locations";
    }
    return "scenes";
}

std::string_view appearance_text(Appearance a) {
    switch (a) {
    case Appearance::System: return "system";
    case Appearance::Light: return "light";
    case Appearance::Dark: return "dark";
    case Appearance::Sepia: return "sepia";
    }
    return "system";
}

// A path as UTF-8 text with every invalid sequence replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path) {
    const std::string raw = path.native();
    // load_prefs rejects a file with any invalid UTF-8, so one path with raw bytes would cost
    // every other setting too.
    if (is_valid_utf8(raw))
        return raw;
    std::string out;
    std::size_t i = 0;
    while (i < raw.size()) {
        // Take the longest valid prefix character by character.
        std::size_t n = 1;
        // If no length fits, n stays 1: a single bad byte becomes one U+FFFD and the scan resumes
        // at the next byte. "a", 0xFF, "b" comes out as "a", U+FFFD, "b".
        for (std::size_t len = 4; len >= 1; --len)
            if (i + len <= raw.size() && is_valid_utf8(std::string_view(raw).substr(i, len))) {
                n = len;
                break;
            }
        std::string_view piece = std::string_view(raw).substr(i, n);
        if (is_valid_utf8(piece))
            out.append(piece);
        else
            out.append("\xEF\xBF\xBD");
        i += n;
    }
    return out;
}

} // namespace

Preferences default_preferences(UiLanguage ui) {
    Preferences p;
    p.ui = ui;
    return p;
}

// Works on its own copy of the defaults, so a key absent from the text keeps the value passed in.
Preferences parse_prefs(std::string_view text, Preferences p) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // With no line break left, end is npos and the rest of the text is the line, so a last
        // line without a newline is still read.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The first "=" splits the line, so a value may contain more: "recent=/a=b" gives the path
        // "/a=b".
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        apply_line(p, core::trim_white_space(line.substr(0, eq)),
                   core::trim_white_space(line.substr(eq + 1)));
    }
    return p;
}

std::string zoom_text(float zoom) {
    // 2.0 is written as "2". The bound keeps the digits well inside the buffer; NaN and infinity
    // fail the test and go on below.
    if (std::isfinite(zoom) && zoom == std::trunc(zoom) && std::fabs(zoom) < 1e9f) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", double(zoom));
        return buf;
    }
    // Fixed notation with the fewest digits that read back to the same float.
    char buf[64];
    for (int digits = 1; digits <= 60; ++digits) {
        // 1.25 is tried as "1.2", which reads back as another float, then as "1.25", which
        // matches. std::to_chars ignores the locale, so the point never turns into a comma.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, zoom, std::chars_format::fixed, digits);
        if (ec != std::errc())
            break;
        float back = 0;
        std::from_chars(buf, end, back);
        if (back == zoom)
            return std::string(buf, end);
    }
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, zoom, std::chars_format::fixed);
    // The fallback "1" is the default zoom.
    return ec == std::errc() ? std::string(buf, end) : std::string("1");
}

std::string prefs_text(const Preferences& p) {
    std::string out;
    auto line = [&out](std::string_view key, std::string_view value) {
        out.append(key).append("=").append(value).append("\n");
    };
    auto flag = [](bool b) { return b ? "1" : "0"; };
    line("ui", p.ui == UiLanguage::Urdu ? "ur" : "en");
    line("zoom", zoom_text(p.zoom));
    line("rail", flag(p.rail));
    line("rail_tab", rail_tab_text(p.rail_tab));
    line("appearance", appearance_text(p.appearance));
    line("typewriter", flag(p.typewriter));
    line("daily_goal", std::to_string(p.daily_goal));
    line("night_page", flag(p.night_page));
    line("urdu_keys", flag(p.urdu_keys));
    line("urdu_layout", p.urdu_layout == UrduLayout::InPage ? "inpage" : "crulp");
    line("check_updates", flag(p.check_updates));
    line("last_update_check", std::to_string(p.last_update_check));
    // A line break inside a value would start a new entry, so none is ever written.
    std::string skipped;
    for (char c : p.skipped_update)
        if (c != '\n' && c != '\r')
            skipped.push_back(c);
    line("skipped_update", skipped);
    for (const auto& path : p.recent) {
        std::string text = path_text(path);
        // A path with a line break is left out whole, since removing the break would make it name
        // another file.
        if (text.find_first_of("\r\n") != std::string::npos)
            continue;
        line("recent", text);
    }
    return out;
}

Preferences load_prefs(const std::filesystem::path& path, Preferences defaults) {
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec))
        return defaults;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return defaults;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The check comes before parsing, so a rejected file leaves no half-applied values.
    if (in.bad() || !is_valid_utf8(text))
        return defaults;
    return parse_prefs(text, std::move(defaults));
}

std::filesystem::path prefs_temporary_path(const std::filesystem::path& path, long process_id) {
    std::filesystem::path tmp = path;
    // Stays in the target's directory, because a rename replaces a file in one step just within
    // one file system. "prefs.txt" with process 4242 gives "prefs.4242.tmp".
    tmp.replace_filename(path.stem().string() + "." + std::to_string(process_id) + ".tmp");
    return tmp;
}

bool save_prefs(const std::filesystem::path& path, const Preferences& prefs) {
    std::error_code ec;
    // The error is not looked at here: if the directory is missing, fopen fails below and the
    // result is false.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    const std::string text = prefs_text(prefs);
    // Each running copy writes a temporary file of its own, so two copies never interleave;
    // the data reaches the disk before the rename makes it the preferences file.
    const std::filesystem::path tmp = prefs_temporary_path(path, platform::current_process_id());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The stdio buffer must be emptied first, since fsync covers just what the kernel has
    // received. Each call stands before "&& ok" so that it runs even after a failure; fclose in
    // particular must still release the file.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // Until this succeeds the old file is untouched.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

namespace {

struct QueuedPrefs {
    std::filesystem::path path;
    Preferences prefs;
};

// The newest values not yet taken by a write; its own lock, so handing values over never waits
// for a write's fsync.
std::mutex queue_mutex;
std::optional<QueuedPrefs> queued_prefs;
// Held for the whole of a write: each running copy has one temporary file, so two writes of
// this process must not interleave.
std::mutex write_mutex;

} // namespace

// Overwrites whatever still waits: three changes before a write lead to one write, of the third.
void queue_prefs_write(std::filesystem::path path, Preferences prefs) {
    std::lock_guard lock(queue_mutex);
    queued_prefs = QueuedPrefs{std::move(path), std::move(prefs)};
}

bool write_queued_prefs() {
    // This lock must come before the values are taken. Otherwise a thread holding older values
    // could wait here and write them after newer ones. queue_prefs_write never takes this lock, so
    // the nesting cannot deadlock.
    std::lock_guard writing(write_mutex);
    std::optional<QueuedPrefs> next;
    {
        std::lock_guard lock(queue_mutex);
        // The exchange empties the slot. Moving from the optional would leave it engaged, and the
        // next call would save moved-from values.
        next = std::exchange(queued_prefs, std::nullopt);
    }
    if (!next)
        return true;
    return save_prefs(next->path, next->prefs);
}

} // namespace darv::app

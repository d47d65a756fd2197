/*
 * Turns the POSIX locale variables into language tags in order of preference, and reads the local
 * UTC offset from the C library. LANGUAGE wins if it yields at least one tag; otherwise a single
 * variable decides. An empty list means that no language was asked for.
 */
#include "darv/platform/locale.h"

#include <ctime>

namespace darv::platform {

namespace {

// "ur_PK.UTF-8@latin" -> "ur-PK"; none for the POSIX locales.
std::string language_tag(std::string_view locale) {
    auto cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos)
        locale = locale.substr(0, cut);
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return {};
    std::string tag(locale);
    for (char& c : tag)
        if (c == '_')
            c = '-';
    return tag;
}

} // namespace

std::vector<std::string> preferred_languages(const Environment& env) {
    std::vector<std::string> result;
    if (auto list = env.variable("LANGUAGE"); list && !list->empty()) {
        std::string_view rest(*list);
        while (!rest.empty()) {
            auto colon = rest.find(':');
            // Without a further colon, substr takes all that is left. "de_DE::C:fr" gives "de-DE"
            // and "fr", as empty entries and POSIX locales yield no tag.
            auto tag = language_tag(rest.substr(0, colon));
            if (!tag.empty())
                result.push_back(std::move(tag));
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
        if (!result.empty())
            return result;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = env.variable(name);
        if (!value || value->empty())
            continue;
        auto tag = language_tag(*value);
        if (!tag.empty())
            result.push_back(std::move(tag));
        // The first non-empty variable settles the matter even without a tag: LC_ALL=C with
        // LANG=de_DE returns an empty list.
        break;
    }
    return result;
}

long local_utc_offset_at(long long unix_seconds) {
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return 0;
    // Seconds east of UTC at that moment, daylight saving included: 3600 for one hour ahead.
    return local.tm_gmtoff;
}

long local_utc_offset() {
    return local_utc_offset_at(static_cast<long long>(std::time(nullptr)));
}

} // namespace darv::platform

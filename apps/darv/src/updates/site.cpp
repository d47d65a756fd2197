/*
 * Reduces an address to its lower-cased authority and compares two such values, so an address
 * without a site matches nothing, not even itself.
 */
#include "updates/site.h"

#include "darv/core/text.h"

namespace darv::app::updates {

std::optional<std::string> url_site(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    if (!address.starts_with(scheme))
        return std::nullopt;
    address.remove_prefix(scheme.size());
    // With no delimiter `find_first_of` gives npos, and `substr` takes the whole rest.
    std::string_view authority = address.substr(0, address.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos)
        return std::nullopt;
    return core::ascii_lower(authority);
}

bool same_site(std::string_view a, std::string_view b) {
    auto site_a = url_site(a);
    auto site_b = url_site(b);
    return site_a && site_b && *site_a == *site_b;
}

} // namespace darv::app::updates

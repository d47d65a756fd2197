#pragma once

// The "same site" rule for addresses named by the release manifest: only https, and the same
// authority (host and port) as the manifest itself, so that a manifest cannot send the program
// to another server or to a plain-text connection.

#include <optional>
#include <string>
#include <string_view>

namespace darv::app::updates {

// The address's authority, ASCII letters lower-cased, port included; none unless the address
// begins with "https://" exactly, or when the authority is empty or holds an "@" (user
// information, which can make an address look as if it named another host).
std::optional<std::string> url_site(std::string_view address);

// Both addresses have a site and the sites are equal byte for byte.
bool same_site(std::string_view a, std::string_view b);

} // namespace darv::app::updates

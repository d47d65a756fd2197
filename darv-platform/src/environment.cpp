/*
 * Looks variables up in the process environment or in a fake's own map; a variable set to nothing
 * gives an empty string, not none.
 */
#include "darv/platform/environment.h"

#include <cstdlib>

namespace darv::platform {

std::optional<std::string> SystemEnvironment::variable(std::string_view name) const {
    // getenv needs a terminated string, which a string_view does not promise.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> FakeEnvironment::variable(std::string_view name) const {
    auto it = m_variables.find(name);
    if (it == m_variables.end())
        return std::nullopt;
    return it->second;
}

} // namespace darv::platform

#pragma once

// The process environment behind an interface, so that tests can give their own variables.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace darv::platform {

class Environment {
public:
    virtual ~Environment() = default;
    // The variable's value; none when unset. An empty value counts as set.
    virtual std::optional<std::string> variable(std::string_view name) const = 0;
};

// Reads the real process environment.
class SystemEnvironment final : public Environment {
public:
    std::optional<std::string> variable(std::string_view name) const override;
};

// A fixed set of variables, for tests.
class FakeEnvironment final : public Environment {
public:
    FakeEnvironment() = default;
    explicit FakeEnvironment(std::map<std::string, std::string, std::less<>> variables)
        : m_variables(std::move(variables)) {}

    void set(std::string name, std::string value) {
        m_variables[std::move(name)] = std::move(value);
    }
    std::optional<std::string> variable(std::string_view name) const override;

private:
    std::map<std::string, std::string, std::less<>> m_variables;
};

} // namespace darv::platform

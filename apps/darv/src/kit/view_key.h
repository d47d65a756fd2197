#pragma once

// The key of a lazy part of a view (`ui::lazy`, a virtual column's rows): a 64-bit mix of
// everything the part shows and of every state that decides its look or the messages it sends.
// A part whose key holds is neither built nor laid out again, so a value left out of its key is
// a part that goes stale: mix in each field of the part's input, the interface language and the
// palette included, rather than a summary of them.
//
// Texts are mixed by their hash and their length. Overloads are exact: an `int` does not
// compile, so each call says which width it means.

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace darv::app {

struct App;

class ViewKey {
public:
    ViewKey() = default;

    ViewKey& mix(std::uint64_t value) {
        m_value ^= value + 0x9E3779B97F4A7C15ull + (m_value << 6) + (m_value >> 2);
        return *this;
    }
    ViewKey& mix(bool value) { return mix(std::uint64_t{value ? 1u : 2u}); }
    // The bits, so that 0.5 and 0.625 pages differ and -0 and +0 do too (no view tells them
    // apart, but rebuilding once costs nothing).
    ViewKey& mix(float value) { return mix(std::uint64_t{std::bit_cast<std::uint32_t>(value)}); }
    ViewKey& mix(std::string_view text) {
        mix(std::uint64_t{std::hash<std::string_view>{}(text)});
        return mix(std::uint64_t{text.size()});
    }
    ViewKey& mix(const std::string& text) { return mix(std::string_view(text)); }
    ViewKey& mix(const char* text) { return mix(std::string_view(text)); }
    template <typename E>
        requires std::is_enum_v<E>
    ViewKey& mix(E value) {
        return mix(static_cast<std::uint64_t>(value));
    }
    // None and each value differ, an empty text included.
    template <typename T>
    ViewKey& mix(const std::optional<T>& value) {
        mix(value.has_value());
        if (value)
            mix(*value);
        return *this;
    }

    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0x9E3779B97F4A7C15ull;
};

// Where the key of every lazy part starts: the interface language (the catalogue's texts, the
// digits, the direction a part is laid out in) and the palette (colours are taken into texts
// and icons when they are built).
ViewKey interface_view_key(const App& app);

} // namespace darv::app

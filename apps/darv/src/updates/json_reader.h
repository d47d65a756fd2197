#pragma once

// A small JSON reader for the release manifest. It keeps every member of an object in document
// order (a repeated key is held twice; lookups take the first), reads bytes rather than
// characters, and refuses nesting deeper than 64 arrays and objects so that a hostile manifest
// cannot exhaust the stack.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace darv::app::updates {

struct JsonMember;

struct JsonValue {
    struct Null {
        bool operator==(const Null&) const = default;
    };
    using Array = std::vector<JsonValue>;
    using Object = std::vector<JsonMember>;

    std::variant<Null, bool, double, std::string, Array, Object> value;

    bool operator==(const JsonValue&) const;
};

struct JsonMember {
    std::string key;
    JsonValue value;
    bool operator==(const JsonMember&) const = default;
};

// Where the reader stands: `position` is a byte offset into `text`, `depth` the number of arrays
// and objects open around it.
struct JsonReader {
    std::string_view text;
    std::size_t position = 0;
    int depth = 0;
};

inline constexpr int max_json_depth = 64;

// Reads one value at the reader's position, white space before it skipped, and leaves the
// position just behind it. None on any fault; the position is then unspecified.
std::optional<JsonValue> parse_json(JsonReader& reader);

// The value of the first member named exactly `key` when `value` is an object; none otherwise.
const JsonValue* json_lookup(const JsonValue& value, std::string_view key);

} // namespace darv::app::updates

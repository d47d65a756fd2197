/*
 * Turns JSON text into a JsonValue tree by recursive descent. parse_json looks at the first byte
 * of a value and hands over to the parser for that kind; arrays and objects call parse_json again
 * for what they hold. They all share one JsonReader and advance its position as they consume text,
 * so each parser starts where the last one stopped. A fault comes back as an empty optional, which
 * each caller passes up at once. json_lookup then reads members out of the finished tree.
 */
#include "updates/json_reader.h"

#include "darv/core/text.h"

#include <charconv>
#include <cmath>

namespace darv::app::updates {

// Compares the kind held as well as the content. An object compares as a vector, so the same
// members in another order are unequal.
bool JsonValue::operator==(const JsonValue& other) const {
    return value == other.value;
}

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skip_space(JsonReader& reader) {
    while (reader.position < reader.text.size() && is_space(reader.text[reader.position]))
        ++reader.position;
}

// False at the end of the text, so callers may test for a byte without checking the bounds first.
bool at(const JsonReader& reader, char c) {
    return reader.position < reader.text.size() && reader.text[reader.position] == c;
}

// Consumes the byte only on a match; after a false answer the position is unchanged and another
// byte can be tried.
bool take(JsonReader& reader, char c) {
    if (!at(reader, c))
        return false;
    ++reader.position;
    return true;
}

std::optional<unsigned> hex_unit(JsonReader& reader) {
    // The position never passes the end of the text, so this unsigned subtraction cannot wrap.
    if (reader.text.size() - reader.position < 4)
        return std::nullopt;
    unsigned unit = 0;
    for (int i = 0; i < 4; ++i) {
        char c = reader.text[reader.position++];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        // Each digit shifts the earlier ones up by four bits: "00e9" runs through 0, 0, 14 and
        // ends at 14 * 16 + 9 = 233.
        unit = unit * 16 + digit;
    }
    return unit;
}

// After the opening quote.
std::optional<std::string> parse_string(JsonReader& reader) {
    std::string out;
    for (;;) {
        // Jumps to the next byte that needs a decision, so plain stretches are copied whole.
        // Finding neither a quote nor a backslash means the string is never closed.
        std::size_t end = reader.text.find_first_of("\"\\", reader.position);
        if (end == std::string_view::npos)
            return std::nullopt;
        out.append(reader.text.substr(reader.position, end - reader.position));
        reader.position = end + 1;
        if (reader.text[end] == '"')
            return out;
        // A backslash as the last byte has no escape letter to read.
        if (reader.position >= reader.text.size())
            return std::nullopt;
        char escape = reader.text[reader.position++];
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            out += escape;
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            auto unit = hex_unit(reader);
            // A low surrogate has meaning only behind a high one, so one that comes first is
            // refused.
            if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF))
                return std::nullopt;
            char32_t code_point = *unit;
            if (*unit >= 0xD800 && *unit <= 0xDBFF) {
                if (!take(reader, '\\') || !take(reader, 'u'))
                    return std::nullopt;
                auto low = hex_unit(reader);
                if (!low || *low < 0xDC00 || *low > 0xDFFF)
                    return std::nullopt;
                // Each half carries ten bits above the base 0x10000. D83D and DE00 give 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600.
                code_point = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
            }
            core::append_utf8(out, code_point);
            break;
        }
        default:
            return std::nullopt;
        }
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal grammar: sign, digits with an optional point (not empty on both sides), then an
// optional exponent with at least one digit.
bool is_decimal(std::string_view run) {
    std::size_t i = 0;
    // Moves past a run of digits and returns how many there were, so that callers can tell an
    // empty run from a present one.
    auto digits = [&] {
        std::size_t start = i;
        while (i < run.size() && is_digit(run[i]))
            ++i;
        return i - start;
    };
    if (i < run.size() && (run[i] == '-' || run[i] == '+'))
        ++i;
    std::size_t whole = digits();
    std::size_t fraction = 0;
    if (i < run.size() && run[i] == '.') {
        ++i;
        fraction = digits();
    }
    // Refuses a lone sign or point: "-." counts zero digits on both sides.
    if (whole + fraction == 0)
        return false;
    if (i < run.size() && (run[i] == 'e' || run[i] == 'E')) {
        ++i;
        if (i < run.size() && (run[i] == '-' || run[i] == '+'))
            ++i;
        if (digits() == 0)
            return false;
    }
    // Anything left over fails the whole run: "1-2" stops at the second sign.
    return i == run.size();
}

std::optional<JsonValue> parse_number(JsonReader& reader) {
    std::size_t start = reader.position;
    // Gathers every byte that could belong to a number before judging it, so "1-2" is refused as
    // one run instead of being read as 1 with a rest.
    while (reader.position < reader.text.size() &&
           std::string_view("0123456789+-.eE").find(reader.text[reader.position]) !=
               std::string_view::npos)
        ++reader.position;
    std::string_view run = reader.text.substr(start, reader.position - start);
    if (!is_decimal(run))
        return std::nullopt;
    double number = 0;
    auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), number);
    // from_chars leaves the number untouched when it is out of range, so a value has to be chosen
    // here: "1e-400" becomes 0 and "-1e400" minus infinity.
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: the grammar already holds, and no member the
        // program reads is a number, so the magnitude hardly matters.
        bool negative_exponent =
            run.find("e-") != std::string_view::npos || run.find("E-") != std::string_view::npos;
        number = negative_exponent ? 0.0 : (run.front() == '-' ? -HUGE_VAL : HUGE_VAL);
    } else if (error != std::errc() || end != run.data() + run.size()) {
        return std::nullopt;
    }
    return JsonValue{number};
}

std::optional<JsonValue> parse_word(JsonReader& reader) {
    for (auto [word, value] : {std::pair{std::string_view("true"), JsonValue{true}},
                               std::pair{std::string_view("false"), JsonValue{false}},
                               std::pair{std::string_view("null"), JsonValue{JsonValue::Null{}}}}) {
        // Near the end of the text substr returns a shorter piece, which simply fails to match.
        // Only the word itself is consumed; whatever follows it is left for the caller to accept
        // or refuse.
        if (reader.text.substr(reader.position, word.size()) == word) {
            reader.position += word.size();
            return value;
        }
    }
    return std::nullopt;
}

std::optional<JsonValue> parse_array(JsonReader& reader) {
    JsonValue::Array items;
    skip_space(reader);
    // The empty array is settled before the loop, because the loop demands a value on every turn.
    // For the same reason "[1,]" fails: parse_json finds no value at the bracket.
    if (take(reader, ']'))
        return JsonValue{std::move(items)};
    for (;;) {
        auto item = parse_json(reader);
        if (!item)
            return std::nullopt;
        items.push_back(std::move(*item));
        skip_space(reader);
        if (take(reader, ']'))
            return JsonValue{std::move(items)};
        if (!take(reader, ','))
            return std::nullopt;
    }
}

std::optional<JsonValue> parse_object(JsonReader& reader) {
    JsonValue::Object members;
    skip_space(reader);
    if (take(reader, '}'))
        return JsonValue{std::move(members)};
    for (;;) {
        // Runs for the first key and again after each comma, so a comma before the closing brace
        // is refused.
        if (!take(reader, '"'))
            return std::nullopt;
        auto key = parse_string(reader);
        if (!key)
            return std::nullopt;
        skip_space(reader);
        if (!take(reader, ':'))
            return std::nullopt;
        auto value = parse_json(reader);
        if (!value)
            return std::nullopt;
        // Appended without looking for an equal key, which keeps document order and repeated keys.
        members.push_back({std::move(*key), std::move(*value)});
        skip_space(reader);
        if (take(reader, '}'))
            return JsonValue{std::move(members)};
        if (!take(reader, ','))
            return std::nullopt;
        // parse_json skips white space before a value, but a key is read without it, so the gap
        // after the comma is skipped here.
        skip_space(reader);
    }
}

} // namespace

std::optional<JsonValue> parse_json(JsonReader& reader) {
    while (reader.position < reader.text.size() &&
           (is_space(reader.text[reader.position]) || reader.text[reader.position] == '\f'))
        ++reader.position;
    if (reader.position >= reader.text.size())
        return std::nullopt;
    char first = reader.text[reader.position];
    if (first == '{' || first == '[') {
        // Tested before entering: with 64 containers open, the next opening bracket is refused and
        // the recursion stops.
        if (reader.depth >= max_json_depth)
            return std::nullopt;
        ++reader.position;
        ++reader.depth;
        auto value = first == '{' ? parse_object(reader) : parse_array(reader);
        // Undone on success and failure alike, so depth counts only open containers and siblings
        // do not add up.
        --reader.depth;
        return value;
    }
    if (first == '"') {
        ++reader.position;
        auto text = parse_string(reader);
        if (!text)
            return std::nullopt;
        return JsonValue{std::move(*text)};
    }
    if (first == 't' || first == 'f' || first == 'n')
        return parse_word(reader);
    if (first == '-' || is_digit(first))
        return parse_number(reader);
    return std::nullopt;
}

// The pointer leads into `value` and is good only while that tree lives unchanged. A member
// holding JSON null still gives a pointer; nullptr means no such member, or no object.
const JsonValue* json_lookup(const JsonValue& value, std::string_view key) {
    const auto* object = std::get_if<JsonValue::Object>(&value.value);
    if (!object)
        return nullptr;
    for (const auto& member : *object)
        if (member.key == key)
            return &member.value;
    return nullptr;
}

} // namespace darv::app::updates

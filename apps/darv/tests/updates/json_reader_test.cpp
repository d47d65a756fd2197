/*
 * Exercises the JSON parser on text in memory: what it accepts, what it refuses, where it stops
 * and how deep it may nest. A JsonReader carries the position and the open depth, and parse_json
 * moves the position just behind one value, leaving the rest to its caller. read_all adds the
 * check that nothing is left over, so the test with a second value behind the first calls
 * parse_json directly. json_lookup then finds members in the parsed result.
 */
#include "updates/json_reader.h"

#include <gtest/gtest.h>

namespace darv::app::updates {
namespace {

// Refused text gives an empty result without failing the test, so callers can expect a refusal.
// Leftover text does fail the test, but the value is still returned and the caller's own checks go
// on.
std::optional<JsonValue> read_all(std::string_view text) {
    JsonReader reader{text};
    auto value = parse_json(reader);
    if (value && reader.position != text.size())
        ADD_FAILURE() << "stopped at " << reader.position << " of " << text.size();
    return value;
}

JsonValue string_value(std::string text) {
    return JsonValue{std::move(text)};
}

TEST(JsonReader, ReadsEveryKindOfValue) {
    auto value = read_all(R"( {"a": [1, -2.5e2, true, false, null], "b": {}, "c": [], "d": "x"})");
    ASSERT_TRUE(value);
    JsonValue expected{JsonValue::Object{
        {"a", JsonValue{JsonValue::Array{JsonValue{1.0}, JsonValue{-250.0}, JsonValue{true},
                                         JsonValue{false}, JsonValue{JsonValue::Null{}}}}},
        {"b", JsonValue{JsonValue::Object{}}},
        {"c", JsonValue{JsonValue::Array{}}},
        {"d", string_value("x")},
    }};
    EXPECT_EQ(*value, expected);
}

TEST(JsonReader, StringEscapes) {
    struct Case {
        std::string_view name, json;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"simple escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {"u escape", R"("caf\u00e9")", "caf\u00e9"},
        {"upper-case hex", R"("\u00C9")", "\u00c9"},
        {"surrogate pair", R"("\ud83c\udfac")", "\U0001F3AC"},
        {"raw control bytes are kept", "\"a\tb\x01\"", "a\tb\x01"},
        {"lone low surrogate", R"("\udc00")", std::nullopt},
        {"lone high surrogate", R"("\ud83c")", std::nullopt},
        {"high surrogate then a letter", R"("\ud83cx")", std::nullopt},
        {"high surrogate then another high", R"("\ud83c\ud83c")", std::nullopt},
        {"short u escape", R"("\u00e")", std::nullopt},
        {"unknown escape", R"("\x41")", std::nullopt},
        {"unterminated", R"("abc)", std::nullopt},
        {"backslash at the end", "\"abc\\", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = read_all(c.json);
        if (!c.expected)
            EXPECT_FALSE(value);
        else
            EXPECT_EQ(value, std::optional(string_value(*c.expected)));
    }
}

TEST(JsonReader, RefusesMalformedText) {
    // "1.2.3" and "1-2" must fail as a whole; a reader that stopped after "1.2" or "1" would
    // report success here. The form feeds are refused because JSON does not count them as white
    // space.
    const std::string_view cases[] = {
        "",    "   ", "[1,]",     "{\"a\":1,}", "[1 2]",    "{\"a\" 1}", "{a:1}",  "{,}",
        "[,]", "tru", "nul",      "True",       "1.2.3",    "1e",        "1-2",    "-",
        "+1",  ".5",  "{\"a\":}", "[",          "{\"a\":1", "\f[\f]",    "'text'",
    };
    for (auto json : cases) {
        SCOPED_TRACE(json);
        JsonReader reader{json};
        EXPECT_FALSE(parse_json(reader));
    }
}

TEST(JsonReader, NumbersFollowTheDecimalGrammar) {
    struct Case {
        std::string_view json;
        double expected;
    };
    // Looser than the JSON standard: a bare trailing point, a missing digit before the point after
    // a minus, and leading zeros are all taken. ".5" and "+1" stay refused, as the malformed cases
    // show.
    const Case cases[] = {{"0", 0},      {"-0.5", -0.5}, {"1.", 1}, {"-.5", -0.5},
                          {"2E+2", 200}, {"12e-1", 1.2}, {"007", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(read_all(c.json), std::optional(JsonValue{c.expected}));
    }
}

TEST(JsonReader, StopsBehindTheValue) {
    JsonReader reader{"[1] [2]"};
    ASSERT_TRUE(parse_json(reader));
    // Position 3 is the blank right behind the first "]", and the depth is back at 0 because the
    // closed array gave its level back.
    EXPECT_EQ(reader.position, 3u);
    EXPECT_EQ(reader.depth, 0);
}

TEST(JsonReader, AllowsSixtyFourOpenLevelsAndNoMore) {
    auto nested = [](int levels) {
        return std::string(static_cast<std::size_t>(levels), '[') +
               std::string(static_cast<std::size_t>(levels), ']');
    };
    // 64 is the last depth accepted and 65 the first refused, so moving the limit either way fails
    // one of these two checks.
    EXPECT_TRUE(read_all(nested(64)));
    std::string too_deep = nested(65);
    JsonReader deep{too_deep};
    EXPECT_FALSE(parse_json(deep));
    // A deep but short hostile text fails without exhausting the stack.
    std::string hostile(1'000'000, '[');
    JsonReader reader{hostile};
    EXPECT_FALSE(parse_json(reader));
}

TEST(JsonReader, LookupTakesTheFirstOfRepeatedKeys) {
    auto value = read_all(R"({"k": 1, "k": 2, "K": 3})");
    ASSERT_TRUE(value);
    // A lookup in which the last key wins would give 2 here.
    const JsonValue* found = json_lookup(*value, "k");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, JsonValue{1.0});
    // An absent key and a value that is not an object both give a null pointer, so callers need
    // not check the kind first.
    EXPECT_EQ(json_lookup(*value, "missing"), nullptr);
    EXPECT_EQ(json_lookup(string_value("k"), "k"), nullptr);
    EXPECT_EQ(json_lookup(JsonValue{JsonValue::Array{}}, "k"), nullptr);
}

} // namespace
} // namespace darv::app::updates

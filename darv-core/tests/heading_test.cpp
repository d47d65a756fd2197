/*
 * Checks how a scene heading line is cut into prefix, place and time, in English and Urdu, and
 * what is derived from those parts. Parsing comes first; the place key, the interior or exterior
 * class and the day or night class are then checked on similar lines. Several cases guard the byte
 * offsets, since the texts hold characters of more than one byte and some whose upper-case form
 * has another length.
 */
#include "darv/core/heading.h"
#include "darv/core/text.h"

#include <gtest/gtest.h>

namespace darv::core {
namespace {

// Returns an optional so that a table row can hold either these parts or nullopt for a line that
// is no heading.
std::optional<HeadingParts> parts(std::string prefix, std::string place,
                                  std::optional<std::string> time) {
    return HeadingParts{std::move(prefix), std::move(place), std::move(time)};
}

// The first spaced hyphen or en dash after the place starts the time, and later ones stay in it,
// so "A – B - C" gives "A" and "B - C". A hyphen without spaces, as in TWO-STOREY, does not split.
// Trimming comes first, so "INT. HOUSE - " loses the space its dash needs and keeps the dash in
// the place. The Latin dot stays in the prefix, the Urdu full stop does not. A dash directly after
// the prefix leaves the place empty, and just one dash is removed.
TEST(SceneHeading, ParsesPrefixPlaceAndTime) {
    const auto none = std::nullopt;
    struct Case {
        std::string_view text;
        std::optional<HeadingParts> expected;
    };
    const Case cases[] = {
        {"INT. HOUSE - DAY", parts("INT.", "HOUSE", "DAY")},
        {"EXT PARK – NIGHT", parts("EXT", "PARK", "NIGHT")},
        {"I/E CAR - MOVING - DAY", parts("I/E", "CAR", "MOVING - DAY")},
        {"INT. HOUSE", parts("INT.", "HOUSE", none)},
        {"INT. - NIGHT", parts("INT.", "", "NIGHT")},
        {"INT. -- NIGHT", parts("INT.", "", "- NIGHT")},
        {"INT. HOUSE - ", parts("INT.", "HOUSE -", none)},
        {"INT. HOUSE - DAY  ", parts("INT.", "HOUSE", "DAY")},
        {"اندرونی۔ گھر – دن", parts("اندرونی", "گھر", "دن")},
        {"بیرونی باغ - رات", parts("بیرونی", "باغ", "رات")},
        {"int. kitchen - night", parts("int.", "kitchen", "night")},
        {"INT. TWO-STOREY HOUSE - DAY", parts("INT.", "TWO-STOREY HOUSE", "DAY")},
        {"INT. A – B - C", parts("INT.", "A", "B - C")},
        {"INT. A - B – C", parts("INT.", "A", "B – C")},
        {" \tINT. HALL - DAY", parts("INT.", "HALL", "DAY")},
        {"INT./EXT. CAR - DAY", parts("INT./EXT.", "CAR", "DAY")},
        {"INT/EXT GARDEN", parts("INT/EXT", "GARDEN", none)},
        {"EST. HARBOUR - DAWN", parts("EST.", "HARBOUR", "DAWN")},
        {"INT.", parts("INT.", "", none)},
        {"INT. ", parts("INT.", "", none)},
        {"INT", none},
        {"INT ", none},
        {"INTERIOR HOUSE", none},
        {"EXT/INT GARDEN", none},
        {"HOUSE - DAY", none},
        {"", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_scene_heading(c.text), c.expected);
    }
}

TEST(SceneHeading, LeadingAndTrailingWhiteSpace) {
    // Parsing trims both ends first, so "INT " is no heading there; the quick test trims only
    // the start.
    EXPECT_EQ(parse_scene_heading("INT.."), parts("INT.", "", std::nullopt));
    EXPECT_TRUE(looks_like_scene_heading("INT "));
    EXPECT_TRUE(looks_like_scene_heading("  ext. road"));
    // A bare prefix word needs a dot or white space after it; at the end of the text or before
    // another letter it does not count.
    EXPECT_FALSE(looks_like_scene_heading("INT"));
    EXPECT_FALSE(looks_like_scene_heading("INTERIOR"));
    // The Urdu full stop closes a prefix as the Latin dot does, and the slashed Urdu pair is
    // accepted as well.
    EXPECT_TRUE(looks_like_scene_heading("اندرونی۔"));
    EXPECT_TRUE(looks_like_scene_heading("اندرونی/بیرونی گاڑی"));
}

// Upper-casing changes byte lengths ("ı" -> "I", "ſ" -> "S", "ﬆ" -> "ST"), so a prefix length
// found in upper-cased text is no offset into the original. Prefixes match with ASCII folding
// only, so such look-alikes are not headings and no text is ever cut inside a character.
TEST(SceneHeading, CaseMappingThatChangesLengthsNeverSplitsACharacter) {
    const std::string_view texts[] = {
        "ınt. house - day", "eſt. harbour", "ﬆ. x",   "ıNT HOUSE",
        "ǰnt. x",           "eﬆ. yard",     "ßnt. x", "İNT. ROOM",
    };
    for (std::string_view text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(looks_like_scene_heading(text));
        EXPECT_EQ(parse_scene_heading(text), std::nullopt);
        // The derived lookups must agree with the parser: no prefix means no place and no interior
        // or exterior class.
        EXPECT_EQ(heading_place(text), std::nullopt);
        EXPECT_EQ(heading_int_ext(text), IntExt::Unmarked);
    }
    // A length-changing character after the prefix is kept whole in the place.
    std::optional<HeadingParts> p = parse_scene_heading("int. ıstanbul ſquare - day");
    // Stops here on failure, because the lines below dereference the optional.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->prefix, "int.");
    EXPECT_EQ(p->place, "ıstanbul ſquare");
    // The key is upper-cased with full Unicode rules, so "ı" becomes "I" and "ſ" becomes "S",
    // whereas the parsed place above keeps its spelling.
    EXPECT_EQ(heading_place("int. ıstanbul ſquare - day"), "ISTANBUL SQUARE");
}

// The key is the upper-cased place, so headings that differ in case can share one. A missing
// prefix and an empty place both give nullopt, not an empty key. "straße" grows to "STRASSE", and
// Urdu, which has no case, is unchanged.
TEST(SceneHeading, PlaceKey) {
    struct Case {
        std::string_view text;
        std::optional<std::string> place;
    };
    const Case cases[] = {
        {"int. kitchen - night", "KITCHEN"},
        {"INT. HOUSE", "HOUSE"},
        {"INT. - NIGHT", std::nullopt},
        {"INT. -- NIGHT", std::nullopt},
        {"INT..", std::nullopt},
        {"EXT. straße – DAY", "STRASSE"},
        {"اندرونی۔ گھر – دن", "گھر"},
        {"NO PREFIX - DAY", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(heading_place(c.text), c.place);
    }
}

// The time is searched for words inside it, so MIDNIGHT counts as night and TODAY as day. Night
// wins over day, as "DAY/NIGHT" shows. DAWN and a missing time give Other. Without a prefix the
// time is not considered at all: "HOUSE - DAY" is Unmarked and Other.
TEST(SceneHeading, Classes) {
    struct Case {
        std::string_view text;
        IntExt int_ext;
        DayNight day_night;
    };
    const Case cases[] = {
        {"INT. HOUSE - DAY", IntExt::Interior, DayNight::Day},
        {"int house - midnight", IntExt::Interior, DayNight::Night},
        {"EXT. PARK - NIGHTFALL", IntExt::Exterior, DayNight::Night},
        {"EST. HARBOUR - DAWN", IntExt::Exterior, DayNight::Other},
        {"INT/EXT GARDEN - TODAY", IntExt::Both, DayNight::Day},
        {"INT./EXT. CAR - DAY/NIGHT", IntExt::Both, DayNight::Night},
        {"I/E CAR - DAYBREAK", IntExt::Both, DayNight::Day},
        {"E/I CAR - late afternoon", IntExt::Both, DayNight::Day},
        {"INT. HOUSE", IntExt::Interior, DayNight::Other},
        {"اندرونی۔ گھر – دن", IntExt::Interior, DayNight::Day},
        {"بیرونی۔ باغ – شام", IntExt::Exterior, DayNight::Night},
        {"اندرونی/بیرونی۔ گاڑی – سہ پہر", IntExt::Both, DayNight::Day},
        {"HOUSE - DAY", IntExt::Unmarked, DayNight::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(heading_int_ext(c.text), c.int_ext);
        EXPECT_EQ(heading_day_or_night(c.text), c.day_night);
    }
}

TEST(SceneHeading, PrefixLengthAlwaysFallsOnACharacterBoundary) {
    const std::string_view texts[] = {"INT. X", "int/ext y", "اندرونی۔ x", "ınt. x", "e/i z"};
    for (std::string_view text : texts) {
        SCOPED_TRACE(text);
        // A text without a prefix, such as "ınt. x", returns nullopt and has no offset to check.
        if (std::optional<std::size_t> n = scene_heading_prefix_length(text)) {
            // Urdu letters and the Urdu full stop take two bytes each in UTF-8, so a length one
            // byte short would cut the last one in half.
            EXPECT_TRUE(is_char_boundary(text, *n));
        }
    }
}

} // namespace
} // namespace darv::core

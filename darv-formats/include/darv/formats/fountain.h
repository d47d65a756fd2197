#pragma once

// Fountain, the plain-text screenplay markup: a reader that turns any text into a script (it
// never fails) and a writer whose output that reader reads back.

#include <darv/core/script.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::formats {

// A title-page key line split into its key (trimmed) and its value (untrimmed).
struct TitleLineParts {
    std::string key;
    std::string value;

    bool operator==(const TitleLineParts&) const = default;
};

// A heading line with a locked label such as "#12A#" split off its end.
struct SceneNumberSplit {
    std::string heading;
    std::optional<std::string> label;

    bool operator==(const SceneNumberSplit&) const = default;
};

// Plain text with the marks its emphasis markup stood for.
struct EmphasisParse {
    std::string text;
    std::vector<core::Mark> marks;

    bool operator==(const EmphasisParse&) const = default;
};

// Notes ("[[...]]") become the note of the block they stand in or follow (one before the first
// block, of that block), and a scene's synopses ("= ...") its heading's; what has no place in a
// script is named by fountain_losses (reading.h).
core::Script read_fountain(std::string_view text);

std::optional<TitleLineParts> parse_title_line(std::string_view line);
SceneNumberSplit split_scene_number(std::string_view line);
// Whether the text can stand as a character cue: it holds a capital letter (any script with
// case) and no lower-case one, so "JOSÉ" qualifies and "Bob" does not; names in a script
// without case, such as Urdu, need "@". A bracketed extension that ends the text ("BOB
// (cont'd)", optionally followed by "^") may be in any case.
bool is_character_name(std::string_view text);
// Markers pair only where they touch their text: an opening marker is followed, and a closing
// one preceded, by a character other than white space.
EmphasisParse parse_emphasis(std::string_view text);

// The script as Fountain text: UTF-8, every line ended by one LF.
std::string write_fountain(const core::Script& script);
// The text with "*", "**" and "_" markup for its marks; literal '*' and '_' are escaped, and
// "[[" is written so that it opens no note. White space at the ends of an emphasised stretch
// is written outside its markers.
std::string emphasis_markup(std::string_view text, const std::vector<core::Mark>& marks);

} // namespace darv::formats

#pragma once

// What a file of another program holds before a reader sees it: its text encoding, whether it is
// text at all, and what of it the script model has no place for. Writing such a file back from
// the script would delete those parts, so the application asks before it overwrites one.

#include <darv/core/script.h>
#include <darv/formats/fountain_keep.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace darv::formats {

// A part of a file that reading dropped or changed, so that writing the script over the file
// loses it. The values are stable: the application names each in its notices.
enum class ReadLoss : std::uint8_t {
    Sections = 0,        // Fountain "#" lines
    Synopses = 1,        // Fountain "=" lines
    Boneyard = 2,        // Fountain "/* ... */" text
    Encoding = 3,        // the text was Windows-1252; it would be written back as UTF-8
    UnreadableBytes = 4, // bytes of no known encoding, read as U+FFFD
    ElementSettings = 5, // Final Draft's per-element fonts, margins and spacing
    PageLayout = 6,      // Final Draft's margins, header and footer
    SceneProperties = 7, // Final Draft's other scene properties (story beats and the like)
    RevisionSets = 8,    // Final Draft's revision names, marks and colours
    SceneNumbers = 9,    // Final Draft's scene numbers
    OtherSettings = 10,  // anything else a Final Draft file keeps beside the script

    // Further parts of a Final Draft file that its reading does not keep.
    ParagraphTypes = 11,      // Final Draft paragraph types Darv has no kind for (read as Action)
    TextStyles = 12,          // styles other than bold, italic and underline (all caps, strikeout)
    TextColours = 13,         // coloured or highlighted text
    SceneTitles = 14,         // Final Draft's scene titles
    SceneColours = 15,        // scene colours that match no Darv scene colour
    ParagraphFormatting = 16, // alignment, indents and spacing set on single paragraphs
    Fonts = 17,               // fonts and sizes other than Courier 12 set on text
    OtherContent = 18,        // text in places Darv does not read, such as notes with no paragraph
    TitlePageLayout = 19,     // title-page lines that would move: blank lines, order, alignment

    // Further parts of a Fountain file that its reading does not keep.
    Notes = 20,          // Fountain notes in a text with no block to keep them
};

// A loss's name as a document stores it ("sections", "text_colours"): lower case, no spaces,
// and never changed once given. A name no loss has gives none (a later version's, say).
std::string_view read_loss_name(ReadLoss loss);
std::optional<ReadLoss> read_loss_named(std::string_view name);

enum class TextSource : std::uint8_t { Utf8, Windows1252, Mended };

// A text file's bytes as UTF-8. Valid UTF-8 is kept (a byte-order mark too: the readers drop it).
// Otherwise a file with as many well-formed UTF-8 sequences as broken ones or more is damaged
// UTF-8, and every invalid sequence becomes U+FFFD (`Mended`); any other is Windows-1252, which
// older tools write, and each of the five bytes it leaves undefined becomes U+FFFD.
struct DecodedText {
    std::string text;
    TextSource source = TextSource::Utf8;
    std::size_t undefined_bytes = 0; // Windows-1252 bytes read as U+FFFD
};
DecodedText decode_text_file(std::string bytes);
// What writing the text back as UTF-8 would change: the encoding, and the bytes read as U+FFFD.
std::vector<ReadLoss> text_losses(const DecodedText& decoded);

// The name of the kind of binary file the bytes begin like ("PDF", "PNG image", ...), or "binary
// data" for bytes holding NUL, which no script text has; none for text.
std::optional<std::string_view> binary_content(std::string_view bytes);

// What of a Fountain text (already decoded) the reader drops, each loss once, in value order:
// what the script has no place for (sections, the synopses of acts, boneyards, notes in a text
// without blocks). Notes are kept as their block's note, synopses as their scene heading's.
std::vector<ReadLoss> fountain_losses(std::string_view text);
// A Fountain file's bytes read once: the script, everything of the file it does not keep, its
// encoding included, and, for a file that was UTF-8 already, where each block stands in it (so
// that a save keeps the bytes of the blocks left alone without cutting the file up again).
struct FountainFile {
    core::Script script;
    std::vector<ReadLoss> losses;
    std::optional<FountainLayout> layout;
};
FountainFile read_fountain_file(std::string bytes);
// What of a Final Draft document the reader drops, given the script it read from it, and the
// paper its page layout states, if any. Every element, attribute and text of the document that
// the reading did not carry into the script is named; what only repeats what the writer writes
// again (Courier 12, black text, the writer's own revision sets) is not.
struct FdxFacts {
    std::vector<ReadLoss> losses;
    std::optional<core::Paper> paper;
};
FdxFacts fdx_facts(std::string_view text, const core::Script& script);

// Final Draft's page size in inches (PageLayout's PageSize) as the script's paper: A4 when the
// width is nearer to A4's than to US Letter's; none for sizes that are neither.
std::optional<core::Paper> paper_of_page_size(double width_inches, double height_inches);

} // namespace darv::formats

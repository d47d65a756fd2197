/*
 * Builds text widgets for Arabic script, Latin script and mixtures of both, choosing font, size
 * and line height from the characters. A text that one widget can hold goes through shape_of and
 * shaped_text; a mixed one is cut by script_spans, refined by with_readable_urdu_digits and drawn
 * as rich text. bilingual_label and bilingual_wrapped_label choose between these two paths.
 * Further helpers order, align and wrap content for either reading direction, and Nudge shifts how
 * a child is drawn without touching its layout. Text is UTF-8 throughout and offsets into it count
 * bytes.
 */
#include "kit/text.h"
#include "kit/readable_digits.h"

#include "kit/palette.h"
#include "kit/styles.h"

#include <darv/core/lang.h>
#include <darv/ui/fitted_text.h>
#include <darv/ui/flow.h>
#include <darv/ui/renderer.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace darv::app {
namespace {

// Goes in front of text that opens in Arabic script. It takes three bytes in UTF-8, so byte ranges
// have to be measured after it has been added.
constexpr std::string_view k_thin_space = "\u2009";
// An invisible character of strong right-to-left direction. Under the Unicode bidirectional rules
// a paragraph that opens with it resolves to right to left, even if its first word is Latin.
constexpr std::string_view k_rlm = "\u200F";

// Calls `f` with each code point of a UTF-8 text; malformed bytes come as U+FFFD.
template <typename F>
void for_each_char(std::string_view text, F f) {
    // U8_NEXT works on 32-bit indexes, so a text has to be shorter than 2 GiB.
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    while (i < n) {
        UChar32 c;
        // Moves i forward by at least one byte even on malformed input, where it sets c negative,
        // so the loop ends for any bytes.
        U8_NEXT(text.data(), i, n, c);
        f(static_cast<char32_t>(c < 0 ? 0xFFFD : c));
    }
}

// Which of the three rules of plain bilingual text a text falls under.
enum class Shape : std::uint8_t { RightToLeft, UrduNumber, Latin };

// The signs a number is written with besides its digits: a count, a percentage, a scene's
// length ("۱ ۳/۸"), a run of episodes ("۲–۵"), a time ("۲۵:۰۰"), a change ("+۱۲"), and the
// marks that isolate a value.
bool is_number_sign(char32_t c) {
    switch (c) {
    case U'%':
    case U',':
    case U'.':
    case U'/':
    case U':':
    case U'+':
    case U'-':
    case U'\u2013': // en dash
    case U'\u2212': // minus sign
    case U'\u066A': // Arabic percent sign
    case U'\u066B': // Arabic decimal separator
    case U'\u066C': // Arabic thousands separator
    case U'\u200E': // left-to-right mark
    case U'\u200F': // right-to-left mark
    case U'\u2066': // left-to-right isolate
    case U'\u2067': // right-to-left isolate
    case U'\u2068': // first strong isolate
    case U'\u2069': // pop directional isolate
        return true;
    default:
        // White space counts as part of a number, so a whole number and a fraction with a space
        // between them stay one number.
        return is_white_space(c);
    }
}

// Direction is tested first, and digits matter only for text that is not right to left. Past that
// test, "۲–۵" is an UrduNumber, while "25%" is Latin, because ASCII digits are neither
// Arabic-Indic digits nor number signs.
Shape shape_of(std::string_view text) {
    if (core::text_direction(text) == core::Direction::Rtl)
        return Shape::RightToLeft;
    bool has_digit = false;
    bool only_number = true;
    for_each_char(text, [&](char32_t c) {
        if (is_arabic_indic_digit(c))
            has_digit = true;
        else if (!is_number_sign(c))
            only_number = false;
    });
    // The digit is required as well, because an empty text or a lone "+" would otherwise pass as a
    // number.
    return has_digit && only_number ? Shape::UrduNumber : Shape::Latin;
}

// Byte ranges of the runs of Urdu digits in a text, a fraction or a number with its separators
// whole ("۱۲"، "۳/۸"، "۱,۲۰۰").
std::vector<std::pair<std::size_t, std::size_t>> urdu_digit_runs(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::optional<std::size_t> start;
    // The offset just past the latest digit. A run ends here and not at the current position,
    // which keeps a trailing separator out of it.
    std::size_t last_digit_end = 0;
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    while (i < n) {
        const auto at = static_cast<std::size_t>(i);
        UChar32 c;
        U8_NEXT(text.data(), i, n, c);
        const auto ch = static_cast<char32_t>(c < 0 ? 0xFFFD : c);
        if (is_arabic_indic_digit(ch)) {
            if (!start)
                start = at;
            last_digit_end = static_cast<std::size_t>(i);
            continue;
        }
        // A slash, comma or decimal point between two digits belongs to the number.
        const bool inside = start && last_digit_end == at &&
                            (ch == U'/' || ch == U'\u066B' || ch == U'\u066C' || ch == U'.' ||
                             ch == U',');
        // A separator is passed over without closing the run, but only directly after a digit. In
        // "۱۲, " the space then closes the run before the comma. Two separators in a row also end
        // a run, since the second does not follow a digit.
        if (inside)
            continue;
        if (start)
            runs.emplace_back(*start, last_digit_end);
        start.reset();
    }
    // A run that reaches the end of the text has no later character to close it. For "۳/۸" alone
    // this yields the range 0 to 5: two digits of two bytes each and the slash.
    if (start)
        runs.emplace_back(*start, last_digit_end);
    return runs;
}

// The shape has to be the one shape_of gave for this same text; it is passed in so that callers
// can use it again for the weight.
ui::Text shaped_text(std::string text, float size, Shape shape) {
    switch (shape) {
    case Shape::RightToLeft: {
        std::string content = std::string(k_thin_space) + text;
        // Urdu digits among the letters are drawn at the size of readable digits.
        std::vector<ui::StyledRun> runs;
        // The runs are measured in the content with the thin space in front, so a number that
        // opened the text at byte 0 now starts at byte 3.
        for (auto [start, end] : urdu_digit_runs(content)) {
            ui::StyledRun run;
            run.start = start;
            run.end = end;
            run.size = urdu_number_size(size);
            runs.push_back(std::move(run));
        }
        // The runs hold offsets and not views, so they stay valid when the string is moved into
        // the widget. Gulzar is a Nastaliq face whose words slope downwards, hence a line height
        // of 2.1 where Latin text has 1.3.
        return ui::text(std::move(content))
            .font(gulzar())
            .size(urdu_size(size))
            .line_height(ui::LineHeight::relative(2.1f))
            .runs(std::move(runs));
    }
    case Shape::UrduNumber:
        // As large as Urdu digits beside letters, in a line just tall enough for a fraction's
        // slash: Gulzar centres its digits in the line, so a badge or a tab can hold them.
        return ui::text(std::move(text))
            .font(gulzar())
            .size(urdu_number_size(size))
            .line_height(ui::LineHeight::relative(urdu_number_line_height));
    case Shape::Latin:
        break;
    }
    return ui::text(std::move(text))
        .font(inter())
        .size(size)
        .line_height(ui::LineHeight::relative(1.3f));
}

// styled_text asks for this only when the text is Latin. The default covers BodyStrong and the
// three heading styles.
ui::Weight style_weight(TextStyle style) {
    switch (style) {
    case TextStyle::Caption:
        return ui::Weight::Medium;
    case TextStyle::Small:
    case TextStyle::Body:
        return ui::Weight::Normal;
    default:
        return ui::Weight::Semibold;
    }
}

// Strips ASCII white space only, so a thin or no-break space stays. The result is a view into the
// caller's buffer, and it is empty when the input is blank.
std::string_view trim(std::string_view s) {
    auto first = s.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string_view::npos)
        return {};
    auto last = s.find_last_not_of(" \t\n\r\f\v");
    return s.substr(first, last - first + 1);
}

} // namespace

// Expects spans whose font and size are already set, as script_spans leaves them. Gulzar spans are
// cut so that each number becomes a span of its own with a scaled size; other spans pass through
// unchanged and the text order is kept.
std::vector<ui::Span> with_readable_urdu_digits(std::vector<ui::Span> spans) {
    std::vector<ui::Span> out;
    out.reserve(spans.size());
    for (ui::Span& span : spans) {
        // The family is compared by name, so this string has to match the one in gulzar(). A span
        // without a size is left alone because there is nothing to scale.
        if (!span.font || span.font->family != "Gulzar" || !span.size) {
            out.push_back(std::move(span));
            continue;
        }
        // Runs of digits (with the separators inside a number) and the rest, in text order.
        const std::string& text = span.text;
        auto piece = [&](std::size_t from, std::size_t to, bool digits) {
            // Drops the empty pieces that arise when a span begins or ends with a number, or has
            // nothing else in it.
            if (from == to)
                return;
            // Starts from a copy of the whole span so that its font and other settings carry over;
            // the text is then replaced.
            ui::Span part = span;
            part.text = text.substr(from, to - from);
            if (digits)
                part.size = *span.size * urdu_digit_scale;
            out.push_back(std::move(part));
        };
        // The end of the last number, where the next plain piece begins. For three Arabic letters,
        // a space and two digits the run is 7 to 11, so the pieces are 0 to 7 plain, 7 to 11
        // scaled, and an empty rest that is skipped.
        std::size_t at = 0;
        for (auto [start, end] : urdu_digit_runs(text)) {
            piece(at, start, false);
            piece(start, end, true);
            at = end;
        }
        piece(at, text.size(), false);
    }
    return out;
}

// Wider than letters and decimal digits: combining vowel signs with the Alphabetic property count,
// and so do number characters such as "½". Punctuation and direction marks do not, which lets
// script_spans and mixed_script_text look past them.
bool is_alphanumeric(char32_t c) {
    if (u_isUAlphabetic(static_cast<UChar32>(c)))
        return true;
    auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Uses the Unicode property, so thin and no-break spaces count, unlike in trim.
bool is_white_space(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

std::u32string code_points(std::string_view text) {
    std::u32string out;
    for_each_char(text, [&](char32_t c) { out.push_back(c); });
    return out;
}

float text_style_size(TextStyle style) {
    switch (style) {
    case TextStyle::Caption:
        return 11;
    case TextStyle::Small:
        return 12;
    case TextStyle::Body:
    case TextStyle::BodyStrong:
        return 13;
    case TextStyle::Subheading:
        return 15;
    case TextStyle::Heading:
        return 18;
    case TextStyle::Title:
        return 22;
    }
    // Reached only by a value outside the enumeration, which is given the size of Body.
    return 13;
}

ui::Font inter(ui::Weight weight) { return ui::Font{"Inter", weight, ui::FontStyle::Normal}; }
ui::Font gulzar() { return ui::Font{"Gulzar", ui::Weight::Normal, ui::FontStyle::Normal}; }

// Tests whole blocks and not letters: Arabic digits, commas and vowel signs are included, so
// callers that need a letter have to check for that as well.
bool is_arabic_script(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Accepts both digit sets, the one from U+0660 and the one from U+06F0 that Urdu uses. ASCII
// digits are not included.
bool is_arabic_indic_digit(char32_t c) {
    return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

bool has_arabic_script(std::string_view text) {
    bool found = false;
    for_each_char(text, [&](char32_t c) { found = found || is_arabic_script(c); });
    return found;
}

// Looking at single bytes is enough, because the bytes of a multi-byte UTF-8 character are 0x80 or
// above and cannot match an ASCII letter. A text whose only letters are accented ones does not
// count.
bool has_latin_letter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    });
}

// Gulzar gets a larger size than Inter beside it: 11 becomes 14, while 12 and 13 both become 15.
float urdu_size(float size) { return size + (size <= 12 ? 3.0f : 2.0f); }

float urdu_number_size(float size) { return urdu_size(size) * urdu_digit_scale; }

// The line height in pixels that shaped_text gives an UrduNumber as a relative value, so a caller
// can reserve matching room. Keep it in step with that branch.
float urdu_number_line(float size) { return urdu_number_size(size) * urdu_number_line_height; }

ui::Text bilingual_text(std::string text, float size) {
    // Read before the text is moved. Within a single call the order of evaluation is open, and the
    // shape could be taken from a string already emptied.
    Shape shape = shape_of(text);
    return shaped_text(std::move(text), size, shape);
}

ui::Text bilingual_text_str(std::string_view text, float size) {
    return bilingual_text(std::string(text), size);
}

ui::Text bilingual_strong_text(std::string text, float size, ui::Color colour) {
    Shape shape = shape_of(text);
    ui::Text t = shaped_text(std::move(text), size, shape).color(colour);
    // Inter has no Urdu digits: a number in them keeps Gulzar, which has no bold either.
    if (shape == Shape::Latin)
        t.font(inter(ui::Weight::Semibold));
    return t;
}

ui::Text bilingual_strong_text_str(std::string_view text, float size, ui::Color colour) {
    return bilingual_strong_text(std::string(text), size, colour);
}

// The weight applies to Latin text only, so in Urdu the styles differ by size alone: Body is 15
// and Heading 20 after urdu_size, both in normal weight.
ui::Text styled_text(TextStyle style, std::string_view text, ui::Color colour) {
    Shape shape = shape_of(text);
    ui::Text t = shaped_text(std::string(text), text_style_size(style), shape).color(colour);
    if (shape == Shape::Latin)
        t.font(inter(style_weight(style)));
    return t;
}

// Digits are not alphabetic, so a number alone does not qualify; one digit and one letter anywhere
// in the text are enough, side by side or not.
bool has_urdu_digits_among_letters(std::string_view text) {
    bool digit = false;
    bool letter = false;
    for_each_char(text, [&](char32_t c) {
        if (is_arabic_indic_digit(c))
            digit = true;
        else if (is_arabic_script(c) && u_isUAlphabetic(static_cast<UChar32>(c)))
            letter = true;
    });
    return digit && letter;
}

ui::Element bilingual_label(std::string_view text, float size, ui::Color colour, bool strong) {
    // Rich text is used where one font and size cannot serve: Latin letters beside Arabic need a
    // second font, and Urdu digits among letters a second size. ASCII digits beside Arabic letters
    // do not lead here.
    if (has_arabic_script(text) && (has_latin_letter(text) || has_urdu_digits_among_letters(text)))
        return mixed_script_text(text, size, colour, inter(strong ? ui::Weight::Semibold
                                                                  : ui::Weight::Normal),
                                 ui::Wrapping::None);
    if (strong)
        return bilingual_strong_text_str(text, size, colour).wrapping(ui::Wrapping::None);
    return bilingual_text_str(text, size).color(colour).wrapping(ui::Wrapping::None);
}

ui::Element bilingual_wrapped_label(std::string_view text, float size, ui::Color colour,
                                    float width) {
    bool rtl = core::text_direction(text) == core::Direction::Rtl;
    // The breaks are made beforehand, and each line gets a right-to-left mark, so a line that
    // begins with a Latin word still reads from the right. The widths are estimates, so word
    // wrapping stays on for a line that turns out too long.
    if (rtl && has_latin_letter(text))
        return mixed_script_text(wrap_bilingual_lines(text, width, size), size, colour, inter(),
                                 ui::Wrapping::Word);
    // A left-to-right text needs the two fonts but no marks, so its lines are left to the toolkit.
    if (!rtl && has_arabic_script(text) && has_latin_letter(text))
        return mixed_script_text(text, size, colour, inter(), ui::Wrapping::Word);
    // Right-to-left text with Urdu digits but no Latin letters also ends here, because shaped_text
    // sizes those digits through its runs.
    return bilingual_text_str(text, size).color(colour).wrapping(ui::Wrapping::Word);
}

ui::Element mixed_script_text(std::string_view text, float size, ui::Color colour,
                              ui::Font latin_face, ui::Wrapping wrapping) {
    // The first letter or digit decides whether the text opens right to left.
    std::optional<bool> opens_arabic;
    // Quotes, brackets and the marks from wrap_bilingual_lines are skipped, so they do not decide
    // the opening. A text without letters or digits counts as left to right.
    for_each_char(text, [&](char32_t c) {
        if (!opens_arabic && is_alphanumeric(c))
            opens_arabic = is_arabic_script(c);
    });
    std::string content = opens_arabic.value_or(false) ? std::string(k_thin_space) + std::string(text)
                                                       : std::string(text);
    // The order matters: script_spans sets the fonts and sizes that with_readable_urdu_digits
    // tests and scales.
    std::vector<ui::Span> spans = with_readable_urdu_digits(script_spans(content, size, latin_face));
    bool has_urdu = false;
    // One Gulzar span is enough to raise the line height of the whole text, since the height is
    // set once for all its lines.
    for (ui::Span& span : spans) {
        span.color = colour;
        has_urdu = has_urdu || (span.font && span.font->family == "Gulzar");
    }
    return ui::rich_text(std::move(spans))
        .size(size)
        .line_height(ui::LineHeight::relative(has_urdu ? 2.1f : 1.3f))
        .wrapping(wrapping);
}

// Gives each word a widget of its own inside a flow, so breaks fall between words, and a word that
// is too wide is shortened with an ellipsis and not split.
ui::Element whole_words_label(std::string_view text, float size, ui::Color colour) {
    const bool rtl = core::text_direction(text) == core::Direction::Rtl;
    std::vector<ui::Element> words;
    std::size_t at = 0;
    while (at < text.size()) {
        // Skips any number of spaces, so repeated, leading and trailing ones leave no empty words,
        // and a blank text gives an empty flow. Only the plain space separates; a tab stays inside
        // its word.
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::vector<ui::Span> spans = with_readable_urdu_digits(
            script_spans(text.substr(start, end - start), size, inter()));
        // Decided for each word, so a Latin word keeps the low line height even beside Urdu ones.
        bool has_urdu = false;
        for (ui::Span& span : spans) {
            span.color = colour;
            has_urdu = has_urdu || (span.font && span.font->family == "Gulzar");
        }
        words.push_back(ui::fitted_text(std::move(spans), ui::FittedText::Fit::Ellipsis)
                            .size(size)
                            .line_height(ui::LineHeight::relative(has_urdu ? 2.1f : 1.3f)));
        at = end;
    }
    // The spacing stands in for the spaces dropped above, 3.9 at size 13. The words stay in text
    // order, and the flow turns them round for right-to-left text.
    return ui::flow(std::move(words)).spacing(size * 0.3f).reversed(rtl);
}

// Only letters and digits switch the script. Spaces and punctuation stay with the run before them,
// or join the first run when they open the text: "(abc) " followed by Urdu gives one Latin span
// with brackets and space, then one Arabic span.
std::vector<ui::Span> script_spans(std::string_view text, float size, const ui::Font& latin_face) {
    enum class Script : std::uint8_t { None, Arabic, Latin };
    std::vector<ui::Span> spans;
    std::string run;
    Script script = Script::None;
    auto close = [&] {
        if (run.empty())
            return;
        ui::Span span(std::move(run));
        // A text with neither script, such as "--", is still None here and takes the Latin face.
        if (script == Script::Arabic)
            span.with_font(gulzar()).with_size(urdu_size(size));
        else
            span.with_font(latin_face).with_size(size);
        spans.push_back(std::move(span));
        // A moved-from string has unspecified content, so it has to be cleared before the next run
        // is collected.
        run.clear();
    };
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    while (i < n) {
        std::int32_t start = i;
        UChar32 c;
        U8_NEXT(text.data(), i, n, c);
        // Malformed bytes do not change the script and are appended below as they stand, unlike in
        // for_each_char, which replaces them.
        if (c >= 0 && is_alphanumeric(static_cast<char32_t>(c))) {
            Script s = is_arabic_script(static_cast<char32_t>(c)) ? Script::Arabic : Script::Latin;
            // Closes the old run before this character is added. While the script is None nothing
            // is closed, which is how opening punctuation joins the first run.
            if (script != Script::None && script != s)
                close();
            script = s;
        }
        run.append(text.substr(start, i - start));
    }
    close();
    return spans;
}

std::string wrap_bilingual_lines(std::string_view text, float width, float size) {
    const float arabic_advance = urdu_size(size) * 0.42f;
    const float other_advance = size * 0.62f;
    const float space = 0.8f * arabic_advance;
    auto word_width = [&](std::string_view word) {
        float w = 0;
        for_each_char(word, [&](char32_t c) {
            // Vowel signs sit on their letter and the characters from U+200B to U+200F have no
            // width, so neither adds to the estimate.
            if ((c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x200B && c <= 0x200F))
                return;
            w += is_arabic_script(c) ? arabic_advance : other_advance;
        });
        return w;
    };

    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each paragraph is wrapped by itself, so line breaks in the input survive. A text that ends
    // in a newline gives an empty last line.
    while (true) {
        std::size_t end = text.find('\n', start);
        std::string_view paragraph =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string line;
        float running = 0;
        // Words are the runs between white space.
        std::vector<std::string_view> words;
        {
            std::int32_t i = 0;
            // Where the current word began, or -1 between words.
            std::int32_t word_start = -1;
            const auto n = static_cast<std::int32_t>(paragraph.size());
            while (i < n) {
                std::int32_t at = i;
                UChar32 c;
                U8_NEXT(paragraph.data(), i, n, c);
                // A malformed byte is not blank and so stays part of its word.
                bool blank = c >= 0 && is_white_space(static_cast<char32_t>(c));
                if (blank && word_start >= 0) {
                    words.push_back(paragraph.substr(word_start, at - word_start));
                    word_start = -1;
                } else if (!blank && word_start < 0) {
                    word_start = at;
                }
            }
            // The last word has no white space after it to end it.
            if (word_start >= 0)
                words.push_back(paragraph.substr(word_start));
        }
        for (std::string_view word : words) {
            float w = word_width(word);
            // The first word of a line is taken without a width test, so a word wider than the
            // limit gets a line to itself and is not split.
            if (line.empty()) {
                line = word;
            } else {
                running += space;
                // With a width of 100, 60 already used, a space of 5.04 and a word of 40, the sum
                // is 105.04 and the word starts a new line. The running width is then reset and
                // becomes 40 below.
                if (width < running + w) {
                    lines.push_back(std::move(line));
                    line = std::string(word);
                    running = 0;
                } else {
                    line += ' ';
                    line += word;
                }
            }
            running += w;
        }
        // Also runs for a paragraph without words, which keeps blank lines.
        lines.push_back(std::move(line));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }

    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += k_rlm;
        out += lines[i];
    }
    return out;
}

// Moves an element up by an amount that depends on its text: 3.5 when right to left, 1.5 when it
// is only Urdu digits, else nothing. Direction is tested first, so it wins when both hold. A sign
// such as a slash makes the text no longer only digits.
ui::Element nudge_element(std::string_view text, ui::Element element) {
    bool only_digits = true;
    for_each_char(text, [&](char32_t c) { only_digits = only_digits && is_arabic_indic_digit(c); });
    bool rtl = core::text_direction(text) == core::Direction::Rtl;
    if (rtl)
        return Nudge(std::move(element), {0, -3.5f});
    if (only_digits)
        return Nudge(std::move(element), {0, -1.5f});
    return element;
}

ui::Element nudge_text(std::string_view text, ui::Text widget) {
    return nudge_element(text, std::move(widget));
}

// The font set here replaces the one bilingual_text_str chose, while the size and line height it
// chose remain.
ui::Element keycap(std::string_view text) {
    return ui::container(
               bilingual_text_str(text, 11).color(palette().text_muted).font(inter(ui::Weight::Medium)))
        .padding(ui::Padding(1, 6))
        .style(style_keycap);
}

// Two spaces separate the chips and a single space stays inside one: "Ctrl S  Esc" gives "Ctrl S"
// and "Esc". Longer gaps leave blanks or empty pieces, which trim and the test for empty remove.
ui::Row split_row_rtl(std::string_view text, bool rtl) {
    std::vector<ui::Element> chips;
    std::size_t start = 0;
    // The start may equal the size after a separator at the end; substr then gives an empty piece,
    // which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find("  ", start);
        std::string_view piece = trim(text.substr(start, end == std::string_view::npos
                                                             ? std::string_view::npos
                                                             : end - start));
        if (!piece.empty())
            chips.push_back(ui::container(ui::text(std::string(piece))
                                              .font(inter(ui::Weight::Medium))
                                              .size(12)
                                              .line_height(ui::LineHeight::relative(1.3f))
                                              .color(palette().text_muted))
                                .height(22)
                                .padding(ui::Padding(0, 7))
                                .align_y(ui::Alignment::Center)
                                .style(style_keycap));
        if (end == std::string_view::npos)
            break;
        start = end + 2;
    }
    return ui::row_of(in_reading_order(rtl, std::move(chips))).spacing(4);
}

ui::Element ui_divider_h() {
    return ui::container(ui::space()).width(ui::Length::fill()).height(1).style(style_divider);
}

ui::Element ui_divider_v() {
    return ui::container(ui::space()).width(1).height(ui::Length::fill()).style(style_divider);
}

ui::Element align_start_end(bool rtl, ui::Element element) {
    // Read before the element is moved into the container. A child that fills its height needs a
    // container that fills as well; otherwise the container shrinks to the child.
    ui::Length height = element->height().is_fill() ? ui::Length::fill() : ui::Length::shrink();
    // The container takes the full width, because aligning to an edge needs spare room beside the
    // element.
    return ui::container(std::move(element))
        .width(ui::Length::fill())
        .height(height)
        .align_x(rtl ? ui::Alignment::End : ui::Alignment::Start)
        .align_y(ui::Alignment::Start);
}

// Reverses the children for right to left. A second pass would undo the first, so callers hand
// over the children in logical order and apply this once.
std::vector<ui::Element> in_reading_order(bool rtl, std::vector<ui::Element> children) {
    if (rtl)
        std::reverse(children.begin(), children.end());
    return children;
}

ui::Row reading_row(bool rtl, std::vector<ui::Element> children) {
    return ui::row_of(in_reading_order(rtl, std::move(children)));
}

// Only code 1 selects Inter; any other value gets Gulzar.
ui::Font font_for_language(std::uint8_t language) { return language == 1 ? inter() : gulzar(); }

// --- Nudge ----------------------------------------------------------------------------------

ui::Node Nudge::layout(ui::Tree& tree, const ui::Limits& limits, ui::LayoutContext& context) {
    // Returns the child's node as its own, without a level in between, which is why the other
    // methods hand the same tree and node straight to the child. The offset plays no part, so the
    // size and place in the layout stay as they were.
    return m_child->layout(tree, limits, context);
}

void Nudge::draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::DrawContext& context,
                 const ui::Node& node, const ui::Cursor& cursor) const {
    // Shifts only what is drawn, and the push has to be matched by the pop or later widgets would
    // move too. The cursor is passed on unshifted, so hover follows the layout position and not
    // the shifted pixels.
    renderer.push_translation(m_offset);
    m_child->draw(tree, renderer, context, node, cursor);
    renderer.pop_translation();
}

void Nudge::operate(ui::Tree& tree, const ui::Node& node, ui::Operation& operation) {
    m_child->operate(tree, node, operation);
}

ui::Status Nudge::on_event(ui::Tree& tree, const ui::Event& event, const ui::Node& node,
                           const ui::Cursor& cursor, ui::Shell& shell) {
    // Events are passed on without the offset, in agreement with draw and mouse_interaction.
    return m_child->on_event(tree, event, node, cursor, shell);
}

ui::Interaction Nudge::mouse_interaction(const ui::Tree& tree, const ui::Node& node,
                                         const ui::Cursor& cursor) const {
    return m_child->mouse_interaction(tree, node, cursor);
}

bool Nudge::is_opaque_at(const ui::Tree& tree, const ui::Node& node, ui::Point point) const {
    return m_child->is_opaque_at(tree, node, point);
}

void Nudge::dump(const ui::Tree& tree, const ui::Node& node, ui::DumpNode& out) const {
    // In a dump the child appears one level below this widget although both share one layout node.
    out.children.push_back(ui::dump_element(m_child, tree, node));
}

} // namespace darv::app

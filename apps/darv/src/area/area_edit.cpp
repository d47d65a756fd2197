/*
 * Changes the content of a text area one action at a time and answers questions about its text. An
 * action's text and offsets go into an edit buffer, the buffer is clamped, the alternative held by
 * the action picks one shared edit function, and the result is written back. The offset an action
 * carries takes the place of the cursor where a gesture has a position. The line and script
 * helpers work from the text they are given and keep no state between calls.
 */
#include "area/area_edit.h"

#include "kit/text.h"
#include "text_input/focus.h"

#include <darv/core/text.h>

#include <unicode/utf8.h>

#include <algorithm>

namespace darv::app::area {

namespace {

using panels::AreaAction;

bool is_arabic_range(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool is_script_character(char32_t c) {
    // ASCII is answered by plain comparisons. Spaces and punctuation give false, which makes them
    // neutral in script_runs.
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return is_alphanumeric(c);
}

constexpr EditRules area_rules{};

} // namespace

LineByte line_byte_of(std::string_view text, std::size_t offset) {
    const std::vector<AreaLine> lines = area_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (offset <= lines[i].end || i + 1 == lines.size())
            return {i, std::min(offset, lines[i].end) - lines[i].start};
    return {};
}

std::vector<ScriptRun> script_runs(std::string_view line) {
    std::vector<ScriptRun> runs;
    if (line.empty())
        return runs;
    // Stays unset until the first letter or digit. Neutral characters before it therefore join the
    // first run, whose start is still 0.
    std::optional<std::uint8_t> current;
    std::size_t run_start = 0;
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(line.size());
    while (i < n) {
        const std::int32_t start = i;
        UChar32 c;
        // U8_NEXT moves `i` past the character, so its first byte was saved in `start`. Ill-formed
        // bytes give a negative `c` and count as neutral, which keeps them inside a run.
        U8_NEXT(line.data(), i, n, c);
        if (c < 0 || !is_script_character(char32_t(c)))
            continue;
        const std::uint8_t language = is_arabic_range(char32_t(c)) ? 0 : 1;
        if (!current) {
            current = language;
        } else if (*current != language) {
            // Neutral characters before the switch stay in the earlier run.
            runs.push_back({run_start, std::size_t(start), *current});
            run_start = std::size_t(start);
            current = language;
        }
    }
    // Closes the run in progress, so the runs cover the line without gaps. Three bytes of "ab "
    // followed by four two-byte Arabic letters give {0, 3, 1} and {3, 11, 0}.
    runs.push_back({run_start, line.size(), current.value_or(1)});
    return runs;
}

std::optional<ByteRange> area_selection(const AreaContent& c) {
    return selection_range(c.cursor, c.anchor, c.text.size());
}

std::string area_selected_text(const AreaContent& c) {
    std::optional<ByteRange> sel = area_selection(c);
    return sel ? c.text.substr(sel->start, sel->end - sel->start) : std::string();
}

std::string area_paste_text(std::string_view text) { return paste_text(text, area_rules); }

void apply_area_action(AreaContent& c, const AreaAction& action) {
    // The text is moved out, so `c` holds no usable text until the lines after the visit put it
    // back; an early return between them would lose it.
    EditBuffer b{std::move(c.text), c.cursor, c.anchor};
    clamp_buffer(b);
    // Read after the clamp, so the fallback is a cursor that fits the text. Moves, clicks and
    // drags look at `action.at` itself, because for them a missing offset means something else.
    const std::size_t at = action.at.value_or(b.cursor);
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, AreaAction::Move>) {
                edit_move(b, a.motion, false, action.at, area_rules);
            } else if constexpr (std::is_same_v<A, AreaAction::Extend>) {
                edit_move(b, a.motion, true, action.at, area_rules);
            } else if constexpr (std::is_same_v<A, AreaAction::SelectWord> ||
                                 std::is_same_v<A, AreaAction::DoubleClick>) {
                edit_select_word(b, at);
            } else if constexpr (std::is_same_v<A, AreaAction::SelectLine> ||
                                 std::is_same_v<A, AreaAction::TripleClick>) {
                edit_select_line(b, at, area_rules);
            } else if constexpr (std::is_same_v<A, AreaAction::SelectAll>) {
                edit_select_all(b);
            } else if constexpr (std::is_same_v<A, AreaAction::Click>) {
                if (action.at)
                    edit_place(b, *action.at, false);
            } else if constexpr (std::is_same_v<A, AreaAction::Drag>) {
                if (action.at && a.words)
                    edit_select_words(b, *a.words, *action.at);
                else if (action.at)
                    edit_place(b, *action.at, true);
            } else if constexpr (std::is_same_v<A, AreaAction::Scroll>) {
                // The area scrolls itself.
            } else if constexpr (std::is_same_v<A, AreaAction::Insert>) {
                edit_insert(b, a.character);
            } else if constexpr (std::is_same_v<A, AreaAction::Paste>) {
                const std::string pasted = paste_text(a.text, area_rules);
                // A paste filtered down to nothing leaves the buffer, its selection included, as
                // it was.
                if (!pasted.empty())
                    edit_insert(b, pasted);
            } else if constexpr (std::is_same_v<A, AreaAction::NewLine>) {
                edit_insert(b, "\n");
            } else if constexpr (std::is_same_v<A, AreaAction::DeleteBackward>) {
                edit_delete_backward(b, a.word);
            } else if constexpr (std::is_same_v<A, AreaAction::DeleteForward>) {
                // The area's Cut also arrives as this action, sent only while something is
                // selected.
                edit_delete_forward(b, a.word);
            }
        },
        action.value);
    c.text = std::move(b.text);
    c.cursor = b.cursor;
    c.anchor = b.anchor;
}

} // namespace darv::app::area

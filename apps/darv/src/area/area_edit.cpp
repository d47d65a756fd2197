#include "area/area_edit.h"

#include "kit/text.h"
#include "text_input/focus.h"

#include <darv/core/text.h>

#include <unicode/utf8.h>

#include <algorithm>

namespace darv::app::area {

namespace {

using panels::AreaAction;
using panels::AreaMotion;

bool is_arabic_range(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool is_script_character(char32_t c) {
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return is_alphanumeric(c);
}

bool is_white_space_only(std::string_view s) {
    for (char32_t c : code_points(s))
        if (!is_white_space(c))
            return false;
    return true;
}

std::size_t clamp_offset(std::string_view text, std::size_t offset) {
    return core::floor_char_boundary(text, std::min(offset, text.size()));
}

const AreaLine& line_of(const std::vector<AreaLine>& lines, std::size_t offset) {
    for (const AreaLine& l : lines)
        if (offset <= l.end)
            return l;
    return lines.back();
}

std::size_t word_left(std::string_view text, std::size_t offset) {
    std::size_t best = 0;
    for (const core::WordSegment& s : core::word_segments(text.substr(0, offset))) {
        if (!is_white_space_only(text.substr(s.start, s.end - s.start)))
            best = s.start;
    }
    return best;
}

std::size_t word_right(std::string_view text, std::size_t offset) {
    for (const core::WordSegment& s : core::word_segments(text)) {
        if (s.end <= offset)
            continue;
        if (!is_white_space_only(text.substr(s.start, s.end - s.start)))
            return s.end;
    }
    return text.size();
}

// The word (or the run of spaces, or the punctuation) around an offset.
ByteRange word_at(std::string_view text, std::size_t offset) {
    for (const core::WordSegment& s : core::word_segments(text))
        if (offset >= s.start && offset < s.end)
            return {s.start, s.end};
    // At the very end: the segment before.
    std::vector<core::WordSegment> all = core::word_segments(text);
    if (!all.empty() && offset == text.size())
        return {all.back().start, all.back().end};
    return {offset, offset};
}

// Where a motion goes from `from`, without any layout.
std::size_t motion_target(std::string_view text, std::size_t from, AreaMotion motion) {
    const std::vector<AreaLine> lines = area_lines(text);
    const AreaLine& here = line_of(lines, from);
    switch (motion) {
    case AreaMotion::Left:
        return core::previous_grapheme_boundary(text, from);
    case AreaMotion::Right:
        return core::next_grapheme_boundary(text, from);
    case AreaMotion::WordLeft:
        return word_left(text, from);
    case AreaMotion::WordRight:
        return word_right(text, from);
    case AreaMotion::LineStart:
        return here.start;
    case AreaMotion::LineEnd:
        return here.end;
    case AreaMotion::DocumentStart:
    case AreaMotion::PageUp:
        return motion == AreaMotion::PageUp ? lines.front().start : 0;
    case AreaMotion::DocumentEnd:
    case AreaMotion::PageDown:
        return text.size();
    case AreaMotion::Up:
    case AreaMotion::Down: {
        const auto index = std::size_t(&here - lines.data());
        if (motion == AreaMotion::Up && index == 0)
            return 0;
        if (motion == AreaMotion::Down && index + 1 == lines.size())
            return text.size();
        const AreaLine& to = lines[motion == AreaMotion::Up ? index - 1 : index + 1];
        return clamp_offset(text, std::min(to.start + (from - here.start), to.end));
    }
    }
    return from;
}

void replace_selection(AreaContent& c, std::string_view with) {
    std::size_t start = c.cursor;
    std::size_t end = c.cursor;
    if (std::optional<ByteRange> sel = area_selection(c)) {
        start = sel->start;
        end = sel->end;
    }
    c.text.replace(start, end - start, with);
    // The caret goes to the end of what went in, also when a combining mark joined the letter
    // before it.
    c.cursor = start + with.size();
    c.anchor.reset();
}

void set_cursor(AreaContent& c, std::size_t to, bool extend) {
    if (extend) {
        if (!c.anchor)
            c.anchor = c.cursor;
    } else {
        c.anchor.reset();
    }
    c.cursor = to;
    if (c.anchor && *c.anchor == c.cursor)
        c.anchor.reset();
}

} // namespace

std::vector<AreaLine> area_lines(std::string_view text) {
    std::vector<AreaLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        std::size_t ending = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        lines.push_back({start, i, ending});
        i += ending - 1;
        start = i + 1;
    }
    lines.push_back({start, text.size(), 0});
    return lines;
}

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
    std::optional<std::uint8_t> current;
    std::size_t run_start = 0;
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(line.size());
    while (i < n) {
        const std::int32_t start = i;
        UChar32 c;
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
    runs.push_back({run_start, line.size(), current.value_or(1)});
    return runs;
}

std::optional<ByteRange> area_selection(const AreaContent& c) {
    if (!c.anchor || *c.anchor == c.cursor)
        return std::nullopt;
    const std::size_t a = std::min(*c.anchor, c.text.size());
    const std::size_t b = std::min(c.cursor, c.text.size());
    return ByteRange{std::min(a, b), std::max(a, b)};
}

std::string area_selected_text(const AreaContent& c) {
    std::optional<ByteRange> sel = area_selection(c);
    return sel ? c.text.substr(sel->start, sel->end - sel->start) : std::string();
}

std::string area_paste_text(std::string_view text) {
    return filter_characters(text, [](std::int32_t c) {
        return !is_control_character(c) || c == '\n' || c == '\r' || c == '\t';
    });
}

void apply_area_action(AreaContent& c, const AreaAction& action) {
    c.cursor = clamp_offset(c.text, c.cursor);
    if (c.anchor)
        c.anchor = clamp_offset(c.text, *c.anchor);
    const std::string_view text = c.text;
    auto target_of = [&](AreaMotion motion) {
        return action.at ? clamp_offset(text, *action.at) : motion_target(text, c.cursor, motion);
    };
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, AreaAction::Move>) {
                std::optional<ByteRange> sel = area_selection(c);
                // A plain left or right move collapses a selection to its side.
                if (sel && !action.at && a.motion == AreaMotion::Left)
                    set_cursor(c, sel->start, false);
                else if (sel && !action.at && a.motion == AreaMotion::Right)
                    set_cursor(c, sel->end, false);
                else
                    set_cursor(c, target_of(a.motion), false);
            } else if constexpr (std::is_same_v<A, AreaAction::Extend>) {
                set_cursor(c, target_of(a.motion), true);
            } else if constexpr (std::is_same_v<A, AreaAction::SelectWord> ||
                                 std::is_same_v<A, AreaAction::DoubleClick>) {
                const std::size_t at = action.at ? clamp_offset(text, *action.at) : c.cursor;
                ByteRange w = word_at(text, at);
                c.anchor = w.start;
                c.cursor = w.end;
                if (w.start == w.end)
                    c.anchor.reset();
            } else if constexpr (std::is_same_v<A, AreaAction::SelectLine> ||
                                 std::is_same_v<A, AreaAction::TripleClick>) {
                const std::size_t at = action.at ? clamp_offset(text, *action.at) : c.cursor;
                const std::vector<AreaLine> lines = area_lines(text);
                const AreaLine& l = line_of(lines, at);
                c.anchor = l.start;
                c.cursor = l.end;
                if (l.start == l.end)
                    c.anchor.reset();
            } else if constexpr (std::is_same_v<A, AreaAction::SelectAll>) {
                c.anchor = 0;
                c.cursor = text.size();
                if (text.empty())
                    c.anchor.reset();
            } else if constexpr (std::is_same_v<A, AreaAction::Click>) {
                if (action.at)
                    set_cursor(c, clamp_offset(text, *action.at), false);
            } else if constexpr (std::is_same_v<A, AreaAction::Drag>) {
                if (action.at)
                    set_cursor(c, clamp_offset(text, *action.at), true);
            } else if constexpr (std::is_same_v<A, AreaAction::Scroll>) {
                // The area scrolls itself.
            } else if constexpr (std::is_same_v<A, AreaAction::Insert>) {
                replace_selection(c, a.character);
            } else if constexpr (std::is_same_v<A, AreaAction::Paste>) {
                const std::string pasted = area_paste_text(a.text);
                if (!pasted.empty())
                    replace_selection(c, pasted);
            } else if constexpr (std::is_same_v<A, AreaAction::NewLine>) {
                replace_selection(c, "\n");
            } else if constexpr (std::is_same_v<A, AreaAction::DeleteBackward>) {
                if (!area_selection(c))
                    c.anchor = core::previous_grapheme_boundary(text, c.cursor);
                replace_selection(c, "");
            } else if constexpr (std::is_same_v<A, AreaAction::DeleteForward>) {
                if (!area_selection(c))
                    c.anchor = core::next_grapheme_boundary(text, c.cursor);
                replace_selection(c, "");
            }
        },
        action.value);
}

} // namespace darv::app::area

#include "darv/formats/fountain.h"
#include "fountain_emphasis.h"

#include <darv/core/heading.h>
#include <darv/core/text.h>

namespace darv::formats {

using core::Block;
using core::BlockKind;

namespace {

// An empty pair of bold markers: it reads back as nothing, and a line that starts with it
// starts with neither a marker character nor white space. Only used where no marker is open.
constexpr std::string_view empty_pair = "****";

// Lines split at every LF; a CR just before an LF is dropped.
std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        std::string_view line = text.substr(start, lf - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        start = lf + 1;
    }
}

// The same, where a final LF gives no empty last line.
std::vector<std::string_view> value_lines(std::string_view text) {
    std::vector<std::string_view> lines = text_lines(text);
    if (lines.size() > 1 && lines.back().empty() && text.ends_with('\n'))
        lines.pop_back();
    return lines;
}

bool is_speech_kind(BlockKind kind) {
    return kind == BlockKind::Parenthetical || kind == BlockKind::Dialogue ||
           kind == BlockKind::Lyric;
}

// First characters that make the reader take a line outside a speech for another element.
bool starts_with_marker(std::string_view text) {
    const std::string_view t = core::trim_white_space(text);
    if (t.empty())
        return false;
    switch (t.front()) {
    case '@':
    case '>':
    case '~':
    case '.':
    case '!':
    case '#':
    case '[':
    case '=':
        return true;
    default:
        return false;
    }
}

bool is_to_transition(std::string_view text) {
    return text.size() > 2 && is_character_name(text) && text.ends_with("TO:");
}

bool starts_with_markup(std::string_view line) {
    const std::string_view t = core::trim_white_space(line);
    return !t.empty() && (t.front() == '*' || t.front() == '_');
}

// A block's text written line by line. The lines that need a guard are chosen on the plain
// text; markup is cut at their starts, so that the guard can stand in front of a line without
// breaking a marker pair that would otherwise span it.
struct MarkedLines {
    std::vector<std::string_view> plain;
    std::vector<std::string> marked;
    std::vector<bool> guarded;
};

template <typename NeedsGuard>
MarkedLines marked_lines(const Block& block, NeedsGuard needs_guard) {
    MarkedLines out;
    out.plain = text_lines(block.text);
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < out.plain.size(); ++i) {
        const bool guard = needs_guard(i, out.plain[i]);
        out.guarded.push_back(guard);
        if (guard && i > 0)
            cuts.push_back(static_cast<std::size_t>(out.plain[i].data() - block.text.data()));
    }
    const std::string m = detail::emphasis_markup_cut(block.text, block.marks, cuts);
    // Markup never holds a line feed of its own, so its lines are those of the text.
    for (std::string_view line : text_lines(m))
        out.marked.emplace_back(line);
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out.push_back('\n');
        out += lines[i];
    }
    return out;
}

// Inside a speech the reader drops lines beginning with '#' or '=' (sections, synopses, page
// breaks), reads "~" lines as lyrics and bracketed lines as parentheticals, and ends the speech
// at a blank line; an empty line is kept as a line of two spaces, or as the empty pair when it
// is the first line.
//
// A dialogue line in brackets would read as a parenthetical, emphasis or not ("*(3)*" is one
// too), so it always gets the empty pair, which the reader takes as the sign of dialogue.
std::string speech_text(const Block& block) {
    const bool dialogue = block.kind == BlockKind::Dialogue;
    const auto in_brackets = [&](std::string_view plain) {
        const std::string_view t = core::trim_white_space(plain);
        return dialogue && t.size() >= 2 && t.front() == '(' && t.back() == ')';
    };
    MarkedLines lines = marked_lines(block, [&](std::size_t, std::string_view plain) {
        const std::string_view t = core::trim_white_space(plain);
        return !t.empty() &&
               (t.front() == '#' || t.front() == '=' || t.front() == '~' || in_brackets(plain));
    });
    for (std::size_t i = 0; i < lines.marked.size(); ++i) {
        // A line of two spaces right after a cue would leave the cue without its speech.
        if (core::trim_white_space(lines.plain[i]).empty())
            lines.marked[i] = i == 0 ? std::string(empty_pair) : "  ";
        else if (lines.guarded[i] &&
                 (in_brackets(lines.plain[i]) || !starts_with_markup(lines.marked[i])))
            lines.marked[i].insert(0, empty_pair);
    }
    return joined(lines.marked);
}

// An action (or a shot, read back as one). Its first line is forced with '!' whenever the
// reader would see another element there; a later line that the reader would take for a
// section, synopsis, page break or forced element gets the empty pair in front, which keeps its
// leading white space, and an empty later line is written as a lone '!'.
std::string action_text(const Block& block, bool first_of_script) {
    MarkedLines lines = marked_lines(block, [](std::size_t i, std::string_view plain) {
        return i > 0 && starts_with_marker(plain);
    });
    std::string& first = lines.marked[0];
    const std::string_view plain = lines.plain[0];
    const bool forced = core::trim_white_space(plain).empty() ||
                        core::looks_like_scene_heading(plain) || is_character_name(plain) ||
                        is_character_name(first) || starts_with_marker(plain) ||
                        (first_of_script && parse_title_line(first));
    if (forced) {
        const bool leading_space = !first.empty() && first != core::trim_white_space_start(first);
        first.insert(0, leading_space ? "!" + std::string(empty_pair) : "!");
    }
    for (std::size_t i = 1; i < lines.marked.size(); ++i) {
        if (core::trim_white_space(lines.plain[i]).empty())
            lines.marked[i] = "!";
        else if (lines.guarded[i] && !starts_with_markup(lines.marked[i]))
            lines.marked[i].insert(0, empty_pair);
    }
    return joined(lines.marked);
}

// A heading is written as it is only where the reader recognises it on the written line,
// markup included: "*INT. HOUSE - DAY*" and "**ABOUT THE CAT**" need the forcing dot. The dot
// forces nothing before white space or another dot, so a heading that begins with either has
// the empty pair between them, which reads back as nothing.
std::string heading_line(const Block& block, bool first_of_script) {
    const std::string m = emphasis_markup(block.text, block.marks);
    const bool plain_start = m.empty() || !core::is_white_space(core::decode_utf8(m, 0).code_point);
    std::string line;
    if (plain_start && core::looks_like_scene_heading(m) &&
        !(first_of_script && parse_title_line(m))) {
        line = m;
    } else if (m.empty()) {
        // A label right after the dot would stand after white space.
        const bool has_label = block.scene_number && !block.scene_number->empty();
        line = has_label ? "." + std::string(empty_pair) : ".";
    } else if (!plain_start || m.front() == '.') {
        line = "." + std::string(empty_pair) + m;
    } else {
        line = "." + m;
    }
    // An empty label would read back as part of the heading text. A heading whose own text
    // ends like a label ("ROOM #2#") ends with the empty pair instead, or its end would be
    // taken for one.
    if (block.scene_number && !block.scene_number->empty())
        line += " #" + *block.scene_number + "#";
    else if (split_scene_number(line).label)
        line += empty_pair;
    return line;
}

// A cue written without "@" is one only with its speech on the next line; a cue left without
// one (at the end, before a page break or before any other block) is forced.
bool speech_follows(const std::vector<Block>& blocks, std::size_t i) {
    return i + 1 < blocks.size() && is_speech_kind(blocks[i + 1].kind) &&
           !blocks[i + 1].page_break_before;
}

std::string block_text(const Block& block, bool first_of_script, bool has_speech) {
    switch (block.kind) {
    case BlockKind::SceneHeading:
        return heading_line(block, first_of_script);
    case BlockKind::Action:
    case BlockKind::Shot:
        return action_text(block, first_of_script);
    case BlockKind::Character: {
        const std::string m = emphasis_markup(block.text, block.marks);
        std::string line;
        // The reader tests the written line, markup included: "BOB *(beat)*" is no cue there.
        if (!has_speech || !is_character_name(block.text) || !is_character_name(m) ||
            starts_with_marker(block.text) || (first_of_script && parse_title_line(m)))
            line = "@";
        line += m;
        if (block.dual)
            line += " ^";
        else if (core::trim_white_space_end(m).ends_with('^'))
            line += empty_pair; // or its own caret would make it a dual cue
        return line;
    }
    case BlockKind::Parenthetical:
    case BlockKind::Dialogue:
        return speech_text(block);
    case BlockKind::Transition: {
        const std::string m = emphasis_markup(block.text, block.marks);
        // Between blank lines the reader tries a heading first.
        if (is_to_transition(m) && !starts_with_marker(m) && !core::looks_like_scene_heading(m) &&
            !(first_of_script && parse_title_line(m)))
            return m;
        // A line ending in '<' would be a centred one.
        std::string line = "> " + m;
        if (core::trim_white_space_end(m).ends_with('<'))
            line += empty_pair;
        return line;
    }
    case BlockKind::Centered: {
        // One centred line per line of the text; the reader joins centred lines in a row.
        const std::string m = emphasis_markup(block.text, block.marks);
        std::string out;
        for (std::string_view line : text_lines(m)) {
            if (!out.empty())
                out.push_back('\n');
            out += "> ";
            out += line;
            out += " <";
        }
        return out;
    }
    case BlockKind::Lyric: {
        // Every lyric line is a block of its own when read, so emphasis is cut at each line.
        MarkedLines lines = marked_lines(block, [](std::size_t, std::string_view) { return true; });
        for (std::string& line : lines.marked)
            line.insert(0, "~");
        return joined(lines.marked);
    }
    }
    return {};
}

// Headings, cues and "TO:" transitions written without a marker are recognised only after a
// blank line, so a page break before them needs one after the "===".
bool needs_blank_line_before(const Block& block, std::string_view line) {
    switch (block.kind) {
    case BlockKind::SceneHeading:
        return !line.starts_with('.');
    case BlockKind::Character:
        return !line.starts_with('@');
    case BlockKind::Transition:
        return !line.starts_with('>');
    default:
        return false;
    }
}

// The lines of a note, trimmed, without the empty ones.
std::vector<std::string_view> note_lines(std::string_view note) {
    std::vector<std::string_view> out;
    for (std::string_view line : value_lines(note)) {
        const std::string_view t = core::trim_white_space(line);
        if (!t.empty())
            out.push_back(t);
    }
    return out;
}

// Fountain has no escape inside a note: a "]]" would end it early and a "/*" open a boneyard
// that swallows the rest of the script, so each is kept apart by a space.
std::string note_text(std::string_view line) {
    std::string out(line);
    for (std::string_view pair : {"]]", "/*"}) {
        for (std::size_t at = out.find(pair); at != std::string::npos; at = out.find(pair, at + 2))
            out.insert(at + 1, " ");
    }
    return out;
}

// A synopsis keeps "]]" but not a "/*".
std::string note_text_in_synopsis(std::string_view line) {
    std::string out(line);
    for (std::size_t at = out.find("/*"); at != std::string::npos; at = out.find("/*", at + 2))
        out.insert(at + 1, " ");
    return out;
}

// One line of a heading's note on a line of its own. A line holding "]]" is written as a
// synopsis instead, which the reader keeps as the heading's note too, unless it would read as
// a page break or hold a note of its own.
std::string heading_note_line(std::string_view line) {
    if (line.find("]]") != std::string_view::npos && line.find("[[") == std::string_view::npos &&
        !line.starts_with('='))
        return "= " + note_text_in_synopsis(line) + "\n";
    // A bracket ending the note would close it one character early.
    return "[[" + note_text(line) + (line.ends_with(']') ? " ]]\n" : "]]\n");
}

void write_title_page(const core::TitlePage& title, std::string& out) {
    for (std::size_t k = 0; k < title.fields.size(); ++k) {
        const core::TitleField& field = title.fields[k];
        // A blank line would end the title page, so an empty line of a value is written as the
        // empty pair, which reads back as nothing; markup is cut there so that no pair spans it.
        const std::vector<std::string_view> plain = text_lines(field.value);
        std::vector<std::size_t> cuts;
        for (std::size_t i = 1; i < plain.size(); ++i) {
            if (core::trim_white_space(plain[i]).empty())
                cuts.push_back(static_cast<std::size_t>(plain[i].data() - field.value.data()));
        }
        const std::string m = detail::emphasis_markup_cut(field.value, field.marks, cuts);
        const std::vector<std::string_view> lines = text_lines(m);
        // A first key with nothing after it and a blank line below would read as script text.
        const bool lone_empty_first = k == 0 && m.empty() && title.fields.size() == 1;
        if (lines.size() == 1 && !lone_empty_first) {
            out += field.key + ": " + m + "\n";
            continue;
        }
        out += field.key + ":\n";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out += "    ";
            if (core::trim_white_space(plain[i]).empty())
                out += empty_pair;
            else
                out += lines[i];
            out += "\n";
        }
    }
    if (!title.fields.empty())
        out += "\n";
}

} // namespace

std::string write_fountain(const core::Script& script) {
    std::string out;
    write_title_page(script.title, out);

    std::optional<BlockKind> previous;
    for (std::size_t i = 0; i < script.blocks.size(); ++i) {
        const Block& block = script.blocks[i];
        const bool tight = is_speech_kind(block.kind) && previous &&
                           (*previous == BlockKind::Character || is_speech_kind(*previous));
        // Only a first line of the whole text can be taken for a title-page key.
        const bool first_of_script =
            i == 0 && script.title.fields.empty() && !block.page_break_before;
        std::string text = block_text(block, first_of_script, speech_follows(script.blocks, i));
        // Any other first line that would read as a title key (a speech without its cue) is
        // forced as action, which keeps its text.
        if (first_of_script && parse_title_line(text.substr(0, text.find('\n'))))
            text.insert(0, "!");
        if (block.page_break_before) {
            out += i == 0 ? "===\n" : "\n===\n";
            if (!tight && needs_blank_line_before(block, text))
                out += "\n";
        } else if (i > 0 && !tight) {
            out += "\n";
        }
        const std::vector<std::string_view> note = note_lines(block.note);
        if (block.kind != BlockKind::SceneHeading && !note.empty()) {
            // Any other block keeps its note inside its last line, where the reader cuts it out
            // again without ending a speech or a paragraph. An empty speech line of two spaces
            // would not stay one with the note after it, so it becomes the empty pair.
            if (text == "  " || text.ends_with("\n  "))
                text.replace(text.size() - 2, 2, empty_pair);
            text += " [[";
            for (std::size_t n = 0; n < note.size(); ++n) {
                if (n > 0)
                    text += "\n";
                text += note_text(note[n]);
            }
            text += note.back().ends_with(']') ? " ]]" : "]]";
        }
        // The reader drops a byte-order mark at the very start, so a text that begins with
        // U+FEFF is put on the second line.
        if (out.empty() && text.starts_with("\xEF\xBB\xBF"))
            out += "\n";
        out += text;
        out += "\n";
        if (block.kind == BlockKind::SceneHeading) {
            for (std::string_view line : note) {
                out += "\n";
                out += heading_note_line(line);
            }
        }
        previous = block.kind;
    }
    return out;
}

} // namespace darv::formats

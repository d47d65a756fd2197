#include "darv/formats/fountain.h"

#include <darv/core/emphasis.h>
#include <darv/core/heading.h>
#include <darv/core/text.h>

namespace darv::formats {

using core::Block;
using core::BlockKind;

namespace {

// Lines split at LF; a CR before the LF is dropped and a final LF gives no empty last line.
std::vector<std::string_view> value_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        if (lf != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos)
            break;
        start = lf + 1;
    }
    return lines;
}

bool is_speech_kind(BlockKind kind) {
    return kind == BlockKind::Parenthetical || kind == BlockKind::Dialogue ||
           kind == BlockKind::Lyric;
}

// First characters that make the reader take a line for something other than what it is.
bool starts_with_marker(std::string_view text) {
    if (text.empty())
        return false;
    switch (text.front()) {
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

// Inside a speech the reader drops lines that begin with '#' or '=' (sections, synopses, page
// breaks) and note lines. Two empty bold markers in front read back as nothing, so such a line
// keeps its text; markers of a run that spans the line still pair up the same way, because the
// two added markers pair with each other.
std::string guard_speech_lines(std::string_view markup) {
    std::string out;
    out.reserve(markup.size() + 8);
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = markup.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? markup.size() : lf;
        const std::string_view line = markup.substr(start, end - start);
        const std::string_view t = core::trim_white_space(line);
        if (!t.empty() && (t.front() == '#' || t.front() == '=' ||
                           (t.size() >= 4 && t.starts_with("[[") && t.ends_with("]]"))))
            out.append("****");
        out.append(line);
        if (lf == std::string_view::npos)
            break;
        out.push_back('\n');
        start = lf + 1;
    }
    return out;
}

std::string block_line(const Block& block) {
    const std::string m = emphasis_markup(block.text, block.marks);
    std::string line;
    switch (block.kind) {
    case BlockKind::SceneHeading:
        if (!core::looks_like_scene_heading(block.text))
            line = ".";
        line += m;
        // An empty label would read back as part of the heading text.
        if (block.scene_number && !block.scene_number->empty())
            line += " #" + *block.scene_number + "#";
        break;
    case BlockKind::Action:
        if (core::looks_like_scene_heading(block.text) || is_character_name(block.text) ||
            starts_with_marker(block.text))
            line = "!";
        line += m;
        break;
    case BlockKind::Character:
        if (!is_character_name(block.text) || starts_with_marker(block.text))
            line = "@";
        line += m;
        if (block.dual)
            line += " ^";
        break;
    case BlockKind::Parenthetical:
    case BlockKind::Dialogue:
        line = guard_speech_lines(m);
        break;
    case BlockKind::Shot:
        line = m;
        break;
    case BlockKind::Transition:
        if (!is_to_transition(block.text))
            line = "> ";
        line += m;
        break;
    case BlockKind::Centered:
        line = "> " + m + " <";
        break;
    case BlockKind::Lyric: {
        bool first = true;
        for (std::string_view l : value_lines(m)) {
            if (!first)
                line.push_back('\n');
            first = false;
            line += "~";
            line += l;
        }
        break;
    }
    }
    return line;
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

} // namespace

std::string emphasis_markup(std::string_view text, const std::vector<core::Mark>& marks) {
    const std::vector<core::Run> runs = core::merge_marks(text.size(), marks);
    // Between two italic runs that differ in bold and carry no underline, closing and reopening
    // italic would put "*", "**" and "*" side by side; the reader takes that for two bold
    // markers and the emphasis is lost. The italic marker is carried across such a boundary.
    const auto carries_italic = [&runs](std::size_t left) {
        const core::Emphasis& a = runs[left].emphasis;
        const core::Emphasis& b = runs[left + 1].emphasis;
        return a.italic && b.italic && !a.underline && !b.underline;
    };
    std::string out;
    out.reserve(text.size() + 8 * marks.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const core::Run& run = runs[k];
        const core::Emphasis& e = run.emphasis;
        const bool italic_open = e.italic && !(k > 0 && carries_italic(k - 1));
        const bool italic_close = e.italic && !(k + 1 < runs.size() && carries_italic(k));
        if (e.underline)
            out += "_";
        if (e.bold)
            out += "**";
        if (italic_open)
            out += "*";
        const std::size_t start = std::min<std::size_t>(run.range.start, text.size());
        const std::size_t end = std::min<std::size_t>(run.range.end, text.size());
        for (char c : text.substr(start, end - start)) {
            if (c == '*' || c == '_')
                out.push_back('\\');
            out.push_back(c);
        }
        if (italic_close)
            out += "*";
        if (e.bold)
            out += "**";
        if (e.underline)
            out += "_";
    }
    return out;
}

std::string write_fountain(const core::Script& script) {
    std::string out;
    for (const core::TitleField& field : script.title.fields) {
        const std::string m = emphasis_markup(field.value, field.marks);
        if (m.find('\n') == std::string::npos) {
            out += field.key + ": " + m + "\n";
            continue;
        }
        out += field.key + ":\n";
        for (std::string_view line : value_lines(m)) {
            out += "    ";
            out += line;
            out += "\n";
        }
    }
    if (!script.title.fields.empty())
        out += "\n";

    std::optional<BlockKind> previous;
    for (std::size_t i = 0; i < script.blocks.size(); ++i) {
        const Block& block = script.blocks[i];
        const bool tight = is_speech_kind(block.kind) && previous &&
                           (*previous == BlockKind::Character || is_speech_kind(*previous));
        const std::string line = block_line(block);
        if (block.page_break_before) {
            out += i == 0 ? "===\n" : "\n===\n";
            if (!tight && needs_blank_line_before(block, line))
                out += "\n";
        } else if (i > 0 && !tight) {
            out += "\n";
        }
        out += line;
        out += "\n";
        if (!core::trim_white_space(block.note).empty()) {
            for (std::string_view note_line : value_lines(block.note)) {
                const std::string_view t = core::trim_white_space(note_line);
                if (t.empty())
                    continue;
                out += "\n[[";
                out += t;
                out += "]]\n";
            }
        }
        previous = block.kind;
    }
    return out;
}

} // namespace darv::formats

#include "darv/formats/fountain.h"

#include "fountain_read.h"

#include <darv/core/heading.h>
#include <darv/core/text.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>

namespace darv::formats {

using core::Block;
using core::BlockKind;

namespace {

bool is_blank(std::string_view line) {
    return core::trim_white_space(line).empty();
}

// Fountain keeps an empty line inside an element (a speech, a note) with a line of two spaces.
bool is_two_spaces(std::string_view line) {
    return line == "  ";
}

// A byte-order mark is dropped first, or the first line would not be recognised. CR LF pairs
// become LF, and so does a CR on its own: files saved with classic Mac line ends would otherwise
// read as one single line. Then boneyards ("/* ... */") are cut out. The search for the closing
// "*/" starts at the opening "/*" itself, so "/*/" is a complete boneyard.
//
// The result views the input itself when none of this changes it, and `owned` otherwise: a file
// is copied at most once, and then mended in place, since each step only ever shortens it.
std::string_view prepare(std::string_view input, std::string& owned, detail::FountainDrops& drops) {
    std::string_view text = input;
    if (!core::is_valid_utf8(text)) {
        owned = core::valid_utf8(text);
        text = owned;
    }
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const bool has_cr = text.find('\r') != std::string_view::npos;
    // Folding line ends neither makes nor breaks a "/*", so the test holds for either text.
    const bool has_boneyard = text.find("/*") != std::string_view::npos;
    if (!has_cr && !has_boneyard)
        return text;
    if (owned.empty())
        owned.assign(text);
    else
        owned.erase(0, static_cast<std::size_t>(text.data() - owned.data()));

    // Both passes write behind where they read, so the text is rewritten in place.
    char* const data = owned.data();
    std::size_t size = owned.size();
    if (has_cr) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] != '\r')
                data[kept++] = data[i];
            else if (i + 1 >= size || data[i + 1] != '\n')
                data[kept++] = '\n';
        }
        size = kept;
    }
    if (has_boneyard) {
        const std::string_view joined(data, size);
        std::size_t kept = 0;
        std::size_t pos = 0;
        while (true) {
            const std::size_t open = joined.find("/*", pos);
            const std::size_t piece_end = open == std::string_view::npos ? size : open;
            std::memmove(data + kept, data + pos, piece_end - pos);
            kept += piece_end - pos;
            if (open == std::string_view::npos)
                break;
            const std::size_t close = joined.find("*/", open);
            const std::size_t bone_end = close == std::string_view::npos ? size : close;
            if (open + 2 < bone_end && !is_blank(joined.substr(open + 2, bone_end - open - 2)))
                drops.boneyard = true;
            if (close == std::string_view::npos)
                break;
            pos = close + 2;
        }
        size = kept;
    }
    owned.resize(size);
    return owned;
}

// A line of the body with its notes ("[[...]]") cut out. A note may sit inside a line or run
// over several lines, up to a blank one; what it holds is kept apart from the text. A file of
// many short lines has one of these per line, so it is a view and a number: the text views the
// file, or the line's copy in BodyText::cuts when notes were cut out of it.
struct BodyLine {
    std::string_view text;
    std::uint32_t note = 0; // 1 + the index of the line's note in BodyText::notes; 0 for none
    // Held notes and nothing else: such a line is not blank, and it is no part of the text.
    bool note_only = false;

    bool is_blank() const { return !note_only && formats::is_blank(text); }
};

// Every line of a text, each a view of it.
std::vector<BodyLine> split_lines(std::string_view text) {
    std::vector<BodyLine> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back({text.substr(start)});
            break;
        }
        lines.push_back({text.substr(start, lf - start)});
        start = lf + 1;
    }
    return lines;
}

bool is_page_break_line(std::string_view t) {
    return t.size() >= 3 && t.find_first_not_of('=') == std::string_view::npos;
}

// A trimmed line that is one note: "[[a]] text [[b]]" is two notes with text between them.
bool is_note_line(std::string_view t) {
    return t.size() >= 4 && t.starts_with("[[") && t.find("]]", 2) == t.size() - 2;
}

bool is_synopsis_line(std::string_view t) {
    return t.starts_with('=') && !is_page_break_line(t);
}

void add_note_text(std::string& note, std::string_view text) {
    const std::string_view t = core::trim_white_space(text);
    if (t.empty())
        return;
    if (!note.empty())
        note.push_back('\n');
    note.append(t);
}

// The lines of the body with the notes cut out, and what they point to.
struct BodyText {
    std::vector<BodyLine> lines;
    std::deque<std::string> cuts; // a deque: growing it leaves the views of earlier cuts valid
    std::vector<std::string> notes;

    std::string_view note(const BodyLine& line) const {
        return line.note == 0 ? std::string_view() : std::string_view(notes[line.note - 1]);
    }

    std::string& ensure_note(BodyLine& line) {
        if (line.note == 0) {
            notes.emplace_back();
            line.note = static_cast<std::uint32_t>(notes.size());
        }
        return notes[line.note - 1];
    }
};

// Whether a line ends a note left open further up, or shows that it fails to: it holds "]]" or
// is blank (two spaces are not blank here).
bool ends_open_note(std::string_view line) {
    return line.find("]]") != std::string_view::npos || (is_blank(line) && !is_two_spaces(line));
}

// Cuts the notes out of the body lines, each line's text rewritten where it is.
BodyText cut_notes(std::vector<BodyLine> lines) {
    BodyText body;
    body.lines = std::move(lines);
    std::vector<BodyLine>& out = body.lines;
    const std::size_t count = out.size();
    // The first line at or after a given one that ends an open note. Lines are asked about in
    // order, so one scan forward serves them all; what it passed over is still unread text.
    std::size_t stop = 0;
    bool has_stop = false;
    const auto stop_from = [&](std::size_t from) {
        if (!has_stop || stop < from) {
            stop = from;
            while (stop < count && !ends_open_note(out[stop].text))
                ++stop;
            has_stop = true;
        }
        return stop;
    };
    // Where the unread part of a line starts: a note closed on it leaves the rest to read.
    std::size_t resume = 0;
    for (std::size_t i = 0; i < count; ++i) {
        BodyLine& line = out[i];
        const std::string_view raw = line.text;
        const std::size_t from = resume;
        resume = 0;
        if (from == 0) {
            const std::string_view t = core::trim_white_space(raw);
            if (is_note_line(t)) {
                add_note_text(body.ensure_note(line), t.substr(2, t.size() - 4));
                line.note_only = true;
                line.text = {};
                continue;
            }
            if (raw.find("[[") == std::string_view::npos)
                continue;
        }
        bool had_note = from > 0;
        std::string cut;
        std::size_t pos = from;
        while (true) {
            const std::size_t open = raw.find("[[", pos);
            if (open == std::string_view::npos) {
                cut.append(raw.substr(pos));
                break;
            }
            const std::size_t close = raw.find("]]", open + 2);
            if (close != std::string_view::npos) {
                cut.append(raw.substr(pos, open - pos));
                add_note_text(body.ensure_note(line), raw.substr(open + 2, close - open - 2));
                had_note = true;
                pos = close + 2;
                continue;
            }
            // The note goes on over the next lines; it ends at a blank line when unclosed.
            const std::size_t end = stop_from(i + 1);
            if (end >= count || out[end].text.find("]]") == std::string_view::npos) {
                cut.append(raw.substr(pos));
                break;
            }
            cut.append(raw.substr(pos, open - pos));
            // One note line per line of the note, trimmed; its empty lines are not kept.
            add_note_text(body.ensure_note(line), raw.substr(open + 2));
            for (std::size_t j = i + 1; j <= end; ++j) {
                const std::string_view next = out[j].text;
                add_note_text(body.ensure_note(line),
                              j < end ? next : next.substr(0, next.find("]]")));
                if (j < end) {
                    out[j].note_only = true;
                    out[j].text = {};
                }
            }
            had_note = true;
            // The closing line is read on from just after its "]]".
            i = end - 1;
            resume = out[end].text.find("]]") + 2;
            break;
        }
        // A line whose "[[" opened no note is its own text still.
        if (had_note || from > 0)
            line.text = body.cuts.emplace_back(std::move(cut));
        if (had_note && formats::is_blank(line.text))
            line.note_only = true;
    }
    return body;
}

// A line of a speech in brackets, emphasis markers around or inside them included: "(quietly)",
// "*(quietly)*". A line that begins with an empty pair of markers ("****(3)") is the writer's
// way of keeping a bracketed line dialogue.
bool is_parenthetical_line(std::string_view t) {
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')')
        return true;
    const auto is_marker = [](char c) { return c == '*' || c == '_'; };
    if (t.starts_with("****") || !(is_marker(t.front()) || is_marker(t.back())))
        return false;
    const std::string plain = parse_emphasis(t).text;
    return plain.size() >= 2 && plain.front() == '(' && plain.back() == ')';
}

// The body walk: one instance per read, holding the states and the blocks made so far.
class BodyReader {
public:
    BodyReader(std::vector<Block>& blocks, detail::FountainDrops& drops)
        : m_blocks(blocks), m_drops(drops) {}

    void read(const BodyText& body) {
        m_body = &body;
        m_lines = &body.lines;
        for (std::size_t i = 0; i < m_lines->size(); ++i)
            read_line(i);
        // Notes in a text without a single block have nowhere to go.
        if (!m_pending_note.empty())
            m_drops.notes = true;
    }

private:
    bool previous_blank(std::size_t i) const { return i == 0 || (*m_lines)[i - 1].is_blank(); }

    // The next line as the tests for headings, transitions and cues see it: synopses and notes
    // right after a line do not count, so they neither make a heading a cue nor give a cue its
    // speech.
    bool next_blank_past_notes(std::size_t i) const {
        std::size_t j = i + 1;
        while (j < m_lines->size() &&
               ((*m_lines)[j].note_only ||
                is_synopsis_line(core::trim_white_space((*m_lines)[j].text))))
            ++j;
        return j >= m_lines->size() || (*m_lines)[j].is_blank();
    }

    void read_line(std::size_t i) {
        const BodyLine& body_line = (*m_lines)[i];
        const bool after_centered = m_centered_line;
        m_centered_line = false;
        if (body_line.note_only) {
            keep_note(m_body->note(body_line));
            return;
        }
        // A note inside a line belongs to the block that line made or went into, or, on a line
        // that made none (a section, a page break), to the block before it.
        const std::string_view note = m_body->note(body_line);
        read_text(i, body_line.text, after_centered);
        keep_note(note);
    }

    // A note belongs to the block it follows; one before the first block waits for it.
    void keep_note(std::string_view note) {
        if (note.empty())
            return;
        add_note_text(m_blocks.empty() ? m_pending_note : m_blocks.back().note, note);
    }

    // A synopsis sums up the scene it stands in, and is kept as its heading's note. One after a
    // section, or before the first scene, sums up an act or sequence, which has no place.
    void keep_synopsis(std::string_view t) {
        const std::size_t start = t.find_first_not_of('=');
        if (start == std::string_view::npos)
            return;
        const std::string_view text = core::trim_white_space(t.substr(start));
        if (text.empty())
            return;
        if (m_heading && !m_section_since_heading)
            add_note_text(m_blocks[*m_heading].note, text);
        else
            m_drops.synopses = true;
    }

    void section(std::string_view t) {
        m_section_since_heading = true;
        if (t.find_first_not_of("# \t") != std::string_view::npos)
            m_drops.sections = true;
    }

    // Reads one line of text; false when the line made no block and went into none.
    bool read_text(std::size_t i, std::string_view line, bool after_centered) {
        const std::string_view t = core::trim_white_space(line);
        if (m_speech && is_two_spaces(line)) {
            empty_speech_line();
            return true;
        }
        if (t.empty()) {
            m_speech = false;
            return false;
        }
        if (is_page_break_line(t)) {
            m_page_break = true;
            m_speech = false;
            return false;
        }
        if (t.front() == '#') {
            section(t);
            return false;
        }
        if (t.front() == '=') {
            keep_synopsis(t);
            return false;
        }
        if (m_speech) {
            read_speech_line(t);
            return true;
        }
        if (read_forced(i, t, after_centered))
            return true;
        read_recognised(i, line, t);
        return true;
    }

    void empty_speech_line() {
        if (!m_blocks.empty() && m_blocks.back().kind == BlockKind::Dialogue)
            m_blocks.back().text.push_back('\n');
        else
            push_speech(BlockKind::Dialogue, "");
    }

    void read_speech_line(std::string_view t) {
        if (is_parenthetical_line(t)) {
            push_speech(BlockKind::Parenthetical, t);
        } else if (t.front() == '~') {
            push_speech(BlockKind::Lyric, core::trim_white_space(t.substr(1)));
        } else if (!m_blocks.empty() && m_blocks.back().kind == BlockKind::Dialogue) {
            m_blocks.back().text.push_back('\n');
            m_blocks.back().text.append(t);
        } else {
            push_speech(BlockKind::Dialogue, t);
        }
    }

    bool read_forced(std::size_t i, std::string_view t, bool after_centered) {
        const std::string_view rest = core::trim_white_space(t.substr(1));
        switch (t.front()) {
        case '!':
            action(rest, previous_blank(i));
            return true;
        case '.': {
            if (t.size() == 1) {
                push(BlockKind::SceneHeading, "");
                return true;
            }
            // A dot before white space or another dot forces nothing, so that lines beginning
            // with an ellipsis (". . ." or "...") stay what they are; before anything else,
            // emphasis and quotes among them, it does.
            const char32_t c = core::decode_utf8(t, 1).code_point;
            if (c == '.' || core::is_white_space(c))
                return false;
            SceneNumberSplit split = split_scene_number(rest);
            push(BlockKind::SceneHeading, split.heading).scene_number = std::move(split.label);
            return true;
        }
        case '>':
            if (t.size() == 1) {
                push(BlockKind::Transition, "");
            } else if (t.back() == '<') {
                const std::string_view inner = core::trim_white_space(t.substr(1, t.size() - 2));
                // Centred lines in a row are one centred block of several lines.
                if (after_centered && !m_page_break && !m_blocks.empty() &&
                    m_blocks.back().kind == BlockKind::Centered) {
                    m_blocks.back().text.push_back('\n');
                    m_blocks.back().text.append(inner);
                } else {
                    push(BlockKind::Centered, inner);
                }
                m_centered_line = true;
            } else {
                push(BlockKind::Transition, rest);
            }
            return true;
        case '@': {
            std::string_view name = rest;
            bool dual = false;
            if (name.ends_with('^')) {
                name = core::trim_white_space_end(name.substr(0, name.size() - 1));
                dual = true;
            }
            push(BlockKind::Character, name).dual = dual;
            m_speech = !next_blank_past_notes(i);
            return true;
        }
        case '~':
            push(BlockKind::Lyric, rest);
            m_speech = false;
            return true;
        default:
            return false;
        }
    }

    void read_recognised(std::size_t i, std::string_view line, std::string_view t) {
        const bool before_blank = previous_blank(i);
        if (before_blank && next_blank_past_notes(i)) {
            SceneNumberSplit split = split_scene_number(t);
            if (core::looks_like_scene_heading(split.heading)) {
                push(BlockKind::SceneHeading, split.heading).scene_number = std::move(split.label);
                return;
            }
            if (t.size() > 2 && is_character_name(t) && t.ends_with("TO:")) {
                push(BlockKind::Transition, t);
                return;
            }
        } else if (before_blank) {
            const bool dual = t.ends_with('^');
            const std::string_view name =
                dual ? core::trim_white_space_end(t.substr(0, t.size() - 1)) : t;
            if (is_character_name(name)) {
                push(BlockKind::Character, name).dual = dual;
                m_speech = true;
                return;
            }
        }
        action(core::trim_white_space_end(line), before_blank);
    }

    void action(std::string_view text, bool previous_blank) {
        if (previous_blank || m_page_break || m_blocks.empty() ||
            m_blocks.back().kind != BlockKind::Action) {
            push(BlockKind::Action, text);
        } else {
            m_blocks.back().text.push_back('\n');
            m_blocks.back().text.append(text);
        }
        m_speech = false;
    }

    // A block outside a speech: takes the pending page break.
    Block& push(BlockKind kind, std::string_view text) {
        Block& block = push_speech(kind, text);
        block.page_break_before = m_page_break;
        m_page_break = false;
        if (kind == BlockKind::SceneHeading) {
            m_heading = m_blocks.size() - 1;
            m_section_since_heading = false;
        }
        return block;
    }

    Block& push_speech(BlockKind kind, std::string_view text) {
        Block& block = m_blocks.emplace_back();
        block.kind = kind;
        block.text = std::string(text);
        if (!m_pending_note.empty())
            block.note = std::exchange(m_pending_note, {});
        return block;
    }

    std::vector<Block>& m_blocks;
    detail::FountainDrops& m_drops;
    std::string m_pending_note;           // notes read before the first block
    std::optional<std::size_t> m_heading; // the last scene heading
    bool m_section_since_heading = false;
    const BodyText* m_body = nullptr;
    const std::vector<BodyLine>* m_lines = nullptr;
    bool m_speech = false;
    bool m_page_break = false;
    bool m_centered_line = false; // the line just read was a centred one
};

bool is_title_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '_';
}

// A title page needs a first key with a value, or with value lines or further keys after it: a
// lone "FADE IN:" or "CUT TO:" with a blank line after it is the first line of the script.
bool starts_title_page(const std::vector<BodyLine>& lines) {
    const std::optional<TitleLineParts> first = parse_title_line(lines[0].text);
    if (!first)
        return false;
    if (!is_blank(first->value))
        return true;
    if (lines.size() < 2 || is_blank(lines[1].text))
        return false;
    const std::string_view second = lines[1].text;
    return second.front() == ' ' || second.front() == '\t' || parse_title_line(second).has_value();
}

} // namespace

std::optional<TitleLineParts> parse_title_line(std::string_view line) {
    if (line.empty() || line.front() == '\t' || line.front() == ' ')
        return std::nullopt;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    const std::string_view key = line.substr(0, colon);
    for (char c : key) {
        if (!is_title_key_char(c))
            return std::nullopt;
    }
    return TitleLineParts{std::string(core::trim_white_space(key)),
                          std::string(line.substr(colon + 1))};
}

SceneNumberSplit split_scene_number(std::string_view line) {
    SceneNumberSplit unchanged{std::string(line), std::nullopt};
    const std::string_view s = core::trim_white_space_end(line);
    if (!s.ends_with('#') || s.size() < 2)
        return unchanged;
    const std::size_t close = s.size() - 1;
    const std::size_t open = s.rfind('#', close - 1);
    if (open == std::string_view::npos || open + 1 == close)
        return unchanged;
    const std::string_view label = s.substr(open + 1, close - open - 1);
    for (std::size_t i = 0; i < label.size();) {
        const core::DecodedChar d = core::decode_utf8(label, i);
        i += d.length;
        if (d.code_point == '-' || d.code_point == '.')
            continue;
        if (!core::is_alphabetic(d.code_point) && !core::is_numeric(d.code_point))
            return unchanged;
    }
    return SceneNumberSplit{std::string(core::trim_white_space_end(s.substr(0, open))),
                            std::string(label)};
}

bool is_character_name(std::string_view text) {
    std::string_view name = core::trim_white_space(text);
    if (name.ends_with('^'))
        name = core::trim_white_space_end(name.substr(0, name.size() - 1));
    // An extension closing the cue ("(cont'd)", "(on the radio)") may be in any case; a bracket
    // inside a sentence ("THE DOOR (which is red) swings open.") is no extension.
    if (name.ends_with(')'))
        name = name.substr(0, name.find('('));
    bool has_capital = false;
    for (std::size_t i = 0; i < name.size();) {
        const core::DecodedChar d = core::decode_utf8(name, i);
        i += d.length;
        const auto c = static_cast<UChar32>(d.code_point);
        if (u_isULowercase(c))
            return false;
        has_capital = has_capital || u_isUUppercase(c);
    }
    return has_capital;
}

core::Script read_fountain(std::string_view input) {
    detail::FountainDrops drops;
    return detail::read_fountain(input, drops);
}

core::Script detail::read_fountain(std::string_view input, FountainDrops& drops) {
    core::Script script;
    std::string owned;
    const std::string_view text = prepare(input, owned, drops);
    std::vector<BodyLine> lines = split_lines(text);

    std::size_t body = 0;
    if (starts_title_page(lines)) {
        std::vector<core::TitleField>& fields = script.title.fields;
        for (; body < lines.size() && !is_blank(lines[body].text); ++body) {
            const std::string_view line = lines[body].text;
            if (std::optional<TitleLineParts> parts = parse_title_line(line)) {
                core::TitleField& field = fields.emplace_back();
                field.key = std::move(parts->key);
                field.value = std::string(core::trim_white_space(parts->value));
            } else {
                std::string& value = fields.back().value;
                if (!value.empty())
                    value.push_back('\n');
                value.append(core::trim_white_space(line));
            }
        }
        for (core::TitleField& field : fields) {
            EmphasisParse parsed = parse_emphasis(field.value);
            field.value = std::move(parsed.text);
            field.marks = std::move(parsed.marks);
        }
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(body));

    {
        const BodyText body_text = cut_notes(std::move(lines));
        // Blocks are large and growing the list one reallocation at a time dominates reading a
        // long script. A block begins after a blank line (a cue with its speech makes two), or
        // on a line whose first character can start one without (a parenthetical, a forced
        // element, a page break, emphasis around either), with the speech after it: twice
        // their count is a close upper estimate. Room never used is never touched either, so
        // it takes no memory.
        std::size_t starts = 0;
        for (std::size_t i = 0; i < body_text.lines.size(); ++i) {
            const BodyLine& line = body_text.lines[i];
            if (line.is_blank())
                continue;
            const std::string_view t = core::trim_white_space_start(line.text);
            if ((i == 0 || body_text.lines[i - 1].is_blank()) ||
                (!t.empty() &&
                 std::string_view("(.>@~!=*_").find(t.front()) != std::string_view::npos))
                ++starts;
        }
        script.blocks.reserve(2 * starts);
        BodyReader(script.blocks, drops).read(body_text);
    }
    // The blocks hold their own texts now: the lines and the file's copy go before the
    // emphasis pass makes its new texts.
    std::string().swap(owned);
    for (Block& block : script.blocks) {
        // Most blocks hold no markup, and their text stays as it is rather than be copied.
        if (block.text.find_first_of("*_\\") == std::string::npos)
            continue;
        EmphasisParse parsed = parse_emphasis(block.text);
        block.text = std::move(parsed.text);
        block.marks = std::move(parsed.marks);
    }
    return script;
}

} // namespace darv::formats

#include "darv/formats/fountain.h"

#include <darv/core/heading.h>
#include <darv/core/text.h>

#include <unicode/uchar.h>

#include <array>

namespace darv::formats {

using core::Block;
using core::BlockKind;

namespace {

bool is_blank(std::string_view line) {
    return core::trim_white_space(line).empty();
}

// CR LF pairs become LF, and so does a CR on its own: files saved with classic Mac line ends
// would otherwise read as one single line. Then boneyards ("/* ... */") are cut out. The search
// for the closing "*/" starts at the opening "/*" itself, so "/*/" is a complete boneyard.
std::string prepare(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            joined.push_back(text[i]);
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            joined.push_back('\n');
        }
    }
    if (joined.find("/*") == std::string::npos)
        return joined;

    std::string out;
    out.reserve(joined.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = joined.find("/*", pos);
        if (open == std::string::npos) {
            out.append(joined, pos);
            break;
        }
        out.append(joined, pos, open - pos);
        const std::size_t close = joined.find("*/", open);
        if (close == std::string::npos)
            break;
        pos = close + 2;
    }
    return out;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

bool is_page_break_line(std::string_view t) {
    return t.size() >= 3 && t.find_first_not_of('=') == std::string_view::npos;
}

bool is_note_line(std::string_view t) {
    return t.size() >= 4 && t.starts_with("[[") && t.ends_with("]]");
}

// The body walk: one instance per read, holding the two states and the blocks made so far.
class BodyReader {
public:
    explicit BodyReader(std::vector<Block>& blocks) : m_blocks(blocks) {}

    void read(const std::vector<std::string_view>& lines, std::size_t first) {
        for (std::size_t i = first; i < lines.size(); ++i) {
            const bool previous_blank = i == first || is_blank(lines[i - 1]);
            const bool next_blank = i + 1 >= lines.size() || is_blank(lines[i + 1]);
            read_line(lines[i], previous_blank, next_blank);
        }
    }

private:
    void read_line(std::string_view line, bool previous_blank, bool next_blank) {
        const std::string_view t = core::trim_white_space(line);
        if (t.empty()) {
            m_speech = false;
            return;
        }
        if (is_page_break_line(t)) {
            m_page_break = true;
            m_speech = false;
            return;
        }
        if (is_note_line(t)) {
            if (!m_blocks.empty() && m_blocks.back().kind == BlockKind::SceneHeading) {
                std::string& note = m_blocks.back().note;
                if (!note.empty())
                    note.push_back('\n');
                note.append(core::trim_white_space(t.substr(2, t.size() - 4)));
            }
            return;
        }
        if (t.front() == '#' || t.front() == '=')
            return; // section or synopsis
        if (m_speech) {
            read_speech_line(t);
            return;
        }
        if (read_forced(t, previous_blank, next_blank))
            return;
        read_recognised(line, t, previous_blank, next_blank);
    }

    void read_speech_line(std::string_view t) {
        if (t.front() == '(' && t.size() >= 2 && t.back() == ')') {
            push_speech(BlockKind::Parenthetical, t);
        } else if (!m_blocks.empty() && m_blocks.back().kind == BlockKind::Dialogue) {
            m_blocks.back().text.push_back('\n');
            m_blocks.back().text.append(t);
        } else {
            push_speech(BlockKind::Dialogue, t);
        }
    }

    bool read_forced(std::string_view t, bool previous_blank, bool next_blank) {
        const std::string_view rest = core::trim_white_space(t.substr(1));
        switch (t.front()) {
        case '!':
            action(rest, previous_blank);
            return true;
        case '.': {
            if (t.starts_with(".."))
                return false;
            if (t.size() == 1) {
                push(BlockKind::SceneHeading, "");
                return true;
            }
            SceneNumberSplit split = split_scene_number(rest);
            push(BlockKind::SceneHeading, split.heading).scene_number = std::move(split.label);
            return true;
        }
        case '>':
            if (t.size() == 1)
                push(BlockKind::Transition, "");
            else if (t.back() == '<')
                push(BlockKind::Centered, core::trim_white_space(t.substr(1, t.size() - 2)));
            else
                push(BlockKind::Transition, rest);
            return true;
        case '@': {
            std::string_view name = rest;
            bool dual = false;
            if (name.ends_with('^')) {
                name = core::trim_white_space_end(name.substr(0, name.size() - 1));
                dual = true;
            }
            push(BlockKind::Character, name).dual = dual;
            m_speech = !next_blank;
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

    void read_recognised(std::string_view line, std::string_view t, bool previous_blank,
                         bool next_blank) {
        if (previous_blank && next_blank) {
            SceneNumberSplit split = split_scene_number(t);
            if (core::looks_like_scene_heading(split.heading)) {
                push(BlockKind::SceneHeading, split.heading).scene_number = std::move(split.label);
                return;
            }
            if (t.size() > 2 && is_character_name(t) && t.ends_with("TO:")) {
                push(BlockKind::Transition, t);
                return;
            }
        } else if (previous_blank) {
            const bool dual = t.ends_with('^');
            const std::string_view name =
                dual ? core::trim_white_space_end(t.substr(0, t.size() - 1)) : t;
            if (is_character_name(name)) {
                push(BlockKind::Character, name).dual = dual;
                m_speech = true;
                return;
            }
        }
        action(core::trim_white_space_end(line), previous_blank);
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
        Block& block = m_blocks.emplace_back();
        block.kind = kind;
        block.text = std::string(text);
        block.page_break_before = m_page_break;
        m_page_break = false;
        return block;
    }

    void push_speech(BlockKind kind, std::string_view text) {
        Block& block = m_blocks.emplace_back();
        block.kind = kind;
        block.text = std::string(text);
    }

    std::vector<Block>& m_blocks;
    bool m_speech = false;
    bool m_page_break = false;
};

bool is_title_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '_';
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
    // A parenthesised extension ("(cont'd)", "(on the radio)") may be in any case.
    const std::string_view name = text.substr(0, text.find('('));
    bool has_capital = false;
    for (std::size_t i = 0; i < name.size();) {
        const core::DecodedChar d = core::decode_utf8(name, i);
        i += d.length;
        const char32_t c = d.code_point;
        if (c >= 'A' && c <= 'Z') {
            has_capital = true;
        } else if (c >= 'a' && c <= 'z') {
            return false;
        } else if (c >= 0x80 &&
                   (u_isULowercase(static_cast<UChar32>(c)) || core::is_alphabetic(c))) {
            return false;
        }
    }
    return has_capital;
}

EmphasisParse parse_emphasis(std::string_view text) {
    enum class Token : std::uint8_t { Literal, Bold, Italic, Underline };
    struct Piece {
        Token token;
        std::string_view text;
    };
    std::vector<Piece> pieces;
    std::array<std::size_t, 3> totals{};
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '*' || text[i + 1] == '_')) {
            pieces.push_back({Token::Literal, text.substr(i + 1, 1)});
            i += 2;
        } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
            pieces.push_back({Token::Bold, "**"});
            ++totals[0];
            i += 2;
        } else if (c == '*') {
            pieces.push_back({Token::Italic, "*"});
            ++totals[1];
            ++i;
        } else if (c == '_') {
            pieces.push_back({Token::Underline, "_"});
            ++totals[2];
            ++i;
        } else {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != '*' && text[j] != '_' && text[j] != '\\')
                ++j;
            pieces.push_back({Token::Literal, text.substr(i, j - i)});
            i = j;
        }
    }

    EmphasisParse out;
    out.text.reserve(text.size());
    std::array<std::size_t, 3> seen{};
    std::array<std::uint64_t, 3> opened_at{};
    for (const Piece& piece : pieces) {
        if (piece.token == Token::Literal) {
            out.text.append(piece.text);
            continue;
        }
        const std::size_t kind = static_cast<std::size_t>(piece.token) - 1;
        const std::size_t n = seen[kind]++;
        if (n + 1 == totals[kind] && totals[kind] % 2 == 1) {
            out.text.append(piece.text); // the odd one out stays as written
        } else if (n % 2 == 0) {
            opened_at[kind] = out.text.size();
        } else if (out.text.size() > opened_at[kind]) {
            core::Mark mark;
            mark.range = {opened_at[kind], out.text.size()};
            mark.emphasis.bold = kind == 0;
            mark.emphasis.italic = kind == 1;
            mark.emphasis.underline = kind == 2;
            out.marks.push_back(mark);
        }
    }
    return out;
}

core::Script read_fountain(std::string_view text) {
    core::Script script;
    const std::string prepared = prepare(core::valid_utf8(text));
    const std::vector<std::string_view> lines = split_lines(prepared);

    std::size_t body = 0;
    if (parse_title_line(lines[0])) {
        std::vector<core::TitleField>& fields = script.title.fields;
        for (; body < lines.size() && !is_blank(lines[body]); ++body) {
            if (std::optional<TitleLineParts> parts = parse_title_line(lines[body])) {
                core::TitleField& field = fields.emplace_back();
                field.key = std::move(parts->key);
                field.value = std::string(core::trim_white_space(parts->value));
            } else {
                std::string& value = fields.back().value;
                if (!value.empty())
                    value.push_back('\n');
                value.append(core::trim_white_space(lines[body]));
            }
        }
        for (core::TitleField& field : fields) {
            EmphasisParse parsed = parse_emphasis(field.value);
            field.value = std::move(parsed.text);
            field.marks = std::move(parsed.marks);
        }
    }

    // Blocks are large and growing the list one reallocation at a time dominates reading a long
    // script; paragraphs (a line after a blank one) times two is a close upper estimate.
    std::size_t paragraphs = 0;
    for (std::size_t i = body; i < lines.size(); ++i) {
        if ((i == body || is_blank(lines[i - 1])) && !is_blank(lines[i]))
            ++paragraphs;
    }
    script.blocks.reserve(2 * paragraphs);
    BodyReader(script.blocks).read(lines, body);
    for (Block& block : script.blocks) {
        EmphasisParse parsed = parse_emphasis(block.text);
        block.text = std::move(parsed.text);
        block.marks = std::move(parsed.marks);
    }
    return script;
}

} // namespace darv::formats

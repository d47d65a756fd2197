#include "support/scripts.h"

#include <darv/core/emphasis.h>
#include <darv/formats/fountain.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>

namespace darv::formats {
namespace {

using core::BlockKind;
using testing::dump;

// The emphasis of a text as the flags of each byte that can show it. White space, and a slash
// or backslash where a marker would follow it, can lose their emphasis when written.
std::vector<std::array<bool, 3>> visible_emphasis(const std::string& text,
                                                  const std::vector<core::Mark>& marks) {
    std::vector<std::array<bool, 3>> flags(text.size());
    for (const core::Run& run : core::merge_marks(text.size(), marks)) {
        for (std::uint64_t i = run.range.start; i < run.range.end; ++i)
            flags[i] = {run.emphasis.bold, run.emphasis.italic, run.emphasis.underline};
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::string_view(" \t\n/\\").find(text[i]) != std::string_view::npos)
            flags[i] = {};
    }
    return flags;
}

// Lines that each trip some rule of the reader or the writer, alone or next to each other.
constexpr std::string_view tricky_lines[] = {
    "",
    "",
    "",
    "  ",
    "   ",
    "\t",
    "INT. HOUSE - DAY",
    "BOB",
    "JOSÉ ^",
    "ИВАН",
    "x ^",
    "BOB (v.o.)",
    "THE (x) y",
    "(beat)",
    "Hello.",
    "  indented",
    "~La",
    "  ~x",
    "~",
    "> A <",
    "><",
    ">",
    "> FADE",
    ">!CUT TO:",
    "CUT TO:",
    "FADE IN:",
    "Title: X",
    "Key:",
    "  val",
    "!BANG",
    "!",
    "@bob",
    "@",
    ".2ND",
    ".",
    ". . . x",
    "# Act",
    "  #x",
    "= syn",
    "===",
    "[[note]]",
    "[[open",
    "close]]",
    "x [[n]] y",
    "[[a]] [[b]]",
    "[[",
    "]]",
    "/* bone",
    "*/",
    "*it*",
    "**b** x",
    "_u_",
    "a * b",
    "\\*",
    "\\_",
    "a\\",
    "a\\b",
    "_",
    "**",
    "*",
    "*a",
    "b*",
    "** x **",
    "_a_b_",
    "***c***",
};

TEST(FountainRoundTrip, KeepsEveryScriptTheReaderMakes) {
    // Texts made of tricky lines in random order; whatever the reader makes of one, writing
    // it and reading it back must give the same script.
    std::mt19937 random(20261215);
    const auto pick = [&random] { return tricky_lines[random() % std::size(tricky_lines)]; };
    for (int n = 0; n < 10000; ++n) {
        std::string text;
        const int lines = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                text += "\n";
            text += pick();
            if (random() % 6 == 0)
                text += " " + std::string(pick());
        }
        const core::Script script = read_fountain(text);
        const std::string written = write_fountain(script);
        const core::Script back = read_fountain(written);
        ASSERT_EQ(dump(back), dump(script)) << "text:\n" << text << "\nwritten:\n" << written;
        ASSERT_EQ(back.blocks.size(), script.blocks.size());
        for (std::size_t b = 0; b < script.blocks.size(); ++b) {
            ASSERT_EQ(visible_emphasis(back.blocks[b].text, back.blocks[b].marks),
                      visible_emphasis(script.blocks[b].text, script.blocks[b].marks))
                << "block " << b << " of text:\n"
                << text << "\nwritten:\n"
                << written;
        }
    }
}

// Words that each trip some rule of the reader or the writer when a line begins or ends with
// them, or when markup touches them.
constexpr std::string_view tricky_words[] = {
    "rain",  "ZARA",   "INT.", "EXT.", "CUT", "TO:", "(beat)", "*",    "_",    "\\",      "**",
    "[[",    "]]",     "/*",   "*/",   "#1#", "#",   "=",      "===",  "@",    "~",       ">",
    "<",     "!",      ".",    "...",  "^",   ":",   "Title:", "JOSÉ", "é",    "(",       ")",
    "\"THE", "ROOF\"", "a*b",  "x_y",  "[",   "]",   "/",      "\\*",  "FADE", "اندرونی", "بارش",
};

class ScriptMaker {
public:
    explicit ScriptMaker(std::uint32_t seed) : m_random(seed) {}

    core::Script script() {
        core::Script script;
        const int units = 1 + static_cast<int>(m_random() % 8);
        for (int u = 0; u < units; ++u) {
            switch (m_random() % 6) {
            case 0:
                add(script, BlockKind::SceneHeading, line());
                if (m_random() % 3 == 0)
                    script.blocks.back().scene_number = "12A";
                break;
            case 1:
                add(script, BlockKind::Action, lines());
                break;
            case 2:
                add(script, m_random() % 2 ? BlockKind::Transition : BlockKind::Centered, line());
                break;
            case 3:
                add(script, BlockKind::Lyric, line());
                break;
            default: {
                add(script, BlockKind::Character, m_random() % 2 ? "BOB" : line());
                script.blocks.back().dual = m_random() % 4 == 0;
                const int speech = 1 + static_cast<int>(m_random() % 3);
                for (int k = 0; k < speech; ++k) {
                    switch (m_random() % 3) {
                    case 0:
                        add(script, BlockKind::Parenthetical, "(" + line() + ")");
                        break;
                    case 1:
                        // Two dialogues in a row are one in Fountain, whose lines they share.
                        if (script.blocks.back().kind != BlockKind::Dialogue)
                            add(script, BlockKind::Dialogue, lines());
                        break;
                    default:
                        add(script, BlockKind::Lyric, line());
                        break;
                    }
                }
            }
            }
        }
        return script;
    }

private:
    std::string line() {
        std::string text;
        if (m_random() % 15 == 0)
            return text;
        const int words = 1 + static_cast<int>(m_random() % 4);
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                text += ' ';
            text += tricky_words[m_random() % std::size(tricky_words)];
        }
        return text;
    }

    std::string lines() {
        std::string text = line();
        while (m_random() % 3 == 0)
            text += "\n" + line();
        return text;
    }

    void add(core::Script& script, BlockKind kind, std::string text) {
        core::Block block = core::make_block(kind, std::move(text));
        const bool tight = kind == BlockKind::Parenthetical || kind == BlockKind::Dialogue ||
                           (kind == BlockKind::Lyric && !script.blocks.empty() &&
                            script.blocks.back().kind != BlockKind::Action &&
                            script.blocks.back().kind != BlockKind::SceneHeading);
        // A page break inside a speech would cut it.
        block.page_break_before = !tight && m_random() % 6 == 0;
        // Emphasis over whole words.
        std::vector<std::size_t> starts{0};
        for (std::size_t i = 0; i < block.text.size(); ++i) {
            if (block.text[i] == ' ' || block.text[i] == '\n')
                starts.push_back(i + 1);
        }
        starts.push_back(block.text.size() + 1);
        const int marks = static_cast<int>(m_random() % 3);
        for (int m = 0; m < marks; ++m) {
            const std::size_t a = m_random() % (starts.size() - 1);
            const std::size_t b = a + 1 + m_random() % (starts.size() - 1 - a);
            core::Mark mark;
            mark.range = {starts[a], starts[b] - 1};
            mark.emphasis.bold = m_random() % 2;
            mark.emphasis.italic = m_random() % 2;
            mark.emphasis.underline = !mark.emphasis.bold && !mark.emphasis.italic;
            block.marks.push_back(mark);
        }
        // Fountain cannot keep "]]" or "/*" inside a note; the writer breaks them up.
        if (m_random() % 4 == 0) {
            block.note = line();
            if (block.note.find("]]") != std::string::npos ||
                block.note.find("/*") != std::string::npos)
                block.note = "see page 2";
        }
        script.blocks.push_back(std::move(block));
    }

    std::mt19937 m_random;
};

TEST(FountainRoundTrip, KeepsScriptsOfEveryKindOfBlock) {
    // Scripts made block by block, as other formats and the editor make them; every block
    // of a kind Fountain has comes back with its text, emphasis, note, label and flags.
    for (std::uint32_t n = 0; n < 4000; ++n) {
        const core::Script script = ScriptMaker(n).script();
        const std::string written = write_fountain(script);
        const core::Script back = read_fountain(written);
        ASSERT_EQ(dump(back), dump(script)) << "script " << n << " written:\n" << written;
        for (std::size_t b = 0; b < script.blocks.size(); ++b) {
            ASSERT_EQ(visible_emphasis(back.blocks[b].text, back.blocks[b].marks),
                      visible_emphasis(script.blocks[b].text, script.blocks[b].marks))
                << "block " << b << " of script " << n << " written:\n"
                << written;
        }
    }
}

} // namespace
} // namespace darv::formats

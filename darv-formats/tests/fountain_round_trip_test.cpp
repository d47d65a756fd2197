#include "support/scripts.h"

#include <darv/core/emphasis.h>
#include <darv/formats/fountain.h>

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace darv::formats {
namespace {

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

} // namespace
} // namespace darv::formats

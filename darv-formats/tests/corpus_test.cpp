#include "support/scripts.h"

#include <darv/core/emphasis.h>
#include <darv/core/heading.h>
#include <darv/formats/docx.h>
#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/text.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace darv::formats {
namespace {

using core::Block;
using core::BlockKind;
using testing::corpus_file;
using testing::dump;

constexpr std::string_view fountain_samples[] = {
    "fountain/big-fish.fountain",
    "fountain/brick-and-steel.fountain",
    "fountain/the-last-birthday-card.fountain",
    "fountain/aw-parser-sample.fountain",
    "fountain/hekaya-bilingual-mixed.hekaya",
    "fountain/hekaya-edge-cases.hekaya",
    "fdx/screenplay-tools-finaldraft-a4.fountain",
    "urdu/barish-ki-raat.fountain",
};

constexpr std::string_view fdx_samples[] = {
    "fdx/screenplay-tools-finaldraft-a4.fdx",
    "fdx/screenplay-tools-fadein.fdx",
    "fdx/screenplain-dual-dialogue.fdx",
    "fdx/afterwriting-scriptnote.fdx",
};

// Emphasis as the style runs it makes, so that equal emphasis compares equal however the
// marks are cut.
std::vector<core::Mark> normalised(const std::string& text, const std::vector<core::Mark>& marks) {
    std::vector<core::Mark> runs = core::merge_marks(text.size(), marks);
    std::erase_if(runs, [](const core::Mark& run) { return run.emphasis == core::Emphasis{}; });
    return runs;
}

core::Script normalise(core::Script script) {
    for (core::TitleField& field : script.title.fields)
        field.marks = normalised(field.value, field.marks);
    for (Block& block : script.blocks)
        block.marks = normalised(block.text, block.marks);
    return script;
}

bool is_speech(BlockKind kind) {
    return kind == BlockKind::Parenthetical || kind == BlockKind::Dialogue ||
           kind == BlockKind::Lyric;
}

bool is_plain_cue_line(const Block& block) {
    return is_character_name(block.text) &&
           (block.text.empty() ||
            std::string_view("@>~.!#[=").find(block.text[0]) == std::string_view::npos);
}

// The script as writing it and reading it back should give it: the losses that the writer's
// description lists for scripts like these, and nothing else.
core::Script with_listed_losses(const core::Script& script) {
    core::Script out = script;
    out.blocks.clear();
    const std::vector<Block>& blocks = script.blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        Block block = blocks[i];
        const bool tight =
            i > 0 && is_speech(block.kind) &&
            (blocks[i - 1].kind == BlockKind::Character || is_speech(blocks[i - 1].kind));
        // An empty action or speech line is an empty line, and gone.
        if (block.text.empty() && block.kind != BlockKind::SceneHeading &&
            block.kind != BlockKind::Character && block.kind != BlockKind::Transition &&
            block.kind != BlockKind::Centered)
            continue;
        // A lyric inside a speech comes back as dialogue text with its "~".
        if (block.kind == BlockKind::Lyric && tight) {
            std::vector<core::Mark> marks;
            for (const core::Mark& m : block.marks)
                marks.push_back({{m.range.start + 1, m.range.end + 1}, m.emphasis});
            const std::string text = "~" + block.text;
            if (!out.blocks.empty() && out.blocks.back().kind == BlockKind::Dialogue) {
                Block& last = out.blocks.back();
                const std::uint64_t shift = last.text.size() + 1;
                last.text += "\n" + text;
                for (const core::Mark& m : marks)
                    last.marks.push_back(
                        {{m.range.start + shift, m.range.end + shift}, m.emphasis});
                continue;
            }
            block.kind = BlockKind::Dialogue;
            block.text = text;
            block.marks = marks;
        }
        // A cue without a speech after it is a lone capitalised line: action.
        if (block.kind == BlockKind::Character && is_plain_cue_line(block)) {
            const bool speech_follows = i + 1 < blocks.size() && is_speech(blocks[i + 1].kind) &&
                                        !blocks[i + 1].text.starts_with('\n') &&
                                        !blocks[i + 1].text.empty();
            if (!speech_follows)
                block.kind = BlockKind::Action;
        }
        out.blocks.push_back(std::move(block));
    }
    return out;
}

TEST(Corpus, FountainSamplesOpen) {
    const core::Script big_fish = read_fountain(corpus_file("fountain/big-fish.fountain"));
    const auto headings =
        std::count_if(big_fish.blocks.begin(), big_fish.blocks.end(),
                      [](const Block& b) { return b.kind == BlockKind::SceneHeading; });
    EXPECT_GE(headings, 190);
    EXPECT_TRUE(big_fish.title.field("notes"));

    const core::Script brick = read_fountain(corpus_file("fountain/brick-and-steel.fountain"));
    EXPECT_TRUE(std::any_of(brick.blocks.begin(), brick.blocks.end(),
                            [](const Block& b) { return b.dual; }));
    EXPECT_TRUE(std::any_of(brick.blocks.begin(), brick.blocks.end(), [](const Block& b) {
        return b.kind == BlockKind::Centered && b.text == "THE END";
    }));

    // Classic Mac line ends (CR alone) still give separate lines.
    const core::Script aw = read_fountain(corpus_file("fountain/aw-parser-sample.fountain"));
    EXPECT_GT(aw.blocks.size(), 50u);

    for (std::string_view name : fountain_samples) {
        SCOPED_TRACE(name);
        const std::string text = corpus_file(name);
        ASSERT_FALSE(text.empty());
        const core::Script script = read_fountain(text);
        EXPECT_FALSE(script.blocks.empty());
        EXPECT_TRUE(read_fdx(write_fdx(script)).has_value());
        EXPECT_FALSE(write_plain_text(script).empty());
        EXPECT_FALSE(write_docx(script).empty());
    }
}

TEST(Corpus, FountainSamplesSurviveWritingAndReading) {
    for (std::string_view name : fountain_samples) {
        SCOPED_TRACE(name);
        const core::Script script = read_fountain(corpus_file(name));
        ASSERT_GT(script.blocks.size(), 1u);
        const core::Script expected = normalise(with_listed_losses(script));
        const core::Script back = normalise(read_fountain(write_fountain(script)));
        EXPECT_EQ(dump(back), dump(expected));
        EXPECT_EQ(back, expected);
    }
}

TEST(Corpus, FinalDraftSamplesOpenAndSurviveWriting) {
    for (std::string_view name : fdx_samples) {
        SCOPED_TRACE(name);
        const std::string text = corpus_file(name);
        ASSERT_FALSE(text.empty());
        auto script = read_fdx(text);
        ASSERT_TRUE(script.has_value()) << script.error().text();
        EXPECT_FALSE(script->blocks.empty());
        auto back = read_fdx(write_fdx(*script));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(normalise(*back), normalise(*script));
    }
    const auto pair = read_fdx(corpus_file("fdx/screenplay-tools-finaldraft-a4.fdx"));
    const auto fountain = read_fountain(corpus_file("fdx/screenplay-tools-finaldraft-a4.fountain"));
    ASSERT_TRUE(pair.has_value());
    ASSERT_EQ(pair->blocks.size(), fountain.blocks.size());
    for (std::size_t i = 0; i < fountain.blocks.size(); ++i)
        EXPECT_EQ(pair->blocks[i].kind, fountain.blocks[i].kind) << i;
}

} // namespace
} // namespace darv::formats

/*
 * Runs sample scripts through the Fountain and Final Draft readers and writers and checks that
 * what was read survives being written and read again. The tests walk the two sample lists, plus
 * one sample with an exact expected dump, and name the sample in the failure trace. Scripts pass
 * through normalise before a round trip is compared, because the same emphasis can be cut into
 * different marks. The tests share only constant lists and helpers, so they can run in any order.
 */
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
using testing::italic;

// Fountain as other writing tools write it, each of its paragraphs a case the reader once got
// wrong.
std::string other_tools_sample() {
    // This sample has its own path instead of going through corpus_file, so it is not in
    // fountain_samples and the round-trip test adds it by hand.
    return testing::read_file(std::string(DARV_TEST_DATA_DIR) + "/fountain/other-tools.fountain");
}

// Two tests walk this list, so a sample added here must give at least two blocks, be accepted by
// the Final Draft, plain-text and Word writers, and come back unchanged from Fountain.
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

// A sample added here must come back whole from its own format, and block for block from Fountain.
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
    // A run with no emphasis styles nothing. Left in, it would make a text with plain stretches
    // differ from one that has no marks at all.
    std::erase_if(runs, [](const core::Mark& run) { return run.emphasis == core::Emphasis{}; });
    return runs;
}

// Works on its own copy, so the caller can still write the untouched script after normalising it
// for the comparison.
core::Script normalise(core::Script script) {
    for (core::TitleField& field : script.title.fields)
        field.marks = normalised(field.value, field.marks);
    for (Block& block : script.blocks)
        block.marks = normalised(block.text, block.marks);
    return script;
}

TEST(Corpus, FountainSamplesOpen) {
    const core::Script big_fish = read_fountain(corpus_file("fountain/big-fish.fountain"));
    const auto headings =
        std::count_if(big_fish.blocks.begin(), big_fish.blocks.end(),
                      [](const Block& b) { return b.kind == BlockKind::SceneHeading; });
    // A lower bound rather than an exact count: it catches a reader that misses headings on a
    // large scale, not one that misses a few.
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
    // Were CR not taken as a line end, the file would read as one long line and could not give
    // more than 50 blocks.
    EXPECT_GT(aw.blocks.size(), 50u);

    // A broad check that the readers and writers cope with every sample. It asks only for output
    // that is not empty and, for Final Draft, that can be read back; the round-trip tests compare
    // contents.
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

TEST(Corpus, OtherToolsSampleReadsAsItsWriterMeant) {
    const core::Script script = read_fountain(other_tools_sample());
    // The sample opens with "FADE IN:", whose colon makes it look like a title-page key; it has to
    // become the first block instead.
    EXPECT_TRUE(script.title.fields.empty());
    EXPECT_EQ(dump(script), "A: FADE IN:\n"
                            "H: EXT. TEA STALL - NIGHT"
                            " [[Zoë and José meet for the first time.]]\n"
                            "A: Rain hammers the tin roof.|. . . and the kettle whistles."
                            " [[check the rain rig]]\n"
                            "C: ZOË (O.S.)\n"
                            "D: Is anyone there?||I can see the light.\n"
                            "C: JOSÉ\n"
                            "L: Chai, chai, garam chai\n"
                            "L: Sweet as the rain\n"
                            "D: We're closing.\n"
                            "A: THE DOOR (which is red) swings open.|A stray cat slips in."
                            " [[A note over lines|that the page never shows]]\n"
                            "Z: THE|END\n"
                            "C^: ИВАН\n"
                            "P: (quietly)\n"
                            "D: *69 and then *23 stalls in the rain.\n"
                            "T: CUT TO:\n");
    // The dump above has one line for each of the 15 blocks. Stopping here on a mismatch keeps the
    // indexes 7 and 13 below within range.
    ASSERT_EQ(script.blocks.size(), 15u);
    // Block 7, counted from 0, is "Sweet as the rain"; bytes 0 to 5 cover "Sweet". The dump does
    // not show emphasis, so it is checked here.
    EXPECT_EQ(script.blocks[7].marks, std::vector{italic(0, 5)});
    // Block 13 holds "*69 and then *23": two asterisks that could pass for an italic pair but must
    // stay in the text and make no mark.
    EXPECT_TRUE(script.blocks[13].marks.empty());
}

TEST(Corpus, FountainSamplesSurviveWritingAndReading) {
    std::vector<std::pair<std::string, std::string>> samples;
    for (std::string_view name : fountain_samples)
        samples.emplace_back(name, corpus_file(name));
    samples.emplace_back("other-tools.fountain", other_tools_sample());
    for (const auto& [name, text] : samples) {
        SCOPED_TRACE(name);
        const core::Script script = read_fountain(text);
        // An empty script would survive the round trip without proving anything, so the sample
        // must first give more than one block.
        ASSERT_GT(script.blocks.size(), 1u);
        // Everything the reader makes, the writer writes so that it reads back the same.
        const core::Script expected = normalise(script);
        const core::Script back = normalise(read_fountain(write_fountain(script)));
        // The dumps make a difference easy to read; the full comparison after them also covers
        // what a dump leaves out, such as marks.
        EXPECT_EQ(dump(back), dump(expected));
        EXPECT_EQ(back, expected);
    }
}

TEST(Corpus, FinalDraftSamplesSurviveFountain) {
    // A script that came from Final Draft comes back from its Fountain text block for block.
    for (std::string_view name : fdx_samples) {
        SCOPED_TRACE(name);
        auto script = read_fdx(corpus_file(name));
        ASSERT_TRUE(script.has_value()) << script.error().text();
        // Only the copy to compare with is normalised; the writer below gets the script just as
        // the Final Draft reader made it.
        core::Script expected = normalise(*script);
        const std::string written = write_fountain(*script);
        const core::Script back = normalise(read_fountain(written));
        // The written Fountain is printed on failure, since it shows whether the writer or the
        // reader went wrong.
        EXPECT_EQ(dump(back), dump(expected)) << written;
        // Must stop the test on a mismatch, because the loop uses one index for both block lists.
        ASSERT_EQ(back.blocks.size(), expected.blocks.size());
        for (std::size_t i = 0; i < back.blocks.size(); ++i) {
            // Kind, text, marks and note are compared one by one, not the whole scripts, so other
            // differences, in the title page for instance, fail here only if the dump shows them.
            EXPECT_EQ(back.blocks[i].kind, expected.blocks[i].kind) << i;
            EXPECT_EQ(back.blocks[i].text, expected.blocks[i].text) << i;
            EXPECT_EQ(back.blocks[i].marks, expected.blocks[i].marks) << i;
            EXPECT_EQ(back.blocks[i].note, expected.blocks[i].note) << i;
        }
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
        // Within its own format a script must come back whole, title page included, which is
        // stricter than the block-by-block check made through Fountain.
        EXPECT_EQ(normalise(*back), normalise(*script));
    }
    // The same sample name exists in both formats, which checks the two readers against each other
    // without any writer. Only the number and kinds of blocks have to agree; texts and marks are
    // not compared.
    const auto pair = read_fdx(corpus_file("fdx/screenplay-tools-finaldraft-a4.fdx"));
    const auto fountain = read_fountain(corpus_file("fdx/screenplay-tools-finaldraft-a4.fountain"));
    ASSERT_TRUE(pair.has_value());
    ASSERT_EQ(pair->blocks.size(), fountain.blocks.size());
    for (std::size_t i = 0; i < fountain.blocks.size(); ++i)
        EXPECT_EQ(pair->blocks[i].kind, fountain.blocks[i].kind) << i;
}

} // namespace
} // namespace darv::formats

#include "support/scripts.h"

#include <darv/formats/fountain.h>
#include <darv/formats/fountain_keep.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace darv::formats {
namespace {

using core::BlockKind;
using testing::block;

// Another program's spelling that Darv's writer would change: a title page, tabs, trailing
// spaces, "====", "!" before action, a section, a synopsis and a boneyard.
constexpr std::string_view spelled =
    "Title: The Kite\nAuthor:\tZara\n\n"
    "# ACT ONE\n\n"
    "= Zara finds the kite.\n\n"
    "INT. ROOF - DAY   \n\n"
    "!Wind.\tThe kite tugs.\n\n"
    "ZARA\n(quietly)\nHold on.\n\n"
    "====\n\n"
    "/* the old ending */\n\n"
    "EXT. STREET - NIGHT\n\n"
    "Rain on the\tstones.\n";

using Edit = std::function<void(core::Script&)>;

struct Case {
    std::string_view name;
    std::string_view original;
    Edit edit;
    std::string_view expected;
};

std::size_t index_of(const core::Script& script, std::string_view text) {
    for (std::size_t i = 0; i < script.blocks.size(); ++i)
        if (script.blocks[i].text == text)
            return i;
    ADD_FAILURE() << "no block reads " << text;
    return 0;
}

void set_text(core::Script& script, std::string_view from, std::string to) {
    script.blocks[index_of(script, from)].text = std::move(to);
}

TEST(FountainKeep, KeepsTheBytesOfEveryBlockTheEditLeftAlone) {
    const Case cases[] = {
        {"no edit gives the file back byte for byte", spelled, [](core::Script&) {}, spelled},
        {"an edited action line is the only line written anew", spelled,
         [](core::Script& s) { set_text(s, "Wind.\tThe kite tugs.", "Wind. The kite snaps."); },
         "Title: The Kite\nAuthor:\tZara\n\n# ACT ONE\n\n= Zara finds the kite.\n\n"
         "INT. ROOF - DAY   \n\nWind. The kite snaps.\n\nZARA\n(quietly)\nHold on.\n\n"
         "====\n\n/* the old ending */\n\nEXT. STREET - NIGHT\n\nRain on the\tstones.\n"},
        {"an edited line of a speech rewrites that speech only", spelled,
         [](core::Script& s) { set_text(s, "Hold on.", "Let go."); },
         "Title: The Kite\nAuthor:\tZara\n\n# ACT ONE\n\n= Zara finds the kite.\n\n"
         "INT. ROOF - DAY   \n\n!Wind.\tThe kite tugs.\n\nZARA\n(quietly)\nLet go.\n\n"
         "====\n\n/* the old ending */\n\nEXT. STREET - NIGHT\n\nRain on the\tstones.\n"},
        {"a new block goes between kept paragraphs", spelled,
         [](core::Script& s) {
             const std::size_t at = index_of(s, "Rain on the\tstones.");
             s.blocks.insert(s.blocks.begin() + std::ptrdiff_t(at),
                             block(BlockKind::Action, "A door bangs."));
         },
         "Title: The Kite\nAuthor:\tZara\n\n# ACT ONE\n\n= Zara finds the kite.\n\n"
         "INT. ROOF - DAY   \n\n!Wind.\tThe kite tugs.\n\nZARA\n(quietly)\nHold on.\n\n"
         "====\n\n/* the old ending */\n\nEXT. STREET - NIGHT\n\nA door bangs.\n\n"
         "Rain on the\tstones.\n"},
        {"a deleted block takes only its own paragraph", spelled,
         [](core::Script& s) {
             s.blocks.erase(s.blocks.begin() + std::ptrdiff_t(index_of(s, "Wind.\tThe kite tugs.")));
         },
         "Title: The Kite\nAuthor:\tZara\n\n# ACT ONE\n\n= Zara finds the kite.\n\n"
         "INT. ROOF - DAY   \n\nZARA\n(quietly)\nHold on.\n\n"
         "====\n\n/* the old ending */\n\nEXT. STREET - NIGHT\n\nRain on the\tstones.\n"},
        {"a changed title page is written anew and the body kept", spelled,
         [](core::Script& s) { s.title.fields[0].value = "The Red Kite"; },
         "Title: The Red Kite\nAuthor: Zara\n\n# ACT ONE\n\n= Zara finds the kite.\n\n"
         "INT. ROOF - DAY   \n\n!Wind.\tThe kite tugs.\n\nZARA\n(quietly)\nHold on.\n\n"
         "====\n\n/* the old ending */\n\nEXT. STREET - NIGHT\n\nRain on the\tstones.\n"},
        {"a file with Windows line ends gets them on its new lines too",
         "INT. ROOF - DAY\r\n\r\nWind.\r\n\r\nRain.\r\n",
         [](core::Script& s) { set_text(s, "Wind.", "Wind and rain."); },
         "INT. ROOF - DAY\r\n\r\nWind and rain.\r\n\r\nRain.\r\n"},
        {"the second speech of dual dialogue stays with the first",
         "INT. ROOF - DAY\n\nZARA\nLeft.\n\nOMAR ^\nRight.\n\nThey laugh.\n",
         [](core::Script& s) { set_text(s, "They laugh.", "They stop."); },
         "INT. ROOF - DAY\n\nZARA\nLeft.\n\nOMAR ^\nRight.\n\nThey stop.\n"},
        {"a last line without a line end stays so while untouched",
         "INT. ROOF - DAY\n\nWind.\n\nRain.",
         [](core::Script& s) { set_text(s, "Wind.", "Gusts."); },
         "INT. ROOF - DAY\n\nGusts.\n\nRain."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Script script = read_fountain(c.original);
        c.edit(script);
        const std::string written = write_fountain_keeping(c.original, script);
        EXPECT_EQ(written, c.expected);
        // Whatever is kept, the file reads as the writer's own text would.
        EXPECT_EQ(testing::dump(read_fountain(written)),
                  testing::dump(read_fountain(write_fountain(script))));
        // The layout the file was read with gives the same text, and the layout of that text.
        const auto layout = fountain_layout(c.original, read_fountain(c.original));
        ASSERT_TRUE(layout);
        const KeptFountain kept = write_fountain_keeping(c.original, *layout, script);
        EXPECT_EQ(kept.text, c.expected);
        ASSERT_TRUE(kept.layout);
        EXPECT_EQ(write_fountain_keeping(kept.text, *kept.layout, script).text, kept.text)
            << "the layout belongs to the text written";
    }
}

// The layout a save leaves is the guide to the next save: each edit rewrites its own lines and
// every other byte of the first file stays, save after save. A layout of some other text is
// no guide at all.
TEST(FountainKeep, EachSaveLeavesTheLayoutTheNextOneKeepsBytesBy) {
    core::Script script = read_fountain(spelled);
    const auto first = fountain_layout(spelled, script);
    ASSERT_TRUE(first);
    set_text(script, "Wind.\tThe kite tugs.", "Wind. The kite snaps.");
    const KeptFountain once = write_fountain_keeping(spelled, *first, script);
    ASSERT_TRUE(once.layout);
    set_text(script, "Rain on the\tstones.", "Rain.");
    script.blocks.push_back(block(BlockKind::Action, "Thunder."));
    const KeptFountain twice = write_fountain_keeping(once.text, *once.layout, script);
    EXPECT_EQ(twice.text,
              "Title: The Kite\nAuthor:\tZara\n\n# ACT ONE\n\n= Zara finds the kite.\n\n"
              "INT. ROOF - DAY   \n\nWind. The kite snaps.\n\nZARA\n(quietly)\nHold on.\n\n"
              "====\n\n/* the old ending */\n\nEXT. STREET - NIGHT\n\nRain.\n\nThunder.\n");
    ASSERT_TRUE(twice.layout);
    EXPECT_EQ(twice.layout->text_size, twice.text.size());
    EXPECT_EQ(twice.layout->blocks.size(), script.blocks.size());

    // The same layout held against a file another program rewrote since: the file is cut up
    // anew, and still nothing reads differently.
    const std::string rewritten = "INT. ROOF - DAY\n\nWind.\n\nRain.\n";
    core::Script other = read_fountain(rewritten);
    set_text(other, "Rain.", "Hail.");
    const KeptFountain against = write_fountain_keeping(rewritten, *first, other);
    EXPECT_EQ(against.text, "INT. ROOF - DAY\n\nWind.\n\nHail.\n");

    // A new file: nothing to keep, the writer's text and its layout.
    const KeptFountain fresh = write_fountain_keeping("", FountainLayout{}, script);
    EXPECT_EQ(fresh.text, write_fountain(script));
    ASSERT_TRUE(fresh.layout);
    EXPECT_EQ(write_fountain_keeping(fresh.text, *fresh.layout, script).text, fresh.text);
}

// Keeping a stretch of the file is only right where it reads the same in its new place; where
// it would not, the writer writes it.
TEST(FountainKeep, WritesWhatWouldReadDifferentlyInItsNewPlace) {
    // Taking away the cue leaves a speech line without one: its old paragraph would read as
    // something else now, so the writer decides how it is spelled.
    constexpr std::string_view original = "INT. ROOF - DAY\n\nZARA\nHold on.\n\nWind.\n";
    core::Script script = read_fountain(original);
    script.blocks.erase(script.blocks.begin() + 1);
    const std::string written = write_fountain_keeping(original, script);
    EXPECT_EQ(testing::dump(read_fountain(written)),
              testing::dump(read_fountain(write_fountain(script))));

    // Text that is not Fountain's spelling of anything, such as an unclosed boneyard running to
    // the end, still saves and reads back as the script.
    constexpr std::string_view open_boneyard = "INT. ROOF - DAY\n\n/* Wind.\n\nRain.\n";
    core::Script edited = read_fountain(open_boneyard);
    edited.blocks.push_back(block(BlockKind::Action, "Thunder."));
    const std::string saved = write_fountain_keeping(open_boneyard, edited);
    EXPECT_EQ(testing::dump(read_fountain(saved)),
              testing::dump(read_fountain(write_fountain(edited))));
}

std::size_t lines_differing(std::string_view a, std::string_view b) {
    std::istringstream left{std::string(a)};
    std::istringstream right{std::string(b)};
    std::string l;
    std::string r;
    std::size_t differing = 0;
    while (true) {
        const bool has_l = static_cast<bool>(std::getline(left, l));
        const bool has_r = static_cast<bool>(std::getline(right, r));
        if (!has_l && !has_r)
            return differing;
        if (has_l != has_r || l != r)
            ++differing;
    }
}

TEST(FountainKeep, AFeatureScriptEditedInOnePlaceChangesOnlyThatLine) {
    const std::string original = testing::corpus_file("fountain/big-fish.fountain");
    core::Script script = read_fountain(original);
    ASSERT_GT(script.blocks.size(), 500u);
    EXPECT_EQ(write_fountain_keeping(original, script), original);

    // An action line in the middle, edited in place: the same number of lines, one different.
    std::size_t middle = script.blocks.size() / 2;
    while (script.blocks[middle].kind != BlockKind::Action ||
           script.blocks[middle].text.find('\n') != std::string::npos ||
           !script.blocks[middle].marks.empty())
        ++middle;
    script.blocks[middle].text += " Then silence.";
    const std::string written = write_fountain_keeping(original, script);
    EXPECT_EQ(lines_differing(original, written), 1u);
    EXPECT_EQ(testing::dump(read_fountain(written)),
              testing::dump(read_fountain(write_fountain(script))));
}

} // namespace
} // namespace darv::formats

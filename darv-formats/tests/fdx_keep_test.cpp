/*
 * Checks that saving an edited script over the Final Draft text it was read from leaves the
 * untouched paragraphs byte for byte as they were, while the result still reads like a file
 * written from nothing. The corpus test first learns which paragraphs survive a save with no edit,
 * then runs each edit on a fresh copy of the script and looks for the survivors in the new text,
 * in order. An edit reports the old texts of the blocks it changed, and paragraphs holding those
 * are excused. The later tests use one small document to pin down what is dropped, what stays and
 * when nothing can be kept.
 */
#include "support/scripts.h"

#include <darv/formats/fdx.h>
#include <darv/formats/reading.h>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <set>

namespace darv::formats {
namespace {

using core::BlockKind;
using testing::block;
using testing::corpus_file;
using testing::dump;

// The top-level paragraphs of a document's Content as bytes: from each one's "<" to the last
// ">" before the next one (or before the Content's end tag).
std::vector<std::string> content_paragraphs(const std::string& text) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_buffer(text.data(), text.size()));
    // Going through the root's own child leaves out the title page, which has a Content element of
    // its own deeper down.
    const pugi::xml_node content = document.document_element().child("Content");
    std::vector<std::size_t> begins;
    // pugixml gives an element's offset at its name, so one less is the "<". Comments and text
    // between paragraphs are no elements and start no entry.
    for (pugi::xml_node child : content.children())
        if (child.type() == pugi::node_element)
            begins.push_back(static_cast<std::size_t>(child.offset_debug()) - 1);
    std::vector<std::string> out;
    for (std::size_t k = 0; k < begins.size(); ++k) {
        // Every entry but the last is bounded by the start of the next one, the last by the first
        // end tag of a Content after it.
        const std::size_t limit =
            k + 1 < begins.size() ? begins[k + 1] : text.find("</Content>", begins[k]);
        // Searching backwards from the limit drops the white space between paragraphs, which a
        // save may lay out anew. In "<P/>", a newline, four spaces and "<P/>", the second begins
        // at 9, the search from 8 finds the ">" at 3, and the first piece is the four bytes from
        // 0.
        const std::size_t end = text.rfind('>', limit - 1) + 1;
        out.push_back(text.substr(begins[k], end - begins[k]));
    }
    return out;
}

// The texts of the blocks one paragraph reads as on its own.
std::vector<std::string> texts_of(const std::string& paragraph) {
    // A lone paragraph is no document, so it is wrapped in the least the reader needs. One
    // paragraph can give several texts, as a dual dialogue does.
    const auto script = read_fdx("<FinalDraft DocumentType=\"Script\" Template=\"No\" "
                                 "Version=\"5\"><Content>" +
                                 paragraph + "</Content></FinalDraft>");
    // A paragraph that reads as no block leaves this empty. The corpus test then finds no touched
    // text in it and still expects its bytes to be kept.
    std::vector<std::string> out;
    if (script)
        for (const core::Block& b : script->blocks)
            out.push_back(b.text);
    return out;
}

// How many of the paragraphs stand in the text, in their order.
std::vector<std::string> found_in_order(const std::vector<std::string>& paragraphs,
                                        const std::string& text) {
    std::vector<std::string> found;
    std::size_t from = 0;
    for (const std::string& paragraph : paragraphs) {
        const std::size_t at = text.find(paragraph, from);
        // A missing paragraph leaves the search position where it was, so one loss does not hide
        // the paragraphs after it.
        if (at == std::string::npos)
            continue;
        found.push_back(paragraph);
        // Moving past the match means that two equal paragraphs need two copies in the text; one
        // copy cannot answer for both.
        from = at + paragraph.size();
    }
    return found;
}

// The losses are worked out from the text and the script read from it together. Text that cannot
// be read gives the same empty list as text that loses nothing, so an empty answer alone does not
// show that the text was read.
std::vector<ReadLoss> losses_of(const std::string& text) {
    const auto script = read_fdx(text);
    return script ? fdx_facts(text, *script).losses : std::vector<ReadLoss>{};
}

// Indexes come out in ascending order, which the edits below rely on when they take the first and
// the last heading.
std::vector<std::size_t> headings(const core::Script& script) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < script.blocks.size(); ++i)
        if (script.blocks[i].kind == BlockKind::SceneHeading)
            out.push_back(i);
    return out;
}

// An edit, and the texts of the blocks it changed or moved (the paragraphs holding them may be
// written anew); false when the script has nothing to edit so.
using Edit = std::function<bool(core::Script&, std::set<std::string>&)>;

struct EditCase {
    std::string_view name;
    Edit edit;
};

// Each edit gets its own copy of a script. One that returns false must be skipped, since there is
// then no change to judge.
const EditCase edits[] = {
    {"a letter in one paragraph",
     [](core::Script& s, std::set<std::string>& touched) {
         for (core::Block& b : s.blocks)
             if (b.kind == BlockKind::Action || b.kind == BlockKind::Dialogue) {
                 // The old text has to be noted before the letter is added, because it is compared
                 // with paragraphs of the original file. Returning at once keeps the edit to a
                 // single block.
                 touched.insert(b.text);
                 b.text += "s";
                 return true;
             }
         return false;
     }},
    {"a paragraph added before the last scene",
     [](core::Script& s, std::set<std::string>&) {
         const std::vector<std::size_t> at = headings(s);
         // With fewer than two headings there is no last scene to stand before, so the block goes
         // to the end. Nothing is reported as touched: an insertion must leave all its neighbours
         // as they were.
         const std::size_t where = at.size() >= 2 ? at.back() : s.blocks.size();
         s.blocks.insert(s.blocks.begin() + std::ptrdiff_t(where),
                         block(BlockKind::Action, "A door bangs & shuts."));
         return true;
     }},
    {"a paragraph removed from the middle",
     [](core::Script& s, std::set<std::string>& touched) {
         if (s.blocks.size() < 2)
             return false;
         // Half the size rounded down is a valid index for any script that gets here: 2 of 5
         // blocks, 1 of 2.
         const std::size_t middle = s.blocks.size() / 2;
         touched.insert(s.blocks[middle].text);
         s.blocks.erase(s.blocks.begin() + std::ptrdiff_t(middle));
         return true;
     }},
    {"the last scene moved to the front",
     [](core::Script& s, std::set<std::string>& touched) {
         const std::vector<std::size_t> at = headings(s);
         // With a single heading the last scene is also the first, and moving it would change
         // nothing.
         if (at.size() < 2)
             return false;
         // The scene is copied out first, as erasing destroys the blocks it is made of.
         std::vector<core::Block> moved(s.blocks.begin() + std::ptrdiff_t(at.back()),
                                        s.blocks.end());
         for (const core::Block& b : moved)
             touched.insert(b.text);
         s.blocks.erase(s.blocks.begin() + std::ptrdiff_t(at.back()), s.blocks.end());
         // The first heading's index still holds after the erase, because only blocks from the
         // last heading on were removed. With headings at 2 and 9 among 12 blocks, blocks 9 to 11
         // end up at 2 to 4, and what stood before the first heading stays in front.
         s.blocks.insert(s.blocks.begin() + std::ptrdiff_t(at.front()), moved.begin(),
                         moved.end());
         return true;
     }},
    {"the title page changed",
     [](core::Script& s, std::set<std::string>&) {
         // No block changes here, so touched stays empty and all the keepable body paragraphs must
         // survive a new title page.
         s.title.fields = {{"Title", "A New Title", {}}, {"Credit", "written by", {}},
                           {"Author", "Zara Khan", {}}};
         return true;
     }},
};

TEST(FdxKeep, EditsOfRealFilesKeepEveryParagraphTheyLeaveAlone) {
    for (const std::string_view name :
         {"fdx/screenplay-tools-finaldraft-a4.fdx", "fdx/screenplay-tools-fadein.fdx",
          "fdx/afterwriting-scriptnote.fdx", "fdx/screenplain-dual-dialogue.fdx"}) {
        const std::string original = corpus_file(name);
        const auto read = read_fdx(original);
        ASSERT_TRUE(read) << name;
        const std::vector<std::string> paragraphs = content_paragraphs(original);
        // What a save keeps with no edit at all: every paragraph that holds nothing the script
        // has no place for.
        const std::vector<std::string> keepable =
            found_in_order(paragraphs, write_fdx_keeping(original, *read));
        // At least three quarters must be keepable, written without division: 40 paragraphs need
        // 30. Without this floor a save that kept nothing would leave nothing to look for below,
        // and the check on untouched paragraphs would pass on empty lists.
        EXPECT_GE(keepable.size() * 4, paragraphs.size() * 3) << name;
        for (const EditCase& c : edits) {
            SCOPED_TRACE(std::string(name) + ": " + std::string(c.name));
            core::Script script = *read;
            std::set<std::string> touched;
            if (!c.edit(script, touched))
                continue;
            // The plain text is the yardstick: keeping bytes may change how the file looks, but
            // not what it reads as or what reading it loses.
            const std::string plain = write_fdx(script);
            const std::string written = write_fdx_keeping(original, script);
            const auto back = read_fdx(written);
            ASSERT_TRUE(back);
            EXPECT_EQ(dump(*back), dump(script));
            // Both sides have been through a file here, so whatever writing itself changes in a
            // script counts the same for each.
            EXPECT_EQ(*back, *read_fdx(plain));
            EXPECT_EQ(losses_of(written), losses_of(plain));
            std::vector<std::string> untouched;
            for (const std::string& paragraph : keepable) {
                // One touched text excuses the whole paragraph. Matching is by text and not by
                // position, so another block with the same words is excused as well.
                const std::vector<std::string> texts = texts_of(paragraph);
                if (std::none_of(texts.begin(), texts.end(),
                                 [&](const std::string& t) { return touched.contains(t); }))
                    untouched.push_back(paragraph);
            }
            // The search returns only what it found, so equality means that no untouched paragraph
            // is missing, altered or out of order.
            EXPECT_EQ(found_in_order(untouched, written), untouched);
            // Had the save given up and written the whole document anew, the checks on reading
            // would still pass; this one would not.
            EXPECT_NE(written, plain);
        }
    }
}

// A document holding, beside plain paragraphs, what the script has no place for: a style, a
// coloured run, element settings and the window's state; and what it keeps whole: a title page
// as the writer sets one, a comment, a blank paragraph.
constexpr std::string_view mixed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
    "<FinalDraft DocumentType=\"Script\" Template=\"No\" Version=\"5\">\n"
    "\n"
    "  <Content>\n"
    "    <Paragraph Type=\"Scene Heading\">\n"
    "      <Text>INT. ROOF - DAY</Text>\n"
    "    </Paragraph>\n"
    "    <Paragraph Type=\"Action\">\n"
    "      <Text Style=\"AllCaps\">Wind.</Text>\n"
    "    </Paragraph>\n"
    "    <!-- the kite -->\n"
    "    <Paragraph Type=\"Action\"/>\n"
    "    <Paragraph Type=\"Action\">\n"
    "      <Text>The kite tugs.</Text>\n"
    "    </Paragraph>\n"
    "    <Paragraph Type=\"Character\">\n"
    "      <Text>ZARA</Text>\n"
    "    </Paragraph>\n"
    "    <Paragraph Type=\"Dialogue\">\n"
    "      <Text Color=\"#FFFF00000000\">Hold on.</Text>\n"
    "    </Paragraph>\n"
    "    <Paragraph Type=\"Action\">\n"
    "      <Text>It goes.</Text>\n"
    "    </Paragraph>\n"
    "  </Content>\n"
    "  <ElementSettings Type=\"Action\">\n"
    "    <FontSpec Font=\"Courier Final Draft\" Size=\"12\" Style=\"\"/>\n"
    "  </ElementSettings>\n"
    "  <WindowState Height=\"625\" Width=\"907\"/>\n"
    "  <PageLayout>\n"
    "    <PageSize Height=\"11.00\" Width=\"8.50\"/>\n"
    "  </PageLayout>\n"
    "  <TitlePage>\n"
    "    <Content>\n"
    "      <Paragraph Alignment=\"Center\" FirstIndent=\"0.00\" Leading=\"Regular\" "
    "LeftIndent=\"1.00\" RightIndent=\"7.50\" SpaceBefore=\"0\" Spacing=\"1\" "
    "StartsNewPage=\"No\"><Text>The Kite</Text></Paragraph>\n"
    "    </Content>\n"
    "  </TitlePage>\n"
    "</FinalDraft>\n";

// Gives the first block whose text matches exactly. A miss marks the test as failed but does not
// stop it, and the caller goes on with block 0, so the script must not be empty.
std::size_t index_of(const core::Script& script, std::string_view text) {
    for (std::size_t i = 0; i < script.blocks.size(); ++i)
        if (script.blocks[i].text == text)
            return i;
    ADD_FAILURE() << "no block reads " << text;
    return 0;
}

TEST(FdxKeep, KeptBytesHoldNothingTheLossQuestionNamedAndNothingLessThanItSaid) {
    const std::string original(mixed);
    const auto read = read_fdx(original);
    ASSERT_TRUE(read);
    const std::vector<ReadLoss> named = losses_of(original);
    // The vectors are compared as they stand, so the order of the losses counts too. The page size
    // and the title page are not named, and further down they are expected to stay.
    EXPECT_EQ(named, (std::vector<ReadLoss>{ReadLoss::ElementSettings, ReadLoss::OtherSettings,
                                            ReadLoss::TextStyles, ReadLoss::TextColours}));

    core::Script script = *read;
    script.blocks[index_of(script, "It goes.")].text = "It goes up.";
    const std::string written = write_fdx_keeping(original, script);

    // What was named goes, as the writer would have it go: the styled and coloured paragraphs are
    // the writer's, the settings and the window's state are gone.
    EXPECT_EQ(losses_of(written), losses_of(write_fdx(script)));
    // Two equal lists could both hold losses, so emptiness is asked for separately.
    EXPECT_TRUE(losses_of(written).empty());
    for (const std::string_view gone :
         {"AllCaps", "Color=", "ElementSettings", "WindowState", "It goes.<"})
        EXPECT_EQ(written.find(gone), std::string::npos) << gone;
    // What the reading keeps whole stays byte for byte: the declaration, the blank line after the
    // root, the plain paragraphs with the comment and the blank paragraph before them, the page
    // size and the title page.
    for (const std::string_view kept :
         {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
          "<FinalDraft DocumentType=\"Script\" Template=\"No\" Version=\"5\">\n\n  <Content>\n"
          "    <Paragraph Type=\"Scene Heading\">\n      <Text>INT. ROOF - DAY</Text>\n"
          "    </Paragraph>",
          "    <!-- the kite -->\n    <Paragraph Type=\"Action\"/>\n"
          "    <Paragraph Type=\"Action\">\n      <Text>The kite tugs.</Text>\n"
          "    </Paragraph>\n    <Paragraph Type=\"Character\">\n      <Text>ZARA</Text>\n"
          "    </Paragraph>",
          "  <PageLayout>\n    <PageSize Height=\"11.00\" Width=\"8.50\"/>\n  </PageLayout>\n"
          "  <TitlePage>"})
        EXPECT_NE(written.find(kept), std::string::npos) << kept;
    // Losing the style and the colour must not cost any words: the paragraphs written anew still
    // read as the edited script's blocks.
    EXPECT_EQ(dump(*read_fdx(written)), dump(script));
}

TEST(FdxKeep, PartsTheScriptChangedAreTheWritersAndOtherInputIsWrittenWhole) {
    const std::string original(mixed);
    core::Script script = *read_fdx(original);
    // A4 paper and a new title: the page size and the title page are written anew.
    script.settings.paper = core::Paper::A4;
    script.title.fields = {{"Title", "The Red Kite", {}}};
    const std::string written = write_fdx_keeping(original, script);
    // The new width has to be there and the old one gone, so a file that ended up with both page
    // sizes would fail.
    EXPECT_NE(written.find("Width=\"8.27\""), std::string::npos);
    EXPECT_EQ(written.find("Width=\"8.50\""), std::string::npos);
    EXPECT_EQ(written.find("<Text>The Kite</Text>"), std::string::npos);
    EXPECT_EQ(*read_fdx(written), *read_fdx(write_fdx(script)));
    EXPECT_NE(written.find("<Text>The kite tugs.</Text>"), std::string::npos);

    // Nothing to keep from: the writer's text.
    const std::string plain = write_fdx(script);
    // In turn: no text, XML that breaks off, another root element, a declared encoding other than
    // UTF-8, and a byte C3 whose next byte cannot continue it. The reader does accept raw bytes
    // that are not UTF-8, turning them into U+FFFD, so being readable is not enough for a text to
    // be kept from. The result must equal the plain text exactly.
    for (const std::string_view bad :
         {std::string_view(""), std::string_view("<FinalDraft><Content>"),
          std::string_view("<Other/>"),
          std::string_view("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<FinalDraft "
                           "DocumentType=\"Script\" Template=\"No\" Version=\"5\"><Content/>"
                           "</FinalDraft>"),
          std::string_view("<FinalDraft DocumentType=\"Script\" Template=\"No\" Version=\"5\">"
                           "<Content><Paragraph><Text>\xC3(</Text></Paragraph></Content>"
                           "</FinalDraft>")})
        EXPECT_EQ(write_fdx_keeping(bad, script), plain) << bad;
}

} // namespace
} // namespace darv::formats

/*
 * Checks how a document's kind follows from its file name, how a title becomes a file name, and
 * what saving and reading do for the different kinds. The reading tests put a file in a temporary
 * folder of their own, through save_as_kind, through store::save_document or as raw bytes, then
 * hand it to read_document_file and compare the script or the refusal. Refusals depend on the
 * name, the file's size, its syntax, or the amount of text, paragraphs and word lengths in it.
 * Oversized inputs are built from the limit constants while the expected messages spell the
 * figures out, so changing a limit means changing both.
 */
#include "documents/document_io.h"
#include "documents/file_kind.h"
#include "documents/file_limits.h"

#include "app/temp_folder.h"

#include <darv/formats/fountain.h>
#include <darv/formats/inpage.h>
#include <darv/platform/files.h>
#include <darv/store/document.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sqlite3.h>
#include <unistd.h>

namespace darv::app::documents {
namespace {

namespace fs = std::filesystem;

TEST(FileKind, ComesFromTheExtensionAlone) {
    struct Case {
        std::string_view path;
        FileKind kind;
    };
    // Only what follows the last dot counts, in either case: "archive.tar.darv" is a Darv file,
    // "report.darv.bak" is not. A leading dot starts a name, not an extension, so ".darv" is
    // Unknown. In the last row U+0130, the dotted capital I, must not be folded to a plain "i", or
    // the path would pass for InPage.
    const Case cases[] = {
        {"/s/Pilot.FDX", FileKind::FinalDraft},
        {"notes.TXT", FileKind::Fountain},
        {"draft.Fountain", FileKind::Fountain},
        {"a.spmd", FileKind::Fountain},
        {"archive.tar.darv", FileKind::Darv},
        {"report.darv.bak", FileKind::Unknown},
        {".darv", FileKind::Unknown},
        {"README", FileKind::Unknown},
        {"ends.", FileKind::Unknown},
        {"/folder/", FileKind::Unknown},
        {"..", FileKind::Unknown},
        {"a.docx", FileKind::Word},
        {"old.INP", FileKind::InPage},
        {"x.dARv", FileKind::Darv},
        {"x.\u0130np", FileKind::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The path is built from a std::string copy of the view and handed over as it is; none of
        // these files exist, so the answer can't depend on contents.
        EXPECT_EQ(file_kind_from_extension(fs::path(std::string(c.path))), c.kind);
    }
    EXPECT_EQ(label(FileKind::PlainText), "Plain text");
    EXPECT_EQ(extension(FileKind::PlainText), "txt");
    EXPECT_EQ(label(FileKind::FinalDraft), "Final Draft");
    EXPECT_EQ(extension(FileKind::Unknown), "");
}

TEST(FileKind, FileNameFromTitleIsSafeAndNeverEmpty) {
    struct Case {
        std::string_view title;
        std::string_view stem;
    };
    // Outer spaces, colons and dots fall away, while a separator or control character inside
    // becomes "-". A title with nothing left falls back to "script". Windows reserves device names
    // such as CON, NUL and COM7 in any case, even with an extension, so these get "-script" added;
    // "Console" and "COM0" are not in the set and stay.
    const Case cases[] = {
        {" : Draft: ", "Draft"},
        {"A/B", "A-B"},
        {"???", "script"},
        {"   ", "script"},
        {"", "script"},
        {"بارش کی رات", "بارش کی رات"},
        {"Line\none\ttwo", "Line-one-two"},
        {"The End.", "The End"},
        {"...hidden", "hidden"},
        {"CON", "CON-script"},
        {"nul.txt", "nul.txt-script"},
        {"Com7", "Com7-script"},
        {"Console", "Console"},
        {"COM0", "COM0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(file_name_from_title(c.title), c.stem);
    }
    // A very long title is cut on a character boundary.
    std::string long_title;
    for (int i = 0; i < 200; ++i)
        long_title += "ب";
    auto stem = file_name_from_title(long_title);
    // The letter takes two bytes in UTF-8, so 200 of them make 400 bytes and the stem keeps 240,
    // which is 120 whole letters. An odd size would mean a letter cut in half.
    EXPECT_EQ(stem.size(), 120u * 2);
}

using Folder = testing::TempFolder;

// Tells a database from text by its opening bytes. The literal is 15 characters long, leaving out
// the zero byte that ends SQLite's 16-byte header string. A file that can't be read counts as no
// database.
bool is_sqlite_file(const fs::path& path) {
    auto bytes = platform::read_whole_file(path);
    return bytes && bytes->starts_with("SQLite format 3");
}

TEST(DocumentFiles, SaveAndReadByKind) {
    Folder folder;
    auto script = formats::read_fountain("INT. TEA STALL - NIGHT\n\nZara pours the tea.\n");

    ASSERT_TRUE(save_as_kind(folder / "a.txt", script, std::nullopt));
    EXPECT_TRUE(platform::read_whole_file(folder / "a.txt")->starts_with("INT. TEA STALL"));
    // None of these three names gets a text format: an InPage name, an unknown one and Darv's own
    // are all saved as a database. Reading goes by the extension again, so only "d.darv" is
    // required to give the same blocks back.
    for (auto name : {"b.inp", "c.bak", "d.darv"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(save_as_kind(folder / name, script, std::nullopt));
        EXPECT_TRUE(is_sqlite_file(folder / name));
        auto back = read_document_file(folder / name);
        if (std::string_view(name) == "d.darv") {
            // The text after << is evaluated only when the assertion fails, so error() is not
            // asked of a good result. ASSERT rather than EXPECT stops the test before the next
            // line uses a missing value.
            ASSERT_TRUE(back.has_value()) << back.error();
            EXPECT_EQ(back->script.blocks, script.blocks);
        }
    }
    ASSERT_TRUE(save_as_kind(folder / "e.fdx", script, std::nullopt));
    auto fdx = read_document_file(folder / "e.fdx");
    ASSERT_TRUE(fdx.has_value()) << fdx.error();
    // Final Draft is held to the number of blocks only, not to equal blocks as the ".darv" file
    // is, and a script read from it carries no serial.
    EXPECT_EQ(fdx->script.blocks.size(), script.blocks.size());
    EXPECT_FALSE(fdx->serial.has_value());
}

TEST(DocumentFiles, ReadingFailsWithText) {
    Folder folder;
    // A Word path is refused without reading, even when the file does not exist.
    auto word = read_document_file(folder / "missing.docx");
    ASSERT_FALSE(word.has_value());
    EXPECT_EQ(word.error(), word_file_refusal);

    auto missing = read_document_file(folder / "missing.fountain");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "No such file or directory");

    // Arbitrary bytes under an unknown extension read as Fountain.
    ASSERT_TRUE(platform::write_file_atomically(folder / "noise.bin", "\xff\xfe HELLO\n"));
    // The bytes 0xFF and 0xFE occur in no valid UTF-8 text, yet the read must succeed and still
    // yield at least one block.
    auto noise = read_document_file(folder / "noise.bin");
    ASSERT_TRUE(noise.has_value());
    EXPECT_FALSE(noise->script.blocks.empty());

    ASSERT_TRUE(platform::write_file_atomically(folder / "not.darv", "plain text"));
    // The extension alone picks the database reader here, so plain text under ".darv" is an error
    // and does not fall back to Fountain. The wording is left open; it only has to say something.
    auto foreign = read_document_file(folder / "not.darv");
    ASSERT_FALSE(foreign.has_value());
    EXPECT_FALSE(foreign.error().empty());

    // The opening tag is never closed, so the XML is malformed from its first element.
    ASSERT_TRUE(platform::write_file_atomically(folder / "bad.fdx", "<FinalDraft"));
    EXPECT_FALSE(read_document_file(folder / "bad.fdx").has_value());
}

// The record's length comes first in four bytes, lowest first: 0x0B is 11, the ten characters of
// "Ali: hello" plus the paragraph mark 0x0D. The pieces with zero bytes need explicit lengths,
// since a plain literal would end at its first zero. Reading splits the line at the colon into a
// cue and its dialogue and drops the space between them.
TEST(DocumentFiles, InPageFilesReadToTheScriptOfTheirRecords) {
    Folder folder;
    // A text marker, one record of a cue line ended by a paragraph mark, and the end of the text.
    const std::string records = std::string("\x0D\0\0\0\0\0", 6) + std::string("\x0B\0\0\0", 4) +
                                "Ali: hello\x0D" + "\xFF\xFF\xFF\xFF";
    ASSERT_TRUE(platform::write_file_atomically(folder / "scene.inp", records));
    auto read = read_document_file(folder / "scene.inp");
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->script.blocks,
              (std::vector<core::Block>{core::make_block(core::BlockKind::Character, "Ali"),
                                        core::make_block(core::BlockKind::Dialogue, "hello")}));

    // The first six bytes are the text marker alone. A file with no record is refused with advice,
    // not opened as an empty script.
    ASSERT_TRUE(platform::write_file_atomically(folder / "empty.inp", records.substr(0, 6)));
    auto empty = read_document_file(folder / "empty.inp");
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error(), "it holds no InPage text Darv can read. Files from InPage 3 on: open "
                             "them in InPage and copy the text, or save them as text.");
}

// A file of `size` bytes that takes no room on the disk: the limits are checked by size before
// anything is read, so its zeros are never looked at.
void make_sparse_file(const fs::path& path, std::uint64_t size) {
    // The file has to exist first, because resize_file changes a file's length but does not create
    // one.
    ASSERT_TRUE(platform::write_file_atomically(path, ""));
    fs::resize_file(path, size);
}

TEST(DocumentFiles, FilesPastTheirKindsLimitAreRefusedBeforeReading) {
    Folder folder;
    struct Case {
        std::string_view name;
        std::uint64_t limit;
        std::string_view english, urdu;
    };
    const Case cases[] = {
        {"huge.fountain", fountain_file_limit,
         "it is larger than 16 MB, more than any screenplay needs",
         "یہ فائل ۱۶ ایم بی سے بڑی ہے، کسی اسکرپٹ کو اتنی جگہ درکار نہیں"},
        {"huge.txt", fountain_file_limit, "it is larger than 16 MB, more than any screenplay needs",
         ""},
        {"huge", fountain_file_limit, "it is larger than 16 MB, more than any screenplay needs", ""},
        {"huge.fdx", final_draft_file_limit,
         "it is larger than 64 MB, more than any screenplay needs", ""},
        {"huge.inp", inpage_file_limit, "it is larger than 16 MB, more than any screenplay needs",
         ""},
        {"huge.darv", darv_file_limit, "it is larger than 1 GB, more than any screenplay needs",
         "یہ فائل ۱ جی بی سے بڑی ہے، کسی اسکرپٹ کو اتنی جگہ درکار نہیں"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One byte past the limit is the smallest size that must be refused. "huge" has no
        // extension and "huge.txt" is text, so both fall under the Fountain limit.
        make_sparse_file(folder / c.name, c.limit + 1);
        auto refused = read_document_file(folder / c.name);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), c.english);
        // An empty Urdu text means the row checks English only; one row for megabytes and one for
        // the gigabyte cover the translated forms.
        if (!c.urdu.empty()) {
            EXPECT_EQ(read_document_file(folder / c.name, UiLanguage::Urdu).error(), c.urdu);
        }
    }
    // A Fountain file well within its limit is read: its refusal is its size, not its kind. (Of
    // text: a sparse file's zero bytes are refused as binary data.)
    {
        std::string text;
        while (text.size() < 64 * 1024)
            text += "INT. ROOM - DAY\n\nShe waits.\n\n";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read below.
        std::ofstream(folder / "within.fountain", std::ios::binary) << text;
    }
    EXPECT_TRUE(read_document_file(folder / "within.fountain").has_value());
}

// A small ".darv" file can hold a script of more text than any screenplay (one block of many
// megabytes, which would take minutes to lay out): refused once read, before it reaches the editor.
TEST(DocumentFiles, AScriptOfTooMuchTextIsRefusedWhateverItsFile) {
    Folder folder;
    core::Script script;
    script.blocks.push_back(
        core::make_block(core::BlockKind::Action, std::string(script_text_limit + 1, 'w')));
    // Saving goes straight through the store, which accepts the oversized block, so the refusal
    // has to come from reading.
    ASSERT_TRUE(store::save_document(folder / "one-block.darv", script));
    auto refused = read_document_file(folder / "one-block.darv");
    ASSERT_FALSE(refused.has_value());
    // This one unbroken word also passes the word and paragraph limits, yet the total text is what
    // gets reported, so that check has to win over the other two.
    EXPECT_EQ(refused.error(), "its text is longer than 16 MB, more than any screenplay holds");
    EXPECT_EQ(read_document_file(folder / "one-block.darv", UiLanguage::Urdu).error(),
              "اس کا متن ۱۶ ایم بی سے زیادہ ہے، کسی اسکرپٹ میں اتنا متن نہیں ہوتا");

    // Within every limit: a long paragraph of ordinary words.
    script.blocks.front().text.clear();
    // The phrase is 21 bytes, so the loop stops after 781 rounds at 16,401 bytes: a long
    // paragraph, but under the 20,000 characters allowed, with no word over four letters.
    while (script.blocks.front().text.size() < 16 * 1024)
        script.blocks.front().text += "rain on the tin roof ";
    ASSERT_TRUE(store::save_document(folder / "one-block.darv", script));
    EXPECT_TRUE(read_document_file(folder / "one-block.darv").has_value());
}

// Reserves the full size up front, so building inputs of several hundred thousand pieces does not
// keep reallocating.
std::string repeated(std::string_view piece, std::uint64_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::uint64_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// InPage text records of one letter each, after the text marker.
std::string inpage_of_records(std::uint64_t count) {
    // The length 2 counts the letter and its paragraph mark. The literal is split before "a"
    // because that letter is a hex digit and would otherwise be taken into the \x00 escape. The
    // explicit 6 keeps the zero bytes in the view.
    return std::string("\x0D\x00\x00\x00\x00\x00", 6) +
           repeated(std::string_view("\x02\x00\x00\x00" "a\x0D", 6), count) +
           std::string("\xFF\xFF\xFF\xFF", 4);
}

std::string fdx_of_paragraphs(std::uint64_t count) {
    return "<?xml version=\"1.0\"?><FinalDraft><Content>" +
           repeated("<Paragraph Type=\"Action\"><Text>a</Text></Paragraph>", count) +
           "</Content></FinalDraft>";
}

// What laying a script out costs follows its paragraphs and their lengths, not its bytes: small
// files of too many paragraphs, of one paragraph or one word too long, are refused with the
// limit they pass, in the interface language; right at each limit they open. Lengths count
// characters, so an Urdu paragraph has the room of an English one.
TEST(DocumentFiles, FilesCostlierToLayOutThanAnyScreenplayAreRefused) {
    Folder folder;
    // Exactly at the limit, so the word opens by itself, and putting "A" in front makes the
    // shortest word that is refused.
    const std::string word(word_limit, 'w');
    // Two bytes in UTF-8. In the Urdu row, nine of these and a space make 10 characters, repeated
    // 2,000 times: 20,000 characters but 38,000 bytes. It opens only if characters are counted.
    const std::string urdu_letter = "\u0628";
    struct Case {
        std::string_view name;
        std::string bytes;
        std::string_view refusal; // empty: opens
    };
    // Rows with + 1 go just past a limit. "tin roof " is 9 characters, so 20,000 / 9 + 1 gives
    // 2,223 copies and 20,007 characters, still over without the last space. "lines.fountain" has
    // no blank lines between its lines; one line more than block_limit * lines_per_block_allowance
    // gets the same refusal as too many paragraphs.
    const Case cases[] = {
        {"paragraphs.fountain", repeated("a\n\n", block_limit + 1),
         "it has more than 100,000 paragraphs, more than any screenplay holds"},
        {"paragraphs-at-limit.fountain", repeated("a\n\n", block_limit), ""},
        {"lines.fountain", repeated("a\n", block_limit * lines_per_block_allowance + 1),
         "it has more than 100,000 paragraphs, more than any screenplay holds"},
        {"paragraphs.fdx", fdx_of_paragraphs(block_limit + 1),
         "it has more than 100,000 paragraphs, more than any screenplay holds"},
        {"records.inp", inpage_of_records(block_limit + 1),
         "it has more than 100,000 paragraphs, more than any screenplay holds"},
        {"records-at-limit.inp", inpage_of_records(block_limit), ""},
        {"word.fountain", "A" + word + "\n",
         "a word in it is longer than 1,000 characters, more than any screenplay needs"},
        {"word-at-limit.fountain", word + "\n", ""},
        {"paragraph.fountain", repeated("tin roof ", paragraph_limit / 9 + 1) + "\n",
         "a paragraph in it is longer than 20,000 characters, more than any screenplay needs"},
        {"urdu-paragraph.fountain",
         repeated(repeated(urdu_letter, 9) + " ", paragraph_limit / 10) + "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder / c.name, std::ios::binary) << c.bytes;
        auto read = read_document_file(folder / c.name);
        // Rows that should open are done here; the checks below need an error to compare.
        if (c.refusal.empty()) {
            EXPECT_TRUE(read.has_value()) << read.error();
            continue;
        }
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error(), c.refusal);
    }
    // Reads the file the loop above has written, so it has to come after it.
    EXPECT_EQ(read_document_file(folder / "word.fountain", UiLanguage::Urdu).error(),
              "اس کا ایک لفظ ۱۰۰۰ حروف سے لمبا ہے، کسی اسکرپٹ کو اتنا درکار نہیں");

    // A ".darv" file is counted the same once its rows are read.
    core::Script script;
    // One block over the limit, each a single letter, so neither the text nor the word or
    // paragraph length can be the cause.
    script.blocks.assign(block_limit + 1, core::make_block(core::BlockKind::Action, "a"));
    ASSERT_TRUE(store::save_document(folder / "paragraphs.darv", script));
    EXPECT_EQ(read_document_file(folder / "paragraphs.darv").error(),
              "it has more than 100,000 paragraphs, more than any screenplay holds");
}

TEST(DocumentFiles, TextSaveFailureLeavesTheOldFile) {
    Folder folder;
    auto script = formats::read_fountain("INT. ROOM - DAY\n");
    ASSERT_TRUE(save_as_kind(folder / "keep.fountain", script, std::nullopt));
    auto before = *platform::read_whole_file(folder / "keep.fountain");
    // The parent folder doesn't exist and saving must not create it; the failure reaches the
    // caller as the system's own error text.
    auto failed = save_as_kind(folder / "no-such-folder" / "x.fountain", script, std::nullopt);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "No such file or directory");
    // Compares the bytes with the copy taken before the failed save, so a change to the
    // neighbouring file would show.
    EXPECT_EQ(*platform::read_whole_file(folder / "keep.fountain"), before);
}

} // namespace
} // namespace darv::app::documents

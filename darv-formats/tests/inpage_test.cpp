#include "support/inpage_bytes.h"
#include "support/scripts.h"

#include <darv/core/text.h>
#include <darv/formats/inpage.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace darv::formats {
namespace {

using testing::dump;
using testing::Bytes;

const Bytes marker = testing::inpage_marker();

Bytes filler() {
    return testing::inpage_filler();
}

Bytes record(const Bytes& data) {
    return testing::inpage_record(data);
}

Bytes text_bytes(std::string_view text, bool paragraph = true) {
    Bytes out(text.begin(), text.end());
    if (paragraph)
        out.push_back(0x0D);
    return out;
}

using testing::join;

std::vector<std::string> paragraphs_of(const Bytes& bytes) {
    auto result = inpage_paragraphs(std::span<const std::uint8_t>(bytes));
    return result.has_value() ? *result : std::vector<std::string>{"(error)"};
}

TEST(InPageReader, FailsWithoutText) {
    EXPECT_FALSE(inpage_paragraphs(std::string_view("no marker here")).has_value());
    EXPECT_FALSE(
        inpage_paragraphs(std::span<const std::uint8_t>(join({marker, record(text_bytes("   "))})))
            .has_value());
    EXPECT_EQ(InPageError{}.text(), "no InPage text found: files from InPage 3 and later can be "
                                    "opened in InPage and copied, or saved as text");
}

TEST(InPageReader, ReadsParagraphRecords) {
    EXPECT_EQ(paragraphs_of(join({{1, 2}, marker, record({0x04, 0x81, 0x0D})})),
              std::vector<std::string>{"ا"});
    EXPECT_EQ(paragraphs_of(join({marker, record(text_bytes("one \rtwo"))})),
              (std::vector<std::string>{"one", "two"}));
    // A record that is no paragraph is skipped; reading goes on at the next marker.
    EXPECT_EQ(paragraphs_of(join({marker,
                                  record(text_bytes("junk", false)),
                                  marker,
                                  record(text_bytes("kept")),
                                  {0xFF, 0xFF, 0xFF, 0xFF},
                                  record(text_bytes("after end"))})),
              std::vector<std::string>{"kept"});
    // A record running past the end stops the reading; what was read stands.
    EXPECT_EQ(paragraphs_of(join({marker, record(text_bytes("a")), {50, 0, 0, 0, 'x'}})),
              std::vector<std::string>{"a"});
    // An empty record followed by the end pattern stops; otherwise the marker scan resumes.
    EXPECT_EQ(paragraphs_of(join({marker,
                                  record(text_bytes("a")),
                                  {0, 0, 0, 0},
                                  {0x00, 0xFF, 0xFF, 0xFF, 0xFF},
                                  marker,
                                  record(text_bytes("b"))})),
              std::vector<std::string>{"a"});
    EXPECT_EQ(paragraphs_of(join({marker,
                                  record(text_bytes("a")),
                                  {0, 0, 0, 0},
                                  {7, 7},
                                  marker,
                                  record(text_bytes("b"))})),
              (std::vector<std::string>{"a", "b"}));
}

TEST(InPageReader, RemovesFillerBlocksFirst) {
    const Bytes data = text_bytes("split across");
    const Bytes head(data.begin(), data.begin() + 5);
    const Bytes tail(data.begin() + 5, data.end());
    Bytes bytes = join({marker,
                        {static_cast<std::uint8_t>(data.size()), 0, 0, 0},
                        head,
                        filler(),
                        tail,
                        filler()});
    EXPECT_EQ(paragraphs_of(bytes), std::vector<std::string>{"split across"});
}

TEST(InPageReader, FindsFillerInLargeFilesInLinearTime) {
    // Many near-misses (the block's first 2047 bytes) make a naive scan quadratic.
    Bytes near_miss = filler();
    near_miss.back() = 1;
    Bytes bytes = join({marker, record(text_bytes("x"))});
    for (int i = 0; i < 400; ++i)
        bytes.insert(bytes.end(), near_miss.begin(), near_miss.end());
    EXPECT_EQ(paragraphs_of(bytes), std::vector<std::string>{"x"});
}

TEST(InPageDecoder, DecodesBytesAndCodes) {
    EXPECT_EQ(decode_inpage_text(std::string_view("Ab\xE9\x01\xFF\t")), "Abé\t");
    EXPECT_EQ(decode_inpage_text(std::string_view("\x04\x92\x04\xD5\x04\x21\x04")), "س۵\uFFFD");
    EXPECT_EQ(decode_inpage_text(std::string_view("a\rb")), "a\nb");
    EXPECT_EQ(decode_inpage_text(std::string_view("\x04\xF3\x04\xA6")), "۔ہ");
}

// InPage's breaks are line breaks, not control characters left in the text; jazm is a sukun.
TEST(InPageDecoder, ReadsBreaksAsLineFeedsAndJazmAsSukun) {
    const struct Case {
        std::string_view name, bytes, text;
    } cases[] = {
        {"line break 04 0B", "a\x04\x0B" "b", "a\nb"},
        {"column break 04 0C", "a\x04\x0C" "b", "a\nb"},
        {"paragraph break 04 0D", "a\x04\x0D" "b", "a\nb"},
        {"line feed 04 0A", "a\x04\x0A" "b", "a\nb"},
        {"tab 04 09 stays", "a\x04\x09" "b", "a\tb"},
        {"jazm 04 B1", "\x04\x9F\x04\xB1", "م\u0652"},
        {"sukun 04 B4", "\x04\x9F\x04\xB4", "م\u0652"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_inpage_text(c.bytes), c.text);
    }
    // In a file a break ends the paragraph, as a 0D inside a record does.
    EXPECT_EQ(paragraphs_of(join({marker, record(text_bytes("one\x04\x0Btwo"))})),
              (std::vector<std::string>{"one", "two"}));
}

// Every byte and every code after the lead byte decodes to well-formed UTF-8, so no InPage file
// can put invalid text into a script.
TEST(InPageDecoder, EveryByteGivesWellFormedText) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
        bytes += '\x04';
        bytes.push_back(static_cast<char>(b));
    }
    const std::string decoded = decode_inpage_text(bytes);
    EXPECT_TRUE(core::is_valid_utf8(decoded));
    EXPECT_TRUE(core::is_valid_utf8(*inpage_paste_text("\x04\xFF\xFE\x80\x04")));
}

TEST(InPageScript, RecognisesHeadingsCuesAndSpeech) {
    const core::Script script = inpage_to_script({
        "  int. house  ",
        "Ali: (quietly) Sit down",
        "علی：",
        "INT. HOUSE",
        "Note: call at 5",
        "Scene 5: night",
        "One two three four: x",
        "Mr. Ali: hello",
        std::string(25, 'n') + ": x",
        "",
        "منظر ۱",
        "Sara: (only)",
        "Bob:",
        "",
        "After.",
    });
    EXPECT_EQ(dump(script), "H: int. house\nC: Ali\nP: (quietly)\nD: Sit down\nC: علی\n"
                            "D: INT. HOUSE\nC: Note\nD: call at 5\nA: Scene 5: night\n"
                            "A: One two three four: x\nA: Mr. Ali: hello\nA: " +
                                std::string(25, 'n') +
                                ": x\nH: منظر ۱\nC: Sara\nP: (only)\nC: Bob\nA: After.\n");
    EXPECT_EQ(dump(inpage_to_script({" ", ""})), "H: \n");
}

// Reading a file straight to a script walks its records twice without keeping the paragraphs;
// it must give exactly what the paragraphs give, and fail where they fail.
TEST(InPageScript, FileReadsToTheScriptOfItsParagraphs) {
    const Bytes speech = text_bytes("Ali: (quietly) Sit down\rBob:\r\rINT. HOUSE");
    const Bytes split_head(speech.begin(), speech.begin() + 9);
    const Bytes split_tail(speech.begin() + 9, speech.end());
    const struct Case {
        std::string_view name;
        Bytes file;
    } cases[] = {
        {"no marker", text_bytes("no marker here")},
        {"white space only", join({marker, record(text_bytes("   ")), record(text_bytes(""))})},
        {"cues, speech and headings", join({marker, record(speech), {0xFF, 0xFF, 0xFF, 0xFF}})},
        {"a cue whose speech is the next record",
         join({marker, record(text_bytes("Sara:")), record(text_bytes("")),
               record(text_bytes("Sara:")), record(text_bytes("(only) yes"))})},
        {"a record cut by filler blocks", join({marker,
                                                {static_cast<std::uint8_t>(speech.size()), 0, 0, 0},
                                                split_head,
                                                filler(),
                                                split_tail,
                                                filler()})},
        {"skipped records and a second marker", join({marker,
                                                      record(text_bytes("junk", false)),
                                                      marker,
                                                      record({0x04, 0x81, 0x0D}),
                                                      {0, 0, 0, 0},
                                                      {7, 7},
                                                      marker,
                                                      record(text_bytes("b"))})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto paragraphs = inpage_paragraphs(std::span<const std::uint8_t>(c.file));
        const auto script = read_inpage(std::span<const std::uint8_t>(c.file));
        ASSERT_EQ(script.has_value(), paragraphs.has_value());
        if (!script)
            continue;
        const core::Script expected = inpage_to_script(*paragraphs);
        EXPECT_EQ(dump(*script), dump(expected));
        EXPECT_TRUE(*script == expected);
    }
    EXPECT_EQ(dump(*read_inpage(std::span<const std::uint8_t>(cases[2].file))),
              "C: Ali\nP: (quietly)\nD: Sit down\nC: Bob\nH: INT. HOUSE\n");
}

TEST(InPagePaste, DecodesOnlyTextWithTheLeadByte) {
    EXPECT_EQ(inpage_paste_text("plain text"), std::nullopt);
    EXPECT_EQ(inpage_paste_text("\x04\u2019"), "س");
    // CR LF pastes as one line end, not an empty paragraph after every line.
    EXPECT_EQ(inpage_paste_text("\x04\u2019\r\n\x04\u2019\r"), "س\nس\n");
    EXPECT_EQ(encode_windows_1252("a\u20AC\u0081\u00FF\u0100"), (Bytes{'a', 0x80, 0x81, 0xFF}));
    EXPECT_EQ(windows_1252_byte(U'\u0178'), 0x9F);
    EXPECT_EQ(windows_1252_byte(U'\u0080'), std::nullopt);
}

// The corpus's InPage sample is made by this writer of test bytes; the test both checks that
// the file is still what the writer makes and reads it. DARV_WRITE_INPAGE_SAMPLE=1 writes the
// file anew after a change to it here.
Bytes inpage_sample() {
    using testing::inpage_paragraph;
    using testing::inpage_text;
    const Bytes speech = inpage_paragraph("علی: (آہستہ سے) بیٹھ جاؤ۔");
    const Bytes speech_head(speech.begin(), speech.begin() + 10);
    const Bytes speech_tail(speech.begin() + 10, speech.end());
    return join({
        Bytes(16, 0), // stands for the container's header, which the reader skips
        marker,
        record(inpage_paragraph("منظر ۱۔ کمرہ - رات")),
        record(inpage_paragraph("بارش ہو رہی ہے۔")),
        // A line break, a column break and a paragraph break inside one record.
        record(join({inpage_text("کمرے میں اندھیرا ہے۔"), {0x04, 0x0B},
                     inpage_text("دروازہ بند ہے۔"), {0x04, 0x0C}, inpage_text("INT. HOUSE - NIGHT"),
                     {0x04, 0x0D}, inpage_paragraph("Sara: (quietly) Who is there?")})),
        // Jazm (04 B1) over the mim of "کمْرہ".
        record(join({inpage_text("ک"), inpage_text("م"), {0x04, 0xB1}, inpage_paragraph("رہ")})),
        // A record cut by a filler block, as the container's sectors cut long text.
        {static_cast<std::uint8_t>(speech.size()), 0, 0, 0},
        speech_head,
        filler(),
        speech_tail,
        {0xFF, 0xFF, 0xFF, 0xFF},
    });
}

TEST(InPageCorpus, ReadsTheSampleMadeByTheTestWriter) {
    const std::string path = DARV_CORPUS_DIR "/inpage/barish.inp";
    const Bytes made = inpage_sample();
    if (std::getenv("DARV_WRITE_INPAGE_SAMPLE") != nullptr) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(made.data()),
                   static_cast<std::streamsize>(made.size()));
    }
    const std::string file = testing::corpus_file("inpage/barish.inp");
    ASSERT_EQ(Bytes(file.begin(), file.end()), made);
    const auto script = read_inpage(std::string_view(file));
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(dump(*script), "H: منظر ۱۔ کمرہ - رات\n"
                             "A: بارش ہو رہی ہے۔\n"
                             "A: کمرے میں اندھیرا ہے۔\n"
                             "A: دروازہ بند ہے۔\n"
                             "H: INT. HOUSE - NIGHT\n"
                             "C: Sara\nP: (quietly)\nD: Who is there?\n"
                             "A: کمْرہ\n"
                             "C: علی\nP: (آہستہ سے)\nD: بیٹھ جاؤ۔\n");
    // Nothing undecodable and no control character reaches the script.
    for (const core::Block& block : script->blocks) {
        EXPECT_EQ(block.text.find("\uFFFD"), std::string::npos) << block.text;
        for (unsigned char c : block.text)
            EXPECT_TRUE(c >= 0x20) << block.text;
    }
}

} // namespace
} // namespace darv::formats

#include "darv/formats/inpage.h"

#include <darv/core/text.h>

#include <algorithm>
#include <array>

namespace darv::formats {

using core::Block;
using core::BlockKind;

namespace {

constexpr std::size_t filler_size = 2048;

// A compound-file allocation sector whose chain runs 1 to 20, then three zeroed sectors.
const std::array<std::uint8_t, filler_size>& filler_block() {
    static const std::array<std::uint8_t, filler_size> block = [] {
        std::array<std::uint8_t, filler_size> b{};
        for (std::uint32_t n = 1; n <= 20; ++n) {
            const std::size_t at = (n - 1) * 4;
            b[at] = static_cast<std::uint8_t>(n);
        }
        b[80] = 0xFE;
        for (std::size_t i = 81; i < 512; ++i)
            b[i] = 0xFF;
        return b;
    }();
    return block;
}

constexpr std::array<std::uint8_t, 6> text_marker = {0x0D, 0, 0, 0, 0, 0};

// The character of each code byte after the lead byte 0x04; 0 marks codes without one.
constexpr std::array<char32_t, 256> code_table = [] {
    std::array<char32_t, 256> t{};
    t[0x09] = U'\t';
    // InPage's line, column and paragraph breaks, as the public decoders read them: a control
    // character left in the text would reach the page as an invisible mark.
    for (unsigned c = 0x0A; c <= 0x0D; ++c)
        t[c] = U'\n';
    t[0x20] = 0x0020;
    t[0x3A] = 0x005E;
    const char32_t letters[] = {
        0x0627, 0x0628, 0x067E, 0x062A, 0x0679, 0x062B, 0x062C, 0x0686, // 81-88
        0x062D, 0x062E, 0x062F, 0x0688, 0x0630, 0x0631, 0x0691, 0x0632, // 89-90
        0x0698, 0x0633, 0x0634, 0x0635, 0x0636, 0x0637, 0x0638, 0x0639, // 91-98
        0x063A, 0x0641, 0x0642, 0x06A9, 0x06AF, 0x0644, 0x0645, 0x0646, // 99-A0
        0x06BA, 0x0648, 0x0626, 0x06CC, 0x06D2, 0x06C1, 0x06BE, 0x064D, // A1-A8
        0x0640, 0x0650, 0x064E, 0x064F, 0x0651, 0x0611, 0x06AF, 0x0656, // A9-B0
    };
    for (unsigned i = 0; i < std::size(letters); ++i)
        t[0x81 + i] = letters[i];
    t[0xB1] = 0x0652; // jazm, the Urdu sukun, as InPage's own keyboard types it
    t[0xB3] = 0x0653;
    t[0xB4] = 0x0652;
    t[0xB5] = 0x064C;
    t[0xB6] = 0x0624;
    t[0xB8] = 0x064A;
    t[0xB9] = 0x06C3;
    t[0xBA] = 0x06BA;
    t[0xBB] = 0x06BB;
    t[0xBD] = 0x0670;
    t[0xBE] = 0x0657;
    t[0xBF] = 0x0654;
    t[0xC7] = 0x064B;
    t[0xC8] = 0x0622;
    t[0xC9] = 0x0623;
    t[0xCA] = 0x0625;
    t[0xCB] = 0xFDF2;
    t[0xCC] = 0x061F;
    t[0xCD] = 0x061F;
    t[0xCE] = 0x061F;
    t[0xCF] = 0x0614;
    for (unsigned d = 0; d <= 9; ++d)
        t[0xD0 + d] = 0x06F0 + d;
    const std::pair<unsigned, char32_t> rest[] = {
        {0xDA, 0x0021}, {0xDB, 0x007D}, {0xDC, 0x007B}, {0xDD, 0x0024}, {0xDE, 0x066A},
        {0xDF, 0x002F}, {0xE0, 0x2026}, {0xE1, 0x0029}, {0xE2, 0x0028}, {0xE3, 0x002A},
        {0xE4, 0x002B}, {0xE6, 0x0613}, {0xE7, 0x0612}, {0xE8, 0x066D}, {0xE9, 0x003A},
        {0xEA, 0x061B}, {0xEB, 0x00D7}, {0xEC, 0x003D}, {0xED, 0x060C}, {0xEE, 0x061F},
        {0xEF, 0x00F7}, {0xF1, 0x060D}, {0xF2, 0x060E}, {0xF3, 0x06D4}, {0xF4, 0x0619},
        {0xF5, 0x2212}, {0xF6, 0xFDFA}, {0xF7, 0x0601}, {0xF8, 0x0610}, {0xF9, 0x066B},
        {0xFA, 0x005D}, {0xFB, 0x005B}, {0xFC, 0x002E}, {0xFD, 0x2018}, {0xFE, 0x2019},
    };
    for (const auto& [code, c] : rest)
        t[code] = c;
    return t;
}();

// The 27 characters of Windows-1252 at bytes 0x80 to 0x9F that are not C1 controls.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 27> windows_1252_extras = {{
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
}};

std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The Knuth-Morris-Pratt failure table of the filler block: for each prefix length, the length
// of its longest proper prefix that is also its suffix.
const std::array<std::uint16_t, filler_size + 1>& filler_failure() {
    static const std::array<std::uint16_t, filler_size + 1> table = [] {
        const auto& p = filler_block();
        std::array<std::uint16_t, filler_size + 1> t{};
        std::size_t k = 0;
        for (std::size_t i = 1; i < filler_size; ++i) {
            while (k > 0 && p[i] != p[k])
                k = t[k];
            if (p[i] == p[k])
                ++k;
            t[i + 1] = static_cast<std::uint16_t>(k);
        }
        return t;
    }();
    return table;
}

// Every filler block is cut out before anything else is read, scanning from the start and
// going on after each removed block. A Knuth-Morris-Pratt scan keeps this linear in the file
// size, where comparing the block at every position costs up to 2048 steps per byte. None when
// the file holds no filler block: then it is read as it is, not copied.
std::optional<std::vector<std::uint8_t>> remove_filler(std::span<const std::uint8_t> bytes) {
    const auto& p = filler_block();
    const auto& failure = filler_failure();
    std::optional<std::vector<std::uint8_t>> kept;
    std::size_t piece_start = 0;
    std::size_t matched = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        while (matched > 0 && bytes[i] != p[matched])
            matched = failure[matched];
        if (bytes[i] == p[matched])
            ++matched;
        if (matched == filler_size) {
            const std::size_t block_start = i + 1 - filler_size;
            if (!kept) {
                kept.emplace();
                kept->reserve(bytes.size() - filler_size);
            }
            kept->insert(kept->end(), bytes.begin() + static_cast<std::ptrdiff_t>(piece_start),
                         bytes.begin() + static_cast<std::ptrdiff_t>(block_start));
            piece_start = i + 1;
            matched = 0; // blocks never overlap: scanning resumes after the removed one
        }
    }
    if (kept)
        kept->insert(kept->end(), bytes.begin() + static_cast<std::ptrdiff_t>(piece_start),
                     bytes.end());
    return kept;
}

std::optional<std::size_t> find_marker(std::span<const std::uint8_t> bytes, std::size_t from) {
    if (from >= bytes.size())
        return std::nullopt;
    const auto found = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                                   text_marker.begin(), text_marker.end());
    if (found == bytes.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - bytes.begin());
}

// Appends the decoded text of InPage bytes.
void append_decoded(std::string& out, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        if (b == 0x04) {
            if (i + 1 >= bytes.size())
                break; // a lead byte at the end is dropped
            const char32_t c = code_table[bytes[++i]];
            core::append_utf8(out, c == 0 ? U'\uFFFD' : c);
        } else if (b == 0x0D) {
            out.push_back('\n');
        } else if ((b >= 0x09 && b <= 0x0C) || (b >= 0x20 && b <= 0xFE)) {
            core::append_utf8(out, b);
        }
    }
}

// Hands each paragraph of the text records to `paragraph`, in order, as a view that lasts for
// the call only; the filler blocks are already cut out of `bytes`. A record is decoded into one
// buffer that every record reuses, so a file of millions of tiny records costs no string of its
// own for each.
template <typename Paragraph>
void for_each_paragraph(std::span<const std::uint8_t> bytes, Paragraph&& paragraph) {
    std::string decoded;

    std::optional<std::size_t> marker = find_marker(bytes, 0);
    while (marker) {
        std::size_t p = *marker + text_marker.size();
        marker.reset();
        while (p + 4 <= bytes.size()) {
            const std::uint32_t header = read_u32(bytes, p);
            if (header == 0xFFFFFFFF)
                break;
            const std::size_t n = header & 0xFFFF;
            if (n == 0) {
                if (p + 9 <= bytes.size() && read_u32(bytes, p + 4) == 0xFFFFFF00 &&
                    bytes[p + 8] == 0xFF)
                    break;
                marker = find_marker(bytes, p + 4);
                break;
            }
            if (p + 4 + n > bytes.size())
                break;
            const std::span<const std::uint8_t> data = bytes.subspan(p + 4, n);
            if (data.back() != 0x0D) {
                marker = find_marker(bytes, p + 4);
                break;
            }
            decoded.clear();
            append_decoded(decoded, data.first(n - 1));
            const std::string_view text(decoded);
            std::size_t start = 0;
            while (true) {
                const std::size_t lf = text.find('\n', start);
                const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
                paragraph(core::trim_white_space_end(text.substr(start, end - start)));
                if (lf == std::string_view::npos)
                    break;
                start = lf + 1;
            }
            p += 4 + n;
        }
    }
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool is_scene_heading(std::string_view text) {
    const std::string upper = core::to_upper(text);
    for (std::string_view prefix : {"INT.", "EXT.", "INT/EXT", "I/E"}) {
        if (std::string_view(upper).starts_with(prefix))
            return true;
    }
    for (std::string_view prefix : {"منظر", "سین", "اندرونی", "بیرونی"}) {
        if (text.starts_with(prefix))
            return true;
    }
    return false;
}

// The name before the colon stands as a cue: short, without sentence punctuation or digits.
bool is_cue_name(std::string_view name) {
    if (name.empty())
        return false;
    std::size_t words = 0;
    std::size_t characters = 0;
    bool in_word = false;
    for (std::size_t i = 0; i < name.size();) {
        const core::DecodedChar d = core::decode_utf8(name, i);
        i += d.length;
        ++characters;
        const char32_t c = d.code_point;
        if (core::is_white_space(c)) {
            in_word = false;
        } else if (!in_word) {
            in_word = true;
            ++words;
        }
        switch (c) {
        case U'!':
        case U',':
        case U'.':
        case U'?':
        case U'\u060C':
        case U'\u061F':
        case U'\u06D4':
            return false;
        default:
            break;
        }
        if ((c >= '0' && c <= '9') || (c >= 0x06F0 && c <= 0x06F9))
            return false;
    }
    return words <= 3 && characters <= 24;
}

// The first ':' or '：' of the text: its byte offset and length.
std::optional<std::pair<std::size_t, std::size_t>> find_colon(std::string_view text) {
    const std::size_t ascii = text.find(':');
    const std::size_t wide = text.find("\uFF1A");
    if (ascii == std::string_view::npos && wide == std::string_view::npos)
        return std::nullopt;
    if (wide == std::string_view::npos || (ascii != std::string_view::npos && ascii < wide))
        return std::pair{ascii, std::size_t{1}};
    return std::pair{wide, std::size_t{3}};
}

Block inpage_block(BlockKind kind, std::string_view text) {
    Block block;
    block.kind = kind;
    block.text = std::string(text);
    return block;
}

// A speech: a leading "(...)" as a Parenthetical, the rest as Dialogue.
template <typename Emit>
void emit_speech(std::string_view speech, Emit& emit) {
    speech = core::trim_white_space(speech);
    if (speech.starts_with('(')) {
        const std::size_t close = speech.find(')', 1);
        if (close != std::string_view::npos) {
            emit(BlockKind::Parenthetical, speech.substr(0, close + 1));
            const std::string_view rest = core::trim_white_space(speech.substr(close + 1));
            if (!rest.empty())
                emit(BlockKind::Dialogue, rest);
            return;
        }
    }
    emit(BlockKind::Dialogue, speech);
}

// Turns paragraphs, one at a time, into blocks handed to `emit` as a kind and a text. A read
// runs it twice, first only counting what it would emit, so that the blocks are allocated once
// at their exact number: blocks are large, and growing the list by doubling would hold up to
// three times them while it copies.
template <typename Emit>
class ParagraphReader {
public:
    explicit ParagraphReader(Emit emit) : m_emit(std::move(emit)) {}

    void read(std::string_view paragraph) {
        const std::string_view text = core::trim_white_space(paragraph);
        if (text.empty()) {
            m_speech_expected = false;
            return;
        }
        if (m_speech_expected) {
            emit_speech(text, m_emit);
            m_speech_expected = false;
            return;
        }
        if (is_scene_heading(text)) {
            m_emit(BlockKind::SceneHeading, text);
            return;
        }
        if (const auto colon = find_colon(text)) {
            const std::string_view name = core::trim_white_space(text.substr(0, colon->first));
            if (is_cue_name(name)) {
                m_emit(BlockKind::Character, name);
                const std::string_view speech =
                    core::trim_white_space(text.substr(colon->first + colon->second));
                if (speech.empty())
                    m_speech_expected = true;
                else
                    emit_speech(speech, m_emit);
                return;
            }
        }
        m_emit(BlockKind::Action, text);
    }

private:
    Emit m_emit;
    bool m_speech_expected = false;
};

struct ParagraphScript {
    core::Script script;
    bool has_text = false; // whether any paragraph held more than white space
};

// The script of the paragraphs that `for_each` hands to its argument, read twice.
template <typename ForEach>
ParagraphScript script_of_paragraphs(const ForEach& for_each) {
    std::size_t count = 0;
    {
        ParagraphReader counter([&count](BlockKind, std::string_view) { ++count; });
        for_each([&counter](std::string_view paragraph) { counter.read(paragraph); });
    }
    ParagraphScript out;
    // Every paragraph with text makes at least one block.
    out.has_text = count > 0;
    std::vector<Block>& blocks = out.script.blocks;
    blocks.reserve(std::max<std::size_t>(count, 1));
    ParagraphReader reader([&blocks](BlockKind kind, std::string_view text) {
        blocks.push_back(inpage_block(kind, text));
    });
    for_each([&reader](std::string_view paragraph) { reader.read(paragraph); });
    if (blocks.empty())
        blocks.push_back(inpage_block(BlockKind::SceneHeading, ""));
    return out;
}

} // namespace

std::string InPageError::text() const {
    return "no InPage text found: files from InPage 3 and later can be opened in InPage and "
           "copied, or saved as text";
}

std::string decode_inpage_text(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    append_decoded(out, bytes);
    return out;
}

std::string decode_inpage_text(std::string_view bytes) {
    return decode_inpage_text(as_bytes(bytes));
}

Result<std::vector<std::string>, InPageError>
inpage_paragraphs(std::span<const std::uint8_t> file) {
    const std::optional<std::vector<std::uint8_t>> cleaned = remove_filler(file);
    std::vector<std::string> paragraphs;
    bool any_text = false;
    for_each_paragraph(cleaned ? std::span(*cleaned) : file, [&](std::string_view paragraph) {
        any_text = any_text || !core::trim_white_space(paragraph).empty();
        paragraphs.emplace_back(paragraph);
    });
    if (!any_text)
        return darv::unexpected(InPageError{});
    return paragraphs;
}

Result<std::vector<std::string>, InPageError> inpage_paragraphs(std::string_view bytes) {
    return inpage_paragraphs(as_bytes(bytes));
}

Result<core::Script, InPageError> read_inpage(std::span<const std::uint8_t> file) {
    const std::optional<std::vector<std::uint8_t>> cleaned = remove_filler(file);
    const std::span<const std::uint8_t> bytes = cleaned ? std::span(*cleaned) : file;
    // Each pass walks the records again rather than keeping their texts between passes.
    ParagraphScript read = script_of_paragraphs(
        [bytes](const auto& paragraph) { for_each_paragraph(bytes, paragraph); });
    if (!read.has_text)
        return darv::unexpected(InPageError{});
    return std::move(read.script);
}

Result<core::Script, InPageError> read_inpage(std::string_view bytes) {
    return read_inpage(as_bytes(bytes));
}

void push_speech(std::vector<Block>& blocks, std::string_view speech) {
    const auto emit = [&blocks](BlockKind kind, std::string_view text) {
        blocks.push_back(inpage_block(kind, text));
    };
    emit_speech(speech, emit);
}

core::Script inpage_to_script(const std::vector<std::string>& paragraphs) {
    return script_of_paragraphs([&paragraphs](const auto& paragraph) {
               for (const std::string& p : paragraphs)
                   paragraph(p);
           })
        .script;
}

std::optional<std::uint8_t> windows_1252_byte(char32_t c) {
    if (c <= 0x7F || (c >= 0xA0 && c <= 0xFF))
        return static_cast<std::uint8_t>(c);
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
        return static_cast<std::uint8_t>(c);
    for (const auto& [character, byte] : windows_1252_extras) {
        if (character == c)
            return byte;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> encode_windows_1252(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const core::DecodedChar d = core::decode_utf8(text, i);
        i += d.length;
        if (const std::optional<std::uint8_t> byte = windows_1252_byte(d.code_point))
            out.push_back(*byte);
    }
    return out;
}

std::optional<std::string> inpage_paste_text(std::string_view text) {
    if (text.find('\x04') == std::string_view::npos)
        return std::nullopt;
    // A CR LF line end would decode as two line feeds (0x0D and 0x0A both give one), and so an
    // empty paragraph after every line: fold it into one line end first.
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        folded.push_back(text[i]);
    }
    return decode_inpage_text(encode_windows_1252(folded));
}

} // namespace darv::formats

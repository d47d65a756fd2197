/*
 * Turns exported files back into plain text and checks that a script's words survive in them. A
 * PDF goes through the external pdftotext program and a text file written beside it; a Word file
 * is unpacked here, its XML walked tag by tag. Both texts can then be split by words_of, the
 * splitter script_words also uses, so the two sides differ neither in case nor in line breaks when
 * missing_in_order compares them. The readers keep "no result" apart from "empty text", so a
 * caller must test the optional before using the words.
 */
#include "journeys/support/exports.h"

#include "journeys/support/journey.h"

#include <darv/formats/zip.h>

#include <cstdint>
#include <cstdlib>
#include <span>

namespace darv::app::journeys {

namespace {

// The entry of this name in an archive of stored entries, as Darv writes Word files; none when
// it is missing, compressed, cut short or its checksum does not match.
std::optional<std::string> stored_entry(std::string_view zip, std::string_view wanted) {
    // Goes through uint8_t first, because a plain char of 0x80 or more could be negative and would
    // fill the upper bits. Multi-byte numbers are little-endian: the bytes 50 4B read as 0x4B50.
    const auto byte = [&zip](std::size_t at) { return std::uint32_t(std::uint8_t(zip[at])); };
    const auto u16 = [&](std::size_t at) { return byte(at) | byte(at + 1) << 8; };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::size_t at = 0;
    // Walks the local headers from the front and never consults the central directory, whose
    // different signature ends the loop. The 30 bytes are a header's fixed part, checked first so
    // that the field reads below stay inside the archive.
    while (at + 30 <= zip.size() && u32(at) == 0x04034B50) {
        const std::uint32_t flags = u16(at + 6);
        const std::uint32_t method = u16(at + 8);
        const std::uint32_t crc = u32(at + 14);
        const std::size_t size = u32(at + 18);
        const std::size_t name_length = u16(at + 26);
        const std::size_t extra_length = u16(at + 28);
        // For an entry at 0 named "word/document.xml" (17 bytes) with no extra field, the data
        // starts at 47.
        const std::size_t data_at = at + 30 + name_length + extra_length;
        // Sizes given after the data (flag bit 3) cannot be walked over from here.
        if ((flags & 0x8) != 0 || data_at + size > zip.size())
            return std::nullopt;
        if (zip.substr(at + 30, name_length) == wanted) {
            const std::string_view data = zip.substr(data_at, size);
            const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), size);
            // Tested for the wanted entry alone: a compressed entry before it is stepped over by
            // its stored size. The checksum covers the uncompressed content, so it can be compared
            // directly just for method 0.
            if (method != 0 || formats::zip_crc32(bytes) != crc)
                return std::nullopt;
            return std::string(data);
        }
        at = data_at + size;
    }
    return std::nullopt;
}

// Decodes in one pass from left to right, and what is written is not read again: "&amp;lt;"
// becomes "&lt;", not "<". An ampersand that opens none of the five entities is copied as it
// stands.
void append_unescaped(std::string& out, std::string_view xml) {
    static const std::pair<std::string_view, std::string_view> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    for (std::size_t i = 0; i < xml.size();) {
        bool replaced = false;
        if (xml[i] == '&')
            for (const auto& [entity, text] : entities)
                if (xml.substr(i).starts_with(entity)) {
                    out += text;
                    i += entity.size();
                    replaced = true;
                    break;
                }
        if (!replaced)
            out += xml[i++];
    }
}

// Whether the tag at `at` is exactly <name> or <name ...>, not a longer name that starts so.
bool tag_at(std::string_view xml, std::size_t at, std::string_view name) {
    if (!xml.substr(at).starts_with(name))
        return false;
    const std::size_t after = at + name.size();
    // Keeps "<w:t" from matching "<w:tbl>" or "<w:tab/>". A name that ends the text has no closing
    // character and does not count.
    return after < xml.size() && (xml[after] == '>' || xml[after] == ' ' || xml[after] == '/');
}

} // namespace

std::optional<std::string> pdf_text(const std::filesystem::path& pdf, PdfReading reading) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        return std::nullopt;
    // "play.pdf" gives "play-text.txt" in the same folder, which must be writable. Both reading
    // modes use this name, so a later reading replaces the earlier one.
    const auto out = pdf.parent_path() / (pdf.stem().string() + "-text.txt");
    const std::string command = std::string("pdftotext -q ") +
                                (reading == PdfReading::Lines ? "-layout '" : "'") + pdf.string() +
                                "' '" + out.string() + "'";
    if (std::system(command.c_str()) != 0)
        return std::string();
    std::string text = read_file(out);
    // U+202A to U+202E.
    std::string kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The marks are E2 80 AA to E2 80 AE in UTF-8. An em dash, E2 80 94, shares the first two
        // bytes and is kept because of its third.
        if (text.compare(i, 2, "\xE2\x80") == 0 && i + 2 < text.size()) {
            const auto third = static_cast<unsigned char>(text[i + 2]);
            if (third >= 0xAA && third <= 0xAE) {
                // Two here and one from the loop skip the three bytes of the mark.
                i += 2;
                continue;
            }
        }
        kept += text[i];
    }
    return kept;
}

std::optional<std::string> word_text(const std::filesystem::path& docx) {
    const std::optional<std::string> xml = stored_entry(read_file(docx), "word/document.xml");
    if (!xml)
        return std::nullopt;
    std::string out;
    const std::string_view body = *xml;
    for (std::size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at)) {
        // A self-closed <w:t/> has no end tag of its own; without this test the search below would
        // run on to a later run's end tag and take the markup between as text.
        if (tag_at(body, at, "<w:t") && body[body.find('>', at) - 1] != '/') {
            const std::size_t start = body.find('>', at) + 1;
            const std::size_t end = body.find("</w:t>", start);
            if (end == std::string_view::npos)
                return std::nullopt;
            append_unescaped(out, body.substr(start, end - start));
            // Resumes at the end tag, so the text just taken is not scanned again.
            at = end;
        } else if (tag_at(body, at, "<w:tab") || tag_at(body, at, "<w:br")) {
            out += ' ';
        } else if (body.substr(at).starts_with("</w:p>")) {
            out += '\n';
        }
        ++at;
    }
    return out;
}

// Works on bytes: those of multi-byte UTF-8 characters match no separator or capital and pass
// unchanged. Punctuation stays on its word, so "INT. Well-lit" gives "int.", "well" and "lit".
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // A page may break a line after a hyphen ("soon-to-" and "be-born"), so hyphens part
        // words as spaces do.
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '-') {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is emptied before the next word.
            word.clear();
            continue;
        }
        word += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

std::vector<std::string> script_words(const core::Script& script) {
    std::vector<std::string> words;
    for (const core::Block& block : script.blocks)
        for (std::string& w : words_of(block.text))
            words.push_back(std::move(w));
    return words;
}

// Takes the earliest match for each wanted word, which leaves the most of `found` for the rest. A
// found word serves once: {a, a} against {a, b} fails at the second a.
std::string missing_in_order(const std::vector<std::string>& wanted,
                             const std::vector<std::string>& found) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // A separate cursor, so that `at` still marks the place after the last match when the
        // search runs off the end.
        std::size_t next = at;
        while (next < found.size() && found[next] != wanted[i])
            ++next;
        if (next < found.size()) {
            at = next + 1;
            continue;
        }
        const auto join = [](const std::vector<std::string>& words, std::size_t from,
                             std::size_t to) {
            std::string out;
            for (std::size_t k = from; k < to && k < words.size(); ++k)
                out += (out.empty() ? "" : " ") + words[k];
            return out;
        };
        // The test on i keeps the unsigned subtraction from wrapping: for i = 2 the context starts
        // at 0, for i = 10 at 2.
        return "word " + std::to_string(i + 1) + " of " + std::to_string(wanted.size()) + ", \"" +
               wanted[i] + "\", is missing after \"" + join(wanted, i >= 8 ? i - 8 : 0, i) +
               "\"; from there the file has \"" + join(found, at, at + 24) + "\"";
    }
    return {};
}

} // namespace darv::app::journeys

#include "darv/formats/reading.h"

#include "fdx_reader.h"
#include "xml_check.h"

#include <darv/core/text.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace darv::formats {

namespace {

// The characters of Windows-1252's bytes 0x80-0x9F; 0 marks the five bytes it leaves undefined.
constexpr std::array<char32_t, 32> windows_1252_high = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char32_t windows_1252_char(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return windows_1252_high[byte - 0x80];
    return byte;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void add(std::vector<ReadLoss>& losses, ReadLoss loss) {
    if (std::find(losses.begin(), losses.end(), loss) == losses.end())
        losses.push_back(loss);
}

bool is_page_break(std::string_view t) {
    return t.size() >= 3 && t.find_first_not_of('=') == std::string_view::npos;
}

// Counts the scene headings of a Final Draft content element that carry a number, dual
// dialogue's inner paragraphs included.
std::size_t numbered_headings(pugi::xml_node content) {
    std::size_t count = 0;
    for (pugi::xml_node node : content.children()) {
        if (node.type() != pugi::node_element || local_name(node.name()) != "Paragraph")
            continue;
        const pugi::xml_attribute type = fdx_attribute(node, "Type");
        const pugi::xml_attribute number = fdx_attribute(node, "Number");
        if (type && std::string_view(type.value()) == "Scene Heading" && number &&
            !core::trim_white_space(number.value()).empty())
            ++count;
    }
    return count;
}

} // namespace

DecodedText decode_text_file(std::string bytes) {
    if (core::is_valid_utf8(bytes))
        return {std::move(bytes), TextSource::Utf8};
    const bool all_defined = std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 && byte <= 0x9F && windows_1252_high[byte - 0x80] == 0;
    });
    if (!all_defined)
        return {core::valid_utf8(bytes), TextSource::Mended};
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes)
        append_utf8(text, windows_1252_char(static_cast<unsigned char>(c)));
    return {std::move(text), TextSource::Windows1252};
}

std::optional<std::string_view> binary_content(std::string_view bytes) {
    struct Signature {
        std::string_view start;
        std::string_view name;
    };
    // The beginnings of the files people most often open by mistake; an Office or InPage
    // compound file, a ZIP (a Word or OpenDocument file) and a Darv document among them.
    static constexpr std::array<Signature, 13> signatures = {{
        {"%PDF-", "PDF"},
        {"\x89PNG\r\n\x1a\n", "PNG image"},
        {"\xFF\xD8\xFF", "JPEG image"},
        {"GIF87a", "GIF image"},
        {"GIF89a", "GIF image"},
        {"PK\x03\x04", "ZIP archive (a Word or OpenDocument file)"},
        {std::string_view("SQLite format 3\0", 16), "SQLite database (a Darv document)"},
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "Office or InPage document"},
        {"\x7F" "ELF", "program"},
        {"MZ", "program"},
        {"%!PS", "PostScript"},
        {"{\\rtf", "RTF document"},
        {"\x1F\x8B", "compressed archive"},
    }};
    for (const Signature& s : signatures) {
        // "MZ" alone starts words too; a Windows program has its header's NULs soon after.
        if (s.start == "MZ" && bytes.substr(0, 64).find('\0') == std::string_view::npos)
            continue;
        if (bytes.starts_with(s.start))
            return s.name;
    }
    if (bytes.find('\0') != std::string_view::npos)
        return "binary data";
    return std::nullopt;
}

std::vector<ReadLoss> fountain_losses(std::string_view text) {
    std::vector<ReadLoss> losses;
    if (text.find("/*") != std::string_view::npos)
        add(losses, ReadLoss::Boneyard);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = core::trim_white_space(text.substr(start, end - start));
        if (line.starts_with('#'))
            add(losses, ReadLoss::Sections);
        else if (line.starts_with('=') && !is_page_break(line))
            add(losses, ReadLoss::Synopses);
        start = end + 1;
    }
    std::sort(losses.begin(), losses.end());
    return losses;
}

FdxFacts fdx_facts(std::string_view text, const core::Script& script) {
    FdxFacts facts;
    pugi::xml_document document;
    if (parse_fdx(text, document))
        return facts;
    const pugi::xml_node root = document.document_element();
    // The same reading as the reader's, marking what it carries into the script; whatever it
    // leaves unmarked is what a save over the file would delete.
    FdxAudit audit;
    if (!core::is_valid_utf8(text))
        audit.lose(ReadLoss::UnreadableBytes);
    read_fdx_tree(root, &audit);
    if (const pugi::xml_node layout = fdx_child_element(root, "PageLayout"))
        facts.paper = fdx_page_layout_paper(layout);

    // Numbers equal to the headings' ordinals are dropped on reading; the file loses them.
    std::size_t numbered = 0;
    if (const pugi::xml_node content = fdx_child_element(root, "Content")) {
        numbered += numbered_headings(content);
        for (pugi::xml_node paragraph : content.children()) {
            if (const pugi::xml_node dual = fdx_child_element(paragraph, "DualDialogue"))
                numbered += numbered_headings(dual);
        }
    }
    const auto kept_numbers = static_cast<std::size_t>(
        std::count_if(script.blocks.begin(), script.blocks.end(), [](const core::Block& b) {
            return b.kind == core::BlockKind::SceneHeading && b.scene_number.has_value();
        }));
    if (numbered > kept_numbers)
        audit.lose(ReadLoss::SceneNumbers);
    facts.losses = audit.losses_under(root);
    return facts;
}

std::optional<core::Paper> fdx_page_layout_paper(pugi::xml_node layout) {
    const pugi::xml_node size = fdx_child_element(layout, "PageSize");
    if (!size)
        return std::nullopt;
    const auto inches = [&size](std::string_view name) {
        const std::string_view value = core::trim_white_space(fdx_attribute(size, name).value());
        double number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        return error == std::errc() && end == value.data() + value.size() ? number : -1.0;
    };
    return paper_of_page_size(inches("Width"), inches("Height"));
}

std::optional<core::Paper> paper_of_page_size(double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return std::nullopt;
    // US Letter is 8.5 × 11 inches, A4 8.27 × 11.69; a landscape size counts by its short side.
    const double short_side = std::min(width, height);
    const double long_side = std::max(width, height);
    if (std::abs(short_side - 8.27) < 0.12 && std::abs(long_side - 11.69) < 0.12)
        return core::Paper::A4;
    if (std::abs(short_side - 8.5) < 0.12 && std::abs(long_side - 11.0) < 0.12)
        return core::Paper::UsLetter;
    return std::nullopt;
}

} // namespace darv::formats

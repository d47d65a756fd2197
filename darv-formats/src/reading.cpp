#include "darv/formats/reading.h"

#include "fdx_reader.h"
#include "fountain_read.h"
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

// By value: the name of ReadLoss n is at n.
constexpr std::array<std::string_view, 21> read_loss_names = {
    "sections",             // Sections
    "synopses",             // Synopses
    "boneyard",             // Boneyard
    "encoding",             // Encoding
    "unreadable_bytes",     // UnreadableBytes
    "element_settings",     // ElementSettings
    "page_layout",          // PageLayout
    "scene_properties",     // SceneProperties
    "revision_sets",        // RevisionSets
    "scene_numbers",        // SceneNumbers
    "other_settings",       // OtherSettings
    "paragraph_types",      // ParagraphTypes
    "text_styles",          // TextStyles
    "text_colours",         // TextColours
    "scene_titles",         // SceneTitles
    "scene_colours",        // SceneColours
    "paragraph_formatting", // ParagraphFormatting
    "fonts",                // Fonts
    "other_content",        // OtherContent
    "title_page_layout",    // TitlePageLayout
    "notes",                // Notes
};
static_assert(read_loss_names.size() == static_cast<std::size_t>(ReadLoss::Notes) + 1);

void add(std::vector<ReadLoss>& losses, ReadLoss loss) {
    if (std::find(losses.begin(), losses.end(), loss) == losses.end())
        losses.push_back(loss);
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

std::string_view read_loss_name(ReadLoss loss) {
    return read_loss_names[static_cast<std::size_t>(loss)];
}

std::optional<ReadLoss> read_loss_named(std::string_view name) {
    const auto found = std::find(read_loss_names.begin(), read_loss_names.end(), name);
    if (found == read_loss_names.end())
        return std::nullopt;
    return static_cast<ReadLoss>(found - read_loss_names.begin());
}

DecodedText decode_text_file(std::string bytes) {
    if (core::is_valid_utf8(bytes))
        return {std::move(bytes), TextSource::Utf8};
    // A file of another encoding holds few well-formed UTF-8 sequences (an accented letter is
    // one byte, usually before an ASCII one); a UTF-8 file with a damaged stretch holds at least
    // as many of them as broken ones. Windows-1252 leaves five bytes undefined, and one of them
    // in a file says nothing about the rest: it is replaced, and every other byte decoded.
    std::size_t well_formed = 0;
    std::size_t broken = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const core::DecodedChar d = core::decode_utf8(bytes, i);
        const bool is_replacement_char = d.length == 3 && bytes.compare(i, 3, "\xEF\xBF\xBD") == 0;
        if (d.code_point == 0xFFFD && !is_replacement_char)
            ++broken;
        else
            ++well_formed;
        i += d.length;
    }
    if (well_formed > 0 && well_formed >= broken)
        return {core::valid_utf8(bytes), TextSource::Mended};
    DecodedText decoded{{}, TextSource::Windows1252};
    std::string& text = decoded.text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const char32_t decoded_char = windows_1252_char(byte);
        if (decoded_char == 0 && byte != 0) {
            append_utf8(text, 0xFFFD);
            ++decoded.undefined_bytes;
        } else {
            append_utf8(text, decoded_char);
        }
    }
    return decoded;
}

std::vector<ReadLoss> text_losses(const DecodedText& decoded) {
    switch (decoded.source) {
    case TextSource::Utf8:
        return {};
    case TextSource::Windows1252:
        if (decoded.undefined_bytes > 0)
            return {ReadLoss::Encoding, ReadLoss::UnreadableBytes};
        return {ReadLoss::Encoding};
    case TextSource::Mended:
        return {ReadLoss::UnreadableBytes};
    }
    return {};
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

namespace {

// What the reader left out, as it reported it while reading: nothing it drops goes unnamed.
std::vector<ReadLoss> drop_losses(const detail::FountainDrops& drops) {
    std::vector<ReadLoss> losses;
    if (drops.sections)
        losses.push_back(ReadLoss::Sections);
    if (drops.synopses)
        losses.push_back(ReadLoss::Synopses);
    if (drops.boneyard)
        losses.push_back(ReadLoss::Boneyard);
    if (drops.notes)
        losses.push_back(ReadLoss::Notes);
    return losses;
}

} // namespace

std::vector<ReadLoss> fountain_losses(std::string_view text) {
    detail::FountainDrops drops;
    (void)detail::read_fountain(text, drops);
    return drop_losses(drops);
}

FountainFile read_fountain_file(std::string bytes) {
    const DecodedText decoded = decode_text_file(std::move(bytes));
    FountainFile file;
    detail::FountainDrops drops;
    file.script = detail::read_fountain(decoded.text, drops);
    if (decoded.source == TextSource::Utf8)
        file.layout = fountain_layout(decoded.text, file.script);
    file.losses = drop_losses(drops);
    for (ReadLoss loss : text_losses(decoded))
        add(file.losses, loss);
    std::sort(file.losses.begin(), file.losses.end());
    return file;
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

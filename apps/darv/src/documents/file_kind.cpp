/*
 * Maps file names to script formats and titles to file names. A format is judged only by the text
 * after the name's last dot; the file itself is not opened. In the other direction a title has its
 * refused characters replaced, its ends trimmed and its length cut before an extension is joined
 * on. The two directions are not exact inverses: plain text is written as "txt", which reads back
 * as Fountain. No state is kept between calls.
 */
#include "documents/file_kind.h"

#include <darv/core/text.h>

#include <array>

namespace darv::app::documents {

namespace {

// Counted in decoded characters, not bytes, so 120 two-byte letters make a stem of 240 bytes. The
// extension comes on top.
constexpr std::size_t longest_stem = 120;

bool is_refused_character(char32_t c) {
    switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return c < 0x20 || (c >= 0x7F && c <= 0x9F);
    }
}

// Hyphens count because refused characters have already become hyphens when the ends are trimmed,
// so "Why?" ends as "Why".
bool is_trimmed(char32_t c) {
    return c == '-' || c == '.' || core::is_white_space(c);
}

std::string_view trim_ends(std::string_view text) {
    while (!text.empty()) {
        auto first = core::decode_utf8(text, 0);
        if (!is_trimmed(first.code_point))
            break;
        text.remove_prefix(first.length);
    }
    while (!text.empty()) {
        // Decodes backwards so that a whole character goes at once; dropping single bytes could
        // leave half of a multi-byte one.
        auto last = core::decode_utf8_before(text, text.size());
        if (!is_trimmed(last.code_point))
            break;
        text.remove_suffix(last.length);
    }
    return text;
}

// Windows opens these as devices whatever follows them after a dot, in any letter case.
bool is_reserved_device_name(std::string_view stem) {
    // With no dot, find gives npos and the whole stem is kept. "CON .notes" gives "con " and,
    // after the trim, "con".
    auto base = core::ascii_lower(stem.substr(0, stem.find('.')));
    base = std::string(core::trim_white_space_end(base));
    static constexpr std::array<std::string_view, 4> plain{"con", "prn", "aux", "nul"};
    for (auto name : plain) {
        if (base == name)
            return true;
    }
    // The size test comes first and keeps base[3] in range. "com1" matches; "com0" and "com10" do
    // not.
    return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) &&
           base[3] >= '1' && base[3] <= '9';
}

} // namespace

FileKind file_kind_from_extension(const std::filesystem::path& path) {
    auto name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        return FileKind::Unknown;
    auto dot = name.rfind('.');
    // A name whose only dot comes first, such as ".fountain", is a hidden file without an
    // extension.
    if (dot == std::string::npos || dot == 0)
        return FileKind::Unknown;
    auto ext = std::string_view(name).substr(dot + 1);
    if (ext.empty())
        return FileKind::Unknown;
    // Only ASCII letters fold, so a non-ASCII extension never matches one of ours.
    auto lower = core::ascii_lower(ext);
    if (lower == "darv")
        return FileKind::Darv;
    if (lower == "fountain" || lower == "txt" || lower == "spmd")
        return FileKind::Fountain;
    if (lower == "fdx")
        return FileKind::FinalDraft;
    if (lower == "docx")
        return FileKind::Word;
    if (lower == "inp")
        return FileKind::InPage;
    return FileKind::Unknown;
}

std::string_view label(FileKind kind) {
    switch (kind) {
    case FileKind::Darv:
        return "Darv";
    case FileKind::Fountain:
        return "Fountain";
    case FileKind::FinalDraft:
        return "Final Draft";
    case FileKind::Word:
        return "Word";
    case FileKind::PlainText:
        return "Plain text";
    case FileKind::InPage:
        return "InPage";
    case FileKind::Unknown:
        break;
    }
    return {};
}

std::string_view extension(FileKind kind) {
    switch (kind) {
    case FileKind::Darv:
        return "darv";
    case FileKind::Fountain:
        return "fountain";
    case FileKind::FinalDraft:
        return "fdx";
    case FileKind::Word:
        return "docx";
    case FileKind::PlainText:
        return "txt";
    case FileKind::InPage:
        return "inp";
    case FileKind::Unknown:
        break;
    }
    return {};
}

// The addition joins before the cleaning, so it obeys the same rules and counts towards the length
// limit: a long title can push it out. "Act 1/2" with "Notes" and "fdx" gives "Act 1-2 -
// Notes.fdx". The extension is added as given, without a dot of its own.
std::string export_file_name(std::string_view title, std::string_view extension,
                             std::optional<std::string_view> addition) {
    std::string named(title);
    if (addition)
        named += " - " + std::string(*addition);
    return file_name_from_title(named) + "." + std::string(extension);
}

std::string file_name_from_title(std::string_view title) {
    std::string mapped;
    mapped.reserve(title.size());
    for (std::size_t i = 0; i < title.size();) {
        auto c = core::decode_utf8(title, i);
        if (is_refused_character(c.code_point))
            mapped += '-';
        else
            mapped.append(title.substr(i, c.length));
        i += c.length;
    }
    auto stem = trim_ends(mapped);
    // Cut at a character boundary, then trim again: the cut may end on a space or a hyphen.
    std::size_t end = 0;
    for (std::size_t count = 0; end < stem.size() && count < longest_stem; ++count)
        end += core::decode_utf8(stem, end).length;
    stem = trim_ends(stem.substr(0, end));
    if (stem.empty())
        return "script";
    std::string result(stem);
    if (is_reserved_device_name(result))
        result += "-script";
    return result;
}

} // namespace darv::app::documents

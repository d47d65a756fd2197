#pragma once

// The kind of a file, from its name's extension alone (contents are never sniffed), and the
// default file name for a script title. Every open, save, export and dialog decides by kind.

#include "documents/messages.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace darv::app::documents {

// FileKind (Darv 0, Fountain 1 — also "txt" and "spmd" —, FinalDraft 2, Word 3 — written only —,
// PlainText 4 — an export kind only, never derived from a path —, InPage 5 — read only —,
// Unknown 6) is declared with the messages that carry it.

FileKind file_kind_from_extension(const std::filesystem::path& path);

// The dialog filter label and the extension written (without the dot) of kinds Darv to InPage;
// empty for Unknown. The labels are the same in both interface languages.
std::string_view label(FileKind kind);
std::string_view extension(FileKind kind);

// A file stem for a title, never empty and safe on every file system: the nine characters file
// systems refuse ("/", "\", ":", "*", "?", the double quote, "<", ">", "|") and control characters
// become "-"; white space, hyphens and dots are trimmed from both ends (a trailing dot or space is
// lost on Windows, a leading dot hides the file); a name Windows keeps for a device ("CON", "nul",
// "COM1" …) gets "-script" after it; at most 120 characters are kept; when nothing is left the
// stem is "script". The stem has no extension.
std::string file_name_from_title(std::string_view title);

// The one rule for the name an export suggests, whatever the format: the script's title as a file
// stem (by `file_name_from_title`), with what the export adds after " - " (the character whose
// lines a PDF shades, the breakdown's name), then "." and the extension.
std::string export_file_name(std::string_view title, std::string_view extension,
                             std::optional<std::string_view> addition = std::nullopt);

} // namespace darv::app::documents

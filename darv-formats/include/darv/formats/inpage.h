#pragma once

// InPage files of versions before InPage 3, and InPage text pasted through the clipboard. The
// reader knows only the text records of the file, not its container, and decodes InPage's
// 8-bit encoding (Urdu letters are the lead byte 0x04 and a code byte) to Unicode.

#include <darv/core/result.h>
#include <darv/core/script.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace darv::formats {

// A file in which no text was found.
struct InPageError {
    std::string text() const;

    bool operator==(const InPageError&) const = default;
};

// The paragraph texts of a file, empty ones included; an error when none holds anything but
// white space.
Result<std::vector<std::string>, InPageError>
inpage_paragraphs(std::span<const std::uint8_t> bytes);
Result<std::vector<std::string>, InPageError> inpage_paragraphs(std::string_view bytes);

// Scene headings, "name: speech" lines with a leading parenthetical, and action.
core::Script inpage_to_script(const std::vector<std::string>& paragraphs);
// The script of a file's paragraphs, as inpage_to_script of inpage_paragraphs gives it, made
// without holding the paragraphs: an error when none holds anything but white space.
Result<core::Script, InPageError> read_inpage(std::span<const std::uint8_t> bytes);
Result<core::Script, InPageError> read_inpage(std::string_view bytes);
// Appends a speech: a leading "(...)" as a Parenthetical, the rest as Dialogue.
void push_speech(std::vector<core::Block>& blocks, std::string_view speech);

std::string decode_inpage_text(std::span<const std::uint8_t> bytes);
std::string decode_inpage_text(std::string_view bytes);

// Pasted text that holds U+0004 is InPage text read as Windows-1252: re-encoded and decoded.
// None when the text holds no U+0004.
std::optional<std::string> inpage_paste_text(std::string_view text);
std::vector<std::uint8_t> encode_windows_1252(std::string_view text);
// The Windows-1252 byte of a character, or none for a character outside the code page.
std::optional<std::uint8_t> windows_1252_byte(char32_t c);

} // namespace darv::formats

/*
 * Builds byte sequences for tests of the InPage reader. Text is encoded character by character,
 * the result can be wrapped as a record, and `join` strings the pieces together in the order
 * given. The encoding table is the reader's decoder run backwards, filled on the first call that
 * encodes text and shared by later calls.
 */
#include "support/inpage_bytes.h"

#include <darv/core/text.h>
#include <darv/formats/inpage.h>

#include <map>
#include <string>

namespace darv::formats::testing {

Bytes inpage_marker() {
    return {0x0D, 0, 0, 0, 0, 0};
}

Bytes inpage_filler() {
    Bytes b(2048, 0);
    // Little-endian u32 entries 0 to 19, each naming the next: n = 3 sets byte 8, so entry 2 holds
    // 3. Entry 20, at byte 80, becomes FFFFFFFE and ends the chain; the entries after it are
    // FFFFFFFF.
    for (std::uint8_t n = 1; n <= 20; ++n)
        b[(n - 1) * 4] = n;
    b[80] = 0xFE;
    for (std::size_t i = 81; i < 512; ++i)
        b[i] = 0xFF;
    return b;
}

Bytes inpage_record(const Bytes& data) {
    const auto n = static_cast<std::uint32_t>(data.size());
    // Only the low two bytes carry the length, so data must not exceed 65535 bytes; 300 bytes give
    // 2C 01.
    Bytes out = {static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8), 0x12,
                 0x34};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes inpage_text(std::string_view text) {
    // The code of each character, read off the decoder itself so that the writer cannot drift
    // from it; the lowest code wins where several decode alike.
    static const std::map<char32_t, std::uint8_t> codes = [] {
        std::map<char32_t, std::uint8_t> out;
        for (int code = 0x20; code < 256; ++code) {
            const std::string pair = {'\x04', static_cast<char>(code)};
            const std::string decoded = decode_inpage_text(pair);
            const core::DecodedChar c = core::decode_utf8(decoded, 0);
            // A code enters the table only if it decodes to exactly one character and not to the
            // replacement character.
            if (c.length == decoded.size() && c.code_point != U'\uFFFD')
                out.emplace(c.code_point, static_cast<std::uint8_t>(code));
        }
        return out;
    }();
    Bytes out;
    for (std::size_t i = 0; i < text.size();) {
        const core::DecodedChar d = core::decode_utf8(text, i);
        i += d.length;
        if (d.code_point == U'\n') {
            out.push_back(0x0D);
        } else if (d.code_point == U'\t' || (d.code_point >= 0x20 && d.code_point <= 0xFE &&
                                              d.code_point != 0x7F)) {
            out.push_back(static_cast<std::uint8_t>(d.code_point));
        } else if (const auto code = codes.find(d.code_point); code != codes.end()) {
            out.push_back(0x04);
            out.push_back(code->second);
        }
    }
    return out;
}

Bytes inpage_paragraph(std::string_view text) {
    Bytes out = inpage_text(text);
    out.push_back(0x0D);
    return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace darv::formats::testing

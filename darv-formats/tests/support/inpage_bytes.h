#pragma once

// A writer of InPage test bytes: the structures the reader knows (filler blocks, the text
// marker, paragraph records) and InPage's encoding of Urdu text, built from the reader's own
// code table. The corpus's InPage sample is made with it.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace darv::formats::testing {

using Bytes = std::vector<std::uint8_t>;

// The six bytes after which paragraph records follow.
Bytes inpage_marker();
// A compound-file allocation sector and three zeroed sectors, which the reader cuts out first.
Bytes inpage_filler();
// A record: the u32 length header (high half set, which the reader ignores) and the data.
Bytes inpage_record(const Bytes& data);
// The bytes of a text in InPage's encoding: Latin-1 characters as themselves, a line feed as
// the paragraph end 0D, every other character as the lead byte 04 and the first code byte that
// decodes to it. Characters without a code are left out.
Bytes inpage_text(std::string_view text);
// `inpage_text` with the paragraph end 0D after it.
Bytes inpage_paragraph(std::string_view text);
Bytes join(std::initializer_list<Bytes> parts);

} // namespace darv::formats::testing

// Any bytes through the InPage reader and the clipboard decoder. Reading a file straight to a
// script must give what its paragraphs give.

#include <darv/formats/inpage.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto paragraphs = darv::formats::inpage_paragraphs(std::span(data, size));
    const auto script = darv::formats::read_inpage(std::span(data, size));
    if (paragraphs.has_value() != script.has_value())
        std::abort();
    if (paragraphs.has_value() && darv::formats::inpage_to_script(*paragraphs) != *script)
        std::abort();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)darv::formats::inpage_paste_text(text);
    return 0;
}

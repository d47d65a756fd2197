// Any bytes through the Fountain reader, then the script back through every writer.

#include <darv/formats/docx.h>
#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/text.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const darv::core::Script script = darv::formats::read_fountain(text);
    // The Final Draft writer must always produce a document its own reader accepts.
    const std::string fdx = darv::formats::write_fdx(script);
    if (!darv::formats::read_fdx(fdx).has_value())
        __builtin_trap();
    (void)darv::formats::write_fountain(script);
    (void)darv::formats::write_plain_text(script);
    (void)darv::formats::write_docx(script);
    return 0;
}

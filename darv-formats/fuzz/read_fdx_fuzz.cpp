// Any bytes through the Final Draft reader and its loss check, then a successful read back
// through its writer.

#include <darv/formats/fdx.h>
#include <darv/formats/reading.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto script = darv::formats::read_fdx(text);
    if (script.has_value()) {
        (void)darv::formats::fdx_facts(text, *script);
        if (!darv::formats::read_fdx(darv::formats::write_fdx(*script)).has_value())
            __builtin_trap();
    } else {
        (void)script.error().text();
    }
    return 0;
}

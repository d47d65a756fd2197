// Any bytes through the Fountain reader, then the script back through every writer.

#include <darv/core/text.h>
#include <darv/formats/docx.h>
#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/text.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// The text with each line trimmed: the reader trims most lines, so white space at the ends of a
// line that only emphasis markers kept (as in "BRICK ****") does not come back.
std::string trimmed_lines(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        out.append(darv::core::trim_white_space(text.substr(start, lf - start)));
        if (lf == std::string_view::npos)
            return out;
        out.push_back('\n');
        start = lf + 1;
    }
}

// Everything of a script that Fountain carries, emphasis aside (white space at the ends of a
// stretch may lose it).
bool same_in_fountain(const darv::core::Script& a, const darv::core::Script& b) {
    if (a.blocks.size() != b.blocks.size() || a.title.fields.size() != b.title.fields.size())
        return false;
    for (std::size_t i = 0; i < a.title.fields.size(); ++i) {
        if (a.title.fields[i].key != b.title.fields[i].key ||
            trimmed_lines(a.title.fields[i].value) != trimmed_lines(b.title.fields[i].value))
            return false;
    }
    for (std::size_t i = 0; i < a.blocks.size(); ++i) {
        const darv::core::Block& x = a.blocks[i];
        const darv::core::Block& y = b.blocks[i];
        if (x.kind != y.kind || trimmed_lines(x.text) != trimmed_lines(y.text) ||
            x.dual != y.dual || x.page_break_before != y.page_break_before ||
            x.scene_number != y.scene_number || x.note != y.note)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const darv::core::Script script = darv::formats::read_fountain(text);
    // The Final Draft writer must always produce a document its own reader accepts.
    const std::string fdx = darv::formats::write_fdx(script);
    if (!darv::formats::read_fdx(fdx).has_value())
        __builtin_trap();
    // Whatever the reader makes, the Fountain writer writes so that it reads back the same.
    if (!same_in_fountain(darv::formats::read_fountain(darv::formats::write_fountain(script)),
                          script))
        __builtin_trap();
    (void)darv::formats::write_plain_text(script);
    (void)darv::formats::write_docx(script);
    return 0;
}

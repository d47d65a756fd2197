#include "documents/word_file.h"

#include "app/startup.h"

#include <darv/formats/docx.h>

#include <optional>

namespace darv::app::documents {

std::vector<std::uint8_t> word_file_bytes(const core::Script& script) {
    // Read once per run: the face is a megabyte, the same for every file, and serial exports
    // write many files in a row.
    static const std::optional<std::vector<std::uint8_t>> face =
        read_bundled_font(fonts_dir(), "Gulzar-Regular.ttf");
    if (!face)
        return formats::write_docx(script);
    return formats::write_docx(script, *face, "Gulzar");
}

} // namespace darv::app::documents

// Any bytes as a document image: read as a script image, and as a whole document file with its
// episodes and versions. Whatever reads must write, and what is written must read back the same.

#include <darv/store/document.h>
#include <darv/store/script_image.h>
#include <darv/store/snapshots.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace {

using namespace darv;

// Input that doesn't parse is simply passed over; once it parses, a failed write or a changed
// script traps. Scripts are compared, not bytes, so the written image may differ from the input.
void check_image(std::span<const std::uint8_t> bytes) {
    const auto script = store::blob_to_script(bytes);
    if (!script.has_value())
        return;
    const auto image = store::script_to_blob(*script);
    if (!image.has_value())
        __builtin_trap();
    const auto back = store::blob_to_script(*image);
    if (!back.has_value() || *back != *script)
        __builtin_trap();
}

void check_document(std::span<const std::uint8_t> bytes) {
    // Made once per process and reused for each input; the process id in the name keeps fuzzers
    // running side by side out of each other's files.
    static const std::filesystem::path dir = [] {
        auto made = std::filesystem::temp_directory_path() /
                    ("darv-fuzz-store-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    const auto file = dir / "input.darv";
    const auto copy = dir / "copy.darv";
    std::error_code ignored;
    // Removes the copy saved for the previous input, so that the save below doesn't meet it. On
    // the first input there is none, hence the ignored error.
    std::filesystem::remove(copy, ignored);
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the file is loaded.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    const auto document = store::load_document(file);
    if (document.has_value()) {
        if (!store::save_document(copy, document->script, document->serial,
                                  document->origin_losses).has_value())
            __builtin_trap();
        const auto back = store::load_document(copy);
        if (!back.has_value() || *back != *document)
            __builtin_trap();
    }
    // Each stored version that reads as a script also survives a write.
    const auto versions = store::list_snapshots(file, 0);
    // Tried even when the document itself didn't load, since versions are read from the file
    // separately. One unreadable version is skipped and the rest are still checked.
    if (versions.has_value()) {
        for (const auto& version : *versions) {
            const auto script = store::snapshot_script(file, version.id);
            if (!script.has_value())
                continue;
            const auto image = store::script_to_blob(*script);
            if (!image.has_value())
                __builtin_trap();
            const auto back = store::blob_to_script(*image);
            if (!back.has_value() || *back != *script)
                __builtin_trap();
        }
    }
}

} // namespace

// Both checks see the same bytes. A broken round trip ends the process by a trap, so returning 0
// means none was found.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    check_image(bytes);
    check_document(bytes);
    return 0;
}

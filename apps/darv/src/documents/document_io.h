#pragma once

// Reading any supported file into a document, and writing the open script in the format its
// path's extension names. Both are synchronous and touch no application state; their errors are
// ready-made text (the operating system's, or the store's and readers' display texts, or a
// refusal in the interface language) that the caller puts after its own words in a notice.

#include "kit/ui_text.h"

#include <darv/core/result.h>
#include <darv/core/script.h>
#include <darv/formats/reading.h>
#include <darv/platform/files.h>
#include <darv/store/document.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace darv::app::documents {

// Word files are written but never read.
inline constexpr std::string_view word_file_refusal =
    "Darv exports Word files but cannot open them; open the .darv, .fdx or .fountain";

// A file as read: the script (and a ".darv" serial), what of the file the script could not keep,
// the paper the file itself states, and the file's size and time when it was read.
struct ReadFile {
    core::Script script;
    std::optional<store::Serial> serial;
    std::vector<formats::ReadLoss> losses;
    // Of a ".darv": what the file its work was first read from held that Darv keeps nowhere.
    std::vector<formats::ReadLoss> origin_losses;
    // Of a Fountain file in UTF-8: where each block stands in it.
    std::optional<formats::FountainLayout> fountain_layout;
    std::optional<core::Paper> paper;
    std::optional<platform::FileStamp> stamp;
};

// Files of the text kinds that hold binary data (a PDF, an image, NUL bytes) are refused with a
// text in the interface language rather than read as pages of noise. A file past its kind's size
// limit is refused before it is read, and a script whose text is past the text limit, or that
// has more paragraphs, a longer paragraph or a longer word than any screenplay
// (documents/file_limits.h); running out of memory while reading is a refusal too. A pipe or
// device is refused both before the file is opened and by what was opened. `on_read` hears the
// bytes read of the file's size as the bytes of a file of a text kind come in.
using ReadProgressFn = std::function<void(std::uint64_t read, std::uint64_t size)>;
Result<ReadFile, std::string> read_document_file(const std::filesystem::path& path,
                                                 UiLanguage language = UiLanguage::English,
                                                 const ReadProgressFn& on_read = {});

// The losses as a ".darv" stores them, and back; a name this version does not know is passed
// over.
std::vector<std::string> loss_names(const std::vector<formats::ReadLoss>& losses);
std::vector<formats::ReadLoss> losses_named(const std::vector<std::string>& names);

// What a save knows of the document besides its script and serial.
struct SaveContext {
    // The text the Fountain or Final Draft file at the path holds, when it is the one the
    // script was read from: the blocks left alone keep its bytes.
    std::optional<std::string_view> file_as_read;
    // Of a Fountain file: where each block stands in that text, when known.
    const formats::FountainLayout* fountain_layout = nullptr;
    // What the work's first file held that Darv keeps nowhere: a ".darv" keeps it.
    std::vector<formats::ReadLoss> origin_losses;
};

// What a save leaves for the next one: of a Fountain file, where each block stands in it.
struct SavedFile {
    std::optional<formats::FountainLayout> fountain_layout;
};

// Fountain, Final Draft and Word replace the file in one step (a crash or a full disk leaves the
// old file whole); every other extension writes a ".darv" database under that name, a new one
// made whole in memory and given its name in one step (documents/new_file.h), so a failed or
// killed save leaves no file behind. The serial goes only into a ".darv" database.
Result<SavedFile, std::string> save_as_kind(const std::filesystem::path& path,
                                            const core::Script& script,
                                            const std::optional<store::Serial>& serial,
                                            const SaveContext& context = {});

} // namespace darv::app::documents

#include "documents/document_io.h"
#include "documents/word_file.h"

#include "app/counts.h"
#include "documents/file_failure.h"
#include "documents/file_kind.h"
#include "documents/file_limits.h"
#include "documents/new_file.h"
#include "documents/reader_failure.h"

#include <darv/formats/docx.h>
#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/fountain_keep.h>
#include <darv/formats/inpage.h>
#include <darv/platform/files.h>
#include <darv/core/text.h>

#include <unistd.h>

#include <algorithm>
#include <new>

namespace darv::app::documents {

namespace {

// "16 MB" or "1 GB", in the interface's digits.
std::string size_text(const UiText& texts, std::uint64_t bytes) {
    const bool whole_gibibytes = bytes >= 1024 * mebibyte && bytes % (1024 * mebibyte) == 0;
    return count_text(texts.is_urdu(), whole_gibibytes ? bytes / (1024 * mebibyte) : bytes / mebibyte) +
           std::string(texts.get(whole_gibibytes ? 916 : 915));
}

std::string too_large(const UiText& texts, std::uint64_t limit) {
    return std::string(texts.get(910)) + size_text(texts, limit) + std::string(texts.get(911));
}

Result<std::string, std::string> read_bytes(const std::filesystem::path& path,
                                            std::uint64_t limit, const UiText& texts,
                                            const ReadProgressFn& on_read) {
    auto bytes = platform::read_regular_file_up_to(path, limit, on_read);
    if (!bytes)
        return unexpected(bytes.error().message);
    if (!*bytes)
        return unexpected(too_large(texts, limit));
    return std::move(**bytes);
}

// The bytes of text a script brings into the editor.
std::uint64_t script_text_size(const core::Script& script) {
    std::uint64_t size = 0;
    for (const core::TitleField& field : script.title.fields)
        size += field.value.size();
    for (const core::Block& block : script.blocks) {
        size += block.text.size() + block.note.size();
        for (const core::Alternate& alternate : block.alternates)
            size += alternate.text.size();
    }
    return size;
}

// "it has more than 100,000 paragraphs, …": the limit's two catalogue pieces around its count.
std::string over_limit(const UiText& texts, std::size_t slot, std::uint64_t limit) {
    return std::string(texts.get(slot)) + count_text(texts.is_urdu(), limit) +
           std::string(texts.get(slot + 1));
}

// The store's refusal of a ".darv" as the writer is told it: a document past the text limit in
// the words of a script found past it once read, anything else in the store's own words.
std::string store_refusal(const store::StoreError& error, const UiText& texts,
                          const std::filesystem::path& path) {
    if (error.is_too_large() && error.exceeded == store::LoadLimit::TextBytes)
        return std::string(texts.get(912)) + size_text(texts, error.limit) +
               std::string(texts.get(913));
    if (error.is_too_large() && error.exceeded == store::LoadLimit::Blocks)
        return over_limit(texts, 930, error.limit);
    return store_failure_reason(texts, error, path);
}

// The number of lines holding more than white space: every paragraph of a Fountain text takes
// at least one.
std::uint64_t filled_lines(std::string_view text) {
    std::uint64_t count = 0;
    bool filled = false;
    for (const char c : text) {
        if (c == '\n') {
            count += filled ? 1 : 0;
            filled = false;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            filled = true;
        }
    }
    return count + (filled ? 1 : 0);
}

std::uint64_t occurrences(std::string_view text, std::string_view what) {
    std::uint64_t count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The length in characters of the text and of its longest run without white space.
struct TextLengths {
    std::uint64_t characters = 0;
    std::uint64_t longest_word = 0;
};

TextLengths text_lengths(std::string_view text) {
    TextLengths lengths;
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        bool white = false;
        std::size_t length = 1;
        if (byte < 0x80) {
            white = byte == ' ' || (byte >= '\t' && byte <= '\r');
        } else {
            const core::DecodedChar decoded = core::decode_utf8(text, i);
            length = decoded.length == 0 ? 1 : decoded.length;
            white = core::is_white_space(decoded.code_point);
        }
        i += length;
        ++lengths.characters;
        word = white ? 0 : word + 1;
        lengths.longest_word = std::max(lengths.longest_word, word);
    }
    return lengths;
}

// Whether laying the script out would cost more than any screenplay does (file_limits.h).
std::optional<std::string> cost_refusal(const core::Script& script, const UiText& texts) {
    if (script.blocks.size() > block_limit)
        return over_limit(texts, 930, block_limit);
    const auto too_long = [&](std::string_view text) -> std::optional<std::string> {
        // Each character takes at least one byte: most texts need no counting at all.
        if (text.size() <= word_limit)
            return std::nullopt;
        const TextLengths lengths = text_lengths(text);
        if (lengths.characters > paragraph_limit)
            return over_limit(texts, 932, paragraph_limit);
        if (lengths.longest_word > word_limit)
            return over_limit(texts, 934, word_limit);
        return std::nullopt;
    };
    for (const core::TitleField& field : script.title.fields)
        if (auto refusal = too_long(field.value))
            return refusal;
    for (const core::Block& block : script.blocks)
        if (auto refusal = too_long(block.text))
            return refusal;
    return std::nullopt;
}

Result<void, std::string> replace_file(const std::filesystem::path& path, std::string_view bytes) {
    auto written = platform::write_file_atomically(path, bytes);
    if (!written)
        return unexpected(written.error().message);
    return {};
}

Result<ReadFile, std::string> read_by_kind(const std::filesystem::path& path,
                                          const UiText& texts, const ReadProgressFn& on_read) {
    const FileKind kind = file_kind_from_extension(path);
    if (kind == FileKind::Word)
        return unexpected(std::string(word_file_refusal));
    // Taken before reading: a change made while the file is read then shows at the next save.
    ReadFile read;
    read.stamp = platform::file_stamp(path);
    if (kind == FileKind::Darv) {
        // The database is read through its own library, so its size is checked first; a file
        // that cannot be asked about is left for the store to report.
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size > darv_file_limit)
            return unexpected(too_large(texts, darv_file_limit));
        // The text is measured from the database before its rows are read, so a file holding
        // far more than any script is refused without being loaded whole.
        auto document = store::load_document(path, {.text_bytes = script_text_limit, .blocks = block_limit});
        if (!document)
            return unexpected(store_refusal(document.error(), texts, path));
        read.script = std::move(document->script);
        read.serial = std::move(document->serial);
        read.origin_losses = losses_named(document->origin_losses);
        return read;
    }
    const std::uint64_t limit = kind == FileKind::InPage       ? inpage_file_limit
                                : kind == FileKind::FinalDraft ? final_draft_file_limit
                                                               : fountain_file_limit;
    auto bytes = read_bytes(path, limit, texts, on_read);
    if (!bytes)
        return unexpected(bytes.error());
    if (kind == FileKind::InPage) {
        auto paragraphs = formats::inpage_paragraphs(std::string_view(*bytes));
        if (!paragraphs)
            return unexpected(inpage_failure_reason(texts, paragraphs.error()));
        // Every paragraph with text becomes at least one block: counted before the blocks are
        // made, a file of millions of tiny records costs its paragraphs' memory only.
        const auto filled = std::count_if(paragraphs->begin(), paragraphs->end(), [](auto& p) {
            return !core::trim_white_space(p).empty();
        });
        if (static_cast<std::uint64_t>(filled) > block_limit)
            return unexpected(over_limit(texts, 930, block_limit));
        read.script = formats::inpage_to_script(*paragraphs);
        return read;
    }
    if (auto binary = formats::binary_content(*bytes)) {
        return unexpected(std::string(texts.get(520)) + std::string(*binary) +
                          std::string(texts.get(521)));
    }
    if (kind == FileKind::FinalDraft) {
        if (occurrences(*bytes, "<Paragraph") > block_limit * lines_per_block_allowance)
            return unexpected(over_limit(texts, 930, block_limit));
        auto script = formats::read_fdx(*bytes);
        if (!script)
            return unexpected(final_draft_failure_reason(texts, script.error()));
        formats::FdxFacts facts = formats::fdx_facts(*bytes, *script);
        read.script = std::move(*script);
        read.losses = std::move(facts.losses);
        read.paper = facts.paper;
        return read;
    }
    // Anything else, with any extension or none, is read as Fountain, which never fails. One
    // reading gives the script and names all it leaves out.
    if (filled_lines(*bytes) > block_limit * lines_per_block_allowance)
        return unexpected(over_limit(texts, 930, block_limit));
    formats::FountainFile file = formats::read_fountain_file(std::move(*bytes));
    read.script = std::move(file.script);
    read.losses = std::move(file.losses);
    read.fountain_layout = std::move(file.layout);
    return read;
}

} // namespace

Result<ReadFile, std::string> read_document_file(const std::filesystem::path& path,
                                                 UiLanguage language,
                                                 const ReadProgressFn& on_read) {
    const UiText& texts = ui_text(language);
    // Only a regular file is read: a pipe without a writer never even opens, one with a writer
    // and a device such as /dev/zero may never end. A folder is left to the readers' own error.
    std::error_code type_error;
    const auto type = std::filesystem::status(path, type_error).type();
    using std::filesystem::file_type;
    if (!type_error && (type == file_type::fifo || type == file_type::character ||
                        type == file_type::block || type == file_type::socket))
        return unexpected(not_a_file_reason(texts));
    // A file within its limit can still ask for more memory than the system has (a database of
    // many versions, a machine already short of it): that is a file that cannot be opened, and
    // the open document stays as it was, never a program that ends.
    try {
        auto read = read_by_kind(path, texts, on_read);
        if (read && script_text_size(read->script) > script_text_limit)
            return unexpected(std::string(texts.get(912)) + size_text(texts, script_text_limit) +
                              std::string(texts.get(913)));
        if (read)
            if (auto refusal = cost_refusal(read->script, texts))
                return unexpected(std::move(*refusal));
        return read;
    } catch (const std::bad_alloc&) {
        return unexpected(std::string(texts.get(914)));
    }
}

std::vector<std::string> loss_names(const std::vector<formats::ReadLoss>& losses) {
    std::vector<std::string> names;
    for (formats::ReadLoss loss : losses)
        names.emplace_back(formats::read_loss_name(loss));
    return names;
}

std::vector<formats::ReadLoss> losses_named(const std::vector<std::string>& names) {
    std::vector<formats::ReadLoss> losses;
    for (const std::string& name : names)
        if (const auto loss = formats::read_loss_named(name))
            losses.push_back(*loss);
    std::sort(losses.begin(), losses.end());
    losses.erase(std::unique(losses.begin(), losses.end()), losses.end());
    return losses;
}

Result<SavedFile, std::string> save_as_kind(const std::filesystem::path& path,
                                            const core::Script& script,
                                            const std::optional<store::Serial>& serial,
                                            const SaveContext& context) {
    const auto replaced = [](Result<void, std::string> written) -> Result<SavedFile, std::string> {
        if (!written)
            return unexpected(std::move(written.error()));
        return SavedFile{};
    };
    switch (file_kind_from_extension(path)) {
    case FileKind::Fountain: {
        // Also with nothing to keep: the text then comes with its layout for the next save.
        formats::KeptFountain kept = formats::write_fountain_keeping(
            context.file_as_read.value_or(std::string_view()),
            context.fountain_layout && context.file_as_read ? *context.fountain_layout
                                                                : formats::FountainLayout{},
            script);
        auto written = replace_file(path, kept.text);
        if (!written)
            return unexpected(std::move(written.error()));
        return SavedFile{std::move(kept.layout)};
    }
    case FileKind::FinalDraft:
        // What the writer would leave out of the file is gone here too: only parts read whole
        // keep their bytes.
        return replaced(replace_file(path, context.file_as_read
                                               ? formats::write_fdx_keeping(*context.file_as_read,
                                                                            script)
                                               : formats::write_fdx(script)));
    case FileKind::Word: {
        auto bytes = word_file_bytes(script);
        return replaced(replace_file(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    }
    case FileKind::Darv:
    case FileKind::PlainText:
    case FileKind::InPage:
    case FileKind::Unknown:
        break;
    }
    // An existing document is rewritten in one transaction, which keeps it whole on failure.
    const std::vector<std::string> origin = loss_names(context.origin_losses);
    const auto save_into = [&]() -> Result<SavedFile, std::string> {
        auto saved = store::save_document(path, script, serial, origin);
        if (!saved)
            return unexpected(saved.error().message());
        return SavedFile{};
    };
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec)
        return save_into();
    // A new document is made whole in memory and given its name in one step: a kill, a full disk
    // or any other failure then leaves neither a half-made file under the name the writer chose
    // nor a temporary one beside it.
    auto image = store::document_image(script, serial, origin);
    if (!image)
        return unexpected(image.error().message());
    auto created = create_new_file(
        path, std::string_view(reinterpret_cast<const char*>(image->data()), image->size()));
    // A file that appeared under the name meanwhile is never replaced: it is written into like
    // any existing one, which refuses it unless it is a Darv document.
    if (!created && created.error() == new_file_exists)
        return save_into();
    return replaced(std::move(created));
}

} // namespace darv::app::documents

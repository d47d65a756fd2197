#include "documents/document_io.h"

#include "app/counts.h"
#include "documents/file_kind.h"
#include "documents/file_limits.h"

#include <darv/formats/docx.h>
#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/inpage.h>
#include <darv/platform/files.h>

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
                                            std::uint64_t limit, const UiText& texts) {
    auto bytes = platform::read_file_up_to(path, limit);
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

Result<store::Document, std::string> read_by_kind(const std::filesystem::path& path,
                                                  const UiText& texts) {
    switch (file_kind_from_extension(path)) {
    case FileKind::Darv: {
        // The database is read through its own library, so its size is checked first; a file
        // that cannot be asked about is left for the store to report.
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size > darv_file_limit)
            return unexpected(too_large(texts, darv_file_limit));
        auto document = store::load_document(path);
        if (!document)
            return unexpected(document.error().message());
        return std::move(*document);
    }
    case FileKind::Word:
        return unexpected(std::string(word_file_refusal));
    case FileKind::FinalDraft: {
        auto text = read_bytes(path, final_draft_file_limit, texts);
        if (!text)
            return unexpected(text.error());
        auto script = formats::read_fdx(*text);
        if (!script)
            return unexpected(script.error().text());
        return store::Document{std::move(*script), std::nullopt};
    }
    case FileKind::InPage: {
        auto bytes = read_bytes(path, inpage_file_limit, texts);
        if (!bytes)
            return unexpected(bytes.error());
        auto script = formats::read_inpage(std::string_view(*bytes));
        if (!script)
            return unexpected(script.error().text());
        return store::Document{std::move(*script), std::nullopt};
    }
    case FileKind::Fountain:
    case FileKind::PlainText:
    case FileKind::Unknown:
        break;
    }
    // Anything else, with any extension or none, is read as Fountain, which never fails.
    auto text = read_bytes(path, fountain_file_limit, texts);
    if (!text)
        return unexpected(text.error());
    return store::Document{formats::read_fountain(*text), std::nullopt};
}

Result<void, std::string> replace_file(const std::filesystem::path& path, std::string_view bytes) {
    auto written = platform::write_file_atomically(path, bytes);
    if (!written)
        return unexpected(written.error().message);
    return {};
}

} // namespace

Result<store::Document, std::string> read_document_file(const std::filesystem::path& path,
                                                        UiLanguage language) {
    const UiText& texts = ui_text(language);
    // A file within its limit can still ask for more memory than the system has (a database of
    // many versions, a machine already short of it): that is a file that cannot be opened, and
    // the open document stays as it was, never a program that ends.
    try {
        auto document = read_by_kind(path, texts);
        if (document && script_text_size(document->script) > script_text_limit)
            return unexpected(std::string(texts.get(912)) + size_text(texts, script_text_limit) +
                              std::string(texts.get(913)));
        return document;
    } catch (const std::bad_alloc&) {
        return unexpected(std::string(texts.get(914)));
    }
}

Result<void, std::string> save_as_kind(const std::filesystem::path& path,
                                       const core::Script& script,
                                       const std::optional<store::Serial>& serial) {
    switch (file_kind_from_extension(path)) {
    case FileKind::Fountain:
        return replace_file(path, formats::write_fountain(script));
    case FileKind::FinalDraft:
        return replace_file(path, formats::write_fdx(script));
    case FileKind::Word: {
        auto bytes = formats::write_docx(script);
        return replace_file(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case FileKind::Darv:
    case FileKind::PlainText:
    case FileKind::InPage:
    case FileKind::Unknown:
        break;
    }
    auto saved = store::save_document(path, script, serial);
    if (!saved)
        return unexpected(saved.error().message());
    return {};
}

} // namespace darv::app::documents

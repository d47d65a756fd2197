#include "documents/document_io.h"
#include "documents/word_file.h"

#include "documents/file_kind.h"

#include <darv/formats/docx.h>
#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/inpage.h>
#include <darv/platform/files.h>

namespace darv::app::documents {

namespace {

Result<std::string, std::string> read_bytes(const std::filesystem::path& path) {
    auto bytes = platform::read_whole_file(path);
    if (!bytes)
        return unexpected(bytes.error().message);
    return std::move(*bytes);
}

Result<void, std::string> replace_file(const std::filesystem::path& path, std::string_view bytes) {
    auto written = platform::write_file_atomically(path, bytes);
    if (!written)
        return unexpected(written.error().message);
    return {};
}

} // namespace

Result<store::Document, std::string> read_document_file(const std::filesystem::path& path) {
    switch (file_kind_from_extension(path)) {
    case FileKind::Darv: {
        auto document = store::load_document(path);
        if (!document)
            return unexpected(document.error().message());
        return std::move(*document);
    }
    case FileKind::Word:
        return unexpected(std::string(word_file_refusal));
    case FileKind::FinalDraft: {
        auto text = read_bytes(path);
        if (!text)
            return unexpected(text.error());
        auto script = formats::read_fdx(*text);
        if (!script)
            return unexpected(script.error().text());
        return store::Document{std::move(*script), std::nullopt};
    }
    case FileKind::InPage: {
        auto bytes = read_bytes(path);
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
    auto text = read_bytes(path);
    if (!text)
        return unexpected(text.error());
    return store::Document{formats::read_fountain(*text), std::nullopt};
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
        auto bytes = word_file_bytes(script);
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

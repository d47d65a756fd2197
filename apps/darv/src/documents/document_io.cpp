#include "documents/document_io.h"

#include "documents/file_kind.h"

#include <darv/formats/docx.h>
#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/inpage.h>
#include <darv/platform/files.h>

#include <unistd.h>

#include <algorithm>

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

Result<ReadFile, std::string> read_document_file(const std::filesystem::path& path,
                                                 UiLanguage language) {
    const FileKind kind = file_kind_from_extension(path);
    if (kind == FileKind::Word)
        return unexpected(std::string(word_file_refusal));
    // Taken before reading: a change made while the file is read then shows at the next save.
    ReadFile read;
    read.stamp = platform::file_stamp(path);
    if (kind == FileKind::Darv) {
        auto document = store::load_document(path);
        if (!document)
            return unexpected(document.error().message());
        read.script = std::move(document->script);
        read.serial = std::move(document->serial);
        return read;
    }
    auto bytes = read_bytes(path);
    if (!bytes)
        return unexpected(bytes.error());
    if (kind == FileKind::InPage) {
        auto script = formats::read_inpage(std::string_view(*bytes));
        if (!script)
            return unexpected(script.error().text());
        read.script = std::move(*script);
        return read;
    }
    if (auto binary = formats::binary_content(*bytes)) {
        const UiText& t = ui_text(language);
        return unexpected(std::string(t.get(520)) + std::string(*binary) +
                          std::string(t.get(521)));
    }
    if (kind == FileKind::FinalDraft) {
        auto script = formats::read_fdx(*bytes);
        if (!script)
            return unexpected(script.error().text());
        formats::FdxFacts facts = formats::fdx_facts(*bytes, *script);
        read.script = std::move(*script);
        read.losses = std::move(facts.losses);
        read.paper = facts.paper;
        return read;
    }
    // Anything else, with any extension or none, is read as Fountain, which never fails.
    formats::DecodedText text = formats::decode_text_file(std::move(*bytes));
    read.losses = formats::fountain_losses(text.text);
    if (text.source == formats::TextSource::Windows1252)
        read.losses.push_back(formats::ReadLoss::Encoding);
    else if (text.source == formats::TextSource::Mended)
        read.losses.push_back(formats::ReadLoss::UnreadableBytes);
    std::sort(read.losses.begin(), read.losses.end());
    read.script = formats::read_fountain(text.text);
    return read;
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
    // A new document is written beside its name and renamed into place: a full disk or any
    // other failure then leaves no empty or half-made file under the name the writer chose. An
    // existing one is rewritten in one transaction, which keeps it whole on failure.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec) {
        auto saved = store::save_document(path, script, serial);
        if (!saved)
            return unexpected(saved.error().message());
        return {};
    }
    std::filesystem::path fresh = path;
    fresh += ".new-" + std::to_string(::getpid());
    const auto remove_fresh = [&fresh] {
        std::error_code ignored;
        std::filesystem::remove(fresh, ignored);
        std::filesystem::path journal = fresh;
        journal += "-journal";
        std::filesystem::remove(journal, ignored);
    };
    remove_fresh();
    auto saved = store::save_document(fresh, script, serial);
    if (!saved) {
        remove_fresh();
        return unexpected(saved.error().message());
    }
    std::filesystem::rename(fresh, path, ec);
    if (ec) {
        remove_fresh();
        return unexpected(ec.message());
    }
    return {};
}

} // namespace darv::app::documents

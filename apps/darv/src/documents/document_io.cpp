#include "documents/document_io.h"
#include "documents/word_file.h"

#include "app/counts.h"
#include "documents/file_kind.h"
#include "documents/file_limits.h"

#include <darv/formats/docx.h>
#include <darv/formats/fdx.h>
#include <darv/formats/fountain.h>
#include <darv/formats/fountain_keep.h>
#include <darv/formats/inpage.h>
#include <darv/platform/files.h>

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

Result<void, std::string> replace_file(const std::filesystem::path& path, std::string_view bytes) {
    auto written = platform::write_file_atomically(path, bytes);
    if (!written)
        return unexpected(written.error().message);
    return {};
}

Result<ReadFile, std::string> read_by_kind(const std::filesystem::path& path,
                                          const UiText& texts) {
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
        auto document = store::load_document(path);
        if (!document)
            return unexpected(document.error().message());
        read.script = std::move(document->script);
        read.serial = std::move(document->serial);
        return read;
    }
    const std::uint64_t limit = kind == FileKind::InPage       ? inpage_file_limit
                                : kind == FileKind::FinalDraft ? final_draft_file_limit
                                                               : fountain_file_limit;
    auto bytes = read_bytes(path, limit, texts);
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
        return unexpected(std::string(texts.get(520)) + std::string(*binary) +
                          std::string(texts.get(521)));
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

} // namespace

Result<ReadFile, std::string> read_document_file(const std::filesystem::path& path,
                                                 UiLanguage language) {
    const UiText& texts = ui_text(language);
    // A file within its limit can still ask for more memory than the system has (a database of
    // many versions, a machine already short of it): that is a file that cannot be opened, and
    // the open document stays as it was, never a program that ends.
    try {
        auto read = read_by_kind(path, texts);
        if (read && script_text_size(read->script) > script_text_limit)
            return unexpected(std::string(texts.get(912)) + size_text(texts, script_text_limit) +
                              std::string(texts.get(913)));
        return read;
    } catch (const std::bad_alloc&) {
        return unexpected(std::string(texts.get(914)));
    }
}

Result<void, std::string> save_as_kind(const std::filesystem::path& path,
                                       const core::Script& script,
                                       const std::optional<store::Serial>& serial,
                                       std::optional<std::string_view> fountain_as_read) {
    switch (file_kind_from_extension(path)) {
    case FileKind::Fountain:
        if (fountain_as_read)
            return replace_file(path, formats::write_fountain_keeping(*fountain_as_read, script));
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

/*
 * Turns a reader's error into a sentence in the interface language, looked up by slot number in
 * the catalogue, while the reader's own wording goes to the log. The store's errors are first
 * classified by their text, and one with a recognised cause is passed on as it stands.
 */
#include "documents/reader_failure.h"

#include "documents/file_failure.h"

#include <darv/formats/fdx.h>
#include <darv/formats/inpage.h>

#include <spdlog/spdlog.h>

namespace darv::app::documents {

namespace {

constexpr std::size_t slot_inpage_no_text = 1101;
constexpr std::size_t slot_final_draft_damaged = 1102;
constexpr std::size_t slot_final_draft_other_document = 1103;
constexpr std::size_t slot_store_unreadable = 1104;

} // namespace

std::string inpage_failure_reason(const UiText& texts, const formats::InPageError& error) {
    spdlog::info("open: InPage reader: {}", error.text());
    return std::string(texts.get(slot_inpage_no_text));
}

std::string final_draft_failure_reason(const UiText& texts, const formats::FdxError& error) {
    spdlog::info("open: Final Draft reader: {}", error.text());
    return std::string(texts.get(error.other_document ? slot_final_draft_other_document
                                                      : slot_final_draft_damaged));
}

std::string store_failure_reason(const UiText& texts, const store::StoreError& error,
                                 const std::filesystem::path& path) {
    std::string message = error.message();
    // The text decides here, so a reworded store message can become Unknown and end in the general
    // sentence. A recognised message returns before the log line.
    if (classify_file_failure(FileAction::Open, path, message) != FileFailure::Unknown)
        return message;
    spdlog::info("open: document store: {}", message);
    return std::string(texts.get(slot_store_unreadable));
}

} // namespace darv::app::documents

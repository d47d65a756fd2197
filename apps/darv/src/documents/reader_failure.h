#pragma once

// A file's reader finding no script in it, as the writer is told it: a sentence of the
// catalogue in the interface language after "Couldn’t open “name”: ", never the library's
// English. The library's own words go to the log, where they help whoever looks into the file.

#include "kit/ui_text.h"

#include <darv/formats/forward.h>
#include <darv/store/store_error.h>

#include <filesystem>
#include <string>

namespace darv::app::documents {

// An InPage file without InPage text (most often a file of InPage 3 or later).
std::string inpage_failure_reason(const UiText& texts, const formats::InPageError& error);

// A ".fdx" whose XML is damaged, or well-formed but no Final Draft document.
std::string final_draft_failure_reason(const UiText& texts, const formats::FdxError& error);

// A ".darv" the store cannot load: the store's own text where the notice names its cause in
// both languages (a newer format, another program's file, a damaged database, a full or
// locked disk), a sentence of the catalogue where nothing would name one.
std::string store_failure_reason(const UiText& texts, const store::StoreError& error,
                                 const std::filesystem::path& path);

} // namespace darv::app::documents

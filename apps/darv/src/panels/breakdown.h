#pragma once

// The scene breakdown: one record drawn from the script and its pages, from which the report's
// breakdown, cast and share sections and the CSV export are all made.

#include "kit/ui_text.h"

#include <darv/core/report.h>
#include <darv/layout/locate.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace darv::app {
struct App;
}

namespace darv::app::panels {

struct BreakdownData {
    std::vector<core::SceneRow> rows;      // one per scene heading, in script order
    std::vector<float> lengths;            // pages per row
    std::vector<std::string> page_labels;  // page of each row's heading; "1" when on no page
    std::vector<core::CastRow> cast;       // one per speaking character
    bool operator==(const BreakdownData&) const = default;
};

BreakdownData breakdown_rows(const core::Script& script, const layout::PaginatedScript& pages);
BreakdownData breakdown_rows(const App& app);

// One CSV field, quoted when it holds a line feed, carriage return, double quote or comma.
std::string csv_field(std::string_view text);
std::vector<std::string> csv_collect_quoted_fields(const std::vector<std::string>& texts);

// The bytes of the CSV file: byte-order mark, header line, one line per row, each ending CR LF.
std::string breakdown_csv(const std::vector<std::string>& header, const BreakdownData& data);
// The seven header texts of the interface language.
std::vector<std::string> breakdown_csv_header(UiLanguage language);

// The suggested file name for a document title: the name every export suggests, with the
// breakdown's name after the title.
std::string breakdown_csv_file_name(std::string_view title, UiLanguage language);

// Replaces the target in one step (platform/files.h), so a failure leaves any earlier file
// whole. Empty on success, else the system's error text.
std::string write_file_replacing(const std::filesystem::path& path, std::string_view bytes);

// Builds and writes the CSV to `path` and shows the outcome as a notice.
void write_breakdown_csv(App& app, const std::filesystem::path& path);

} // namespace darv::app::panels

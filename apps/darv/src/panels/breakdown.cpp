/*
 * Gathers a script's scenes, their page lengths and page labels, and its cast into one record, and
 * writes the scene part of that record out as CSV. The record's vectors run in parallel: entry i
 * of the lengths and labels belongs to scene row i, and the CSV builder joins them by that index.
 * An export goes from the app's script and pages to rows, then to one string of bytes, then to the
 * file, and ends in a notice of success or failure. The cast table travels in the record but is
 * not part of the CSV.
 */
#include "panels/breakdown.h"

#include "app/counts.h"
#include "app/notices.h"
#include "app/state.h"
#include "documents/file_failure.h"
#include "documents/file_kind.h"
#include "kit/ui_message.h"
#include "kit/ui_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <darv/platform/files.h>

#include <system_error>
#include <unistd.h>

namespace darv::app::panels {

BreakdownData breakdown_rows(const core::Script& script, const layout::PaginatedScript& pages) {
    BreakdownData data;
    data.rows = core::scene_breakdown_rows(script);
    // Filled in row order, since the lengths and labels below are matched to the rows by position
    // alone.
    std::vector<std::uint64_t> blocks;
    blocks.reserve(data.rows.size());
    for (const auto& row : data.rows)
        blocks.push_back(row.block);
    data.lengths = layout::scene_page_lengths(pages, blocks);
    data.page_labels.reserve(blocks.size());
    for (auto block : blocks)
        data.page_labels.push_back(layout::page_label_of_block(pages, block).value_or("1"));
    data.cast = core::cast_report_rows(script, data.rows);
    return data;
}

BreakdownData breakdown_rows(const App& app) {
    return breakdown_rows(app.editor.script(), app.pages.paginated);
}

std::string csv_field(std::string_view text) {
    // Plain text passes through unchanged. Otherwise the field is wrapped in quotes and each inner
    // quote is doubled: say "hi" becomes "say ""hi""".
    if (text.find_first_of("\n\r\",") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::vector<std::string> csv_collect_quoted_fields(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const auto& text : texts)
        out.push_back(csv_field(text));
    return out;
}

namespace {

void append_line(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        out += fields[i];
    }
    out += "\r\n";
}

std::string joined_cast(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += names[i];
    }
    return out;
}

} // namespace

std::string breakdown_csv(const std::vector<std::string>& header, const BreakdownData& data) {
    // The UTF-8 byte-order mark helps spreadsheet programs read Urdu text as UTF-8 rather than in
    // a local code page.
    std::string out = "\xEF\xBB\xBF";
    append_line(out, csv_collect_quoted_fields(header));
    for (std::size_t i = 0; i < data.rows.size(); ++i) {
        const auto& row = data.rows[i];
        // A record whose lengths or labels are shorter than its rows still gives full lines: a
        // length of 0 and page "1" stand in.
        const float length = i < data.lengths.size() ? data.lengths[i] : 0.0f;
        const std::string page = i < data.page_labels.size() ? data.page_labels[i] : "1";
        // The order of these seven fields must match the header texts. A scene with two or more
        // characters has a comma in its cast, so that field comes out quoted and stays one column.
        append_line(out, csv_collect_quoted_fields({row.label, row.prefix, row.place, row.time, page,
                                                    page_eighths_label(false, length),
                                                    joined_cast(row.characters)}));
    }
    return out;
}

std::vector<std::string> breakdown_csv_header(UiLanguage language) {
    const auto& text = ui_text(language);
    std::vector<std::string> header;
    // Both ends are included, which gives seven texts, one for each column that breakdown_csv
    // writes. A new column needs a change in both places.
    for (std::size_t slot = 394; slot <= 400; ++slot)
        header.emplace_back(text.get(slot));
    return header;
}

std::string breakdown_csv_file_name(std::string_view title, UiLanguage language) {
    return documents::export_file_name(title, "csv", ui_text(language).get(402));
}

std::string write_file_replacing(const std::filesystem::path& path, std::string_view bytes) {
    // Replaced in one step like any export; a kill leaves only the hidden sibling that the
    // start-up sweep clears.
    auto written = platform::write_file_atomically(path, bytes);
    return written ? std::string() : written.error().message;
}

void write_breakdown_csv(App& app, const std::filesystem::path& path) {
    const auto language = app.prefs.ui_language;
    const std::string bytes = breakdown_csv(breakdown_csv_header(language), breakdown_rows(app));
    const std::string name = path.has_filename() ? path.filename().string() : std::string();
    const std::string error = write_file_replacing(path, bytes);
    // The error text is empty only on success, so it doubles as the result flag.
    if (!error.empty()) {
        show_notice(app, documents::file_failure_notice(documents::FileAction::Export, path, error),
                    NoticeKind::Warning);
        return;
    }
    show_notice(
        app, [&](bool u) { return ui_message(ui_text(u ? UiLanguage::Urdu : UiLanguage::English), 499, {name}); },
        NoticeKind::Success, NoticeAction{NoticeAction::RevealFile{path}});
}

} // namespace darv::app::panels

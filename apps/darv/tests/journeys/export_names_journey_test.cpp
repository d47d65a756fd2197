// A writer exports a script kept in a folder of its own in every format and its breakdown, then
// starts a new script and saves it: each export suggests the same name, the script's title, and
// each dialog opens where the writer keeps the script (the documents folder for a new one).

#include "journeys/support/journey.h"

#include <gtest/gtest.h>

#include <string>

namespace darv::app::journeys {
namespace {

TEST(ExportNamesJourney, EveryExportSuggestsTheTitleAndEveryDialogStartsInTheScriptsFolder) {
    Journey j;
    const auto folder = j.documents() / "drafts";
    const auto path = folder / "big-fish.fountain";
    write_file(path, read_file(corpus_file("fountain/big-fish.fountain")));
    j.restart({path.string()});
    ASSERT_EQ(j.app().document.document_path, path) << j.where();

    struct Case {
        documents::ExportFormat format;
        std::string_view name;
    };
    using F = documents::ExportFormat;
    const Case cases[] = {{F::Pdf, "Big Fish.pdf"},
                          {F::Word, "Big Fish.docx"},
                          {F::FinalDraft, "Big Fish.fdx"},
                          {F::Fountain, "Big Fish.fountain"},
                          {F::PlainText, "Big Fish.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const std::size_t asked = j.dialogs().file_requests.size();
        j.press("Ctrl+E");
        j.click("export-format-" + std::to_string(int(c.format)));
        j.click("export-run"); // the dialog is cancelled
        ASSERT_EQ(j.dialogs().file_requests.size(), asked + 1) << j.where();
        const platform::FileDialogRequest& request = j.dialogs().file_requests.back();
        EXPECT_EQ(request.suggested_name, c.name) << j.where();
        EXPECT_EQ(request.start_folder, folder) << j.where();
        if (j.app().overlays.export_panel_open)
            j.press("Escape");
    }

    // The breakdown, from the report.
    j.press("Ctrl+Shift+R");
    ASSERT_TRUE(j.app().main.report_open) << j.where();
    j.click("report-csv");
    ASSERT_FALSE(j.dialogs().file_requests.empty()) << j.where();
    EXPECT_EQ(j.dialogs().file_requests.back().suggested_name, "Big Fish - breakdown.csv")
        << j.where();
    EXPECT_EQ(j.dialogs().file_requests.back().start_folder, folder) << j.where();
    j.press("Ctrl+Shift+R");

    // A new script has no folder yet: its first save starts in the documents folder.
    j.press("Ctrl+N");
    j.press("Enter");
    j.type("x");
    j.press("Ctrl+S");
    ASSERT_FALSE(j.dialogs().file_requests.empty()) << j.where();
    EXPECT_EQ(j.dialogs().file_requests.back().kind, platform::FileDialogKind::SaveFile);
    EXPECT_EQ(j.dialogs().file_requests.back().start_folder, j.documents()) << j.where();
}

} // namespace
} // namespace darv::app::journeys

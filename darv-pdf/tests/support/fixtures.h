#pragma once

// Scripts, a shared typesetter and poppler's command-line tools, for PDF tests.

#include <darv/core/script.h>
#include <darv/layout/pagination.h>
#include <darv/layout/typesetter.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace darv::pdf::testing {

layout::Typesetter& typesetter();

core::Block block(core::BlockKind kind, std::string text);
core::Script script_of(std::vector<core::Block> blocks, core::Paper paper = core::Paper::UsLetter);

layout::PaginatedScript paginate(const core::Script& script);

// A PDF written to a fresh temporary file, removed again with the object.
class PdfFile {
public:
    explicit PdfFile(const std::vector<std::uint8_t>& bytes);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // The standard output of a poppler tool run on the file: `tool options… file [suffix]`.
    std::string run(const std::string& tool, const std::string& options,
                    const std::string& suffix = "") const;
    // pdfinfo's value for a key ("Pages", "Creator", "Page size"), trimmed; empty when absent.
    std::string info(const std::string& key) const;
    // The RGB of one pixel of a page rendered by pdftoppm at 72 dpi (1 pixel per point).
    std::array<int, 3> pixel(int page, int x, int y) const;

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_path;
};

} // namespace darv::pdf::testing

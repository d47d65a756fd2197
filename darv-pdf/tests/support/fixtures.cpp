/*
 * Builds scripts for the PDF tests, paginates them with one shared typesetter and puts PDF bytes
 * into a temporary file for poppler's tools. info and pixel both go through run, which returns a
 * tool's standard output and discards its error output, so a tool that is missing or fails
 * typically shows up as empty text.
 */
#include "support/fixtures.h"

#include <darv/layout/fonts.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace darv::pdf::testing {

layout::Typesetter& typesetter() {
    // Built on the first call and kept until the program ends, so the fonts are set up once for
    // all tests.
    static auto instance = std::make_unique<layout::Typesetter>(
        layout::setup_fonts(std::filesystem::path(DARV_FONTS_DIR)),
        layout::default_font_settings());
    return *instance;
}

core::Block block(core::BlockKind kind, std::string text) {
    core::Block b;
    b.kind = kind;
    b.text = std::move(text);
    return b;
}

core::Script script_of(std::vector<core::Block> blocks, core::Paper paper) {
    core::Script script;
    script.blocks = std::move(blocks);
    script.settings.paper = paper;
    return script;
}

layout::PaginatedScript paginate(const core::Script& script) {
    return layout::paginate(typesetter(), script);
}

PdfFile::PdfFile(const std::vector<std::uint8_t>& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "darv-pdf-test-XXXXXX");
    // mkdtemp replaces the X's in the buffer itself, so the real directory name can be taken from
    // `pattern` only afterwards.
    if (!mkdtemp(pattern.data()))
        std::abort();
    m_dir = pattern;
    m_path = m_dir / "out.pdf";
    // The stream closes when the constructor ends, so the bytes are on disk before a tool can be
    // run.
    std::ofstream out(m_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

PdfFile::~PdfFile() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

std::string PdfFile::run(const std::string& tool, const std::string& options,
                         const std::string& suffix) const {
    // The path is our own temporary file; quoting keeps it one argument.
    std::string command =
        tool + " " + options + " '" + m_path.string() + "' " + suffix + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), n);
    return output;
}

std::string PdfFile::info(const std::string& key) const {
    std::istringstream lines(run("pdfinfo", ""));
    for (std::string line; std::getline(lines, line);) {
        // rfind from position 0 tests for a prefix. For "Page size:   612 x 792 pts (letter)" the
        // text after the colon is kept and its leading spaces are erased; an all-blank value
        // becomes empty.
        if (line.rfind(key + ":", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        value.erase(0, value.find_first_not_of(' '));
        return value;
    }
    return {};
}

std::array<int, 3> PdfFile::pixel(int page, int x, int y) const {
    std::string options = "-r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                          " -x " + std::to_string(x) + " -y " + std::to_string(y) + " -W 1 -H 1";
    std::string ppm = run("pdftoppm", options); // without an output prefix it writes to stdout
    // A binary PPM: "P6\n1 1\n255\n" followed by three bytes.
    if (ppm.size() < 3)
        return {-1, -1, -1};
    auto tail = ppm.substr(ppm.size() - 3);
    // Where char is signed, the byte 255 would read as -1 without the cast.
    return {std::uint8_t(tail[0]), std::uint8_t(tail[1]), std::uint8_t(tail[2])};
}

} // namespace darv::pdf::testing

/*
 * Gathers the font files the layout may use and hands out one shared face object per file path and
 * face index. The folder is listed and sorted, its names decide whether system fonts join in, and
 * files that cannot be read are dropped. What remains goes into a collection whose face list grows
 * on demand, under a mutex, from const calls.
 */
#include <darv/layout/fonts.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace darv::layout {

FontSettings default_font_settings() {
    return FontSettings{};
}

FontCollection::FontCollection(std::vector<std::filesystem::path> files, bool use_system_fonts)
    : m_files(std::move(files)), m_use_system_fonts(use_system_fonts) {}

// The search goes by path and index alone: the family and PostScript name count only when the face
// is first made. The lock spans search and insertion, so two threads asking for one new face get
// the same object.
FontFacePtr FontCollection::face(const std::string& path, int index, const std::string& family,
                                 const std::string& postscript_name) const {
    std::lock_guard lock(m_mutex);
    for (const FontFacePtr& face : m_faces) {
        if (face->path() == path && face->index() == index) {
            return face;
        }
    }
    // Ids are unique across collections too, since a PDF export builds a collection of its own.
    auto face = std::make_shared<const FontFace>(next_text_layout_id(), path, index, family,
                                                 postscript_name);
    m_faces.push_back(face);
    return face;
}

namespace {

// Reads the whole file, as the engine will; an unreadable file gives the reason.
std::optional<std::string> read_failure(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::string("cannot be opened");
    }
    char buffer[65536];
    // A short last block fails the read but still has a count. 100000 bytes take 65536, then
    // 34464, then a read of nothing ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    }
    // Reaching the end sets eof and fail, not bad, so this tells a real read error apart.
    if (in.bad()) {
        return std::string("read error");
    }
    return std::nullopt;
}

} // namespace

FontContext setup_fonts(const std::optional<std::filesystem::path>& folder) {
    std::vector<std::filesystem::path> entries;
    if (folder) {
        // With the error code a missing folder gives an empty list instead of an exception.
        std::error_code ec;
        for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            entries.push_back(it->path());
        }
        // Directory order is unspecified; sorting makes it repeatable.
        std::sort(entries.begin(), entries.end());
    }

    bool use_system_fonts = true;
    for (const auto& entry : entries) {
        const std::string name = entry.filename().string();
        if (name.starts_with("CourierPrime")) {
            use_system_fonts = std::getenv("DARV_SYSTEM_FONTS") != nullptr;
            break;
        }
    }

    std::vector<std::filesystem::path> files;
    for (const auto& entry : entries) {
        // A subfolder holds other faces on purpose (the interface's, in "ui"): not a fault.
        std::error_code ec;
        if (std::filesystem::is_directory(entry, ec))
            continue;
        if (auto failure = read_failure(entry)) {
            spdlog::warn("skipping font {}: {}", entry.string(), *failure);
            continue;
        }
        files.push_back(entry);
    }
    return std::make_shared<const FontCollection>(std::move(files), use_system_fonts);
}

} // namespace darv::layout

#pragma once

// The page fonts: the fixed choice of families, size and line heights (`FontSettings`), and the
// font collection that the layout engine searches (`FontCollection`, made by `setup_fonts`).

#include <darv/layout/text_layout.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace darv::layout {

// The families, size and line-height factors of all page text.
struct FontSettings {
    std::string family = "Courier Prime";
    std::string urdu_display_family = "Gulzar";
    std::string urdu_text_family = "Noto Nastaliq Urdu";
    float size = 12;
    float line_height = 1.0f;      // factor of `size` for text without Arabic script
    float urdu_line_height = 1.9f; // factor of `size` for text holding Arabic script

    bool operator==(const FontSettings&) const = default;
};

FontSettings default_font_settings();

// The set of font files page text may use, and whether the system's installed fonts back them.
// Immutable after `setup_fonts` except for the registry of faces met during layout, which is
// locked; so one collection is shared by every thread that lays out, each thread building its
// own engine font map from it.
class FontCollection {
public:
    FontCollection(std::vector<std::filesystem::path> files, bool use_system_fonts);
    FontCollection(const FontCollection&) = delete;
    FontCollection& operator=(const FontCollection&) = delete;

    // Readable font files, in ascending path order.
    const std::vector<std::filesystem::path>& files() const { return m_files; }
    bool uses_system_fonts() const { return m_use_system_fonts; }

    // The shared face of a file and face index, made on first use. Thread-safe.
    FontFacePtr face(const std::string& path, int index, const std::string& family,
                     const std::string& postscript_name) const;

private:
    std::vector<std::filesystem::path> m_files;
    bool m_use_system_fonts = true;
    mutable std::mutex m_mutex;
    mutable std::vector<FontFacePtr> m_faces;
};

using FontContext = std::shared_ptr<const FontCollection>;

// Builds the collection from every font file of the folder. The system's fonts are consulted
// unless the folder holds a file whose name begins with "CourierPrime", or whenever the
// environment variable DARV_SYSTEM_FONTS is set. Never fails: unreadable entries are logged and
// skipped.
FontContext setup_fonts(const std::optional<std::filesystem::path>& folder);

} // namespace darv::layout

/*
 * Paginates a script with the program's own typesetter, then hands the script, the font bytes and
 * a list of page starts to the Word writer. The page starts come from walking the laid pages in
 * order, carrying the "(MORE)" of one numbered page over to the entry of the next. Fonts are
 * loaded on the first call and shared by later ones, while each call lays out the script afresh.
 */
#include "documents/word_file.h"

#include "app/font_files.h"

#include <darv/layout/fonts.h>
#include <darv/layout/offset_map.h>
#include <darv/layout/typesetter.h>

#include <optional>
#include <string_view>

namespace darv::app::documents {

namespace {

using layout::PlacedItem;
using layout::PlacedItemKind;

// A furniture layout's text, without the direction mark every layout text begins with.
std::string layout_text(const layout::PaginatedScript& pages, std::uint64_t index) {
    // Both an index past the end and an empty layout slot give an empty text.
    if (index >= pages.layouts.size() || !pages.layouts[index])
        return {};
    const std::string& text = pages.layouts[index]->text;
    return text.size() >= layout::direction_mark_len ? text.substr(layout::direction_mark_len)
                                                     : std::string();
}

struct Faces {
    std::optional<std::vector<std::uint8_t>> regular, bold, italic, bold_italic, nastaliq;
};

// The span only views the bytes, so the face must outlive it. A missing face becomes an empty
// span.
std::span<const std::uint8_t> span_of(const std::optional<std::vector<std::uint8_t>>& face) {
    return face ? std::span<const std::uint8_t>(*face) : std::span<const std::uint8_t>();
}

} // namespace

std::vector<formats::DocxPageStart> docx_page_starts(const core::Script& script,
                                                     const layout::PaginatedScript& pages) {
    std::vector<formats::DocxPageStart> out;
    bool first = true;
    std::optional<PlacedItem> last_more; // the "(MORE)" of the page before
    for (const layout::LaidPage& page : pages.pages) {
        // An unnumbered page leaves both `first` and `last_more` untouched: with one unnumbered
        // page before pages 1 and 2, page 1 still counts as the first and only page 2 can get an
        // entry.
        if (!page.numbered)
            continue;
        std::optional<PlacedItem> cue;
        std::optional<PlacedItem> lines;
        for (const PlacedItem& item : page.items) {
            // Only a cue placed before the page's first Lines item is found, since the search ends
            // there.
            if (item.kind == PlacedItemKind::ContinuedCue && !cue) {
                cue = item;
            } else if (item.kind == PlacedItemKind::Lines) {
                lines = item;
                break;
            }
        }
        // Taken before this page's items are scanned, because the "(MORE)" that belongs to this
        // page's start stands at the foot of the page before.
        const std::optional<PlacedItem> more = last_more;
        last_more.reset();
        for (const PlacedItem& item : page.items)
            if (item.kind == PlacedItemKind::More)
                last_more = item;
        // This test comes after the "(MORE)" scan, so a page without an entry still passes its own
        // on to the next page.
        if (first || !lines || lines->block >= script.blocks.size()) {
            first = false;
            continue;
        }
        formats::DocxPageStart start;
        start.block = lines->block;
        if (page.label)
            start.label = *page.label;
        // With first_line 0 the page opens at the start of its block and the offset keeps its
        // default. Otherwise the line's start in the laid text is mapped back to an offset in the
        // script's block.
        if (lines->first_line > 0 && lines->layout < pages.layouts.size() &&
            lines->block < pages.offset_maps.size()) {
            const layout::TextLayout& laid = *pages.layouts[lines->layout];
            if (lines->first_line < laid.lines.size())
                start.offset = layout::unmap_layout_offset(
                    pages.offset_maps[lines->block], laid.lines[lines->first_line].start);
        }
        if (cue) {
            start.continued_cue = layout_text(pages, cue->layout);
            start.more = more ? layout_text(pages, more->layout) : std::string("(MORE)");
        }
        out.push_back(std::move(start));
    }
    return out;
}

std::vector<std::uint8_t> word_file_bytes(const core::Script& script) {
    // Read once per run: the faces are over a megabyte, the same for every file, and serial
    // exports write many files in a row.
    static const Faces faces = [] {
        const std::filesystem::path folder = fonts_dir();
        return Faces{read_bundled_font(folder, "CourierPrime-Regular.ttf"),
                     read_bundled_font(folder, "CourierPrime-Bold.ttf"),
                     read_bundled_font(folder, "CourierPrime-Italic.ttf"),
                     read_bundled_font(folder, "CourierPrime-BoldItalic.ttf"),
                     read_bundled_font(folder, "Gulzar-Regular.ttf")};
    }();
    // Initialised once and shared by calls on different threads, unlike the typesetter below.
    static const layout::FontContext fonts = layout::setup_fonts(fonts_dir());
    formats::DocxFaces docx_faces;
    docx_faces.regular = span_of(faces.regular);
    docx_faces.bold = span_of(faces.bold);
    docx_faces.italic = span_of(faces.italic);
    docx_faces.bold_italic = span_of(faces.bold_italic);
    docx_faces.nastaliq = span_of(faces.nastaliq);
    docx_faces.nastaliq_family = "Gulzar";
    // A typesetter of its own: this runs on the main thread for a save and on a job's thread for
    // a serial's episodes, and a typesetter serves one thread.
    layout::Typesetter typesetter(fonts, layout::default_font_settings());
    const layout::PaginatedScript pages = layout::paginate(typesetter, script);
    return formats::write_docx(script, docx_faces, docx_page_starts(script, pages));
}

} // namespace darv::app::documents
